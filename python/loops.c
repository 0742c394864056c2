/* The per-element loops of the array checks and the translation, as numpy
 * ufuncs.
 *
 * Each loop calls the library's own export once per element through the
 * address that the Python side looked up in the loaded library file, so the
 * arrays get exactly the scalar results of that file and
 * TOVRAK3_MATH_LIBRARY picks the file for arrays and scalars alike. This
 * module holds no arithmetic of its own and links nothing of the library.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <fenv.h>
#include <limits.h>
#include <numpy/arrayobject.h>
#include <numpy/ufuncobject.h>
#include <stdint.h>
#include <string.h>

typedef void (*Translate)(double fullScale, const uint16_t *codes, double *results, int32_t count);
typedef void (*TranslateFloat)(float fullScale, const uint16_t *codes, float *results, int32_t count);
typedef int32_t (*CheckAbs)(double measured, double reference, double tolerance, double *deviationOut);
typedef int32_t (*CheckProc)(double normValue, double reference, double measured, double tolerance, char *toleranceText,
                             char *deviationText);

/* Width of a report text in the arrays: the library's text buffer size, which
 * holds every text and its zero byte. */
#define TEXT_WIDTH 10
#define QUOTED(x) #x
#define DECIMAL(x) QUOTED(x)
/* The library's own scratch size for a text; a generous buffer costs nothing. */
#define TEXT_BUFFER 32

/* Element access through memcpy rather than a cast of numpy's byte
 * pointers; the compiler makes a plain load or store of it. */
static double load_double(const char *element) {
    double value;
    memcpy(&value, element, sizeof value);
    return value;
}

static void store_double(char *element, double value) { memcpy(element, &value, sizeof value); }

/* The library defines a result for every input, NaN, infinity and a zero
 * norm value included; the flags its arithmetic raised on the way are not
 * errors of the caller, and numpy would report them as warnings. */
static void clear_floating_point_flags(void) { feclearexcept(FE_ALL_EXCEPT); }

/* (measured, reference, tolerance) -> (passed, deviation) */
static void check_abs_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data) {
    const CheckAbs check = (CheckAbs)data;
    const npy_intp n = dimensions[0];
    char *measured = args[0], *reference = args[1], *tolerance = args[2];
    char *passed = args[3], *deviation = args[4];
    for (npy_intp i = 0; i < n; ++i) {
        double deviationOut;
        const int32_t verdict =
            check(load_double(measured), load_double(reference), load_double(tolerance), &deviationOut);
        *(npy_bool *)passed = verdict == 0;
        store_double(deviation, deviationOut);
        measured += steps[0];
        reference += steps[1];
        tolerance += steps[2];
        passed += steps[3];
        deviation += steps[4];
    }
    clear_floating_point_flags();
}

/* Where the library writes one text: the output row itself when its bytes
 * are contiguous (a row is the library's 10-byte text buffer), else a
 * scratch buffer that finish_text copies from. The library writes the text
 * and its zero byte and nothing else, so a row cleared first holds the text
 * as numpy's byte strings do: zero-padded to the end. */
static char *text_target(char *row, npy_intp stride, char *scratch) {
    char *target = stride == 1 ? row : scratch;
    memset(target, 0, TEXT_WIDTH);
    return target;
}

static void finish_text(char *row, npy_intp stride, const char *written) {
    if (stride != 1) {
        for (npy_intp j = 0; j < TEXT_WIDTH; ++j) row[j * stride] = written[j];
    }
}

/* (norm value, reference, measured, tolerance) -> (passed, tolerance text,
 * deviation text); the texts are rows of TEXT_WIDTH bytes. */
