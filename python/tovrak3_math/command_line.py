"""The command line: tovrak3-math (also python3 -m tovrak3_math).

    tovrak3-math translate CAPTURE --full-scale FS [--float32] [-o OUT.csv|OUT.npy]
    tovrak3-math check-abs MEASUREMENTS.csv [-o OUT.csv] [column and value options]
    tovrak3-math check-percent MEASUREMENTS.csv [-o OUT.csv] [column and value options]
    tovrak3-math verify [LIBRARY]
    tovrak3-math --version

"-" names stdin as input, stdout as output. Exit status: 0 done (every row
passed, the file verifies), 1 some row failed its check or the library file
does not verify, 2 bad input (a missing file, a value that is not a finite
decimal number, no rows at all). Bad input is one line on stderr naming the
file (and the line of a CSV). The checks end with the summary "N rows, M
failed" on stderr. Inputs are read and outputs written in blocks, in bounded
memory; the output reaches its place only when the command has finished
(see output_file).
"""
import argparse
import csv
import io
import os
import sys

import numpy as np

# The package's public functions only: whatever carries them out beneath.
from . import LibraryNotFoundError, check_abs, check_percent, library_path, translate, translate_float
from . import __version__ as VERSION, _crc_stamp, decimal_text
from ._input_error import InputError
from ._measurement_csv import MeasurementReader
from .library_file import LibraryFileError, verified_crc
from .output_file import STDOUT, output

PROGRAM = "tovrak3-math"
EXIT_FAILED = 1
EXIT_BAD_INPUT = 2
STDIN = "-"

# The quantities of each check, in the order its function takes them.
CHECK_QUANTITIES = {
    "check-abs": ("measured", "reference", "tolerance"),
    "check-percent": ("norm_value", "reference", "measured", "tolerance"),
}
CHECK_RESULTS = {
    "check-abs": ("verdict", "deviation"),
    "check-percent": ("verdict", "tolerance_text", "deviation_text"),
}
# Only these may be one value for every row; the measured value is always a column.
CONSTANT_QUANTITIES = ("reference", "tolerance", "norm_value")
# Options whose value may begin with "-" (a negative number such as -1e-3).
VALUE_OPTIONS = ("--full-scale", "--reference", "--tolerance", "--norm-value")

CODE_WORDS_PER_BLOCK = 1 << 18
# A .npy file's header, of one length whatever the number of values: the
# values follow it as they come, the header is written when the count is known.
NPY_HEADER_BYTES = 128


class open_input:
    """The binary stream of an input file or stdin, with its name and status."""

    def __init__(self, path):
        self.path = path

    def __enter__(self):
        if self.path == STDIN:
            self.stream, self.name, self.close = sys.stdin.buffer, "<stdin>", False
        else:
            try:
                self.stream = open(self.path, "rb")
            except OSError as error:
                raise InputError("%s: cannot be read: %s" % (self.path, error.strerror or error))
            self.name, self.close = self.path, True
        self.status = os.fstat(self.stream.fileno())
        return self

    def read(self, size):
        try:
            return self.stream.read(size)
        except OSError as error:
            raise InputError("%s: cannot be read: %s" % (self.name, error.strerror or error))

    def __exit__(self, *exception):
        if self.close:
            self.stream.close()


def npy_header(dtype, count):
    text = "{'descr': %r, 'fortran_order': False, 'shape': (%d,), }" % (dtype.str, count)
    text = text.ljust(NPY_HEADER_BYTES - 10 - 1) + "\n"
    return b"\x93NUMPY\x01\x00" + len(text).to_bytes(2, "little") + text.encode("latin-1")


