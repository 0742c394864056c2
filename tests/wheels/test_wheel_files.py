"""The Python release files as pip and the systems they land on meet them.

    TOVRAK3_MATH_RELEASE_FILES=build/release-files python3 -m pytest tests/wheels

Each wheel: its tags (file name and WHEEL), not pure, exactly the library
file of its platform byte for byte as the release holds it plus the array
loops and the tovrak3-math program, every ELF file within manylinux_2_17
(the program: within what the build machine's C and C++ runtime give, see
PROGRAM_GLIBC) and every PE file importing only KERNEL32, msvcrt and the
library DLL; the program loads the library, it never links it. The sdist: its name and what it holds.
The checks themselves are tried on files made to break them.
"""
import email.parser
import os
import shutil
import subprocess
import sys
import tarfile
import zipfile

import pytest

from binary_files import (MANYLINUX_LIBRARIES, elf_glibc_versions, elf_machine, elf_needed, manylinux_problems,
                          pe_machine_and_imports)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import crc_stamp  # noqa: E402

PREFIX = "tovrak3_math-1.0-py3-none-"
# wheel platform tag: (library in the release folder, library name in the
# package, loops name, processor, required in every release)
WHEELS = {
    "manylinux_2_17_x86_64.manylinux2014_x86_64":
        ("linux-amd64/libtovrak3_math.so.1.0", "libtovrak3_math.so.1", "libtovrak3_math_loops.so", "x86_64", True),
    "win32": ("win32/tovrak3_math.dll", "tovrak3_math.dll", "tovrak3_math_loops.dll", "win32", True),
    "win_amd64": ("win64/tovrak3_math.dll", "tovrak3_math.dll", "tovrak3_math_loops.dll", "win_amd64", True),
    "manylinux_2_17_aarch64.manylinux2014_aarch64":
        ("linux-arm64/libtovrak3_math.so.1.0", "libtovrak3_math.so.1", "libtovrak3_math_loops.so", "aarch64", False),
}
PE_IMPORTS_ALLOWED = {"kernel32.dll", "msvcrt.dll", "tovrak3_math.dll"}
# The program is built on the release machine (Debian 12) and asks for its C
# library and C++ runtime: glibc 2.34 and libstdc++ of GCC 11 or later, more
# than the manylinux_2_17 tag promises for the library and the loops.
PROGRAM_GLIBC = (2, 34)
PROGRAM_LIBRARIES = MANYLINUX_LIBRARIES | {"libstdc++.so.6", "libgcc_s.so.1"}
SDIST = "tovrak3_math-1.0.tar.gz"


@pytest.fixture(scope="module")
def release():
    folder = os.environ.get("TOVRAK3_MATH_RELEASE_FILES")
    if not folder:
        pytest.skip("TOVRAK3_MATH_RELEASE_FILES names no release folder")
    return folder


@pytest.fixture(params=WHEELS, scope="module")
def wheel(request, release, tmp_path_factory):
    """(platform tag, wheel path, folder it is unpacked into)."""
    platform = request.param
    path = os.path.join(release, PREFIX + platform + ".whl")
    if not os.path.exists(path):
        if WHEELS[platform][4]:
            pytest.fail("the release lacks %s" % os.path.basename(path))
        pytest.skip("no %s wheel in this release" % platform)
    unpacked = tmp_path_factory.mktemp(platform)
    with zipfile.ZipFile(path) as archive:
        archive.extractall(str(unpacked))
    return platform, path, str(unpacked)


def native_files(unpacked):
    found = []
    for folder, _, names in os.walk(unpacked):
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                magic = f.read(4)
            if magic == b"\x7fELF" or magic[:2] == b"MZ":
                found.append(os.path.join(folder, name))
    return sorted(found)


def test_wheel_tags_say_any_python_3_one_platform(wheel):
    platform, _, unpacked = wheel
    with open(os.path.join(unpacked, "tovrak3_math-1.0.dist-info", "WHEEL")) as f:
        fields = email.parser.Parser().parse(f)
    assert fields["Root-Is-Purelib"] == "false"
    assert fields.get_all("Tag") == ["py3-none-" + tag for tag in platform.split(".")]
    with open(os.path.join(unpacked, "tovrak3_math-1.0.dist-info", "METADATA")) as f:
        metadata = email.parser.Parser().parse(f)
    assert metadata["Requires-Python"] == ">=3.9"
    # numpy only for arrays: the scalar checks install and run without it.
    numpy = [r.translate({ord(c): None for c in " ()"}).replace('"', "'")
             for r in metadata.get_all("Requires-Dist") if r.startswith("numpy")]
    assert "numpy>=1.19;extra=='arrays'" in numpy and all(";extra==" in r for r in numpy)
    # Everything in the package folder itself: no .data/ scheme folders.
    assert sorted(os.listdir(unpacked)) == ["tovrak3_math", "tovrak3_math-1.0.dist-info"]


