/* A test station's use of tovrak3_math: load the library by file name, look
 * the functions up by name, translate a block of converter code words, derive
 * measured quantities and judge each against its reference with both checks,
 * then print a fixed-width test report.
 *
 *   test_station [--library FILE] [--full-scale VOLTS] [--codes FILE]
 *
 * Without --codes the block is simulated: a 1 kHz sine of 4 V amplitude on a
 * 0.25 V offset, sampled at 64 kHz with a little noise. A code file holds raw
 * little-endian 16-bit words, as a converter card delivers them.
 *
 * Exit status: 0 every check passed, 1 a check failed, 2 the station could
 * not test (bad arguments, unreadable code file, library not loadable). */
#include <errno.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { EXIT_ALL_PASSED = 0, EXIT_CHECK_FAILED = 1, EXIT_CANNOT_TEST = 2 };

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
static const char* loaderError(void) {
    static char message[64];
    snprintf(message, sizeof message, "LoadLibrary failed with error %lu", (unsigned long)GetLastError());
    return message;
}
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

#define SIMULATED_SAMPLES 4096
/* A sanity bound on code files; far beyond any block a station takes at once. */
#define MAX_CODE_WORDS (1L << 24)
/* Every report text of the percent check fits in 10 bytes. */
#define REPORT_TEXT_SIZE 10

typedef void (*TranslateResults)(double, const uint16_t*, double*, int32_t);
typedef int32_t (*CheckValueAbs)(double, double, double, double*);
typedef int32_t (*CheckValueProc)(double, double, double, double, char*, char*);

typedef struct {
    TranslateResults translateResults;
    CheckValueAbs checkValueAbs;
    CheckValueProc checkValueProc;
} Functions;

typedef struct {
    const char* libraryPath;
    double fullScale;
    const char* codesPath;
} Options;

static void usage(FILE* out) {
    fprintf(out,
            "usage: test_station [--library FILE] [--full-scale VOLTS] [--codes FILE]\n"
            "  --library FILE      the tovrak3_math library to load (default %s)\n"
            "  --full-scale VOLTS  the converter's full scale, a positive number (default 10)\n"
            "  --codes FILE        raw little-endian 16-bit code words (default: a simulated sine)\n",
            DEFAULT_LIBRARY);
}

/* Prints one line about a bad command line and returns the exit status. */
static int badUsage(const char* what, const char* argument) {
    fprintf(stderr, "test_station: %s '%s' (try --help)\n", what, argument);
    return EXIT_CANNOT_TEST;
}

/* Returns 0 and fills `options`, or prints one line and returns the exit
 * status; -1 when the usage was asked for and printed. */
static int parseOptions(int argc, char** argv, Options* options) {
    options->libraryPath = DEFAULT_LIBRARY;
    options->fullScale = 10.0;
    options->codesPath = NULL;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (strcmp(option, "--help") == 0 || strcmp(option, "-h") == 0) {
            usage(stdout);
            return -1;
        }
        if (strcmp(option, "--library") != 0 && strcmp(option, "--full-scale") != 0 && strcmp(option, "--codes") != 0) {
            return badUsage(option[0] == '-' ? "unknown option" : "unexpected argument", option);
        }
        if (i + 1 >= argc) {
            return badUsage("missing value after", option);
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
            if (end == value || *end != '\0' || errno != 0 || !isfinite(options->fullScale) ||
                options->fullScale <= 0) {
                return badUsage("--full-scale needs a positive number of volts, not", value);
            }
        }
    }
    return 0;
}

/* Reads raw little-endian 16-bit code words into a new array; returns their
 * count, or prints one line and returns -1. */
