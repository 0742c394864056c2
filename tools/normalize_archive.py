#!/usr/bin/env python3
"""Rewrites a release archive so that its bytes depend on its contents only.

    normalize_archive.py EPOCH ARCHIVE...

For .zip, .nupkg (a NuGet package, a ZIP file), .tar.gz and .deb (an ar
archive of debian-binary and gzip'ed tar files): members sorted by name, every time stamp set to EPOCH (seconds since
1970, the commit's time; ZIP cannot go below 1980), owner root (0), modes
0755 for directories and executables and 0644 for other files, gzip headers
without name or time. The contents stay as they are. An archive is replaced
atomically; on any failure it stays as it was, with a one-line message and
exit status 1.
"""
import gzip
import io
import sys
import tarfile
import time
import zipfile

from crc_stamp import StampError, write_atomically


class ArchiveError(Exception):
    pass


def normal_mode(mode, is_directory):
    return 0o755 if is_directory or mode & 0o111 else 0o644


def gzip_bytes(data):
    out = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=out, compresslevel=9, mtime=0) as f:
        f.write(data)
    return out.getvalue()


def normalize_tar(data, epoch):
    """A tar file's bytes, normalized, uncompressed."""
    out = io.BytesIO()
    with tarfile.open(fileobj=io.BytesIO(data)) as source, \
            tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT) as target:
        for member in sorted(source.getmembers(), key=lambda m: m.name):
            if not (member.isfile() or member.isdir() or member.issym()):
                raise ArchiveError("member %s is neither file, directory nor symbolic link" % member.name)
            member.mtime = epoch
            member.uid = member.gid = 0
            member.uname = member.gname = "root"
            member.mode = normal_mode(member.mode, member.isdir()) if not member.issym() else 0o777
            member.pax_headers = {}
            target.addfile(member, source.extractfile(member) if member.isfile() else None)
    return out.getvalue()


def normalize_zip(data, epoch):
    date_time = time.gmtime(max(epoch, 315532800))[:6]  # 1980-01-01, the format's first day
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as source, zipfile.ZipFile(out, "w") as target:
        for info in sorted(source.infolist(), key=lambda i: i.filename):
            normalized = zipfile.ZipInfo(info.filename, date_time)
            normalized.create_system = 3  # Unix: the modes below are read
            is_directory = info.is_dir()
            normalized.external_attr = ((0o040000 if is_directory else 0o100000)
                                        | normal_mode(info.external_attr >> 16, is_directory)) << 16
            if is_directory:
                normalized.external_attr |= 0x10  # MS-DOS directory attribute
                target.writestr(normalized, b"")
            else:
                normalized.compress_type = zipfile.ZIP_DEFLATED
                target.writestr(normalized, source.read(info), compresslevel=9)
    return out.getvalue()


def ar_members(data):
    if not data.startswith(b"!<arch>\n"):
        raise ArchiveError("is not an ar archive")
    offset, members = 8, []
    while offset < len(data):
        header = data[offset:offset + 60]
        if len(header) < 60 or header[58:60] != b"`\n":
            raise ArchiveError("has a damaged ar header at byte %d" % offset)
        name = header[:16].decode("ascii").rstrip().rstrip("/")
        size = int(header[48:58].decode("ascii"))
        members.append((name, data[offset + 60:offset + 60 + size]))
        offset += 60 + size + (size & 1)
    return members


def normalize_deb(data, epoch):
    out = io.BytesIO()
    out.write(b"!<arch>\n")
    for name, content in ar_members(data):  # dpkg wants their order as it is
        if name.endswith(".tar.gz"):
            content = gzip_bytes(normalize_tar(gzip.decompress(content), epoch))
        elif name != "debian-binary":
            raise ArchiveError("holds %s: only gzip'ed tar members are supported" % name)
        header = "%-16s%-12d%-6d%-6d%-8o%-10d`\n" % (name, epoch, 0, 0, 0o100644, len(content))
        out.write(header.encode("ascii"))
        out.write(content)
        if len(content) & 1:
            out.write(b"\n")
    return out.getvalue()


def normalize(path, epoch):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise ArchiveError("cannot be read: %s" % (e.strerror or e))
    try:
        if path.endswith((".zip", ".nupkg")):
            result = normalize_zip(data, epoch)
        elif path.endswith(".tar.gz"):
            result = gzip_bytes(normalize_tar(gzip.decompress(data), epoch))
        elif path.endswith(".deb"):
            result = normalize_deb(data, epoch)
        else:
            raise ArchiveError("is not a .zip, .nupkg, .tar.gz or .deb")
    except (zipfile.BadZipFile, tarfile.TarError, OSError, EOFError, ValueError) as e:
        raise ArchiveError("is damaged: %s" % e)
    try:
        write_atomically(path, result)
    except StampError as e:
        raise ArchiveError(str(e))

def main(argv):
    if len(argv) < 3 or not argv[1].isdigit():
        sys.stderr.write("usage: normalize_archive.py EPOCH ARCHIVE...\n")
        return 2
    epoch = int(argv[1])
    for path in argv[2:]:
        try:
            normalize(path, epoch)
        except ArchiveError as e:
            sys.stderr.write("normalize_archive: %s: %s\n" % (path, e))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
