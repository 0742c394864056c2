"""Reading a CSV file of measurements in blocks of rows, in bounded memory.

A block of lines without quotes is split by plain string operations and
each used column is checked and converted at once (decimal_text); from the
first quote on, the rest of the file goes through the csv module, record by
record, which also takes quoted fields with commas and line breaks. Either
way the first bad line of the file is the one reported, with its number.
"""
import csv
import itertools

import numpy as np

from . import decimal_text
from ._input_error import InputError

BLOCK_BYTES = 1 << 16       # small blocks keep the working set in cache
RECORDS_PER_BLOCK = 2048    # the csv module's blocks
LONGEST_LINE = 1 << 24


class Block:
    """Rows of the file: `columns[i]` the texts of column i, `values[i]`
    the float64 values of each used column i, and `lines` the rows' own
    texts when they can be written out unchanged (else None)."""

    def __init__(self, columns, values, lines):
        self.columns, self.values, self.lines = columns, values, lines
        self.count = len(columns[0])


class MeasurementReader:
    def __init__(self, stream, name):
        self.stream, self.name = stream, name
        self.header = self._read_header()
        self.width = len(self.header)

    def _read(self, size):
        try:
            return self.stream.read(size)
        except OSError as error:
            raise InputError("%s: cannot be read: %s" % (self.name, error.strerror or error))

    def _decode(self, data, first_line):
        try:
            return data.decode("utf-8")
        except UnicodeDecodeError as error:
            raise InputError("%s:%d: is not UTF-8 text" % (self.name, first_line + data.count(b"\n", 0, error.start)))

    def _read_header(self):
        try:
            data = self.stream.readline(LONGEST_LINE)
        except OSError as error:
            raise InputError("%s: cannot be read: %s" % (self.name, error.strerror or error))
        text = self._decode(data, 1)
        if text.startswith("\ufeff"):
            text = text[1:]
        text = text.rstrip("\r\n")
        try:
            header = next(csv.reader([text]), [])
        except csv.Error as error:
            raise InputError("%s:1: %s" % (self.name, error))
        if not header:
            raise InputError("%s:1: no header row naming the columns" % self.name)
        return header

    def _chunks(self):
        """The file's bytes after the header, in pieces of whole lines."""
        pending = bytearray()
        while True:
            data = self._read(BLOCK_BYTES)
            if not data:
                break
            pending += data
            cut = pending.rfind(b"\n") + 1
            if not cut:
                if len(pending) > LONGEST_LINE:
                    raise InputError("%s: a line longer than %d bytes" % (self.name, LONGEST_LINE))
                continue
            yield bytes(pending[:cut])
            del pending[:cut]
        if pending:
            yield bytes(pending) + b"\n"

    def blocks(self, used):
        """Blocks of rows; `used` lists (column index, name) of the columns
        whose texts must be numbers."""
        chunks = self._chunks()
        line = 2  # of the chunk's first line
        for chunk in chunks:
            text = self._decode(chunk, line)
            if '"' in text or ("\r" in text and text.count("\r") != text.count("\r\n")):
                break
            block, lines = self._plain_block(line, text.replace("\r\n", "\n"), used)
            line += lines
            if block is not None:
                yield block
        else:
            return
        yield from self._csv_blocks(csv.reader(self._text_lines(text, line, chunks)), line - 1, used)

    def _text_lines(self, text, line, chunks):
        """Each line of a decoded chunk, then of the chunks to come."""
        yield from _lines(text)
        line += text.count("\n")
        for chunk in chunks:
            text = self._decode(chunk, line)
            yield from _lines(text)
            line += text.count("\n")

    def _plain_block(self, first_line, text, used):
        """(block or None, number of lines) of a chunk of lines without quotes."""
        body = text[:-1]
        lines = body.split("\n")
        line_count = len(lines)
        if "" in lines:
            lines = [line for line in lines if line]  # blank lines hold no row
            if not lines:
                return None, line_count
            body = "\n".join(lines)
        if set(map(str.count, lines, itertools.repeat(","))) != {self.width - 1}:
            self._first_error(first_line, text, used)
        fields = body.replace("\n", ",").split(",")
        columns = [fields[i::self.width] for i in range(self.width)]
        values = {}
        for index, _ in used:
            values[index] = decimal_text.parse_column(columns[index])
            if values[index] is None:
                self._first_error(first_line, text, used)
        return Block(columns, values, lines), line_count

    def _check_row(self, fields, line, used):
        if len(fields) != self.width:
            raise InputError("%s:%d: %d fields, the header names %d" % (self.name, line, len(fields), self.width))
        for index, name in used:
            wrong = decimal_text.problem(fields[index])
            if wrong is not None:
                raise InputError("%s:%d: %r in column %r %s" % (self.name, line, fields[index], name, wrong))

    def _first_error(self, first_line, text, used):
        for offset, line in enumerate(text[:-1].split("\n")):
            if line:
                self._check_row(line.split(","), first_line + offset, used)
        raise AssertionError("a block refused without a bad row")

    def _csv_blocks(self, reader, lines_before, used):
        while True:
            rows = []
            try:
                while len(rows) < RECORDS_PER_BLOCK:
                    start = lines_before + reader.line_num + 1
                    row = next(reader, None)
                    if row is None:
                        break
                    if row:
                        self._check_row(row, start, used)
                        rows.append(row)
            except csv.Error as error:
                raise InputError("%s:%d: %s" % (self.name, lines_before + reader.line_num, error))
            if not rows:
                return
            columns = [list(column) for column in zip(*rows)]
            values = {index: np.array([float(text) for text in columns[index]], dtype=np.float64)
                      for index, _ in used}
            yield Block(columns, values, None)


def _lines(text):
    """The lines of a text of whole lines, each with its line break."""
    return (line + "\n" for line in text[:-1].split("\n"))
