# Links: writing a driving parameter re-initialises its dependents from the set that the written
# value selects: limits, styles, name and (where an item gives one) a new value. A dependent
# shares the driver's first two address bytes; its last byte is listed here, and the i-th
# dependent takes the i-th item of a set.
#
# An item is (name, lo, hi, default, assign style, display style) in data form; default None
# keeps the value (one-byte values are pulled into the new limits). None in place of an item
# hides the dependent and keeps its limits.

import re

import effect_params
import styles
from effects import EFFECT_TYPES


def effect_family(type_name):
    return next(f for p, f in effect_params.FAMILY_RULES if re.search(p, type_name))


def effect_sets():
    sets = []
    for value, (_, type_name) in enumerate(EFFECT_TYPES):
        params = effect_params.FAMILIES[effect_family(type_name)]
        items = []
        for slot in range(16):
            entry = params[slot] if slot < len(params) else None
            if entry is None:
                items.append(None)
                continue
            name, kind = entry
            lo, hi, default, display = effect_params.KINDS[kind]
            items.append((name, lo, hi, default, 4, display))
        sets.append((value, items))
    return sets


# EQ types (table "EQType"): 2Band EQ, P.EQ, then three boosts and Thru without settings.
def eq_sets():
    low = [("Low Freq", 4, 40, None, 4, "EQFreq"), ("Low Gain", 52, 76, None, 0, "EQGain")]
    high = [("High Freq", 28, 58, None, 4, "EQFreq"), ("High Gain", 52, 76, None, 0, "EQGain")]
    peak = [("Q", 1, 120, None, 0, 6), ("Freq", 0, 60, None, 4, "EQFreq"),
            ("Gain", 52, 76, None, 0, "EQGain")]
    off = [None] * 5
    return [(0, [None] + low + high), (1, peak + [None, None])] + [(v, off) for v in range(2, 6)]


def sub_category_sets():
    return [(main, [("Sub Category", 0, len(subs) - 1, 0, 0, styles.sub_category_table(main))])
            for main, subs in enumerate(styles.SUB_CATEGORIES)]


def micro_tuning_sets():
    root = ("Micro Tuning Root", 0, 11, None, 0, "NoteName")
    return [(v, [None if v == 0 else root]) for v in range(len(styles.MICRO_TUNING_SCALES))]


# Wave type 0 plays a wave, 1 plays a voice (bank MSB, LSB, program).
def drum_wave_sets():
    wave = ("Wave Number", 0, 1023, None, 4, "DrumWave")
    voice = ("Voice Number", (0, 0, 0), (127, 127, 127), None, 0, 0)
    return [(0, [wave, None]), (1, [None, voice])]


# Element filter types by family, as the element editor's filter graph draws them: every type
# has a gain and a cutoff; low and high passes a resonance, band passes and band eliminations a
# width in its place; dual types a distance; the types with a high pass its own cutoff.
FILTER_FAMILIES = [
    ("Resonance", False, False),   # Lpf24D
    ("Resonance", False, False),   # Lpf24A
    ("Resonance", False, False),   # Lpf18
    ("Resonance", False, False),   # Lpf18S
    ("Resonance", False, False),   # Lpf12
    (None, False, False),          # Lpf6
    ("Resonance", False, False),   # Hpf24D
    ("Resonance", False, False),   # Hpf12A
    ("Width", False, False),       # Bpf12D
    ("Width", False, False),       # Bpfw
    ("Width", False, False),       # Bpf6
    ("Width", False, False),       # Bef12
    ("Width", False, False),       # Bef6
    ("Resonance", True, False),    # DualLPF
    ("Resonance", True, False),    # DualHPF
    ("Width", True, False),        # DualBPF
    ("Width", True, False),        # DualBEF
    ("Resonance", True, False),    # Lpf12+Bpf6
    None,                          # Thru: the gain alone
    ("Resonance", False, True),    # Lpf12+Hpf12
    (None, False, True),           # Lpf6+Hpf12
    ("Width", False, True),        # Hpf12+Bpf6
]


