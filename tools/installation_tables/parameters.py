# What each named parameter holds: its size and its kind of value. Rules are tried in order
# against the name-table name; the first match wins.

import styles

# Bytes of a parameter; every other named parameter takes one byte.
SIZES = [
    (r"(Rev|Cho|InsA|InsB)(Type|Param\d+)$", 2),
    (r"Ctrl(Dest|Depth)\d$", 2),
    (r"ComLFODepth[123]$", 2),
    (r"ARP(Type|SF\d|VelRate|GTRate|Tempo)$", 2),
    (r"AudPhraseNumber$", 2),
    (r"(Elm|Key)WaveNumber$", 2),
    (r"(Elm|Key)FilterCutoffFreq$", 2),
    (r"[PF]EG(Hold|Attack|Decay1|Decay2|Release)Level$", 2),
    (r"ScalingOffset\d$", 2),
    (r"EQ\dFreq$", 2),
    (r"NtvB1Tempo$", 2),
    (r"KeyVoiceNumber$", 3),   # bank MSB, bank LSB, program
    (r"PluginBoardType$", 3),  # board identity: MSB, LSB, product number
]

# Kinds of value: lo, hi, default (data form), display style (built-in number or string-table
# name of styles.py), assign style (built-in number or user list name of styles.py).
# Two-byte numbers use assign style 4 (two 7-bit bytes, 14 bits).
KINDS = {
    "plain": (0, 127, 0, 0, 0),
    "level": (0, 127, 100, 0, 0),
    "signed": (0, 127, 64, 8, 0),
    "signed14": (0, 127, 64, 8, 4),
    "plain14": (0, 127, 0, 0, 4),
    "name": (0x20, 0x7E, 0x20, 0, 0),
    "onoff": (0, 1, 0, "OnOff", 0),
    "tempo_sync": (0, 1, 0, "TempoSync", 0),
    "note_lo": (0, 127, 0, "Note", 0),
    "note_hi": (0, 127, 127, "Note", 0),
    "note_centre": (0, 127, 60, "Note", 0),
    "velo_lo": (1, 127, 1, 0, 0),
    "velo_hi": (1, 127, 127, 0, 0),
    "pan": (1, 127, 64, "Pan", 0),
    "category": (0, 16, 0, "Category", 0),
    "effect_type": (0, 128, 0, "EffTypes", "EffTypes"),
    "filter_type": (0, 21, 0, "FilterType", 0),
    "cutoff": (0, 255, 255, 0, 4),
    "eq_type": (0, 5, 0, "EQType", 0),
    "eq_gain": (52, 76, 64, "EQGain", 0),
    "eq_freq": (0, 60, 30, "EQFreq", 4),
    "eq_low_freq": (4, 40, 14, "EQFreqByte", 0),    # 48 Hz to 2.0 kHz, as the effects' low EQ
    "eq_high_freq": (28, 58, 50, "EQFreqByte", 0),  # 588 Hz to 13.3 kHz, as their high EQ
    "lfo_wave": (0, 12, 0, "LFOWave", 0),
    "lfo_dest": (0, len(styles.LFO_DESTINATIONS) - 1, 0, "LFODest", 0),
    "lfo_phase": (0, len(styles.LFO_PHASES) - 1, 0, "LFOPhase", 0),
    "lfo_phase_offset": (0, len(styles.LFO_PHASE_OFFSETS) - 1, 0, "LFOPhaseOffset", 0),
    "elm_lfo_wave": (0, 2, 1, "ElmLFOWave", 0),
    "ctrl_source": (0, 12, 1, "CtrlSource", 0),
    "ctrl_dest": (0, 68, 0, "CtrlDest", 4),
    "key_on_assign": (0, 1, 0, "KeyOnAssign", 0),
    "velo_segment": (0, len(styles.EG_SEGMENTS) - 1, 0, "EGSegment", 0),
    "arp_change_timing": (0, 1, 0, "ArpChangeTiming", 0),
    "mono_poly": (0, 1, 1, "MonoPoly", 0),
    "ins_switch": (0, 2, 1, "InsSwitch", 0),
    "ins_connect": (0, 2, 0, "InsConnect", 0),
    "portamento_mode": (0, 1, 0, "PortamentoMode", 0),
    "portamento_time_mode": (0, 1, 0, "PortamentoTimeMode", 0),
    "note_name": (0, 11, 0, "NoteName", 0),
    "delay_ms": (0, 127, 0, "Time", 0),
    "arp_type": (0, 16383, 16383, "ArpType", 4),  # presets 0-1786, user 8192-8447, 16383 none
    "arp_sf": (0, 16383, 16383, "ArpType", 4),
    "arp_rate": (0, 200, 100, 0, 4),           # percent
    "arp_tempo": (5, 300, 120, 0, 4),          # beats per minute
    "arp_key_mode": (0, 4, 0, "ArpKeyMode", 0),
    "arp_vel_mode": (0, 1, 0, "ArpVelMode", 0),
    "elm_wave": (1, 1859, 1, "ElmWave", 4),   # the wave list starts at 1
    "drum_wave": (0, 1023, 0, "DrumWave", 4),
    "wave_type": (0, 1, 0, "VoiceWaveType", 0),
    "phrase": (0, 255, 0, "Phrase", 4),
    "coarse": (16, 112, 64, 8, 0),             # -48..+48 semitones
    "bend": (16, 88, 66, 8, 0),                # -48..+24 semitones
    "scaled14": (0, 127, 64, 8, 4),
    "drum_voice": ((63, 16, 0), (127, 127, 127), (63, 16, 0), 0, 0),
    "board_type": ((0, 0, 0), (127, 127, 127), (0, 0, 0), 0, 0),
    "user_step": (0, 6, 6, "UserStep", 0),
    "user_slope": (0, 3, 0, "UserSlope", 0),
    "bits8": (0, 127, 0, 0, 0),
    "micro_scale": (0, 12, 0, "MicroTuningScale", 0),
}

