/*
 * Builds the detail dialog of one element from static tables and keeps its wave display up to
 * date. The tables list the parameter rows and section boxes of seven pages; formRows() turns them
 * into widget rows for the base class, focusChain() derives the keyboard order from the same
 * tables, and init() fills the address lookup and hides two rows. connectMemAPI() then binds the
 * dialog to the console for the element set by setElement(), which counts from 1 while console
 * channels count from 0. From then on, wave changes arrive through m_waveNotifier, and the frame
 * is driven by signals alone.
 */
#include "eldetail.h"

#include "detailformrows.h"
#include "hotspotlabel.h"
#include "imemapi.h"
#include "simplenotifier.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

using namespace NS_DetailForms;
using NS_Forms::TFormRow;

namespace {

constexpr QSize kSize(500, 350);
constexpr const char* kContext = "ELDetail";
constexpr const char* kWaveLabel = "cWaveLabel453";
// Every dialog is built with this selector, but connectMemAPI() hides it and its caption once an
// element from 1 to 4 is bound.
constexpr const char* kWaveSelect = "waveSelect";
constexpr const char* kWaveSelectCaption = "textLabel495_2";
// connectMemAPI() uses this address twice: for the dialog's own notifier, which drives the wave
// text, and for the watch it asks of the frame.
constexpr const char* kWaveAddress = "FEkNormalElement/kNrmElmWaveNumber";

// Wave numbers: presets 0 to 1859, user waves 8192 to 8447 (shown as "User 1" to "User 256").
constexpr unsigned kLastPresetWave = 1859;
// The numbers between the two ranges, 1860 to 8191, belong to neither and get an empty wave text.
constexpr unsigned kFirstUserWave = 8192;
constexpr unsigned kUserWaves = 256;

// Short names for the tables below. Caption rows bring their own text; in Name and Address rows
// the caption is nullptr.
constexpr auto C = TLabelKind::Caption;
constexpr auto N = TLabelKind::Name;
constexpr auto A = TLabelKind::Address;

// clang-format off
const TRowEntry kOsc[] = {
    {"textLabel504", N, nullptr, 15, 126, 456, "FEkNormalElementEQ/kNrmElmEQ1Freq"},
    {"textLabel505", N, nullptr, 15, 158, 458, "FEkNormalElementEQ/kNrmElmEQ1Gain"},
    {"textLabel506", N, nullptr, 15, 190, 460, "FEkNormalElementEQ/kNrmElmEQ2Freq"},
    {"textLabel507", N, nullptr, 15, 222, 462, "FEkNormalElementEQ/kNrmElmEQ2Gain"},
    {"textLabel508", N, nullptr, 15, 254, 464, "FEkNormalElementEQ/kNrmElmEQResonance"},
    {"textLabel496", C, "Level", 170, 30, 466, "FEkNormalElementAmplitude/kNrmElmLevel"},
    {"textLabel497", C, "Insertion Effect", 170, 62, 468, "FEkNormalElement/kNrmElmInsEffSwitch"},
    {"textLabel509", C, "Pan", 170, 158, 470, "FEkNormalElement/kNrmElmPan"},
    {"textLabel510", C, "Alternate Pan", 170, 190, 472, "FEkNormalElement/kNrmElmAlternatePan"},
    {"textLabel511", C, "Random Pan", 170, 222, 474, "FEkNormalElement/kNrmElmRandomPan"},
    {"textLabel512", C, "Scaling Pan", 170, 254, 476, "FEkNormalElement/kNrmElmScalingPan", 130, 5, 16, 1},
    {"textLabel498", C, "Velocity Cross Fade", 325, 30, 478, "FEkNormalElement/kNrmElmVeloCrossFade"},
    {"textLabel499", N, nullptr, 325, 62, 480, "FEkNormalElement/kNrmElmKeyOnDelay"},
    {"textLabel500", N, nullptr, 325, 94, 482, "FEkNormalElement/kNrmElmKeyOnDelayTempoSync"},
    {"textLabel501", N, nullptr, 325, 126, 484, "FEkNormalElement/kNrmElmKeyOnDelayTempo"},
    {"textLabel513", C, "Note Limit Low", 325, 158, 486, "FEkNormalElement/kNrmElmNoteLimitLow"},
    {"textLabel514", C, "Note Limit High", 325, 190, 488, "FEkNormalElement/kNrmElmNoteLimitHigh"},
    {"textLabel515", C, "Velocity Limit Low", 325, 222, 490, "FEkNormalElement/kNrmElmVeloLimitLow"},
    {"textLabel516", C, "Velocity Limit High", 325, 254, 492, "FEkNormalElement/kNrmElmVeloLimitHigh"},
};

// A row holds the label name, label kind, caption, x, y, field number and address, and may end
// with further layout values. The fader has no entry of its own, as its number is the field's plus
// one: Coarse Tune has cTextSlider518 and cFader519. textLabel574 is absent because it is the
// section title in kPitchSections.
const TRowEntry kPitch[] = {
    {"textLabel566", C, "Coarse Tune", 15, 14, 518, "FEkNormalElementPitch/kNrmElmCoarseTune"},
    {"textLabel567", C, "Fine Tune", 15, 46, 520, "FEkNormalElementPitch/kNrmElmFineTune"},
    {"textLabel568", C, "Fine Scaling Sensitivity", 15, 78, 522, "FEkNormalElementPitch/kNrmElmPitchFineScalingSens"},
    {"textLabel569", C, "Key Follow Center Note", 15, 126, 524, "FEkNormalElementPitch/kNrmElmPitchKeyFollowCenterNote"},
    {"textLabel570", C, "Key Follow Sensitivity (%)", 15, 158, 526, "FEkNormalElementPitch/kNrmElmPitchKeyFollowSens"},
    {"textLabel571", C, "Random Pitch", 15, 190, 528, "FEkNormalElementPitch/kNrmElmRandomPitchSens"},
    {"textLabel572", C, "EG Time Key Follow Cntr Note", 15, 222, 530, "FEkNormalElementPitch/kNrmElmPEGTimeKeyFollowCenterNote", 145},
    {"textLabel573", C, "EG Time Key Follow Sens", 15, 254, 532, "FEkNormalElementPitch/kNrmElmPEGTimeKeyFollowSens", 145},
    {"textLabel575", C, "EG Time Velo Segment", 170, 30, 534, "FEkNormalElementPitch/kNrmElmPEGTimeVeloSegment", 150},
    {"textLabel576", C, "EG Time Velo Sens", 170, 62, 536, "FEkNormalElementPitch/kNrmElmPEGTimeVeloSens"},
    {"textLabel577", C, "Pitch Sensitivity", 170, 94, 538, "FEkNormalElementPitch/kNrmElmVeloPitchSens"},
    {"textLabel578", C, "Hold Time", 170, 126, 540, "FEkNormalElementPitch/kNrmElmPEGHoldTime"},
    {"textLabel579", C, "Attack Time", 170, 158, 542, "FEkNormalElementPitch/kNrmElmPEGAttackTime"},
    {"textLabel580", C, "Decay1 Time", 170, 190, 544, "FEkNormalElementPitch/kNrmElmPEGDecay1Time"},
    {"textLabel581", C, "Decay2 Time", 170, 222, 546, "FEkNormalElementPitch/kNrmElmPEGDecay2Time"},
    {"textLabel582", C, "Release Time", 170, 254, 548, "FEkNormalElementPitch/kNrmElmPEGReleaseTime"},
    {"textLabel583", C, "EG Depth", 325, 30, 550, "FEkNormalElementPitch/kNrmElmPEGDepth"},
    {"textLabel584", C, "EG Level Velo Sens", 325, 62, 552, "FEkNormalElementPitch/kNrmElmPEGLevelVeloSens"},
    {"textLabel585", C, "EG Level Sens Velo Curve", 325, 94, 554, "FEkNormalElementPitch/kNrmElmPEGLevelSensVeloCurve"},
    {"textLabel586", C, "Hold Level", 325, 126, 556, "FEkNormalElementPitch/kNrmElmPEGHoldLevel"},
    {"textLabel587", C, "Attack Level", 325, 158, 558, "FEkNormalElementPitch/kNrmElmPEGAttackLevel"},
    {"textLabel588", C, "Decay1 Level", 325, 190, 560, "FEkNormalElementPitch/kNrmElmPEGDecay1Level"},
    {"textLabel589", C, "Decay2 Level", 325, 222, 562, "FEkNormalElementPitch/kNrmElmPEGDecay2Level"},
    {"textLabel590", C, "Release Level", 325, 254, 564, "FEkNormalElementPitch/kNrmElmPEGReleaseLevel"},
};

// focusChain() looks for the number 593 of the first row to put the filter type selector in front
// of it; if that row were renumbered, the selector would drop out of the chain. textLabel637 and
// textLabel644 are the selector's label and the section title.
const TRowEntry kFilterEG[] = {
    {"textLabel638", A, nullptr, 15, 62, 593, "FEkNormalElementFilter/kNrmElmFilterGain"},
    {"textLabel660", A, nullptr, 15, 94, 595, "FEkNormalElementFilter/kNrmElmDistance"},
    {"textLabel639", A, nullptr, 15, 126, 597, "FEkNormalElementFilter/kNrmElmFilterCutoffFreq"},
    {"textLabel640", A, nullptr, 15, 158, 599, "FEkNormalElementFilter/kNrmElmFilterCutoffVeloSens"},
    {"textLabel641", A, nullptr, 15, 190, 601, "FEkNormalElementFilter/kNrmElmFilterResonance"},
    {"textLabel642", A, nullptr, 15, 222, 603, "FEkNormalElementFilter/kNrmElmFilterResoVeloSens"},
    {"textLabel643", A, nullptr, 15, 254, 605, "FEkNormalElementFilter/kNrmElmHPFCutoffFreq"},
    {"textLabel645", C, "EG Time Velo Segment", 170, 30, 607, "FEkNormalElementFilter/kNrmElmFEGTimeVeloSegment", 145},
    {"textLabel646", C, "EG Time Velo Sens", 170, 62, 609, "FEkNormalElementFilter/kNrmElmFEGTimeVeloSens"},
    {"textLabel647", C, "EG Level Velo Curve", 170, 94, 611, "FEkNormalElementFilter/kNrmElmFEGLevelVeloCurve"},
    {"textLabel648", C, "Hold Time", 170, 126, 613, "FEkNormalElementFilter/kNrmElmFEGHoldTime"},
    {"textLabel649", C, "Attack Time", 170, 158, 615, "FEkNormalElementFilter/kNrmElmFEGAttackTime"},
    {"textLabel650", C, "Decay1 Time", 170, 190, 617, "FEkNormalElementFilter/kNrmElmFEGDecay1Time"},
    {"textLabel651", C, "Decay2 Time", 170, 222, 619, "FEkNormalElementFilter/kNrmElmFEGDecay2Time"},
    {"textLabel652", C, "Release Time", 170, 254, 621, "FEkNormalElementFilter/kNrmElmFEGReleaseTime"},
    {"textLabel653", C, "EG Depth", 325, 30, 623, "FEkNormalElementFilter/kNrmElmFEGDepth"},
    {"textLabel654", C, "EG Level Velo Sens", 325, 62, 625, "FEkNormalElementFilter/kNrmElmFEGLevelVeloSens"},
    {"textLabel655", C, "Hold Level", 325, 126, 627, "FEkNormalElementFilter/kNrmElmFEGHoldLevel"},
    {"textLabel656", C, "Attack Level", 325, 158, 629, "FEkNormalElementFilter/kNrmElmFEGAttackLevel"},
    {"textLabel657", C, "Decay1 Level", 325, 190, 631, "FEkNormalElementFilter/kNrmElmFEGDecay1Level"},
    {"textLabel658", C, "Decay2 Level", 325, 222, 633, "FEkNormalElementFilter/kNrmElmFEGDecay2Level"},
    {"textLabel659", C, "Release Level", 325, 254, 635, "FEkNormalElementFilter/kNrmElmFEGReleaseLevel"},
};

// The list order is the creation order, not the keyboard order. Field 681 is created second here,
// but focusChain() sorts by number, so it is reached after 679.
const TRowEntry kFilterScale[] = {
    {"textLabel688", C, "Key Follow Sens (%)", 15, 62, 663, "FEkNormalElementFilter/kNrmElmFilterCutoffKeyFollowSens"},
    {"textLabel689", A, nullptr, 15, 222, 681, "FEkNormalElementFilter/kNrmElmHPFCutoffKeyFollowSens"},
    {"textLabel690", C, "Break Point1", 170, 62, 665, "FEkNormalElementFilter/kNrmElmFilterCutoffScalingBP1"},
    {"textLabel691", C, "Break Point2", 170, 94, 667, "FEkNormalElementFilter/kNrmElmFilterCutoffScalingBP2"},
    {"textLabel692", C, "Break Point3", 170, 126, 669, "FEkNormalElementFilter/kNrmElmFilterCutoffScalingBP3"},
    {"textLabel693", C, "Break Point4", 170, 158, 671, "FEkNormalElementFilter/kNrmElmFilterCutoffScalingBP4"},
    {"textLabel695", C, "Center Note", 170, 222, 683, "FEkNormalElementFilter/kNrmElmFEGTimeKeyFollowCenterNote"},
    {"textLabel696", C, "Offset1", 325, 62, 673, "FEkNormalElementFilter/kNrmElmFilterCutoffScalingOffset1"},
    {"textLabel697", C, "Offset2", 325, 94, 675, "FEkNormalElementFilter/kNrmElmFilterCutoffScalingOffset2"},
    {"textLabel698", C, "Offset3", 325, 126, 677, "FEkNormalElementFilter/kNrmElmFilterCutoffScalingOffset3"},
    {"textLabel699", C, "Offset4", 325, 158, 679, "FEkNormalElementFilter/kNrmElmFilterCutoffScalingOffset4"},
    {"textLabel700", C, "Sensitivity", 325, 222, 685, "FEkNormalElementFilter/kNrmElmFEGTimeKeyFollowSens"},
};

// The first two rows are switched off by init(): no console names their parameters.
const TRowEntry kAmpEG[] = {
    {"textLabel804", C, "Sustain Time", 5, 214, 800, "FEkNormalElementAmplitude/kNrmElmAEGSustainTime"},
    {"textLabel805", C, "Half Damper Switch", 5, 254, 802, "FEkNormalElement/kNrmElmHalfDamperSw"},
    {"textLabel727", C, "EG Time Velo Segment", 170, 30, 702, "FEkNormalElementAmplitude/kNrmElmAEGTimeVeloSegment", 144},
    {"textLabel728", C, "EG Time Velo Sens", 170, 62, 704, "FEkNormalElementAmplitude/kNrmElmAEGTimeVeloSens"},
    {"textLabel729", C, "EG Level Velo Curve", 170, 94, 706, "FEkNormalElementAmplitude/kNrmElmLevelSensVoloCurve", 100},
    {"textLabel730", C, "Attack Time", 170, 158, 708, "FEkNormalElementAmplitude/kNrmElmAEGAttackTime"},
    {"textLabel731", C, "Decay1 Time", 170, 190, 710, "FEkNormalElementAmplitude/kNrmElmAEGDecay1Time"},
    {"textLabel732", C, "Decay2 Time", 170, 222, 712, "FEkNormalElementAmplitude/kNrmElmAEGDecay2Time"},
    {"textLabel733", C, "Release Time", 170, 254, 714, "FEkNormalElementAmplitude/kNrmElmAEGReleaseTime"},
    {"textLabel734", C, "EG Level Velo Sens", 325, 62, 716, "FEkNormalElementAmplitude/kNrmElmLevelVeloSens"},
    {"textLabel735", C, "Init Level", 325, 126, 718, "FEkNormalElementAmplitude/kNrmElmAEGInitLevel"},
    {"textLabel736", C, "Attack Level", 325, 158, 720, "FEkNormalElementAmplitude/kNrmElmAEGAttackLevel"},
    {"textLabel737", C, "Decay1 Level", 325, 190, 722, "FEkNormalElementAmplitude/kNrmElmAEGDecay1Level"},
    {"textLabel738", C, "Decay2 Level", 325, 222, 724, "FEkNormalElementAmplitude/kNrmElmAEGDecay2Level"},
};

// Break Point4 and Center Note stand one pixel higher than the Offset4 and Sensitivity rows beside
// them (157 against 158, 221 against 222). Field 759 is listed before 751 to 757, but focusChain()
// still places it after them.
const TRowEntry kAmpScale[] = {
    {"textLabel764", C, "Key Follow Sens (%)", 15, 62, 741, "FEkNormalElementAmplitude/kNrmElmLevelKeyFollowSens"},
    {"textLabel765", C, "Break Point1", 170, 62, 743, "FEkNormalElementAmplitude/kNrmElmLevelScalingBP1"},
    {"textLabel766", C, "Break Point2", 170, 94, 745, "FEkNormalElementAmplitude/kNrmElmLevelScalingBP2"},
    {"textLabel767", C, "Break Point3", 170, 126, 747, "FEkNormalElementAmplitude/kNrmElmLevelScalingBP3"},
    {"textLabel768", C, "Break Point4", 170, 157, 749, "FEkNormalElementAmplitude/kNrmElmLevelScalingBP4", 130, 5, 17},
    {"textLabel774", C, "Center Note", 170, 221, 759, "FEkNormalElementAmplitude/kNrmElmAEGTimeKeyFollowCenterNotes", 130, 5, 17},
    {"textLabel769", C, "Offset1", 325, 62, 751, "FEkNormalElementAmplitude/kNrmElmLevelScalingOffset1"},
    {"textLabel770", C, "Offset2", 325, 94, 753, "FEkNormalElementAmplitude/kNrmElmLevelScalingOffset2"},
    {"textLabel771", C, "Offset3", 325, 126, 755, "FEkNormalElementAmplitude/kNrmElmLevelScalingOffset3"},
    {"textLabel772", C, "Offset4", 325, 158, 757, "FEkNormalElementAmplitude/kNrmElmLevelScalingOffset4"},
    {"textLabel775", C, "Sensitivity", 325, 222, 761, "FEkNormalElementAmplitude/kNrmElmAEGTimeKeyFollowSens"},
};

// The only page without section boxes, so its entry in kPages has an empty span.
const TRowEntry kLfo[] = {
    {"textLabel792", C, "Wave", 15, 30, 776, "FEkNormalElementLFO/kNrmElmLFOWave", 80},
    {"textLabel793", C, "Key On Reset", 170, 30, 778, "FEkNormalElementLFO/kNrmElmLFOKeyOnSync", 80},
    {"textLabel794", C, "Speed", 170, 62, 780, "FEkNormalElementLFO/kNrmElmLFOSpeed", 80},
    {"textLabel795", C, "PMod Depth", 170, 126, 782, "FEkNormalElementLFO/kNrmElmLFOPModDepth", 80},
    {"textLabel796", C, "FMod Depth", 170, 158, 784, "FEkNormalElementLFO/kNrmElmLFOFModDepth", 80},
    {"textLabel797", C, "AMod Depth", 170, 190, 786, "FEkNormalElementLFO/kNrmElmLFOAModDepth", 80},
    {"textLabel798", C, "Key On Delay Time", 325, 30, 788, "FEkNormalElementLFO/kNrmElmLFOKeyOnDelayTime", 105},
    {"textLabel799", C, "Fade In Time", 325, 62, 790, "FEkNormalElementLFO/kNrmElmLFOFadeInTime", 95},
};

// A section box of a page and its title.
struct Section {
    // The object name of the box; its rectangle is in the coordinates of the page.
    const char* frame;
    QRect frameRect;
    // The object name of the title label, while text below holds the words it shows.
    const char* title;
    QRect titleRect;
    const char* text;
};

// One tab page. The spans only refer to the tables, which therefore have to be static.
struct Page {
    // The page's object name, which is also the parent name of every widget placed on it.
    const char* name;
    const char* tab;
    std::span<const TRowEntry> rows;
    std::span<const Section> sections;
};

// The box surrounds the five EQ rows of the left column (y 126 to 254). Its title starts 10 pixels
// above the top edge, so that it interrupts the line.
const Section kOscSections[] = {{"line454", {8, 105, 147, 195}, "textLabel502", {18, 95, 22, 20}, "EQ"}};
const Section kPitchSections[] = {{"line517", {160, 17, 306, 282}, "textLabel574", {170, 7, 49, 20}, "Pitch EG"}};
const Section kFilterEGSections[] = {{"line591", {160, 17, 306, 282}, "textLabel644", {170, 7, 49, 20}, "Filter EG"}};
const Section kFilterScaleSections[] = {
    {"line661", {8, 45, 460, 156}, "textLabel687", {18, 35, 136, 20}, "Cutoff Frequency Scaling"},
    {"line662", {160, 213, 308, 60}, "textLabel694", {170, 203, 100, 20}, "EG Time Key Follow"},
};
const Section kAmpEGSections[] = {{"line701", {160, 16, 306, 282}, "textLabel726", {170, 7, 76, 20}, "Amplitude EG"}};
const Section kAmpScaleSections[] = {
    {"line739", {8, 45, 460, 156}, "textLabel763", {18, 35, 98, 20}, "Amplitude Scaling"},
    {"line740", {160, 213, 308, 60}, "textLabel773", {170, 203, 105, 20}, "EG Time Key Follow"},
};

// The order here is both the order of the tabs and the order in which the pages are created.
// oddWidgets() recognises "tab0" and "tab0_3" by their text, so a page renamed only here would
// lose its wave and EQ selectors or its filter type selector.
const Page kPages[] = {
    {"tab0", "OSC", kOsc, kOscSections},
    {"tab0_2", "PITCH", kPitch, kPitchSections},
    {"tab0_3", "FILTER EG", kFilterEG, kFilterEGSections},
    {"tab0_4", "FILTER SCALE", kFilterScale, kFilterScaleSections},
    {"tab0_5", "AMP EG", kAmpEG, kAmpEGSections},
    {"tab0_6", "AMP SCALE", kAmpScale, kAmpScaleSections},
    {"tab0_7", "LFO", kLfo, {}},
};
// clang-format on

// The rows of the two "AMP EG" rows that init() switches off.
const char* const kHiddenRows[][3] = {{"textLabel804", "cTextSlider800", "cFader801"},
                                      {"textLabel805", "cTextSlider802", "cFader803"}};

QString fieldName(int number)
{
    return QStringLiteral("cTextSlider%1").arg(number);
}

// Takes the number of the field, not of the fader: 456 gives "cFader457".
QString faderName(int number)
{
    return QStringLiteral("cFader%1").arg(number + 1);
}

// Puts the rows of all pages into one list for the address lookup in init(). formRows() does the
// same page by page instead, because the expansion needs the page as parent.
QList<TParameterRow> parameterRows()
{
    QList<TParameterRow> rows;
    for (const Page& page : kPages) {
        for (const TRowEntry& row : page.rows)
            rows << parameterRow(row);
    }
    return rows;
}

// The type selectors: black on black until the frame fills them, with no button text.
TFormRow selector(const char* page, const char* name, const QRect& rect, const char* address)
{
    return {.name = name,
            .className = "CPopup",
            .parent = page,
            .geometry = rect,
            .settings = {NS_Forms::foreground(Qt::black)},
            .namedAddress = address,
            .text = QString()};
}

// The widgets of a page beside its parameter rows.
QList<TFormRow> oddWidgets(const Page& page)
{
    QList<TFormRow> rows;
    // The box comes before its title because the two overlap and Qt stacks later siblings on top;
    // in the other order the box could cover the title.
    for (const Section& section : page.sections) {
        rows << sectionFrameRow(page.name, section.frame, section.frameRect)
             << sectionTitleRow(page.name, section.title, section.titleRect, section.text);
    }
    const QString name = QString::fromLatin1(page.name);
    if (name == QLatin1String("tab0")) {
        // The wave selector starts with an empty address, unlike the EQ type selector. The hot
        // spot of the wave label covers the label's full 125 x 16 pixels, so a click anywhere on
        // it counts.
        rows << plainLabelRow("tab0", kWaveSelectCaption, {15, 10, 130, 15}, "Type")
             << selector("tab0", kWaveSelect, {85, 30, 60, 16}, "")
             << plainLabelRow("tab0", "textLabel495", {15, 50, 130, 15}, "Wave")
             << TFormRow{.name = kWaveLabel,
                         .className = "CHotspotLabel",
                         .parent = "tab0",
                         .geometry = QRect(20, 66, 125, 16),
                         .settings = {NS_Forms::property("hotSpot", QRect(0, 0, 125, 16))}}
             << plainLabelRow("tab0", "textLabel503", {50, 110, 30, 16}, "Type")
             << selector("tab0", "cPullDownMenu455", {85, 110, 60, 16},
                         "FEkNormalElementEQ/kNrmElmEQType");
    } else if (name == QLatin1String("tab0_3")) {
        rows << plainLabelRow("tab0_3", "textLabel637", {15, 30, 130, 16}, "Filter Type")
             << selector("tab0_3", "cPullDownMenu592", {20, 46, 75, 16},
                         "FEkNormalElementFilter/kNrmElmFilterType");
    }
    return rows;
}

// The constructor passes this span to the base class. It refers to a static list, so it stays
// valid for every dialog, and the rows are made only on the first call.
std::span<const TFormRow> formRows()
{
    static const QList<TFormRow> rows = [] {
        QList<TFormRow> out{tabWidgetRow(kSize)};
        for (const Page& page : kPages) {
            // The section boxes go in before the parameter rows. They enclose many of the
            // controls, and if they were created later they would lie on top of them.
            out << pageRow(page.name, page.tab) << oddWidgets(page);
            QList<TParameterRow> parameters;
            for (const TRowEntry& row : page.rows)
                parameters << parameterRow(row);
            out << expandParameterRows(page.name, parameters, TCreationOrder::ControlsThenLabels);
        }
        return out;
    }();
    return rows;
}

// The keyboard focus chain: the wave and EQ selectors, then every value field and its fader by
// number, the filter type just before the first filter row; the switched-off rows are left out.
QStringList focusChain()
{
    // Collecting the numbers from the tables means that a new row joins the chain by itself, at
    // the place its field number gives it.
    QList<int> numbers;
    for (const Page& page : kPages) {
        for (const TRowEntry& row : page.rows)
            numbers << row.field;
    }
    // Sorting is needed because some tables are not in number order: kAmpEG starts with 800 and
    // 802, then goes on from 702.
    std::sort(numbers.begin(), numbers.end());
    QStringList chain{QString::fromLatin1(kTabWidget), kWaveSelect, kWaveLabel,
                      "cPullDownMenu455"};
    for (int number : std::as_const(numbers)) {
        // These are the fields of the two rows that init() hides. The numbers must match
        // kHiddenRows and the first two rows of kAmpEG, so change all three places together.
        if (number == 800 || number == 802)
            continue;
        if (number == 593)
            chain << "cPullDownMenu592";
        // Each value field is followed by its own fader, for example cTextSlider456 and then
        // cFader457.
        chain << fieldName(number) << faderName(number);
    }
    return chain;
}

} // namespace

