import styles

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

# Value texts of the boards' own parameters. A rule (pattern on the name-table name) gives
# lo, hi, default (data form; a two-byte parameter holds 14 bits) and a display: a built-in style number, a main string table (styles.py) or a
# table of BOARD_TABLES, which each board file then carries as its own (styles 500 up).
CONTROL_NUMBERS = ["Off"] + [f"CC{n:02d}" for n in range(1, 96)]
AC1_DESTINATIONS = ["Off", "LFO2 Speed", "Sync Pitch", "FM Depth", "VCO Detune", "VCO1 Edge",
                    "VCO1 PW", "VCO2 Edge", "VCO2 PW", "Ring Mod", "Noise", "Feedback",
                    "Filter Mod", "FEG Depth", "Amp Mod", "Drive"]
# What drives the wind model's breath pressure.
BREATH_MODES = ["Breath", "Velocity", "Touch EG"]
AC4_PARAMETERS = ["Off", "Carrier Level", "Modulator Level", "Feedback", "Portamento",
                  "Pitch Bend"]


def _board_tables():
    return {
        "BoardLFOFreq": (1, styles.lfo_frequencies()),
        "BoardDryWet": (1, styles.balance("D", "W")),
        "ClipCurve": (1, styles.indexed(["Soft", "Hard"])),
        "SustainCurve": (1, styles.indexed(["Normal", "Light", "Heavy"])),
        "PianoMode": (1, styles.indexed(["Normal", "Stereo", "Mono", "Layer"])),
        "ControlNumber": (1, styles.indexed(CONTROL_NUMBERS)),
        "AC1Destination": (1, styles.indexed(AC1_DESTINATIONS)),
        "AC4Parameter": (1, styles.indexed(AC4_PARAMETERS)),
        "BreathMode": (1, styles.indexed(BREATH_MODES)),
    }


BOARD_TABLES = _board_tables()

BOARD_RULES = [
    (r"NtvB1Tempo$", (5, 300, 120, 0)),    # beats per minute, two 7-bit bytes
    (r"NtvB1VCODetune$", (1, 127, 64, 8)),
    (r"NtvB\d(UnisonSw|ArpStepSw|RcvB4SysEx|NoteSel\dIns)$", (0, 1, 0, "OnOff")),
    (r"NtvB\dNoteSel\d$", (0, 127, 36, "Note")),
    (r"NtvB\dNoteSel\dPan$", (1, 127, 64, "Pan")),
    (r"NtvB\dNoteSel\dTune$", (16, 112, 64, 8)),
    (r"NtvB\d(EQLoFreq|InsLowEQFreq)$", (4, 40, 14, "EQFreqByte")),
    (r"NtvB\d(EQHiFreq|InsHighEQFreq)$", (28, 58, 50, "EQFreqByte")),
    (r"NtvB\d(EQLoGain|EQHiGain|InsLowEQGain|InsHighEQGain)$", (52, 76, 64, "EQGain")),
    (r"NtvB\dInsLFOFreq$", (0, 127, 20, "BoardLFOFreq")),
    (r"NtvB\dInsDryWet(Level)?$", (1, 127, 64, "BoardDryWet")),
    (r"NtvB\dInsClipCurve$", (0, 1, 0, "ClipCurve")),
    (r"NtvB\dSustainCurve$", (0, 2, 0, "SustainCurve")),
    (r"NtvB\d(PF)?Mode$", (0, 3, 0, "PianoMode")),
    (r"NtvB4PortamentoMode$", (0, 1, 0, "PortamentoMode")),
    (r"NtvB4(PortamentoStep|PitchBendStep)$", (0, 12, 0, 0)),
    (r"NtvB(4AC4Controller|7\w+No)$", (0, 95, 0, "ControlNumber")),
    (r"NtvB1AC1Destination$", (0, len(AC1_DESTINATIONS) - 1, 0, "AC1Destination")),
    (r"NtvB4AC4ParamSelect$", (0, len(AC4_PARAMETERS) - 1, 0, "AC4Parameter")),
    (r"NtvB7BreathMode$", (0, len(BREATH_MODES) - 1, 0, "BreathMode")),
]
