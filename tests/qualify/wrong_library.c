/* A library file that exports the four functions and is wrong in a few
 * cases only, as a build with one constant changed would be: it hands every
 * call to the real library (REAL_LIBRARY) and then changes the last bit of
 * every binary64 translation of the highest code word, 0x3FFF, and leaves
 * the rounding mode set toward zero after a binary32 translation of it (the
 * results right, the caller's modes not). Built with LEAVE_OUT_PROC it lacks
 * the percent check's export. */
#include <dlfcn.h>
#include <fenv.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static void* real(const char* name) {
    static void* library;
    if (library == NULL) {
        library = dlopen(REAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == NULL) {
            abort();
        }
    }
    void* function = dlsym(library, name);
    if (function == NULL) {
        abort();
    }
    return function;
}

EXPORT void tovrak3Math_translateResults(double fullScale, const uint16_t* codes, double* results, int32_t count) {
    void (*translate)(double, const uint16_t*, double*, int32_t);
    *(void**)&translate = real("tovrak3Math_translateResults");
    translate(fullScale, codes, results, count);
    for (int32_t i = 0; i < count; ++i) {
        if ((codes[i] & 0x3FFF) == 0x3FFF) {
            uint64_t bits;
            memcpy(&bits, &results[i], sizeof bits);
            bits ^= 1;
            memcpy(&results[i], &bits, sizeof bits);
        }
    }
}

EXPORT void tovrak3Math_translateResultsFloat(float fullScale, const uint16_t* codes, float* results, int32_t count) {
    void (*translate)(float, const uint16_t*, float*, int32_t);
    *(void**)&translate = real("tovrak3Math_translateResultsFloat");
    translate(fullScale, codes, results, count);
    if (count > 0 && (codes[count - 1] & 0x3FFF) == 0x3FFF) {
        fesetround(FE_TOWARDZERO);
    }
}

EXPORT int32_t tovrak3Math_povCheckValueAbs(double measured, double reference, double tolerance, double* deviationOut) {
    int32_t (*check)(double, double, double, double*);
    *(void**)&check = real("tovrak3Math_povCheckValueAbs");
    return check(measured, reference, tolerance, deviationOut);
}

#if !defined(LEAVE_OUT_PROC)
EXPORT int32_t tovrak3Math_povCheckValueProc(double normValue, double reference, double measured, double tolerance,
                                             char* toleranceText, char* deviationText) {
    int32_t (*check)(double, double, double, double, char*, char*);
    *(void**)&check = real("tovrak3Math_povCheckValueProc");
    return check(normValue, reference, measured, tolerance, toleranceText, deviationText);
}
#endif
