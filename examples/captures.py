"""Captures of a test station, as the Python examples use them.

A capture is a raw file of little-endian 16-bit converter code words: one
channel's waveform. From its values the station measures a few quantities
and judges each against its limits with the library's checks; every sample
is also judged against the converter's safe band.
"""
import argparse
import math
import os
import re
import stat
import tempfile

import numpy as np

import tovrak3_math as tm

# Exit statuses, as the command line and the example station use them.
EXIT_FAILED = 1
EXIT_BAD_INPUT = 2

# quantity: (check, reference, tolerance). An "abs" tolerance is in the
# unit of the values; a "percent" tolerance is in percent of full scale.
LIMITS = {
    "dc": ("abs", 0.0, 0.05),
    "amplitude": ("percent", 5.0, 1.5),
    "rms": ("percent", 3.5355339, 1.5),
}
QUANTITIES = tuple(LIMITS)
# A decimal number: sign, digits with a fraction, exponent; ASCII only.
_DECIMAL = re.compile(r"[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")
# Samples beyond this many units of full scale from zero are flagged.
SAFE_BAND = 0.95


def read_capture(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as error:
        raise ValueError("%s: cannot be read: %s" % (path, error.strerror or error))
    if len(data) % 2:
        raise ValueError("%s: %d bytes is not a whole number of 16-bit code words" % (path, len(data)))
    return np.frombuffer(data, dtype="<u2")


def write_whole(path, write, inputs=()):
    """`write(binary_file)` into `path`, whole or not at all: into a new file
    beside it, which then takes the place of a plain file (keeping its mode)
    or of none; a symbolic link is followed; a device or FIFO is written
    through; an output that is one of the `inputs` (paths), or that may not
    be written, is refused before anything is written. Failures raise ValueError naming the path."""
    target = os.path.realpath(path)
    try:
        status = os.stat(target)
    except FileNotFoundError:
        status = None
    except OSError as error:
        raise ValueError("%s: cannot be written: %s" % (path, error.strerror))
    if status is not None and stat.S_ISDIR(status.st_mode):
        raise ValueError("%s: cannot be written: is a folder" % path)
    if status is not None and any(os.path.samefile(target, given) for given in inputs):
        raise ValueError("%s: cannot be written: is also an input; write the results elsewhere" % path)
    # A file without write permission is read-only for root as well.
    if status is not None and (not os.access(target, os.W_OK) or not status.st_mode & 0o222):
        raise ValueError("%s: cannot be written: permission denied" % path)
    try:
        if status is not None and not stat.S_ISREG(status.st_mode):
            with open(target, "wb") as f:
                write(f)
            return
        mask = os.umask(0)
        os.umask(mask)
        mode = stat.S_IMODE(status.st_mode) if status is not None else 0o666 & ~mask
        fd, temporary = tempfile.mkstemp(prefix=".%s." % os.path.basename(target), dir=os.path.dirname(target))
    except OSError as error:
        raise ValueError("%s: cannot be written: %s" % (path, error.strerror))
    try:
        with os.fdopen(fd, "wb") as f:
            write(f)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temporary, mode)
        os.replace(temporary, target)
    except BaseException as error:
        os.unlink(temporary)
        if isinstance(error, OSError):
            raise ValueError("%s: cannot be written: %s" % (path, error.strerror))
        raise


class ArgumentParser(argparse.ArgumentParser):
    def error(self, message):
        """Bad arguments: one line and exit status 2, as any bad input."""
        self.exit(EXIT_BAD_INPUT, "%s: %s\n" % (self.prog, message))


def decimal_number(text):
    """An argument that must be a finite decimal number, as the command line
    reads one: no NaN or infinity, no underscores, blanks or hexadecimal,
    all of which float() takes."""
    if _DECIMAL.fullmatch(text) is None:
        raise argparse.ArgumentTypeError("%r is not a finite decimal number" % text)
    if not math.isfinite(float(text)):
        raise argparse.ArgumentTypeError("%r lies beyond the range of binary64 numbers" % text)
    return float(text)


def measure(volts):
    """The quantities of one waveform."""
    return {
        "dc": float(np.mean(volts)),
        "amplitude": float((np.max(volts) - np.min(volts)) / 2),
        "rms": float(np.sqrt(np.mean(volts * volts))),
    }


def judge(quantities, full_scale):
    """quantity: (passed, result texts) for each measured quantity."""
    verdicts = {}
    for name, (check, reference, tolerance) in LIMITS.items():
        if check == "abs":
            passed, deviation = tm.check_abs(quantities[name], reference, tolerance)
            verdicts[name] = (passed, "deviation %r" % deviation)
        else:
            passed, tolerance_text, deviation_text = tm.check_percent(full_scale, reference, quantities[name], tolerance)
            verdicts[name] = (passed, "%s %% (tolerance %s %%)" % (deviation_text, tolerance_text))
    return verdicts


def process_capture(path, full_scale):
    """Translates and judges one capture file; everything comes back as plain
    values, so the result travels between processes."""
    volts = tm.translate(full_scale, read_capture(path))
    quantities = measure(volts)
    out_of_band = ~tm.check_abs(volts, 0.0, SAFE_BAND * abs(full_scale))[0]
    return {
        "file": os.path.basename(path),
        "quantities": quantities,
        "verdicts": judge(quantities, full_scale),
        "samples_out_of_band": int(np.count_nonzero(out_of_band)),
        "process": os.getpid(),
        "library": tm.library_path(),
    }


def write_demo_captures(folder, count=8, samples=4096, full_scale=10.0, seed=1):
    """Sine captures of amplitude near 5, some off-limits; returns their paths."""
    random = np.random.default_rng(seed)
    os.makedirs(folder, exist_ok=True)
    paths = []
    for i in range(count):
        amplitude = 5.0 * (1 + random.normal(0, 0.02))
        offset = random.normal(0, 0.03)
        phase = np.arange(samples) * 2 * np.pi * 7 / samples
        volts = offset + amplitude * np.sin(phase) + random.normal(0, 0.01, samples)
        codes = np.clip(np.round(volts / full_scale * 8192 + 8192), 0, 16383).astype("<u2")
        codes |= (random.integers(0, 4, samples) << 14).astype("<u2")  # bits the converter leaves undefined
        path = os.path.join(folder, "capture_%03d.bin" % i)
        with open(path, "wb") as f:
            f.write(codes.tobytes())
        paths.append(path)
    return paths
