/*
 * Builds the tables that describe the voice edit window: rows for its widgets, defaults for widget
 * classes, signal connections, tab order and the dormant controls. A control is written once, as a
 * line with one column per page; makeRows() turns it into a row for each page that names it, then
 * adds the exceptions. The functions at the end build their table on the first call, keep it in a
 * function static and hand out a view. Names tie the tables together, so renaming a control means
 * changing it in each table that mentions it.
 */
#include "voiceeditrows.h"

#include <QColor>
#include <QCursor>
#include <QFrame>

#include <array>

using namespace NS_Forms;

namespace NS_VoiceEditForm {
namespace {

// The pages in stack order: normal voice, drum voice, expansion-board voice.
constexpr int kPages = 3;
using Names = std::array<const char*, kPages>; // nullptr: not on that page
using Rects = std::array<QRect, kPages>;

// Gives a control the same place on all pages: at(285, 128, 26, 26) yields three equal rectangles.
// A control that moves between pages lists its rectangles by hand instead, as the portamento
// switch does with (419, 130) on the normal page and (428, 136) on the board page.
Rects at(int x, int y, int width, int height)
{
    const QRect r(x, y, width, height);
    // One entry per page. A std::array accepts fewer values than its size and fills the rest with
    // empty rectangles, so raising kPages would compile without a word; the new page needs an
    // entry here and in the helpers below.
    return {r, r, r};
}
// Used for pictures that are equal on all pages. It may also fill a page on which the control is
// absent, because makeRows() reads the other columns only after it has found a name there:
// onAll(kOff) on the portamento switch sets the drum slot too, and that slot is never read.
Names onAll(const char* text) { return {text, text, text}; }
// A name column built this way makes a single row, on page 0, since makeRows() skips the null
// slots. The names, addresses and pictures of one line have to use the same helper; otherwise the
// row on the named page picks up a null address or picture from its own slot.
Names normalOnly(const char* text) { return {text, nullptr, nullptr}; }
// Fills slot 1. The slot number alone decides which frame becomes the control's parent, so it has
// to agree with the position of the drum entry in kPageWidgets.
Names drumOnly(const char* text) { return {nullptr, text, nullptr}; }
// The same for slot 2, whose frame is frame2: boardOnly("cPlugMSB") gives one row there and none
// on pages 0 and 1.
Names boardOnly(const char* text) { return {nullptr, nullptr, text}; }

// One line of the form's tables: a control on one or more pages, with what differs per page.
struct TLine {
    // Spelled exactly like the entry of makeClassDefaults() that holds the common settings of the
    // class. QButtonGroup has no entry there, so whatever a group needs has to stand in its own
    // line.
    const char* className;
    // Decides where the line yields a control: a null slot means no row on that page, and the
    // other columns are then ignored at that index. Names have to differ across all pages, not
    // just within one, because the exceptions look a row up by name alone.
    Names names;
    // Counted from the parent's corner, not the window's. The radio buttons sit in a group, so
    // el1_efB_btnNormal at (35, 0) inside the group at (118, 205) lands at (153, 205) of the
    // frame; moving the group moves its three buttons along.
    Rects geometry;
    // A null slot is a control without a named address, such as the detail buttons. Two controls
    // may share an address: the tempo knob and the tempo slider of the normal page both name
    // kNrmComARPTempo. In the element addresses of the normal page the leading number counts from
    // 0, so element 3 uses 02kNormalElement.
    Names addresses{};
    // A null slot adds no picture for this control. Most knobs rely on that and show
    // quarn_knob1states.png from the class defaults.
    Names images{};
    // Filled in only for the picture switchers, whose class defaults carry no count: the routing
    // display has 3, 3 and 2 frames on the three pages. Knobs and buttons stay at 0 here and get
    // their counts, 29 and 3, from the class defaults.
    std::array<int, kPages> frames{};
    // The same for each page the line serves, and copied into every row made from it. A setting
    // meant for the control of one page only belongs in exceptions().
    QList<TSetting> settings{};
    // One text for all pages of the line. A tool tip that should differ by page needs the line
    // split into one line per page.
    const char* toolTip = nullptr;
    // Null means that the line brings no text, and makeRows() then leaves the text of the row
    // untouched.
    const char* text = nullptr;
    // A single name, not one per page, so a line with a parent belongs on one page only: the
    // container exists just there. The container's line has to stand earlier in the table, as the
    // button groups do, so that its row comes before those of its children.
    const char* parent = nullptr; // nullptr: the page's frame
};

// Shared by the 40 by 11 detail buttons on all pages: arpeggio, insertion effects, reverb, chorus,
// portamento and the board's element.
const char* const kDetail = "quarn_QRN_DETAIL.png";
// Shared by the 22 by 11 switches: portamento, arpeggio and the four element switches.
const char* const kOff = "quarn_QRN_OFF.png";
// Replaces the class picture on the knobs of the bottom row, MEQLow to MEQHigh and the two
// CtrlAssign knobs. Those knobs are also larger, 27 by 29 instead of 26 by 26, so picture and
// geometry have to change together.
const char* const kKnob3 = "quarn_knob3states.png";

// checkable stands before checked because a plain Qt button ignores setChecked(true) while it is
// not checkable; in the other order the initial state could be lost.
const QList<TSetting> kToggleOn = {property("checkable", true), property("checked", true)};
// Sets the initial state alone and leaves checkable to the widget class. The list is shared, so an
// edit here reaches the detail buttons of the effects, reverb, chorus and portamento and the
// controller buttons at once.
const QList<TSetting> kSetOn = {property("checked", true)};

// The pages' own widgets: page, frame and the frame's background picture.
struct TPage {
    // The direct child of the stack; makeRows() uses this name both for the page's own row and as
    // the parent of its frame.
    const char* page;
    // Fills the page and becomes the parent of each control whose line names no other.
    const char* frame;
    // Handed to backgroundPicture() in the frame's settings, behind the panel colour.
    const char* picture;
};
// The index here is the page number used throughout: the slot in Names and Rects, the stackId of
// the page's row and the pass of the loop in makeRows(). Reordering these entries without
// reordering the columns of every line would put the drum controls into another page's frame.
const TPage kPageWidgets[kPages] = {
    {"NormalVoice", "frame0", "quarn_QRN-ZT_NomalTop.png"},
    {"DrumVoice", "frame1", "quarn_QRN-ZT_DrumlTop.png"},
    {"PluginVoice", "frame2", "quarn_QRN-ZT_PluginTop.png"},
};

// Controls on several pages first, then those of the normal, drum and board page only; each
// page creates its controls in this order.
QList<TLine> lines()
{
    // The order matters twice. A group has to stand before its radio buttons, and in Qt a sibling
    // created later lies above an earlier one, which shows where places overlap: the bank selector
    // at (520, 60) covers part of the arpeggio label at (510, 65). The designated initializers
    // have to follow the order of the fields in TLine, or the line does not compile. An empty
    // QRect() in a geometry column only fills the slot of a page without that control.
    return {
        // Controls on more than one page.
        {.className = "CDial",
         .names = {"FilterCutoffNormal", "FilterCutoffDrum", "FilterCutoffPlugin"},
         .geometry = at(285, 128, 26, 26),
         .addresses = {"00kNormalCommonExtra/kNrmComCutoffFreq",
                       "00kDrumCommonExtra/kDrmComCutoffFreq",
                       "00kPluginCommonExtra/kPlgComCutoffFreq"}},
        {.className = "CDial",
         .names = {"FilterResolutionNormal", "FilterResolutionDrum", "FilterResolutionPlugin"},
         .geometry = at(330, 128, 26, 26),
         .addresses = {"00kNormalCommonExtra/kNrmComResonance",
                       "00kDrumCommonExtra/kDrmComResonance",
                       "00kPluginCommonExtra/kPlgComResonance"}},
        {.className = "CDial",
         .names = {"AmpReleaseNormal", nullptr, "AmpReleasePlugin"},
         .geometry = at(195, 87, 26, 26),
         .addresses = {"00kNormalCommonExtra/kNrmComReleaseTime", nullptr,
                       "00kPluginCommonExtra/kPlgComReleaseTime"}},
        {.className = "CDial",
         .names = {"AmpVolumeNormal", "AmpVolumeDrum", "AmpVolumePlugin"},
         .geometry = at(285, 87, 26, 26),
         .addresses = {"00kNormalCommon/kNrmComVolume", "00kDrumCommon/kDrmComVolume",
                       "00kPluginCommon/kPlgComVolume"}},
        {.className = "CDial",
         .names = {"AmpPanNormal", "AmpPanDrum", "AmpPanPlugin"},
         .geometry = at(330, 86, 26, 26),
         .addresses = {"00kNormalCommonExtra/kNrmComPan", "00kDrumCommonExtra/kDrmComPan",
                       "00kPluginCommonExtra/kPlgComPan"}},
        {.className = "CDial",
         .names = {"PortaTimeNormal", nullptr, "PortaTimePlugin"},
         .geometry = at(390, 128, 26, 26),
         .addresses = {"00kNormalCommon/kNrmComQEDPortamentoTime", nullptr,
                       "00kPluginCommon/kPlgComQEDPortamentoTime"}},
        {.className = "CDial",
         .names = {"cArpTempoNormal", "cArpTempoDrum", "cArpTempoPlugin"},
         .geometry = at(512, 128, 26, 26),
         .addresses = {"00kNormalCommonExtra/kNrmComARPTempo",
                       "00kDrumCommonExtra/kDrmComARPTempo",
                       "00kPluginCommonExtra/kPlgComARPTempo"}},
        {.className = "CDial",
         .names = {"ReverbSendNormal", "ReverbSendDrum", "ReverbSendPlugin"},
         .geometry = at(410, 203, 26, 26),
         .addresses = {"01kNormalCommon/kNrmComReverbSend", "00kDrumCommon/kDrmComReverbSend",
                       "01kPluginCommon/kPlgComReverbSend"}},
        {.className = "CDial",
         .names = {"ChorusSendNormal", "ChorusSendDrum", "ChorusSendPlugin"},
         .geometry = at(410, 258, 26, 26),
         .addresses = {"01kNormalCommon/kNrmComChorusSend", "00kDrumCommon/kDrmComChorusSend",
                       "01kPluginCommon/kPlgComChorusSend"}},
        {.className = "CDial",
         .names = {"RevReturnNormal", "RevReturnDrum", "RevReturnPlugin"},
         .geometry = at(595, 203, 26, 26),
         .addresses = {"00kNormalCommonReverb/kNrmRevReturn",
                       "00kDrumCommonReverb/kDrmRevReturn",
                       "00kPluginCommonReverb/kPlgRevReturn"}},
        {.className = "CDial",
         .names = {"ChoPanNormal", "ChoPanDrum", "ChoPanPlugin"},
         .geometry = at(566, 258, 26, 26),
         .addresses = {"00kNormalCommonChorus/kNrmChoPan", "00kDrumCommonChorus/kDrmChoPan",
                       "00kPluginCommonChorus/kPlgChoPan"}},
        {.className = "CDial",
         .names = {"ChoReturnNormal", "ChoReturnDrum", "ChoReturnPlugin"},
         .geometry = at(595, 258, 26, 26),
         .addresses = {"00kNormalCommonChorus/kNrmChoReturn",
                       "00kDrumCommonChorus/kDrmChoReturn",
                       "00kPluginCommonChorus/kPlgChoReturn"}},
        {.className = "CDial",
         .names = {"MEQLowNormal", "MEQLowDrum", "MEQLowPlugin"},
         .geometry = at(227, 327, 27, 29),
         .addresses = {"00kNormalCommonExtra/kNrmComEQLowGain",
                       "00kDrumCommonExtra/kDrmComEQLowGain",
                       "00kPluginCommonExtra/kPlgComEQLowGain"},
         .images = onAll(kKnob3)},
        {.className = "CDial",
         .names = {"MEQLowMidNormal", "MEQLowMidDrum", "MEQLowMidPlugin"},
         .geometry = at(276, 326, 27, 29),
         .addresses = {"00kNormalCommonExtra/kNrmComEQLowMidGain",
                       "00kDrumCommonExtra/kDrmComEQLowMidGain",
                       "00kPluginCommonExtra/kPlgComEQLowMidGain"},
         .images = onAll(kKnob3)},
        {.className = "CDial",
         .names = {"MEQHighMidNormal", "MEQHighMidDrum", "MEQHighMidPlugin"},
         .geometry = at(325, 326, 27, 29),
         .addresses = {"00kNormalCommonExtra/kNrmComEQHighMidGain",
                       "00kDrumCommonExtra/kDrmComEQHighMidGain",
                       "00kPluginCommonExtra/kPlgComEQHighMidGain"},
         .images = onAll(kKnob3)},
        {.className = "CDial",
         .names = {"MEQHighNormal", "MEQHighDrum", "MEQHighPlugin"},
         .geometry = at(374, 326, 27, 29),
         .addresses = {"00kNormalCommonExtra/kNrmComEQHighGain",
                       "00kDrumCommonExtra/kDrmComEQHighGain",
                       "00kPluginCommonExtra/kPlgComEQHighGain"},
         .images = onAll(kKnob3)},
        {.className = "CDial",
         .names = {"CtrlAssign1Normal", "CtrlAssign1Drum", "CtrlAssign1Plugin"},
         .geometry = at(423, 326, 27, 29),
         .addresses = {"00kNormalCommonExtra/kNrmComAssign1",
                       "00kDrumCommonExtra/kDrmComAssign1",
                       "00kPluginCommonExtra/kPlgComAssign1"},
         .images = onAll(kKnob3)},
        {.className = "CDial",
         .names = {"CtrlAssign2Normal", "CtrlAssign2Drum", "CtrlAssign2Plugin"},
         .geometry = at(472, 326, 27, 29),
         .addresses = {"00kNormalCommonExtra/kNrmComAssign2",
                       "00kDrumCommonExtra/kDrmComAssign2",
                       "00kPluginCommonExtra/kPlgComAssign2"},
         .images = onAll(kKnob3)},
        {.className = "CPopup",
         .names = {"routingSelectNormal", "routingSelectDrum", "routingSelectPlugin"},
         .geometry = {QRect(310, 194, 43, 14), QRect(248, 194, 43, 14), QRect(310, 194, 43, 14)},
         .addresses = {"00kNormalCommon/kNrmComInsertionConnectType",
                       "00kDrumCommon/kDrmComInsertionConnectType",
                       "00kPluginCommon/kPlgComInsertionConnectType"},
         .text = "test"},
        {.className = "CPopup",
         .names = {"CPullDownMenuKeyOnAssignNormal", nullptr, "CPullDownMenuKeyOnAssignPlugin"},
         .geometry = at(539, 356, 43, 14),
         .addresses = {"00kNormalCommon/kNrmComKeyOnAssign", nullptr,
                       "00kPluginCommon/kPlgComKeyOnAssign"},
         .text = "test"},
        {.className = "CPopup",
         .names = {"CPullDownMenuMonoPolyNormal", nullptr, "CPullDownMenuMonoPolyPlugin"},
         .geometry = at(595, 357, 44, 14),
         .addresses = {"00kNormalCommon/kNrmComQEDMonoPoly", nullptr,
                       "00kPluginCommon/kPlgComQEDMonoPoly"},
         .text = "test"},
        {.className = "CDial",
         .names = {"PitchBendLowerNormal", "PitchBendLowerDrum", nullptr},
         .geometry = at(390, 64, 26, 26),
         .addresses = {"00kNormalCommon/kNrmComQEDPitchBendLower",
                       "00kDrumCommon/kDrmComQEDPitchBendLower", nullptr}},
        {.className = "CDial",
         .names = {"PitchBendUpperNormal", "PitchBendUpperDrum", nullptr},
         .geometry = at(437, 64, 26, 26),
         .addresses = {"00kNormalCommon/kNrmComQEDPitchBendUpper",
                       "00kDrumCommon/kDrmComQEDPitchBendUpper", nullptr}},
        {.className = "CPopup",
         .names = {"CPullDownMenuArpTypeNormal", "CPullDownMenuArpTypeDrum",
                   "CPullDownMenuArpTypePlugin"},
         .geometry = at(548, 129, 45, 14),
         .addresses = {"00kNormalCommonExtra/kNrmComARPHold", "00kDrumCommonExtra/kDrmComARPHold",
                       "00kPluginCommonExtra/kPlgComARPHold"},
         .toolTip = "Hold"},
        {.className = "COnOffButton",
         .names = {"PortaSwitchNormal", nullptr, "PortaSwitchPlugin"},
         .geometry = {QRect(419, 130, 22, 11), QRect(), QRect(428, 136, 22, 11)},
         .addresses = {"00kNormalCommon/kNrmComQEDPortamentoSw", nullptr,
                       "00kPluginCommon/kPlgComQEDPortamentoSw"},
         .images = onAll(kOff)},
        {.className = "COnOffButton",
         .names = {"cOnOffButtonArpeggioSwitchNormal", "cOnOffButtonArpeggioSwitchDrum",
                   "cOnOffButtonArpeggioSwitchPlugin"},
         .geometry = at(570, 110, 22, 11),
         .addresses = {"00kNormalCommonExtra/kNrmComARPSw", "00kDrumCommonExtra/kDrmComARPSw",
                       "00kPluginCommonExtra/kPlgComARPSw"},
         .images = onAll(kOff)},
        {.className = "COnOffButton",
         .names = {"cOnOffButtonArpDetailNormal", "cOnOffButtonArpDetailDrum",
                   "cOnOffButtonArpDetailPlugin"},
         .geometry = at(552, 148, 40, 11),
         .images = onAll(kDetail),
         .settings = kToggleOn},
        {.className = "COnOffButton",
         .names = {"cOnOffButtonInsEffADetailNormal", "cOnOffButtonInsEffADetailDrum",
                   "cOnOffButtonInsEffADetailPlugin"},
         .geometry = {QRect(316, 213, 40, 11), QRect(254, 213, 40, 11), QRect(316, 213, 40, 11)},
         .images = onAll(kDetail),
         .settings = kSetOn},
        {.className = "COnOffButton",
         .names = {"cOnOffButtonInsEffBDetailNormal", "cOnOffButtonInsEffBDetailDrum",
                   "cOnOffButtonInsEffBDetailPlugin"},
         .geometry = {QRect(316, 256, 40, 11), QRect(254, 256, 40, 11), QRect(316, 256, 40, 11)},
         .images = onAll(kDetail),
         .settings = kSetOn},
        {.className = "COnOffButton",
         .names = {"cOnOffButtonReverbDetailNormal", "cOnOffButtonReverbDetailDrum",
                   "cOnOffButtonReverbDetailPlugin"},
         .geometry = at(498, 201, 40, 11),
         .images = onAll(kDetail),
         .settings = kSetOn},
        {.className = "COnOffButton",
         .names = {"cOnOffButtonChorusDetailNormal", "cOnOffButtonChorusDetailDrum",
                   "cOnOffButtonChorusDetailPlugin"},
         .geometry = at(498, 256, 40, 11),
         .images = onAll(kDetail),
         .settings = kSetOn},
        {.className = "COnOffButton",
         .names = {"cOnOffButtonCtrlNormal", "cOnOffButtonCtrlDrum", "cOnOffButtonCtrlPlugin"},
         .geometry = at(609, 108, 32, 52),
         .images = {"quarn_QRN_CTRLSETLFO.png", "quarn_QRN_CTRLSET.png", "quarn_QRN_CTRLSET.png"},
         .settings = kSetOn},
        {.className = "CDial",
         .names = {"AmpAttNormal", "AmpAttDrum", "AmpAttPlugin"},
         .geometry = at(60, 87, 26, 26),
         .addresses = {"00kNormalCommonExtra/kNrmComAttackTime",
                       "00kDrumCommonExtra/kDrmComAttackTime",
                       "00kPluginCommonExtra/kPlgComAttackTime"}},
        {.className = "CDial",
         .names = {"AmpDecayNormal", "AmpDecayDrum", "AmpDecayPlugin"},
         .geometry = at(105, 87, 26, 26),
         .addresses = {"00kNormalCommonExtra/kNrmComQEDDecayTime",
                       "00kDrumCommonExtra/kDrmComQEDDecayTime",
                       "00kPluginCommonExtra/kPlgComQEDDecayTime"}},
        {.className = "CDial",
         .names = {"RevPanNormal", "RevPanDrum", "RevPanPlugin"},
         .geometry = at(566, 203, 26, 26),
         .addresses = {"00kNormalCommonReverb/kNrmRevPan", "00kDrumCommonReverb/kDrmRevPan",
                       "00kPluginCommonReverb/kPlgRevPan"}},
        {.className = "CDial",
         .names = {"ChoToRevNormal", "ChoToRevDrum", "ChoToRevPlugin"},
         .geometry = at(546, 231, 26, 26),
         .addresses = {"00kNormalCommonChorus/kNrmChoChoToRev",
                       "00kDrumCommonChorus/kDrmChoChoToRev",
                       "00kPluginCommonChorus/kPlgChoChoToRev"}},
        {.className = "CPixmapSwitcher",
         .names = {"routingDisplayNormal", "routingDisplayDrum", "routingDisplayPlugin"},
         .geometry = {QRect(363, 215, 33, 86), QRect(300, 215, 40, 85), QRect(363, 215, 33, 86)},
         .images = {"quarn_QRN_InsConnectNorm.png", "quarn_QRN_InsConnectDrum.png",
                    "quarn_QRN_InsConnectPlugin.png"},
         .frames = {3, 3, 2}},
        {.className = "CPixmapSwitcher",
         .names = {"cVoiceCategoryPixmapNormal", "cVoiceCategoryPixmapDrum",
                   "cVoiceCategoryPixmapPlugin"},
         .geometry = at(116, 30, 32, 32),
         .images = onAll("quarn_VoiceCategories.png"),
         .frames = {17, 17, 17}},
        {.className = "CNameEditor",
         .names = {"cNameEditorNormal", "cNameEditorDrum", "cNameEditorPlugin"},
         .geometry = at(257, 47, 103, 15)},
        {.className = "CHotspotLabel",
         .names = {"cHotspotLabelArpeggioBankTypeNormal", "cHotspotLabelArpeggioBankTypeDrum",
                   "cHotspotLabelArpeggioBankTypePlugin"},
         .geometry = at(510, 65, 88, 34)},
        {.className = "CTextSlider",
         .names = {"cTextSliderArpTempoNormal", "cTextSliderArpTempoDrum",
                   "cTextSliderArpTempoPlugin"},
         .geometry = at(487, 134, 22, 15),
         .addresses = {"00kNormalCommonExtra/kNrmComARPTempo",
                       "00kDrumCommonExtra/kDrmComARPTempo",
                       "00kPluginCommonExtra/kPlgComARPTempo"}},
        {.className = "CHotspotLabel",
         .names = {"cHotspotLabelAuditionPhraseNormal", "cHotspotLabelAuditionPhraseDrum",
                   "cHotspotLabelAuditionPhrasePlugin"},
         .geometry = at(259, 38, 100, 14)},
        {.className = "CTextSlider",
         .names = {"cTextSliderAuditionVelShiftNormal", "cTextSliderAuditionVelShiftDrum",
                   "cTextSliderAuditionVelShiftPlugin"},
         .geometry = at(337, 56, 22, 15),
         .addresses = {"00kNormalAudition/kNrmAudVeloShift", "00kDrumAudition/kDrmAudVeloShift",
                       "00kPluginAudition/kPlgAudVeloShift"}},
        {.className = "CTextSlider",
         .names = {"cTextSliderAuditionNoteShiftNormal", "cTextSliderAuditionNoteShiftDrum",
                   "cTextSliderAuditionNoteShiftPlugin"},
         .geometry = at(258, 56, 22, 15),
         .addresses = {"00kNormalAudition/kNrmAudNoteShift", "00kDrumAudition/kDrmAudNoteShift",
                       "00kPluginAudition/kPlgAudNoteShift"}},
        {.className = "CPopup",
         .names = {"cPullDownMenuNrmComARPBank", "cPullDownMenuDrmComARPBank",
                   "cPullDownMenuPlgComARPBank"},
         .geometry = {QRect(520, 60, 100, 31), QRect(520, 60, 91, 21), QRect(520, 50, 91, 31)},
         .addresses = {"00kNormalCommonExtra/kNrmComARPTypeBank",
                       "00kDrumCommonExtra/kDrmComARPTypeBank",
                       "00kPluginCommonExtra/kPlgComARPTypeBank"},
         .text = "test"},
        {.className = "CPopup",
         .names = {"CPullDownMenuInsEffTypeANormal", "CPullDownMenuInsEffTypeADrum",
                   "CPullDownMenuInsEffTypeAPlugin"},
         .geometry = {QRect(263, 228, 92, 15), QRect(200, 228, 92, 15), QRect(263, 228, 92, 15)},
         .addresses = {"00kNormalCommonInsA/kNrmInsAType", "00kDrumCommonInsA/kDrmInsAType",
                       "00kPluginCommonInsA/kPlgInsAType"}},
        {.className = "CPopup",
         .names = {"CPullDownMenuInsEffTypeBNormal", "CPullDownMenuInsEffTypeBDrum",
                   "CPullDownMenuInsEffTypeBPlugin"},
         .geometry = {QRect(263, 271, 92, 15), QRect(200, 271, 92, 15), QRect(263, 271, 92, 15)},
         .addresses = {"00kNormalCommonInsB/kNrmInsBType", "00kDrumCommonInsB/kDrmInsBType",
                       "00kPluginCommonInsB/kPlgInsBType"}},
        {.className = "CPopup",
         .names = {"CPullDownMenuRevTypeNormal", "CPullDownMenuRevTypeDrum",
                   "CPullDownMenuRevTypePlugin"},
         .geometry = at(444, 216, 92, 15),
         .addresses = {"00kNormalCommonReverb/kNrmRevType", "00kDrumCommonReverb/kDrmRevType",
                       "00kPluginCommonReverb/kPlgRevType"}},
        {.className = "CPopup",
         .names = {"CPullDownMenuChorusTypeNormal", "CPullDownMenuChorusTypeDrum",
                   "CPullDownMenuChorusTypePlugin"},
         .geometry = at(445, 273, 95, 12),
         .addresses = {"00kNormalCommonChorus/kNrmChoType", "00kDrumCommonChorus/kDrmChoType",
                       "00kPluginCommonChorus/kPlgChoType"},
         .text = "test"},

        // The normal page only; the radio buttons sit in their button groups.
        {.className = "CDial",
         .names = normalOnly("FilterAttackNormal"),
         .geometry = at(60, 128, 26, 26),
         .addresses = normalOnly("00kNormalCommonExtra/kNrmComQEDFEGAtkTime")},
        {.className = "CDial",
         .names = normalOnly("FilterDecayNormal"),
         .geometry = at(105, 128, 26, 26),
         .addresses = normalOnly("00kNormalCommonExtra/kNrmComQEDFEGDecayTime")},
        {.className = "CDial",
         .names = normalOnly("FilterReleaseNormal"),
         .geometry = at(195, 128, 26, 26),
         .addresses = normalOnly("00kNormalCommonExtra/kNrmComQEDFEGReleaseTime")},
        {.className = "CDial",
         .names = normalOnly("FilterDepthNormal"),
         .geometry = at(240, 128, 26, 26),
         .addresses = normalOnly("00kNormalCommonExtra/kNrmComQEDFEGDepth")},
        {.className = "CDial",
         .names = normalOnly("AmpSustainNormal"),
         .geometry = at(150, 87, 26, 26),
         .addresses = normalOnly("00kNormalCommonExtra/kNrmComQEDSustainLevel")},
        {.className = "COnOffButton",
         .names = normalOnly("butt_normal_elt_1"),
         .geometry = at(17, 206, 33, 11),
         .images = normalOnly("quarn_EL1Link.png")},
        {.className = "COnOffButton",
         .names = normalOnly("butt_normal_elt_2"),
         .geometry = at(17, 234, 33, 11),
         .images = normalOnly("quarn_EL2Link.png")},
        {.className = "COnOffButton",
         .names = normalOnly("butt_normal_elt_3"),
         .geometry = at(17, 262, 33, 11),
         .images = normalOnly("quarn_EL3Link.png")},
        {.className = "COnOffButton",
         .names = normalOnly("butt_normal_elt_4"),
         .geometry = at(17, 290, 33, 11),
         .images = normalOnly("quarn_EL4Link.png")},
        {.className = "CDial",
         .names = normalOnly("El1LevelNormal"),
         .geometry = at(87, 198, 26, 26),
         .addresses = normalOnly("00kNormalElementAmplitude/kNrmElmLevel")},
        {.className = "CDial",
         .names = normalOnly("El2LevelNormal"),
         .geometry = at(87, 226, 26, 26),
         .addresses = normalOnly("01kNormalElementAmplitude/kNrmElmLevel")},
        {.className = "CDial",
         .names = normalOnly("El3LevelNormal"),
         .geometry = at(87, 254, 26, 26),
         .addresses = normalOnly("02kNormalElementAmplitude/kNrmElmLevel")},
        {.className = "CDial",
         .names = normalOnly("El4LevelNormal"),
         .geometry = at(87, 282, 26, 26),
         .addresses = normalOnly("03kNormalElementAmplitude/kNrmElmLevel")},
        {.className = "COnOffButton",
         .names = normalOnly("el2_efa_lightNormal"),
         .geometry = at(244, 219, 10, 10),
         .images = normalOnly("quarn_QRN_Ins1LED.png")},
        {.className = "COnOffButton",
         .names = normalOnly("el3_efa_lightNormal"),
         .geometry = at(244, 229, 10, 10),
         .images = normalOnly("quarn_QRN_Ins1LED.png")},
        {.className = "COnOffButton",
         .names = normalOnly("el4_efa_lightNormal"),
         .geometry = at(244, 239, 10, 10),
         .images = normalOnly("quarn_QRN_Ins1LED.png")},
        {.className = "COnOffButton",
         .names = normalOnly("el1_efb_lightNormal"),
         .geometry = at(244, 250, 10, 10),
         .images = normalOnly("quarn_QRN_Ins2LED.png")},
        {.className = "COnOffButton",
         .names = normalOnly("el2_efb_lightNormal"),
         .geometry = at(244, 261, 10, 10),
         .images = normalOnly("quarn_QRN_Ins2LED.png")},
        {.className = "COnOffButton",
         .names = normalOnly("el3_efb_lightNormal"),
         .geometry = at(244, 271, 10, 10),
         .images = normalOnly("quarn_QRN_Ins2LED.png")},
        {.className = "COnOffButton",
         .names = normalOnly("el4_efb_lightNormal"),
         .geometry = at(244, 281, 10, 10),
         .images = normalOnly("quarn_QRN_Ins2LED.png")},
        {.className = "CPopup",
         .names = normalOnly("cPullDownMenuMicroTuningRootNormal"),
         .geometry = at(535, 390, 20, 14),
         .addresses = normalOnly("00kNormalCommon/kNrmComMicroTuningRoot"),
         .text = "test"},
        {.className = "CPopup",
         .names = normalOnly("CPullDownMenuTuningScaleNormal"),
         .geometry = at(562, 389, 78, 14),
         .addresses = normalOnly("00kNormalCommon/kNrmComMicroTuningScale"),
         .text = "test"},
        {.className = "CPopup",
         .names = normalOnly("PortaPullDownNormal"),
         .geometry = at(446, 129, 31, 14),
         .addresses = normalOnly("00kNormalCommon/kNrmComPortamentoMode"),
         .toolTip = "Time Mode"},
        {.className = "COnOffButton",
         .names = normalOnly("cOnOffButtonPortaDetailNormal"),
         .geometry = at(435, 148, 40, 11),
         .images = normalOnly(kDetail),
         .settings = kSetOn,
         .toolTip = "Open Portamento Detail"},
        {.className = "COnOffButton",
         .names = normalOnly("el1_efa_lightNormal"),
         .geometry = at(244, 209, 10, 10),
         .images = normalOnly("quarn_QRN_Ins1LED.png")},
        {.className = "CPopup",
         .names = normalOnly("CPullDownMenuNormalCat"),
         .geometry = at(83, 47, 21, 14),
         .addresses = normalOnly("00kNormalCommonExtra/kNrmComVoiceMainCategory"),
         .text = "test"},
        {.className = "CPopup",
         .names = normalOnly("CPullDownMenuNormalSubCat"),
         .geometry = at(172, 48, 68, 14),
         .addresses = normalOnly("00kNormalCommonExtra/kNrmComVoiceSubCategory"),
         .text = "test"},
        {.className = "CPopup",
         .names = normalOnly("cPullDownMenuNrmComQEDPortamentoMode"),
         .geometry = at(410, 150, 61, 20),
         .addresses = normalOnly("00kNormalCommon/kNrmComQEDPortamentoMode"),
         .toolTip = "Portamento Mode"},
        {.className = "QButtonGroup",
         .names = normalOnly("buttonGroupInsEfSwElm1"),
         .geometry = at(118, 205, 105, 13),
         .text = "buttonGroup2"},
        {.className = "CRadioButton",
         .names = normalOnly("el1_efA_btnNormal"),
         .geometry = at(0, 0, 35, 13),
         .addresses = normalOnly("00kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_EF1.png"),
         .settings = {property("onValue", 1)},
         .parent = "buttonGroupInsEfSwElm1"},
        {.className = "CRadioButton",
         .names = normalOnly("el1_efB_btnNormal"),
         .geometry = at(35, 0, 35, 13),
         .addresses = normalOnly("00kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_EF2.png"),
         .settings = {property("onValue", 2)},
         .parent = "buttonGroupInsEfSwElm1"},
        {.className = "CRadioButton",
         .names = normalOnly("el1_thru_btnNormal"),
         .geometry = at(70, 0, 35, 13),
         .addresses = normalOnly("00kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_THRU.png"),
         .settings = {property("onValue", 0)},
         .parent = "buttonGroupInsEfSwElm1"},
        {.className = "COnOffButton",
         .names = normalOnly("cOnOffButtonEl1SwNormal"),
         .geometry = at(61, 206, 22, 11),
         .addresses = normalOnly("00kNormalElement/kNrmElmAssign"),
         .images = normalOnly(kOff)},
        {.className = "QButtonGroup",
         .names = normalOnly("buttonGroupInsEfSwElm2"),
         .geometry = at(118, 233, 105, 13),
         .text = "buttonGroup5"},
        {.className = "CRadioButton",
         .names = normalOnly("el2_efA_btnNormal"),
         .geometry = at(0, 0, 35, 13),
         .addresses = normalOnly("01kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_EF1.png"),
         .settings = {property("onValue", 1)},
         .parent = "buttonGroupInsEfSwElm2"},
        {.className = "CRadioButton",
         .names = normalOnly("el2_efB_btnNormal"),
         .geometry = at(35, 0, 35, 13),
         .addresses = normalOnly("01kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_EF2.png"),
         .settings = {property("onValue", 2)},
         .parent = "buttonGroupInsEfSwElm2"},
        // The through buttons of elements 2 to 4 get their value 0 explicitly, like element 1's.
        {.className = "CRadioButton",
         .names = normalOnly("el2_thru_btnNormal"),
         .geometry = at(70, 0, 35, 13),
         .addresses = normalOnly("01kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_THRU.png"),
         .settings = {property("onValue", 0)},
         .parent = "buttonGroupInsEfSwElm2"},
        {.className = "COnOffButton",
         .names = normalOnly("cOnOffButtonEl2SwNormal"),
         .geometry = at(61, 234, 22, 11),
         .addresses = normalOnly("01kNormalElement/kNrmElmAssign"),
         .images = normalOnly(kOff)},
        {.className = "QButtonGroup",
         .names = normalOnly("buttonGroupInsEfSwElm3"),
         .geometry = at(118, 261, 105, 13),
         .text = "buttonGroup7"},
        {.className = "CRadioButton",
         .names = normalOnly("el3_efA_btnNormal"),
         .geometry = at(0, 0, 35, 13),
         .addresses = normalOnly("02kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_EF1.png"),
         .settings = {property("onValue", 1)},
         .parent = "buttonGroupInsEfSwElm3"},
        {.className = "CRadioButton",
         .names = normalOnly("el3_efB_btnNormal"),
         .geometry = at(35, 0, 35, 13),
         .addresses = normalOnly("02kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_EF2.png"),
         .settings = {property("onValue", 2)},
         .parent = "buttonGroupInsEfSwElm3"},
        {.className = "CRadioButton",
         .names = normalOnly("el3_thru_btnNormal"),
         .geometry = at(70, 0, 35, 13),
         .addresses = normalOnly("02kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_THRU.png"),
         .settings = {property("onValue", 0)},
         .parent = "buttonGroupInsEfSwElm3"},
        {.className = "COnOffButton",
         .names = normalOnly("cOnOffButtonEl3SwNormal"),
         .geometry = at(61, 262, 22, 11),
         .addresses = normalOnly("02kNormalElement/kNrmElmAssign"),
         .images = normalOnly(kOff)},
        {.className = "QButtonGroup",
         .names = normalOnly("buttonGroupInsEfSwElm4"),
         .geometry = at(118, 289, 105, 13),
         .text = "buttonGroup8"},
        {.className = "CRadioButton",
         .names = normalOnly("el4_efA_btnNormal"),
         .geometry = at(0, 0, 35, 13),
         .addresses = normalOnly("03kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_EF1.png"),
         .settings = {property("onValue", 1)},
         .parent = "buttonGroupInsEfSwElm4"},
        {.className = "CRadioButton",
         .names = normalOnly("el4_efB_btnNormal"),
         .geometry = at(35, 0, 35, 13),
         .addresses = normalOnly("03kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_EF2.png"),
         .settings = {property("onValue", 2)},
         .parent = "buttonGroupInsEfSwElm4"},
        {.className = "CRadioButton",
         .names = normalOnly("el4_thru_btnNormal"),
         .geometry = at(70, 0, 35, 13),
         .addresses = normalOnly("03kNormalElement/kNrmElmInsEffSwitch"),
         .images = normalOnly("quarn_QRN_THRU.png"),
         .settings = {property("onValue", 0)},
         .parent = "buttonGroupInsEfSwElm4"},
        {.className = "COnOffButton",
         .names = normalOnly("cOnOffButtonEl4SwNormal"),
         .geometry = at(61, 290, 22, 11),
         .addresses = normalOnly("03kNormalElement/kNrmElmAssign"),
         .images = normalOnly(kOff)},

        // The drum page only.
        {.className = "CPopup",
         .names = drumOnly("CPullDownMenuDrumCat"),
         .geometry = at(83, 48, 21, 14),
         .addresses = drumOnly("00kDrumCommonExtra/kDrmComVoiceMainCategory"),
         .text = "test"},
        {.className = "CDial",
         .names = drumOnly("InsEffChorusSendDrum"),
         .geometry = at(347, 258, 26, 26),
         .addresses = drumOnly("00kDrumCommon/kDrmComInsEffChorusSendLevel")},
        {.className = "CDial",
         .names = drumOnly("InsEffReverbSendDrum"),
         .geometry = at(347, 203, 26, 26),
         .addresses = drumOnly("00kDrumCommon/kDrmComInsEffReverbSendLevel")},
        // Starts off, as the element buttons do; like every opener it keeps its look when
        // clicked.
        {.className = "COnOffButton",
         .names = drumOnly("cOnOffButtonKeyDrum"),
         .geometry = at(52, 227, 32, 52),
         .images = drumOnly("quarn_QRN_KEY.png")},
        {.className = "CPopup",
         .names = drumOnly("CPullDownMenuDrumSubCat"),
         .geometry = at(172, 48, 68, 14),
         .addresses = drumOnly("00kDrumCommonExtra/kDrmComVoiceSubCategory"),
         .text = "test"},

        // The expansion-board page only.
        {.className = "CPopup",
         .names = boardOnly("CPullDownMenuPluginCat"),
         .geometry = at(83, 47, 21, 14),
         .addresses = boardOnly("00kPluginCommonExtra/kPlgComVoiceMainCategory"),
         .text = "test"},
        {.className = "CDial",
         .names = boardOnly("PitchBendPlugin"),
         .geometry = at(412, 64, 26, 26),
         .addresses = boardOnly("00kPluginCommon/kPlgComQEDPitchBendRange")},
        {.className = "CDial",
         .names = boardOnly("EltLFOSpeedPlugin"),
         .geometry = at(42, 244, 26, 26),
         .addresses = boardOnly("00kPluginElement/kPlgElmLFOSpeed")},
        {.className = "CDial",
         .names = boardOnly("EltLFOPitchDepthPlugin"),
         .geometry = at(101, 244, 26, 26),
         .addresses = boardOnly("00kPluginElement/kPlgElmLFOPitchDepth")},
        {.className = "CTextSlider",
         .names = boardOnly("cTextSliderElmLFOPitchDepthPlugin"),
         .geometry = at(76, 250, 22, 15),
         .addresses = boardOnly("00kPluginElement/kPlgElmLFOPitchDepth")},
        {.className = "CDial",
         .names = boardOnly("EltLFODelayPlugin"),
         .geometry = at(160, 244, 26, 26),
         .addresses = boardOnly("00kPluginElement/kPlgElmLFODelay")},
        {.className = "CTextSlider",
         .names = boardOnly("cTextSliderElmNoteShiftPlugin_2"),
         .geometry = at(194, 250, 22, 15),
         .addresses = boardOnly("00kPluginElement/kPlgElmNoteShift")},
        {.className = "CDial",
         .names = boardOnly("EltNoteshiftPlugin"),
         .geometry = at(219, 244, 26, 26),
         .addresses = boardOnly("00kPluginElement/kPlgElmNoteShift")},
        {.className = "CTextSlider",
         .names = boardOnly("cTextSliderElmLFODelayPlugin"),
         .geometry = at(135, 250, 22, 15),
         .addresses = boardOnly("00kPluginElement/kPlgElmLFODelay")},
        {.className = "CTextSlider",
         .names = boardOnly("cTextSliderElmLFOSpeedPlugin"),
         .geometry = at(17, 250, 22, 15),
         .addresses = boardOnly("00kPluginElement/kPlgElmLFOSpeed")},
        {.className = "COnOffButton",
         .names = boardOnly("cOnOffButtonElmDetailPlugin"),
         .geometry = at(113, 290, 40, 11),
         .images = boardOnly(kDetail),
         .settings = kToggleOn},
        {.className = "COnOffButton",
         .names = boardOnly("cOnOffButtonNativeParamPlugin"),
         .geometry = at(161, 289, 73, 13),
         .images = boardOnly("quarn_QRN_NativeParam.png"),
         .settings = kToggleOn},
        {.className = "CPopup",
         .names = boardOnly("cPluginBoardName"),
         .geometry = at(18, 352, 110, 12),
         .addresses = boardOnly("00kPluginNative/kPlgNtvPluginBoardType")},
        {.className = "CPopup",
         .names = boardOnly("cPlugLSB"),
         .geometry = at(90, 211, 22, 15),
         .addresses = boardOnly("00kPluginElement/kPlgElmBankLSB")},
        {.className = "CPopup",
         .names = boardOnly("cPlugMSB"),
         .geometry = at(37, 211, 22, 15),
         .addresses = boardOnly("00kPluginElement/kPlgElmBankMSB")},
        {.className = "CPopup",
         .names = boardOnly("cPlugVoice"),
         .geometry = at(138, 211, 92, 15),
         .addresses = boardOnly("00kPluginElement/kPlgElmVoiceNumber")},
        {.className = "CPopup",
         .names = boardOnly("CPullDownMenuPluginSubCat"),
         .geometry = at(172, 48, 68, 14),
         .addresses = boardOnly("00kPluginCommonExtra/kPlgComVoiceSubCategory"),
         .text = "test"},
    };
}

// Where single controls differ from what every control of their class receives.
struct TException {
    // Exact row names, upper and lower case included; CPullDownMenu and cPullDownMenu both occur
    // as beginnings. Each name has to belong to a row, or makeRows() ends the program.
    QStringList names;
    // Added behind the settings that each named row already has from its line.
    QList<TSetting> settings;
};

// Groups controls by the setting they share, so one control may stand in several entries and
// collects the settings of all of them. EltLFOSpeedPlugin, for example, loses its number tool tip
// through the first entry and gets a black foreground through the second.
QList<TException> exceptions()
{
    // The defaults of knobs and buttons set strong focus. This entry names the property whose
    // class default should not apply, so that the control keeps the policy its widget starts with.
    const TSetting ownFocusPolicy = keepOwnDefault(TSettingKind::Property, "focusPolicy");
    // The same for the pointing hand, which the class defaults give to buttons and selectors; used
    // for the reverb and chorus detail buttons and for the board's bank and voice selectors.
    const TSetting ownCursor = keepOwnDefault(TSettingKind::Property, "cursor");
    // Several entries undo a class default and belong together with it. The effect type selectors
    // switch labelSizeToContents off along with giving a fixed label of 77 by 18, and raise
    // columnsCount from the class value 1 to 7. The fixed size of routingDisplayDrum, 40 by 85,
    // repeats the size in its geometry, so both have to change together.
    return {
        // Knobs.
        {{"cArpTempoNormal", "cArpTempoDrum", "cArpTempoPlugin", "EltLFOSpeedPlugin",
          "EltLFOPitchDepthPlugin", "EltLFODelayPlugin", "EltNoteshiftPlugin"},
         {property("numberToolTip", false)}},
        {{"AmpAttNormal", "AmpAttDrum", "AmpAttPlugin", "EltLFOSpeedPlugin",
          "EltLFOPitchDepthPlugin", "EltLFODelayPlugin", "EltNoteshiftPlugin"},
         {foreground(Qt::black)}},
        {{"FilterAttackNormal", "FilterDecayNormal", "FilterReleaseNormal", "FilterDepthNormal",
          "FilterCutoffNormal", "FilterResolutionNormal", "AmpSustainNormal", "AmpReleaseNormal",
          "AmpVolumeNormal", "AmpPanNormal", "AmpDecayNormal", "AmpDecayDrum", "AmpVolumeDrum",
          "AmpPanDrum", "FilterCutoffDrum", "FilterResolutionDrum", "AmpDecayPlugin",
          "AmpReleasePlugin", "AmpVolumePlugin", "AmpPanPlugin", "FilterCutoffPlugin",
          "FilterResolutionPlugin"},
         {ownFocusPolicy}},
        {{"El2LevelNormal"}, {keepOwnDefault(TSettingKind::FontFamily)}},
        // Buttons.
        {{"cOnOffButtonReverbDetailNormal", "cOnOffButtonChorusDetailNormal",
          "cOnOffButtonReverbDetailDrum", "cOnOffButtonChorusDetailDrum",
          "cOnOffButtonReverbDetailPlugin", "cOnOffButtonChorusDetailPlugin"},
         {ownCursor}},
        {{"cOnOffButtonArpeggioSwitchNormal", "cOnOffButtonArpeggioSwitchDrum",
          "cOnOffButtonArpeggioSwitchPlugin", "cOnOffButtonInsEffADetailNormal",
          "cOnOffButtonInsEffADetailDrum", "cOnOffButtonInsEffADetailPlugin",
          "cOnOffButtonInsEffBDetailNormal", "cOnOffButtonInsEffBDetailDrum",
          "cOnOffButtonInsEffBDetailPlugin", "cOnOffButtonReverbDetailNormal",
          "cOnOffButtonReverbDetailDrum", "cOnOffButtonReverbDetailPlugin",
          "cOnOffButtonChorusDetailNormal", "cOnOffButtonChorusDetailDrum",
          "cOnOffButtonChorusDetailPlugin", "cOnOffButtonEl1SwNormal", "cOnOffButtonEl2SwNormal",
          "cOnOffButtonEl3SwNormal", "cOnOffButtonEl4SwNormal"},
         {ownFocusPolicy}},
        {{"cOnOffButtonPortaDetailNormal", "cOnOffButtonEl1SwNormal", "cOnOffButtonEl2SwNormal",
          "cOnOffButtonEl3SwNormal", "cOnOffButtonEl4SwNormal"},
         {fontFamily("Arial")}},
        // Selectors.
        {{"CPullDownMenuNormalCat", "CPullDownMenuNormalSubCat", "CPullDownMenuDrumCat",
          "CPullDownMenuDrumSubCat", "CPullDownMenuPluginCat", "CPullDownMenuPluginSubCat"},
         {fontPointSize(8)}},
        {{"CPullDownMenuInsEffTypeANormal", "CPullDownMenuInsEffTypeBNormal",
          "CPullDownMenuRevTypeNormal", "CPullDownMenuChorusTypeNormal",
          "CPullDownMenuInsEffTypeADrum", "CPullDownMenuInsEffTypeBDrum",
          "CPullDownMenuRevTypeDrum", "CPullDownMenuChorusTypeDrum",
          "CPullDownMenuInsEffTypeAPlugin", "CPullDownMenuInsEffTypeBPlugin",
          "CPullDownMenuRevTypePlugin", "CPullDownMenuChorusTypePlugin"},
         {property("columnsCount", 7), property("labelSizeToContents", false),
          property("labelSize", QSize(77, 18))}},
        {{"CPullDownMenuTuningScaleNormal"},
         {property("columnsCount", 2), property("undoEnable", false)}},
        {{"cPlugVoice"}, {property("columnsCount", 5)}},
        {{"cPlugLSB", "cPlugMSB", "cPlugVoice"}, {ownCursor, property("tableId", 0)}},
        // Labels and pictures.
        {{"cHotspotLabelArpeggioBankTypeNormal", "cHotspotLabelArpeggioBankTypeDrum",
          "cHotspotLabelArpeggioBankTypePlugin"},
         {fontFamily("Arial")}},
        {{"routingDisplayDrum"}, {fixedSize(QSize(40, 85))}},
    };
}

// The colour of the pages' panel pictures, for a page without one.
const QColor kPanelColour(28, 30, 36);

// Builds the rows in an order that puts parents before children: the stack, then for each page the
// page widget, its frame and its controls. The exceptions come last, when all rows exist. The
// result is complete and is not changed afterwards; rows() keeps it.
QList<TFormRow> makeRows()
{
    QList<TFormRow> rows;
    // The root of the tree, as it names no parent. The pages refer to it by the name widgetStack,
    // so that name has to match the parent given to each page row below.
    rows.append({.name = "widgetStack",
                 .className = "QStackedWidget",
                 .geometry = QRect(QPoint(0, 0), kWindowSize)});
    // lines() builds the whole table anew on each call, so it is called once and the list reused
    // for the three passes. Being const, it can be walked without QList detaching a copy.
    const QList<TLine> table = lines();
    // Pages outside and lines inside keep the rows of one page together. The first line of the
    // table thus gives FilterCutoffNormal in pass 0, FilterCutoffDrum in pass 1 and
    // FilterCutoffPlugin in pass 2, each among the controls of its own page.
    for (int page = 0; page < kPages; ++page) {
        const TPage& own = kPageWidgets[page];
        // No geometry is given, since a QStackedWidget sizes its pages itself. The stackId follows
        // the loop, so the normal voice is page 0, the drum voice 1 and the board voice 2; code
        // that switches pages by number depends on this.
        rows.append({.name = own.page,
                     .className = "QWidget",
                     .parent = "widgetStack",
                     .stackId = page});
        // Built afresh in each pass, so what is appended for one page does not carry over to the
        // next. A child widget in Qt paints its own background colour only with autoFillBackground
        // on, which is why the panel colour and that property go together.
        QList<TSetting> frameSettings = {
            property("frameShape", QVariant::fromValue(QFrame::StyledPanel)),
            property("frameShadow", QVariant::fromValue(QFrame::Raised)),
            // The board page has no picture of its own: it shows the panel's colour.
            background(kPanelColour), property("autoFillBackground", true),
            backgroundPicture(own.picture)};
        // Only the frame of the normal page gets a black foreground; the drum and board frames
        // keep the one they would have anyway.
        if (page == 0)
            frameSettings.append(foreground(Qt::black));
        // The frame covers the page completely, so positions in the table count from the window's
        // corner as well as from the frame's. Its row has to come before the controls, which name
        // it as their parent.
        rows.append({.name = own.frame,
                     .className = "QFrame",
                     .parent = own.page,
                     .geometry = QRect(QPoint(0, 0), kWindowSize),
                     .settings = frameSettings});
        // Each page walks the complete table, so a line used by all three pages is read three
        // times and a line of one page is passed over twice.
        for (const TLine& line : table) {
            // The test is for a null pointer, not for an empty string. It also guards the columns
            // behind it: on the drum page the portamento switch has an empty rectangle and no
            // address, and neither may reach a row.
            if (!line.names[page])
                continue;
            // Picks this page's slot from each column and copies what the line holds once. The
            // settings list is implicitly shared with the line until it is changed, so a setting
            // appended later to one row detaches that row's copy and leaves the other pages and
            // shared lists such as kSetOn as they are.
            TFormRow row{.name = line.names[page],
                         .className = line.className,
                         .parent = line.parent ? line.parent : own.frame,
                         .geometry = line.geometry[page],
                         .image = line.images[page],
                         .nSubImages = line.frames[page],
                         .settings = line.settings,
                         .namedAddress = line.addresses[page],
                         .toolTip = line.toolTip};
            // Without the test a line that has no text would assign a null string to the row; this
            // way the row keeps the value TFormRow starts with.
            if (line.text)
                row.text = QString::fromLatin1(line.text);
            rows.append(row);
        }
    }
    // Runs after all pages are done, because one exception may name controls of several pages, as
    // the entry for the effect type selectors does.
    for (const TException& exception : exceptions()) {
        for (const QString& name : exception.names) {
            // Takes the first row of that name and looks no further, so a second row with the same
            // name would never receive the setting. The search is linear for each name, which is
            // paid once because the finished table is kept. The iterator stays valid, as only the
            // settings of the found row grow and the list of rows does not.
            auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const TFormRow& r) { return r.name == name; });
            // A misspelt or removed name ends the program on the first call of rows(), with the
            // name in the message, instead of dropping the setting unnoticed. Removing a control
            // from the lines therefore means removing it from the exceptions too.
            if (row == rows.end())
                qFatal("voice edit form: an exception names no row: %s", qPrintable(name));
            // Appends rather than replaces, in the order of the exception entries. The line of
            // cPlugVoice has no settings of its own, so its row ends with columnsCount 5 from one
            // entry, followed by the cursor and tableId 0 from the next.
            row->settings += exception.settings;
        }
    }
    return rows;
}

