"""The array paths: numpy iterates, C loops judge.

The package's own small library (`libtovrak3_math_loops.so`,
`tovrak3_math_loops.dll`) holds plain C loops over strided buffers; it uses
neither the Python nor the numpy C API, so one wheel serves every Python 3
and every numpy. numpy's iterator broadcasts the arguments, casts them to
float64 (in buffers of its own where it must) and hands out blocks of
elements; each block is one ctypes call of a loop, which calls the loaded
library's export, whose address it is given, once per element. So the arrays
get exactly the results of the file that `tovrak3-math verify` identifies,
and TOVRAK3_MATH_LIBRARY picks the file for arrays as for scalars.

The loops file is loaded by its absolute path inside the package's folder:
it belongs to this package, never to the system's library path.
"""
import collections
import ctypes
import functools
import os
import sys

import numpy as np

from ._loader import PACKAGE_DIR, LibraryNotFoundError, library, loops_file_name
from ._threads import parts, run_parts

# Bytes of a report text in the arrays: the library's text buffer size, which
# holds every text and its zero byte.
TEXT_WIDTH = 10
# The report texts are the library's single-byte ASCII bytes: byte strings
# keep them as written, at a quarter of the memory of unicode strings.
TEXT_DTYPE = np.dtype("S%d" % TEXT_WIDTH)
# Elements per block where numpy must cast into its buffers; operands that
# need no cast are handed over whole.
BLOCK = 16384
# New result arrays of at least this many bytes have their pages mapped in
# by one call before they are written (see new_output); below it that call
# costs about what the page faults it saves do.
POPULATE_FROM = 1 << 16

Loops = collections.namedtuple("Loops", "check_abs check_percent populate_output check_abs_export check_percent_export")


def _prototype(function, operands):
    # The export's address, the element count, then pointer and stride of each operand.
    function.restype = None
    function.argtypes = [ctypes.c_void_p, ctypes.c_ssize_t] + [ctypes.c_void_p, ctypes.c_ssize_t] * operands
    return function


def loops_path(package_dir=PACKAGE_DIR, platform=sys.platform):
    """Where the loops of `platform` lie: an absolute path in the package's
    folder, so that no other file of that name is ever loaded."""
    return os.path.join(os.path.abspath(package_dir), loops_file_name(platform))


def load_loops(path):
    """The loops library at `path`; LibraryNotFoundError when it cannot be loaded."""
    try:
        loops = ctypes.CDLL(path)
        populate_output = loops.tovrak3MathLoops_populateOutput
        populate_output.restype = None
        populate_output.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
        return (_prototype(loops.tovrak3MathLoops_checkAbs, 5), _prototype(loops.tovrak3MathLoops_checkPercent, 7),
                populate_output)
    except (OSError, AttributeError) as error:
        raise LibraryNotFoundError("cannot load the package's array loops %s: %s" % (path, error))


def _address(function):
    return ctypes.cast(function, ctypes.c_void_p).value


@functools.lru_cache(maxsize=None)
def loops():
    """The loops and the loaded library's exports they call, on first use."""
    check_abs, check_percent, populate_output = load_loops(loops_path())
    loaded = library()
    return Loops(check_abs, check_percent, populate_output,
                 _address(loaded.tovrak3Math_povCheckValueAbs), _address(loaded.tovrak3Math_povCheckValueProc))


def empty_output(shape, dtype):
    """A new array for results that will be written in full, its pages not
    yet mapped in: the call maps each part's pages in with populate_part,
    on the thread that writes the part. The contents are np.empty's."""
    return np.empty(shape, dtype=dtype)


def populate_part(array, start, stop):
    """Maps in the pages of elements start to stop of a new C-contiguous
    array (see new_output) in one call, when they span POPULATE_FROM bytes
    or more; below that the call costs about what the page faults it saves
    do. Changes no byte."""
    size = (stop - start) * array.itemsize
    if size >= POPULATE_FROM:
        loops().populate_output(array.ctypes.data + start * array.itemsize, size)


def new_output(shape, dtype):
    """A new array for results that will be written in full. A large one is
    memory the process has never touched: its pages are mapped in by one
    call first, not by one page fault each as the results reach them, which
    in a virtual machine can cost as much as the library calls themselves.
    The contents stay as undefined as np.empty's."""
    array = empty_output(shape, dtype)
    populate_part(array, 0, array.size)
    return array


def run(loop, export, inputs, outputs, threads=1):
    """Calls `loop` over every block of the broadcast inputs (float64) and the
    outputs (new C-contiguous arrays of the broadcast shape from
    empty_output, filled in place), on up to `threads` threads, which take
    consecutive parts of the elements in C order (see _threads.parts); a
    thread maps in a part's pages of the outputs before writing them.
    Any error of the arguments is raised here, before a thread starts."""
    size = outputs[0].size
    if size == 0:
        return
    plan = parts(size, threads)

    def iterator_over(start, stop):
        iterator = np.nditer(
            list(inputs) + list(outputs),
            flags=["external_loop", "buffered", "growinner", "zerosize_ok", "ranged"],
            op_flags=[["readonly"]] * len(inputs) + [["writeonly"]] * len(outputs),
            op_dtypes=[np.float64] * len(inputs) + [output.dtype for output in outputs],
            casting="same_kind", order="C", buffersize=BLOCK)
        iterator.iterrange = (start, stop)
        return iterator

    # The first part's iterator is made here, so that a shape or a dtype
    # numpy refuses raises before any thread starts; the other parts'
    # iterators, the same but for their range, are made as they are taken
    # (each holds buffers of its own where numpy must cast).
    first_start, first_stop = plan[1][0]
    first = iterator_over(first_start, first_stop)

    def work(start, stop):
        for output in outputs:
            populate_part(output, start, stop)
        with first if start == first_start else iterator_over(start, stop) as iterator:
            for block in iterator:
                # The pointers are plain numbers that keep nothing alive:
                # `block` holds the arrays (or numpy's buffers) until the
                # call returns.
                arguments = [export, block[0].shape[0]]
                for array in block:
                    arguments += (array.ctypes.data, array.strides[0])
                loop(*arguments)

    try:
        run_parts(work, plan)
    finally:
        first.close()
