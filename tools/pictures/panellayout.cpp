/*
 * Turns tables of control names into the pixel rectangles of the section frames and captions that
 * surround a page's controls. Each entry of kLayouts ties a background picture and a frame row to
 * one group table and one caption table, and panelLayoutOf finds the entry by picture name.
 * panelDrawing takes such a layout with the form's rows, places the captions first and then grows
 * each group's box over its controls and their captions. Control positions come from controlRect,
 * which climbs the parent rows until it reaches the page's frame. Names that cannot be placed are
 * collected in the result and the rest of the panel is still computed.
 */
#include "panellayout.h"

#include <algorithm>
#include <cstring>

namespace NS_Pictures {
namespace {

// The on-screen keyboard's well: the window places its keyboard there (520 x 33 at 8, 375).
const QRect kKeyboardWell(8, 375, 520, 33);

// ---- The normal voice page

const char* const kNormalVoice[] = {"cVoiceCategoryPixmapNormal", "CPullDownMenuNormalCat",
                                    "CPullDownMenuNormalSubCat", "cNameEditorNormal"};
// Both rows of knobs share one frame, because panelDrawing joins every listed control into a
// single box. The order of names inside a group has no effect on that box; it only sets the order
// in which unplaced names are reported.
const char* const kNormalAmpFilter[] = {
    "AmpAttNormal",        "AmpDecayNormal",      "AmpSustainNormal",   "AmpReleaseNormal",
    "AmpVolumeNormal",     "AmpPanNormal",        "FilterAttackNormal", "FilterDecayNormal",
    "FilterReleaseNormal", "FilterDepthNormal",   "FilterCutoffNormal", "FilterResolutionNormal"};
const char* const kNormalPitchBend[] = {"PitchBendLowerNormal", "PitchBendUpperNormal"};
// Only the first of these controls has a caption. The others still belong in the list, since a
// control left out would not widen the frame.
const char* const kNormalPortamento[] = {"PortaTimeNormal", "PortaSwitchNormal",
                                         "PortaPullDownNormal", "cOnOffButtonPortaDetailNormal"};
const char* const kNormalArpeggio[] = {
    "cHotspotLabelArpeggioBankTypeNormal", "cOnOffButtonArpeggioSwitchNormal",
    "cTextSliderArpTempoNormal",           "cArpTempoNormal",
    "CPullDownMenuArpTypeNormal",          "cOnOffButtonArpDetailNormal"};
// No caption refers to this control, so its box is the control's own rectangle before the margin
// is added.
const char* const kNormalCtrlSet[] = {"cOnOffButtonCtrlNormal"};
// The captions for these controls hang on the element 1 entries alone and stand for all four
// elements, so removing an element 1 name here would also drop its caption from the box.
const char* const kNormalElements[] = {
    "butt_normal_elt_1",       "butt_normal_elt_2",       "butt_normal_elt_3",
    "butt_normal_elt_4",       "cOnOffButtonEl1SwNormal", "cOnOffButtonEl2SwNormal",
    "cOnOffButtonEl3SwNormal", "cOnOffButtonEl4SwNormal", "El1LevelNormal",
    "El2LevelNormal",          "El3LevelNormal",          "El4LevelNormal",
    "buttonGroupInsEfSwElm1",  "buttonGroupInsEfSwElm2",  "buttonGroupInsEfSwElm3",
    "buttonGroupInsEfSwElm4"};
const char* const kNormalInsertion[] = {
    "el1_efa_lightNormal",           "el2_efa_lightNormal",
    "el3_efa_lightNormal",           "el4_efa_lightNormal",
    "el1_efb_lightNormal",           "el2_efb_lightNormal",
    "el3_efb_lightNormal",           "el4_efb_lightNormal",
    "routingSelectNormal",           "cOnOffButtonInsEffADetailNormal",
    "CPullDownMenuInsEffTypeANormal", "cOnOffButtonInsEffBDetailNormal",
    "CPullDownMenuInsEffTypeBNormal", "routingDisplayNormal"};
// The send, pan and return captions stand above the reverb controls but below the chorus ones, so
// they extend this frame at both its top and its bottom.
const char* const kNormalReverbChorus[] = {
    "ReverbSendNormal",  "cOnOffButtonReverbDetailNormal", "CPullDownMenuRevTypeNormal",
    "RevPanNormal",      "RevReturnNormal",                "ChorusSendNormal",
    "cOnOffButtonChorusDetailNormal", "CPullDownMenuChorusTypeNormal", "ChoToRevNormal",
    "ChoPanNormal",      "ChoReturnNormal"};
const char* const kNormalEqualiser[] = {"MEQLowNormal", "MEQLowMidNormal", "MEQHighMidNormal",
                                        "MEQHighNormal"};
const char* const kNormalAssign[] = {"CtrlAssign1Normal", "CtrlAssign2Normal"};
// Names must match the form's rows exactly, including the case of the first letter: three of these
// start with a capital C and one with a small c.
const char* const kNormalMode[] = {"CPullDownMenuKeyOnAssignNormal", "CPullDownMenuMonoPolyNormal",
                                   "cPullDownMenuMicroTuningRootNormal",
                                   "CPullDownMenuTuningScaleNormal"};

// Each span takes its length from the array it is given, so a name can be added above without
// changing a count here. The third value is the region; {} leaves it invalid, which marks an
// ordinary section, and is needed only to reach the margin behind it. The last entry lists no
// controls and takes its box from the region. The order of entries is the order of the resulting
// frames.
const PanelGroup kNormalGroups[] = {
    {"VOICE", kNormalVoice},
    {"AMPLITUDE / FILTER", kNormalAmpFilter},
    {"PITCH BEND", kNormalPitchBend},
    {"PORTAMENTO", kNormalPortamento},
    {"ARPEGGIO", kNormalArpeggio},
    {"", kNormalCtrlSet},
    {"ELEMENTS", kNormalElements, {}, 4},
    {"INSERTION EFFECT", kNormalInsertion, {}, 4},
    {"REVERB / CHORUS", kNormalReverbChorus, {}, 4},
    {"EQUALIZER", kNormalEqualiser},
    {"CONTROL", kNormalAssign},
    {"VOICE MODE", kNormalMode, {}, 3},
    {"", {}, kKeyboardWell, 2},
};

// A control may carry several captions. AmpAttNormal has AMP at its left, naming the row, and
// ATTACK below it, naming the knob. Both enlarge the group's box: with the knob's left edge at 60,
// AMP starts at 60 - 36 - 3 = 21, and the margin of 5 then puts the frame's left edge at 16 if
// nothing else in the group reaches further left. The last number is a fixed width in pixels that
// is not measured from the text, so a longer text may need a larger one.
const PanelCaption kNormalCaptions[] = {
    {"CPullDownMenuNormalCat", "MAIN", CaptionPlace::Above, 28},
    {"CPullDownMenuNormalSubCat", "SUB CATEGORY", CaptionPlace::Above, 68},
    {"cNameEditorNormal", "NAME", CaptionPlace::Above, 103},
    {"AmpAttNormal", "AMP", CaptionPlace::Left, 36},
    {"AmpAttNormal", "ATTACK", CaptionPlace::Below, 44},
    {"AmpDecayNormal", "DECAY", CaptionPlace::Below, 44},
    {"AmpSustainNormal", "SUSTAIN", CaptionPlace::Below, 44},
    {"AmpReleaseNormal", "RELEASE", CaptionPlace::Below, 44},
    {"AmpVolumeNormal", "VOLUME", CaptionPlace::Below, 44},
    {"AmpPanNormal", "PAN", CaptionPlace::Below, 44},
    {"FilterAttackNormal", "FILTER", CaptionPlace::Left, 36},
    {"FilterAttackNormal", "ATTACK", CaptionPlace::Below, 44},
    {"FilterDecayNormal", "DECAY", CaptionPlace::Below, 44},
    {"FilterReleaseNormal", "RELEASE", CaptionPlace::Below, 44},
    {"FilterDepthNormal", "DEPTH", CaptionPlace::Below, 44},
    {"FilterCutoffNormal", "CUTOFF", CaptionPlace::Below, 44},
    {"FilterResolutionNormal", "RESO", CaptionPlace::Below, 44},
    {"PitchBendLowerNormal", "LOWER", CaptionPlace::Below, 44},
    {"PitchBendUpperNormal", "UPPER", CaptionPlace::Below, 44},
    {"PortaTimeNormal", "TIME", CaptionPlace::Below, 44},
    {"cOnOffButtonArpeggioSwitchNormal", "SWITCH", CaptionPlace::Left, 40},
    {"cArpTempoNormal", "TEMPO", CaptionPlace::Below, 44},
    {"butt_normal_elt_1", "ELEMENT", CaptionPlace::Above, 40},
    {"cOnOffButtonEl1SwNormal", "SW", CaptionPlace::Above, 22},
    {"El1LevelNormal", "LEVEL", CaptionPlace::Above, 34},
    {"buttonGroupInsEfSwElm1", "INSERTION", CaptionPlace::Above, 105},
    {"routingSelectNormal", "CONNECT", CaptionPlace::Left, 44},
    {"cOnOffButtonInsEffADetailNormal", "INS A", CaptionPlace::Left, 40},
    {"cOnOffButtonInsEffBDetailNormal", "INS B", CaptionPlace::Left, 40},
    {"ReverbSendNormal", "SEND", CaptionPlace::Above, 34},
    {"RevPanNormal", "PAN", CaptionPlace::Above, 24},
    {"RevReturnNormal", "RETURN", CaptionPlace::Above, 32},
    {"ChorusSendNormal", "SEND", CaptionPlace::Below, 34},
    {"ChoToRevNormal", "TO REV", CaptionPlace::Left, 40},
    {"ChoPanNormal", "PAN", CaptionPlace::Below, 24},
    {"ChoReturnNormal", "RETURN", CaptionPlace::Below, 32},
    {"MEQLowNormal", "LOW", CaptionPlace::Below, 28},
    {"MEQLowMidNormal", "LOW MID", CaptionPlace::Below, 44},
    {"MEQHighMidNormal", "HIGH MID", CaptionPlace::Below, 44},
    {"MEQHighNormal", "HIGH", CaptionPlace::Below, 28},
    {"CtrlAssign1Normal", "ASSIGN 1", CaptionPlace::Below, 44},
    {"CtrlAssign2Normal", "ASSIGN 2", CaptionPlace::Below, 44},
    {"CPullDownMenuKeyOnAssignNormal", "KEY ASSIGN", CaptionPlace::Above, 48},
    {"CPullDownMenuMonoPolyNormal", "MONO/POLY", CaptionPlace::Above, 48},
    {"cPullDownMenuMicroTuningRootNormal", "ROOT", CaptionPlace::Above, 20},
    {"CPullDownMenuTuningScaleNormal", "MICRO TUNING", CaptionPlace::Above, 78},
};

// ---- The drum voice page

const char* const kDrumVoice[] = {"cVoiceCategoryPixmapDrum", "CPullDownMenuDrumCat",
                                  "CPullDownMenuDrumSubCat", "cNameEditorDrum"};
const char* const kDrumAmpFilter[] = {"AmpAttDrum", "AmpDecayDrum", "AmpVolumeDrum", "AmpPanDrum",
                                      "FilterCutoffDrum", "FilterResolutionDrum"};
const char* const kDrumPitchBend[] = {"PitchBendLowerDrum", "PitchBendUpperDrum"};
const char* const kDrumArpeggio[] = {
    "cHotspotLabelArpeggioBankTypeDrum", "cOnOffButtonArpeggioSwitchDrum",
    "cTextSliderArpTempoDrum",           "cArpTempoDrum",
    "CPullDownMenuArpTypeDrum",          "cOnOffButtonArpDetailDrum"};
const char* const kDrumCtrlSet[] = {"cOnOffButtonCtrlDrum"};
const char* const kDrumKeys[] = {"cOnOffButtonKeyDrum"};
// Unlike the normal page's list, this one has no lamps for single elements but adds two send
// controls, whose captions below them push the frame's lower edge down.
const char* const kDrumInsertion[] = {
    "routingSelectDrum",           "cOnOffButtonInsEffADetailDrum", "CPullDownMenuInsEffTypeADrum",
    "cOnOffButtonInsEffBDetailDrum", "CPullDownMenuInsEffTypeBDrum", "routingDisplayDrum",
    "InsEffReverbSendDrum",        "InsEffChorusSendDrum"};
const char* const kDrumReverbChorus[] = {
    "ReverbSendDrum", "cOnOffButtonReverbDetailDrum", "CPullDownMenuRevTypeDrum",
    "RevPanDrum",     "RevReturnDrum",                "ChorusSendDrum",
    "cOnOffButtonChorusDetailDrum", "CPullDownMenuChorusTypeDrum", "ChoToRevDrum",
    "ChoPanDrum",     "ChoReturnDrum"};
const char* const kDrumEqualiser[] = {"MEQLowDrum", "MEQLowMidDrum", "MEQHighMidDrum",
                                      "MEQHighDrum"};
const char* const kDrumAssign[] = {"CtrlAssign1Drum", "CtrlAssign2Drum"};

// The insertion section keeps the default margin of 5 here, while the other two pages set it to 4.
const PanelGroup kDrumGroups[] = {
    {"VOICE", kDrumVoice},
    {"AMPLITUDE / FILTER", kDrumAmpFilter},
    {"PITCH BEND", kDrumPitchBend},
    {"ARPEGGIO", kDrumArpeggio},
    {"", kDrumCtrlSet},
    {"", kDrumKeys},
    {"INSERTION EFFECT", kDrumInsertion},
    {"REVERB / CHORUS", kDrumReverbChorus, {}, 4},
    {"EQUALIZER", kDrumEqualiser},
    {"CONTROL", kDrumAssign},
    {"", {}, kKeyboardWell, 2},
};

// A caption enlarges a frame only if its control is also listed in that group. A caption whose
// control is in no group would still be placed, but no frame would make room for it.
const PanelCaption kDrumCaptions[] = {
    {"CPullDownMenuDrumCat", "MAIN", CaptionPlace::Above, 28},
    {"CPullDownMenuDrumSubCat", "SUB CATEGORY", CaptionPlace::Above, 68},
    {"cNameEditorDrum", "NAME", CaptionPlace::Above, 103},
    {"AmpAttDrum", "AMP", CaptionPlace::Left, 36},
    {"AmpAttDrum", "ATTACK", CaptionPlace::Below, 44},
    {"AmpDecayDrum", "DECAY", CaptionPlace::Below, 44},
    {"AmpVolumeDrum", "VOLUME", CaptionPlace::Below, 44},
    {"AmpPanDrum", "PAN", CaptionPlace::Below, 44},
    {"FilterCutoffDrum", "FILTER", CaptionPlace::Left, 36},
    {"FilterCutoffDrum", "CUTOFF", CaptionPlace::Below, 44},
    {"FilterResolutionDrum", "RESO", CaptionPlace::Below, 44},
    {"PitchBendLowerDrum", "LOWER", CaptionPlace::Below, 44},
    {"PitchBendUpperDrum", "UPPER", CaptionPlace::Below, 44},
    {"cOnOffButtonArpeggioSwitchDrum", "SWITCH", CaptionPlace::Left, 40},
    {"cArpTempoDrum", "TEMPO", CaptionPlace::Below, 44},
    {"cOnOffButtonKeyDrum", "DRUM KEYS", CaptionPlace::Above, 48},
    {"routingSelectDrum", "CONNECT", CaptionPlace::Left, 44},
    {"cOnOffButtonInsEffADetailDrum", "INS A", CaptionPlace::Left, 40},
    {"cOnOffButtonInsEffBDetailDrum", "INS B", CaptionPlace::Left, 40},
    {"InsEffReverbSendDrum", "TO REV", CaptionPlace::Below, 40},
    {"InsEffChorusSendDrum", "TO CHO", CaptionPlace::Below, 40},
    {"ReverbSendDrum", "SEND", CaptionPlace::Above, 34},
    {"RevPanDrum", "PAN", CaptionPlace::Above, 24},
    {"RevReturnDrum", "RETURN", CaptionPlace::Above, 32},
    {"ChorusSendDrum", "SEND", CaptionPlace::Below, 34},
    {"ChoToRevDrum", "TO REV", CaptionPlace::Left, 40},
    {"ChoPanDrum", "PAN", CaptionPlace::Below, 24},
    {"ChoReturnDrum", "RETURN", CaptionPlace::Below, 32},
    {"MEQLowDrum", "LOW", CaptionPlace::Below, 28},
    {"MEQLowMidDrum", "LOW MID", CaptionPlace::Below, 44},
    {"MEQHighMidDrum", "HIGH MID", CaptionPlace::Below, 44},
    {"MEQHighDrum", "HIGH", CaptionPlace::Below, 28},
    {"CtrlAssign1Drum", "ASSIGN 1", CaptionPlace::Below, 44},
    {"CtrlAssign2Drum", "ASSIGN 2", CaptionPlace::Below, 44},
};

// ---- The expansion-board voice page

const char* const kBoardVoice[] = {"cVoiceCategoryPixmapPlugin", "CPullDownMenuPluginCat",
                                   "CPullDownMenuPluginSubCat", "cNameEditorPlugin"};
const char* const kBoardAmpFilter[] = {"AmpAttPlugin",     "AmpDecayPlugin",    "AmpReleasePlugin",
                                       "AmpVolumePlugin",  "AmpPanPlugin",      "FilterCutoffPlugin",
                                       "FilterResolutionPlugin"};
const char* const kBoardPitchBend[] = {"PitchBendPlugin"};
const char* const kBoardPortamento[] = {"PortaTimePlugin", "PortaSwitchPlugin"};
const char* const kBoardArpeggio[] = {
    "cHotspotLabelArpeggioBankTypePlugin", "cOnOffButtonArpeggioSwitchPlugin",
    "cTextSliderArpTempoPlugin",           "cArpTempoPlugin",
    "CPullDownMenuArpTypePlugin",          "cOnOffButtonArpDetailPlugin"};
const char* const kBoardCtrlSet[] = {"cOnOffButtonCtrlPlugin"};
// Each text slider is listed beside the knob it accompanies, but only the knobs have captions. The
// suffix _2 is part of the row's name and has to stay for the lookup to succeed.
const char* const kBoardElement[] = {
    "cPlugMSB",          "cPlugLSB",          "cPlugVoice",
    "cTextSliderElmLFOSpeedPlugin",      "EltLFOSpeedPlugin",
    "cTextSliderElmLFOPitchDepthPlugin", "EltLFOPitchDepthPlugin",
    "cTextSliderElmLFODelayPlugin",      "EltLFODelayPlugin",
    "cTextSliderElmNoteShiftPlugin_2",   "EltNoteshiftPlugin",
    "cOnOffButtonElmDetailPlugin",       "cOnOffButtonNativeParamPlugin"};
const char* const kBoardInsertion[] = {
    "routingSelectPlugin",           "cOnOffButtonInsEffADetailPlugin",
    "CPullDownMenuInsEffTypeAPlugin", "cOnOffButtonInsEffBDetailPlugin",
    "CPullDownMenuInsEffTypeBPlugin", "routingDisplayPlugin"};
const char* const kBoardReverbChorus[] = {
    "ReverbSendPlugin",  "cOnOffButtonReverbDetailPlugin", "CPullDownMenuRevTypePlugin",
    "RevPanPlugin",      "RevReturnPlugin",                "ChorusSendPlugin",
    "cOnOffButtonChorusDetailPlugin", "CPullDownMenuChorusTypePlugin", "ChoToRevPlugin",
    "ChoPanPlugin",      "ChoReturnPlugin"};
const char* const kBoardEqualiser[] = {"MEQLowPlugin", "MEQLowMidPlugin", "MEQHighMidPlugin",
                                       "MEQHighPlugin"};
const char* const kBoardAssign[] = {"CtrlAssign1Plugin", "CtrlAssign2Plugin"};
// This control has no caption of its own; only the group's title labels it.
const char* const kBoardName[] = {"cPluginBoardName"};
const char* const kBoardMode[] = {"CPullDownMenuKeyOnAssignPlugin", "CPullDownMenuMonoPolyPlugin"};

// The margins of 3 and 4 tighten the sides and bottom of their frames. The room above a titled
// section stays at kTitleMargin, because no entry sets titleMargin.
const PanelGroup kBoardGroups[] = {
    {"VOICE", kBoardVoice},
    {"AMPLITUDE / FILTER", kBoardAmpFilter},
    {"PITCH BEND", kBoardPitchBend},
    {"PORTAMENTO", kBoardPortamento},
    {"ARPEGGIO", kBoardArpeggio},
    {"", kBoardCtrlSet},
    {"ELEMENT", kBoardElement, {}, 4},
    {"INSERTION EFFECT", kBoardInsertion, {}, 4},
    {"REVERB / CHORUS", kBoardReverbChorus, {}, 4},
    {"EQUALIZER", kBoardEqualiser},
    {"CONTROL", kBoardAssign},
    {"BOARD", kBoardName, {}, 3},
    {"VOICE MODE", kBoardMode, {}, 3},
    {"", {}, kKeyboardWell, 2},
};

const PanelCaption kBoardCaptions[] = {
    {"CPullDownMenuPluginCat", "MAIN", CaptionPlace::Above, 28},
    {"CPullDownMenuPluginSubCat", "SUB CATEGORY", CaptionPlace::Above, 68},
    {"cNameEditorPlugin", "NAME", CaptionPlace::Above, 103},
    {"AmpAttPlugin", "AMP", CaptionPlace::Left, 36},
    {"AmpAttPlugin", "ATTACK", CaptionPlace::Below, 44},
    {"AmpDecayPlugin", "DECAY", CaptionPlace::Below, 44},
    {"AmpReleasePlugin", "RELEASE", CaptionPlace::Below, 44},
    {"AmpVolumePlugin", "VOLUME", CaptionPlace::Below, 44},
    {"AmpPanPlugin", "PAN", CaptionPlace::Below, 44},
    {"FilterCutoffPlugin", "FILTER", CaptionPlace::Left, 36},
    {"FilterCutoffPlugin", "CUTOFF", CaptionPlace::Below, 44},
    {"FilterResolutionPlugin", "RESO", CaptionPlace::Below, 44},
    {"PitchBendPlugin", "RANGE", CaptionPlace::Below, 44},
    {"PortaTimePlugin", "TIME", CaptionPlace::Below, 44},
    {"cOnOffButtonArpeggioSwitchPlugin", "SWITCH", CaptionPlace::Left, 40},
    {"cArpTempoPlugin", "TEMPO", CaptionPlace::Below, 44},
    {"cPlugMSB", "MSB", CaptionPlace::Above, 22},
    {"cPlugLSB", "LSB", CaptionPlace::Above, 22},
    {"cPlugVoice", "VOICE", CaptionPlace::Above, 92},
    {"EltLFOSpeedPlugin", "LFO SPEED", CaptionPlace::Below, 44},
    {"EltLFOPitchDepthPlugin", "PITCH MOD", CaptionPlace::Below, 44},
    {"EltLFODelayPlugin", "LFO DELAY", CaptionPlace::Below, 44},
    {"EltNoteshiftPlugin", "NOTE SHIFT", CaptionPlace::Below, 44},
    {"routingSelectPlugin", "CONNECT", CaptionPlace::Left, 44},
    {"cOnOffButtonInsEffADetailPlugin", "INS A", CaptionPlace::Left, 40},
    {"cOnOffButtonInsEffBDetailPlugin", "INS B", CaptionPlace::Left, 40},
    {"ReverbSendPlugin", "SEND", CaptionPlace::Above, 34},
    {"RevPanPlugin", "PAN", CaptionPlace::Above, 24},
    {"RevReturnPlugin", "RETURN", CaptionPlace::Above, 32},
    {"ChorusSendPlugin", "SEND", CaptionPlace::Below, 34},
    {"ChoToRevPlugin", "TO REV", CaptionPlace::Left, 40},
    {"ChoPanPlugin", "PAN", CaptionPlace::Below, 24},
    {"ChoReturnPlugin", "RETURN", CaptionPlace::Below, 32},
    {"MEQLowPlugin", "LOW", CaptionPlace::Below, 28},
    {"MEQLowMidPlugin", "LOW MID", CaptionPlace::Below, 44},
    {"MEQHighMidPlugin", "HIGH MID", CaptionPlace::Below, 44},
    {"MEQHighPlugin", "HIGH", CaptionPlace::Below, 28},
    {"CtrlAssign1Plugin", "ASSIGN 1", CaptionPlace::Below, 44},
    {"CtrlAssign2Plugin", "ASSIGN 2", CaptionPlace::Below, 44},
    {"CPullDownMenuKeyOnAssignPlugin", "KEY ASSIGN", CaptionPlace::Above, 48},
    {"CPullDownMenuMonoPolyPlugin", "MONO/POLY", CaptionPlace::Above, 48},
};

// The picture names must keep the spelling used in the picture table, odd as it is, since
// panelLayoutOf compares them character by character. The second value has to equal the parent
// name held in that page's rows; otherwise controlRect places none of the page's controls.
const PanelLayout kLayouts[] = {
    {"quarn_QRN-ZT_NomalTop.png", "frame0", kNormalGroups, kNormalCaptions},
    {"quarn_QRN-ZT_DrumlTop.png", "frame1", kDrumGroups, kDrumCaptions},
    {"quarn_QRN-ZT_PluginTop.png", "frame2", kBoardGroups, kBoardCaptions},
};

// Computes the caption's rectangle from the control's edges alone, without checking whether it
// overlaps a neighbour or leaves the page.
QRect placedCaptionRect(const QRect& control, const PanelCaption& caption)
{
    // Integer halves keep the caption centred to within a pixel. A control 26 wide at left 100 has
    // its centre at 113, and a caption 44 wide then starts at 91.
    const int centreX = control.left() + control.width() / 2;
    switch (caption.place) {
    case CaptionPlace::Below:
        // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first row
        // below the control and the caption touches it without a gap.
        return {centreX - caption.width / 2, control.bottom() + 1, caption.width, kCaptionHeight};
    case CaptionPlace::Above:
        // One row stays free between caption and control. For a control with its top at 50 the
        // caption covers rows 40 to 48.
        return {centreX - caption.width / 2, control.top() - kCaptionHeight - 1, caption.width,
                kCaptionHeight};
    case CaptionPlace::Left:
        // Three columns stay free between the caption and the control. Vertically the caption is
        // centred: beside a control 33 high it starts (33 - 9) / 2 = 12 rows below the control's
        // top.
        return {control.left() - caption.width - 3,
                control.top() + (control.height() - kCaptionHeight) / 2, caption.width,
                kCaptionHeight};
    }
    // Reached only by a value outside the enumerators, as each of the three places returns above.
    // A new place needs its own case, or its captions get an invalid rectangle.
    return {};
}

// Applies the caption's own shift after the regular placement. The tables above leave shift at its
// default of (0, 0), so their captions stay where placedCaptionRect puts them.
QRect captionRect(const QRect& control, const PanelCaption& caption)
{
    return placedCaptionRect(control, caption).translated(caption.shift);
}

// Searches linearly and returns the first row with the name, so a later duplicate is ignored. The
// pointer refers into the caller's rows and is valid only as long as they are; a missing name
// gives nullptr.
const NS_Forms::TFormRow* rowNamed(std::span<const NS_Forms::TFormRow> rows, const QString& name)
{
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const NS_Forms::TFormRow& row) { return row.name == name; });
    return found == rows.end() ? nullptr : &*found;
}

} // namespace

