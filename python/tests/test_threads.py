"""Large arrays on several threads: the same bits as on one, errors before any
thread starts, and no thread left behind."""
import os
import threading

import numpy as np
import pytest

import tovrak3_math as tm
from tovrak3_math import _array_loops, _threads, _translate

THREAD_COUNTS = (1, 2, 3, 8)
# Small parts, so that arrays of a test's size are cut in up to eight, at
# places that fall inside rows and inside numpy's cast blocks.
SMALL_PART = 1000


def hard_values(random, n):
    """Short decimals over many decades, values near them, any bit pattern,
    NaNs, infinities, signed zeros and subnormals."""
    short = random.integers(1, 10**5, n) * 10.0 ** random.integers(-12, 12, n)
    specials = np.array([0.0, -0.0, np.inf, -np.inf, np.nan, 5e-324, -np.nan, 1e308])
    values = np.where(random.integers(0, 2, n) == 1, short, -short)
    pick = random.integers(0, 10, n)
    values[pick == 0] = random.integers(0, 2**64, (pick == 0).sum(), dtype=np.uint64).view(np.float64)
    values[pick == 1] = random.choice(specials, (pick == 1).sum())
    return values


def layouts():
    """(name, norm value, reference, measured, tolerance) of every kind the
    iterator hands out differently."""
    random = np.random.default_rng(37)
    n = 9000
    reference, tolerance, norm_value = (hard_values(random, n) for _ in range(3))
    with np.errstate(all="ignore"):
        measured = np.where(random.integers(0, 3, n) == 0, hard_values(random, n),
                            reference * (1 + random.normal(0, 1e-3, n)))
    grid = measured[:8100].reshape(90, 90)
    with np.errstate(over="ignore"):
        single = reference.astype(np.float32)
    return {
        "contiguous, non-finite": (norm_value, reference, measured, tolerance),
        "broadcast: column, row, scalar": (10.0, reference[:90].reshape(90, 1), grid, tolerance[:90]),
        "broadcast: three dimensions": (norm_value[:30].reshape(30, 1, 1), reference[:300].reshape(1, 300, 1),
                                        measured[:3000].reshape(1, 1, 3000)[..., ::100], np.abs(tolerance[:300:10])),
        "strided and reversed": (norm_value[::3], reference[::-3], measured[1::3], tolerance[2::3]),
        "Fortran order and transposed": (np.asfortranarray(grid), grid.T, grid, 0.5),
        "cast in blocks: float32, big-endian, int": (
            single, reference.astype(">f8"), measured.astype(">f8"),
            random.integers(0, 1000, n)),
    }


LAYOUTS = layouts()


@pytest.fixture
def small_parts(monkeypatch):
    """Threads of SMALL_PART elements at the least, and the number of threads
    each call was given."""
    monkeypatch.setattr(_threads, "PART_MIN", SMALL_PART)
    monkeypatch.setattr(_translate, "PART_MIN", SMALL_PART)
    seen = []

    def counting(work, plan):
        seen.append(plan[0])
        return _threads.run_parts(work, plan)

    monkeypatch.setattr(_array_loops, "run_parts", counting)
    monkeypatch.setattr(_translate, "run_parts", counting)
    return seen


def as_bytes(results):
    """Each result array's bytes, for a bit-for-bit comparison (NaNs
    included, texts to the last zero byte)."""
    return [(np.asarray(result).shape, np.ascontiguousarray(result).tobytes()) for result in results]