def program_name(platform):
    return "tovrak3-math" if platform.startswith("manylinux") else "tovrak3-math.exe"


def test_wheel_holds_the_release_library_the_loops_and_the_program(wheel, release):
    platform, path, unpacked = wheel
    library, library_name, loops_name, _, _ = WHEELS[platform]
    package = os.path.join(unpacked, "tovrak3_math")
    names = (library_name, loops_name, program_name(platform))
    assert native_files(unpacked) == sorted(os.path.join(package, name) for name in names)
    with zipfile.ZipFile(path) as archive:
        mode = archive.getinfo("tovrak3_math/" + program_name(platform)).external_attr >> 16
    assert mode & 0o111 == 0o111, "the program is not executable once installed"
    with open(os.path.join(release, library), "rb") as f, open(os.path.join(package, library_name), "rb") as g:
        assert f.read() == g.read(), "the wheel's library file is not the release's"
    crc_stamp.verify(os.path.join(package, library_name))


def test_every_native_file_fits_the_platform_tag(wheel):
    platform, _, unpacked = wheel
    processor = WHEELS[platform][3]
    for path in native_files(unpacked):
        name = os.path.relpath(path, unpacked)
        if platform.startswith("manylinux") and os.path.basename(path) == program_name(platform):
            assert elf_machine(path) == processor, name
            assert max(elf_glibc_versions(path)) <= PROGRAM_GLIBC, name
            assert elf_needed(path) <= PROGRAM_LIBRARIES, name
        elif platform.startswith("manylinux"):
            assert elf_machine(path) == processor, name
            assert manylinux_problems(path) == [], name
        else:
            machine, imports = pe_machine_and_imports(path)
            assert machine == processor, name
            assert {dll.lower() for dll in imports} <= PE_IMPORTS_ALLOWED, (name, imports)
            assert "kernel32.dll" in {dll.lower() for dll in imports}, name


@pytest.mark.parametrize("which", ["loops", "program"])
def test_loops_and_program_do_not_import_the_library(wheel, which):
    """The loops call whichever library file the package loaded, through the
    addresses they are given, and the program loads the file it names: they
    must not bind one of their own."""
    platform, _, unpacked = wheel
    name = WHEELS[platform][2] if which == "loops" else program_name(platform)
    path = os.path.join(unpacked, "tovrak3_math", name)
    if platform.startswith("manylinux"):
        assert not any("tovrak3_math" in needed for needed in elf_needed(path))
    else:
        assert "tovrak3_math.dll" not in {dll.lower() for dll in pe_machine_and_imports(path)[1]}


def test_sdist_holds_what_pip_builds_from(release):
    path = os.path.join(release, SDIST)
    assert os.path.exists(path), "the release lacks %s" % SDIST
    with tarfile.open(path) as archive:
        names = set(archive.getnames())
    top = "tovrak3_math-1.0/"
    for needed in ("PKG-INFO", "setup.py", "pyproject.toml", "CMakeLists.txt", "include/tovrak3_math.h",
                   "src/CMakeLists.txt", "python/loops/array_loops.c", "python/tovrak3_math/__init__.py",
                   "tools/crc_stamp.py", "LICENSE", "case_table/shared_cases.txt", "case_table/table_file.cpp"):
        assert top + needed in names
    assert not [name for name in names if name.startswith(top + "build/") or name.endswith((".so", ".dll", ".whl"))]
    # The program's qualify is built from case_table/; nothing shipped comes from the tests.
    assert not [name for name in names if name.startswith(top + "tests/")]


# The checks on files made to break them.
def compile_shared(tmp_path, source, *options):
    compiler = shutil.which("gcc") or shutil.which("cc")
    if compiler is None:
        pytest.skip("no C compiler to make a test file")
    (tmp_path / "probe.c").write_text(source)
    output = str(tmp_path / "probe.so")
    subprocess.run([compiler, "-shared", "-fPIC", "-o", output, str(tmp_path / "probe.c")] + list(options), check=True)
    return output


def test_manylinux_check_refuses_newer_glibc_and_other_libraries(tmp_path):
    probe = compile_shared(tmp_path, "#include <sys/random.h>\nint probe(void *b) { return (int)getrandom(b, 4, 0); }\n",
                           "-Wl,--no-as-needed", "-lstdc++")
    problems = manylinux_problems(probe)
    assert any("GLIBC_2.25" in problem for problem in problems), problems
    assert any("libstdc++.so.6" in problem for problem in problems), problems


def test_manylinux_check_passes_a_file_of_old_symbols(tmp_path):
    probe = compile_shared(tmp_path, "#include <string.h>\nvoid probe(char *b, int n) { memset(b, 0, n); }\n",
                           "-Wl,--no-as-needed", "-lm")
    assert manylinux_problems(probe) == []
