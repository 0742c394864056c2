"""The wine prefix set-up (cmake/create_wine_prefix.sh): `wineboot -i` is
started again while it fails, at most four times, and the set-up fails only
when every start has.

Run with: /usr/bin/python3 -m pytest tests/tools
A stand-in for wine counts its starts in a file and fails the first ones.
"""
import subprocess
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parents[2] / "cmake" / "create_wine_prefix.sh"


@pytest.mark.parametrize("failures, status, starts", [(0, 0, 1), (3, 0, 4), (4, 1, 4)])
def test_starts_again_while_it_fails(tmp_path, failures, status, starts):
    counter = tmp_path / "starts"
    wine = tmp_path / "wine"
    wine.write_text('#!/bin/sh\n'
                    '[ "$*" = "wineboot -i" ] || exit 9\n'
                    'echo x >> "%s"\n'
                    '[ "$(wc -l < "%s")" -gt %d ]\n' % (counter, counter, failures))
    wine.chmod(0o755)
    result = subprocess.run([str(SCRIPT), str(wine)], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    assert result.returncode == status
    assert len(counter.read_text().splitlines()) == starts
    if status:
        assert result.stderr.decode().splitlines()[-1] == "create_wine_prefix.sh: wineboot -i failed 4 times"