// The band straddles the frame's top edge, six rows above it and six from the edge downwards, and
// keeps 8 pixels clear of each corner. A frame at (10, 50) sized 200 x 80 gives a band at (18, 44)
// sized 184 x 12. A frame no wider than 16 leaves no usable band.
QRect PanelFrame::titleBand() const
{
    return {rect.left() + 8, rect.top() - 6, rect.width() - 16, 12};
}

// The span refers to a constant table with static storage, so callers may keep it for the life of
// the program.
std::span<const PanelLayout> panelLayouts() { return kLayouts; }

// The name is handed to strcmp and so must not be null. A background without a panel layout gives
// nullptr, which callers have to check for.
const PanelLayout* panelLayoutOf(const char* background)
{
    for (const PanelLayout& layout : kLayouts)
        if (std::strcmp(layout.background, background) == 0)
            return &layout;
    return nullptr;
}

// Works upwards from the control: each row's geometry is relative to its parent, so the parents'
// offsets are added until the page's frame is the parent. Parent names must not form a cycle,
// because the climb ends only at pageFrame or at a name that has no row.
QRect controlRect(std::span<const NS_Forms::TFormRow> rows, const QString& name,
                  const QString& pageFrame)
{
    const NS_Forms::TFormRow* row = rowNamed(rows, name);
    if (!row)
        return {};
    QRect rect = row->geometry;
    // Radio buttons sit in a button group on the frame: their geometry is the group's.
    while (row && row->parent != pageFrame) {
        // A button at (2, 3) inside a group at (100, 200) ends up at (102, 203); only the position
        // moves, and the size stays the control's own.
        row = rowNamed(rows, row->parent);
        if (row)
            rect.translate(row->geometry.topLeft());
    }
    // A null row means the climb ran out of rows before meeting pageFrame, so the control lies on
    // another page and the sum so far is discarded.
    return row ? rect : QRect();
}