static void check_percent_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data) {
    const CheckProc check = (CheckProc)data;
    const npy_intp n = dimensions[0];
    char *norm_value = args[0], *reference = args[1], *measured = args[2], *tolerance = args[3];
    char *passed = args[4], *tolerance_text = args[5], *deviation_text = args[6];
    /* steps[0..6] walk the elements; steps[7] and steps[8] the bytes of a text. */
    const npy_intp tolerance_stride = steps[7], deviation_stride = steps[8];
    for (npy_intp i = 0; i < n; ++i) {
        char tolerance_scratch[TEXT_BUFFER];
        char deviation_scratch[TEXT_BUFFER];
        char *tolerance_written = text_target(tolerance_text, tolerance_stride, tolerance_scratch);
        char *deviation_written = text_target(deviation_text, deviation_stride, deviation_scratch);
        const int32_t verdict = check(load_double(norm_value), load_double(reference), load_double(measured),
                                      load_double(tolerance), tolerance_written, deviation_written);
        *(npy_bool *)passed = verdict == 0;
        finish_text(tolerance_text, tolerance_stride, tolerance_written);
        finish_text(deviation_text, deviation_stride, deviation_written);
        norm_value += steps[0];
        reference += steps[1];
        measured += steps[2];
        tolerance += steps[3];
        passed += steps[4];
        tolerance_text += steps[5];
        deviation_text += steps[6];
    }
    clear_floating_point_flags();
}

/* One call of a translation export, for either result type: `count` code
 * words under the full scale stored at `full_scale`, results from `results`
 * on. */
typedef void (*TranslateCall)(void *function, const char *full_scale, const uint16_t *codes, void *results,
                              int32_t count);

static void call_translate(void *function, const char *full_scale, const uint16_t *codes, void *results,
                           int32_t count) {
    /* numpy hands a loop of its own ufunc aligned arrays of the loop's types. */
    /* cppcheck-suppress invalidPointerCast */
    ((Translate)function)(load_double(full_scale), codes, (double *)results, count);
}

static void call_translate_float(void *function, const char *full_scale, const uint16_t *codes, void *results,
                                 int32_t count) {
    float scale;
    memcpy(&scale, full_scale, sizeof scale);
    /* cppcheck-suppress invalidPointerCast */
    ((TranslateFloat)function)(scale, codes, (float *)results, count);
}

/* The translation takes blocks: a run of contiguous code words under one
 * full scale is one call of the export (in pieces its 32-bit count holds);
 * anything else goes one word at a time. */
static npy_intp block_count(npy_intp n) { return n > INT32_MAX ? INT32_MAX : n; }

/* (full scale, code word) -> value of `value_size` bytes */
static void translate_blocks(char **args, const npy_intp *dimensions, const npy_intp *steps, npy_intp value_size,
                             TranslateCall call, void *function) {
    npy_intp n = dimensions[0];
    char *full_scale = args[0], *codes = args[1], *results = args[2];
    if (steps[0] == 0 && steps[1] == sizeof(uint16_t) && steps[2] == value_size) {
        while (n > 0) {
            const npy_intp count = block_count(n);
            call(function, full_scale, (const uint16_t *)codes, results, (int32_t)count);
            codes += count * steps[1];
            results += count * steps[2];
            n -= count;
        }
    } else {
        for (npy_intp i = 0; i < n; ++i) {
            uint16_t code;
            union { /* either result type; written through the call's own pointer type */
                /* cppcheck-suppress unusedStructMember */
                double binary64;
                /* cppcheck-suppress unusedStructMember */
                float binary32;
            } value;
            memcpy(&code, codes, sizeof code);
            call(function, full_scale, &code, &value, 1);
            memcpy(results, &value, (size_t)value_size);
            full_scale += steps[0];
            codes += steps[1];
            results += steps[2];
        }
    }
    clear_floating_point_flags();
}

static void translate_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data) {
    translate_blocks(args, dimensions, steps, sizeof(double), call_translate, data);
}

static void translate_float_loop(char **args, const npy_intp *dimensions, const npy_intp *steps, void *data) {
    translate_blocks(args, dimensions, steps, sizeof(float), call_translate_float, data);
}

