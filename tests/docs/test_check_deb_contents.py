#!/usr/bin/env python3
"""The package-contents check (check_deb_contents.py) against a small .deb
made here and pages that list it rightly or wrongly: it must pass the right
page and name the package file and the path for each wrong one. The release
runs the check on the real packages (scripts/check-linux-packages.sh); this
shows it can fail."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TRIPLET = "x86_64-linux-gnu"
RIGHT = """\
demo-package
  /usr/lib/<triplet>/libdemo.so.1 -> libdemo.so.1.0
  /usr/lib/<triplet>/libdemo.so.1.0
  /usr/share/doc/demo-package/copyright
"""
# (what is wrong, the page's listing, a line the check must print; None: it passes)
CASES = [
    ("nothing", RIGHT, None),
    ("a file left out", RIGHT.replace("  /usr/share/doc/demo-package/copyright\n", ""),
     "demo-package_1.0_amd64.deb holds /usr/share/doc/demo-package/copyright, which the page does not list"),
    ("a file too many", RIGHT + "  /usr/bin/demo\n",
     "lists /usr/bin/demo for demo-package_1.0_amd64.deb, which does not hold it"),
    ("a link's target", RIGHT.replace("-> libdemo.so.1.0", "-> libdemo.so.1.1"),
     "lists /usr/lib/%s/libdemo.so.1 -> libdemo.so.1.1 for demo-package_1.0_amd64.deb" % TRIPLET),
    ("the multiarch folder", RIGHT.replace("<triplet>", "i386-linux-gnu"),
     "demo-package_1.0_amd64.deb holds /usr/lib/%s/libdemo.so.1.0, which the page does not list" % TRIPLET),
    ("the package's name", RIGHT.replace("demo-package\n", "demo\n"),
     "lists no files for the package demo-package (demo-package_1.0_amd64.deb)"),
    ("an empty listing", "", "no listing of the packages' files"),
]


def make_deb(folder):
    root = os.path.join(folder, "root")
    lib = os.path.join(root, "usr", "lib", TRIPLET)
    doc = os.path.join(root, "usr", "share", "doc", "demo-package")
    for path in (lib, doc, os.path.join(root, "DEBIAN")):
        os.makedirs(path)
    open(os.path.join(lib, "libdemo.so.1.0"), "w").close()
    os.symlink("libdemo.so.1.0", os.path.join(lib, "libdemo.so.1"))
    open(os.path.join(doc, "copyright"), "w").close()
    with open(os.path.join(root, "DEBIAN", "control"), "w") as control:
        control.write("Package: demo-package\nVersion: 1.0\nArchitecture: amd64\n"
                      "Maintainer: Demo <demo@example.org>\nDescription: demo\n")
    deb = os.path.join(folder, "demo-package_1.0_amd64.deb")
    subprocess.run(["dpkg-deb", "--root-owner-group", "--build", root, deb], check=True, stdout=subprocess.DEVNULL)
    return deb


def run(folder, deb, listing):
    page = os.path.join(folder, "page.md")
    with open(page, "w") as f:
        f.write("# Packages\n\n```text no-run package-files\n%s```\n" % listing)
    return subprocess.run([sys.executable, os.path.join(HERE, "check_deb_contents.py"), page, TRIPLET, deb],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def main():
    wrong = []
    with tempfile.TemporaryDirectory() as folder:
        deb = make_deb(folder)
        for what, listing, message in CASES:
            result = run(folder, deb, listing)
            status = 0 if message is None else 1
            if result.returncode != status or (message is not None and message not in result.stdout):
                wrong.append("%s wrong: exit status %d, want %d%s; it printed:\n%s"
                             % (what, result.returncode, status, "" if message is None else " and \"%s\"" % message,
                                result.stdout))
    for problem in wrong:
        print(problem, file=sys.stderr)
    if not wrong:
        print("the package-contents check passes the right listing and names each of %d wrong ones" % (len(CASES) - 1))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
