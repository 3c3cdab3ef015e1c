# The seven expansion-board kinds. Identity = MSB << 16 | LSB << 8 | product number: what the
# board-type parameter 4C 20 40 holds when the board is fitted. Each board's own parameters
# (its name-table group) replace the generic board bytes while that board is selected.

BOARDS = [
    # name, MSB, LSB, product number, name-table group, voice-name prefix
    ("XPB300-B1", 0x01, 0x00, 0x11, "kPluginNativeB1", "AN"),
    ("XPB300-B2", 0x02, 0x00, 0x12, "kPluginNativeB2", "PF"),
    ("XPB300-B3", 0x03, 0x00, 0x13, "kPluginNativeB3", "DR"),
    ("XPB300-B4", 0x04, 0x00, 0x14, "kPluginNativeB4", "DX"),
    ("XPB300-B5", 0x05, 0x00, 0x15, "kPluginNativeB5", "VH"),
    ("XPB300-B6", 0x06, 0x00, 0x16, "kPluginNativeB6", "EP"),
    ("XPB300-B7", 0x07, 0x00, 0x17, "kPluginNativeB7", "VL"),
]

# Bank select of the board voices: MSB, and the LSB of each of the board's banks.
VOICE_MSB = 0x40
VOICE_BANK_LSBS = [0, 1]
