/* A host built against the Windows package alone: the header, and either
 * import library (tovrak3_math.lib for Microsoft-compatible linkers,
 * libtovrak3_math.dll.a for mingw-w64). It needs no C runtime, so that the
 * Microsoft-style build works without Microsoft's headers and libraries:
 * its three KERNEL32 functions are declared here. Exits with 0 when all four
 * exports, bound through the import library, give their known results. */
#include "tovrak3_math.h"

#define STD_OUTPUT_HANDLE ((unsigned long)-11)
__declspec(dllimport) void __stdcall ExitProcess(unsigned int exitCode);
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size, unsigned long* written,
                                              void* overlapped);

/* Microsoft-style objects that use floating point refer to this symbol,
 * which the C runtime would define. */
int _fltused = 0;

static void say(const char* text) {
    unsigned long length = 0;
    unsigned long written = 0;
    while (text[length] != '\0') {
        ++length;
    }
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, 0);
}

static int sameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

static unsigned int failures = 0;

static void expect(int good, const char* what) {
    if (!good) {
        say("FAIL: ");
        say(what);
        say("\n");
        ++failures;
    }
}

void __cdecl packageConsumerStart(void) {
    const uint16_t codes[3] = {0x0000, 0x2000, 0x3FFF};
    double volts[3] = {1.0, 1.0, 1.0};
    float voltsFloat[3] = {1.0f, 1.0f, 1.0f};
    double deviation = 0.0;
    char toleranceText[10] = "";
    char deviationText[10] = "";

    tovrak3Math_translateResults(10.0, codes, volts, 3);
    expect(volts[0] == -10.0 && volts[1] == 0.0 && volts[2] == 9.998779296875, "tovrak3Math_translateResults");
    tovrak3Math_translateResultsFloat(10.0f, codes, voltsFloat, 3);
    expect(voltsFloat[0] == -10.0f && voltsFloat[1] == 0.0f && voltsFloat[2] == 9.998779296875f,
           "tovrak3Math_translateResultsFloat");
    expect(tovrak3Math_povCheckValueAbs(2.000001, 2.0, 0.0, &deviation) == 1 && deviation > 1e-6 &&
               deviation < 1.000001e-6,
           "tovrak3Math_povCheckValueAbs");
    expect(tovrak3Math_povCheckValueProc(100.0, 50.0, 48.0, 1.5, toleranceText, deviationText) == 1 &&
               sameText(toleranceText, "   1.5") && sameText(deviationText, "  -2.0"),
           "tovrak3Math_povCheckValueProc");
    if (failures == 0) {
        say("four exports bound through the import library, known results\n");
    }
    ExitProcess(failures == 0 ? 0 : 1);
}
