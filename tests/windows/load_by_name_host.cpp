// A host as most users write one: loads the DLL by its file name, finds the
// four functions with GetProcAddress by name and by ordinal, and calls them.
// Loading, every call and unloading must leave the caller's x87 control word
// and MXCSR modes as they were, at the precision control a mingw-built host
// runs at (64 bits) and at the one a Microsoft-built host runs at (53 bits).
#include <float.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "fp_control.h"
#include "test_support.h"

namespace {

using TranslateResults = void(__cdecl*)(double, const uint16_t*, double*, int32_t);
using TranslateResultsFloat = void(__cdecl*)(float, const uint16_t*, float*, int32_t);
using PovCheckValueAbs = int32_t(__cdecl*)(double, double, double, double*);
using PovCheckValueProc = int32_t(__cdecl*)(double, double, double, double, char*, char*);

constexpr const char* kDllName = "tovrak3_math.dll";

// The export table's numbering: alphabetical, from 1.
constexpr const char* kExports[] = {
    "tovrak3Math_povCheckValueAbs",
    "tovrak3Math_povCheckValueProc",
    "tovrak3Math_translateResults",
    "tovrak3Math_translateResultsFloat",
};

int failures = 0;

// FARPROC to the export's own type; void (*)() is the type GCC lets any
// function pointer pass through without a warning.
template <typename Function>
Function lookUp(HMODULE dll, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name)));
}

void fail(const char* what) {
    std::printf("FAIL: %s\n", what);
    ++failures;
}

void expectModesKept(const fp_control::State& before, const char* step) {
    const fp_control::State after = fp_control::current();
    if (!fp_control::sameModes(before, after)) {
        std::printf("FAIL: %s changed the floating-point modes: x87 %04x -> %04x, MXCSR %08x -> %08x\n", step,
                    before.x87ControlWord, after.x87ControlWord, static_cast<unsigned>(before.mxcsr),
                    static_cast<unsigned>(after.mxcsr));
        ++failures;
    }
}

// Every export through its pointer, on cases whose results are known.
void callEach(HMODULE dll, const fp_control::State& modes) {
    const auto translate = lookUp<TranslateResults>(dll, kExports[2]);
    const auto translateFloat = lookUp<TranslateResultsFloat>(dll, kExports[3]);
    const auto checkAbs = lookUp<PovCheckValueAbs>(dll, kExports[0]);
    const auto checkProc = lookUp<PovCheckValueProc>(dll, kExports[1]);
    if (translate == nullptr || translateFloat == nullptr || checkAbs == nullptr || checkProc == nullptr) {
        fail("an export is missing");
        return;
    }

    const uint16_t codes[] = {0x0000, 0x2000, 0x3fff};
    double results[3] = {};
    translate(10.0, codes, results, 3);
    expectModesKept(modes, "tovrak3Math_translateResults");
    if (results[0] != -10.0 || results[1] != 0.0 || results[2] != 10.0 * (8191.0 / 8192.0)) {
        fail("tovrak3Math_translateResults(10, {0, 8192, 16383})");
    }

    float floatResults[3] = {};
    translateFloat(2.5f, codes, floatResults, 3);
    expectModesKept(modes, "tovrak3Math_translateResultsFloat");
    if (floatResults[0] != -2.5f || floatResults[1] != 0.0f || floatResults[2] != 2.5f * (8191.0f / 8192.0f)) {
        fail("tovrak3Math_translateResultsFloat(2.5, {0, 8192, 16383})");
    }

    // -6.484746e-03 is a text that an inexact %lf reads one unit off.
    double deviation = 0;
    const int32_t absVerdict = checkAbs(-6.484746e-03, 0.0, 0.0, &deviation);
    expectModesKept(modes, "tovrak3Math_povCheckValueAbs");
    if (absVerdict != 1 || testing_support::bitsOf(deviation) != testing_support::bitsOf(6.484746e-03)) {
        fail("tovrak3Math_povCheckValueAbs(-6.484746e-03, 0, 0)");
    }

    // A zero norm: the division gives an infinity and may raise its flag,
    // but the modes stay.
    testing_support::GuardedText toleranceText;
    testing_support::GuardedText deviationText;
    const int32_t procVerdict = checkProc(100.0, 50.0, 51.2, 1.25, toleranceText.text(), deviationText.text());
    const int32_t zeroNormVerdict = checkProc(0.0, 50.0, 51.2, 1.25, nullptr, nullptr);
    expectModesKept(modes, "tovrak3Math_povCheckValueProc");
    if (procVerdict != 0 || toleranceText.str() != "   1.3" || deviationText.str() != "    1.2" ||
        zeroNormVerdict != 1) {
        std::printf("  texts \"%s\" \"%s\"\n", toleranceText.str().c_str(), deviationText.str().c_str());
        fail("tovrak3Math_povCheckValueProc(100, 50, 51.2, 1.25)");
    }
}

