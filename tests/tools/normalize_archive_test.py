"""The archive normalizer (tools/normalize_archive.py): archives with the same
contents become the same bytes, whatever order, times, owners and modes they
were written with; the contents stay; bad input fails with one line and
leaves the file as it was.

Run with: /usr/bin/python3 -m pytest tests/tools
"""
import gzip
import io
import os
import shutil
import subprocess
import sys
import tarfile
import zipfile
from pathlib import Path

import pytest

TOOL = Path(__file__).resolve().parents[2] / "tools" / "normalize_archive.py"
EPOCH = 1700000000
FILES = {"pkg/bin/tool": (b"#!/bin/sh\n", 0o775), "pkg/README": (b"text\n", 0o600), "pkg/lib/a.so": (b"\x7fELF", 0o755)}


def normalize(*paths, epoch=EPOCH):
    return subprocess.run([sys.executable, str(TOOL), str(epoch), *map(str, paths)], capture_output=True, text=True)


def write_zip(path, order, when):
    with zipfile.ZipFile(path, "w") as archive:
        for name in order:
            data, mode = FILES[name]
            info = zipfile.ZipInfo(name, when)
            info.external_attr = (0o100000 | mode) << 16
            archive.writestr(info, data)


def write_tar_gz(path, order, mtime, uid):
    with tarfile.open(path, "w:gz") as archive:
        for name in order:
            data, mode = FILES[name]
            info = tarfile.TarInfo(name)
            info.size, info.mode, info.mtime, info.uid, info.uname = len(data), mode, mtime, uid, "someone"
            archive.addfile(info, io.BytesIO(data))


@pytest.mark.parametrize("suffix", [".zip", ".nupkg"])  # a NuGet package is a ZIP file
def test_zips_with_the_same_contents_become_the_same_bytes(tmp_path, suffix):
    first, second = tmp_path / ("first" + suffix), tmp_path / ("second" + suffix)
    write_zip(first, sorted(FILES), (2020, 1, 2, 3, 4, 6))
    write_zip(second, sorted(FILES, reverse=True), (2024, 5, 6, 7, 8, 10))
    assert normalize(first, second).returncode == 0
    assert first.read_bytes() == second.read_bytes()
    with zipfile.ZipFile(first) as archive:
        assert archive.namelist() == sorted(FILES)
        modes = {info.filename: (info.external_attr >> 16) & 0o777 for info in archive.infolist()}
        assert modes == {"pkg/README": 0o644, "pkg/bin/tool": 0o755, "pkg/lib/a.so": 0o755}
        assert {name: archive.read(name) for name in FILES} == {name: FILES[name][0] for name in FILES}
        assert archive.infolist()[0].date_time == (2023, 11, 14, 22, 13, 20)


def test_tar_gz_with_the_same_contents_become_the_same_bytes(tmp_path):
    first, second = tmp_path / "first.tar.gz", tmp_path / "second.tar.gz"
    write_tar_gz(first, sorted(FILES), 1600000000, 1000)
    write_tar_gz(second, sorted(FILES, reverse=True), 1650000000, 0)
    assert normalize(first, second).returncode == 0
    assert first.read_bytes() == second.read_bytes()
    assert gzip.open(first).read(1)  # still gzip
    with tarfile.open(first) as archive:
        members = archive.getmembers()
        assert [m.name for m in members] == sorted(FILES)
        assert {(m.mtime, m.uid, m.gid, m.uname) for m in members} == {(EPOCH, 0, 0, "root")}
        assert {m.name: m.mode for m in members} == {"pkg/README": 0o644, "pkg/bin/tool": 0o755, "pkg/lib/a.so": 0o755}
        assert archive.extractfile("pkg/README").read() == b"text\n"


@pytest.mark.skipif(shutil.which("dpkg-deb") is None, reason="needs dpkg-deb")
def test_debs_built_at_different_times_become_the_same_bytes(tmp_path):
    debs = []
    for index, mtime in enumerate((1600000000, 1650000000)):
        root = tmp_path / ("root%d" % index)
        (root / "DEBIAN").mkdir(parents=True)
        (root / "DEBIAN" / "control").write_text(
            "Package: sample\nVersion: 1.0\nArchitecture: all\nMaintainer: x <x@localhost>\nDescription: d\n")
        (root / "usr" / "share").mkdir(parents=True)
        (root / "usr" / "share" / "data").write_bytes(b"data\n")
        for path in [root, *root.rglob("*")]:
            os.utime(path, (mtime, mtime))
        deb = tmp_path / ("sample%d.deb" % index)
        subprocess.run(["dpkg-deb", "-Zgzip", "--build", str(root), str(deb)], check=True, capture_output=True,
                       env=dict(os.environ, SOURCE_DATE_EPOCH=str(mtime)))
        debs.append(deb)
    assert debs[0].read_bytes() != debs[1].read_bytes()
    assert normalize(*debs).returncode == 0
    assert debs[0].read_bytes() == debs[1].read_bytes()
    listing = subprocess.run(["dpkg-deb", "-c", str(debs[0])], check=True, capture_output=True, text=True).stdout
    assert "root/root" in listing and "./usr/share/data" in listing
    assert subprocess.run(["dpkg-deb", "-f", str(debs[0]), "Package"], check=True, capture_output=True,
                          text=True).stdout.strip() == "sample"


@pytest.mark.parametrize("name, content, reason", [
    ("damaged.zip", b"PK\x03\x04 not really", "is damaged"),
    ("damaged.tar.gz", b"\x1f\x8b\x08\x00broken", "is damaged"),
    ("damaged.deb", b"!<arch>\ndebian-binary   garbage", "damaged ar header"),
    ("plain.deb", b"not an ar archive", "is not an ar archive"),
    ("notes.txt", b"text", "is not a .zip, .nupkg, .tar.gz or .deb"),
])
def test_bad_input_fails_with_one_line_and_leaves_the_file(tmp_path, name, content, reason):
    path = tmp_path / name
    path.write_bytes(content)
    result = normalize(path)
    assert result.returncode == 1
    assert result.stderr.count("\n") == 1 and str(path) in result.stderr and reason in result.stderr
    assert path.read_bytes() == content
    assert sorted(os.listdir(tmp_path)) == [name]


def test_missing_file_and_bad_arguments(tmp_path):
    result = normalize(tmp_path / "absent.zip")
    assert result.returncode == 1 and "cannot be read" in result.stderr
    usage = subprocess.run([sys.executable, str(TOOL), "yesterday", "a.zip"], capture_output=True, text=True)
    assert usage.returncode == 2 and usage.stderr.startswith("usage:")