// Lists what the controls of a class have in common, so that the lines need to state only what
// differs. A knob runs from 0 to 127 in page steps of 10 and shows 29 frames. Changing a value
// here reaches every control of that class on all three pages, except where its line or an
// exception names the same setting. The last item is optional: std::nullopt means that the class
// brings no value, which differs from bringing a string.
QList<TClassDefaults> makeClassDefaults()
{
    // Shared by the backgrounds of knobs, selectors, labels and name editors and by the text of
    // the selectors.
    const QColor black(0, 0, 0);
    // The text colour of sliders, hotspot labels and name editors, the button text of the
    // selectors and the focus colour of the buttons.
    const QColor cyan(0, 255, 255);
    // A lighter cyan that marks the focus on knobs, selectors and hotspot labels; the buttons use
    // the full cyan instead.
    const QColor focus(155, 255, 255);
    // fromValue() stores a real QCursor in the variant, which is the type the cursor property of a
    // widget takes. Picture switchers and text sliders do not get this setting.
    const TSetting hand = property("cursor", QVariant::fromValue(QCursor(Qt::PointingHandCursor)));
    // Strong focus lets a control take the focus by Tab as well as by click, which the entries of
    // the focus chain need to be reached from the keyboard. fromValue() keeps the enum type, where
    // a plain enum value would turn into an int.
    const TSetting strongFocus = property("focusPolicy", QVariant::fromValue(Qt::StrongFocus));
    // Qt 6 draws a child over its parent's background in place: the forms' "background origin
    // widget" needs no setting.
    return {
        {"CDial",
         {background(black), fontFamily("Arial"), hand, property("minimum", 0),
          property("maximum", 127), property("pageStep", 10), image("quarn_knob1states.png"),
          property("nSubImages", 29), property("tableId", 0), property("focusColor", focus),
          property("numberToolTip", true), property("transparent", true), strongFocus},
         std::nullopt},
        {"COnOffButton",
         {property("nSubImages", 3), property("focusColor", cyan), hand, strongFocus},
         QString()},
        {"CPopup",
         {foreground(black), background(black), fontFamily("Arial"), hand, strongFocus,
          property("focusColor", focus), property("columnsCount", 1),
          property("buttonTextColor", cyan), property("grouping", false),
          property("labelSizeToContents", true), property("enableFocusRect", true),
          property("greyOnDisable", true)},
         QString()},
        {"CTextSlider",
         {foreground(cyan), fontFamily("Arial"), strongFocus, property("rangeDiv", 1),
          property("tableId", 0), property("useTableId", true), property("clickStepping", true),
          property("enableFocusRect", true), property("greyOnDisable", true)},
         std::nullopt},
        {"CRadioButton", {hand, strongFocus, property("nSubImages", 3)}, QString()},
        {"CPixmapSwitcher", {}, std::nullopt},
        {"CHotspotLabel",
         {foreground(cyan), background(black), hand, property("focusColor", focus),
          property("inverseColorOnFocus", true), property("greyOnDisable", true),
          property("hotSpot", QRect(0, 0, 82, 34))},
         QString()},
        {"CNameEditor",
         {foreground(cyan), background(black), fontFamily("Arial"), hand,
          // A Qt 6 line edit is no frame widget: "no frame, plain" is its frame switched off.
          property("frame", false), property("maxLength", 10)},
         std::nullopt},
    };
}

