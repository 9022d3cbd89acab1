#!/usr/bin/env python3
"""Writes the zip fixtures of tests/ZipMembersTest.cpp into this folder, and
seed zips for the fuzz target into fuzz/corpus/FuzzZipMembers/.

Ordinary archives are written by Python's zipfile and by Info-ZIP's zip
(package zip, for the extra fields and data descriptors it writes); the
faulty ones by the small writer below, which sets every header field by
hand. Run it again after changing a fixture; the bytes are the same each
time except those of Info-ZIP's, which hold the writer's user.
"""

import bz2
import os
import random
import shutil
import struct
import subprocess
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
SEEDS = os.path.join(ROOT, "fuzz", "corpus", "FuzzZipMembers")

DATE_TIME = (2024, 3, 1, 10, 11, 12)
DOS_TIME = (10 << 11) | (11 << 5) | (12 // 2)
DOS_DATE = ((2024 - 1980) << 9) | (3 << 5) | 1

STORED, DEFLATED, DEFLATE64, BZIP2, AES = 0, 8, 9, 12, 99
FLAG_ENCRYPTED, FLAG_DESCRIPTOR, FLAG_UTF8 = 0x1, 0x8, 0x800

MiB = 1 << 20

WAYPOINTS = (
    b'<?xml version="1.0" encoding="utf-8"?>\r\n'
    b'<gpx xmlns="http://www.topografix.com/GPX/1/0" version="1.0" creator="Groundspeak Pocket Query">\r\n'
    b'  <name>Waypoints for Cache Listings Generated from Geocaching.com</name>\r\n'
    b'  <wpt lat="47.5" lon="8.25">\r\n'
    b'    <name>PK0001</name>\r\n'
    b'    <desc>Parking Area</desc>\r\n'
    b'    <sym>Parking Area</sym>\r\n'
    b'    <type>Waypoint|Parking Area</type>\r\n'
    b'  </wpt>\r\n'
    b'</gpx>\r\n'
)


def deflate(data, level=9):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def deflate_padded(data, pads):
    """data deflated, with pads empty stored blocks of 5 bytes each before the last block."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    out = c.compress(data) + c.flush(zlib.Z_SYNC_FLUSH)
    return out + b"\x00\x00\x00\xff\xff" * pads + c.flush(zlib.Z_FINISH)


def crc(data):
    return zlib.crc32(data) & 0xFFFFFFFF


# ----- ZipCrypto, the traditional PKWARE encryption -----

CRC_TABLE = []
for n in range(256):
    c = n
    for _ in range(8):
        c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
    CRC_TABLE.append(c)


class ZipCrypto:
    def __init__(self, password):
        self.keys = [0x12345678, 0x23456789, 0x34567890]
        for b in password:
            self.update(b)

    def update(self, b):
        k0, k1, k2 = self.keys
        k0 = (k0 >> 8) ^ CRC_TABLE[(k0 ^ b) & 0xFF]
        k1 = ((k1 + (k0 & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k2 = (k2 >> 8) ^ CRC_TABLE[(k2 ^ (k1 >> 24)) & 0xFF]
        self.keys = [k0, k1, k2]

    def encrypt(self, data):
        out = bytearray()
        for b in data:
            t = (self.keys[2] | 2) & 0xFFFF
            out.append(b ^ (((t * (t ^ 1)) >> 8) & 0xFF))
            self.update(b)
        return bytes(out)


def zipcrypto(packed, data_crc, password):
    # The 12-byte header before the data: 11 bytes of any value, then the
    # checksum's high byte, which a reader checks the password against.
    header = bytes(range(1, 12)) + bytes([data_crc >> 24])
    return ZipCrypto(password).encrypt(header + packed)


# ----- a writer that sets each field -----

class Member:
    def __init__(self, name, packed, method, data_crc, size, flags=0, extra=b"", comp_size=None):
        self.name = name.encode("utf-8") if isinstance(name, str) else name
        self.packed = packed
        self.method = method
        self.crc = data_crc
        self.size = size
        self.flags = flags
        self.extra = extra
        self.comp_size = len(packed) if comp_size is None else comp_size


def plain(name, data, method=DEFLATED):
    packed = deflate(data) if method == DEFLATED else data
    return Member(name, packed, method, crc(data), len(data))


def local_header(m):
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, m.flags, m.method, DOS_TIME, DOS_DATE,
                       m.crc, m.comp_size, m.size, len(m.name), len(m.extra)) + m.name + m.extra


def central_entry(m, offset):
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x031E, 20, m.flags, m.method, DOS_TIME,
                       DOS_DATE, m.crc, m.comp_size, m.size, len(m.name), len(m.extra), 0, 0, 0,
                       0o100644 << 16, offset) + m.name + m.extra


def end_of_directory(count, size, offset):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, size, offset, 0)


def archive(members):
    out = bytearray()
    offsets = []
    for m in members:
        offsets.append(len(out))
        out += local_header(m) + m.packed
    directory = b"".join(central_entry(m, at) for m, at in zip(members, offsets))
    return bytes(out) + directory + end_of_directory(len(members), len(directory), len(out))


def overlapping():
    """Two stored members whose packed bytes overlap: the second's are the
    first's local header and packed bytes, so each reads without fault, and
    their packed sizes add up to more than the archive."""
    data = b"<gpx>" + b"x" * 4000 + b"</gpx>"
    inner = Member("1234.gpx", data, STORED, crc(data), len(data))
    inner_bytes = local_header(inner) + data
    outer = Member("1234-wpts.gpx", inner_bytes, STORED, crc(inner_bytes), len(inner_bytes))
    head = local_header(outer)
    body = head + inner_bytes
    directory = central_entry(outer, 0) + central_entry(inner, len(head))
    return body + directory + end_of_directory(2, len(directory), len(body))


def exact_ratio(name, extra_byte):
    """A member of noise and zeros that unpacks to exactly 100 times its packed
    size (and one byte more with extra_byte), above the bomb check's floor."""
    noise = random.Random(7).randbytes(10000)
    for pads in range(200):
        zeros = 1000000
        for _ in range(20):
            packed = deflate_padded(noise + bytes(zeros), pads)
            want = 100 * len(packed) - len(noise)
            if want == zeros:
                break
            zeros = want
        data = noise + bytes(zeros + extra_byte)
        packed = deflate_padded(data, pads)
        if len(data) == 100 * len(packed) + extra_byte and len(data) > MiB:
            return Member(name, packed, DEFLATED, crc(data), len(data))
    raise SystemExit("no exact ratio found for " + name)


def faulty_members():
    gpx = b"<gpx>" + b"<wpt/>" * 500 + b"</gpx>"
    members = {}

    p = deflate(gpx)
    members["encrypted.gpx"] = Member("encrypted.gpx", zipcrypto(p, crc(gpx), b"secret"), DEFLATED,
                                      crc(gpx), len(gpx), flags=FLAG_ENCRYPTED)
    # WinZip's AES: method 99, the real method in its extra field.
    aes_extra = struct.pack("<HHH2sBH", 0x9901, 7, 2, b"AE", 3, DEFLATED)
    members["aes.gpx"] = Member("aes.gpx", bytes(range(16)) + p + bytes(10), AES, 0, len(gpx),
                                flags=FLAG_ENCRYPTED, extra=aes_extra)
    members["bzip2.gpx"] = Member("bzip2.gpx", bz2.compress(gpx), BZIP2, crc(gpx), len(gpx))
    members["deflate64.gpx"] = Member("deflate64.gpx", p, DEFLATE64, crc(gpx), len(gpx))

    # 2 GiB declared; packed, 4 MiB of zeros.
    zeros = bytes(4 * MiB)
    members["huge.gpx"] = Member("huge.gpx", deflate(zeros), DEFLATED, crc(zeros), 2048 * MiB)
    # 8 MiB of zeros, packed about 1,000 times.
    zeros = bytes(8 * MiB)
    members["dense.gpx"] = Member("dense.gpx", deflate(zeros), DEFLATED, crc(zeros), len(zeros))
    # Its directory says 1,000 bytes; it unpacks to 8 MiB.
    members["longer.gpx"] = Member("longer.gpx", deflate(zeros), DEFLATED, crc(zeros[:1000]), 1000)
    # Its directory says 5,000 bytes; it unpacks to 3,000 (with their checksum).
    members["shorter.gpx"] = Member("shorter.gpx", deflate(gpx[:3000]), DEFLATED, crc(gpx[:3000]), 5000)
    # Stored, one packed byte flipped.
    flipped = bytearray(gpx)
    flipped[1000] ^= 0x01
    members["flipped.gpx"] = Member("flipped.gpx", bytes(flipped), STORED, crc(gpx), len(gpx))
    # Deflated, the checksum of other bytes.
    members["checksum.gpx"] = Member("checksum.gpx", p, DEFLATED, crc(gpx) ^ 0x00010000, len(gpx))
    # Bytes that do not inflate (block type 3 is reserved).
    members["inflate.gpx"] = Member("inflate.gpx", b"\x07" + bytes(99), DEFLATED, crc(gpx), len(gpx))
    # Stored, its unpacked size other than its packed size.
    members["stored-size.gpx"] = Member("stored-size.gpx", gpx, STORED, crc(gpx), len(gpx) + 1)
    return members


def bound_members():
    floor = bytes(MiB)
    above = bytes(MiB + 1)
    return [
        Member("floor.gpx", deflate(floor), DEFLATED, crc(floor), len(floor)),
        Member("floor-and-1.gpx", deflate(above), DEFLATED, crc(above), len(above)),
        exact_ratio("ratio-100.gpx", 0),
        exact_ratio("ratio-100-and-1.gpx", 1),
    ]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def write_seed(name, data):
    os.makedirs(SEEDS, exist_ok=True)
    with open(os.path.join(SEEDS, "seed-" + name), "wb") as f:
        f.write(data)


class Unseekable:
    """An output that zipfile cannot seek in: it writes data descriptors."""

    def __init__(self):
        self.data = bytearray()

    def write(self, b):
        self.data += b
        return len(b)

    def flush(self):
        pass


def with_zipfile(entries, stream=False):
    """entries: (name, bytes or None for a folder, compress type)."""
    out = Unseekable() if stream else tempfile.SpooledTemporaryFile()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, kind in entries:
            info = zipfile.ZipInfo(name, DATE_TIME)
            if data is None:
                info.external_attr = 0o40755 << 16 | 0x10
                z.writestr(info, b"")
            else:
                info.compress_type = kind
                info.external_attr = 0o100644 << 16
                z.writestr(info, data, compresslevel=9 if kind == zipfile.ZIP_DEFLATED else None)
    if stream:
        return bytes(out.data)
    out.seek(0)
    return out.read()


def with_infozip(files, stream):
    """files: (name, bytes); zip -9 over them, into a file or into a pipe."""
    folder = tempfile.mkdtemp()
    try:
        for name, data in files:
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            os.utime(path, (1709287872, 1709287872))
        names = [name for name, _ in files]
        if stream:
            return subprocess.run(["zip", "-9", "-q", "-", *names], cwd=folder, check=True,
                                  stdout=subprocess.PIPE).stdout
        subprocess.run(["zip", "-9", "-q", "out.zip", *names], cwd=folder, check=True)
        with open(os.path.join(folder, "out.zip"), "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(folder)


def main():
    with open(os.path.join(HERE, "..", "pocket-query.gpx"), "rb") as f:
        caches = f.read()
    write("1234-wpts.gpx", WAYPOINTS)

    pocket_query = [
        ("1234.gpx", caches, zipfile.ZIP_DEFLATED),
        ("readme.txt", b"Pocket query 1234\r\n", zipfile.ZIP_DEFLATED),
        ("1234-wpts.gpx", WAYPOINTS, zipfile.ZIP_STORED),
        ("folder/", None, zipfile.ZIP_STORED),
        ("folder/5678.gpx", WAYPOINTS, zipfile.ZIP_DEFLATED),
        ("\u00c4lter.GPX", WAYPOINTS, zipfile.ZIP_DEFLATED),
        ("Z.Gpx", b"", zipfile.ZIP_STORED),
        ("1234.gpx.txt", b"not a gpx member", zipfile.ZIP_STORED),
    ]
    write("pocket-query.zip", with_zipfile(pocket_query))
    write("descriptors.zip", with_zipfile(pocket_query, stream=True))
    pair = [("1234.gpx", caches), ("1234-wpts.gpx", WAYPOINTS)]
    write("infozip.zip", with_infozip(pair, stream=False))
    write("infozip-stream.zip", with_infozip(pair, stream=True))
    write("empty.zip", with_zipfile([]))
    write("no-gpx.zip", with_zipfile([("readme.txt", b"no caches", zipfile.ZIP_DEFLATED),
                                      ("gpx/", None, zipfile.ZIP_STORED),
                                      ("gpx", b"x", zipfile.ZIP_STORED),
                                      ("1234.gpx.zip", b"x", zipfile.ZIP_STORED)]))
    write("overlap.zip", overlapping())

    faulty = faulty_members()
    plain_member = plain("1234-wpts.gpx", WAYPOINTS)
    write("faults.zip", archive([plain_member] + list(faulty.values())))
    write("bounds.zip", archive(bound_members()))

    # Checks of the fixtures against Python's own reader.
    with zipfile.ZipFile(os.path.join(HERE, "faults.zip")) as z:
        assert z.read("encrypted.gpx", pwd=b"secret").startswith(b"<gpx>")
    with zipfile.ZipFile(os.path.join(HERE, "bounds.zip")) as z:
        for info in z.infolist():
            assert len(z.read(info)) == info.file_size
    with zipfile.ZipFile(os.path.join(HERE, "overlap.zip")) as z:
        assert [len(z.read(n)) for n in ("1234.gpx", "1234-wpts.gpx")] == [4011, 4049]

    # Seeds: the small archives whole, and each faulty member alone.
    if os.path.isdir(SEEDS):
        for f in os.listdir(SEEDS):
            if f.startswith("seed-"):
                os.remove(os.path.join(SEEDS, f))
    for name in ("pocket-query.zip", "descriptors.zip", "infozip-stream.zip", "empty.zip",
                 "no-gpx.zip", "overlap.zip"):
        with open(os.path.join(HERE, name), "rb") as f:
            write_seed(name, f.read())
    for name, m in faulty.items():
        if len(m.packed) < 16384:
            write_seed(name.replace(".gpx", ".zip"), archive([plain_member, m]))


if __name__ == "__main__":
    main()
