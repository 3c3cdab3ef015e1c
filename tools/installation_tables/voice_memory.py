# Voice banks, the messages that carry them and the library file's layout.
# Bank requests and dumps use pseudo addresses: header 0E bb vv and footer 0F bb vv frame the
# block dumps of voice vv of bank bb; bb 0F/1F/2F are the edit buffer of each voice kind.

# name, template (voice kind), voices, editable, preset
CATEGORIES = [
    ("Normal User 1", 0, 128, True, False),
    ("Normal User 2", 0, 128, True, False),
    ("Drum User", 1, 32, True, False),
    ("Plug-in User 1", 2, 64, True, False),
    ("Plug-in User 2", 2, 64, True, False),
    ("Plug-in User 3", 2, 64, True, False),
    ("Normal Preset 1", 0, 128, False, True),
    ("Normal Preset 2", 0, 128, False, True),
    ("Normal Preset 3", 0, 128, False, True),
    ("Normal Preset 4", 0, 128, False, True),
    ("Normal GM", 0, 128, False, True),
    ("Drum Preset", 1, 64, False, True),
    ("Drum GM", 1, 1, False, True),
    # Edit-buffer mirrors, one per voice kind (a footer of these copies into the edit buffer).
    ("Current Normal", 0, 1, False, False),
    ("Current Drum", 1, 1, False, False),
    ("Current Plug-in", 2, 1, False, False),
]
USER_BANKS = 6                       # categories sent and requested bank by bank
EDIT_BUFFER_BANK = [0x0F, 0x2F, 0x1F]  # per voice kind
EDIT_BUFFER_CATEGORY = [13, 14, 15]    # per voice kind

# Voice-name and main-category addresses per voice kind (first byte of the common block 1).
KIND_ELEMENT = [0x40, 0x46, 0x4C]

# The storage frame around a multiple-bulk send (the total recall's upload of several banks):
# pseudo bank 7F, outside the banks and edit buffers; bulk-out category 0 carries it.
STORAGE_FRAME_BANK = 0x7F
MULTIPLE_WAIT_TIME = 0  # ms; kept by the editor, pacing comes from its transmit interval

TIME_OUT = 3000        # ms
REQ_WAIT_TIME = 50     # ms
PRESET_FILE = "KT5_7PRESETS"

# Library image: 522,624 bytes.
LIBRARY = {
    "fileSize": 522624,
    "header": (0, 128, "KT5_7 Voice Library"),
    "voice_header": (128, 480, "KT5_7 Voices"),
    "directory": (608, 39104, 32, [(0, 128, 0), (1, 128, 4096), (2, 32, 8224), (3, 64, 9280),
                                   (4, 64, 11328), (5, 64, 13376)]),
    # (first value, count, offset, stride, block list)
    "voice_data": (39712, 482912, [(0, 128, 0, 960, 0), (0, 128, 122880, 960, 0),
                                   (0, 32, 246816, 5072, 1), (0, 64, 415296, 352, 2),
                                   (0, 64, 437824, 352, 2), (0, 64, 460352, 352, 2)]),
}

# Voice records as the library image and its converters lay them out: record size per voice
# kind, and where the element, key and board blocks start.
RECORD_SIZE = [948, 3915, 349]
RECORD_MARKS = {**{f"Elm{e + 1}GenPitch": 312 + 159 * e for e in range(4)},
                **{f"DrmKey{k:02X}": 265 + 50 * k for k in range(73)},
                "PlgCommon": 82, "PlgElement": 246}

# Bank select of the stored banks in the voice-select lists: MSB 63 and one LSB per category
# 0-12. LSB 4-7 under MSB 63 stay unused (imports clear them); 63/16, the default voice of an
# imported drum key, names the first normal preset bank.
BANK_MSB = 63
BANK_LSB = [0, 1, 2, 3, 8, 9, 16, 17, 18, 19, 20, 21, 22]