// Each name and its ordinal lead to the same function; no other ordinal
// and no decorated name resolves.
void lookUpExports(HMODULE dll) {
    for (int i = 0; i < 4; ++i) {
        const FARPROC byName = GetProcAddress(dll, kExports[i]);
        const FARPROC byOrdinal = GetProcAddress(dll, MAKEINTRESOURCEA(i + 1));
        if (byName == nullptr || byName != byOrdinal) {
            std::printf("FAIL: %s is not export number %d\n", kExports[i], i + 1);
            ++failures;
        }
    }
    if (GetProcAddress(dll, MAKEINTRESOURCEA(5)) != nullptr || GetProcAddress(dll, MAKEINTRESOURCEA(0)) != nullptr) {
        fail("an ordinal other than 1 to 4 resolves");
    }
    const char* const decorated[] = {"_tovrak3Math_povCheckValueAbs", "tovrak3Math_povCheckValueAbs@28",
                                     "TOVRAK3MATH_POVCHECKVALUEABS", "DllMain", "identificationText"};
    for (const char* name : decorated) {
        if (GetProcAddress(dll, name) != nullptr) {
            std::printf("FAIL: %s resolves\n", name);
            ++failures;
        }
    }
}

// One load-use-unload cycle at the current modes.
void cycle(const char* label) {
    const fp_control::State modes = fp_control::current();
    std::printf("%s: x87 control word %04x (%d-bit precision), MXCSR %08x\n", label, modes.x87ControlWord,
                fp_control::x87PrecisionBits(modes), static_cast<unsigned>(modes.mxcsr));

    const HMODULE dll = LoadLibraryA(kDllName);
    if (dll == nullptr) {
        std::printf("FAIL: LoadLibrary(\"%s\"): error %lu\n", kDllName, GetLastError());
        ++failures;
        return;
    }
    expectModesKept(modes, "LoadLibrary");

    char path[MAX_PATH] = {};
    GetModuleFileNameA(dll, path, sizeof path);
    const size_t length = std::strlen(path);
    if (length < std::strlen(kDllName) || _stricmp(path + length - std::strlen(kDllName), kDllName) != 0) {
        std::printf("FAIL: loaded %s\n", path);
        ++failures;
    }

    lookUpExports(dll);
    callEach(dll, modes);

    if (!FreeLibrary(dll)) {
        fail("FreeLibrary");
    }
    expectModesKept(modes, "FreeLibrary");
}

}  // namespace

int main(int argc, char**) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: load_by_name_host (loads %s from the program's directory)\n", kDllName);
        return 2;
    }
    cycle("as the start-up code left it");
    fp_control::setX87Precision53();
    if (fp_control::x87PrecisionBits(fp_control::current()) != 53) {
        fail("setting the x87 precision to 53 bits did not take");
    }
    cycle("x87 at 53-bit precision");
    if (failures == 0) {
        std::printf("loaded by name, four exports by name and by ordinal, modes kept\n");
    }
    return failures == 0 ? 0 : 1;
}
