#!/usr/bin/env python3
"""Writes the container template Test.qzt and the duplicate template Test.qzi of the container
tests. Offsets are bytes from the start of the file; numbers big-endian.

  0    file header, 16 bytes: "QZBKTEST", u32 version, u32 file size
  16   chunk information, 33 bytes: chunk count, then 4 entries of id (4) + u32 offset
  64   ROOT chunk: 32-byte head, record 0 (counts), then one record per stored voice
  224  VENT entry chunk: head, records 0 .. 3 (record 0 unused: categories start at 1)
  384  VDAT data chunk: head, records 0 .. 3; bytes 8-11 of a record: offset D from 384
  544  voice data, 16 bytes a voice (12 used)
  592  end

Every byte the container does not rewrite holds a pattern, so a test sees what changed.
"""
import struct

SIZE = 592
ROOT, VENT, VDAT, DATA = 64, 224, 384, 544


def pattern(i):
    return (i * 7 + 3) & 0xFF


t = bytearray(pattern(i) for i in range(SIZE))
t[0:16] = b"QZBKTEST" + struct.pack(">II", 0x00010000, SIZE)
t[16] = 3
for n, (cid, offset) in enumerate([(b"ROOT", ROOT), (b"VENT", VENT), (b"VDAT", VDAT),
                                   (b"NONE", 0xFFFFFFFF)]):
    at = 17 + 8 * n
    t[at:at + 8] = cid + struct.pack(">I", offset)
for cid, at, count in [(b"ROOT", ROOT, 4), (b"VENT", VENT, 4), (b"VDAT", VDAT, 4)]:
    t[at:at + 16] = cid + struct.pack(">III", 32 * (count + 1), count, 32)
# Data records 1 .. 3 (category 0 voices 0 and 1, category 1 voice 0).
for r in range(1, 4):
    at = VDAT + 32 + 32 * r
    t[at + 8:at + 12] = struct.pack(">I", DATA + 16 * (r - 1) - VDAT)
open("Test.qzt", "wb").write(bytes(t))
open("Test.qzi", "wb").write(b"QZBI duplicate of the test container\n")
