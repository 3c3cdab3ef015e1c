/*
 * Finds the panel for a background by its name and has panelDrawing() lay its frames and captions
 * over the form's rows. The constant tables give each group the row names it encloses and each
 * caption the row it is anchored to. panels() joins them into one entry per window on first use,
 * adding the source names to the three controller-set windows and taking the User LFO tables from
 * userLFOGroups() and userLFOCaptions(). Captions and groups keep plain pointers, so the texts and
 * arrays behind them must live as long as the table.
 */
#include "voicelfopanel.h"

#include "ctrlset_comlforows.h"
#include "ctrlsetrows.h"
#include "drumctrlsetrows.h"
#include "pluginctrlsetrows.h"
#include "userlfopanel.h"
#include "userlforows.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <iterator>

namespace NS_Pictures {
namespace {

// ---- Shared by the controller-set windows

// The source names over set 1's columns, from the forms' own list of source buttons.
QList<PanelCaption> sourceCaptions()
{
    // Static because the captions below point into these byte arrays; toLatin1() returns a
    // temporary whose text would otherwise be gone when the panel is drawn.
    static const QList<QByteArray> buttons = [] {
        QList<QByteArray> names;
        for (const QString& name : NS_CtrlSetForm::sourceButtonNames(1))
            names << name.toLatin1();
        return names;
    }();
    QList<PanelCaption> captions;
    // Name i is paired with kSourceButtons[i], so both lists must keep the same order, and
    // kSourceButtons must have an entry for each name.
    for (qsizetype i = 0; i < buttons.size(); ++i)
        captions.append({buttons[i].constData(), NS_CtrlSetForm::kSourceButtons[i].kind,
                         CaptionPlace::Above, NS_CtrlSetForm::kSourceButtonSize.width()});
    return captions;
}

// The source frame's title stands above the source names (which its strips leave out); the
// depth and destination frames start level with its top.
constexpr int kSourceTitleMargin = 24;
constexpr int kDepthTitleMargin = 16;
constexpr int kDestinationTitleMargin = 24;

// ---- The drum controller-set window

const char* const kDrumSources[] = {"buttonGroupCSet1", "buttonGroupCSet2", "buttonGroupCSet3",
                                    "buttonGroupCSet4", "buttonGroupCSet5", "buttonGroupCSet6"};
// These texts are keys to the form's rows, so the uneven suffixes must stay exactly as the rows
// spell them. The six fields come first, then their six knobs.
const char* const kDrumDepths[] = {"CCtrlDepth",     "CCtrlDepth_2",     "CCtrlDepth_3",
                                   "CCtrlDepth_4",   "CCtrlDepth_5",     "CCtrlDepth_6",
                                   "cDial1",         "cDial1_2",         "cDial1_2_2",
                                   "cDial1_2_2_2",   "cDial1_2_2_2_2",   "cDial1_2_2_2_2_2"};
// Also used for the first DESTINATION frame of the common LFO window, so a change here alters both
// windows.
const char* const kDrumDestinations[] = {"cPullDownMenu1",   "cPullDownMenu1_2",
                                         "cPullDownMenu1_3", "cPullDownMenu1_4",
                                         "cPullDownMenu1_5", "cPullDownMenu1_6"};

const PanelGroup kDrumGroups[] = {
    {"SOURCE", kDrumSources, {}, 4, kSourceTitleMargin},
    {"DEPTH", kDrumDepths, {}, 3, kDepthTitleMargin},
    {"DESTINATION", kDrumDestinations, {}, 3, kDestinationTitleMargin},
};

constexpr int kSetNumberWidth = 14;
// Each number stands left of its set's button row. The common LFO window adds this same table to
// its captions, so its form needs rows with these names too.
const PanelCaption kDrumCaptions[] = {
    {"buttonGroupCSet1", "1", CaptionPlace::Left, kSetNumberWidth},
    {"buttonGroupCSet2", "2", CaptionPlace::Left, kSetNumberWidth},
    {"buttonGroupCSet3", "3", CaptionPlace::Left, kSetNumberWidth},
    {"buttonGroupCSet4", "4", CaptionPlace::Left, kSetNumberWidth},
    {"buttonGroupCSet5", "5", CaptionPlace::Left, kSetNumberWidth},
    {"buttonGroupCSet6", "6", CaptionPlace::Left, kSetNumberWidth},
};

// ---- The board controller-set window

const char* const kPluginSources[] = {"buttonGroupCSet1", "buttonGroupCSet2"};
const char* const kPluginDepths[] = {"CCtrlDepth_1", "CCtrlDepth_2", "cDial1", "cDial1_2"};
const char* const kPluginDestinations[] = {"cPullDownMenu1_1", "cPullDownMenu1_2"};
// The menu row comes first, then thirteen pairs of field and knob: one pair for the pitch column
// and three for each of the filter, PM, FM and AM columns.
const char* const kPluginElement[] = {
    "cPullDownMenu1_3",       "CCtrlDepth_2_2_3_3",     "cDial1_3_5_3",
    "CCtrlDepth_2_2",         "cDial1_3",               "CCtrlDepth_2_2_3",
    "cDial1_3_5",             "CCtrlDepth_2_2_3_2",     "cDial1_3_5_2",
    "CCtrlDepth_2_2_2",       "cDial1_3_2",             "CCtrlDepth_2_2_2_3",
    "cDial1_3_2_2",           "CCtrlDepth_2_2_2_3_2",   "cDial1_3_2_2_2",
    "CCtrlDepth_2_2_2_2",     "cDial1_3_3",             "CCtrlDepth_2_2_2_2_3",
    "cDial1_3_3_2",           "CCtrlDepth_2_2_2_2_3_2", "cDial1_3_3_2_2",
    "CCtrlDepth_2_2_2_2_2",   "cDial1_3_4",             "CCtrlDepth_2_2_2_2_2_2",
    "cDial1_3_4_2",           "CCtrlDepth_2_2_2_2_2_2_2", "cDial1_3_4_2_2"};

const PanelGroup kPluginGroups[] = {
    {"SOURCE", kPluginSources, {}, 4, kSourceTitleMargin},
    {"DEPTH", kPluginDepths, {}, 3, kDepthTitleMargin},
    {"DESTINATION", kPluginDestinations, {}, 3, kDestinationTitleMargin},
    {"BOARD ELEMENT", kPluginElement, {}, 5},
};

// A grid column's title stands over its cell's field and knob (the field is 33 pixels left of
// the knob); the pitch column has no MW cell and the MW row no pitch cell: their titles borrow
// the AT row's and the pitch column's places.
constexpr int kColumnWidth = 60;
constexpr int kRowWidth = 24;
// Shifts a title anchored to a knob left by about half the 33 pixels between field and knob, so
// that it stands over the pair and not over the knob alone.
constexpr QPoint kOverCell(-17, 0);
// The vertical step between grid rows; it merely has the same value as the distance from field to
// knob, so the two can change separately.
constexpr int kRowPitch = 33;
// The pitch cell lies in the AT row, so PITCH is moved by (-17, -33) to come level with the other
// titles, which need only (-17, 0). MW is anchored to that same pitch field and raised by 33 into
// the row above, while AT stays at height 0. A control may carry several captions:
// cPullDownMenu1_3 has AC1 at its left and CTRL NO. above it.
const PanelCaption kPluginCaptions[] = {
    {"buttonGroupCSet1", "1", CaptionPlace::Left, kSetNumberWidth},
    {"buttonGroupCSet2", "2", CaptionPlace::Left, kSetNumberWidth},
    {"cDial1_3_5_3", "PITCH", CaptionPlace::Above, kColumnWidth, kOverCell + QPoint(0, -kRowPitch)},
    {"cDial1_3", "FILTER", CaptionPlace::Above, kColumnWidth, kOverCell},
    {"cDial1_3_2", "PM", CaptionPlace::Above, kColumnWidth, kOverCell},
    {"cDial1_3_3", "FM", CaptionPlace::Above, kColumnWidth, kOverCell},
    {"cDial1_3_4", "AM", CaptionPlace::Above, kColumnWidth, kOverCell},
    {"CCtrlDepth_2_2_3_3", "MW", CaptionPlace::Left, kRowWidth, QPoint(-6, -kRowPitch)},
    {"CCtrlDepth_2_2_3_3", "AT", CaptionPlace::Left, kRowWidth, QPoint(-6, 0)},
    {"cPullDownMenu1_3", "AC1", CaptionPlace::Left, kRowWidth},
    {"cPullDownMenu1_3", "CTRL NO.", CaptionPlace::Above, 69},
};

// ---- The common LFO window

// Set 1's first and last buttons bring the source names over the columns into the frame.
const char* const kComLFOSources[] = {"buttonGroupCSet1", "buttonGroupCSet6", "CSetFS_1",
                                      "CSetAS2_1"};
// Holds the same twelve names as kDrumDepths in a list of its own, so a change to the drum list
// does not reach this window.
const char* const kComLFODepths[] = {"CCtrlDepth",     "CCtrlDepth_2",     "CCtrlDepth_3",
                                     "CCtrlDepth_4",   "CCtrlDepth_5",     "CCtrlDepth_6",
                                     "cDial1",         "cDial1_2",         "cDial1_2_2",
                                     "cDial1_2_2_2",   "cDial1_2_2_2_2",   "cDial1_2_2_2_2_2"};
const char* const kComLFOElements[] = {"CSetEl1", "CSetEl4", "CSetEl1_6", "CSetEl4_6"};
// Names fewer rows than the captions do: SPEED, PHASE, RESET, SYNC and TEMPO are anchored to rows
// that are not listed here. Captions find their rows by themselves and do not depend on a group.
const char* const kComLFOSettings[] = {"cPullDownMenu1_7_4", "CCtrlDepth_LFORandomSpeedDepth",
                                       "cOnOffButton1"};
const char* const kComLFOPhase[] = {"cPullDownMenu_LFOPhaseOffset_1",
                                    "cPullDownMenu_LFOPhaseOffset_4"};
const char* const kComLFODestinationDepths[] = {"CCtrlDepth_7", "CCtrlDepth_7_2",
                                                "CCtrlDepth_7_2_2", "cDial1_3", "cDial1_4",
                                                "cDial1_5"};
const char* const kComLFODestinations[] = {"cPullDownMenu1_7", "cPullDownMenu1_7_2",
                                           "cPullDownMenu1_7_3"};
const char* const kComLFOElementDepths[] = {"CLFOEl1", "CLFOEl4", "CCtrlDepth_LFODepth3_1",
                                            "CCtrlDepth_LFODepth3_4"};

// The LFO's envelope graph is made by the window, not by a row: its frame is a region.
const PanelGroup kComLFOGroups[] = {
    {"SOURCE", kComLFOSources, {}, 4},
    {"DEPTH", kComLFODepths, {}, 3, kDepthTitleMargin},
    {"DESTINATION", kDrumDestinations, {}, 3, kDepthTitleMargin},
    {"ELEMENT", kComLFOElements, {}, 3},
    {"COMMON LFO", kComLFOSettings, {}, 4},
    {"ENVELOPE", {}, NS_CtrlSetComLFOForm::kGraphGeometry, 3},
    {"PHASE OFFSET", kComLFOPhase, {}, 3},
    {"LFO DEPTH", kComLFODestinationDepths, {}, 3},
    {"DESTINATION", kComLFODestinations, {}, 3},
    {"ELEMENT DEPTH", kComLFOElementDepths, {}, 3},
};

constexpr int kSettingWidth = 44;
// With the drum window's set numbers.
const PanelCaption kComLFOCaptions[] = {
    {"cPullDownMenu1_7_4", "WAVE", CaptionPlace::Left, kSettingWidth},
    {"CCtrlDepth_7_4", "SPEED", CaptionPlace::Left, kSettingWidth},
    {"cPullDownMenu1_7_4_2_2", "PHASE", CaptionPlace::Left, kSettingWidth},
    {"cPullDownMenu1_7_4_2_3", "RESET", CaptionPlace::Left, kSettingWidth},
    {"cPullDownMenu1_7_4_2_4", "SYNC", CaptionPlace::Left, kSettingWidth},
    {"CCtrlDepth_7_4_2", "TEMPO", CaptionPlace::Left, kSettingWidth},
    {"CCtrlDepth_LFORandomSpeedDepth", "RANDOM", CaptionPlace::Left, kSettingWidth},
    {"CCtrlDepth_7", "1", CaptionPlace::Left, kSetNumberWidth},
    {"CCtrlDepth_7_2", "2", CaptionPlace::Left, kSetNumberWidth},
    {"CCtrlDepth_7_2_2", "3", CaptionPlace::Left, kSetNumberWidth},
};

// The forms' controls lie on the form itself: the page frame is the form.
struct VoiceLFOPanel {
    const char* background;
    // A view only: it must refer to a constant array of this file or to the static list behind
    // userLFOGroups(), never to a temporary.
    std::span<const PanelGroup> groups;
    QList<PanelCaption> captions;
    // Kept as a function and called for the matching panel only, so building the table does not
    // read the rows.
    std::span<const NS_Forms::TFormRow> (*rows)();
};

const QList<VoiceLFOPanel>& panels()
{
    // Built on the first call, not at program start, so the names and constants it draws from
    // other source files are not needed before then. The captions are joined in order; the common
    // LFO window gets the source names, then the six set numbers, then its own ten captions.
    static const QList<VoiceLFOPanel> table = {
        {NS_DrumCtrlSetForm::kBackground, kDrumGroups, sourceCaptions() + QList(std::begin(kDrumCaptions), std::end(kDrumCaptions)),
         &NS_DrumCtrlSetForm::rows},
        {NS_PluginCtrlSetForm::kBackground, kPluginGroups,
         sourceCaptions() + QList(std::begin(kPluginCaptions), std::end(kPluginCaptions)),
         &NS_PluginCtrlSetForm::rows},
        {NS_CtrlSetComLFOForm::kBackground, kComLFOGroups,
         sourceCaptions() + QList(std::begin(kDrumCaptions), std::end(kDrumCaptions)) +
             QList(std::begin(kComLFOCaptions), std::end(kComLFOCaptions)),
         &NS_CtrlSetComLFOForm::rows},
        {NS_UserLFOForm::kBackground, userLFOGroups(), userLFOCaptions(), &NS_UserLFOForm::rows},
    };
    return table;
}

} // namespace

PanelDrawing voiceLFOPanelDrawing(const char* background)
{
    // Compares the text, not the pointer, so a caller may pass its own copy of the name. The name
    // must not be null, since strcmp() reads it at once.
    for (const VoiceLFOPanel& panel : panels())
        if (std::strcmp(panel.background, background) == 0)
            return panelDrawing({panel.background, "", panel.groups, panel.captions}, panel.rows());
    // An unknown background is an ordinary case and yields an empty drawing.
    return {};
}

} // namespace NS_Pictures