@pytest.mark.parametrize("arguments", LAYOUTS.values(), ids=LAYOUTS.keys())
def test_any_thread_count_gives_the_bits_of_one_thread(small_parts, arguments):
    norm_value, reference, measured, tolerance = arguments
    size = np.broadcast(*arguments).size
    one_abs = as_bytes(tm.check_abs(measured, reference, tolerance, threads=1))
    one_percent = as_bytes(tm.check_percent(norm_value, reference, measured, tolerance, threads=1))
    for threads in THREAD_COUNTS[1:]:
        del small_parts[:]
        assert as_bytes(tm.check_abs(measured, reference, tolerance, threads=threads)) == one_abs, threads
        assert as_bytes(tm.check_percent(norm_value, reference, measured, tolerance, threads=threads)) == one_percent
        # Else the comparison proved nothing: the calls were cut as asked.
        assert small_parts == [min(threads, size // SMALL_PART)] * 2


@pytest.mark.parametrize("function", [tm.translate, tm.translate_float])
def test_translations_give_the_bits_of_one_thread(small_parts, function):
    words = np.random.default_rng(8).integers(0, 65536, 9001).astype(np.uint16)
    one = function(3.3, words, threads=1)
    for threads in THREAD_COUNTS[1:]:
        assert function(3.3, words, threads=threads).tobytes() == one.tobytes()
        out = np.full(words.shape, np.nan, dtype=one.dtype)
        assert function(3.3, words[::-1], out=out, threads=threads) is out
        assert out.tobytes() == one[::-1].tobytes()
    assert small_parts[-1] == min(8, words.size // SMALL_PART)


@pytest.fixture
def no_thread_may_start(monkeypatch):
    def refuse(thread):
        raise AssertionError("a thread started")

    monkeypatch.setattr(threading.Thread, "start", refuse)


# Refused arguments of large arrays: raised as on one thread, before any thread starts.
REFUSED = {
    "dtype": (lambda: tm.check_abs(np.array(["1.5"] * 300000), 1.0, 0.1), TypeError, "measured must be a number"),
    "shapes": (lambda: tm.check_percent(np.ones(300000), np.ones(300001), 1.0, 0.5), ValueError, "broadcast"),
    "code word": (lambda: tm.translate(10.0, np.arange(-1, 3 << 20)), ValueError, "code word -1 at index 0"),
    "out": (lambda: tm.translate_float(10.0, np.zeros(3 << 20, np.uint16), out=np.empty(3 << 20)), TypeError,
            "out must have dtype float32"),
    "threads zero": (lambda: tm.check_abs(np.ones(300000), 1.0, 0.1, threads=0), ValueError,
                     "check_abs: threads must be at least 1, not 0"),
    "threads fraction": (lambda: tm.check_percent(1.0, 1.0, 1.0, 1.0, threads=1.5), TypeError,
                         "check_percent: threads must be None or a whole number, not float"),
    "threads bool": (lambda: tm.translate(1.0, [1], threads=True), TypeError,
                     "translate: threads must be None or a whole number, not bool"),
    "threads text": (lambda: tm.translate_float(1.0, [1], threads="2"), TypeError,
                     "translate_float: threads must be None or a whole number, not str"),
}


@pytest.mark.parametrize("call, error, message", REFUSED.values(), ids=REFUSED.keys())
def test_errors_are_raised_before_any_thread_starts(no_thread_may_start, call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_arrays_below_two_parts_stay_on_the_calling_thread(no_thread_may_start):
    n = 2 * _threads.PART_MIN - 1
    assert tm.check_abs(np.ones(n), 1.0, 0.1)[0].all()
    assert tm.translate(10.0, np.zeros(2 * _translate.PART_MIN - 1, np.uint16))[0] == -10.0


def test_threads_none_takes_the_cores_of_the_affinity_mask(monkeypatch, small_parts):
    monkeypatch.setattr(os, "sched_getaffinity", lambda pid: {0, 3, 5}, raising=False)
    assert _threads.usable_cores() == 3
    tm.check_abs(np.ones(10 * SMALL_PART), 1.0, 0.1)
    assert small_parts == [3]
    monkeypatch.delattr(os, "sched_getaffinity", raising=False)
    monkeypatch.setattr(os, "cpu_count", lambda: 5)
    assert _threads.usable_cores() == 5
    monkeypatch.setattr(os, "cpu_count", lambda: None)
    assert _threads.usable_cores() == 1


@pytest.mark.parametrize("size, threads, part_min, count", [
    (10**6, 2, 65536, 2), (10**6, 64, 65536, 15), (131071, 8, 65536, 1), (131072, 8, 65536, 2),
    (100, 3, 1, 3), (1000, 3, 1, 3), (7, 8, 1, 7), (1, 8, 1, 1), (0, 8, 1, 1),
])
def test_parts_cover_the_elements_once_in_order(size, threads, part_min, count):
    threads_given, ranges = _threads.parts(size, threads, part_min)
    assert threads_given == count
    if size:
        assert ranges[0][0] == 0 and ranges[-1][1] == size
    assert all(stop == start for (_, stop), (start, _) in zip(ranges, ranges[1:]))
    assert all(start < stop and start % _threads.PART_ALIGN == 0 for start, stop in ranges)
    if count == 1 or size >= count * _threads.PARTS_A_THREAD * _threads.PART_ALIGN:
        assert len(ranges) == min(size, 1 if count == 1 else count * _threads.PARTS_A_THREAD)


def plan_of(parts, threads):
    return threads, [(1000 * i, 1000 * (i + 1)) for i in range(parts)]


def test_the_threads_run_side_by_side_and_end_with_the_call():
    threads = 4
    idents, barrier = {}, threading.Barrier(threads, timeout=10)

    def work(start, stop):
        barrier.wait()  # all four at once, or this times out
        idents[start] = threading.get_ident()

    before = threading.active_count()
    _threads.run_parts(work, plan_of(threads, threads))
    assert len(set(idents.values())) == threads and threading.get_ident() in idents.values()
    assert threading.active_count() == before


def test_a_slow_thread_leaves_its_share_to_the_others():
    taken = {}
    slow = []

    def work(start, stop):
        if not slow:
            slow.append(threading.get_ident())
            threading.Event().wait(1.0)
        taken.setdefault(threading.get_ident(), []).append(start)

    _threads.run_parts(work, plan_of(16, 2))
    assert sorted(sum(taken.values(), [])) == [1000 * i for i in range(16)]
    assert taken[slow[0]] == [taken[slow[0]][0]] and len(taken) == 2


class Stopped(Exception):
    pass


@pytest.mark.parametrize("on_calling_thread", [True, False], ids=["calling thread", "another thread"])
@pytest.mark.parametrize("error", [Stopped, KeyboardInterrupt])
def test_an_error_is_raised_after_every_thread_has_ended_and_stops_the_rest(on_calling_thread, error):
    began, ended = [], []

    def work(start, stop):
        began.append(start)
        if (threading.current_thread() is threading.main_thread()) == on_calling_thread:
            raise error("part %d" % start)
        threading.Event().wait(0.05)  # still running when the error comes
        ended.append(start)

    before = threading.active_count()
    with pytest.raises(error, match="part"):
        _threads.run_parts(work, plan_of(40, 4))
    assert threading.active_count() == before
    assert len(began) < 40  # no range begun after the error
    assert len(ended) == len(began) - 1 or not on_calling_thread


def test_a_keyboard_interrupt_while_joining_waits_for_the_threads(monkeypatch):
    began, ended = [], []
    join = threading.Thread.join
    interrupted = []

    def interrupted_join(thread, timeout=None):
        if not interrupted:
            interrupted.append(thread)
            raise KeyboardInterrupt
        join(thread, timeout)

    def work(start, stop):
        began.append(start)
        if threading.current_thread() is not threading.main_thread():
            threading.Event().wait(0.2)
        ended.append(start)

    monkeypatch.setattr(threading.Thread, "join", interrupted_join)
    before = threading.active_count()
    with pytest.raises(KeyboardInterrupt):
        _threads.run_parts(work, plan_of(3, 3))
    assert interrupted and sorted(ended) == sorted(began)
    assert threading.active_count() == before


def test_a_real_size_array_on_every_core_equals_one_thread():
    """The default threads, and PART_MIN as shipped, over realistic data."""
    random = np.random.default_rng(4)
    reference = np.round(random.uniform(-100, 100, 3 * _threads.PART_MIN + 5), 3)
    measured = reference + np.round(random.normal(0, 0.01, reference.size), 3)
    for function, arguments in ((tm.check_abs, (measured, reference, 0.005)),
                                (tm.check_percent, (100.0, reference, measured, 0.01))):
        assert as_bytes(function(*arguments)) == as_bytes(function(*arguments, threads=1))
        assert as_bytes(function(*arguments, threads=3)) == as_bytes(function(*arguments, threads=1))