// Each entry is sender, signal, receiver and slot. The digit before a signature is what Qt's
// SIGNAL and SLOT macros put there, 2 for a signal and 1 for a slot, so it must not be dropped. An
// empty receiver names no control; the slots in those entries are handlers such as
// butt_normal_elt_1_clicked(). Signatures are text that the compiler does not check, so a renamed
// slot has to be changed here by hand.
QList<TFormConnection> makeConnections()
{
    // Filled in three steps: eight entries from radio button to lamp, eight back from lamp to
    // radio button, then those written out one by one.
    QList<TFormConnection> table;
    // Each insertion-effect lamp mirrors its radio button; a click on the lamp toggles it.
    for (const char* effect : {"A", "B"}) {
        // Elements are counted from 1, as in the control names, while their addresses count from
        // 0. With effect B and element 3 the pass connects el3_efB_btnNormal to
        // el3_efb_lightNormal.
        for (int element = 1; element <= 4; ++element) {
            // The first arg() fills %1 with the number and the second fills %2 with the letter, so
            // their order must stay. The button names carry the capital letter that the loop
            // supplies.
            const QString button = QStringLiteral("el%1_ef%2_btnNormal").arg(element).arg(QLatin1String(effect));
            // The lamps are spelled with a small letter, hence toLower(). An upper-case letter
            // here would name a control that has no row.
            const QString lamp = QStringLiteral("el%1_ef%2_lightNormal")
                                     .arg(element)
                                     .arg(QString::fromLatin1(effect).toLower());
            // toggled(bool) carries the new state, so the lamp goes out as well as on, and it also
            // follows changes that came from elsewhere than a mouse click.
            table.append({button, "2toggled(bool)", lamp, "1setChecked(bool)"});
        }
    }
    // The way back, from lamp to button. Here the loop supplies the small letter of the lamp and
    // the button name needs the capital one.
    for (const char* effect : {"a", "b"}) {
        // Covers the same eight pairs as the first loops, so that each lamp is connected in both
        // directions.
        for (int element = 1; element <= 4; ++element) {
            const QString lamp = QStringLiteral("el%1_ef%2_lightNormal").arg(element).arg(QLatin1String(effect));
            // For effect a and element 2 this gives el2_efA_btnNormal, the button whose toggled
            // signal drives the lamp el2_efa_lightNormal.
            const QString button = QStringLiteral("el%1_ef%2_btnNormal")
                                       .arg(element)
                                       .arg(QString::fromLatin1(effect).toUpper());
            // The two directions do not chase each other: a Qt button emits clicked() when it is
            // activated, not when setChecked() changes it. A click on the lamp toggles the radio
            // button, whose toggled signal then sets the lamp, and there it ends.
            table.append({lamp, "2clicked()", button, "1toggle()"});
        }
    }
    // The connections that follow no pattern. routingDisplayNormal is its own receiver: its
    // indexChanged signal selects its picture. For the name editors, accepting and aborting go to
    // slots shared by the three pages, while textChanged has one slot per page. The arpeggio label
    // has one slot for all pages, the audition label one for each. The int or string in a
    // signature has to be the same on both sides.
    table += QList<TFormConnection>{
        {"routingDisplayNormal", "2indexChanged(int)", "routingDisplayNormal",
         "1setCurrentImage(int)"},
        {"butt_normal_elt_1", "2clicked()", {}, "1butt_normal_elt_1_clicked()"},
        {"butt_normal_elt_2", "2clicked()", {}, "1butt_normal_elt_2_clicked()"},
        {"butt_normal_elt_3", "2clicked()", {}, "1butt_normal_elt_3_clicked()"},
        {"butt_normal_elt_4", "2clicked()", {}, "1butt_normal_elt_4_clicked()"},
        {"cOnOffButtonElmDetailPlugin", "2clicked()", {}, "1butt_plugin_details_clicked()"},
        {"cOnOffButtonNativeParamPlugin", "2clicked()", {}, "1butt_native_param_clicked()"},
        {"routingSelectNormal", "2selectionChanged(int)", {},
         "1routingSelectNormal_valueChanged(int)"},
        {"routingSelectDrum", "2selectionChanged(int)", {}, "1routingSelectDrum_valueChanged(int)"},
        {"routingSelectPlugin", "2selectionChanged(int)", {},
         "1routingSelectPlugin_valueChanged(int)"},
        {"cNameEditorNormal", "2acceptEdit()", {}, "1cNameEditor_textChanged()"},
        {"cNameEditorDrum", "2acceptEdit()", {}, "1cNameEditor_textChanged()"},
        {"cNameEditorPlugin", "2acceptEdit()", {}, "1cNameEditor_textChanged()"},
        {"cNameEditorNormal", "2textChanged(const QString&)", {},
         "1OnNameEditorNormalTextChanged(const QString&)"},
        {"cNameEditorDrum", "2textChanged(const QString&)", {},
         "1OnNameEditorDrumTextChanged(const QString&)"},
        {"cNameEditorPlugin", "2textChanged(const QString&)", {},
         "1OnNameEditorPluginTextChanged(const QString&)"},
        {"cNameEditorNormal", "2abortEdit()", {}, "1cNameEditor_abortChanged()"},
        {"cNameEditorDrum", "2abortEdit()", {}, "1cNameEditor_abortChanged()"},
        {"cNameEditorPlugin", "2abortEdit()", {}, "1cNameEditor_abortChanged()"},
        {"cHotspotLabelArpeggioBankTypeNormal", "2hotspotClicked()", {},
         "1cHotspotLabelArpeggioBankType_hotspotClicked()"},
        {"cHotspotLabelArpeggioBankTypeDrum", "2hotspotClicked()", {},
         "1cHotspotLabelArpeggioBankType_hotspotClicked()"},
        {"cHotspotLabelArpeggioBankTypePlugin", "2hotspotClicked()", {},
         "1cHotspotLabelArpeggioBankType_hotspotClicked()"},
        {"cHotspotLabelAuditionPhraseNormal", "2hotspotClicked()", {},
         "1cHotspotLabelAuditionPhraseNormal_hotspotClicked()"},
        {"cHotspotLabelAuditionPhraseDrum", "2hotspotClicked()", {},
         "1cHotspotLabelAuditionPhraseDrum_hotspotClicked()"},
        {"cHotspotLabelAuditionPhrasePlugin", "2hotspotClicked()", {},
         "1cHotspotLabelAuditionPhrasePlugin_hotspotClicked()"},
        {"cPluginBoardName", "2selectionChanged(int)", {}, "1PlugBoardChanged(int)"},
        {"cPlugVoice", "2selectionChanged(int)", {}, "1PlugVoiceChanged(int)"},
        {"cPlugLSB", "2selectionChanged(int)", {}, "1PlugLSBChanged(int)"},
        {"cPlugMSB", "2selectionChanged(int)", {}, "1PlugMSBChanged(int)"},
        {"cOnOffButtonKeyDrum", "2clicked()", {}, "1cOnOffButtonKeyDrum_clicked()"},
        {"cOnOffButtonCtrlDrum", "2clicked()", {}, "1cOnOffButtonCtrlDrum_clicked()"},
        {"cOnOffButtonCtrlPlugin", "2clicked()", {}, "1cOnOffButtonCtrlPlugin_clicked()"},
    };
    return table;
}

