"""The CRC-32 stamping tool (tools/crc_stamp.py) under good and bad input.

Every bad input must give one line on stderr naming the file and the reason,
a non-zero exit, and leave the file byte for byte as it was with nothing left
beside it. A stamp goes through a temporary file and a rename; verify never
writes.

Run with: /usr/bin/python3 -m pytest tests/tools
The cases that need a file or directory the tool cannot write use ways that
hold for root too: the tool run as an unprivileged user, a file size limit
that cuts the write off, and an immutable file where the file system has
them.
"""
import os
import resource
import shutil
import stat
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

import pytest

TOOL = Path(__file__).resolve().parents[2] / "tools" / "crc_stamp.py"
PREFIX = "Встроенный".encode("cp1251") + b"CRC32="
ZEROS = b"00000000"
NOBODY = 65534
# Stand-ins for the parts of a library file around its identification text.
HEAD = b"\x7fELF\x02\x01\x01" + bytes(range(256)) * 3
TAIL = b"\0" * 17 + bytes(reversed(range(256))) * 2


def library(digits=ZEROS, head=HEAD, tail=TAIL):
    return head + PREFIX + digits + b"\0" + tail


def expected_crc(data):
    digits = data.index(PREFIX) + len(PREFIX)
    zeroed = data[:digits] + ZEROS + data[digits + 8:]
    return b"%08X" % zlib.crc32(zeroed)


def stamped(data):
    digits = data.index(PREFIX) + len(PREFIX)
    return data[:digits] + expected_crc(data) + data[digits + 8:]


@pytest.fixture
def workdir():
    """A directory every user can reach, with a copy of the tool in it, so
    that the tool can also run as an unprivileged user."""
    top = Path(tempfile.mkdtemp(prefix="crc_stamp_test."))
    top.chmod(0o755)
    shutil.copy(TOOL, top / "crc_stamp.py")
    (top / "crc_stamp.py").chmod(0o644)
    files = top / "files"
    files.mkdir()
    yield files
    for path in [top, *top.rglob("*")]:
        if path.is_dir() and not path.is_symlink():
            path.chmod(0o755)
    shutil.rmtree(top)


def run_tool(workdir, mode, path, as_user=None, **options):
    command = [sys.executable, "-I", str(workdir.parent / "crc_stamp.py"), mode, str(path)]
    if as_user is not None and os.geteuid() == 0:
        options.update(user=as_user, group=as_user, extra_groups=[])
    return subprocess.run(command, capture_output=True, text=True, cwd=workdir.parent, **options)


def snapshot(directory):
    """Every file in the directory with its bytes and modification time."""
    return {p.name: (p.read_bytes() if p.is_file() else None, p.lstat().st_mtime_ns) for p in directory.iterdir()}


def expect_one_line_error(result, path, reason):
    assert result.returncode != 0
    assert result.stdout == ""
    lines = result.stderr.splitlines()
    assert len(lines) == 1, result.stderr
    assert str(path) in lines[0]
    assert reason in lines[0], lines[0]


# Bad contents: the name, the file's bytes (None: no file at all) and the
# reason the message must give. Both modes must refuse each.
BAD_FILES = [
    ("missing file", None, "No such file or directory"),
    ("empty file", b"", "holds no identification text"),
    ("no identification text", HEAD + TAIL, "holds no identification text"),
    ("identification text twice", library() + library(), "more than once"),
    ("text cut short in the digits", HEAD + PREFIX + b"0000", "cut short"),
    ("text cut short before the zero byte", HEAD + PREFIX + ZEROS, "cut short"),
    ("prefix cut short", HEAD + PREFIX[:-3], "holds no identification text"),
    ("lower-case digits", library(b"deadbeef"), "damaged"),
    ("digit field with a letter past F", library(b"0000G000"), "damaged"),
    ("digit field with a blank", library(b"1234 678"), "damaged"),
    ("no zero byte after the digits", HEAD + PREFIX + ZEROS + b"X" + TAIL, "damaged"),
]


