/* A test station's use of tovrak3_math: load the library by file name, look
 * the functions up by name, translate a block of converter code words, derive
 * measured quantities and judge each against its reference, then print a
 * fixed-width test report.
 *
 *   test_station [--library FILE] [--full-scale VOLTS] [--codes FILE]
 *
 * Without --codes the block is simulated: a 1 kHz sine of 4 V amplitude on a
 * 0.25 V offset, sampled at 64 kHz with a little noise. A code file holds raw
 * little-endian 16-bit words. */
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Any function pointer; converted to the real type before the call. */
typedef void (*AnyFunction)(void);

#if defined(_WIN32)
#include <windows.h>
#define DEFAULT_LIBRARY "tovrak3_math.dll"
typedef HMODULE LibraryHandle;
static LibraryHandle openLibrary(const char* path) { return LoadLibraryA(path); }
static AnyFunction findFunction(LibraryHandle library, const char* name) {
    return (AnyFunction)GetProcAddress(library, name);
}
static void closeLibrary(LibraryHandle library) { FreeLibrary(library); }
static const char* loaderError(void) { return "LoadLibrary failed"; }
#else
#include <dlfcn.h>
#define DEFAULT_LIBRARY "libtovrak3_math.so.1"
typedef void* LibraryHandle;
static LibraryHandle openLibrary(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static AnyFunction findFunction(LibraryHandle library, const char* name) {
    /* POSIX guarantees that dlsym's object pointer holds a function's address. */
    void* address = dlsym(library, name);
    AnyFunction function;
    memcpy(&function, &address, sizeof function);
    return function;
}
static void closeLibrary(LibraryHandle library) { dlclose(library); }
static const char* loaderError(void) { return dlerror(); }
#endif

#define SAMPLE_COUNT 4096
#define MAX_CODE_WORDS (1 << 24)

typedef void (*TranslateResults)(double, const uint16_t*, double*, int32_t);
typedef int32_t (*CheckValueAbs)(double, double, double, double*);
typedef int32_t (*CheckValueProc)(double, double, double, double, char*, char*);

typedef struct {
    const char* libraryPath;
    double fullScale;
    const char* codesPath;
} Options;

static void usage(FILE* out) {
    fprintf(out, "usage: test_station [--library FILE] [--full-scale VOLTS] [--codes FILE]\n");
}

/* Returns 0 and fills `options`, or prints one line and returns non-zero. */
static int parseOptions(int argc, char** argv, Options* options) {
    options->libraryPath = DEFAULT_LIBRARY;
    options->fullScale = 10.0;
    options->codesPath = NULL;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (strcmp(option, "--help") == 0 || strcmp(option, "-h") == 0) {
            usage(stdout);
            exit(0);
        }
        if (i + 1 >= argc ||
            (strcmp(option, "--library") != 0 && strcmp(option, "--full-scale") != 0 && strcmp(option, "--codes") != 0)) {
            fprintf(stderr, "test_station: %s '%s'\n", i + 1 >= argc ? "missing value after" : "unknown option", option);
            usage(stderr);
            return 2;
        }
        const char* value = argv[++i];
        if (strcmp(option, "--library") == 0) {
            options->libraryPath = value;
        } else if (strcmp(option, "--codes") == 0) {
            options->codesPath = value;
        } else {
            char* end = NULL;
            errno = 0;
            options->fullScale = strtod(value, &end);
            if (end == value || *end != '\0' || errno != 0 || !isfinite(options->fullScale) || options->fullScale <= 0) {
                fprintf(stderr, "test_station: --full-scale needs a positive number of volts, not '%s'\n", value);
                return 2;
            }
        }
    }
    return 0;
}

/* Reads raw little-endian 16-bit code words; returns their count or -1. */
static long readCodeWords(const char* path, uint16_t** codes) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) {
        fprintf(stderr, "test_station: cannot open '%s': %s\n", path, strerror(errno));
        return -1;
    }
    *codes = malloc(sizeof(uint16_t) * MAX_CODE_WORDS);
    unsigned char pair[2];
    long count = 0;
    size_t got = 0;
    while (*codes != NULL && count < MAX_CODE_WORDS && (got = fread(pair, 1, 2, file)) == 2) {
        (*codes)[count++] = (uint16_t)(pair[0] | (pair[1] << 8));
    }
    const int failed = ferror(file);
    const int trailingByte = got == 1;
    const int tooLong = count == MAX_CODE_WORDS && fread(pair, 1, 1, file) == 1;
    fclose(file);
    if (*codes == NULL || failed || trailingByte || tooLong || count == 0) {
        fprintf(stderr, "test_station: '%s' %s\n", path,
                *codes == NULL ? "does not fit in memory"
                : failed       ? "cannot be read"
                : trailingByte ? "has an odd number of bytes; expected 16-bit code words"
                : tooLong      ? "holds more than 16777216 code words"
                               : "holds no code words");
        free(*codes);
        *codes = NULL;
        return -1;
    }
    return count;
}

