#!/usr/bin/env python3
"""Packs an npm package folder into NAME-VERSION.tgz, as `npm pack` lays it
out (every file under package/), with the same bytes on every machine:

    pack_npm_package.py PACKAGE_FOLDER OUTDIR

Entries are sorted, with one fixed time (npm's own, 1985-10-26 08:15 UTC),
mode 644 and no owner; gzip records no name and no time. Written without
npm: the bytes of `npm pack` depend on the npm version, and Debian 12's
nodejs has no npm. Prints the file's path. The file appears whole or not
at all (a temporary beside it, renamed).
"""
import gzip
import io
import json
import os
import sys
import tarfile
import tempfile

NPM_FIXED_TIME = 499162500  # 1985-10-26T08:15:00Z


def package_file_name(folder):
    with open(os.path.join(folder, "package.json"), encoding="utf-8") as file:
        manifest = json.load(file)
    name, version = manifest.get("name"), manifest.get("version")
    if not isinstance(name, str) or not isinstance(version, str) or not name or not version:
        raise ValueError("package.json names no package name and version")
    return "%s-%s.tgz" % (name.lstrip("@").replace("/", "-"), version)


def tar_bytes(folder):
    paths = []
    for root, directories, files in os.walk(folder):
        directories.sort()
        paths += [os.path.relpath(os.path.join(root, name), folder) for name in files]
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for path in sorted(paths):
            with open(os.path.join(folder, path), "rb") as file:
                data = file.read()
            info = tarfile.TarInfo("package/" + path.replace(os.sep, "/"))
            info.size, info.mtime, info.mode = len(data), NPM_FIXED_TIME, 0o644
            tar.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


def main(argv):
    if len(argv) != 3:
        print("usage: pack_npm_package.py PACKAGE_FOLDER OUTDIR", file=sys.stderr)
        return 2
    folder, outdir = argv[1], argv[2]
    try:
        name = package_file_name(folder)
        # GzipFile, not gzip.compress: newer Pythons let zlib write that
        # header, with another operating-system byte.
        buffer = io.BytesIO()
        with gzip.GzipFile(filename="", mode="wb", fileobj=buffer, compresslevel=9, mtime=0) as stream:
            stream.write(tar_bytes(folder))
        packed = buffer.getvalue()
        target = os.path.join(outdir, name)
        handle, temporary = tempfile.mkstemp(prefix="." + name + ".", dir=outdir)
        try:
            with os.fdopen(handle, "wb") as file:
                file.write(packed)
            os.chmod(temporary, 0o644)
            os.replace(temporary, target)
        except BaseException:
            os.unlink(temporary)
            raise
    except (OSError, ValueError) as error:
        print("pack_npm_package: %s" % error, file=sys.stderr)
        return 1
    print(target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