@pytest.mark.parametrize("mode", ["stamp", "verify"])
@pytest.mark.parametrize("name,content,reason", BAD_FILES, ids=[case[0] for case in BAD_FILES])
def test_bad_file_is_refused_and_left_as_it_was(workdir, mode, name, content, reason):
    path = workdir / "libtovrak3_math.so"
    if content is not None:
        path.write_bytes(content)
    before = snapshot(workdir)
    result = run_tool(workdir, mode, path)
    expect_one_line_error(result, path, reason)
    assert snapshot(workdir) == before


@pytest.mark.parametrize("mode", ["stamp", "verify"])
def test_directory_is_refused(workdir, mode):
    result = run_tool(workdir, mode, workdir)
    expect_one_line_error(result, workdir, "Is a directory")


@pytest.mark.parametrize("mode", ["stamp", "verify"])
def test_path_through_a_file_is_refused(workdir, mode):
    (workdir / "not_a_directory").write_bytes(library())
    path = workdir / "not_a_directory" / "libtovrak3_math.so"
    before = snapshot(workdir)
    expect_one_line_error(run_tool(workdir, mode, path), path, "Not a directory")
    assert snapshot(workdir) == before


def test_usage_errors_are_one_line(workdir):
    for arguments in ([], ["stamp"], ["check", "file"], ["stamp", "a", "b"]):
        result = subprocess.run([sys.executable, str(TOOL), *arguments], capture_output=True, text=True)
        assert result.returncode == 2
        assert len(result.stderr.splitlines()) == 1
        assert "usage" in result.stderr


# Files that cannot be written. The unprivileged user sees the permission
# bits even when the tests run as root.
def test_read_only_file_is_refused(workdir):
    if os.geteuid() == 0:
        os.chown(workdir, NOBODY, NOBODY)
    path = workdir / "libtovrak3_math.so"
    path.write_bytes(library())
    path.chmod(0o444)
    before = snapshot(workdir)
    result = run_tool(workdir, "stamp", path, as_user=NOBODY)
    expect_one_line_error(result, path, "cannot be written")
    assert snapshot(workdir) == before


def test_file_in_read_only_directory_is_refused(workdir):
    path = workdir / "libtovrak3_math.so"
    path.write_bytes(library())
    if os.geteuid() == 0:
        os.chown(path, NOBODY, NOBODY)
    path.chmod(0o666)
    workdir.chmod(0o555)
    before = snapshot(workdir)
    result = run_tool(workdir, "stamp", path, as_user=NOBODY)
    expect_one_line_error(result, path, "cannot be written")
    assert snapshot(workdir) == before


def test_write_cut_off_midway_leaves_the_file_and_no_temporary(workdir):
    """A file size limit below the file's size stops the temporary file's
    write partway, as a full disk would."""
    path = workdir / "libtovrak3_math.so"
    path.write_bytes(library())
    before = snapshot(workdir)
    limit = len(library()) // 2

    def limit_file_size():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    result = run_tool(workdir, "stamp", path, preexec_fn=limit_file_size)
    expect_one_line_error(result, path, "cannot be written")
    assert snapshot(workdir) == before


def test_immutable_file_is_refused(workdir):
    path = workdir / "libtovrak3_math.so"
    path.write_bytes(library())
    if shutil.which("chattr") is None or subprocess.run(["chattr", "+i", str(path)], capture_output=True).returncode:
        pytest.skip("the file system or this user cannot make a file immutable")
    try:
        before = snapshot(workdir)
        expect_one_line_error(run_tool(workdir, "stamp", path), path, "cannot be written")
        assert snapshot(workdir) == before
    finally:
        subprocess.run(["chattr", "-i", str(path)], check=True)


# Good input.
def test_stamp_writes_the_crc_and_verify_accepts_it(workdir):
    path = workdir / "libtovrak3_math.so"
    path.write_bytes(library())
    result = run_tool(workdir, "stamp", path)
    assert result.returncode == 0, result.stderr
    assert path.read_bytes() == stamped(library())
    assert result.stdout == "%s: CRC32=%s\n" % (path, expected_crc(library()).decode())
    assert run_tool(workdir, "verify", path).returncode == 0


