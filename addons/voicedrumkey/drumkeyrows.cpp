/*
 * Describes the drum key form as data: its widgets, the defaults for their classes, the captions
 * that follow a control, the signal connections and the Tab order. The DrumKey constructor passes
 * the rows and defaults to the form builder, then applies the connections and the focus chain,
 * while its init() and event filter read the caption pairs. Object names tie the tables together
 * and are also looked up as strings in drumkey.cpp, so a renamed widget has to be changed in each
 * place. The graphs and the keyboard have no row here, because DrumKey creates them itself.
 */
#include "drumkeyrows.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFrame>

using namespace NS_Forms;

namespace NS_DrumKeyForm {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kCyan(0, 255, 255);
const QColor kFocus(155, 255, 255);

// The address names a parameter but no key; the key comes from the server channel the form is
// assigned to. One row therefore serves all 73 keys: pressing note 36 assigns channel 36 - 24 =
// 12, and the dial then edits key 12. The optional settings hold what sets this dial apart from
// the CDial defaults.
TFormRow dial(const char* name, QRect geometry, const char* address,
              QList<TSetting> settings = {})
{
    // Designated initializers have to follow the order in which TFormRow declares its fields, here
    // and in the rows below.
    return {.name = name,
            .className = "CDial",
            .parent = kFrame,
            .geometry = geometry,
            .settings = settings,
            .namedAddress = address};
}

// The row carries no value list: initComboBoxesFromMemAPI() fills the menus from the console, and
// does so again when the key's wave type changes.
TFormRow popup(const char* name, QRect geometry, const char* address)
{
    return {.name = name,
            .className = "CPopup",
            .parent = kFrame,
            .geometry = geometry,
            .namedAddress = address};
}

// These labels have no address, so DrumKey writes their text itself from the wave and voice number
// notifiers, and a click asks for a selector window.
TFormRow hotspotLabel(const char* name, QRect geometry)
{
    return {.name = name, .className = "CHotspotLabel", .parent = kFrame, .geometry = geometry};
}

// A control's caption in the panel's small type (as the panel picture draws the others).
TFormRow caption(const char* name, QRect geometry, const char* text)
{
    QFont font(QStringLiteral("Liberation Sans"));
    // Sized in pixels, not points, so that the text fits the 9-pixel-high caption whatever the
    // screen's resolution.
    font.setPixelSize(8);
    font.setBold(true);
    return {.name = name,
            .className = "QLabel",
            .parent = kFrame,
            .geometry = geometry,
            .settings = {foreground(QColor(150, 158, 172)), property("font", font),
                         property("alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignCenter)))},
            .text = QString::fromLatin1(text)};
}

// One of the three buttons of the key's insertion-effect switch: on while the parameter holds
// its value.
TFormRow insertionButton(const char* name, int x, const char* picture, int onValue)
{
    // All three buttons share one address and differ in onValue. Value 0 lights InsEffThru, and
    // DrumKey then shows the reverb and chorus dials; with 1 or 2 the key goes through an
    // insertion effect and both dials are hidden. The x position counts from the button group, so
    // InsEffB at 35 lies at 286 + 35 = 321 in the frame.
    return {.name = name,
            .className = "CRadioButton",
            .parent = "buttonGroupInsEfSw",
            .geometry = QRect(x, 0, 35, 13),
            .image = picture,
            .settings = {property("onValue", onValue)},
            .namedAddress = "FEkDrumKey/kDrmKeyInsEffSwitch"};
}

QList<TFormRow> makeRows()
{
    const TSetting hand = property("cursor", QVariant::fromValue(QCursor(Qt::PointingHandCursor)));
    const TSetting strongFocus = property("focusPolicy", QVariant::fromValue(Qt::StrongFocus));
    // Parents are listed before their children: the frame comes first, and the button group
    // precedes its three buttons. The wave and voice labels both have a row, but DrumKey shows one
    // at a time, according to the wave type. The "C 0" text only stands until a console is
    // connected, when the current key's note replaces it. A send's caption is centred under its
    // dial: the reverb dial spans 436 to 462 and its caption 429 to 469, both centred on 449, with
    // the caption's top at 318 + 26 = 344.
    return {
        {.name = kFrame,
         .className = "QFrame",
         .geometry = QRect(QPoint(0, 0), kWindowSize),
         .settings = {fixedSize(kWindowSize),
                      property("frameShape", QVariant::fromValue(QFrame::StyledPanel)),
                      property("frameShadow", QVariant::fromValue(QFrame::Raised)),
                      backgroundPicture(kBackground)}},
        dial("DrumKeyPitchVelocity", QRect(191, 88, 26, 26), "FEkDrumKeyPitch/kDrmKeyVeloPitchSens",
             {fixedSize(QSize(26, 26))}),
        dial("DrumKeyPitchFine", QRect(237, 88, 26, 26), "FEkDrumKeyPitch/kDrmKeyFineTune"),
        dial("DrumKeyPitchCoarse", QRect(191, 125, 26, 26), "FEkDrumKeyPitch/kDrmKeyCoarseTune"),
        dial("DrumKeyFilterHPF", QRect(357, 125, 26, 26), "FEkDrumKeyFilter/kDrmKeyHPFCutoffFreq"),
        dial("DrumKeyFilterCutOff", QRect(311, 125, 26, 26),
             "FEkDrumKeyFilter/kDrmKeyFilterCutoffFreq"),
        dial("DrumKeyFilterReso", QRect(357, 88, 26, 26), "FEkDrumKeyFilter/kDrmKeyFilterResonance"),
        dial("DrumKeyFilterVelocity", QRect(311, 88, 26, 26),
             "FEkDrumKeyFilter/kDrmKeyFilterCutoffVeloSens"),
        dial("DrumKeyAlterPan", QRect(173, 318, 26, 26), "FEkDrumKey/kDrmKeyAlternatePan"),
        dial("DrumKeyPan", QRect(83, 318, 26, 26), "FEkDrumKey/kDrmKeyPan"),
        dial("DrumKeyRandomPan", QRect(129, 318, 26, 26), "FEkDrumKey/kDrmKeyRandomPan"),
        dial("DrumKeyReverb", QRect(436, 318, 26, 26), "FEkDrumKey/kDrmKeyReverbSend"),
        dial("DrumKeyChorus", QRect(482, 318, 26, 26), "FEkDrumKey/kDrmKeyChorusSend"),
        dial("DrumKeyAmplitudeVelocity", QRect(453, 88, 26, 26),
             "FEkDrumKeyAmplitude/kDrmKeyLevelVeloSens"),
        dial("DrumKeyLevel", QRect(37, 318, 26, 26), "FEkDrumKeyAmplitude/kDrmKeyLevel",
             {keepOwnDefault(TSettingKind::Background)}),
        {.name = "cOnOffButtonDrumKeyDetail",
         .className = "COnOffButton",
         .parent = kFrame,
         .geometry = QRect(586, 150, 40, 11),
         .image = "quarn_QRN_DETAIL.png",
         .settings = {property("checkable", true), property("checked", true),
                      property("focusColor", kCyan), strongFocus}},
        popup("CPullDownMenuDrumKeyWaveType", QRect(44, 96, 107, 15), "FEkDrumKey/kDrmKeyWaveType"),
        hotspotLabel("cHotspotLabelDrumKeyVoiceType", QRect(44, 135, 107, 25)),
        popup("CPullDownMenuDrumKeyRcvNote", QRect(92, 203, 40, 14), "FEkDrumKey/kDrmKeyRcvNoteOff"),
        popup("CPullDownMenuDrumEQType", QRect(562, 177, 60, 15), "FEkDrumKeyEQ/kDrmKeyEQType"),
        {.name = "DrumKeyNoteLabel",
         .className = "QLabel",
         .parent = kFrame,
         .geometry = QRect(32, 39, 28, 14),
         .settings = {foreground(kFocus), background(kBlack), property("autoFillBackground", true)},
         .text = QStringLiteral("C 0")},
        {.name = "cOnOffButtonDrumKeySw",
         .className = "COnOffButton",
         .parent = kFrame,
         .geometry = QRect(131, 80, 22, 11),
         .image = "quarn_QRN_OFF.png",
         .settings = {hand},
         .namedAddress = "FEkDrumKey/kDrmKeyAssign"},
        hotspotLabel("cHotspotLabelDrumKeyWave", QRect(44, 115, 107, 15)),
        popup("CPullDownMenuDrumKeyKeyAssign", QRect(92, 226, 40, 14),
              "FEkDrumKey/kDrmKeyAssignMode"),
        {.name = "cTextSliderDrumKeyAlternateGroup",
         .className = "CTextSlider",
         .parent = kFrame,
         .geometry = QRect(95, 248, 33, 15),
         .namedAddress = "FEkDrumKey/kDrmKeyAlternateGroup"},
        {.name = "buttonGroupInsEfSw",
         .className = "QButtonGroup",
         .parent = kFrame,
         .geometry = QRect(286, 324, 105, 13),
         .text = QStringLiteral("buttonGroup1")},
        insertionButton("InsEffA", 0, "quarn_QRN_EF1.png", 1),
        insertionButton("InsEffB", 35, "quarn_QRN_EF2.png", 2),
        insertionButton("InsEffThru", 70, "quarn_QRN_THRU.png", 0),
        popup("CPullDownMenuDrumKeyOutput", QRect(213, 324, 42, 14),
              "FEkDrumKey/kDrmKeyOutputSelect"),
        {.name = "cPixmapSwitcherOutput",
         .className = "CPixmapSwitcher",
         .parent = kFrame,
         .geometry = QRect(260, 320, 26, 39),
         .image = "quarn_drumkey_inseff.png",
         .nSubImages = 2},
        caption("DrumKeyReverbCaption", QRect(429, 344, 40, 9), "REVERB"),
        caption("DrumKeyChorusCaption", QRect(475, 344, 40, 9), "CHORUS"),
        caption("DrumEQTypeCaption", QRect(529, 180, 30, 9), "TYPE"),
    };
}

// Holds what the widgets of a class have in common, so that a row needs to list only its own
// differences. A change here reaches each widget of that class on the form: the 29 knob pictures
// and the 0 to 127 range, for instance, are stated once for all the dials.
QList<TClassDefaults> makeClassDefaults()
{
    const TSetting hand = property("cursor", QVariant::fromValue(QCursor(Qt::PointingHandCursor)));
    const TSetting strongFocus = property("focusPolicy", QVariant::fromValue(Qt::StrongFocus));
    const TSetting helvetica = fontFamily("Helvetica");
    return {
        {"CDial",
         {property("minimum", 0), property("maximum", 127), property("pageStep", 10),
          image("quarn_knob1states.png"), property("nSubImages", 29), property("tableId", 0),
          property("numberToolTip", true), property("focusColor", kFocus),
          property("transparent", true), foreground(kBlack), background(kBlack), helvetica, hand,
          strongFocus},
         std::nullopt},
        {"COnOffButton", {property("nSubImages", 3), hand}, QString()},
        {"CPopup",
         {foreground(kBlack), background(kBlack), helvetica, hand, strongFocus,
          property("focusColor", kFocus), property("columnsCount", 1),
          property("buttonTextColor", kCyan), property("grouping", false),
          property("labelSizeToContents", true), property("enableFocusRect", true),
          property("greyOnDisable", true)},
         QString()},
        {"CHotspotLabel",
         {foreground(kCyan), background(kBlack), hand, property("focusColor", kFocus),
          property("inverseColorOnFocus", true), property("greyOnDisable", true),
          property("hotSpot", QRect(0, 0, 82, 34))},
         QString()},
        {"CTextSlider",
         {foreground(kCyan), helvetica, strongFocus, property("rangeDiv", 1),
          property("tableId", 0), property("useTableId", true), property("clickStepping", true),
          property("enableFocusRect", true), property("greyOnDisable", true)},
         std::nullopt},
        {"CRadioButton", {property("nSubImages", 3), hand, strongFocus}, QString()},
        {"CPixmapSwitcher", {}, std::nullopt},
    };
}

} // namespace

std::span<const TFormRow> rows()
{
    // Built on the first call and kept until the program ends, so the returned span stays valid.
    // The delay matters too: the rows hold fonts and cursors, which need the running application
    // object, and that exists by the time a form is constructed.
    static const QList<TFormRow> table = makeRows();
    return table;
}

std::span<const TClassDefaults> classDefaults()
{
    static const QList<TClassDefaults> table = makeClassDefaults();
    return table;
}

std::span<const TLiveCaption> liveCaptions()
{
    // Each pair is a control and its caption, and both names must match a row, since DrumKey skips
    // a pair when either widget is missing. When an insertion effect hides the reverb dial, for
    // example, the event filter hides DrumKeyReverbCaption with it.
    static const TLiveCaption table[] = {
        {"DrumKeyReverb", "DrumKeyReverbCaption"},
        {"DrumKeyChorus", "DrumKeyChorusCaption"},
        {"CPullDownMenuDrumEQType", "DrumEQTypeCaption"},
    };
    return table;
}

std::span<const TFormConnection> connections()
{
    // These are Qt's string signatures, where a leading 2 marks a signal and 1 a slot. They are
    // matched at run time, so a misspelt name still compiles and shows up only as a warning when
    // the form is built. The doubled "KeyKey" in the last slot is how DrumKey declares it.
    static const QList<TFormConnection> table = {
        {"cHotspotLabelDrumKeyWave", "2hotspotClicked()", {},
         "1cHotspotLabelDrumKeyWave_hotspotClicked()"},
        {"cHotspotLabelDrumKeyVoiceType", "2hotspotClicked()", {},
         "1cHotspotLabelDrumKeyVoiceType_hotspotClicked()"},
        {"CPullDownMenuDrumKeyWaveType", "2selectionChanged(int)", {},
         "1CPullDownMenuDrumKeyWaveType_valueChanged(int)"},
        {"CPullDownMenuDrumKeyOutput", "2selectionChanged(int)", {},
         "1CPullDownMenuDrumKeyKeyOutput_valueChanged(int)"},
    };
    return table;
}

// The order follows the panel, not the row table: the filter dials run across the upper line,
// velocity then resonance, before cutoff and HPF below. The list must not be empty, because
// connectMemAPI() takes its first name to place the keyboard ahead of it. Names of hidden widgets
// may stay, since Qt passes over them on Tab, and layFocusChain() drops those that accept no
// focus.
const QStringList& focusChain()
{
    static const QStringList chain = {
        "cOnOffButtonDrumKeySw", "CPullDownMenuDrumKeyWaveType", "cHotspotLabelDrumKeyWave",
        "cHotspotLabelDrumKeyVoiceType", "DrumKeyPitchVelocity", "DrumKeyPitchFine",
        "DrumKeyPitchCoarse", "DrumKeyFilterVelocity", "DrumKeyFilterReso", "DrumKeyFilterCutOff",
        "DrumKeyFilterHPF", "DrumKeyAmplitudeVelocity", "cOnOffButtonDrumKeyDetail",
        "CPullDownMenuDrumKeyRcvNote", "CPullDownMenuDrumKeyKeyAssign",
        "cTextSliderDrumKeyAlternateGroup", "CPullDownMenuDrumEQType", "DrumKeyLevel",
        "DrumKeyPan", "DrumKeyRandomPan", "DrumKeyAlterPan", "CPullDownMenuDrumKeyOutput",
        "InsEffA", "InsEffB", "InsEffThru", "DrumKeyReverb", "DrumKeyChorus"};
    return chain;
}

} // namespace NS_DrumKeyForm