/* The simulated converter: offset binary, 8192 is zero, clipped to 14 bits. */
static void simulateCodeWords(double fullScale, uint16_t* codes, long count) {
    const double pi = 3.14159265358979323846;
    unsigned int noise = 12345u;
    for (long i = 0; i < count; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double volts = 0.25 + 4.0 * sin(2.0 * pi * 1000.0 * (double)i / 64000.0) +
                             0.002 * (((double)((noise >> 16) & 0x7FFF) / 32767.0) - 0.5);
        long code = lround(volts / fullScale * 8192.0) + 8192;
        code = code < 0 ? 0 : code > 16383 ? 16383 : code;
        codes[i] = (uint16_t)code;
    }
}

typedef struct {
    const char* name;
    const char* unit;
    double measured;
    double reference;
    double absoluteTolerance;
    double percentTolerance;  /* of the reference's full scale */
} Quantity;

int main(int argc, char** argv) {
    Options options;
    const int badOptions = parseOptions(argc, argv, &options);
    if (badOptions != 0) {
        return badOptions;
    }

    LibraryHandle library = openLibrary(options.libraryPath);
    if (library == NULL) {
        fprintf(stderr, "test_station: cannot load '%s': %s\n", options.libraryPath, loaderError());
        return 1;
    }
    TranslateResults translateResults = (TranslateResults)findFunction(library, "tovrak3Math_translateResults");
    CheckValueAbs checkValueAbs = (CheckValueAbs)findFunction(library, "tovrak3Math_povCheckValueAbs");
    CheckValueProc checkValueProc = (CheckValueProc)findFunction(library, "tovrak3Math_povCheckValueProc");
    if (translateResults == NULL || checkValueAbs == NULL || checkValueProc == NULL) {
        fprintf(stderr, "test_station: '%s' lacks a tovrak3Math function; is it the right library?\n",
                options.libraryPath);
        closeLibrary(library);
        return 1;
    }

    uint16_t* codes = NULL;
    long count = SAMPLE_COUNT;
    if (options.codesPath != NULL) {
        count = readCodeWords(options.codesPath, &codes);
    } else if ((codes = malloc(sizeof(uint16_t) * SAMPLE_COUNT)) != NULL) {
        simulateCodeWords(options.fullScale, codes, count);
    }
    double* volts = codes != NULL ? malloc(sizeof(double) * (size_t)count) : NULL;
    if (codes == NULL || volts == NULL || count < 0) {
        if (options.codesPath == NULL || count >= 0) {
            fprintf(stderr, "test_station: out of memory\n");
        }
        free(codes);
        closeLibrary(library);
        return 1;
    }
    translateResults(options.fullScale, codes, volts, (int32_t)count);

    double sum = 0.0;
    double peak = volts[0];
    double trough = volts[0];
    double sumOfSquares = 0.0;
    for (long i = 0; i < count; ++i) {
        sum += volts[i];
        sumOfSquares += volts[i] * volts[i];
        peak = volts[i] > peak ? volts[i] : peak;
        trough = volts[i] < trough ? volts[i] : trough;
    }
    const double mean = sum / (double)count;
    const double rms = sqrt(sumOfSquares / (double)count - mean * mean);

    const Quantity quantities[] = {
        {"DC offset", "V", mean, 0.25, 0.005, 0.1},
        {"positive peak", "V", peak, 4.25, 0.01, 0.25},
        {"negative peak", "V", trough, -3.75, 0.01, 0.25},
        {"AC RMS", "V", rms, 2.828427, 0.001, 0.05},
        {"peak-to-peak", "V", peak - trough, 8.0, 0.01, 0.025},
    };
    const int quantityCount = (int)(sizeof quantities / sizeof quantities[0]);

    printf("tovrak3_math test station: %ld samples, full scale %.3f V, %s\n\n", count, options.fullScale,
           options.codesPath != NULL ? options.codesPath : "simulated 1 kHz sine on 0.25 V");
    printf("%-14s %12s %12s | %12s %4s | %8s %9s %4s\n", "quantity", "measured", "reference", "abs. dev.", "abs",
           "tol. %FS", "dev. %FS", "%");
    printf("%.*s\n", 92, "--------------------------------------------------------------------------------------------");
    int failures = 0;
    for (int i = 0; i < quantityCount; ++i) {
        const Quantity* q = &quantities[i];
        double deviation = 0.0;
        char toleranceText[10];
        char deviationText[10];
        const int32_t absVerdict = checkValueAbs(q->measured, q->reference, q->absoluteTolerance, &deviation);
        const int32_t procVerdict = checkValueProc(options.fullScale, q->reference, q->measured, q->percentTolerance,
                                                   toleranceText, deviationText);
        failures += absVerdict + procVerdict;
        printf("%-14s %10.6f %s %10.6f %s | %12.3e %4s | %8s %9s %4s\n", q->name, q->measured, q->unit, q->reference,
               q->unit, deviation, absVerdict ? "FAIL" : "pass", toleranceText, deviationText,
               procVerdict ? "FAIL" : "pass");
    }
    printf("\n%s: %d of %d checks out of tolerance\n", failures == 0 ? "PASSED" : "FAILED", failures,
           2 * quantityCount);

    free(volts);
    free(codes);
    closeLibrary(library);
    return 0;
}