// Gives the tab order as one list that runs through the normal page, the drum page and the board
// page. Within a page it follows the panel, mostly from left to right and from top to bottom. The
// insertion-effect lamps are left out, as the radio buttons they mirror are in the chain.
QStringList makeFocusChain()
{
    // The upper part of the normal page. It goes through the row of Amp knobs at y 87 and then the
    // row of Filter knobs at y 128, whatever order their lines have in the table.
    QStringList chain = {
        "CPullDownMenuNormalCat", "CPullDownMenuNormalSubCat", "cNameEditorNormal",
        "cHotspotLabelAuditionPhraseNormal", "cTextSliderAuditionNoteShiftNormal",
        "cTextSliderAuditionVelShiftNormal", "AmpAttNormal", "AmpDecayNormal",
        "AmpSustainNormal", "AmpReleaseNormal", "AmpVolumeNormal", "AmpPanNormal",
        "FilterAttackNormal", "FilterDecayNormal", "FilterReleaseNormal", "FilterDepthNormal",
        "FilterCutoffNormal", "FilterResolutionNormal", "PitchBendLowerNormal",
        "PitchBendUpperNormal", "PortaTimeNormal", "PortaSwitchNormal", "PortaPullDownNormal",
        "cOnOffButtonPortaDetailNormal", "cHotspotLabelArpeggioBankTypeNormal",
        "cTextSliderArpTempoNormal", "cArpTempoNormal", "cOnOffButtonArpeggioSwitchNormal",
        "CPullDownMenuArpTypeNormal", "cOnOffButtonArpDetailNormal", "cOnOffButtonCtrlNormal"};
    // The four element rows of the normal page, one complete row after the other, so Tab moves
    // along an element before it goes down to the next.
    for (int element = 1; element <= 4; ++element) {
        // Six controls from left to right. For element 2 they are butt_normal_elt_2,
        // cOnOffButtonEl2SwNormal, El2LevelNormal and el2_efA_btnNormal, el2_efB_btnNormal and
        // el2_thru_btnNormal. The mixed El and el are the spellings of the rows and have to be
        // kept.
        for (const char* name : {"butt_normal_elt_%1", "cOnOffButtonEl%1SwNormal",
                                 "El%1LevelNormal", "el%1_efA_btnNormal", "el%1_efB_btnNormal",
                                 "el%1_thru_btnNormal"})
            chain << QString::fromLatin1(name).arg(element);
    }
    // The rest of the normal page and then the other two pages. A control added to the lines does
    // not enter the tab order by itself; its name goes here, next to its neighbours on the panel.
    // The board page lists cPlugMSB, cPlugLSB and cPlugVoice as they lie from left to right, at x
    // 37, 90 and 138.
    chain << QStringList{
        "routingSelectNormal", "cOnOffButtonInsEffADetailNormal",
        "CPullDownMenuInsEffTypeANormal", "cOnOffButtonInsEffBDetailNormal",
        "CPullDownMenuInsEffTypeBNormal", "ReverbSendNormal", "ChorusSendNormal",
        "cOnOffButtonReverbDetailNormal", "CPullDownMenuRevTypeNormal",
        "cOnOffButtonChorusDetailNormal", "CPullDownMenuChorusTypeNormal", "RevPanNormal",
        "RevReturnNormal", "ChoToRevNormal", "ChoPanNormal", "ChoReturnNormal", "MEQLowNormal",
        "MEQLowMidNormal", "MEQHighMidNormal", "MEQHighNormal", "CtrlAssign1Normal",
        "CtrlAssign2Normal", "CPullDownMenuKeyOnAssignNormal", "CPullDownMenuMonoPolyNormal",
        "cPullDownMenuMicroTuningRootNormal", "CPullDownMenuTuningScaleNormal",
        // The drum page.
        "CPullDownMenuDrumCat", "CPullDownMenuDrumSubCat", "cNameEditorDrum",
        "cHotspotLabelAuditionPhraseDrum", "cTextSliderAuditionNoteShiftDrum",
        "cTextSliderAuditionVelShiftDrum", "AmpAttDrum", "AmpDecayDrum", "AmpVolumeDrum",
        "AmpPanDrum", "FilterCutoffDrum", "FilterResolutionDrum", "PitchBendLowerDrum",
        "PitchBendUpperDrum", "cHotspotLabelArpeggioBankTypeDrum", "cTextSliderArpTempoDrum",
        "cArpTempoDrum", "cOnOffButtonArpeggioSwitchDrum", "CPullDownMenuArpTypeDrum",
        "cOnOffButtonArpDetailDrum", "cOnOffButtonCtrlDrum", "cOnOffButtonKeyDrum",
        "routingSelectDrum", "cOnOffButtonInsEffADetailDrum", "CPullDownMenuInsEffTypeADrum",
        "cOnOffButtonInsEffBDetailDrum", "CPullDownMenuInsEffTypeBDrum", "InsEffReverbSendDrum",
        "InsEffChorusSendDrum", "ReverbSendDrum", "ChorusSendDrum",
        "cOnOffButtonReverbDetailDrum", "CPullDownMenuRevTypeDrum",
        "cOnOffButtonChorusDetailDrum", "CPullDownMenuChorusTypeDrum", "RevPanDrum",
        "RevReturnDrum", "ChoToRevDrum", "ChoPanDrum", "ChoReturnDrum", "MEQLowDrum",
        "MEQLowMidDrum", "MEQHighMidDrum", "MEQHighDrum", "CtrlAssign1Drum", "CtrlAssign2Drum",
        // The expansion-board page.
        "CPullDownMenuPluginCat", "CPullDownMenuPluginSubCat", "cNameEditorPlugin",
        "cHotspotLabelAuditionPhrasePlugin", "cTextSliderAuditionNoteShiftPlugin",
        "cTextSliderAuditionVelShiftPlugin", "AmpAttPlugin", "AmpDecayPlugin",
        "AmpReleasePlugin", "AmpVolumePlugin", "AmpPanPlugin", "FilterCutoffPlugin",
        "FilterResolutionPlugin", "PitchBendPlugin", "PortaTimePlugin", "PortaSwitchPlugin",
        "cHotspotLabelArpeggioBankTypePlugin", "cTextSliderArpTempoPlugin", "cArpTempoPlugin",
        "cOnOffButtonArpeggioSwitchPlugin", "CPullDownMenuArpTypePlugin",
        "cOnOffButtonArpDetailPlugin", "cOnOffButtonCtrlPlugin", "cPlugMSB", "cPlugLSB",
        "cPlugVoice", "cTextSliderElmLFOSpeedPlugin", "EltLFOSpeedPlugin",
        "cTextSliderElmLFOPitchDepthPlugin", "EltLFOPitchDepthPlugin",
        "cTextSliderElmLFODelayPlugin", "EltLFODelayPlugin", "cTextSliderElmNoteShiftPlugin_2",
        "EltNoteshiftPlugin", "cOnOffButtonElmDetailPlugin", "cOnOffButtonNativeParamPlugin",
        "routingSelectPlugin", "cOnOffButtonInsEffADetailPlugin",
        "CPullDownMenuInsEffTypeAPlugin", "cOnOffButtonInsEffBDetailPlugin",
        "CPullDownMenuInsEffTypeBPlugin", "ReverbSendPlugin", "ChorusSendPlugin",
        "cOnOffButtonReverbDetailPlugin", "CPullDownMenuRevTypePlugin",
        "cOnOffButtonChorusDetailPlugin", "CPullDownMenuChorusTypePlugin", "RevPanPlugin",
        "RevReturnPlugin", "ChoToRevPlugin", "ChoPanPlugin", "ChoReturnPlugin",
        "cPluginBoardName", "MEQLowPlugin", "MEQLowMidPlugin", "MEQHighMidPlugin",
        "MEQHighPlugin", "CtrlAssign1Plugin", "CtrlAssign2Plugin",
        "CPullDownMenuKeyOnAssignPlugin", "CPullDownMenuMonoPolyPlugin"};
    return chain;
}

} // namespace