# Dependents: gain, distance, cutoff, cutoff velocity sensitivity, resonance (or width), its
# velocity sensitivity, high-pass cutoff.
def filter_sets():
    gain = ("Filter Gain", 0, 127, None, 0, 8)
    sets = []
    for value, family in enumerate(FILTER_FAMILIES):
        if family is None:
            sets.append((value, [gain] + [None] * 6))
            continue
        shape, dual, high_pass = family
        shaped = [(f"Filter {shape}", 0, 127, None, 0, 0),
                  ("Filter Reso Velo Sens" if shape == "Resonance" else "Filter Width Velo Sens",
                   0, 127, None, 0, 8)] if shape else [None, None]
        sets.append((value, [gain, ("Distance", 0, 127, None, 0, 0) if dual else None,
                             ("Filter Cutoff Freq", 0, 255, None, 4, 0),
                             ("Filter Cutoff Velo Sens", 0, 127, None, 0, 8)] + shaped
                     + [("HPF Cutoff Freq", 0, 127, None, 0, 0) if high_pass else None]))
    return sets


# Key-on delay as a time while tempo sync is off, as a note length of the tempo while it is on.
def key_on_delay_sets():
    time = ("Key On Delay", 0, 127, None, 0, 0)
    tempo = ("Key On Delay Tempo", 0, 127, None, 0, 0)
    return [(0, [time, None]), (1, [None, tempo])]


# A drum key's sends reach the system effects only while it bypasses the insertion effects
# (switch 0); through insertion A (1) or B (2) they are hidden.
def drum_send_sets():
    sends = [("Reverb Send", 0, 127, None, 0, 0), ("Chorus Send", 0, 127, None, 0, 0)]
    return [(0, sends), (1, [None, None]), (2, [None, None])]
# Tempo sync chooses the common LFO's speed: the free-running speed while it is off, the tempo
# speed while it is on.
def tempo_sync_sets():
    speed = ("LFOSpeed", 0, 127, None, 0, 0)
    tempo_speed = ("LFOTempo Speed", 0, 127, None, 0, 0)
    return [(0, [speed, None]), (1, [None, tempo_speed])]
# The user wave shows the steps of its step count (table "UserStep": 2, 3, 4, 6, 8, 12, 16);
# steps 1 and 2 are always shown, so the dependents are steps 3 to 16.
USER_WAVE_STEP_COUNTS = [2, 3, 4, 6, 8, 12, 16]


def user_wave_step_sets():
    def step(n):
        return (f"User Wave Step Value{n}", 0, 127, None, 0, 0)
    return [(v, [step(n) if n <= count else None for n in range(3, 17)])
            for v, count in enumerate(USER_WAVE_STEP_COUNTS)]


# name, driver (name-table name pattern), dependents' last address byte, send flag, sets
LINKS = [
    # The instrument resets an effect's parameters with its type: the new defaults are sent.
    ("EffType", r"(Rev|Cho|InsA|InsB)Type$", [2 + 2 * i for i in range(16)], True,
     effect_sets),
    ("EQType", r"(Elm|Key)EQType$", [0x01, 0x02, 0x04, 0x05, 0x07], False, eq_sets),
    ("MainCategory", r"VoiceMainCategory$", [0x0D], True, sub_category_sets),
    ("MicroTuning", r"MicroTuningScale$", [0x0F], False, micro_tuning_sets),
    # The wave number is sent again after a type change so the key sounds the shown wave.
    ("DrumWaveType", r"KeyWaveType$", [0x06, 0x08], True, drum_wave_sets),
    ("FilterType", r"ElmFilterType$", [0x0C, 0x0A, 0x01, 0x03, 0x05, 0x06, 0x07], False,
     filter_sets),
    ("KeyOnDelaySync", r"ElmKeyOnDelayTempoSync$", [0x11, 0x1C], False, key_on_delay_sets),
    ("DrumKeySends", r"KeyInsEffSwitch$", [0x0E, 0x0F], False, drum_send_sets),
    ("LFOTempoSync", r"ComLFOTempoSync$", [0x02, 0x03], False, tempo_sync_sets),
    ("UserWaveSteps", r"UserWaveTotalStep$", list(range(0x17, 0x25)), False, user_wave_step_sets),
]
