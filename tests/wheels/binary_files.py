"""What a native file inside a wheel needs from the system it lands on.

ELF files (through readelf): the machine, the libraries they need and the
highest glibc symbol version they ask for. PE files (read here): the
machine and the DLLs they import.
"""
import re
import struct
import subprocess

# manylinux_2_17 (manylinux2014): glibc 2.17 at most, and only these
# libraries of the system.
MANYLINUX_GLIBC = (2, 17)
MANYLINUX_LIBRARIES = {"libc.so.6", "libm.so.6", "libdl.so.2", "libpthread.so.0",
                       "ld-linux-x86-64.so.2", "ld-linux-aarch64.so.1"}
ELF_MACHINES = {62: "x86_64", 183: "aarch64"}
PE_MACHINES = {0x14C: "win32", 0x8664: "win_amd64"}


def readelf(option, path):
    return subprocess.run(["readelf", "-W", option, path], check=True, capture_output=True, text=True).stdout


def elf_machine(path):
    with open(path, "rb") as f:
        header = f.read(20)
    if header[:4] != b"\x7fELF":
        raise ValueError("%s is not an ELF file" % path)
    return ELF_MACHINES.get(struct.unpack_from("<H" if header[5] == 1 else ">H", header, 18)[0], "other")


def elf_needed(path):
    return set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", readelf("--dynamic", path)))


def elf_glibc_versions(path):
    """Every GLIBC_x.y version the file's symbols ask for."""
    versions = re.findall(r"Name: GLIBC_([0-9.]+)", readelf("--version-info", path))
    return {tuple(int(part) for part in version.split(".")) for version in versions}


def manylinux_problems(path):
    """Why the ELF file at `path` breaks manylinux_2_17; empty when it does not."""
    problems = []
    too_new = sorted(v for v in elf_glibc_versions(path) if v > MANYLINUX_GLIBC)
    if too_new:
        problems.append("needs glibc %s" % ", ".join("GLIBC_" + ".".join(map(str, v)) for v in too_new))
    beyond = sorted(elf_needed(path) - MANYLINUX_LIBRARIES)
    if beyond:
        problems.append("needs %s" % ", ".join(beyond))
    return problems


def pe_machine_and_imports(path):
    """(wheel platform of the machine, [names of the imported DLLs])."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"MZ":
        raise ValueError("%s is not a PE file" % path)
    coff = struct.unpack_from("<I", data, 0x3C)[0] + 4
    if data[coff - 4:coff] != b"PE\0\0":
        raise ValueError("%s has no PE header" % path)
    machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, coff)
    optional = coff + 20
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    import_rva = struct.unpack_from("<I", data, directories + 8)[0]
    section_table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            _, size, address, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, section_table + 40 * i)
            if address <= rva < address + max(size, raw_size):
                return rva - address + raw_offset
        raise ValueError("%s: address %#x lies in no section" % (path, rva))

    imports = []
    if import_rva:
        descriptor = offset(import_rva)
        while True:
            fields = struct.unpack_from("<IIIII", data, descriptor)
            if not any(fields):
                break
            name = offset(fields[3])
            imports.append(data[name:data.index(b"\0", name)].decode("ascii"))
            descriptor += 20
    return PE_MACHINES.get(machine, "other"), imports
