"""Finding and loading the tovrak3_math shared library.

Places tried, in this order:
  1. the file named by the environment variable TOVRAK3_MATH_LIBRARY (when it
     is set, nothing else is tried: a wrong setting must not fall back to
     some other copy of the library);
  2. the library file inside this package's folder, then beside it;
  3. the system's library path, through the platform loader.
"""
import ctypes
import functools
import os
import sys

ENVIRONMENT_VARIABLE = "TOVRAK3_MATH_LIBRARY"


def library_file_names(platform=sys.platform):
    """The library's file names on `platform` (a sys.platform value), most
    specific first."""
    if platform == "win32":
        return ("tovrak3_math.dll",)
    if platform == "darwin":
        return ("libtovrak3_math.1.dylib", "libtovrak3_math.dylib")
    return ("libtovrak3_math.so.1", "libtovrak3_math.so")


def loops_file_name(platform=sys.platform):
    """The file name of the package's array loops on `platform`."""
    if platform == "win32":
        return "tovrak3_math_loops.dll"
    if platform == "darwin":
        return "libtovrak3_math_loops.dylib"
    return "libtovrak3_math_loops.so"


FILE_NAMES = library_file_names()
LOOPS_FILE_NAME = loops_file_name()
PACKAGE_DIR = os.path.dirname(os.path.abspath(__file__))

_double_p = ctypes.POINTER(ctypes.c_double)
_float_p = ctypes.POINTER(ctypes.c_float)
_uint16_p = ctypes.POINTER(ctypes.c_uint16)

# name: (result type, argument types); the C header's declarations.
PROTOTYPES = {
    "tovrak3Math_translateResults":
        (None, (ctypes.c_double, _uint16_p, _double_p, ctypes.c_int32)),
    "tovrak3Math_translateResultsFloat":
        (None, (ctypes.c_float, _uint16_p, _float_p, ctypes.c_int32)),
    "tovrak3Math_povCheckValueAbs":
        (ctypes.c_int32, (ctypes.c_double, ctypes.c_double, ctypes.c_double, _double_p)),
    "tovrak3Math_povCheckValueProc":
        (ctypes.c_int32, (ctypes.c_double, ctypes.c_double, ctypes.c_double, ctypes.c_double,
                          ctypes.c_char_p, ctypes.c_char_p)),
}


class LibraryNotFoundError(OSError):
    """No place tried holds a loadable tovrak3_math library."""


def candidates(environ=None, package_dir=PACKAGE_DIR, platform=sys.platform):
    """The (where, path) pairs to try, in order, on `platform`."""
    environ = os.environ if environ is None else environ
    names = library_file_names(platform)
    explicit = environ.get(ENVIRONMENT_VARIABLE)
    if explicit:
        return [(ENVIRONMENT_VARIABLE, explicit)]
    beside = [("the package's folder", os.path.join(package_dir, name)) for name in names]
    beside += [("beside the package", os.path.join(os.path.dirname(package_dir), name)) for name in names]
    # A bare file name makes the loader search the system's library path.
    return beside + [("the system's library path", name) for name in names]


def load(candidate_list):
    """Loads the first candidate that is the library; returns (library, path)."""
    tried = []
    for where, path in candidate_list:
        if os.path.dirname(path) and not os.path.isfile(path):
            tried.append("%s (%s): no such file" % (path, where))
            continue
        try:
            library = ctypes.CDLL(path)
        except OSError as error:
            tried.append("%s (%s): %s" % (path, where, error))
            continue
        missing = [name for name in PROTOTYPES if not hasattr(library, name)]
        if missing:
            tried.append("%s (%s): not tovrak3_math, lacks %s" % (path, where, ", ".join(missing)))
            continue
        for name, (result, arguments) in PROTOTYPES.items():
            function = getattr(library, name)
            function.restype = result
            function.argtypes = arguments
        return library, path
    raise LibraryNotFoundError(
        "cannot load the tovrak3_math library; tried:\n  %s\n"
        "Set %s to the library file." % ("\n  ".join(tried), ENVIRONMENT_VARIABLE))


@functools.lru_cache(maxsize=None)
def _loaded():
    return load(candidates())


def library():
    """The loaded library, loaded on first use."""
    return _loaded()[0]


def library_path():
    """The path the library was loaded from (a bare file name when the system's
    library path supplied it)."""
    return _loaded()[1]