static long readCodeWords(const char* path, uint16_t** codes) {
    *codes = NULL;
    FILE* file = fopen(path, "rb");
    if (file == NULL) {
        fprintf(stderr, "test_station: cannot open '%s': %s\n", path, strerror(errno));
        return -1;
    }
    long count = 0;
    long capacity = 0;
    unsigned char pair[2];
    size_t got = 0;
    const char* problem = NULL;
    while ((got = fread(pair, 1, 2, file)) == 2) {
        if (count == MAX_CODE_WORDS) {
            problem = "holds more than 16777216 code words";
            break;
        }
        if (count == capacity) {
            capacity = capacity == 0 ? 4096 : 2 * capacity;
            uint16_t* grown = realloc(*codes, sizeof(uint16_t) * (size_t)capacity);
            if (grown == NULL) {
                problem = "does not fit in memory";
                break;
            }
            *codes = grown;
        }
        (*codes)[count++] = (uint16_t)(pair[0] | (pair[1] << 8));
    }
    const int readError = ferror(file) ? errno : 0;
    fclose(file);
    if (problem == NULL && readError != 0) {
        fprintf(stderr, "test_station: cannot read '%s': %s\n", path, strerror(readError));
        problem = "";
    } else if (problem == NULL && got == 1) {
        problem = "has an odd number of bytes; expected 16-bit code words";
    } else if (problem == NULL && count == 0) {
        problem = "holds no code words";
    }
    if (problem != NULL) {
        if (problem[0] != '\0') {
            fprintf(stderr, "test_station: '%s' %s\n", path, problem);
        }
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

/* Looks the three functions the station uses up by name. */
static int findFunctions(LibraryHandle library, Functions* functions) {
    functions->translateResults = (TranslateResults)findFunction(library, "tovrak3Math_translateResults");
    functions->checkValueAbs = (CheckValueAbs)findFunction(library, "tovrak3Math_povCheckValueAbs");
    functions->checkValueProc = (CheckValueProc)findFunction(library, "tovrak3Math_povCheckValueProc");
    return functions->translateResults != NULL && functions->checkValueAbs != NULL && functions->checkValueProc != NULL;
}

typedef struct {
    double mean;
    double positivePeak;
    double negativePeak;
    double acRms;
} Measurements;

static Measurements measure(const double* volts, long count) {
    double sum = 0.0;
    double sumOfSquares = 0.0;
    Measurements m = {0.0, volts[0], volts[0], 0.0};
    for (long i = 0; i < count; ++i) {
        sum += volts[i];
        sumOfSquares += volts[i] * volts[i];
        m.positivePeak = volts[i] > m.positivePeak ? volts[i] : m.positivePeak;
        m.negativePeak = volts[i] < m.negativePeak ? volts[i] : m.negativePeak;
    }
    m.mean = sum / (double)count;
    const double variance = sumOfSquares / (double)count - m.mean * m.mean;
    m.acRms = sqrt(variance > 0.0 ? variance : 0.0);
    return m;
}

/* One line of the test plan: a quantity, its reference and both tolerances. */
typedef struct {
    const char* name;
    double measured;
    double reference;
    double absoluteTolerance; /* volts */
    double percentTolerance;  /* of full scale */
} Quantity;

/* Report columns: quantity and values | absolute check | percent check. */
#define REPORT_RULE "-------------------------------------------------------------------------------------------------"

static void printHeader(const Options* options, long count) {
    printf("tovrak3_math test station\n");
    printf("  library     %s\n", options->libraryPath);
    if (options->codesPath != NULL) {
        printf("  signal      %ld code words from %s\n", count, options->codesPath);
    } else {
        printf("  signal      simulated 1 kHz sine, 4 V amplitude on 0.25 V, %ld samples at 64 kHz\n", count);
    }
    printf("  full scale  %g V\n\n", options->fullScale);
    printf("%-38s | %-26s | %s\n", "", "absolute check", "check in % of full scale");
    printf("%-14s %11s %11s | %8s %9s %-7s | %9s %9s %s\n", "quantity", "measured V", "reference V", "tol. V", "dev. V",
           "verdict", "tol. %", "dev. %", "verdict");
    printf("%s\n", REPORT_RULE);
}

/* Judges one quantity with both checks, prints its row; returns the number of
 * failed checks. */
static int reportQuantity(const Functions* functions, double fullScale, const Quantity* q) {
    double deviation = 0.0;
    char toleranceText[REPORT_TEXT_SIZE];
    char deviationText[REPORT_TEXT_SIZE];
    const int32_t absFailed = functions->checkValueAbs(q->measured, q->reference, q->absoluteTolerance, &deviation);
    const int32_t procFailed = functions->checkValueProc(fullScale, q->reference, q->measured, q->percentTolerance,
                                                         toleranceText, deviationText);
    printf("%-14s %11.6f %11.6f | %8.6f %9.3e %-7s | %9s %9s %s\n", q->name, q->measured, q->reference,
           q->absoluteTolerance, deviation, absFailed ? "FAIL" : "pass", toleranceText, deviationText,
           procFailed ? "FAIL" : "pass");
    return absFailed + procFailed;
}

int main(int argc, char** argv) {
    Options options;
    const int parsed = parseOptions(argc, argv, &options);
    if (parsed != 0) {
        return parsed < 0 ? EXIT_ALL_PASSED : parsed;
    }

    uint16_t* codes = NULL;
    long count = SIMULATED_SAMPLES;
    if (options.codesPath != NULL) {
        count = readCodeWords(options.codesPath, &codes);
        if (count < 0) {
            return EXIT_CANNOT_TEST;
        }
    } else if ((codes = malloc(sizeof(uint16_t) * SIMULATED_SAMPLES)) != NULL) {
        simulateCodeWords(options.fullScale, codes, count);
    }
    double* volts = codes != NULL ? malloc(sizeof(double) * (size_t)count) : NULL;
    if (volts == NULL) {
        fprintf(stderr, "test_station: out of memory\n");
        free(codes);
        return EXIT_CANNOT_TEST;
    }

    LibraryHandle library = openLibrary(options.libraryPath);
    Functions functions;
    if (library == NULL || !findFunctions(library, &functions)) {
        if (library == NULL) {
            fprintf(stderr, "test_station: cannot load '%s': %s\n", options.libraryPath, loaderError());
        } else {
            fprintf(stderr, "test_station: '%s' lacks a tovrak3Math function; is it the right library?\n",
                    options.libraryPath);
            closeLibrary(library);
        }
        free(volts);
        free(codes);
        return EXIT_CANNOT_TEST;
    }

    functions.translateResults(options.fullScale, codes, volts, (int32_t)count);
    const Measurements m = measure(volts, count);

    /* The unit's test plan: its output must be the sine described above. */
    const Quantity plan[] = {
        {"DC offset", m.mean, 0.25, 0.005, 0.1},
        {"positive peak", m.positivePeak, 4.25, 0.01, 0.25},
        {"negative peak", m.negativePeak, -3.75, 0.01, 0.25},
        {"peak-to-peak", m.positivePeak - m.negativePeak, 8.0, 0.01, 0.025},
        {"AC RMS", m.acRms, 2.828427, 0.001, 0.05},
    };
    const int quantityCount = (int)(sizeof plan / sizeof plan[0]);

    printHeader(&options, count);
    int failures = 0;
    for (int i = 0; i < quantityCount; ++i) {
        failures += reportQuantity(&functions, options.fullScale, &plan[i]);
    }
    printf("%s\n", REPORT_RULE);
    if (failures == 0) {
        printf("PASSED: all %d checks within tolerance\n", 2 * quantityCount);
    } else {
        printf("FAILED: %d of %d checks out of tolerance\n", failures, 2 * quantityCount);
    }

    free(volts);
    free(codes);
    closeLibrary(library);
    return failures == 0 ? EXIT_ALL_PASSED : EXIT_CHECK_FAILED;
}
