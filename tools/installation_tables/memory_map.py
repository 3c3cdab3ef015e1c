# The memory map: one voice of each kind as a run of blocks in record order.
#
# A segment is (name-table group, first param, last param): one address range whose last byte
# runs first..last under the group's element and channel. Every byte of a segment is a
# parameter: named params take their size from parameters.py, the bytes between them become
# hidden one-byte reserves. A block is packed in segment order, so its size is the sum of its
# segments and its offset in the voice record is the sum of the blocks before it.
# Elements (channel cc = 0-3) and drum keys (channel kk = 0x00-0x48) each get blocks of their
# own: a repeating block would interleave their bytes in the stored voice.

NORMAL_ELEMENTS = 4
DRUM_KEYS = 73

# (block name, [segments]); the channel of element or key groups is filled in per instance.
# A normal voice is exactly 21 blocks: the multi receive walks bank request list 0 (normal
# user bank 1) and counts 21 blocks between a voice's header and footer.
NORMAL_COMMON = [
    ("NrmCommon1", [("kNormalCommonExtra", 0x00, 0x51)]),
    ("NrmCommonRev", [("kNormalCommon", 0x00, 0x10), ("kNormalCommon", 0x40, 0x43),
                      ("kNormalCommonReverb", 0x00, 0x23)]),
    ("NrmChoInsA", [("kNormalCommonChorus", 0x00, 0x24), ("kNormalCommonInsA", 0x00, 0x21)]),
    ("NrmInsBCtrl", [("kNormalCommonInsB", 0x00, 0x21), ("kNormalCommonController", 0x00, 0x1D)]),
    ("NrmLFO", [("kNormalCommonLFO", 0x00, 0x25)]),
]
NORMAL_ELEMENT = [
    ("Elm{n}GenPitch", [("kNormalElement", 0x00, 0x1C), ("kNormalElementPitch", 0x00, 0x1D)]),
    ("Elm{n}Amp", [("kNormalElementAmplitude", 0x20, 0x3D)]),
    ("Elm{n}Filter", [("kNormalElementFilter", 0x00, 0x31)]),
    ("Elm{n}EqLfo", [("kNormalElementEQ", 0x00, 0x07), ("kNormalElementLFO", 0x40, 0x47),
                     ("kNormalElementLFO", 0x50, 0x53)]),
]
DRUM_COMMON = [
    ("DrmCommon1", [("kDrumCommonExtra", 0x00, 0x51)]),
    ("DrmCommon", [("kDrumCommon", 0x00, 0x08), ("kDrumCommon", 0x40, 0x42)]),
    ("DrmReverb", [("kDrumCommonReverb", 0x00, 0x23)]),
    ("DrmChorus", [("kDrumCommonChorus", 0x00, 0x24)]),
    ("DrmInsA", [("kDrumCommonInsA", 0x00, 0x21)]),
    ("DrmInsB", [("kDrumCommonInsB", 0x00, 0x21)]),
    ("DrmCtrl", [("kDrumCommonController", 0x00, 0x1D)]),
]
DRUM_KEY = [
    ("DrmKey{n:02X}", [("kDrumKey", 0x00, 0x15), ("kDrumKeyAmplitude", 0x20, 0x29),
                       ("kDrumKeyPitch", 0x00, 0x02), ("kDrumKeyFilter", 0x00, 0x06),
                       ("kDrumKeyEQ", 0x00, 0x07)]),
]
PLUGIN_VOICE = [
    ("PlgCommon1", [("kPluginCommonExtra", 0x00, 0x51)]),
    ("PlgCommon", [("kPluginCommon", 0x00, 0x0C)]),
    ("PlgReverb", [("kPluginCommonReverb", 0x00, 0x23)]),
    ("PlgChorus", [("kPluginCommonChorus", 0x00, 0x24)]),
    ("PlgInsA", [("kPluginCommonInsA", 0x00, 0x21)]),
    ("PlgInsB", [("kPluginCommonInsB", 0x00, 0x21)]),
    ("PlgCtrl", [("kPluginCommonController", 0x00, 0x09)]),
    ("PlgElement", [("kPluginElement", 0x00, 0x23), ("kPluginNative", 0x40, 0x42)]),
    # Generic board bytes; a board file's own "PlgNative" block replaces it while that board is
    # selected, over the same addresses, bytes and lines (see native_range).
    ("PlgNative", [(None, 0x00, 0x3F)]),
]
# Address of the generic board block's bytes (no name-table group of its own).
PLUGIN_NATIVE_BASE = 0x4C20


def native_range():
    """The first and last address byte of the generic board block. A board's own block covers
    exactly these: the console pairs a board's block with the block it stands in for by size and
    line count, and the instrument takes a dump of the native block at this size only."""
    (segments,) = [s for n, s in PLUGIN_VOICE if n == "PlgNative"]
    ((_, first, last),) = segments
    return first, last

# Blocks outside the voice records: read and written, never stored or dumped with a voice.
AUDITION = [
    ("NrmAudition", [("kNormalAudition", 0x00, 0x03)]),
    ("DrmAudition", [("kDrumAudition", 0x00, 0x03)]),
    ("PlgAudition", [("kPluginAudition", 0x00, 0x03)]),
]


def voice_kinds():
    """Voice kinds in template order: (kind word, [(block name, segments, channel)])."""
    normal = [(n, s, None) for n, s in NORMAL_COMMON]
    for e in range(NORMAL_ELEMENTS):
        normal += [(n.format(n=e + 1), s, e) for n, s in NORMAL_ELEMENT]
    drum = [(n, s, None) for n, s in DRUM_COMMON]
    for k in range(DRUM_KEYS):
        drum += [(n.format(n=k), s, k) for n, s in DRUM_KEY]
    plugin = [(n, s, None) for n, s in PLUGIN_VOICE]
    return [("Normal", normal), ("Drum", drum), ("Plug-in", plugin)]


def audition_blocks():
    return [(n, s, None) for n, s in AUDITION]
