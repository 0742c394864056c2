/* A C host of the Python package's array loops: loads the library file and
 * the loops file by path, as the package does, hands the loops the
 * library's exports and checks every element against a direct call of the
 * export: passed where the export's verdict is 0 and no input is a NaN or an
 * infinity, deviations bit for bit, texts byte for byte with
 * zero bytes to the end of their rows. Operands contiguous, broadcast (stride
 * zero), strided and reversed, as numpy's iterator hands them out. On
 * Windows it runs under wine against the DLLs the wheels carry.
 *
 *   loops_host LIBRARY LOOPS
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "array_loops.h"

#ifdef _WIN32
#include <windows.h>
typedef HMODULE Module;
static Module open_module(const char *path) { return LoadLibraryA(path); }
/* Copies the function's address into *function (a function pointer of
 * `size` bytes); 0 when there is no such export. */
static int find_function(Module module, const char *name, void *function, size_t size) {
    FARPROC address = GetProcAddress(module, name);
    memcpy(function, &address, size);
    return address != NULL;
}
#else
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>
typedef void *Module;
static Module open_module(const char *path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static int find_function(Module module, const char *name, void *function, size_t size) {
    void *address = dlsym(module, name);
    memcpy(function, &address, size);
    return address != NULL;
}
#endif

typedef void (*CheckAbsLoop)(Tovrak3MathCheckAbs, ptrdiff_t, const void *, ptrdiff_t, const void *, ptrdiff_t,
                             const void *, ptrdiff_t, void *, ptrdiff_t, void *, ptrdiff_t);
typedef void (*CheckPercentLoop)(Tovrak3MathCheckProc, ptrdiff_t, const void *, ptrdiff_t, const void *, ptrdiff_t,
                                 const void *, ptrdiff_t, const void *, ptrdiff_t, void *, ptrdiff_t, void *, ptrdiff_t,
                                 void *, ptrdiff_t);

typedef void (*PopulateOutput)(void *, size_t);

#define COUNT 12
#define WIDTH TOVRAK3_MATH_LOOPS_TEXT_WIDTH

static double from_bits(uint64_t bits) {
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

static int is_finite(double value) { return value - value == 0.0; }

static int failures = 0;

static void fail(const char *what, int element) {
    fprintf(stderr, "loops_host: %s differs at element %d\n", what, element);
    ++failures;
}

/* Values with the edges that matter: NaNs with payloads (a signalling one
 * too), infinities, signed zeros, a subnormal, short decimals. */
static void fill_values(double *values, int n, int seed) {
    const double specials[] = {from_bits(0x7FF0000000000001u),
                               from_bits(0xFFF8000000000BADu),
                               from_bits(0x7FF0000000000000u),
                               -0.0,
                               5e-324,
                               0.0};
    for (int i = 0; i < n; ++i) {
        const int k = (i * 7 + seed * 3) % 16;
        values[i] = k < 6 ? specials[k] : (k - 9) * 1.25 + seed * 0.1 + i * 1e-7;
    }
}

static void test_check_abs(Tovrak3MathCheckAbs check, CheckAbsLoop loop) {
    double measured[COUNT], reference_one, tolerance_strided[2 * COUNT];
    double deviation_strided[3 * COUNT];
    unsigned char passed[COUNT];
    fill_values(measured, COUNT, 1);
    fill_values(&reference_one, 1, 9);
    fill_values(tolerance_strided, 2 * COUNT, 2);
    /* measured reversed, reference broadcast, tolerance every other value,
     * deviations every third slot */
    loop(check, COUNT, &measured[COUNT - 1], -(ptrdiff_t)sizeof(double), &reference_one, 0, tolerance_strided,
         2 * sizeof(double), passed, 1, deviation_strided, 3 * sizeof(double));
    for (int i = 0; i < COUNT; ++i) {
        double deviation;
        const int32_t verdict = check(measured[COUNT - 1 - i], reference_one, tolerance_strided[2 * i], &deviation);
        const int judged =
            is_finite(measured[COUNT - 1 - i]) && is_finite(reference_one) && is_finite(tolerance_strided[2 * i]);
        if (passed[i] != (verdict == 0 && judged)) fail("check_abs verdict", i);
        if (memcmp(&deviation, &deviation_strided[3 * i], sizeof deviation) != 0) fail("check_abs deviation", i);
    }
}

static void test_check_percent(Tovrak3MathCheckProc check, CheckPercentLoop loop) {
    double norm_value[COUNT], reference[COUNT], measured[COUNT], tolerance_one = 1.5;
    unsigned char passed[2 * COUNT];
    char tolerance_rows[COUNT * WIDTH], deviation_rows[COUNT * (WIDTH + 3)];
    fill_values(norm_value, COUNT, 3);
    fill_values(reference, COUNT, 4);
    fill_values(measured, COUNT, 5);
    norm_value[0] = 100.0;
    reference[0] = 50.0;
    measured[0] = 48.0;
    /* rows full of other bytes beforehand, the deviation rows apart */
    memset(tolerance_rows, 0xFF, sizeof tolerance_rows);
    memset(deviation_rows, 0xFF, sizeof deviation_rows);
    loop(check, COUNT, norm_value, sizeof(double), reference, sizeof(double), measured, sizeof(double), &tolerance_one,
         0, passed, 2, tolerance_rows, WIDTH, deviation_rows, WIDTH + 3);
    for (int i = 0; i < COUNT; ++i) {
        char tolerance_text[WIDTH] = {0}, deviation_text[WIDTH] = {0};
        const int32_t verdict =
            check(norm_value[i], reference[i], measured[i], tolerance_one, tolerance_text, deviation_text);
        const int judged = is_finite(norm_value[i]) && is_finite(reference[i]) && is_finite(measured[i]);
        if (passed[2 * i] != (verdict == 0 && judged)) fail("check_percent verdict", i);
        if (memcmp(tolerance_text, &tolerance_rows[i * WIDTH], WIDTH) != 0) fail("check_percent tolerance text", i);
        if (memcmp(deviation_text, &deviation_rows[i * (WIDTH + 3)], WIDTH) != 0) {
            fail("check_percent deviation text", i);
        }
        if (deviation_rows[i * (WIDTH + 3) + WIDTH] != (char)0xFF) fail("bytes between the rows", i);
    }
    if (memcmp(&tolerance_rows[0], "   1.5", 7) != 0 || memcmp(&deviation_rows[0], "  -2.0", 7) != 0 || passed[0]) {
        fail("the known case 100, 50, 48, 1.5", 0);
    }
}

/* Populating an output changes no byte, wherever in its pages it starts and
 * ends; on Linux it maps in exactly the pages from the first byte's to the
 * last byte's, where the system follows such advice at all. */
static void test_populate_output(PopulateOutput populate) {
    static unsigned char bytes[3 * 4096 + 100];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = (unsigned char)(i * 7 + 1);
    populate(bytes + 100, 2 * 4096 + 50);
    populate(bytes + 5, 0);
    for (size_t i = 0; i < sizeof bytes; ++i) {
        if (bytes[i] != (unsigned char)(i * 7 + 1)) {
            fail("a byte around a populated output", (int)i);
            break;
        }
    }
#ifdef __linux__
    enum { kPages = 8 };
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    unsigned char *probe = mmap(NULL, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    unsigned char *fresh = mmap(NULL, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    unsigned char probed[kPages];
    if (probe == MAP_FAILED || fresh == MAP_FAILED) {
        fail("a fresh mapping for the populate test", 0);
        return;
    }
    /* Whether this system maps pages in on the advice: an emulator may
     * accept it and do nothing. */
    const int advised = madvise(probe, kPages * page, 23 /* MADV_POPULATE_WRITE */);
    if (advised != 0 || mincore(probe, kPages * page, probed) != 0 || (probed[0] & 1) == 0) {
        printf("loops_host: this system does not map pages in on advice; populating checked for its bytes only\n");
    } else {
        /* From 1 byte into page 1 to the first byte of page 6. */
        unsigned char resident[kPages];
        populate(fresh + page + 1, 5 * page);
        if (mincore(fresh, kPages * page, resident) != 0) fail("mincore of the populated mapping", 0);
        for (int i = 0; i < kPages; ++i) {
            const int expected = i >= 1 && i <= 6;
            if ((resident[i] & 1) != expected) fail("the pages an output populates", i);
        }
    }
    munmap(probe, kPages * page);
    munmap(fresh, kPages * page);
#endif
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: loops_host LIBRARY LOOPS\n");
        return 2;
    }
    Module library = open_module(argv[1]), loops = open_module(argv[2]);
    if (library == NULL || loops == NULL) {
        fprintf(stderr, "loops_host: cannot load %s\n", library == NULL ? argv[1] : argv[2]);
        return 2;
    }
    Tovrak3MathCheckAbs check_abs;
    Tovrak3MathCheckProc check_proc;
    CheckAbsLoop check_abs_loop;
    CheckPercentLoop check_percent_loop;
    PopulateOutput populate_output;
    if (!find_function(library, "tovrak3Math_povCheckValueAbs", &check_abs, sizeof check_abs) ||
        !find_function(library, "tovrak3Math_povCheckValueProc", &check_proc, sizeof check_proc) ||
        !find_function(loops, "tovrak3MathLoops_checkAbs", &check_abs_loop, sizeof check_abs_loop) ||
        !find_function(loops, "tovrak3MathLoops_checkPercent", &check_percent_loop, sizeof check_percent_loop) ||
        !find_function(loops, "tovrak3MathLoops_populateOutput", &populate_output, sizeof populate_output)) {
        fprintf(stderr, "loops_host: an entry point is missing\n");
        return 2;
    }
    test_check_abs(check_abs, check_abs_loop);
    test_check_percent(check_proc, check_percent_loop);
    test_populate_output(populate_output);
    /* No elements: nothing is called, nothing written. */
    check_abs_loop(check_abs, 0, NULL, 0, NULL, 0, NULL, 0, NULL, 0, NULL, 0);
    if (failures) return 1;
    printf("loops_host: every element as the direct call gives it\n");
    return 0;
}
