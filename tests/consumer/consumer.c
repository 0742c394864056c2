/* A program built against the installed tovrak3_math, as a user builds one:
 * it includes the installed header, links the installed library and checks
 * one known answer of each function. Exit 0 when all four answer right. */
#include <stdio.h>
#include <string.h>

#include <tovrak3_math.h>

static int failures = 0;

static void expect(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "consumer: wrong answer from %s\n", what);
        ++failures;
    }
}

int main(void) {
    const uint16_t codes[3] = {0x0000, 0x2000, 0x3FFF};

    double volts[3];
    tovrak3Math_translateResults(10.0, codes, volts, 3);
    expect(volts[0] == -10.0 && volts[1] == 0.0 && volts[2] == 9.998779296875, "tovrak3Math_translateResults");

    float voltsFloat[3];
    tovrak3Math_translateResultsFloat(10.0f, codes, voltsFloat, 3);
    expect(voltsFloat[0] == -10.0f && voltsFloat[1] == 0.0f && voltsFloat[2] == 9.998779296875f,
           "tovrak3Math_translateResultsFloat");

    double deviation = -1.0;
    expect(tovrak3Math_povCheckValueAbs(2.000001, 2.0, 0.0, &deviation) == 1 && deviation > 0.0,
           "tovrak3Math_povCheckValueAbs");

    char toleranceText[10];
    char deviationText[10];
    const int32_t verdict = tovrak3Math_povCheckValueProc(100.0, 50.0, 48.0, 1.5, toleranceText, deviationText);
    expect(verdict == 1 && strcmp(toleranceText, "   1.5") == 0 && strcmp(deviationText, "  -2.0") == 0,
           "tovrak3Math_povCheckValueProc");

    if (failures == 0) {
        printf("consumer: tovrak3_math %d.%d answers right\n", TOVRAK3_MATH_VERSION_MAJOR, TOVRAK3_MATH_VERSION_MINOR);
    }
    return failures == 0 ? 0 : 1;
}
