/*
 * Shows and edits the parameters of one drum key on two pages and follows the console when the
 * current key changes. The constructor builds the widgets from the static tables and wires the two
 * displays and the wave type pop-up. connectMemAPI() then binds the form to a key, has the frame
 * initialise its controls through signals, and creates the notifiers whose slots write the wave
 * and voice texts and choose which display is visible. The notifier pointers are shared by these
 * slots and stay null until that binding. Compare mode disables the displays.
 */
#include "drumkeydetail.h"

#include "detailformrows.h"
#include "hotspotlabel.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "quarnutils.h"
#include "simplenotifier.h"
#include "voicetext.h"

#include <QDebug>
#include <QLabel>
#include <QRegularExpression>

#include <algorithm>

using namespace NS_DetailForms;
using NS_Forms::TFormRow;

namespace {

constexpr QSize kSize(487, 339);
constexpr const char* kContext = "DrumKeyDetail";
// These row names stand both in the row tables and in the lookups of the code below. A name
// changed in only one place makes the lookup return null, and most of the code then passes over
// the widget without a word.
constexpr const char* kWaveTypeSelector = "cPullDownMenu2250";
constexpr const char* kWaveDisplay = "cWaveLabel2252";
constexpr const char* kVoiceDisplay = "cDrumVoiceSelect2253";
constexpr const char* kWaveCaption = "textLabel2288";
constexpr const char* kVoiceCaption = "textLabel2289";
constexpr const char* kTypeCaption = "textLabel2308";

constexpr auto C = TLabelKind::Caption;
constexpr auto A = TLabelKind::Address;

// clang-format off
const TRowEntry kOscillator[] = {
    {"textLabel2292", A, nullptr, 15, 126, 2256, "FEkDrumKeyEQ/kDrmKeyEQ1Freq"},
    {"textLabel2293", A, nullptr, 15, 158, 2258, "FEkDrumKeyEQ/kDrmKeyEQ1Gain"},
    {"textLabel2294", A, nullptr, 15, 190, 2260, "FEkDrumKeyEQ/kDrmKeyEQ2Freq"},
    {"textLabel2295", A, nullptr, 15, 222, 2262, "FEkDrumKeyEQ/kDrmKeyEQ2Gain", 130, 5, 16, 1},
    {"textLabel2296", A, nullptr, 15, 254, 2264, "FEkDrumKeyEQ/kDrmKeyEQResonance"},
    {"textLabel2301", C, "Level", 170, 20, 2266, "FEkDrumKeyAmplitude/kDrmKeyLevel"},
    {"textLabel2302", C, "Insertion Effect", 170, 52, 2268, "FEkDrumKey/kDrmKeyInsEffSwitch"},
    {"textLabel2297", A, nullptr, 170, 158, 2270, "FEkDrumKey/kDrmKeyPan"},
    {"textLabel2298", A, nullptr, 170, 190, 2272, "FEkDrumKey/kDrmKeyAlternatePan"},
    {"textLabel2299", A, nullptr, 170, 222, 2274, "FEkDrumKey/kDrmKeyRandomPan"},
    {"textLabel2300", A, nullptr, 170, 254, 2276, "FEkDrumKey/kDrmKeyOutputSelect"},
    {"textLabel2303", A, nullptr, 325, 20, 2278, "FEkDrumKey/kDrmKeyReverbSend"},
    {"textLabel2304", A, nullptr, 325, 52, 2280, "FEkDrumKey/kDrmKeyChorusSend"},
    {"textLabel2305", A, nullptr, 325, 157, 2282, "FEkDrumKey/kDrmKeyAssignMode", 130, 4, 17},
    {"textLabel2306", A, nullptr, 325, 190, 2284, "FEkDrumKey/kDrmKeyRcvNoteOff", 130, 4},
    {"textLabel2307", A, nullptr, 325, 222, 2286, "FEkDrumKey/kDrmKeyAlternateGroup", 130, 4},
};

// The entries need not be in number order, since formRows() sorts the finished rows: field 2320,
// listed here after 2328, is created before 2322.
const TRowEntry kParameter[] = {
    {"textLabel2342", C, "Coarse Tune", 15, 30, 2314, "FEkDrumKeyPitch/kDrmKeyCoarseTune"},
    {"textLabel2343", C, "Fine Tune", 15, 62, 2316, "FEkDrumKeyPitch/kDrmKeyFineTune"},
    {"textLabel2344", A, nullptr, 15, 94, 2318, "FEkDrumKeyPitch/kDrmKeyVeloPitchSens"},
    {"textLabel2346", A, nullptr, 170, 30, 2322, "FEkDrumKeyFilter/kDrmKeyFilterCutoffFreq"},
    {"textLabel2347", A, nullptr, 170, 62, 2324, "FEkDrumKeyFilter/kDrmKeyFilterCutoffVeloSens"},
    {"textLabel2348", A, nullptr, 170, 94, 2326, "FEkDrumKeyFilter/kDrmKeyFilterResonance"},
    {"textLabel2352", A, nullptr, 325, 30, 2328, "FEkDrumKeyFilter/kDrmKeyHPFCutoffFreq"},
    {"textLabel2345", A, nullptr, 15, 190, 2320, "FEkDrumKeyAmplitude/kDrmKeyLevelVeloSens", 130, 5, 16, 1},
    {"textLabel2349", A, nullptr, 170, 190, 2330, "FEkDrumKeyAmplitude/kDrmKeyAEGAttackTime"},
    {"textLabel2350", A, nullptr, 170, 222, 2332, "FEkDrumKeyAmplitude/kDrmKeyAEGDecay1Time"},
    {"textLabel2351", A, nullptr, 170, 254, 2334, "FEkDrumKeyAmplitude/kDrmKeyAEGDecay2Time"},
    {"textLabel2353", A, nullptr, 325, 222, 2336, "FEkDrumKeyAmplitude/kDrmKeyAEGDecay1Level"},
};
// clang-format on

// The Output Select row, which init() switches off.
const char* const kOutputSelectRow[] = {"textLabel2300", "cTextSlider2276", "cFader2277"};

// The row-by-row order is only provisional, because formRows() sorts the result by number. The
// labels have higher numbers than the fields and faders here, so they end up behind them.
QList<TFormRow> parameterRows(const char* page, std::span<const TRowEntry> rows)
{
    QList<TParameterRow> parameters;
    for (const TRowEntry& row : rows)
        parameters << parameterRow(row);
    return expandParameterRows(page, parameters, TCreationOrder::RowByRow);
}

TFormRow control(const char* page, const char* name, const char* className, const QRect& rect,
                 const char* address = "")
{
    return {.name = name, .className = className, .parent = page, .geometry = rect,
            .namedAddress = address};
}

// A display the whole of which is its hot spot.
TFormRow display(const char* name, const QRect& rect)
{
    return {.name = name,
            .className = "CHotspotLabel",
            .parent = "tab0",
            .geometry = rect,
            .settings = {NS_Forms::property("hotSpot", QRect(QPoint(0, 0), rect.size()))}};
}

// Widgets are made in the order of the numbers in their names, which is also the focus order.
void sortByNumber(QList<TFormRow>& rows)
{
    // Only the digits at the very end of a name count, so cPullDownMenu2250 sorts as 2250. A name
    // without any would sort as 0 and come first.
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    std::stable_sort(rows.begin(), rows.end(), [](const TFormRow& a, const TFormRow& b) {
        return digits.match(a.name).captured(1).toInt() < digits.match(b.name).captured(1).toInt();
    });
}

std::span<const TFormRow> formRows()
{
    // The rows are made once and shared by every instance of the form; the span kept in the form's
    // shape points into this static list.
    static const QList<TFormRow> rows = [] {
        QList<TFormRow> oscillator{
            plainLabelRow("tab0", kTypeCaption, {11, 15, 25, 16}, "Type"),
            control("tab0", kWaveTypeSelector, "CPopup", {44, 15, 72, 16},
                    "FEkDrumKey/kDrmKeyWaveType"),
            control("tab0", "cTextSlider2251", "CTextSlider", {120, 15, 32, 16},
                    "FEkDrumKey/kDrmKeyAssign"),
            plainLabelRow("tab0", kWaveCaption, {11, 42, 30, 16}, "Wave"),
            display(kWaveDisplay, {44, 42, 108, 16}),
            plainLabelRow("tab0", kVoiceCaption, {11, 71, 30, 16}, "Voice"),
            display(kVoiceDisplay, {44, 65, 108, 32}),
            sectionFrameRow("tab0", "line2254", {8, 105, 147, 195}),
            sectionTitleRow("tab0", "textLabel2290", {18, 95, 23, 20}, "EQ"),
            control("tab0", "cPullDownMenu2255", "CPopup", {85, 110, 60, 16},
                    "FEkDrumKeyEQ/kDrmKeyEQType"),
        };
        oscillator << parameterRows("tab0", kOscillator);
        // The section box has a lower number than its title and the rows inside it, so sorting
        // creates it first and it lies beneath them: line2254 comes before cPullDownMenu2255 and
        // textLabel2290.
        sortByNumber(oscillator);
        QList<TFormRow> parameter{
            sectionFrameRow("tab0_2", "line2310", {8, 17, 147, 120}),
            sectionFrameRow("tab0_2", "line2311", {160, 17, 306, 120}),
            sectionFrameRow("tab0_2", "line2312", {8, 177, 147, 120}),
            sectionFrameRow("tab0_2", "line2313", {160, 177, 306, 120}),
            sectionTitleRow("tab0_2", "textLabel2338", {18, 7, 31, 20}, "Pitch"),
            sectionTitleRow("tab0_2", "textLabel2339", {170, 7, 32, 20}, "Filter"),
            sectionTitleRow("tab0_2", "textLabel2340", {18, 167, 55, 20}, "Amplitude"),
            sectionTitleRow("tab0_2", "textLabel2341", {170, 167, 71, 20}, "AmplitudeEG"),
        };
        parameter << parameterRows("tab0_2", kParameter);
        sortByNumber(parameter);
        // Each page was sorted by itself and is joined here behind its own page row. One sort over
        // everything would put tab0, which counts as 0, ahead of its parent tabWidget2, which
        // counts as 2. The order of the page rows also gives the order of the tabs.
        return QList<TFormRow>{tabWidgetRow(kSize), pageRow("tab0", "OSCILLATOR")} + oscillator +
               QList<TFormRow>{pageRow("tab0_2", "PARAMETER")} + parameter;
    }();
    return rows;
}

// Keys are counted from 0, so kKeys itself is already outside.
bool isKey(int channel)
{
    return channel >= 0 && channel < DrumKeyDetail::kKeys;
}

} // namespace

