/*
 * Describes the panel as constant tables and hands them out as they are or as a finished drawing.
 * Groups and captions refer to controls by name, and the names are matched with places only when
 * the layout meets the form's rows in panelDrawing. They are plain strings, so the compiler does
 * not notice when a control is renamed in the form.
 */
#include "drumkeypanel.h"

#include "drumkeyrows.h"

namespace NS_Pictures {
namespace {

// The graphs and the keyboard are made by the form itself, not by rows: their places here.
const QRect kFilterGraph(164, 200, 142, 74);
// The three graphs share top and size and step 160 to the right: 164 + 142 = 306, which leaves 18
// before 324. These numbers do not follow the form, so a graph moved there must be moved here too.
const QRect kAmplitudeGraph(324, 200, 142, 74);
const QRect kEQGraph(484, 200, 142, 74);

const char* const kKey[] = {"DrumKeyNoteLabel"};
// The key's on/off switch is framed with the wave, not with the KEY section.
const char* const kWave[] = {"cOnOffButtonDrumKeySw", "CPullDownMenuDrumKeyWaveType",
                             "cHotspotLabelDrumKeyWave", "cHotspotLabelDrumKeyVoiceType"};
const char* const kPitch[] = {"DrumKeyPitchVelocity", "DrumKeyPitchFine", "DrumKeyPitchCoarse"};
const char* const kFilter[] = {"DrumKeyFilterVelocity", "DrumKeyFilterReso",
                               "DrumKeyFilterCutOff", "DrumKeyFilterHPF"};
const char* const kAmplitude[] = {"DrumKeyAmplitudeVelocity"};
const char* const kKeyMode[] = {"CPullDownMenuDrumKeyRcvNote", "CPullDownMenuDrumKeyKeyAssign",
                                "cTextSliderDrumKeyAlternateGroup"};
// This list goes with a fixed rectangle in the table below, the only group that has both.
const char* const kEQ[] = {"CPullDownMenuDrumEQType", "DrumEQTypeCaption"};
const char* const kLevelPan[] = {"DrumKeyLevel", "DrumKeyPan", "DrumKeyRandomPan",
                                 "DrumKeyAlterPan"};
const char* const kEffects[] = {"buttonGroupInsEfSw", "DrumKeyReverb", "DrumKeyChorus",
                                "DrumKeyReverbCaption", "DrumKeyChorusCaption"};

// A group gives control names, a rectangle or both, with {} for the part it lacks. FILTER appears
// twice, once for the controls and once for the graph.
const PanelGroup kGroups[] = {
    {"KEY", kKey, {}, 6},
    {"", {}, NS_DrumKeyForm::kKeyboardRect, 2},
    {"WAVE / VOICE", kWave, {}, 6},
    {"PITCH", kPitch, {}, 8},
    {"FILTER", kFilter, {}, 8},
    {"AMPLITUDE", kAmplitude, {}, 8},
    {"KEY MODE", kKeyMode, {}, 6},
    {"FILTER", {}, kFilterGraph, 2},
    {"AMP EG", {}, kAmplitudeGraph, 2},
    {"EQ", kEQ, kEQGraph, 2},
    {"LEVEL / PAN", kLevelPan, {}, 6},
    {"EFFECT SEND", kEffects, {}, 6},
};

// The captions of the controls that come and go with the key are the form's own labels
// (NS_DrumKeyForm::liveCaptions), framed with their sections above.
const PanelCaption kCaptions[] = {
    {"cOnOffButtonDrumKeySw", "KEY ON", CaptionPlace::Left, 40},
    {"DrumKeyPitchVelocity", "VEL", CaptionPlace::Below, 40},
    {"DrumKeyPitchFine", "FINE", CaptionPlace::Below, 40},
    {"DrumKeyPitchCoarse", "COARSE", CaptionPlace::Below, 40},
    {"DrumKeyFilterVelocity", "VEL", CaptionPlace::Below, 40},
    {"DrumKeyFilterReso", "RESO", CaptionPlace::Below, 40},
    {"DrumKeyFilterCutOff", "CUTOFF", CaptionPlace::Below, 40},
    {"DrumKeyFilterHPF", "HPF", CaptionPlace::Below, 40},
    // Wide enough to carry the section's title.
    {"DrumKeyAmplitudeVelocity", "VEL", CaptionPlace::Below, 84},
    {"CPullDownMenuDrumKeyRcvNote", "RCV NOTE OFF", CaptionPlace::Left, 56},
    {"CPullDownMenuDrumKeyKeyAssign", "KEY ASSIGN", CaptionPlace::Left, 56},
    {"cTextSliderDrumKeyAlternateGroup", "ALT GROUP", CaptionPlace::Left, 56},
    {"DrumKeyLevel", "LEVEL", CaptionPlace::Below, 40},
    {"DrumKeyPan", "PAN", CaptionPlace::Below, 40},
    {"DrumKeyRandomPan", "RANDOM", CaptionPlace::Below, 40},
    {"DrumKeyAlterPan", "ALTERNATE", CaptionPlace::Below, 44},
    {"buttonGroupInsEfSw", "INSERTION EFFECT", CaptionPlace::Above, 105},
};

const PanelLayout kLayout = {NS_DrumKeyForm::kBackground, NS_DrumKeyForm::kFrame, kGroups,
                             kCaptions};

} // namespace

// The reference stays good until the program ends, as the layout is a constant at namespace scope.
const PanelLayout& drumKeyPanelLayout() { return kLayout; }

// The rows are asked for on each call and the drawing is returned by value, so the caller owns its
// result.
PanelDrawing drumKeyPanelDrawing() { return panelDrawing(kLayout, NS_DrumKeyForm::rows()); }

} // namespace NS_Pictures
