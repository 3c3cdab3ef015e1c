# The chunked container form of the library file: its template and duplicate template.
# The main definition file describes them, but does not select the container: the library stays
# the flat image, which every converter writes.
#
# Template layout (offsets from the start of the file, numbers big-endian):
#   0   file header, FILE_HEADER_SIZE bytes: MAGIC, format version (u32), file size (u32),
#       TITLE (16 bytes, zero filled), number of chunks (u32)
#   32  chunk information: one byte chunk count, then per chunk its 4-character id and its u32
#       offset; the chunks follow, each starting on a CHUNK_ALIGN boundary
#   chunk: a 32-byte head (id, u32 chunk size, u32 record count, u32 record size), then
#       32-byte records, then (data chunks) the voices' block data
#   root chunk: record 0 counts the voices (u16) and categories (u8); then one record per
#       stored voice: kind, category, voice number (u16), main category (ROOT_DATA_POSITION),
#       the name in bytes 16-31
#   entry chunk of a voice kind: per voice its name in bytes 0-15, category (u16) and voice
#       number (u16) at 16
#   data chunk of a voice kind: per voice its number in the chunk (u32), its size (u32) and the
#       offset D of its data from the chunk's start (u32)

DATA_FILE = "KT5_7Library.qzt"
DUPLICATE_FILE = "KT5_7Library.qzi"   # saved beside each library as <name>.qzi

MAGIC = b"QZBK"
VERSION = 0x00010000
TITLE = b"KT5_7 Voice Lib"
FILE_HEADER_SIZE = 32
RECORD = 32
CHUNK_HEAD = 32
CHUNK_ALIGN = 32
NAME_FIELD = 16

# The root pair's first id is not used; its second is the root chunk.
ROOT = ("LIBR", "ROOT")
ROOT_DATA_POSITION = 4   # the voice's main category in its root record

# One (entry chunk, data chunk) pair per voice kind, in the order of the bank-block lists.
PAIRS = [("NENT", "NDAT"), ("DENT", "DDAT"), ("PENT", "PDAT")]

# The duplicate template: a small index file written beside each saved library.
DUPLICATE_MAGIC = b"QZBI"
DUPLICATE_TITLE = b"KT5_7 Voice Library Index"
