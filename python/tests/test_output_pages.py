"""New result arrays: their pages mapped in before the results are written."""
import ctypes
import sys

import numpy as np
import pytest

from tovrak3_math import _array_loops

MADV_POPULATE_WRITE = 23
# Larger than any block the C allocator hands out again: a new mapping the
# process has never touched.
FRESH_BYTES = 40 << 20

pytestmark = pytest.mark.skipif(not sys.platform.startswith("linux"), reason="mincore and madvise are Linux's")


def _libc():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.madvise.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int]
    libc.mincore.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p]
    return libc


def resident_pages(array):
    """Whether each whole page inside the array's memory is mapped in."""
    libc, page = _libc(), ctypes.CDLL(None).getpagesize()
    start = -(-array.ctypes.data // page) * page
    pages = (array.ctypes.data + array.nbytes - start) // page
    status = (ctypes.c_ubyte * pages)()
    assert libc.mincore(start, pages * page, status) == 0, ctypes.get_errno()
    return np.frombuffer(status, dtype=np.uint8) & 1


@pytest.fixture(scope="module")
def populating_system():
    """Skips where the system does not map pages in on advice (before Linux
    5.14, or an emulator that accepts the advice and does nothing)."""
    probe = np.empty(FRESH_BYTES, np.uint8)
    page = ctypes.CDLL(None).getpagesize()
    start = probe.ctypes.data // page * page
    if _libc().madvise(start, probe.ctypes.data + probe.nbytes - start, MADV_POPULATE_WRITE) != 0:
        pytest.skip("this system does not populate pages on advice")
    if not resident_pages(probe).all():
        pytest.skip("this system accepts the advice and maps nothing in")


@pytest.mark.parametrize("dtype", [np.bool_, np.float64, np.float32, _array_loops.TEXT_DTYPE])
def test_a_large_new_output_is_mapped_in_before_it_is_written(populating_system, dtype):
    untouched = np.empty(FRESH_BYTES, np.uint8)
    assert not resident_pages(untouched).any()  # else this test would prove nothing
    output = _array_loops.new_output((FRESH_BYTES // np.dtype(dtype).itemsize,), dtype)
    assert output.dtype == dtype and output.nbytes == FRESH_BYTES
    assert resident_pages(output).all()