// Captions have to be finished before the groups, because the second loop looks them up in
// drawing.captions to make room for them.
PanelDrawing panelDrawing(const PanelLayout& layout, std::span<const NS_Forms::TFormRow> rows)
{
    PanelDrawing drawing;
    const QString frame = QString::fromLatin1(layout.frame);
    for (const PanelCaption& caption : layout.captions) {
        const QRect control = controlRect(rows, QString::fromLatin1(caption.control), frame);
        // isValid() also rejects a rectangle without width or height, so a row with an empty
        // geometry is reported like a missing one.
        if (!control.isValid()) {
            // Names are not made unique. If AmpAttNormal had no row, it would be listed three
            // times: once for each of its two captions and once for its group.
            drawing.unknownControls << QString::fromLatin1(caption.control);
            continue;
        }
        // The control's name travels with the caption so that the group loop can match the two.
        // The text is read as Latin-1, whereas group titles are read as UTF-8, so a character
        // outside ASCII needs a different encoding in each table.
        drawing.captions.append({QString::fromLatin1(caption.control),
                                 QString::fromLatin1(caption.text), captionRect(control, caption)});
    }
    for (const PanelGroup& group : layout.groups) {
        // Starts as the fixed region, or as a null rectangle for a section made of controls.
        QRect box = group.region;
        for (const char* name : group.controls) {
            const QRect control = controlRect(rows, QString::fromLatin1(name), frame);
            if (!control.isValid()) {
                drawing.unknownControls << QString::fromLatin1(name);
                continue;
            }
            // Uniting with a null QRect yields the other rectangle, so the first control found
            // sets the box and the page's origin is not drawn into it.
            box |= control;
            // Every caption of this control counts, so the search does not stop at the first
            // match. as_const makes the loop use the list's const iterators, which do not detach
            // it.
            for (const PanelText& caption : std::as_const(drawing.captions))
                if (caption.control == QLatin1String(name))
                    box |= caption.rect;
        }
        // None of the group's controls could be placed and it has no region, so no frame is made;
        // its names are already in unknownControls.
        if (box.isEmpty())
            continue;
        const QString title = QString::fromUtf8(group.title);
        // A title needs extra room above the first control because titleBand reaches into the
        // frame; without a title the top gets the same margin as the other sides.
        const int top = title.isEmpty() ? group.margin : group.titleMargin;
        // The margins go outside the united box. With a title and a margin of 4, a box at (100,
        // 50) sized 80 x 60 becomes a frame at (96, 40) sized 88 x 74. The last value marks a
        // well, recognised by the group having a region of its own.
        drawing.frames.append({title,
                               box.adjusted(-group.margin, -top, group.margin, group.margin),
                               group.region.isValid()});
    }
    return drawing;
}

} // namespace NS_Pictures