static PyUFuncGenericFunction translate_loops[] = {translate_loop};
static const char translate_types[] = {NPY_DOUBLE, NPY_UINT16, NPY_DOUBLE};
static PyUFuncGenericFunction translate_float_loops[] = {translate_float_loop};
static const char translate_float_types[] = {NPY_FLOAT, NPY_UINT16, NPY_FLOAT};
static PyUFuncGenericFunction check_abs_loops[] = {check_abs_loop};
static const char check_abs_types[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_BOOL, NPY_DOUBLE};
static PyUFuncGenericFunction check_percent_loops[] = {check_percent_loop};
static const char check_percent_types[] = {NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE, NPY_DOUBLE,
                                           NPY_BOOL,   NPY_UINT8,  NPY_UINT8};

static void free_loop_data(PyObject *capsule) { PyMem_Free(PyCapsule_GetPointer(capsule, NULL)); }

/* A ufunc whose one loop receives `address` as its data. The data array
 * lives as long as the ufunc: the ufunc owns it through its `obj`. */
static PyObject *make_ufunc(PyObject *address_object, PyUFuncGenericFunction *loops, const char *types, int inputs,
                            int outputs, const char *name, const char *signature) {
    void *address = PyLong_AsVoidPtr(address_object);
    if (address == NULL) {
        if (!PyErr_Occurred()) PyErr_Format(PyExc_ValueError, "%s: the function address is null", name);
        return NULL;
    }
    void **data = PyMem_Malloc(sizeof(void *));
    if (data == NULL) return PyErr_NoMemory();
    data[0] = address;
    PyObject *owner = PyCapsule_New(data, NULL, free_loop_data);
    if (owner == NULL) {
        PyMem_Free(data);
        return NULL;
    }
    PyObject *ufunc = PyUFunc_FromFuncAndDataAndSignature(loops, data, (char *)types, 1, inputs, outputs, PyUFunc_None,
                                                          name, NULL, 0, signature);
    if (ufunc == NULL) {
        Py_DECREF(owner);
        return NULL;
    }
    ((PyUFuncObject *)ufunc)->obj = owner;
    return ufunc;
}

static PyObject *translate_ufunc(PyObject *module, PyObject *address) {
    (void)module;
    return make_ufunc(address, translate_loops, translate_types, 2, 1, "translate", NULL);
}

static PyObject *translate_float_ufunc(PyObject *module, PyObject *address) {
    (void)module;
    return make_ufunc(address, translate_float_loops, translate_float_types, 2, 1, "translate_float", NULL);
}

static PyObject *check_abs_ufunc(PyObject *module, PyObject *address) {
    (void)module;
    return make_ufunc(address, check_abs_loops, check_abs_types, 3, 2, "check_abs", NULL);
}

static PyObject *check_percent_ufunc(PyObject *module, PyObject *address) {
    (void)module;
    return make_ufunc(address, check_percent_loops, check_percent_types, 4, 3, "check_percent",
                      "(),(),(),()->(),(" DECIMAL(TEXT_WIDTH) "),(" DECIMAL(TEXT_WIDTH) ")");
}

static PyMethodDef methods[] = {
    {"translate_ufunc", translate_ufunc, METH_O,
     "translate_ufunc(address) -> ufunc over tovrak3Math_translateResults at that address"},
    {"translate_float_ufunc", translate_float_ufunc, METH_O,
     "translate_float_ufunc(address) -> ufunc over tovrak3Math_translateResultsFloat at that address"},
    {"check_abs_ufunc", check_abs_ufunc, METH_O,
     "check_abs_ufunc(address) -> ufunc over tovrak3Math_povCheckValueAbs at that address"},
    {"check_percent_ufunc", check_percent_ufunc, METH_O,
     "check_percent_ufunc(address) -> generalised ufunc over tovrak3Math_povCheckValueProc at that address"},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    .m_name = "tovrak3_math._loops",
    .m_doc = "Compiled loops over the library's exports, as numpy ufuncs.",
    .m_size = -1,
    .m_methods = methods,
};

PyMODINIT_FUNC PyInit__loops(void) {
    import_array();
    import_umath();
    PyObject *module = PyModule_Create(&module_definition);
    if (module == NULL) return NULL;
    if (PyModule_AddIntConstant(module, "TEXT_WIDTH", TEXT_WIDTH) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