def run_translate(options):
    as_npy = options.output not in (None, STDOUT) and options.output.endswith(".npy")
    function, dtype = (translate_float, np.dtype("<f4")) if options.float32 else (translate, np.dtype("<f8"))
    count = 0
    with open_input(options.capture) as capture, output(options.output, [capture.status]) as out:
        out.write(npy_header(dtype, 0) if as_npy else b"code,value\n")
        odd = b""
        while True:
            data = capture.read(2 * CODE_WORDS_PER_BLOCK)
            if not data:
                break
            count_bytes = count * 2 + len(odd) + len(data)
            data = odd + data
            odd = data[len(data) & ~1:]
            codes = np.frombuffer(data, dtype="<u2", count=len(data) // 2)
            values = function(options.full_scale, codes)
            if as_npy:
                out.write(values.astype(dtype, copy=False).tobytes())
            else:
                # repr of each value widened to a Python float: exact, reads back bit for bit.
                rows = map("%d,%r\n".__mod__, zip(codes.tolist(), values.tolist()))
                out.write("".join(rows).encode("ascii"))
            count += codes.size
        if odd:
            raise InputError("%s: %d bytes is not a whole number of 16-bit code words" % (capture.name, count_bytes))
        if count == 0:
            raise InputError("%s: holds no code words" % capture.name)
        if as_npy:
            out.seek(0)
            out.write(npy_header(dtype, count))
    sys.stderr.write("%d code words\n" % count)
    return 0


def csv_line(fields):
    text = io.StringIO()
    csv.writer(text, lineterminator="\n").writerow(fields)
    return text.getvalue()


class CheckColumns:
    """Where each quantity of a check comes from, and the output's columns:
    the input's, a quantity given as one value shown in its own column
    (replacing the file's column of that name, or added), then the results."""

    def __init__(self, options, header, name):
        self.sources = []  # per quantity: a float, or a column index
        self.used = []     # (column index, column name) of the quantities read from the file
        self.replaced = {}  # column index: the text of the value that replaces it
        self.added = []     # (column name, text) of values the file has no column for
        for quantity in CHECK_QUANTITIES[options.command]:
            constant = getattr(options, quantity, None)
            if constant is not None:
                self.sources.append(constant)
                if header.count(quantity) > 1:
                    raise InputError("%s:1: column %r appears more than once" % (name, quantity))
                if quantity in header:
                    self.replaced[header.index(quantity)] = repr(constant)
                else:
                    self.added.append((quantity, repr(constant)))
                continue
            column = getattr(options, quantity + "_column") or quantity
            if column not in header:
                raise InputError("%s:1: no column %r (the columns are %s)"
                                 % (name, column, ", ".join(map(repr, header))))
            if header.count(column) > 1:
                raise InputError("%s:1: column %r appears more than once" % (name, column))
            index = header.index(column)
            self.sources.append(index)
            self.used.append((index, column))
        results = CHECK_RESULTS[options.command]
        clashing = [column for column in results if column in header]
        if clashing:
            raise InputError("%s:1: column %r is one the output adds" % (name, clashing[0]))
        self.header = header + [column for column, _ in self.added] + list(results)

    def arguments(self, block):
        return [block.values[source] if isinstance(source, int) else source for source in self.sources]

    def output_text(self, block, results):
        """The block's rows as output CSV text."""
        count = block.count
        if block.lines is not None and not self.replaced:
            columns = [block.lines]
        else:
            columns = list(block.columns)
            for index, text in self.replaced.items():
                columns[index] = [text] * count
        columns += [[text] * count for _, text in self.added]
        columns += results
        if block.lines is not None:
            # Plain blocks hold no quotes, commas or line breaks in a field.
            return "\n".join(map(",".join, zip(*columns))) + "\n"
        text = io.StringIO()
        csv.writer(text, lineterminator="\n").writerows(zip(*columns))
        return text.getvalue()


VERDICTS = ("fail", "pass")


def judge(command, arguments):
    """(passed array, result columns as lists of texts) of one block."""
    if command == "check-abs":
        passed, deviation = check_abs(*arguments)
        texts = [list(map(float.__repr__, deviation.tolist()))]
    else:
        passed, tolerance_text, deviation_text = check_percent(*arguments)
        texts = [list(map(bytes.decode, np.broadcast_to(column, passed.shape).tolist()))
                 for column in (tolerance_text, deviation_text)]
    return passed, [list(map(VERDICTS.__getitem__, passed.tolist()))] + texts


def run_check(options):
    rows = failed = 0
    with open_input(options.measurements) as measurements:
        reader = MeasurementReader(measurements.stream, measurements.name)
        columns = CheckColumns(options, reader.header, measurements.name)
        with output(options.output, [measurements.status]) as out:
            out.write(csv_line(columns.header).encode("utf-8"))
            for block in reader.blocks(columns.used):
                passed, results = judge(options.command, columns.arguments(block))
                out.write(columns.output_text(block, results).encode("utf-8"))
                rows += block.count
                failed += block.count - int(np.count_nonzero(passed))
            if rows == 0:
                raise InputError("%s: no rows to check below the header" % measurements.name)
    sys.stderr.write("%d rows, %d failed\n" % (rows, failed))
    return EXIT_FAILED if failed else 0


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


class ShowVersion(argparse.Action):
    """--version: the package's version and the library file that judges, with its CRC-32."""

    def __init__(self, option_strings, dest, **keywords):
        super().__init__(option_strings, dest, nargs=0, help="show the version and the library file's CRC-32")

    def __call__(self, parser, namespace, values, option_string=None):
        try:
            path = library_path()
            crc = verified_crc(path)
        except LibraryNotFoundError as error:
            parser.exit(EXIT_BAD_INPUT, "%s: %s\n" % (PROGRAM, str(error).replace("\n", "; ")))
        except LibraryFileError as error:
            parser.exit(EXIT_FAILED, "%s %s: library %s\n" % (PROGRAM, VERSION, error))
        sys.stdout.write("%s %s: library %s CRC32=%s\n" % (PROGRAM, VERSION, path, crc))
        parser.exit(0)


def decimal_number(text):
    """An option's value: a finite decimal number, as in the files."""
    wrong = decimal_text.problem(text)
    if wrong is not None:
        raise argparse.ArgumentTypeError("%r %s" % (text, wrong))
    return float(text)


class ArgumentParser(argparse.ArgumentParser):
    def error(self, message):
        """One line, in the user's words; exit status 2 as for any bad input."""
        self.exit(EXIT_BAD_INPUT, "%s: %s\n" % (PROGRAM, message))


def parser():
    top = ArgumentParser(prog=PROGRAM, description="Measurement arithmetic of tovrak3_math on files.")
    top.add_argument("--version", action=ShowVersion)
    commands = top.add_subparsers(dest="command", required=True, metavar="COMMAND")

    command = commands.add_parser("translate", help="raw capture of little-endian 16-bit code words to values")
    command.add_argument("capture", help="file of little-endian 16-bit code words (- for stdin)")
    command.add_argument("--full-scale", type=decimal_number, required=True, metavar="FS",
                         help="value of full scale, in the unit of the results")
    command.add_argument("--float32", action="store_true", help="translate in binary32 instead of binary64")
    command.add_argument("-o", "--output", metavar="FILE",
                         help="FILE.npy: a numpy array; any other name: CSV (code,value); default or -: CSV on stdout")
    command.set_defaults(run=run_translate)

    for name, help_text in (("check-abs", "absolute check of each row of a CSV file"),
                            ("check-percent", "percent-of-value check of each row of a CSV file")):
        command = commands.add_parser(name, help=help_text,
                                      description=help_text + "; exit 1 when any row fails")
        command.add_argument("measurements", help="CSV file with a header row (- for stdin)")
        command.add_argument("-o", "--output", metavar="FILE",
                             help="CSV file: the input columns and each row's verdict and results (default or -: stdout)")
        for quantity in CHECK_QUANTITIES[name]:
            option = quantity.replace("_", "-")
            words = quantity.replace("_", " ")
            if quantity in CONSTANT_QUANTITIES:
                group = command.add_mutually_exclusive_group()
                group.add_argument("--%s-column" % option, metavar="NAME",
                                   help="column of the %s (default %s)" % (words, quantity))
                group.add_argument("--" + option, type=decimal_number, metavar="VALUE",
                                   help="one %s for every row, instead of a column" % words)
            else:
                command.add_argument("--%s-column" % option, metavar="NAME",
                                     help="column of the %s (default %s)" % (words, quantity))
        command.set_defaults(run=run_check)

    command = commands.add_parser("verify", help="check a library file's identification text and CRC-32")
    command.add_argument("library", nargs="?", help="library file (default: the one this package loads)")
    command.set_defaults(run=run_verify)
    return top


def joined_values(argv):
    """`--tolerance -0.5` as `--tolerance=-0.5`: argparse takes a value that
    begins with "-" for an option unless it looks like a plain integer or
    fraction, and an exponent is neither."""
    joined = []
    arguments = iter(argv)
    for argument in arguments:
        if argument in VALUE_OPTIONS:
            value = next(arguments, None)
            joined.append(argument if value is None else "%s=%s" % (argument, value))
        else:
            joined.append(argument)
    return joined


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    options = parser().parse_args(joined_values(argv))
    try:
        return options.run(options)
    except InputError as error:
        sys.stderr.write("%s: %s\n" % (PROGRAM, error))
        return EXIT_BAD_INPUT
