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
    "ArpKeyMode": (1, indexed(["Sort", "Thru", "Direct", "Sort+Direct", "Thru+Direct"])),
    "ArpVelMode": (1, indexed(["Original", "Thru"])),
    "TempoSync": (1, indexed(["Off", "On"])),
    "VoiceWaveType": (1, indexed(["Wave", "Voice"])),
    "UserStep": (1, indexed(["2", "3", "4", "6", "8", "12", "16"])),
    "UserSlope": (1, indexed(["Off", "Wave 1", "Wave 2", "Wave 3"])),
}

# Tables of the effect parameters: two-byte keys, as every effect parameter is 14 bits wide.
def reverb_times():
    # 0.3 s to 30 s: tenths up to 2 s, then coarser steps.
    secs = [x / 10 for x in range(3, 21)] + [2.0 + 0.25 * x for x in range(1, 33)]
    secs += [10.0 + x for x in range(1, 21)]
    return [(v, f"{t:.1f}s") for v, t in enumerate(secs)]


def effect_frequencies(lo, hi, thru=None):
    # The EQ frequency steps; one end may read "Thru" (filter off).
    freqs = dict(eq_frequency())
    return [(v, "Thru" if v == thru else freqs[v]) for v in range(lo, hi + 1)]


def balance(dry, wet):
    def text(v):
        d = v - 64
        return f"{dry}={wet}" if d == 0 else (f"{dry}{-d}>{wet}" if d < 0 else f"{dry}<{wet}{d}")
    return [(v, text(v)) for v in range(1, 128)]


def lfo_frequencies():
    # 0-127: 0.00 Hz to 39.7 Hz, finer at the slow end.
    out = []
    for v in range(128):
        hz = v * 0.04 if v < 64 else 2.56 + (v - 64) * 0.58
        out.append((v, f"{hz:.2f}Hz"))
    return out


NOTE_LENGTHS = ["1/64 T", "1/64", "1/32 T", "1/32", "1/16 T", "1/32 D", "1/16", "1/8 T",
                "1/16 D", "1/8", "1/4 T", "1/8 D", "1/4", "1/2 T", "1/4 D", "1/2", "Whole T",
                "1/2 D", "Whole", "Whole D"]

# Sub-categories of each main category (index = main category value).
SUB_CATEGORIES = [
    ["--"],
    ["Acoustic", "Layer", "Bright", "Mellow", "Rock", "Stage"],
    ["E.Piano", "FM Piano", "Clavi", "Harpsichord", "Celesta", "Vibes", "Marimba", "Bell"],
    ["Drawbar", "Percussive", "Rock", "Pipe", "Reed", "Accordion"],
    ["Nylon", "Steel", "Jazz", "Clean", "Muted", "Overdrive", "Distortion", "Harmonics"],
    ["Acoustic", "Finger", "Pick", "Fretless", "Slap", "Synth"],
    ["Ensemble", "Solo", "Pizzicato", "Slow", "Synth", "Orchestra"],
    ["Ensemble", "Trumpet", "Trombone", "Horn", "Section", "Synth"],
    ["Saxophone", "Oboe", "Clarinet", "Flute", "Pipe", "Ethnic"],
    ["Square", "Saw", "Sine", "Analog", "Digital", "Vocal"],
    ["Warm", "Bright", "Choir", "Sweep", "Evolving", "Dark"],
    ["Attack", "Bell", "Motion", "Chord", "Arpeggio"],
    ["Cymbal", "Timpani", "Tabla", "Steel Drum", "Ethnic", "Tuned"],
    ["Kit", "Room", "Electronic", "Brush", "Orchestra"],
    ["Natural", "Mechanical", "Synth", "Hit"],
    ["Split", "Layer", "Combination"],
    ["Sequence", "Phrase", "Pattern", "Layer"],
]



def sub_category_table(main):
    return "SubCat" + (CATEGORY_CODES[main] if main else "None")


MICRO_TUNING_SCALES = ["Equal Temp", "Pure Major", "Pure Minor", "Werckmeist", "Kirnberger",
                       "Vallot&Yng", "1/4 Shift", "1/4 Tone", "1/8 Tone", "Indian", "Arabic 1",
                       "Arabic 2", "Arabic 3"]

