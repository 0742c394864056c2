"""Large arrays on every core: a call's elements cut into consecutive parts,
each judged on a thread of its own.

The library is stateless and thread-safe, and ctypes releases the GIL for
the duration of a foreign call, so the threads run the C loops side by side.
Every element is still one call of the same export with the same inputs: the
results do not depend on how the elements are cut.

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
    """Consecutive (start, stop) ranges covering range(size): at most
    `threads` of them (None: usable_cores()), each of at least `part_min`
    elements (PART_MIN by default), starts aligned to PART_ALIGN."""
    part_min = PART_MIN if part_min is None else part_min
    threads = usable_cores() if threads is None else threads
    count = max(1, min(threads, size // max(1, part_min)))
    bounds = [0]
    for i in range(1, count):
        bounds.append(size * i // count // PART_ALIGN * PART_ALIGN)
    bounds.append(size)
    return [(start, stop) for start, stop in zip(bounds, bounds[1:]) if stop > start]


def run_parts(work, ranges):
    """Calls work(start, stop) for each range: the first on the calling
    thread, the others on threads of their own, all side by side. Returns
    when every thread has ended; the first exception raised by any of them
    (a KeyboardInterrupt on the calling thread too) is raised after all have
    been joined. A thread that has not yet begun its work when another has
    failed does none of it."""
    if len(ranges) == 1:
        work(*ranges[0])
        return
    failed = threading.Event()
    errors = []

    def part(start, stop):
        if failed.is_set():
            return
        try:
            work(start, stop)
        except BaseException as error:  # handed to the calling thread
            errors.append(error)
            failed.set()

    threads = [threading.Thread(target=part, args=bounds, name="tovrak3_math part %d" % i, daemon=True)
               for i, bounds in enumerate(ranges[1:], 1)]
    started = []
    try:
        for thread in threads:
            thread.start()
            started.append(thread)
        work(*ranges[0])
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
