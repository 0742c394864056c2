"""The package installer (scripts/ensure-packages.sh): what it counts as
missing. A package the list takes from backports (NAME/bookworm-backports)
is missing while the installed version is Debian 12's own: QEMU 7.2 in place
of the backports' QEMU 10 would pass every test, only many times slower.

Run with: /usr/bin/python3 -m pytest tests/tools
A stand-in for dpkg-query answers from a table; --missing prints what the
script would install and installs nothing.
"""
import subprocess
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "ensure-packages.sh"


def missing(tmp_path, installed, groups):
    """The script's --missing answer where dpkg knows `installed` (name: version)."""
    table = tmp_path / "installed"
    table.write_text("".join("%s %s\n" % item for item in installed.items()))
    fake = tmp_path / "bin"
    fake.mkdir(exist_ok=True)
    query = fake / "dpkg-query"
    # dpkg-query -W -f=FORMAT NAME: the status and the version, as the format asks.
    query.write_text('#!/bin/sh\n'
                     'version=$(awk -v n="$3" \'$1 == n { print $2 }\' "%s")\n'
                     '[ -n "$version" ] || exit 1\n'
                     'printf "install ok installed %%s" "$version"\n' % table)
    query.chmod(0o755)
    result = subprocess.run([str(SCRIPT), "--missing", *groups], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, timeout=30, env={"PATH": "%s:/usr/bin:/bin" % fake})
    assert result.returncode == 0, result.stderr
    return result.stdout.split()


def every_package(groups):
    result = subprocess.run([str(SCRIPT), "--list", *groups], stdout=subprocess.PIPE, text=True, check=True)
    return result.stdout.split()


@pytest.mark.parametrize("qemu_version, is_missing", [
    (None, True),
    ("1:7.2+dfsg-7+deb12u18+b3", True),
    ("1:10.0.2+ds-2+deb13u1~bpo12+1", False),
])
def test_qemu_counts_only_from_backports(tmp_path, qemu_version, is_missing):
    packages = every_package(["cross"])
    assert "qemu-user/bookworm-backports" in packages
    installed = {name: "1.0" for name in packages if "/" not in name}
    if qemu_version:
        installed["qemu-user"] = qemu_version
    assert missing(tmp_path, installed, ["cross"]) == (["qemu-user/bookworm-backports"] if is_missing else [])


def test_an_uninstalled_package_is_missing(tmp_path):
    packages = every_package(["example"])
    installed = {name: "1.0" for name in packages if name != "zlib1g-dev"}
    assert missing(tmp_path, installed, ["example"]) == ["zlib1g-dev"]


def test_an_unknown_group_is_refused():
    result = subprocess.run([str(SCRIPT), "--missing", "no-such-group"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, timeout=30)
    assert result.returncode == 2
    assert "no group 'no-such-group'" in result.stderr
