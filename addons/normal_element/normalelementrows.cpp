/*
 * Holds the form as tables that CFormBuilder reads: the widget rows, the settings shared by a
 * class, the connections, the focus chain and the graphs' names. The helpers control and graph
 * fill in what their rows have in common, makeRows and makeClassDefaults build the lists, and the
 * public functions hand them out. Each table is built on the first call and then kept, so the
 * spans and references stay valid. The tables are tied together by object name only: a widget
 * renamed in a row must be renamed in the connections, the chain and the name list too.
 */
#include "normalelementrows.h"

#include <QColor>
#include <QCursor>
#include <QFrame>

using namespace NS_Forms;

namespace NS_NormalElementForm {
namespace {

// Each depth address is used by two rows, a dial and a text slider, so both stand for the same
// parameter. The address in kEQType is likewise shared by the pulldown and the graph.
const char* const kPitchDepth = "FEkNormalElementLFO/kNrmElmLFOPModDepth";
const char* const kFilterDepth = "FEkNormalElementLFO/kNrmElmLFOFModDepth";
const char* const kAmplitudeDepth = "FEkNormalElementLFO/kNrmElmLFOAModDepth";
const char* const kEQType = "FEkNormalElementEQ/kNrmElmEQType";

// A row for a control on the panel frame, so the geometry counts from the frame's corner. The
// address stays empty for controls without a parameter of their own, such as waveSelectorHotspot.
TFormRow control(const char* name, const char* className, const QRect& geometry,
                 const char* address = "", const QList<TSetting>& settings = {})
{
    return {.name = name,
            .className = className,
            .parent = kMainFrame,
            .geometry = geometry,
            .settings = settings,
            .namedAddress = address};
}

// A graph lies over the frame as a child of the form itself.
TFormRow graph(const char* name, const char* className, const QRect& geometry,
               const char* address = "")
{
    // No parent is named, which stands for the form. The frame sits at (0, 0) with the form's
    // size, so graph coordinates match those of the controls.
    return {.name = name, .className = className, .geometry = geometry, .namedAddress = address};
}

// The frame comes first and the graphs last: Qt puts a later sibling above an earlier one, so a
// graph created ahead of the frame would be covered by it.
QList<TFormRow> makeRows()
{
    const TSetting fixed26 = fixedSize(QSize(26, 26));
    const TSetting strongFocus = property("focusPolicy", QVariant::fromValue(Qt::StrongFocus));
    // The "%1" of the pattern is filled with 1, so the form starts with the background of element
    // 1.
    return {
        {.name = kMainFrame,
         .className = "QFrame",
         .geometry = QRect(QPoint(0, 0), kFormSize),
         .settings = {fixedSize(kFormSize), backgroundPicture(QString::fromLatin1(kBackgroundPattern).arg(1)),
                      property("frameShape", QVariant::fromValue(QFrame::NoFrame)),
                      property("frameShadow", QVariant::fromValue(QFrame::Raised))}},
        control("filterDial", "CDial", QRect(258, 63, 26, 26), kFilterDepth, {fixed26}),
        control("amplitudeDial", "CDial", QRect(341, 63, 26, 26), kAmplitudeDepth, {fixed26}),
        {.name = "detailButton",
         .className = "COnOffButton",
         .parent = kMainFrame,
         .geometry = QRect(436, 106, 40, 11),
         .image = "quarn_QRN_DETAIL.png",
         .nSubImages = 3,
         .settings = {property("checked", true)}},
        control("stateDisplayWidget1", "StateDisplayWidget", QRect(381, 0, 2, 2)),
        control("eqTypePulldown", "CPopup", QRect(409, 132, 65, 14), kEQType),
        control("pitchDial", "CDial", QRect(176, 63, 26, 26), kPitchDepth, {fixed26}),
        // The pitch depth's value has no background of its own: the panel shows through.
        control("pitchDisplay", "CTextSlider", QRect(150, 69, 24, 13), kPitchDepth,
                {keepOwnDefault(TSettingKind::Background)}),
        control("filterDisplay", "CTextSlider", QRect(232, 69, 24, 13), kFilterDepth),
        control("amplitudeDisplay", "CTextSlider", QRect(314, 69, 24, 13), kAmplitudeDepth),
        control("keyOnDelaySlider", "CTextSlider", QRect(92, 101, 38, 14),
                "FEkNormalElementLFO/kNrmElmLFOKeyOnDelayTime", {strongFocus}),
        control("lfoSpeedSlider", "CTextSlider", QRect(93, 65, 38, 14),
                "FEkNormalElementLFO/kNrmElmLFOSpeed", {property("maxValue", 63), strongFocus}),
        control("keysyncPulldown", "CPopup", QRect(92, 83, 38, 14),
                "FEkNormalElementLFO/kNrmElmLFOKeyOnSync"),
        control("waveTypePulldown", "CPopup", QRect(92, 47, 38, 14),
                "FEkNormalElementLFO/kNrmElmLFOWave"),
        control("filterTypePulldown", "CPopup", QRect(247, 132, 65, 14),
                "FEkNormalElementFilter/kNrmElmFilterType"),
        control("waveSelectorHotspot", "CHotspotLabel", QRect(38, 151, 114, 19)),
        // Carried for the wave selection; the form clears its address and hides it.
        control("waveSelectPresetUserPulldown", "CPopup", QRect(90, 131, 65, 14),
                "FEkNormalElement/kNrmElmWaveSelect"),
        graph("note_vel_limit", "CNoteVeloLimit", QRect(39, 177, 112, 51)),
        graph("pitch_env_edit", "CEnvelopeEdit", QRect(11, 272, 142, 74)),
        graph("filter_env_edit", "CEnvelopeEdit", QRect(171, 272, 142, 74)),
        graph("amp_env_edit", "CEnvelopeEdit", QRect(332, 272, 142, 74)),
        graph("filter_edit", "CFilterEdit", QRect(171, 152, 142, 74)),
        graph("eq_edit", "CEQEdit", QRect(332, 152, 142, 74), kEQType),
    };
}

// Settings for the controls of a class, so that a row lists only what is its own. For example,
// lfoSpeedSlider gives a maxValue of 63 where its class has 127, and pitchDisplay keeps out of the
// black background.
QList<TClassDefaults> makeClassDefaults()
{
    const QColor black(0, 0, 0);
    const QColor cyan(0, 255, 255);
    const QColor focus(155, 255, 255);
    const TSetting hand = property("cursor", QVariant::fromValue(QCursor(Qt::PointingHandCursor)));
    const TSetting strongFocus = property("focusPolicy", QVariant::fromValue(Qt::StrongFocus));
    return {
        {"CDial",
         {property("minimum", 0), property("maximum", 127), image("quarn_knob1states.png"),
          property("nSubImages", 29), property("focusColor", focus),
          property("transparent", true), hand},
         std::nullopt},
        {"COnOffButton", {property("focusColor", cyan)}, QString()},
        {"CTextSlider",
         {foreground(cyan), background(black), property("maxValue", 127), property("rangeDiv", 1),
          property("clickStepping", true), property("enableFocusRect", true),
          property("greyOnDisable", true), hand, property("formatLabel", QStringLiteral("%0.0f"))},
         std::nullopt},
        {"CPopup",
         {foreground(black), background(black), hand, strongFocus, property("focusColor", focus),
          property("columnsCount", 1), property("buttonTextColor", cyan),
          property("grouping", false), property("labelSizeToContents", true),
          property("enableFocusRect", true), property("greyOnDisable", true)},
         QString()},
        {"CHotspotLabel",
         {foreground(cyan), background(black), hand, property("focusColor", focus),
          property("inverseColorOnFocus", true), property("greyOnDisable", true),
          property("hotSpot", QRect(0, 0, 114, 19)),
          property("hotButtons",
                   QVariant::fromValue(Qt::MouseButtons(Qt::LeftButton | Qt::RightButton)))},
         std::nullopt},
    };
}

} // namespace

std::span<const TFormRow> rows()
{
    // Static, since the span only points at the list's elements: a local list would be gone before
    // the caller reads them.
    static const QList<TFormRow> table = makeRows();
    return table;
}

std::span<const TClassDefaults> classDefaults()
{
    static const QList<TClassDefaults> table = makeClassDefaults();
    return table;
}

std::span<const TFormConnection> connections()
{
    // A leading 2 marks a signal and a leading 1 a slot, as Qt's SIGNAL and SLOT macros write
    // them.
    static const QList<TFormConnection> table = {
        {"waveSelectorHotspot", "2hotspotClicked()", {}, "1waveSelectorClicked()"},
        {"detailButton", "2clicked()", {}, "1detailButtonClicked()"},
    };
    return table;
}

const QStringList& focusChain()
{
    // This is the keyboard's order, not the rows' order: for each of the three depths the value
    // comes before its dial. The graphs are not part of the chain.
    static const QStringList chain = {
        "waveTypePulldown", "lfoSpeedSlider", "keysyncPulldown", "keyOnDelaySlider",
        "pitchDisplay", "pitchDial", "filterDisplay", "filterDial", "amplitudeDisplay",
        "amplitudeDial", "detailButton", "waveSelectPresetUserPulldown", "waveSelectorHotspot",
        "filterTypePulldown", "eqTypePulldown", "stateDisplayWidget1"};
    return chain;
}

const QStringList& graphNames()
{
    // These must equal the names in the graph rows of makeRows, in the same order.
    static const QStringList names = {"note_vel_limit", "pitch_env_edit", "filter_env_edit",
                                      "amp_env_edit",   "filter_edit",    "eq_edit"};
    return names;
}

} // namespace NS_NormalElementForm
