"""The npm package's packer (tools/pack_npm_package.py): the layout npm
installs (every file under package/), bytes that depend on the files only,
and no file at all for a folder that names no package.

Run with: /usr/bin/python3 -m pytest tests/tools
"""
import json
import os
import subprocess
import sys
import tarfile
from pathlib import Path

import pytest

TOOL = Path(__file__).resolve().parents[2] / "tools" / "pack_npm_package.py"


def package_folder(folder, times, manifest=None):
    folder.mkdir()
    (folder / "package.json").write_text(json.dumps(manifest or {"name": "tovrak3-math", "version": "1.0.0"}))
    (folder / "index.js").write_text("export {};\n")
    (folder / "lib").mkdir()
    (folder / "lib" / "module.wasm").write_bytes(b"\0asm\1\0\0\0")
    for path in folder.rglob("*"):
        os.utime(path, (times, times))
    return folder


def pack(folder, outdir):
    outdir.mkdir(exist_ok=True)
    return subprocess.run([sys.executable, str(TOOL), str(folder), str(outdir)], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=60)


def test_the_same_files_give_the_same_bytes(tmp_path):
    first = pack(package_folder(tmp_path / "a", 1_000_000_000), tmp_path / "out-a")
    second = pack(package_folder(tmp_path / "b", 1_700_000_000), tmp_path / "out-b")
    assert first.returncode == 0 and second.returncode == 0, first.stderr + second.stderr
    assert Path(first.stdout.strip()).name == "tovrak3-math-1.0.0.tgz"
    assert Path(first.stdout.strip()).read_bytes() == Path(second.stdout.strip()).read_bytes()


def test_every_file_under_package_with_a_fixed_time_and_mode(tmp_path):
    result = pack(package_folder(tmp_path / "a", 1_000_000_000), tmp_path / "out")
    with tarfile.open(result.stdout.strip()) as tar:
        members = tar.getmembers()
    assert [m.name for m in members] == ["package/index.js", "package/lib/module.wasm", "package/package.json"]
    assert {(m.mtime, m.mode, m.uid, m.uname) for m in members} == {(499162500, 0o644, 0, "")}


@pytest.mark.parametrize("manifest", [{"name": "tovrak3-math"}, {"version": "1.0.0"}, {"name": "", "version": "1"}])
def test_a_folder_naming_no_package_gives_no_file(tmp_path, manifest):
    result = pack(package_folder(tmp_path / "a", 1_000_000_000, manifest), tmp_path / "out")
    assert result.returncode == 1
    assert "names no package name and version" in result.stderr
    assert list((tmp_path / "out").iterdir()) == []
