#!/usr/bin/env python3
"""Writes or verifies the CRC-32 in a tovrak3_math library file.

The file carries one identification text: "Встроенный" in Windows-1251,
"CRC32=", eight upper-case hexadecimal digits and a zero byte. The digits
hold the CRC-32 (zlib's) of the whole file taken with the digits set to
"00000000".

    crc_stamp.py stamp FILE    write the digits (the build's last step)
    crc_stamp.py verify FILE   print the digits; exit 1 if they do not match

Every failure is one line on stderr naming the file and the reason, with a
non-zero exit, and leaves the file as it was. A stamp goes through a
temporary file and an atomic rename, so an interrupted build never leaves a
half-written library; stamping an already stamped file gives the same file.
"""
import os
import sys
import tempfile
import zlib

PREFIX = "Встроенный".encode("cp1251") + b"CRC32="
DIGIT_COUNT = 8
HEX_DIGITS = set(b"0123456789ABCDEF")
ZERO_DIGITS = b"0" * DIGIT_COUNT


class StampError(Exception):
    pass


def find_digit_field(data):
    """Offset of the eight digits of the file's only identification text."""
    first = data.find(PREFIX)
    if first < 0:
        raise StampError("holds no identification text")
    if data.find(PREFIX, first + 1) >= 0:
        raise StampError("holds the identification text more than once")
    digits = first + len(PREFIX)
    if digits + DIGIT_COUNT + 1 > len(data):
        raise StampError("identification text is cut short by the end of the file")
    field = data[digits:digits + DIGIT_COUNT]
    if not set(field) <= HEX_DIGITS or data[digits + DIGIT_COUNT] != 0:
        raise StampError("identification text is damaged: %r is not eight upper-case hexadecimal digits and a zero byte"
                         % field.decode("latin-1"))
    return digits


def checksum(data, digits):
    zeroed = data[:digits] + ZERO_DIGITS + data[digits + DIGIT_COUNT:]
    return ("%08X" % zlib.crc32(zeroed)).encode("ascii")


def read_file(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        raise StampError("cannot be read: %s" % (e.strerror or e))


def write_atomically(path, data):
    # Through symbolic links to the file itself (libX.so -> libX.so.1.0): a
    # rename onto a link would replace the link and leave its target as it was.
    path = os.path.realpath(path)
    directory = os.path.dirname(path)
    try:
        mode = os.stat(path).st_mode & 0o7777
        fd, temporary = tempfile.mkstemp(prefix=".crc_stamp.", dir=directory)
    except OSError as e:
        raise StampError("cannot be written: %s" % (e.strerror or e))
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temporary, mode)
        os.replace(temporary, path)
    except OSError as e:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise StampError("cannot be written: %s" % (e.strerror or e))


def stamp(path):
    data = read_file(path)
    digits = find_digit_field(data)
    value = checksum(data, digits)
    stamped = data[:digits] + value + data[digits + DIGIT_COUNT:]
    if stamped != data:
        if not os.access(path, os.W_OK):
            raise StampError("cannot be written: permission denied")
        write_atomically(path, stamped)
    return value


def verify(path):
    data = read_file(path)
    digits = find_digit_field(data)
    carried = data[digits:digits + DIGIT_COUNT]
    expected = checksum(data, digits)
    if carried != expected:
        raise StampError("does not verify: carries CRC32=%s, the file's CRC-32 is %s"
                         % (carried.decode("ascii"), expected.decode("ascii")))
    return carried


def main(argv):
    if len(argv) != 3 or argv[1] not in ("stamp", "verify"):
        sys.stderr.write("usage: crc_stamp.py stamp|verify FILE\n")
        return 2
    mode, path = argv[1], argv[2]
    try:
        value = stamp(path) if mode == "stamp" else verify(path)
    except StampError as e:
        sys.stderr.write("crc_stamp: %s: %s\n" % (path, e))
        return 1
    print("%s: CRC32=%s" % (path, value.decode("ascii")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
