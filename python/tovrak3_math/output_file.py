"""Where the examples write, as the tovrak3-math program does: whole, or not at all.

    with output("report.png", inputs=[os.stat("capture.bin")]) as f:
        f.write(...)      # reaches report.png only if the block ends normally

The results are written into a temporary file first. Only when the command
has finished does that file take the place of the output:
  - a plain file (or a new one) is replaced by renaming the temporary file
    over it, which keeps the old file's mode and owner;
  - anything else - a device, a FIFO, "-" for stdout - is written through:
    the finished results are copied into it, it is never replaced;
  - a symbolic link is followed to the file it names.
An output that is one of the inputs, or a file that may not be written, is
refused before anything is written. A file that may not be written is
decided by its mode bits too: a file without any write permission is
read-only for root as well, though the kernel would let root write it.
"""
import contextlib
import os
import shutil
import stat
import sys
import tempfile

from ._input_error import InputError

STDOUT = "-"


def _reason(error):
    return error.strerror or str(error)


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


class Output:
    def __init__(self, path, inputs):
        """`inputs`: os.stat_result of each input, opened."""
        self.to_stdout = path is None or path == STDOUT
        self.name = "<stdout>" if self.to_stdout else path
        self.temporary = None
        if self.to_stdout:
            self.target = None
            try:
                status = os.fstat(sys.stdout.fileno())
            except (OSError, ValueError, AttributeError):
                status = None
        else:
            # Follows every symbolic link, also one to a file not there yet.
            self.target = os.path.realpath(path)
            try:
                status = os.stat(self.target)
            except FileNotFoundError:
                status = None
            except OSError as error:
                raise self.error(_reason(error))
        if status is not None:
            if stat.S_ISDIR(status.st_mode):
                raise self.error("is a folder")
            if stat.S_ISREG(status.st_mode) and any(
                    (status.st_dev, status.st_ino) == (given.st_dev, given.st_ino) for given in inputs):
                raise self.error("is also an input; write the results elsewhere")
        self.replaces = not self.to_stdout and (status is None or stat.S_ISREG(status.st_mode))
        if self.replaces:
            self._prepare_replacement(status)
        else:
            if self.target is not None and not os.access(self.target, os.W_OK):
                raise self.error("permission denied")
            self.file = tempfile.TemporaryFile()

    def error(self, reason):
        return InputError("%s: cannot be written: %s" % (self.name, reason))

    def _prepare_replacement(self, status):
        if status is None:
            self.mode, self.owner = 0o666 & ~_umask(), None
        else:
            if not (status.st_mode & 0o222) or not os.access(self.target, os.W_OK):
                raise self.error("the file is read-only")
            self.mode, self.owner = stat.S_IMODE(status.st_mode), (status.st_uid, status.st_gid)
        directory = os.path.dirname(self.target)
        try:
            fd, self.temporary = tempfile.mkstemp(prefix=".%s." % os.path.basename(self.target), dir=directory)
        except OSError as error:
            raise self.error(_reason(error))
        self.file = os.fdopen(fd, "w+b")

    def commit(self):
        try:
            if self.replaces:
                self.file.flush()
                os.fsync(self.file.fileno())
                os.chmod(self.temporary, self.mode)
                if self.owner is not None and self.owner != (os.geteuid(), os.getegid()):
                    try:
                        os.chown(self.temporary, *self.owner)
                    except PermissionError:
                        pass  # as any editor that saves by renaming: the writer owns the new file
                self.file.close()
                os.replace(self.temporary, self.target)
                self.temporary = None
            else:
                self.file.seek(0)
                if self.to_stdout:
                    sys.stdout.flush()
                    shutil.copyfileobj(self.file, sys.stdout.buffer)
                    sys.stdout.buffer.flush()
                else:
                    with open(self.target, "wb") as target:
                        shutil.copyfileobj(self.file, target)
                self.file.close()
        except OSError as error:
            self.discard()
            if self.to_stdout and isinstance(error, BrokenPipeError):
                # Nothing more reaches the reader; keep Python's exit quiet.
                os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
            raise self.error(_reason(error))

    def discard(self):
        self.file.close()
        if self.temporary is not None:
            try:
                os.unlink(self.temporary)
            except OSError:
                pass
            self.temporary = None


@contextlib.contextmanager
def output(path, inputs=()):
    """A binary file to write the results into; they reach `path` (None or
    "-": stdout) when the block ends without an exception."""
    out = Output(path, inputs)
    try:
        yield out.file
    except OSError as error:
        out.discard()
        raise out.error(_reason(error))
    except BaseException:
        out.discard()
        raise
    out.commit()
