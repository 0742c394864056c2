"""The command line: tovrak3-math (also python3 -m tovrak3_math).

    tovrak3-math translate CAPTURE --full-scale FS [--float32] [-o OUT.csv|OUT.npy]
    tovrak3-math check-abs MEASUREMENTS.csv [-o OUT.csv] [column and value options]
    tovrak3-math check-percent MEASUREMENTS.csv [-o OUT.csv] [column and value options]
    tovrak3-math verify [LIBRARY]

Exit status: 0 done (every row passed, the file verifies), 1 some row
failed its check or the library file does not verify, 2 bad input (such as
a missing file). Bad input is one line on stderr
naming the file (and the line of a CSV). Output goes to stdout or, with -o,
to a file that is written whole through a temporary file and a rename, or
not at all.
"""
import argparse
import csv
import io
import os
import sys
import tempfile

import numpy as np

from . import _crc_stamp
from ._checks import check_abs, check_percent
from ._loader import library_path
from ._translate import translate, translate_float

PROGRAM = "tovrak3-math"
EXIT_FAILED = 1
EXIT_BAD_INPUT = 2


class InputError(Exception):
    """Bad input: the message names the file and, where there is one, the line."""


# The quantities of each check, in the order its function takes them.
CHECK_QUANTITIES = {
    "check-abs": ("measured", "reference", "tolerance"),
    "check-percent": ("norm_value", "reference", "measured", "tolerance"),
}
# Only these may be one value for every row; the measured value is always a column.
CONSTANT_QUANTITIES = ("reference", "tolerance", "norm_value")


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as error:
        raise InputError("%s: cannot be read: %s" % (path, error.strerror or error))


def write_output(path, write):
    """`write(binary_file)` into `path` whole, or into stdout when path is None."""
    if path is None:
        buffer = io.BytesIO()
        write(buffer)
        sys.stdout.buffer.write(buffer.getvalue())
        sys.stdout.flush()
        return
    directory = os.path.dirname(os.path.abspath(path))
    try:
        fd, temporary = tempfile.mkstemp(prefix=".%s." % os.path.basename(path), dir=directory)
    except OSError as error:
        raise InputError("%s: cannot be written: %s" % (path, error.strerror or error))
    try:
        with os.fdopen(fd, "wb") as f:
            write(f)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temporary, 0o666 & ~current_umask())
        os.replace(temporary, path)
    except BaseException as error:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        if isinstance(error, OSError):
            raise InputError("%s: cannot be written: %s" % (path, error.strerror or error))
        raise


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def csv_bytes(header, rows):
    text = io.StringIO(newline="")
    writer = csv.writer(text, lineterminator="\n")
    writer.writerow(header)
    writer.writerows(rows)
    return text.getvalue().encode("utf-8")


def run_translate(options):
    data = read_bytes(options.capture)
    if len(data) % 2:
        raise InputError("%s: %d bytes is not a whole number of 16-bit code words" % (options.capture, len(data)))
    codes = np.frombuffer(data, dtype="<u2")
    values = (translate_float if options.float32 else translate)(options.full_scale, codes)
    if options.output is not None and options.output.endswith(".npy"):
        write_output(options.output, lambda f: np.save(f, values, allow_pickle=False))
    else:
        # repr of the value widened to a Python float: exact, reads back bit for bit.
        rows = zip(codes.tolist(), map(repr, values.tolist()))
        write_output(options.output, lambda f: f.write(csv_bytes(("code", "value"), rows)))
    return 0


def read_measurements(path):
    """(header, rows, line numbers) of a CSV file with a header row."""
    try:
        text = read_bytes(path).decode("utf-8-sig")
    except UnicodeDecodeError as error:
        raise InputError("%s: is not UTF-8 text (byte %d)" % (path, error.start))
    reader = csv.reader(io.StringIO(text, newline=""))
    try:
        header = next(reader, None)
        if not header:
            raise InputError("%s:1: no header row naming the columns" % path)
        rows, lines = [], []
        for row in reader:
            if not row:
                continue  # blank line
            if len(row) != len(header):
                raise InputError("%s:%d: %d fields, the header names %d" % (path, reader.line_num, len(row), len(header)))
            rows.append(row)
            lines.append(reader.line_num)
    except csv.Error as error:
        raise InputError("%s:%d: %s" % (path, reader.line_num, error))
    return header, rows, lines


def parse_number(text, path, line, column):
    try:
        return float(text)
    except ValueError:
        raise InputError("%s:%d: %r in column %r is not a number" % (path, line, text, column))


