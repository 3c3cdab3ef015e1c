// The seven board dialogs as data: per board its size, pages and parameter rows in table order
// (column by column, top down), and where a page departs from "every field and fader, then every
// label", its creation order. Label texts and parameter names are the board's own, irregular
// spellings and double blanks included ("AMPEGReleaseTIme", "VCF Filter  Mod Depth").

#include "boardform.h"

namespace NS_BoardForms {

namespace {

using NS_DetailForms::TCreationOrder;
// Short names for the step tables below. Step bounds are positions in the page's row table, not
// grid rows, and both ends count. Together the steps of a page must cover the controls and the
// label of each row exactly once: a row left out gets no widgets, and a row covered twice gets
// them twice.
constexpr TCreationOrder kControls = TCreationOrder::ControlsOnly;
constexpr TCreationOrder kLabels = TCreationOrder::LabelsOnly;
constexpr TCreationOrder kRowByRow = TCreationOrder::RowByRow;

// clang-format off

// ---- B1, the analog-modelling board
constexpr TBoardRow kB1Main[] = {
    {1, 0, "Unison Switch", "UnisonSw"},
    {1, 1, "Arpeggio/StepSEQ Switch", "ArpStepSw"},
    {1, 3, "Tempo", "Tempo"},
    {1, 4, "LFO2 Speed", "LFO2Speed"},
    {1, 5, "Sync Pitch", "SyncPitch"},
    {1, 6, "FM Depth", "FMDepth"},
    {2, 0, "VCO Detune", "VCODetune"},
    {2, 1, "VCO1 Edge", "VCO1Edge"},
    {2, 2, "VCO1 Pulse Width", "VCO1PulseWidth"},
    {2, 3, "VCO1 PWM Depth", "VCO1PWMDepth"},
    {2, 4, "VCO2 Edge", "VCO2Edge"},
    {2, 5, "VCO2 Pulse Width", "VCO2PulseWidth"},
    {2, 6, "VCO2 PWM Depth", "VCO2PWMDepth"},
    {3, 0, "Mixer VCO1 Level", "MixerVCO1Level"},
    {3, 1, "Mixer VCO2 Level", "MixerVCO2Level"},
    {3, 2, "Mixer Ring Modulator", "MixerRingMod"},
    {3, 3, "Mixer Noise Level", "MixerNoiseLevel"},
    {3, 4, "Mixer Feedback Level", "MixerFeedbackLevel"},
    {3, 5, "Distortion Drive", "DistortionDrive"},
    {3, 6, "AC1 Control Destination Param", "AC1Destination", 150},
    {3, 7, "AC1 Control Depth", "AC1Depth"},
};
// The three mixer labels of column 3 come after the labels below them.
constexpr TCreationStep kB1MainOrder[] = {
    {kControls, 0, 20}, {kLabels, 0, 14}, {kLabels, 18, 20}, {kLabels, 15, 17}};
// Grid rows left out, such as 1 and 2 in column 1, stay empty in the dialog. The second string of
// a row goes unchanged into the parameter's address, so altering its spelling changes what the row
// binds, while the caption can change without touching the binding.
constexpr TBoardRow kB1Envelopes[] = {
    {1, 0, "VCF Filter  Mod Depth", "VCFFilterMod"},
    {1, 3, "Filter  EG Depth", "FilterEGDepth"},
    {1, 4, "Filter EG Attack Time", "FilterEGAttackTime"},
    {1, 5, "Filter EG Decay Time", "FilterEGDecayTime"},
    {1, 6, "Filter EG Sustain Level", "FilterEGSustainLevel"},
    {1, 7, "Filter EG Release Time", "FilterEGReleaseTime"},
    {2, 0, "VCA Amp Mod Depth", "VCAAmpModDepth"},
    {2, 4, "AMP EG Attack Time", "AMPEGAttackTime"},
    {2, 5, "AMP EG Decay Time", "AMPEGDecayTime"},
    {2, 6, "AMP EG Sustain Level", "AMPEGSustainLevel"},
    {2, 7, "AMP EG Release Time", "AMPEGReleaseTIme"},
};
// The empty step list of the second page selects the standard order. Numbering continues from the
// first page: its 21 rows make 63 widgets, 0 to 62, so the first field here is "cTextSlider63" and
// the labels start at "textLabel85".
constexpr TBoardPage kB1Pages[] = {{nullptr, kB1Main, kB1MainOrder}, {"EG", kB1Envelopes, {}}};

// ---- B2; its mode row binds the mode's second name, "B6Mode"
constexpr TBoardRow kB2Main[] = {
    {1, 0, "B6 Mode", "B6Mode"},
    {1, 1, "Sustain Curve", "SustainCurve"},
    {1, 3, "EQ Lo Frequency", "EQLoFreq"},
    {1, 4, "EQ Lo Gain", "EQLoGain"},
    {1, 5, "EQ Hi Frequency", "EQHiFreq"},
    {1, 6, "EQ Hi Gain", "EQHiGain"},
    {2, 0, "Reverb Send", "RevSend"},
    {2, 1, "Chorus Send", "ChoSend"},
    {3, 0, "INS LFO Frequency", "InsLFOFreq"},
    {3, 1, "INS LFO Depth", "InsLFODepth"},
    {3, 2, "INS Feedback Level", "InsFeedbackLevel"},
    {3, 3, "INS Dry Wet Level", "InsDryWetLevel"},
    {3, 4, "INS Offset", "InsOffset"},
    {3, 5, "INS Drive", "InsDrive"},
    {3, 6, "INS Clip Curve", "InsClipCurve"},
    {3, 7, "INS Delay Time", "InsDelayTime"},
};
// Row 6, "Reverb Send", gets its label before its controls. The first step uses numbers 0 to 11,
// the labels 12 to 18, and row 6 then becomes "cTextSlider19" and "cFader20". The last step makes
// nine rows of three widgets, 21 to 47, which accounts for all 16 rows.
constexpr TCreationStep kB2MainOrder[] = {
    {kControls, 0, 5}, {kLabels, 0, 6}, {kControls, 6, 6}, {kRowByRow, 7, 15}};
// The null title becomes "XPB300-B2 NATIVE PARAMETER" when the form rows are built.
constexpr TBoardPage kB2Pages[] = {{nullptr, kB2Main, kB2MainOrder}};

// ---- B3 and B5, the drum and percussion boards: one layout under each board's names
constexpr TBoardRow kNoteSelectRows[] = {
    {1, 0, "Note Select 1", "NoteSel1"},
    {1, 2, "Note Select 1 Tune", "NoteSel1Tune"},
    {1, 3, "Note Select 1 Level", "NoteSel1Level"},
    {1, 4, "Note Select 1 Pan", "NoteSel1Pan"},
    {1, 5, "Note Select 1 Insertion Effect", "NoteSel1Ins", 150},
    {1, 6, "Note Select 1 Rev Send", "NoteSel1Rev"},
    {2, 0, "Note Select 2", "NoteSel2"},
    {2, 2, "Note Select 2 Tune", "NoteSel2Tune"},
    {2, 3, "Note Select 2 Level", "NoteSel2Level", 130, -1},
    {2, 4, "Note Select 2 Pan", "NoteSel2Pan"},
    {2, 5, "Note Select 2 Insertion Effect", "NoteSel2Ins", 150},
    {2, 6, "Note Select 2 Rev Send", "NoteSel2Rev"},
    {3, 0, "Note Select 3", "NoteSel3"},
    {3, 2, "Note Select 3 Tune", "NoteSel3Tune"},
    {3, 3, "Note Select 3 Level", "NoteSel3Level"},
    {3, 4, "Note Select 3 Pan", "NoteSel3Pan"},
    {3, 5, "Note Select 3 Insertion Effect", "NoteSel3Ins", 150},
    {3, 6, "Note Select 3 Rev Send", "NoteSel3Rev"},
    {4, 0, "Note Select 4", "NoteSel4"},
    {4, 2, "Note Select 4 Tune", "NoteSel4Tune"},
    {4, 3, "Note Select 4 Level", "NoteSel4Level"},
    {4, 4, "Note Select 4 Pan", "NoteSel4Pan", 150},
    {4, 5, "Note Select 4 Insertion Effect", "NoteSel4Ins", 150},
    {4, 6, "Note Select 4  Rev Send", "NoteSel4Rev"},
};
// These labels are wider than the column step of 155, which works because the page has only column
// 1. They run from x 15 to 195, while a second column would start at 170 and overlap them.
constexpr TBoardRow kInsertionEffectRows[] = {
    {1, 0, "Insertion Effect Low EQ Frequency", "InsLowEQFreq", 180},
    {1, 1, "Insertion Effect Low EQ Gain", "InsLowEQGain", 180},
    {1, 2, "Insertion Effect High EQ Frequency", "InsHighEQFreq", 180},
    {1, 3, "Insertion Effect High EQ Gain", "InsHighEQGain", 180},
    {1, 4, "Insertion Effect LFO Frequency", "InsLFOFreq", 180},
    {1, 5, "Insertion Effect LFO Depth", "InsLFODepth", 180},
    {1, 6, "Insertion Effect Drive", "InsDrive", 180},
    {1, 7, "Insertion Effect Dry / Wet", "InsDryWet", 180},
};
// The tables hold no board number, which is what lets two boards share them: the prefix and the
// first page's title are added from the description in use. "NoteSel1" becomes "kPlgNtvB3NoteSel1"
// for board 3 and "kPlgNtvB5NoteSel1" for board 5. An edit to either page therefore changes both
// dialogs.
constexpr TBoardPage kNoteSelectPages[] = {
    {nullptr, kNoteSelectRows, {}}, {"INSERTION EFFECT", kInsertionEffectRows, {}}};

// ---- B4, the FM board
constexpr TBoardRow kB4Main[] = {
    {1, 0, "Carrier Level 1", "Carrier1"},
    {1, 1, "Carrier Level 2", "Carrier2"},
    {1, 2, "Carrier Level 3", "Carrier3"},
    {1, 3, "Carrier Level 4", "Carrier4"},
    {1, 4, "Carrier Level 5", "Carrier5"},
    {1, 5, "Carrier Level 6", "Carrier6"},
    {2, 0, "Modulator Level 1", "Mod1"},
    {2, 1, "Modulator Level 2", "Mod2"},
    {2, 2, "Modulator Level 3", "Mod3"},
    {2, 3, "Modulator Level 4", "Mod4"},
    {2, 4, "Modulator Level 5", "Mod5"},
    {2, 5, "Modulator Level 6", "Mod6"},
    {3, 0, "Feed Back Level", "FeedBack"},
    {3, 1, "Portamento Mode", "PortamentoMode"},
    {3, 2, "Portamento Step", "PortamentoStep"},
    {3, 3, "Pitch Bend Step", "PitchBendStep"},
    {3, 4, "AC4 Controller", "AC4Controller"},
    {3, 5, "AC4 Parameter Select", "AC4ParamSelect"},
    {3, 6, "AC4  Parameter Depth", "AC4ParamDepth"},
    {3, 7, "Rcv B4 Sys Ex", "RcvB4SysEx"},
};
// In the standard order the 20 rows give 40 controls, numbered 0 to 39, followed by the labels 40
// to 59.
constexpr TBoardPage kB4Pages[] = {{nullptr, kB4Main, {}}};

// ---- B6; the AC1 labels stand over parameters AC1EL1 to AC4EL4
constexpr TBoardRow kB6Main[] = {
    {1, 0, "B6 Mode", "Mode"},
    {1, 1, "Sustain Curve", "SustainCurve"},
    {1, 3, "EQ Lo Frequency", "EQLoFreq"},
    {1, 4, "EQ Lo Gain", "EQLoGain"},
    {1, 5, "EQ Hi Frequency", "EQHiFreq"},
    {1, 6, "EQ Hi Gain", "EQHiGain"},
    {2, 0, "EL1 Level 1", "EL1Level"},
    {2, 1, "EL2 Level 2", "EL2Level"},
    {2, 2, "EL3 Level 3", "EL3Level"},
    {2, 3, "EL4 Level 4", "EL4Level"},
    {3, 0, "AC1 EL1 Level 1", "AC1EL1"},
    {3, 1, "AC1 EL2 Level 2", "AC2EL2"},
    {3, 2, "AC1 EL3 Level 3", "AC3EL3"},
    {3, 3, "AC1 EL4 Level 4", "AC4EL4"},
};
// Close to the effect rows of B2, but not interchangeable with them: the parameters here are
// "InsFeedback" and "InsDryWet", where B2 has "InsFeedbackLevel" and "InsDryWetLevel".
constexpr TBoardRow kB6Effect[] = {
    {1, 0, "Reverb Send", "RevSend"},
    {1, 1, "Chorus Send", "ChoSend"},
    {2, 0, "INS LFO Frequency", "InsLFOFreq"},
    {2, 1, "INS LFO Depth", "InsLFODepth"},
    {2, 2, "INS Feedback Level", "InsFeedback"},
    {2, 3, "INS Dry Wet Level", "InsDryWet"},
    {2, 4, "INS Offset", "InsOffset"},
    {2, 5, "INS Drive", "InsDrive"},
    {2, 6, "INS Clip Curve", "InsClipCurve"},
    {2, 7, "INS Delay Time", "InsDelayTime"},
};
// One step over all ten rows. When a row is added to the table, the upper bound 9 has to grow with
// it, or the new row gets no widgets.
constexpr TCreationStep kB6EffectOrder[] = {{kRowByRow, 0, 9}};
// The 14 rows of the main page use numbers 0 to 41, so the effect page opens with "textLabel42",
// "cTextSlider43" and "cFader44", its label first because of the row-by-row order.
constexpr TBoardPage kB6Pages[] = {{nullptr, kB6Main, {}}, {"EFFECT", kB6Effect, kB6EffectOrder}};

// ---- B7, the physical-modelling wind board
constexpr TBoardRow kB7Main[] = {
    {1, 0, "FILTER EG Depth", "FilterEQDepth"},
    {1, 2, "Pressure Control No.", "PressureNo"},
    {1, 3, "Pressure Control Depth", "PressureDepth"},
    {1, 4, "Embouchure Control No.", "EmbouchureNo"},
    {1, 5, "Embouchure Control Depth", "EmbouchureDepth"},
    {1, 6, "Tonguing Control No.", "TonguingNo"},
    {1, 7, "Tonguing Control Depth", "TonguingDepth"},
    {2, 0, "Scream Control No.", "ScreamNo"},
    {2, 1, "Scream Control Depth", "ScreamDepth"},
    {2, 2, "Breath Noise Control No.", "BreathNoiseNo"},
    {2, 3, "Breath Noise Control Depth", "BreathNoiseDepth"},
    {2, 4, "Growl Control No.", "GrowlNo"},
    {2, 5, "Growl Control Depth", "GrowlDepth"},
    {2, 6, "Throat Formant Control No.", "ThroatNo"},
    {2, 7, "Throat Formant Control Depth", "ThroutDepth", 150},
    {3, 0, "Harmonic Enhancer Control No.", "HarmonicNo", 150},
    {3, 1, "Harmonic Enhancer Ctrl Depth", "HarmonicDepth", 150},
    {3, 2, "Damping Control No.", "DampingNo"},
    {3, 3, "Damping Control Depth", "DampingDepth"},
    {3, 4, "Absorption Control No.", "AbsorptionNo"},
    {3, 5, "Absorption Control Depth", "AbsorptionDepth"},
    {3, 7, "Breath Mode", "BreathMode"},
};
// With 22 rows in the standard order, the last one, "Breath Mode", becomes "cTextSlider42",
// "cFader43" and "textLabel65".
constexpr TBoardPage kB7Pages[] = {{nullptr, kB7Main, {}}};

// The position in this array must match the board number in the entry: boardDescription looks up
// by position, while addresses and default titles use the number. The width follows the columns:
// the third starts at x 325 and its widest label ends at 475, within 487, while the fourth starts
// at 480 and ends at 630, which needs 647.
constexpr TBoardDescription kBoards[kBoardCount] = {
    {"XPB300B1", 1, 487, "XPB300-B1 Native Parameter", kB1Pages},
    {"XPB300B2", 2, 487, "XPB300-B2 Native Parameter", kB2Pages},
    {"XPB300B3", 3, 647, "XPB300-B3 Native Parameter", kNoteSelectPages},
    {"XPB300B4", 4, 487, "XPB300-B4 Native Parameter", kB4Pages},
    {"XPB300B5", 5, 647, "XPB300-B5 Native Parameter", kNoteSelectPages},
    {"XPB300B6", 6, 487, "XPB300-B6 Native Parameter", kB6Pages},
    {"XPB300B7", 7, 487, "XPB300-B7 Native Parameter", kB7Pages},
};

// clang-format on

} // namespace

const TBoardDescription& boardDescription(int board)
{
    // Board 1 is entry 0 and board 7 entry 6. The number is not checked, so callers must keep to 1
    // to 7. The reference is to constant static data and can be kept.
    return kBoards[board - 1];
}

} // namespace NS_BoardForms
