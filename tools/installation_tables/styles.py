# String tables that show values as a musician reads them. A table is shown with display style
# 100 + its index in TABLES; its keys are the parameter's value (data form), two hex digits a
# byte, as wide as the parameter.

from effects import EFFECT_TYPES

NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def notes():
    # MIDI note 0 is C-2, 127 is G8.
    return [(n, f"{NOTE_NAMES[n % 12]}{n // 12 - 2}") for n in range(128)]


def pan():
    # 1 = L63, 64 = C, 127 = R63; 0 shows as L63 too (the instrument treats it as full left).
    def text(v):
        d = max(v, 1) - 64
        return "C" if d == 0 else (f"L{-d}" if d < 0 else f"R{d}")
    return [(v, text(v)) for v in range(128)]


def signed_db(lo, hi, centre, unit="dB"):
    return [(v, f"{v - centre:+d}{unit}" if v != centre else f"0{unit}") for v in range(lo, hi + 1)]


def eq_frequency():
    # 61 steps from 32 Hz to 16 kHz, a twelfth of an octave... rounded as a display shows them.
    out = []
    for v in range(61):
        hz = 32.0 * (2 ** (v * 9 / 60))
        out.append((v, f"{hz / 1000:.1f}kHz" if hz >= 1000 else f"{round(hz)}Hz"))
    return out


def lfo_speed_ms():
    # Delay and fade times of the element LFO: 0-127 as milliseconds.
    return [(v, f"{v * 20}ms") for v in range(128)]


def indexed(texts):
    return list(enumerate(texts))


CATEGORY_CODES = ["--", "Ap", "Kb", "Or", "Gt", "Ba", "St", "Br", "Rp", "Ld", "Pd", "Sc", "Cp",
                  "Dr", "Se", "Me", "Co"]

FILTER_TYPES = ["Lpf24D", "Lpf24A", "Lpf18", "Lpf18S", "Lpf12", "Lpf6", "Hpf24D", "Hpf12A",
                "Bpf12D", "Bpfw", "Bpf6", "Bef12", "Bef6", "DualLPF", "DualHPF", "DualBPF",
                "DualBEF", "Lpf12+Bpf6", "Thru", "Lpf12+Hpf12", "Lpf6+Hpf12", "Hpf12+Bpf6"]

# Table name -> (key bytes, [(value, text)]). Order fixes the style numbers.
TABLES = {
    "OnOff": (1, indexed(["Off", "On"])),
    "Note": (1, notes()),
    "Pan": (1, pan()),
    "Category": (1, indexed(CATEGORY_CODES)),
    "EffTypes": (2, [(i, name) for i, (_, name) in enumerate(EFFECT_TYPES)]),
    "FilterType": (1, indexed(FILTER_TYPES)),
    "EQType": (1, indexed(["2Band EQ", "P.EQ", "Boost 6dB", "Boost 12dB", "Boost 18dB", "Thru"])),
    "LFOWave": (1, indexed(["Tri", "Tri+", "Saw Up", "Saw Down", "Squ1/4", "Squ1/3", "Squ",
                            "Squ2/3", "Squ3/4", "Trpzd", "S/H 1", "S/H 2", "User"])),
    "ElmLFOWave": (1, indexed(["Saw", "Tri", "Squ"])),
    "CtrlSource": (1, indexed(["PB", "MW", "---", "AT", "FC1", "FS", "RB", "BC", "AS1", "AS2",
                               "---", "---", "FC2"])),
    "KeyOnAssign": (1, indexed(["Single", "Multi"])),
    "MonoPoly": (1, indexed(["Mono", "Poly"])),
    "InsSwitch": (1, indexed(["Thru", "Ins A", "Ins B"])),
    "InsConnect": (1, indexed(["Parallel", "Ins A>B", "Ins B>A"])),
    "PortamentoMode": (1, indexed(["Full Time", "Fingered"])),
    "NoteName": (1, indexed(NOTE_NAMES)),
    "EQGain": (1, signed_db(52, 76, 64)),
    "EQFreq": (2, eq_frequency()),
    "Time": (1, lfo_speed_ms()),
    "ArpKeyMode": (1, indexed(["Sort", "Thru", "Direct", "Sort+Direct", "Thru+Direct"])),
    "ArpVelMode": (1, indexed(["Original", "Thru"])),
    "TempoSync": (1, indexed(["Off", "On"])),
    "VoiceWaveType": (1, indexed(["Wave", "Voice"])),
    "UserStep": (1, indexed(["2", "3", "4", "6", "8", "12", "16"])),
    "UserSlope": (1, indexed(["Off", "Wave 1", "Wave 2", "Wave 3"])),
}

# User assign styles: name -> ([MIDI-form entries], entry bytes). Style 100 + index.
ASSIGN_LISTS = {
    "EffTypes": ([(code >> 8, code & 0xFF) for code, _ in EFFECT_TYPES], 2),
}


def table_style(name):
    return 100 + list(TABLES).index(name)


def assign_style(name):
    return 100 + list(ASSIGN_LISTS).index(name)