def check_arguments(options, header, rows, lines):
    """The check's arguments as float64 arrays (or one float where a value was given)."""
    sources = []  # per quantity: a constant, or (column name, column index)
    for quantity in CHECK_QUANTITIES[options.command]:
        constant = getattr(options, quantity, None)
        if constant is not None:
            sources.append(constant)
            continue
        column = getattr(options, quantity + "_column")
        if column not in header:
            raise InputError("%s:1: no column %r (the columns are %s)"
                             % (options.measurements, column, ", ".join(map(repr, header))))
        sources.append((column, header.index(column)))
    # Row by row, so that the first bad value in the file is the one reported.
    columns = [(position, source) for position, source in enumerate(sources) if isinstance(source, tuple)]
    values = np.empty((len(columns), len(rows)), dtype=np.float64)
    for r, (row, line) in enumerate(zip(rows, lines)):
        for c, (_, (column, index)) in enumerate(columns):
            values[c, r] = parse_number(row[index], options.measurements, line, column)
    arguments = list(sources)
    for c, (position, _) in enumerate(columns):
        arguments[position] = values[c]
    return arguments


def run_check(options):
    header, rows, lines = read_measurements(options.measurements)
    arguments = check_arguments(options, header, rows, lines)
    count = len(rows)
    if options.command == "check-abs":
        passed, deviation = check_abs(*arguments)
        added = ("verdict", "deviation")
        columns = [map(repr, np.broadcast_to(deviation, count).tolist())]
    else:
        passed, tolerance_text, deviation_text = check_percent(*arguments)
        added = ("verdict", "tolerance_text", "deviation_text")
        columns = [(text.decode("ascii") for text in np.broadcast_to(texts, count).tolist())
                   for texts in (np.asarray(tolerance_text, dtype=bytes), np.asarray(deviation_text, dtype=bytes))]
    clashing = [name for name in added if name in header]
    if clashing:
        raise InputError("%s:1: column %r is one the output adds" % (options.measurements, clashing[0]))
    passed = np.broadcast_to(passed, count)
    verdicts = ("pass" if ok else "fail" for ok in passed.tolist())
    output_rows = (row + list(added_values) for row, *added_values in zip(rows, verdicts, *columns))
    write_output(options.output, lambda f: f.write(csv_bytes(header + list(added), output_rows)))
    return 0 if passed.all() else EXIT_FAILED


def run_verify(options):
    path = options.library
    if path is None:
        path = library_path()
        if not os.path.dirname(path):
            raise InputError("%s: loaded from the system's library path; name the file to verify" % path)
    if not os.path.isfile(path):
        raise InputError("%s: no such file" % path)
    try:
        value = _crc_stamp.verify(path)
    except _crc_stamp.StampError as error:
        sys.stderr.write("%s: %s: %s\n" % (PROGRAM, path, error))
        return EXIT_FAILED
    print("%s: CRC32=%s" % (path, value.decode("ascii")))
    return 0


def finite_number(text):
    value = float(text)
    if not np.isfinite(value):
        raise ValueError(text)
    return value


def parser():
    top = argparse.ArgumentParser(prog=PROGRAM, description="Measurement arithmetic of tovrak3_math on files.")
    commands = top.add_subparsers(dest="command", required=True, metavar="COMMAND")

    command = commands.add_parser("translate", help="raw capture of little-endian 16-bit code words to values")
    command.add_argument("capture", help="file of little-endian 16-bit code words")
    command.add_argument("--full-scale", type=finite_number, required=True, metavar="FS",
                         help="value of full scale, in the unit of the results")
    command.add_argument("--float32", action="store_true", help="translate in binary32 instead of binary64")
    command.add_argument("-o", "--output", metavar="FILE",
                         help="FILE.npy: a numpy array; any other name: CSV (code,value); default: CSV on stdout")
    command.set_defaults(run=run_translate)

    for name, help_text in (("check-abs", "absolute check of each row of a CSV file"),
                            ("check-percent", "percent-of-value check of each row of a CSV file")):
        command = commands.add_parser(name, help=help_text,
                                      description=help_text + "; exit 1 when any row fails")
        command.add_argument("measurements", help="CSV file with a header row")
        command.add_argument("-o", "--output", metavar="FILE",
                             help="CSV file: the input columns and each row's verdict and results (default stdout)")
        for quantity in CHECK_QUANTITIES[name]:
            option = quantity.replace("_", "-")
            command.add_argument("--%s-column" % option, default=quantity, metavar="NAME",
                                 help="column of the %s (default %s)" % (quantity.replace("_", " "), quantity))
            if quantity in CONSTANT_QUANTITIES:
                command.add_argument("--" + option, type=float, metavar="VALUE",
                                     help="one %s for every row, instead of a column" % quantity.replace("_", " "))
        command.set_defaults(run=run_check)

    command = commands.add_parser("verify", help="check a library file's identification text and CRC-32")
    command.add_argument("library", nargs="?", help="library file (default: the one this package loads)")
    command.set_defaults(run=run_verify)
    return top


def main(argv=None):
    options = parser().parse_args(argv)
    try:
        return options.run(options)
    except InputError as error:
        sys.stderr.write("%s: %s\n" % (PROGRAM, error))
        return EXIT_BAD_INPUT
