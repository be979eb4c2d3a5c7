#!/usr/bin/env python3
"""Writes the seed archives of the archive-reading fuzzer beside this script,
with Python's own zip, tar and compression modules. Each seed is one byte (the
block size choice) and the archive's bytes."""
import bz2, gzip, io, lzma, os, tarfile, zipfile

here = os.path.dirname(os.path.abspath(__file__))
files = b"A.ZIP  first list\r\nB.ZIP  more\r\n"
other = b"C.ZIP  second list\r\n"
binary = b"MZ\x90\x00\x03\x00" + b"\x00" * 40


def seed(name, data):
    with open(os.path.join(here, name), "wb") as out:
        out.write(b"\x10" + data)


def zip_of(compression, members):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for member, data in members:
            archive.writestr(member, data)
    return buffer.getvalue()


def tar_of(mode, members):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode=mode) as archive:
        for member, data in members:
            info = tarfile.TarInfo(member)
            info.size = len(data)
            info.mtime = 631152000
            archive.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


members = [("FILES.BBS", files), ("BIN.EXE", binary), ("sub/other.lst", other)]
seed("deflate.zip", zip_of(zipfile.ZIP_DEFLATED, members))
seed("stored.zip", zip_of(zipfile.ZIP_STORED, members))
seed("bzip2.zip", zip_of(zipfile.ZIP_BZIP2, members))
seed("empty.zip", zip_of(zipfile.ZIP_STORED, []))
seed("lists.tar", tar_of("w", members))
seed("lists.tgz", tar_of("w:gz", members))
seed("files.gz", gzip.compress(files, mtime=0))
seed("files.bz2", bz2.compress(files))
seed("files.xz", lzma.compress(files))
seed("plain.txt", files)