// The span refers to the static list below, so it stays valid after the call and callers need no
// copy. The first call also runs the check of the exception names.
std::span<const TFormRow> rows()
{
    // Built on the first call, and once only even if several threads ask at the same time, as C++
    // guarantees for function statics. It is const, so its elements do not move while a span
    // points to them.
    static const QList<TFormRow> table = makeRows();
    // A span needs its elements side by side in memory, which the QList of Qt 6 provides.
    return table;
}

// The settings common to each class, to be read together with rows(): a row carries only what its
// line and the exceptions add.
std::span<const TClassDefaults> classDefaults()
{
    // Delaying this to the first call keeps the cursor and the other GUI values from being created
    // while the program is still loading.
    static const QList<TClassDefaults> table = makeClassDefaults();
    return table;
}

// The connections name their controls by text, so they can be made only when the widgets of rows()
// exist.
std::span<const TFormConnection> connections()
{
    // Unlike makeRows(), makeConnections() does not compare its names with the rows, so a change
    // of name in the lines has to be carried over with care.
    static const QList<TFormConnection> table = makeConnections();
    return table;
}

// Returns a reference to the static list, which stays valid until the program ends. Neighbours in
// the list are neighbours in the tab order, so the position of a name matters, not just its
// presence.
const QStringList& focusChain()
{
    static const QStringList chain = makeFocusChain();
    return chain;
}

