"""The wine prefix set-up (cmake/create_wine_prefix.sh): `wineboot -i` is
started again while it fails, at most four times, and the set-up fails only
when every start has; a prefix it has made is marked so, and a marked one is
left as it is (CI makes the prefix early, before the tests' set-up runs).

Run with: /usr/bin/python3 -m pytest tests/tools
A stand-in for wine counts its starts in a file and fails the first ones.
"""
import subprocess
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parents[2] / "cmake" / "create_wine_prefix.sh"
MARK = ".made-by-wineboot"


def stand_in_wine(tmp_path, failures):
    counter = tmp_path / "starts"
    counter.write_text("")
    wine = tmp_path / "wine"
    wine.write_text('#!/bin/sh\n'
                    '[ "$*" = "wineboot -i" ] || exit 9\n'
                    'echo x >> "%s"\n'
                    '[ "$(wc -l < "%s")" -gt %d ]\n' % (counter, counter, failures))
    wine.chmod(0o755)
    return wine, counter


def set_up(prefix, wine):
    return subprocess.run([str(SCRIPT), str(prefix), str(wine)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=30)


@pytest.mark.parametrize("failures, status, starts", [(0, 0, 1), (3, 0, 4), (4, 1, 4)])
def test_starts_again_while_it_fails(tmp_path, failures, status, starts):
    wine, counter = stand_in_wine(tmp_path, failures)
    prefix = tmp_path / "prefix"
    prefix.mkdir()
    result = set_up(prefix, wine)
    assert result.returncode == status
    assert len(counter.read_text().splitlines()) == starts
    # Only a prefix that wineboot has set up is marked as made.
    assert (prefix / MARK).exists() == (status == 0)
    if status:
        assert result.stderr.decode().splitlines()[-1] == "create_wine_prefix.sh: wineboot -i failed 4 times"


def test_a_made_prefix_is_left_as_it_is(tmp_path):
    wine, counter = stand_in_wine(tmp_path, 0)
    prefix = tmp_path / "prefix"
    prefix.mkdir()
    assert set_up(prefix, wine).returncode == 0
    again = set_up(prefix, wine)
    assert again.returncode == 0
    assert len(counter.read_text().splitlines()) == 1
    assert b"made already" in again.stdout
