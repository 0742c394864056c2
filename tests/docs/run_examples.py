#!/usr/bin/env python3
"""Runs every code example of README.md and docs/*.md in its language.

Each fenced block's info string says what it is:
  c, python, csharp, pascal, node, console   run (see docs/development.md)
  LANG output                          what the runnable block before it prints
  LANG no-run                          shown only
Any other block is an error, so no example goes untested by accident.

  run_examples.py --build-dir build/release [--only FILE] [--keep]
                  [--node-package tovrak3-math-1.0.0.tgz]

JavaScript (node) examples run in an empty project that has the npm package
installed from its .tgz (scripts/ci-wasm.sh builds it and passes it); without
--node-package they are listed as run elsewhere, not as skipped.

Exit status 0 when every example ran and printed what its page shows, 1 when
one did not, 2 on bad arguments or a build without the library.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
RUNNABLE = ("c", "python", "csharp", "pascal", "node", "console")
FENCE = re.compile(r"^( *)(```+|~~~+)(.*)$")
MARKER = "\x1eexample-runner"


class Block:
    def __init__(self, page, line, info, text):
        self.page, self.line, self.text = page, line, text
        words = info.split()
        self.lang = words[0] if words else ""
        self.tags = words[1:]
        self.output = None  # the text of the output block that follows, if any

    def where(self):
        return "%s:%d (%s)" % (os.path.relpath(self.page, SOURCE_DIR), self.line, self.lang or "no language")


def read_blocks(page):
    """The fenced blocks of a Markdown page, with their indentation removed."""
    blocks, lines, index = [], open(page, encoding="utf-8").read().split("\n"), 0
    while index < len(lines):
        match = FENCE.match(lines[index])
        if not match:
            index += 1
            continue
        indent, fence, info = len(match.group(1)), match.group(2), match.group(3).strip()
        start, body, index = index + 1, [], index + 1
        while index < len(lines) and lines[index].strip() != fence:
            body.append(lines[index][indent:] if lines[index][:indent].strip() == "" else lines[index])
            index += 1
        if index == len(lines):
            raise SystemExit("run_examples: %s:%d: a code block that is never closed" % (page, start))
        blocks.append(Block(page, start, info, "\n".join(body) + "\n"))
        index += 1
    return blocks


def pages(only):
    if only:
        return [os.path.realpath(path) for path in only]
    docs = os.path.join(SOURCE_DIR, "docs")
    return [os.path.join(SOURCE_DIR, "README.md")] + sorted(
        os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))


def classify(all_blocks):
    """The runnable blocks with their outputs attached, and the errors."""
    runnable, errors, previous = [], [], None
    for block in all_blocks:
        if "no-run" in block.tags:
            previous = None
        elif "output" in block.tags:
            if previous is None or previous.output is not None or previous.page != block.page:
                errors.append("%s: an output block that follows no runnable block" % block.where())
            else:
                previous.output = block.text
            previous = None
        elif block.lang in RUNNABLE:
            if block.tags:
                errors.append("%s: unknown tags %s" % (block.where(), " ".join(block.tags)))
            runnable.append(block)
            previous = block
        else:
            errors.append("%s: not a language the runner knows (%s); mark a block that is only shown "
                          "with no-run, as in ```%s no-run" % (block.where(), ", ".join(RUNNABLE),
                                                              block.lang or "text"))
            previous = None
    return runnable, errors


def matches(expected, actual):
    """Whether `actual` is `expected`, where "..." stands for any text in a
    line and a line of just "..." for any number of lines."""
    pattern = ""
    for line in expected.rstrip("\n").split("\n"):
        if line == "...":
            pattern += r"(?:[^\n]*\n)*?"
        else:
            pattern += ".*".join(re.escape(part) for part in line.split("...")) + r"\n"
    return re.fullmatch(pattern, actual.rstrip("\n") + "\n", 0) is not None


def write_if_changed(path, text):
    if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)


def show(text):
    return "".join("    | %s\n" % line for line in text.rstrip("\n").split("\n"))


class Runner:
    def __init__(self, build_dir, work, python, node_package=None):
        self.build_dir, self.work, self.python = build_dir, work, python
        self.node_package = node_package
        self.elsewhere = []
        self._node_project = None
        self.library_dir = os.path.join(build_dir, "src")
        self.library = os.path.join(self.library_dir, "libtovrak3_math.so.1.0")
        self.failures, self.skipped, self.counter = [], [], 0
        self._package = None
        self._scratch = None

    def fail(self, block, why, detail=""):
        self.failures.append("%s: %s\n%s" % (block.where(), why, detail))

    def compare(self, block, actual):
        if block.output is not None and not matches(block.output, actual):
            self.fail(block, "prints something other than the page shows",
                      "  the page shows:\n%s  it printed:\n%s" % (show(block.output), show(actual)))

    def run(self, block, command, step="running", **kwargs):
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                timeout=300, **kwargs)
        if result.returncode != 0:
            self.fail(block, "%s failed: exit status %d" % (step, result.returncode),
                      "  stdout:\n%s  stderr:\n%s" % (show(result.stdout), show(result.stderr)))
            return None
        return result.stdout

    def new_dir(self, what):
        self.counter += 1
        path = os.path.join(self.work, "%s%d" % (what, self.counter))
        os.makedirs(path)
        return path

    # C: a whole program, or a fragment put into main().
    def run_c(self, block):
        folder = self.new_dir("c")
        text = block.text
        if not re.search(r"\bmain\s*\(", text):
            body = "".join("    " + line + "\n" for line in text.rstrip("\n").split("\n"))
            text = ("#include <stdint.h>\n#include <stdio.h>\n#include <string.h>\n\n#include <tovrak3_math.h>\n\n"
                    "int main(void)\n{\n%s    return 0;\n}\n" % body)
        source = os.path.join(folder, "example.c")
        with open(source, "w", encoding="utf-8") as out:
            out.write(text)
        program = os.path.join(folder, "example")
        compiled = self.run(block, [os.environ.get("CC", "cc"), "-std=c11", "-Wall", "-Wextra", "-Werror",
                                    "-I" + os.path.join(SOURCE_DIR, "include"), source, "-L" + self.library_dir,
                                    "-ltovrak3_math", "-Wl,-rpath," + self.library_dir, "-o", program], "compiling")
        if compiled is not None:
            printed = self.run(block, [program], cwd=folder)
            if printed is not None:
                self.compare(block, printed)

    # Python: the package of this tree with the library and loops just built.
    def package(self):
        if self._package is None:
            root = os.path.join(self.work, "python")
            target = os.path.join(root, "tovrak3_math")
            shutil.copytree(os.path.join(SOURCE_DIR, "python", "tovrak3_math"), target,
                            ignore=shutil.ignore_patterns("__pycache__"))
            shutil.copyfile(os.path.join(SOURCE_DIR, "tools", "crc_stamp.py"), os.path.join(target, "_crc_stamp.py"))
            shutil.copyfile(self.library, os.path.join(target, "libtovrak3_math.so.1"))
            loops = os.path.join(self.build_dir, "python", "loops", "libtovrak3_math_loops.so")
            if os.path.exists(loops):
                shutil.copyfile(loops, os.path.join(target, "libtovrak3_math_loops.so"))
            self._package = root
        return self._package

    def python_environment(self):
        environment = dict(os.environ, PYTHONPATH=self.package(), PYTHONDONTWRITEBYTECODE="1")
        environment.pop("TOVRAK3_MATH_LIBRARY", None)
        return environment

    def run_python(self, block):
        folder = self.new_dir("python")
        script = os.path.join(folder, "example.py")
        with open(script, "w", encoding="utf-8") as out:
            out.write(block.text)
        printed = self.run(block, [self.python, script], cwd=folder, env=self.python_environment())
        if printed is not None:
            self.compare(block, printed)

    # Pascal: a whole program, compiled with fpc against the unit.
    def run_pascal(self, block):
        fpc = shutil.which("fpc")
        if not fpc:
            self.skipped.append("%s: fpc not found" % block.where())
            return
        folder = self.new_dir("pascal")
        source = os.path.join(folder, "example.pas")
        with open(source, "w", encoding="utf-8") as out:
            out.write(block.text)
        compiled = self.run(block, [fpc, "-v0", "-Sew", "-vew", "-Fu" + os.path.join(SOURCE_DIR, "pascal"),
                                    "-FU" + folder, "-FE" + folder, "-Fl" + self.library_dir, source], "compiling")
        if compiled is not None:
            environment = dict(os.environ, LD_LIBRARY_PATH=self.library_dir)
            printed = self.run(block, [os.path.join(folder, "example")], cwd=folder, env=environment)
            if printed is not None:
                self.compare(block, printed)

    # JavaScript: an ES module in an empty project with the npm package
    # installed from its .tgz, as a user installs it.
    def node_project(self, block):
        if self._node_project is None:
            folder = os.path.join(self.work, "node")
            os.makedirs(folder)
            with open(os.path.join(folder, "package.json"), "w", encoding="utf-8") as out:
                out.write('{"name": "examples", "private": true, "type": "module"}\n')
            installed = self.run(block, ["npm", "install", "--no-audit", "--no-fund", "--offline", "--no-save",
                                         self.node_package], "installing the npm package", cwd=folder)
            self._node_project = folder if installed is not None else False
        return self._node_project

    def run_node(self, block):
        if self.node_package is None:
            self.elsewhere.append("%s: no npm package given (--node-package)" % block.where())
            return
        folder = self.node_project(block)
        if not folder:
            return
        self.counter += 1
        script = os.path.join(folder, "example%d.mjs" % self.counter)
        with open(script, "w", encoding="utf-8") as out:
            out.write(block.text)
        printed = self.run(block, ["node", script], cwd=folder)
        if printed is not None:
            self.compare(block, printed)

    # Shell sessions: "$ command" lines and what they print.
    def scratch(self):
        """A folder that links to the source tree's top-level entries, with
        the commands the pages use that the runner provides itself."""
        if self._scratch is None:
            folder = os.path.join(self.work, "console")
            os.makedirs(os.path.join(folder, ".bin"))
            for name in os.listdir(SOURCE_DIR):
                if name not in ("dev", ".git"):
                    os.symlink(os.path.join(SOURCE_DIR, name), os.path.join(folder, name))
            station = os.path.join(self.build_dir, "src", "test_station")
            with open(os.path.join(folder, "dev"), "w") as out:
                out.write('#!/bin/sh\n# ./dev example without the build: the station just built.\n'
                          'if [ "$1" != example ]; then echo "only ./dev example runs here" >&2; exit 2; fi\n'
                          'shift\nexec "%s" "$@"\n' % station)
            command_line = os.path.join(folder, ".bin", "tovrak3-math")
            with open(command_line, "w") as out:
                out.write('#!/bin/sh\nexec "%s" "$@"\n' % os.path.join(self.build_dir, "cli", "tovrak3-math"))
            for path in (os.path.join(folder, "dev"), command_line):
                os.chmod(path, 0o755)
            self._scratch = folder
        return self._scratch

    def run_console(self, block):
        commands, expected = [], []
        for line in block.text.rstrip("\n").split("\n"):
            if line.startswith("$ "):
                commands.append(line[2:])
                expected.append("")
            elif not commands:
                self.fail(block, "a console block must start with a '$ ' command")
                return
            else:
                expected[-1] += line + "\n"
        folder = self.scratch()
        script = "".join('printf "\\n%s\\n"\n%s\nprintf "\\n%s %%d\\n" "$?"\n' % (MARKER, command, MARKER)
                         for command in commands)
        environment = self.python_environment()
        environment["PATH"] = os.path.join(folder, ".bin") + os.pathsep + environment["PATH"]
        result = subprocess.run(["bash", "-c", script], cwd=folder, env=environment, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=300)
        parts = result.stdout.split("\n" + MARKER + "\n")[1:]
        if len(parts) != len(commands):
            self.fail(block, "the session ended early", show(result.stdout))
            return
        for command, want, part in zip(commands, expected, parts):
            printed, _, status = part.rpartition("\n" + MARKER + " ")
            if status.strip() != "0":
                self.fail(block, "`%s` exited with status %s" % (command, status.strip()), show(printed))
            elif not matches(want, printed.lstrip("\n") if want else printed.strip("\n")):
                self.fail(block, "`%s` printed something other than the page shows" % command,
                          "  the page shows:\n%s  it printed:\n%s" % (show(want), show(printed)))

    # C#: every block a method of one console program, built once.
    def run_csharp(self, blocks):
        if not blocks:
            return
        dotnet = shutil.which("dotnet")
        if not dotnet:
            self.skipped.extend("%s: dotnet not found" % block.where() for block in blocks)
            return
        # In the build tree, so that a second run builds only what changed.
        folder = os.path.join(self.build_dir, "tests", "docs", "csharp")
        os.makedirs(folder, exist_ok=True)
        usings, methods, calls = set(), [], []
        for number, block in enumerate(blocks):
            body = []
            for line in block.text.rstrip("\n").split("\n"):
                if re.match(r"^using [\w.]+;$", line):
                    usings.add(line)
                else:
                    body.append("        " + line)
            methods.append("    // %s\n    static void Example%d()\n    {\n%s\n    }\n"
                           % (block.where(), number, "\n".join(body)))
            calls.append('        Console.WriteLine("%s");\n        Example%d();\n' % (MARKER, number))
        program = ("using System;\n%s\n\nstatic class Examples\n{\n%s\n    static void Main()\n    {\n%s    }\n}\n"
                   % ("\n".join(sorted(usings)), "\n".join(methods), "".join(calls)))
        write_if_changed(os.path.join(folder, "Program.cs"), program)
        binding = os.path.join(SOURCE_DIR, "dotnet", "Tovrak3Math", "Tovrak3Math.csproj")
        project = ('<Project Sdk="Microsoft.NET.Sdk">\n  <PropertyGroup>\n'
                   '    <OutputType>Exe</OutputType>\n    <TargetFramework>net10.0</TargetFramework>\n'
                   '    <Nullable>enable</Nullable>\n    <TreatWarningsAsErrors>true</TreatWarningsAsErrors>\n'
                   '  </PropertyGroup>\n  <ItemGroup>\n'
                   '    <ProjectReference Include="%s" SetTargetFramework="TargetFramework=net8.0" />\n'
                   '  </ItemGroup>\n</Project>\n' % binding)
        write_if_changed(os.path.join(folder, "Examples.csproj"), project)
        environment = dict(os.environ, DOTNET_CLI_HOME=os.path.join(self.build_dir, "tests", "dotnet", "home"),
                           NUGET_PACKAGES=os.path.join(self.build_dir, "tests", "dotnet", "packages"),
                           DOTNET_CLI_TELEMETRY_OPTOUT="1", DOTNET_NOLOGO="1", DOTNET_SKIP_FIRST_TIME_EXPERIENCE="1",
                           MSBUILDDISABLENODEREUSE="1", DOTNET_CLI_USE_MSBUILD_SERVER="0")
        output = os.path.join(folder, "out")
        built = self.run(blocks[0], [dotnet, "build", folder, "-c", "Release", "--disable-build-servers", "--nologo",
                                     "-v", "quiet", "-o", output, "-p:ArtifactsPath=" + os.path.join(folder, "artifacts")],
                         "building the C# examples", env=environment)
        if built is None:
            return
        shutil.copyfile(self.library, os.path.join(output, "libtovrak3_math.so"))
        printed = self.run(blocks[0], [dotnet, os.path.join(output, "Examples.dll")], env=environment)
        if printed is None:
            return
        for block, part in zip(blocks, printed.split(MARKER + "\n")[1:]):
            self.compare(block, part)


def main():
    parser = argparse.ArgumentParser(description="Runs the code examples of README.md and docs/*.md.")
    parser.add_argument("--build-dir", required=True, help="the release preset's build tree (build/release)")
    parser.add_argument("--python", default="/usr/bin/python3", help="the Python with numpy for the examples")
    parser.add_argument("--only", action="append", help="one page instead of all (may be repeated)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder and print its path")
    parser.add_argument("--require-all", action="store_true",
                        help="fail instead of skipping a language whose tool is missing "
                             "(also TOVRAK3_MATH_DOCS_REQUIRE_ALL=1)")
    parser.add_argument("--node-package", help="the npm package's .tgz, for the JavaScript examples")
    arguments = parser.parse_args()
    build_dir = os.path.realpath(arguments.build_dir)
    if not os.path.isfile(os.path.join(build_dir, "src", "libtovrak3_math.so.1.0")):
        print("run_examples: %s holds no built library (src/libtovrak3_math.so.1.0)" % build_dir, file=sys.stderr)
        return 2
    all_blocks = [block for page in pages(arguments.only) for block in read_blocks(page)]
    runnable, errors = classify(all_blocks)
    work = tempfile.mkdtemp(prefix="tovrak3-docs-")
    started = time.monotonic()
    node_package = os.path.realpath(arguments.node_package) if arguments.node_package else None
    runner = Runner(build_dir, work, arguments.python, node_package)
    runner.failures.extend(error + "\n" for error in errors)
    try:
        for block in runnable:
            if block.lang != "csharp":
                getattr(runner, "run_" + block.lang)(block)
        runner.run_csharp([block for block in runnable if block.lang == "csharp"])
    finally:
        if arguments.keep:
            print("scratch folder kept: %s" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    for line in runner.skipped:
        print("skipped: %s" % line)
    for line in runner.elsewhere:
        print("run by scripts/ci-wasm.sh: %s" % line)
    if (arguments.require_all or os.environ.get("TOVRAK3_MATH_DOCS_REQUIRE_ALL") == "1") and runner.skipped:
        runner.failures.append("a language was skipped, and --require-all asks for every one\n")
    counts = {}
    for block in runnable:
        counts[block.lang] = counts.get(block.lang, 0) + 1
    print("%d code blocks in %d pages: %s runnable (%s), %d shown only; %.0f s"
          % (len(all_blocks), len(pages(arguments.only)), len(runnable),
             ", ".join("%s %d" % item for item in sorted(counts.items())),
             sum("no-run" in block.tags for block in all_blocks), time.monotonic() - started))
    if runner.failures:
        print("\n%d example(s) failed:\n" % len(runner.failures), file=sys.stderr)
        for failure in runner.failures:
            print("FAIL " + failure, file=sys.stderr)
        return 1
    print("every example ran and printed what its page shows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
