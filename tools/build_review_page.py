#!/usr/bin/env python3
"""Builds the review page: one HTML file that needs nothing else.

    build_review_page.py LIBRARY_WASM REVIEW_WASM OUTPUT_HTML

web/index.html is filled in with web/review.css, the page's and the
worker's scripts and both WebAssembly modules (base64). The scripts are the
ES modules of web/ and javascript/library.js joined into one classic script
each (a page opened from the disk may load neither modules nor a worker from
a file), their one-line imports dropped and their `export` keywords removed.
The same inputs give the same bytes. The file is written through a temporary
beside it and renamed.
"""
import base64
import os
import re
import sys
import tempfile

SOURCE_DIR = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
WORKER_MODULES = ["javascript/library.js", "web/engine.js", "web/summary.js", "web/worker.js"]
PAGE_MODULES = ["javascript/library.js", "web/page.js"]
IMPORT = re.compile(r'^import \{[^}]*\} from "[^"]*";\n', re.M)
EXPORT = re.compile(r"^export (?=(async )?(function|const|let|class)\b)", re.M)


class BuildError(Exception):
    pass


def read(path, mode="r"):
    with open(os.path.join(SOURCE_DIR, path) if not os.path.isabs(path) else path, mode) as f:
        return f.read()


def classic_script(modules):
    parts = []
    for module in modules:
        text = EXPORT.sub("", IMPORT.sub("", read(module)))
        for line in text.split("\n"):
            if line.startswith("import ") or line.startswith("export "):
                raise BuildError("%s: cannot join this line into a script: %s" % (module, line))
        parts.append("// %s\n%s" % (module, text))
    script = "\n".join(parts)
    if "</script" in script.lower():
        raise BuildError("a script holds '</script'")
    return "\"use strict\";\n" + script


def build(library_wasm, review_wasm):
    fills = {
        "review.css": read("web/review.css"),
        "worker": classic_script(WORKER_MODULES),
        "page": classic_script(PAGE_MODULES),
        "library-wasm": base64.b64encode(read(library_wasm, "rb")).decode("ascii"),
        "review-wasm": base64.b64encode(read(review_wasm, "rb")).decode("ascii"),
    }
    page = read("web/index.html")
    for name, text in fills.items():
        marker = "@@%s@@" % name
        if page.count(marker) != 1:
            raise BuildError("web/index.html must hold %s once" % marker)
        page = page.replace(marker, text)
    return page.encode("utf-8")


def write_atomically(path, data):
    directory = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(prefix=".review.", dir=directory)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: build_review_page.py LIBRARY_WASM REVIEW_WASM OUTPUT_HTML\n")
        return 2
    try:
        write_atomically(argv[3], build(argv[1], argv[2]))
    except (BuildError, OSError) as e:
        sys.stderr.write("build_review_page: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