TABLES.update({
    "RevTime": (2, reverb_times()),
    "EffHPF": (2, effect_frequencies(0, 52, thru=0)),
    "EffLPF": (2, effect_frequencies(34, 60, thru=60)),
    "EffFreq": (2, effect_frequencies(0, 60)),
    "EffEQGain": (2, signed_db(52, 76, 64)),
    "ErRevBalance": (2, balance("E", "R")),
    "DryWet": (2, balance("D", "W")),
    "ErType": (2, indexed(["S-H", "L-H"])),
    "EffLFOFreq": (2, lfo_frequencies()),
    "NoteLength": (2, indexed(NOTE_LENGTHS)),
    "EffOnOff": (2, indexed(["Off", "On"])),
    "AmpType": (2, indexed(["Off", "Stack", "Combo", "Tube"])),
    "CompRatio": (2, indexed(["1.0", "1.5", "2.0", "3.0", "5.0", "7.0", "10.0", "20.0"])),
    "Vowel": (2, indexed(["a", "i", "u", "e", "o"])),
    "MicroTuningScale": (1, indexed(MICRO_TUNING_SCALES)),
    **{sub_category_table(c): (1, indexed(subs)) for c, subs in enumerate(SUB_CATEGORIES)},
})

# Controller destinations (two-byte values 0-68).
CONTROLLER_DESTINATIONS = [
    "Off", "Volume", "Pan", "Pitch", "Cutoff", "Resonance", "HPF Cutoff", "Filter Dist",
    "EG Attack", "EG Decay", "EG Sustain", "EG Release", "AEG Attack", "AEG Decay",
    "AEG Release", "FEG Attack", "FEG Decay", "FEG Release", "FEG Depth", "PEG Depth",
    "Reverb Send", "Chorus Send", "Dry Level", "InsA Ctrl 1", "InsA Ctrl 2", "InsA Ctrl 3",
    "InsA Ctrl 4", "InsB Ctrl 1", "InsB Ctrl 2", "InsB Ctrl 3", "InsB Ctrl 4", "Ins Balance",
    "Portamento", "Arp Tempo", "Arp Gate", "Arp Velocity", "Arp Swing", "LFO Speed",
    "LFO PMod", "LFO FMod", "LFO AMod", "LFO Phase", "LFO Fade", "LFO Delay",
    "Elm LFO Speed", "Elm LFO PMod", "Elm LFO FMod", "Elm LFO AMod", "EQ Low Gain",
    "EQ Mid Gain", "EQ High Gain", "EQ Low Freq", "EQ Mid Freq", "EQ High Freq", "EQ Mid Q",
    "Elm EQ Gain 1", "Elm EQ Gain 2", "Elm EQ Freq 1", "Elm EQ Freq 2", "Elm Level",
    "Elm Pan", "Elm Pitch", "Elm Cutoff", "Elm Resonance", "Elm Status", "Board Param 1",
    "Board Param 2", "Board Param 3", "Board Param 4",
]


def numbered(first, last, prefix, width):
    return [(v, f"{prefix}{v - first + 1:0{width}d}") for v in range(first, last + 1)]


def grouped(first, groups, width):
    """Names "<code> nnn", numbered within each group; groups are (code, count)."""
    out, v = [], first
    for code, count in groups:
        out += [(v + i, f"{code} {i + 1:0{width}d}") for i in range(count)]
        v += count
    return out


# Waves of the normal element (1-1859; 0 has no text: the wave list starts at 1) and of the
# drum key (0-1023), grouped by instrument category.
ELEMENT_WAVE_GROUPS = [("Ap", 120), ("Kb", 160), ("Or", 110), ("Gt", 190), ("Ba", 140),
                       ("St", 170), ("Br", 150), ("Rp", 170), ("Ld", 110), ("Pd", 90),
                       ("Sc", 80), ("Cp", 85), ("Dr", 120), ("Se", 164)]
DRUM_WAVE_GROUPS = [("BD", 160), ("SD", 220), ("Tom", 120), ("Cym", 110), ("HH", 90),
                    ("Perc", 200), ("FX", 124)]

def even_groups(codes, total):
    """(code, count) pairs sharing `total` as evenly as the order allows, larger groups first."""
    base, extra = divmod(total, len(codes))
    return [(code, base + (i < extra)) for i, code in enumerate(codes)]


