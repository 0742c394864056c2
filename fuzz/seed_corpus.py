#!/usr/bin/env python3
"""Seeds for the command line's fuzz targets, from the command line tests'
own cases: their CSV files, cells, option values and arguments.

  seed_corpus.py OUTPUT_DIR     writes OUTPUT_DIR/<target>/<n> for each target

Needs the tests' Python (Debian's, with numpy and pytest) to import them.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "command_line"))

import test_commands  # noqa: E402
import test_new_behaviours  # noqa: E402
import test_streams_and_damage  # noqa: E402

LONGEST = 1 << 16  # bigger cases add nothing the fuzzer's own lengths do not

# The dialect byte of the CSV targets: 0 ",", 1 ";" with decimal commas.
COMMA, SEMICOLON = b"\x00", b"\x01"


def csv_files():
    texts = [case[0] for case in test_commands.BAD_CSV.values()]
    texts += [case[0] for case in test_streams_and_damage.UNCLOSED.values()]
    files = [(COMMA, text.encode("utf-8", "surrogateescape")) for text in texts]
    files += [(COMMA, case[0]) for case in test_streams_and_damage.LONE_CR.values()]
    files.append((SEMICOLON, test_new_behaviours.EUROPEAN.encode()))
    return [(dialect, data) for dialect, data in files if len(data) <= LONGEST]


def seeds():
    files = csv_files()
    # The reader: dialect, piece size, the file.
    yield "fuzz_csv_reader", [dialect + bytes([n % 7 + 1, 0]) + data for n, (dialect, data) in enumerate(files)]
    # The boundaries: dialect and number of blocks, the file.
    yield "fuzz_record_boundaries", [bytes([dialect[0] + 3 * (n % 9)]) + data for n, (dialect, data) in enumerate(files)]
    # The round trip: its fields, "," ending a field and "\n" a record.
    yield "fuzz_csv_round_trip", [dialect + data.replace(b",", b"\x01").replace(b"\n", b"\x02")
                                  for dialect, data in files]
    cells = list(test_commands.BAD_CELLS) + [value for _, _, value in test_commands.BAD_OPTION_VALUES]
    cells += ["1.5", "-1e-3", ".5", "1.", "+2E+300", "4.9e-324", "1e-400", "1.7976931348623157e308", "1,5"]
    yield "fuzz_number_grammar", [b"\x00" + cell.encode("utf-8", "surrogateescape") for cell in cells] + [
        b"\x01" + cell.replace(".", ",").encode("utf-8", "surrogateescape") for cell in cells]
    arguments = [["m.csv", option, value] for _, option, value in test_commands.BAD_OPTION_VALUES]
    arguments += [["m.csv", "--reference", "1", "--reference-column", "R"], ["m.csv", "--bogus"], ["m.csv", "-o"],
                  ["m.csv", "--re", "1"], ["m.csv", "-ov.csv", "--tolerance=-1e-3", "--decimal-comma"],
                  ["--delimiter", "tab", "--", "-m.csv"], ["m.csv", "--help"]]
    yield "fuzz_options", [b"\x00".join(argument.encode() for argument in argv) for argv in arguments]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: seed_corpus.py OUTPUT_DIR")
    for target, cases in seeds():
        folder = os.path.join(sys.argv[1], target)
        os.makedirs(folder, exist_ok=True)
        for number, case in enumerate(cases):
            with open(os.path.join(folder, "%03d" % number), "wb") as seed:
                seed.write(case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
