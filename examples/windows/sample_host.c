/* A small Windows host of tovrak3_math, linked through an import library.
 * It translates a few converter code words and judges one measured value with
 * each check, printing what the library answers. Exit status: 0 when both
 * checks pass, 1 when one fails.
 *
 * Build it from the package's top folder (see README.md there), then put
 * bin\tovrak3_math.dll beside sample_host.exe:
 *   cl /nologo /W4 /Iinclude examples\sample_host.c lib\tovrak3_math.lib
 *   x86_64-w64-mingw32-gcc -Wall -Iinclude examples/sample_host.c -Llib -ltovrak3_math -o sample_host.exe */
#include <stdio.h>

#include "tovrak3_math.h"

int main(void) {
    const uint16_t codes[4] = {0x0000, 0x2000, 0x3000, 0x3FFF};
    double volts[4];
    double deviation = 0.0;
    char toleranceText[10];
    char deviationText[10];
    int32_t absFailed;
    int32_t percentFailed;
    int i;

    /* Code words of a 14-bit converter with a 10 V full scale. */
    tovrak3Math_translateResults(10.0, codes, volts, 4);
    for (i = 0; i < 4; ++i) {
        printf("code 0x%04X -> %.12g V\n", (unsigned)codes[i], volts[i]);
    }

    /* 5.0004 V against 5 V: within 1 mV, at seven significant digits. */
    absFailed = tovrak3Math_povCheckValueAbs(5.0004, 5.0, 0.001, &deviation);
    printf("absolute check: %s, deviation %.3e V\n", absFailed ? "fail" : "pass", deviation);

    /* The same against 0.25 % of the 10 V range, with the report texts. */
    percentFailed = tovrak3Math_povCheckValueProc(10.0, 5.0, 5.0004, 0.25, toleranceText, deviationText);
    printf("check in %% of 10 V: %s, tolerance \"%s\" %%, deviation \"%s\" %%\n", percentFailed ? "fail" : "pass",
           toleranceText, deviationText);

    return absFailed || percentFailed ? 1 : 0;
}