# Arpeggio types (two-byte values): presets 0-1786 by instrument category, user types
# 8192-8447, 16383 no arpeggio. The values between have no type and no text.
ARP_PRESETS = 1787
ARP_USER_FIRST, ARP_USERS = 8192, 256
ARP_OFF = 16383


def arpeggio_types():
    return (grouped(0, even_groups(CATEGORY_CODES[1:], ARP_PRESETS), 3)
            + numbered(ARP_USER_FIRST, ARP_USER_FIRST + ARP_USERS - 1, "User ", 3)
            + [(ARP_OFF, "Off")])


TABLES.update({
    "CtrlDest": (2, indexed(CONTROLLER_DESTINATIONS)),
    "ElmWave": (2, grouped(1, ELEMENT_WAVE_GROUPS, 3)),
    "DrumWave": (2, grouped(0, DRUM_WAVE_GROUPS, 3)),
    "Phrase": (2, numbered(0, 255, "Phrase ", 3)),
    "ArpType": (2, arpeggio_types()),
})

# What the common LFO modulates: controller destinations an LFO can sweep, named as the
# controller sets name them.
LFO_DESTINATIONS = [
    "Off", "Volume", "Pan", "Pitch", "Cutoff", "Resonance", "HPF Cutoff", "Filter Dist",
    "Elm LFO Speed", "Elm LFO PMod", "Elm LFO FMod", "Elm LFO AMod", "InsA Ctrl 1",
    "InsA Ctrl 2", "InsA Ctrl 3", "InsA Ctrl 4", "InsB Ctrl 1", "InsB Ctrl 2", "InsB Ctrl 3",
    "InsB Ctrl 4", "Ins Balance", "Reverb Send", "Chorus Send", "Elm EQ Gain 1",
    "Elm EQ Gain 2", "Elm EQ Freq 1", "Elm EQ Freq 2",
]
assert set(LFO_DESTINATIONS) <= set(CONTROLLER_DESTINATIONS)

# Start phase of the common LFO, and each element's offset from it.
LFO_PHASES = ["0\u00b0", "90\u00b0", "120\u00b0", "180\u00b0", "240\u00b0", "270\u00b0"]
LFO_PHASE_OFFSETS = ["0\u00b0", "90\u00b0", "180\u00b0", "270\u00b0"]

QUANTIZE_VALUES = ["1/32", "1/16 T", "1/16", "1/8 T", "1/8", "1/4 T", "1/4"]
UNIT_MULTIPLIERS = ["50%", "66%", "75%", "100%", "133%", "150%", "200%"]

# The envelope segments whose times follow the velocity.
EG_SEGMENTS = ["Attack", "Atk+Dcy", "Decay", "Atk+Rls", "All"]

TABLES.update({
    # Portamento glides at a fixed rate (longer for wider intervals) or in a fixed time.
    "PortamentoTimeMode": (1, indexed(["Rate", "Time"])),
    "LFODest": (1, indexed(LFO_DESTINATIONS)),
    "LFOPhase": (1, indexed(LFO_PHASES)),
    "LFOPhaseOffset": (1, indexed(LFO_PHASE_OFFSETS)),
    # The EQ frequency steps for one-byte parameters.
    "EQFreqByte": (1, eq_frequency()),
    "EGSegment": (1, indexed(EG_SEGMENTS)),
    # An arpeggio change takes effect at once or at the next measure.
    "ArpChangeTiming": (1, indexed(["Realtime", "Measure"])),
    # Note lengths for tempo-synchronised times, and the arpeggio's grid and its stretch.
    "TempoNote": (1, indexed(NOTE_LENGTHS)),
    "QuantizeValue": (1, indexed(QUANTIZE_VALUES)),
    "UnitMultiply": (1, indexed(UNIT_MULTIPLIERS)),
    # A key in no alternate group plays alongside every other key.
    "AlternateGroup": (1, [(0, "Off")] + [(v, str(v)) for v in range(1, 128)]),
})

# Tables whose values have gaps the instrument leaves unused: only the limits need a text.
SPARSE_TABLES = {"ArpType"}

# User assign styles: name -> ([MIDI-form entries], entry bytes). Style 100 + index.
ASSIGN_LISTS = {
    "EffTypes": ([(code >> 8, code & 0xFF) for code, _ in EFFECT_TYPES], 2),
}


def table_style(name):
    return 100 + list(TABLES).index(name)


def assign_style(name):
    return 100 + list(ASSIGN_LISTS).index(name)