# The name every voice kind's edit buffer starts with, and so every initialised voice: blank
# padded to the ten name characters, as the instrument's own names are.
INIT_VOICE_NAME = "Init Voice"

KIND_RULES = [
    (r"VoiceName\d+$", "name"),
    (r"VoiceMainCategory$", "category"),
    (r"(Rev|Cho|InsA|InsB)Type$", "effect_type"),
    (r"(Rev|Cho|InsA|InsB)Param\d+$", "plain14"),
    (r"(Rev|Cho)Pan$", "pan"),
    (r"(Rev|Cho)Return$|ChoToRev$", "level"),
    (r"ARPType$", "arp_type"),
    (r"ARPSF\d$", "arp_sf"),
    (r"ARP(VelRate|GTRate)$", "arp_rate"),
    (r"ARPTempo$", "arp_tempo"),
    (r"ARPKeyMode$", "arp_key_mode"),
    (r"ARPVelMode$", "arp_vel_mode"),
    (r"ARPChangeTiming$", "arp_change_timing"),
    (r"ARP(Sw|Hold)$", "onoff"),
    (r"NoteLimitLow$", "note_lo"),
    (r"NoteLimitHigh$", "note_hi"),
    (r"VeloLimitLow$", "velo_lo"),
    (r"VeloLimitHigh$", "velo_hi"),
    (r"(CenterNotes?|BP\d)$", "note_centre"),
    (r"(Elm|Key|Com)Pan$", "pan"),
    (r"(RandomPan|AlternatePan|ScalingPan)$", "signed"),
    (r"EQ(Low|LowMid|HighMid|High|\dGain|LoGain|HiGain)Gain$|EQ\dGain$", "eq_gain"),
    (r"EQ\dFreq$", "eq_freq"),
    (r"ElmEQLowFreq$", "eq_low_freq"),
    (r"ElmEQHighFreq$", "eq_high_freq"),
    (r"EQType$", "eq_type"),
    (r"MicroTuningScale$", "micro_scale"),
    (r"FilterType$", "filter_type"),
    (r"(Elm|Key)FilterCutoffFreq$", "cutoff"),
    (r"ComLFOWave$", "lfo_wave"),
    (r"ComLFODest\d$", "lfo_dest"),
    (r"ComLFOPhase$", "lfo_phase"),
    (r"ElmLFOPhaseOffset$", "lfo_phase_offset"),
    (r"ElmLFOWave$", "elm_lfo_wave"),
    (r"CtrlSrc\d$", "ctrl_source"),
    (r"CtrlDest\d$", "ctrl_dest"),
    (r"CtrlDepth\d$|ComLFODepth\d$", "scaled14"),
    (r"KeyOnAssign$|KeyAssignMode$", "key_on_assign"),
    (r"QEDMonoPoly$", "mono_poly"),
    (r"InsEffSwitch$", "ins_switch"),
    (r"InsertionConnectType$", "ins_connect"),
    (r"QEDPortamentoMode$", "portamento_mode"),
    (r"ComPortamentoMode$", "portamento_time_mode"),
    (r"TempoSync$", "tempo_sync"),
    (r"PortamentoSw$|KeyOnReset$|KeyOnSync$|RcvNoteOff$|UnisonSw$|ArpStepSw$", "onoff"),
    (r"MicroTuningRoot$", "note_name"),
    (r"(KeyOnDelayTime|FadeInTime|LFODelay)$", "delay_ms"),
    (r"ElmWaveNumber$", "elm_wave"),
    (r"KeyWaveNumber$", "drum_wave"),
    (r"KeyWaveType$", "wave_type"),
    (r"KeyVoiceNumber$", "drum_voice"),
    (r"PluginBoardType$", "board_type"),
    (r"AudPhraseNumber$", "phrase"),
    (r"(CoarseTune|NoteShift)$", "coarse"),
    (r"PitchBend(Upper|Lower|Range)$", "bend"),
    (r"UserWaveTotalStep$", "user_step"),
    (r"UserWaveSlope$", "user_slope"),
    (r"TimeVeloSegment$", "velo_segment"),
    # Modulation depths are amounts from none up, unlike the signed sensitivities below.
    (r"LFO(PMod|FMod|AMod|Pitch|RandomSpeed)Depth$", "plain"),
    (r"(Volume|Level|Send|SendLevel)$", "level"),
    (r"([PF]EG\w*Level|ScalingOffset\d)$", "scaled14"),
    (r"(Sens|Tune|Offset\d?|Depth|Shift|Gain)$", "signed"),
    (r"(CtrlBoxSw|LFOBoxSw)$", "bits8"),
]
