#!/usr/bin/env python3
"""The example runner fails on examples broken on purpose: it runs
broken_examples.md (with --node-package: broken_node_examples.md, the
JavaScript ones) and must exit with 1 and name each broken block."""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Where each broken block of broken_examples.md begins, and what the runner must say.
EXPECTED = [
    (8, "prints something other than the page shows"),
    (18, "compiling failed"),
    (24, "prints something other than the page shows"),
    (35, "`false` exited with status 1"),
    (35, "`echo 1.0` printed something other than the page shows"),
    (47, "an output block that follows no runnable block"),
    (53, "not a language the runner knows"),
]
PAGE = "broken_examples.md"
if "--node-package" in sys.argv:
    PAGE = "broken_node_examples.md"
    EXPECTED = [
        (6, "prints something other than the page shows"),
        (15, "running failed"),
    ]

result = subprocess.run([sys.executable, os.path.join(HERE, "run_examples.py"), "--only",
                         os.path.join(HERE, PAGE)] + sys.argv[1:],
                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
failures = re.findall(r"^FAIL .*?%s:(\d+) \(\w+\): (.*)$" % re.escape(PAGE), result.stdout, re.M)
missing = [(line, text) for line, text in EXPECTED
           if not any(int(found) == line and text in why for found, why in failures)]
if result.returncode != 1 or missing or len(failures) != len(EXPECTED):
    print(result.stdout)
    print("test_run_examples: exit status %d (want 1); not reported: %s; reported %d of %d"
          % (result.returncode, missing, len(failures), len(EXPECTED)), file=sys.stderr)
    sys.exit(1)
print("the runner reports each of the %d examples broken on purpose" % len(EXPECTED))
