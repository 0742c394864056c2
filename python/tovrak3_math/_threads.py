"""Large arrays on every core: a call's elements cut into consecutive parts,
which a few threads take one after the other and judge side by side.

The library is stateless and thread-safe, and ctypes releases the GIL for
the duration of a foreign call, so the threads run the C loops at the same
time. Every element is still one call of the same export with the same
inputs: the results do not depend on how the elements are cut, nor on which
thread judged which part.

There are several parts per thread, taken from a shared list as each thread
finishes its last: a thread that gets less of its core (another process on
it) takes fewer parts, and the call is not left waiting for it.

The threads belong to one call: they start after the arguments are checked
and the results allocated, and they are joined before the call returns or
raises, a KeyboardInterrupt included. No pool outlives the call.
"""
import numbers
import os
import threading

# Elements a thread takes at the least. Starting and joining a thread from
# Python costs some 100 to 200 us; 65,536 elements take 1 to 2 ms on one
# core, so the cost stays within a tenth of what the thread saves. Below
# twice this the call stays on the calling thread alone.
PART_MIN = 1 << 16
# Ranges a thread takes on average: enough that a thread slowed down by
# another process on its core leaves its share to the others, few enough
# that each stays a long C loop (a few hundred us at the least).
PARTS_A_THREAD = 8
# Parts start at a multiple of this many elements, so that two threads never
# write into the same cache line of a result (64 elements of one byte).
PART_ALIGN = 64


def usable_cores():
    """The cores this process may run on: its affinity mask where the system
    has one (a container's or taskset's limit), else the machine's count."""
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return max(1, os.cpu_count() or 1)


def thread_count(function, threads):
    """`threads` checked: None (every usable core, counted when parts are
    cut) or a whole number of at least 1, as an int. TypeError or ValueError
    naming `function` for anything else."""
    if threads is None:
        return None
    if isinstance(threads, bool) or not isinstance(threads, numbers.Integral):
        raise TypeError("%s: threads must be None or a whole number, not %s" % (function, type(threads).__name__))
    if threads < 1:
        raise ValueError("%s: threads must be at least 1, not %d" % (function, threads))
    return int(threads)


def parts(size, threads, part_min=None):
    """(thread count, ranges): how many threads judge range(size), at most
    `threads` (None: usable_cores()) and only as many as get `part_min`
    elements each at the least (PART_MIN by default); the consecutive
    (start, stop) ranges covering range(size) that they take, PARTS_A_THREAD
    a thread, starts aligned to PART_ALIGN. One thread: one range."""
    part_min = PART_MIN if part_min is None else part_min
    threads = usable_cores() if threads is None else threads
    count = max(1, min(threads, size // max(1, part_min)))
    pieces = count * PARTS_A_THREAD if count > 1 else 1
    bounds = [0]
    for i in range(1, pieces):
        bounds.append(size * i // pieces // PART_ALIGN * PART_ALIGN)
    bounds.append(size)
    return count, [(start, stop) for start, stop in zip(bounds, bounds[1:]) if stop > start]


def run_parts(work, plan):
    """Calls work(start, stop) for each range of plan = (thread count,
    ranges), from parts(): the calling thread and thread count - 1 threads
    of its own take the ranges one after the other, all side by side.
    Returns when every thread has ended; the first exception raised by any
    of them (a KeyboardInterrupt on the calling thread too) is raised after
    all have been joined. Once one has failed, no thread begins another
    range."""
    count, ranges = plan
    if count == 1 or len(ranges) == 1:
        for bounds in ranges:
            work(*bounds)
        return
    failed = threading.Event()
    errors = []
    # Taking the next range under a lock: the GIL alone does not make
    # next() on a shared iterator safe from two threads.
    lock = threading.Lock()
    remaining = iter(ranges)

    def next_range():
        with lock:
            return None if failed.is_set() else next(remaining, None)

    def take_ranges():
        bounds = next_range()
        while bounds is not None:
            work(*bounds)
            bounds = next_range()

    def on_a_thread():
        try:
            take_ranges()
        except BaseException as error:  # handed to the calling thread
            errors.append(error)
            failed.set()

    threads = [threading.Thread(target=on_a_thread, name="tovrak3_math part %d" % i, daemon=True)
               for i in range(1, min(count, len(ranges)))]
    started = []
    try:
        for thread in threads:
            thread.start()
            started.append(thread)
        take_ranges()
    except BaseException:
        failed.set()
        raise
    finally:
        interrupted = None
        for thread in started:
            # A KeyboardInterrupt while waiting does not leave the thread
            # running: it is held until every thread has been joined.
            while thread.is_alive():
                try:
                    thread.join()
                except KeyboardInterrupt as error:
                    failed.set()
                    interrupted = error
        if interrupted is not None:
            raise interrupted
    if errors:
        raise errors[0]
