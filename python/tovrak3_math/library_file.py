"""Which library file judges: the CRC-32 it carries, checked against the file.

    from tovrak3_math.library_file import verified_crc
    verified_crc()          # 'CC65D354': the file the package loaded
"""
import os

from . import _crc_stamp, library_path


class LibraryFileError(ValueError):
    """The library file cannot be identified: unreadable, or it does not verify."""


def verified_crc(path=None):
    """The CRC-32 (eight upper-case hexadecimal digits) that a library file
    carries, after checking that the file matches it. Without `path`: the
    file this package loaded."""
    if path is None:
        path = library_path()
        if not os.path.dirname(path):
            raise LibraryFileError("%s: loaded from the system's library path; name the file to verify" % path)
    try:
        return _crc_stamp.verify(path).decode("ascii")
    except _crc_stamp.StampError as error:
        raise LibraryFileError("%s: %s" % (path, error))