DrumKeyDetail::DrumKeyDetail(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CDetailForm(parent, name, modal, flags, {kContext, kSize, "DrumKey Detail", formRows()})
{
    // This has to come first: hotspot() and widget() search the built widgets and would find
    // nothing before it.
    buildForm();
    keepLabelTextsFitted(widgets());
    if (CHotspotLabel* wave = hotspot(kWaveDisplay))
        connect(wave, &CHotspotLabel::hotspotClicked, this, &DrumKeyDetail::slotWaveSelectClicked);
    if (CHotspotLabel* voice = hotspot(kVoiceDisplay))
        connect(voice, &CHotspotLabel::hotspotClicked, this,
                &DrumKeyDetail::slotVoiceSelectClicked);
    // The pop-up is known here only as a QWidget, so the connection goes by name and is checked
    // when it runs, not when it is compiled.
    if (QWidget* type = widget(kWaveTypeSelector))
        connect(type, SIGNAL(selectionChanged(int)), this,
                SLOT(cPullDownMenu2250_slotWaveTypeChanged(int)));
    init();
}

// Null when the row is missing or is no CHotspotLabel, which is why the callers test the result.
CHotspotLabel* DrumKeyDetail::hotspot(const char* row) const
{
    return qobject_cast<CHotspotLabel*>(widget(QString::fromLatin1(row)));
}

void DrumKeyDetail::init()
{
    // The slots test these pointers, so a selection in the wave type pop-up before connectMemAPI()
    // has run changes nothing.
    waveNumberNotifier = nullptr;
    waveTypeNotifier = nullptr;
    voiceNumberNotifier = nullptr;
    eqTypeNotifier = nullptr;
    for (const char* row : {kWaveDisplay, kVoiceDisplay}) {
        if (CHotspotLabel* display = hotspot(row))
            display->setHotButtons(Qt::LeftButton | Qt::RightButton);
    }
    // Output Select is never shown or bound: its label becomes a plain, empty one.
    for (const char* name : kOutputSelectRow) {
        QWidget* member = widget(QString::fromLatin1(name));
        if (!member)
            continue;
        member->hide();
        if (auto* text = qobject_cast<QLabel*>(member))
            text->setText(QString());
        else if (auto* proxy = dynamic_cast<TMemProxy*>(member))
            proxy->setNamedAddress(QString());
    }
}

// Without a console or its voice data nothing is bound and the notifiers stay null. Otherwise a
// valid key is settled first, since the server assignment and all four notifiers use it.
void DrumKeyDetail::connectMemAPI()
{
    IMemAPI* api = memapi();
    IQuarnVoiceData* data = voiceDataOf(api);
    if (!api || !data)
        return;
    int key = data->getCurrDrumKeyChannel();
    if (!isKey(key)) {
        // A current key outside the voice names no key: the first key stands in, and the
        // console follows so that the names and the selectors agree with it.
        key = 0;
        data->setCurrDrumKeyChannel(key);
    }
    m_boundKey = key;
    api->MAPI_assignServer(this, key);
    // The flag corresponds to bCanFlush of the binding helper's slotRegisterNotifier(); the EQ
    // type is the only address here registered without it. All four registrations go out before
    // signalInitialise().
    Q_EMIT signalRegisterNotifier(QStringLiteral("FEkDrumKey/kDrmKeyInsEffSwitch"), true);
    Q_EMIT signalRegisterNotifier(QStringLiteral("FEkDrumKey/kDrmKeyAlternateGroup"), true);
    Q_EMIT signalRegisterNotifier(QStringLiteral("FEkDrumKey/kDrmKeyWaveType"), true);
    Q_EMIT signalRegisterNotifier(QStringLiteral("FEkDrumKeyEQ/kDrmKeyEQType"), false);
    Q_EMIT signalInitialise();
    // Each notifier is a member before it is bound, so that its first report finds it.
    const auto create = [&](CSimpleNotifier*& notifier, const char* address, const char* slot) {
        notifier = new CSimpleNotifier(this, nullptr);
        CSimpleNotifier::Create(*api, this, QString::fromLatin1(address), key, slot, notifier);
    };
    // The slot and signal names are plain strings with the prefix that Qt's SLOT() and SIGNAL()
    // macros would add, 1 for a slot and 2 for a signal. Renaming a slot means changing its string
    // too, as the compiler does not notice a mismatch.
    create(waveNumberNotifier, "FEkDrumKey/kDrmKeyWaveNumber", "1slotWaveChanged(int)");
    create(waveTypeNotifier, "FEkDrumKey/kDrmKeyWaveType", "1slotWaveTypeChanged(int)");
    create(voiceNumberNotifier, "FEkDrumKey/kDrmKeyVoiceNumber", "1slotVoiceChanged(int)");
    create(eqTypeNotifier, "FEkDrumKeyEQ/kDrmKeyEQType", "1slotEQTypeChanged(int)");
    api->MAPI_signalSlot("2signalDrumKeyNoteChange(int)", this, "1slotNoteChanged(int)", true);
    api->MAPI_signalSlot("2enterCompareMode(bool)", this, "1OnEnterCompareMode(bool)", true);
    // The connection above reports later changes only, so a form opened while compare mode is
    // already on needs this direct call to start with its displays disabled.
    OnEnterCompareMode(data->compareMode());
}

void DrumKeyDetail::slotNoteChanged(int channel)
{
    IMemAPI* api = memapi();
    // A channel that is no key would move every control off the voice's keys.
    if (!api || !isKey(channel))
        return;
    // The new key is recorded and assigned before the tabs are asked to update, so that the
    // refresh works with the new key. The state of compare mode is applied last, after that
    // refresh.
    m_boundKey = channel;
    api->MAPI_assignServer(this, channel);
    Q_EMIT signalUpdateTabs();
    if (IQuarnVoiceData* data = voiceDataOf(api))
        OnEnterCompareMode(data->compareMode());
}

void DrumKeyDetail::slotWaveSelectClicked()
{
    Q_EMIT signalDrumWaveTypeSelect();
}

void DrumKeyDetail::slotVoiceSelectClicked()
{
    Q_EMIT signalDrumVoiceSelect();
}

// The argument is ignored and the value is read from the notifier, so the wave type code can call
// this with 0 just to refresh the text.
void DrumKeyDetail::slotWaveChanged(int)
{
    waveChangedImpl(waveNumberNotifier, hotspot(kWaveDisplay));
}

void DrumKeyDetail::waveChangedImpl(CSimpleNotifier* notifier, CHotspotLabel* label)
{
    IMemAPI* api = memapi();
    if (!api || !notifier)
        return;
    QString text;
    // The console supplies the text for the value at the notifier's own channel, element and
    // parameter. The string starts out empty, so the display is cleared if nothing is written to
    // it.
    api->MAPI_getDisplayStringForValue(notifier->channel, 0, &text, nullptr, notifier->getValue(),
                                       0, notifier->element, notifier->param);
    if (label)
        label->setText(text);
}

void DrumKeyDetail::slotVoiceChanged(int)
{
    IMemAPI* api = memapi();
    if (!api || !voiceNumberNotifier)
        return;
    // The voice text is composed from the voice data instead of being asked from the console's
    // parameter display. Without that data the display keeps its former text.
    IQuarnVoiceData* data = voiceDataOf(api);
    CHotspotLabel* display = hotspot(kVoiceDisplay);
    if (data && display)
        display->setText(NS_VoiceText::voiceText(*data, voiceNumberNotifier->getValue()));
}

// A change reported by the console takes the same path as a selection in the pop-up.
void DrumKeyDetail::slotWaveTypeChanged(int value)
{
    cPullDownMenu2250_slotWaveTypeChanged(value);
}

void DrumKeyDetail::cPullDownMenu2250_slotWaveTypeChanged(int)
{
    IMemAPI* api = memapi();
    IQuarnVoiceData* data = voiceDataOf(api);
    if (!waveTypeNotifier || !api || !data)
        return;
    // The type comes from the notifier, not from the argument, so the pop-up and the console lead
    // to the same result whatever number they pass.
    const bool playsVoice = waveTypeNotifier->getValue() == kVoiceWaveType;
    const bool comparing = data->compareMode();
    // Exactly one display is to be visible. For kVoiceWaveType it is the voice display with its
    // caption, and for any other value the wave display with its own.
    QWidget* shown = widget(playsVoice ? kVoiceDisplay : kWaveDisplay);
    QWidget* hidden = widget(playsVoice ? kWaveDisplay : kVoiceDisplay);
    if (QWidget* caption = widget(kWaveCaption))
        caption->setVisible(!playsVoice);
    if (QWidget* caption = widget(kVoiceCaption))
        caption->setVisible(playsVoice);
    if (playsVoice) {
        if (QWidget* caption = widget(kTypeCaption))
            caption->show();
    }
    if (hidden)
        hidden->hide();
    if (shown) {
        shown->show();
        // The display just shown takes its state from compare mode, so a change of type while
        // comparing does not bring up an enabled selector.
        shown->setEnabled(!comparing);
    }
    // The wave text is refreshed even while its display is hidden; the voice text is left to its
    // own notifier.
    slotWaveChanged(0);
}

void DrumKeyDetail::OnEnterCompareMode(bool bEntering)
{
    // The flag is inverted, because EnableWidgets() is told whether to enable: entering compare
    // mode passes false. The class name limits the call to the wave and voice displays, the only
    // hot-spot labels in the form.
    QuarnUtils::EnableWidgets(this, memapi(), QStringLiteral("CHotspotLabel"), !bEntering);
}

// Does nothing, but connectMemAPI() binds the EQ type notifier to this slot by name, so it has to
// exist as long as that binding does.
void DrumKeyDetail::slotEQTypeChanged(int) {}

// The base class is not called, so a mouse press that reaches the form itself has no effect.
void DrumKeyDetail::mousePressEvent(QMouseEvent*) {}
