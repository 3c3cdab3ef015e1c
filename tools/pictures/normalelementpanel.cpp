#include "normalelementpanel.h"

#include "normalelementrows.h"

namespace NS_Pictures {
namespace {

const char* const kLFO[] = {"waveTypePulldown", "lfoSpeedSlider",   "keysyncPulldown",
                            "keyOnDelaySlider", "pitchDisplay",     "pitchDial",
                            "filterDisplay",    "filterDial",       "amplitudeDisplay",
                            "amplitudeDial"};
const char* const kDetail[] = {"detailButton"};
const char* const kOscillator[] = {"waveSelectorHotspot", "note_vel_limit"};
const char* const kFilter[] = {"filterTypePulldown", "filter_edit"};
const char* const kEQ[] = {"eqTypePulldown", "eq_edit"};
const char* const kPitchEG[] = {"pitch_env_edit"};
const char* const kFilterEG[] = {"filter_env_edit"};
const char* const kAmplitudeEG[] = {"amp_env_edit"};

// The sections below the LFO sit close under it: their titles take less room above.
const PanelGroup kGroups[] = {
    {"ELEMENT LFO", kLFO, {}, 3},
    {"", kDetail, {}, 4},
    {"OSCILLATOR", kOscillator, {}, 5, 7},
    {"FILTER", kFilter, {}, 5, 7},
    {"EQ", kEQ, {}, 5, 7},
    {"PITCH EG", kPitchEG},
    {"FILTER EG", kFilterEG},
    {"AMPLITUDE EG", kAmplitudeEG},
};

const PanelCaption kCaptions[] = {
    {"waveTypePulldown", "WAVE", CaptionPlace::Left, 40},
    {"lfoSpeedSlider", "SPEED", CaptionPlace::Left, 40},
    {"keysyncPulldown", "KEY SYNC", CaptionPlace::Left, 40},
    {"keyOnDelaySlider", "DELAY", CaptionPlace::Left, 40},
    {"pitchDial", "PITCH MOD", CaptionPlace::Below, 52},
    {"filterDial", "FILTER MOD", CaptionPlace::Below, 52},
    {"amplitudeDial", "AMP MOD", CaptionPlace::Below, 52},
    {"waveSelectorHotspot", "WAVE", CaptionPlace::Above, 60},
    {"note_vel_limit", "NOTE / VELOCITY LIMIT", CaptionPlace::Below, 112},
    {"filterTypePulldown", "TYPE", CaptionPlace::Left, 30},
    {"eqTypePulldown", "TYPE", CaptionPlace::Left, 30},
};

// The controls lie on the panel frame at the form's origin and the graphs on the form itself:
// with the form as the page, both are placed in the background's coordinates.
const PanelLayout kLayout{"quarn_normelt_bg_elt1.png", "", kGroups, kCaptions};

} // namespace

PanelDrawing normalElementPanel()
{
    return panelDrawing(kLayout, NS_NormalElementForm::rows());
}

} // namespace NS_Pictures