// The order matters: buildForm() makes the widgets, and everything after it looks them up by name.
// init() comes last and hides rows that have to exist by then.
ELDetail::ELDetail(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CDetailForm(parent, name, modal, flags, {kContext, kSize, "Element Detail", formRows()})
{
    buildForm();
    keepLabelTextsFitted(widgets());
    if (auto* wave = qobject_cast<CHotspotLabel*>(widget(kWaveLabel)))
        connect(wave, &CHotspotLabel::hotspotClicked, this, &ELDetail::slotWaveTypeClicked);
    // setFocusChain() returns the names it could not place. They are only logged, so a misspelt or
    // renamed object shows up as a warning while the dialog still opens.
    for (const QString& missing : NS_Forms::CFormBuilder::setFocusChain(widgets(), focusChain()))
        qWarning().noquote() << kContext << "not in the focus chain:" << missing;
    init();
}

void ELDetail::init()
{
    // Links label names to parameter addresses, using the same row data that made the labels, so
    // the two cannot drift apart when a table changes.
    for (const auto& [label, address] : nameLabelEntries(parameterRows()))
        addressLookupTable.emplace(label, address);
    // Either mouse button on the wave text then leads to slotWaveTypeClicked().
    if (auto* wave = qobject_cast<CHotspotLabel*>(widget(kWaveLabel)))
        wave->setHotButtons(Qt::LeftButton | Qt::RightButton);
    for (const auto& row : kHiddenRows) {
        for (const char* name : row) {
            QWidget* member = widget(QString::fromLatin1(name));
            // A name without a widget is skipped, so taking a row out of kAmpEG does not break
            // this loop.
            if (!member)
                continue;
            member->hide();
            // Hiding alone would leave the control tied to its parameter, so its address is
            // cleared too. Widgets that are not a TMemProxy give null here and are only hidden.
            if (auto* proxy = dynamic_cast<TMemProxy*>(member))
                proxy->setNamedAddress(QString());
        }
    }
}

// The cast to unsigned makes one comparison cover both ends: -1 becomes a huge number and fails,
// while 0 and 1859 pass.
bool ELDetail::isPresetWave(int value)
{
    return unsigned(value) <= kLastPresetWave;
}

// Returns an empty string for anything that is not a user wave. The subtraction is unsigned, so
// values below 8192 wrap to huge numbers and fail the single test: 8192 gives "User 1", 8447 gives
// "User 256", and 8191 and 8448 give nothing.
QString ELDetail::userWaveText(int value)
{
    const unsigned user = unsigned(value) - kFirstUserWave;
    return user < kUserWaves ? QStringLiteral("User %1").arg(user + 1) : QString();
}

// Call setElement() first: the wave notifier, the window title and the channels sent to the frame
// are all taken from m_element here. Without a console nothing happens.
void ELDetail::connectMemAPI()
{
    IMemAPI* api = memapi();
    if (!api)
        return;
    // Outside 1 to 4 the dialog keeps its built title and its wave selector and has no wave
    // notifier, but the signals below are still emitted.
    if (m_element >= 1 && m_element <= 4) {
        // The member is set before Create() connects it, because waveChangedNormal() reads
        // m_waveNotifier and shows nothing while that is null.
        m_waveNotifier = new CSimpleNotifier(this, nullptr);
        // The leading "1" is what Qt's SLOT() macro puts before a slot's signature. The slot is
        // found by this text at run time, so renaming waveChangedNormal() without changing the
        // string would still compile but no longer connect.
        CSimpleNotifier::Create(*api, this, QString::fromLatin1(kWaveAddress), m_element - 1,
                                "1waveChangedNormal(int)", m_waveNotifier);
        // The clickable wave text replaces this selector. Its address is cleared as well as the
        // widget hidden, as init() does for the two hidden rows.
        if (auto* select = widget(kWaveSelect)) {
            if (auto* proxy = dynamic_cast<TMemProxy*>(select))
                proxy->setNamedAddress(QString());
            select->hide();
        }
        if (QWidget* caption = widget(kWaveSelectCaption))
            caption->hide();
        // For element 2 the title reads "Element 2 Detail". The spaces come from the middle part,
        // so the two translated words need none.
        setWindowTitle(QCoreApplication::translate(kContext, "Element") +
                       QStringLiteral(" %1 ").arg(m_element) +
                       QCoreApplication::translate(kContext, "Detail"));
        api->MAPI_assignServer(this, m_element - 1);
    }
    // Directly connected slots run in the order of these signals, so the frame knows the channel
    // and the watched addresses before it is asked to set up the pages, and the tabs are refreshed
    // last.
    Q_EMIT signalSetEditChannel(m_element - 1);
    Q_EMIT signalRegisterNotifier(QStringLiteral("FEkNormalElementEQ/kNrmElmEQType"), false);
    Q_EMIT signalRegisterNotifier(QStringLiteral("FEkNormalElementFilter/kNrmElmFilterType"), false);
    Q_EMIT signalRegisterNotifier(QStringLiteral("FEkNormalElement/kNrmElmKeyOnDelayTempoSync"),
                                  true);
    Q_EMIT signalRegisterNotifier(QString::fromLatin1(kWaveAddress), true);
    Q_EMIT signalInitialise();
    Q_EMIT signalUpdateTabs();
}

// Takes the number counted from 1. With a console the new channel, n - 1, is assigned at once;
// without one the number is only stored until connectMemAPI() uses it. The title and the wave
// notifier are not touched here.
void ELDetail::setElement(const int n)
{
    m_element = n;
    if (IMemAPI* api = memapi())
        api->MAPI_assignServer(this, n - 1);
}

// The argument is ignored, as waveChangedImpl() reads the value from the notifier. The tabs are
// refreshed after every wave change, even when no wave label was found.
void ELDetail::waveChangedNormal(int)
{
    waveChangedImpl(m_waveNotifier, qobject_cast<CHotspotLabel*>(widget(kWaveLabel)));
    Q_EMIT signalUpdateTabs();
}

void ELDetail::waveChangedImpl(CSimpleNotifier* notifier, CHotspotLabel* label)
{
    IMemAPI* api = memapi();
    if (!api || !notifier)
        return;
    const int value = notifier->getValue();
    // Starts with the user wave text, which is empty for every other value; only preset waves then
    // ask the console for a name. So 8200 shows "User 9" without a console call, and a number in
    // neither range clears the label instead of leaving the old name.
    QString text = userWaveText(value);
    if (isPresetWave(value))
        api->MAPI_getDisplayStringForValue(notifier->channel, 0, &text, nullptr, value, 0,
                                           notifier->element, notifier->param);
    // The label is null when the widget is missing or is not a CHotspotLabel, since the caller
    // finds it with qobject_cast.
    if (label)
        label->setText(text);
}

// Only announces the click, with the element counted from 1. The wave text itself changes later,
// when the notifier reports a new wave number.
void ELDetail::slotWaveTypeClicked()
{
    Q_EMIT signalWaveTypeSelect(m_element);
}