// Names controls that have rows like the others but share their place with another control. The
// audition sliders and labels overlap the name editor, the bank selectors overlap the arpeggio
// label, and the portamento mode selector overlaps the portamento detail button. Because the rows
// exist, the connections and the focus chain can still name them: the audition controls are in the
// chain, the bank and portamento mode selectors are not.
const QStringList& dormantControls()
{
    // A control of this kind needs one name per page here, since the list holds row names and not
    // lines. The portamento mode selector has a single entry because its line is on the normal
    // page only.
    static const QStringList names = {
        "cTextSliderAuditionNoteShiftNormal", "cTextSliderAuditionVelShiftNormal",
        "cTextSliderAuditionNoteShiftDrum",   "cTextSliderAuditionVelShiftDrum",
        "cTextSliderAuditionNoteShiftPlugin", "cTextSliderAuditionVelShiftPlugin",
        "cHotspotLabelAuditionPhraseNormal",  "cHotspotLabelAuditionPhraseDrum",
        "cHotspotLabelAuditionPhrasePlugin",  "cPullDownMenuNrmComARPBank",
        "cPullDownMenuDrmComARPBank",         "cPullDownMenuPlgComARPBank",
        "cPullDownMenuNrmComQEDPortamentoMode"};
    return names;
}

} // namespace NS_VoiceEditForm