@pytest.mark.parametrize("carried", [ZEROS, b"DEADBEEF", b"FFFFFFFF", None], ids=["zeros", "other", "ones", "own"])
def test_stamping_a_stamped_file_gives_the_fresh_stamp(workdir, carried):
    path = workdir / "libtovrak3_math.so"
    path.write_bytes(library(carried) if carried is not None else stamped(library()))
    assert run_tool(workdir, "stamp", path).returncode == 0
    assert path.read_bytes() == stamped(library())
    assert sorted(p.name for p in workdir.iterdir()) == [path.name]


def test_stamp_that_changes_nothing_does_not_write(workdir):
    path = workdir / "libtovrak3_math.so"
    path.write_bytes(stamped(library()))
    os.utime(path, ns=(1_000_000_000, 1_000_000_000))
    before = snapshot(workdir)
    inode = path.stat().st_ino
    assert run_tool(workdir, "stamp", path).returncode == 0
    assert snapshot(workdir) == before
    assert path.stat().st_ino == inode


def test_stamp_replaces_the_file_through_a_rename_keeping_its_mode(workdir):
    """The new contents arrive as a new inode: a reader that opened the file
    before keeps seeing the old bytes whole, never a half-written mix."""
    path = workdir / "libtovrak3_math.so"
    path.write_bytes(library())
    path.chmod(0o751)
    with open(path, "rb") as reader:
        inode = os.fstat(reader.fileno()).st_ino
        assert run_tool(workdir, "stamp", path).returncode == 0
        assert reader.read() == library()
    assert path.stat().st_ino != inode
    assert stat.S_IMODE(path.stat().st_mode) == 0o751
    assert path.read_bytes() == stamped(library())
    assert sorted(p.name for p in workdir.iterdir()) == [path.name]


def test_stamp_through_a_symbolic_link_stamps_the_target_and_keeps_the_link(workdir):
    """libX.so -> libX.so.1 -> libX.so.1.0, as the build lays them out."""
    real = workdir / "libtovrak3_math.so.1.0"
    real.write_bytes(library())
    (workdir / "libtovrak3_math.so.1").symlink_to(real.name)
    link = workdir / "libtovrak3_math.so"
    link.symlink_to("libtovrak3_math.so.1")
    assert run_tool(workdir, "stamp", link).returncode == 0
    assert link.is_symlink() and os.readlink(link) == "libtovrak3_math.so.1"
    assert real.read_bytes() == stamped(library())
    assert sorted(p.name for p in workdir.iterdir()) == sorted([real.name, link.name, "libtovrak3_math.so.1"])


@pytest.mark.parametrize("content,status", [(stamped(library()), 0), (library(b"DEADBEEF"), 1), (library(), 1)],
                         ids=["matching", "wrong digits", "unstamped"])
def test_verify_never_writes(workdir, content, status):
    path = workdir / "libtovrak3_math.so"
    path.write_bytes(content)
    path.chmod(0o444)
    os.utime(path, ns=(1_000_000_000, 1_000_000_000))
    before = snapshot(workdir)
    result = run_tool(workdir, "verify", path)
    assert result.returncode == status
    if status:
        expect_one_line_error(result, path, "does not verify")
    assert snapshot(workdir) == before


def test_verify_catches_a_change_to_any_single_byte(workdir):
    good = stamped(library())
    path = workdir / "libtovrak3_math.so"
    digits = good.index(PREFIX) + len(PREFIX)
    for offset in list(range(0, len(good), 97)) + [digits - 1, digits + 8, len(good) - 1]:
        damaged = bytearray(good)
        damaged[offset] ^= 0x01
        path.write_bytes(bytes(damaged))
        assert run_tool(workdir, "verify", path).returncode != 0, offset
