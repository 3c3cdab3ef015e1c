/*
 * Builds the two-page arpeggio dialog from tables of rows and keeps the texts of its type display
 * and sub-function displays in step with the console. The constructor makes the widgets and wires
 * them by name; connectMemAPI() later binds a notifier per value and voice group. A change runs
 * through a small slot to typeChanged() or subFunctionChanged(), and from there to
 * arpChangedImpl(), which writes the text only for the group of the voice being edited. Clicks on
 * the displays just emit signals. Rows, creation order, connections and focus chain share widget
 * names, so a name must change in all of them together.
 */
#include "arpeggio.h"

#include "arpeggiotypes.h"
#include "detailformrows.h"
#include "hotspotlabel.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "simplenotifier.h"

#include <QCursor>
#include <QDebug>
#include <QHash>

using namespace NS_DetailForms;
using NS_Forms::TFormRow;

namespace {

constexpr QSize kSize(327, 350);
// These names must stay above kConnections, which copies some of them: objects at file scope are
// initialised in the order of their definition.
const QString kMainPage = QStringLiteral("tab0");
const QString kSubFunctionPage = QStringLiteral("tab1");
const QString kTypeDisplay = QStringLiteral("cWaveLabel2442");
const QString kTypeLabel = QStringLiteral("textLabel2425");
const QString kBankLabel = QStringLiteral("textLabelARPBank");
const QString kBankPopup = QStringLiteral("cPullDownMenuARPBank");
// The two-line type display and its hot spot, once bound.
constexpr QSize kBoundTypeDisplay(91, 32);

// The sixteen rows of page "ARPEGGIO": row k has the label "textLabel" 2426 + k, the value
// field "cTextSlider" 2393 + 2k and the fader "cFader" 2394 + 2k; rows 0 to 7 stand in the left
// column, 8 to 15 in the right, 32 pixels apart.
struct TArpRow {
    const char* caption;
    const char* parameter; // in the normal voice's group
    int labelWidth;
};
// The place in this table gives a row its widget names and position, so a row put in the middle
// renames all those after it. A seventeenth row would get names that kCreationOrder lacks, and
// formRows() would report it and leave it out.
constexpr TArpRow kArpRows[] = {
    {"Switch", "kNrmComARPSw", 80},
    {"Hold", "kNrmComARPHold", 80},
    {"Unit Multiply", "kNrmComARPUnitMulti", 80},
    {"Note Limit Low", "kNrmComARPNoteLimitLow", 80},
    {"Note Limit High", "kNrmComARPNoteLimitHigh", 80},
    {"Velocity Limit Low", "kNrmComARPVeloLimitLow", 100},
    {"Velocity Limit High", "kNrmComARPVeloLimitHigh", 100},
    {"Swing", "kNrmComARPSwing", 80},
    {"Tempo", "kNrmComARPTempo", 80},
    {"Key Mode", "kNrmComARPKeyMode", 80},
    {"Vel Mode", "kNrmComARPVelMode", 80},
    {"Velocity Rate (%)", "kNrmComARPVelRate", 100},
    {"Gate Time Rate (%)", "kNrmComARPGTRate", 120},
    {"ChangeTiming", "kNrmComARPChangeTiming", 100},
    {"Quantize Value", "kNrmComARPQauntVal", 100},
    {"QuantizeStrength(%)", "kNrmComARPQuantStrength", 110},
};
// The "Switch" fader sits six pixels above its field.
const QString kRaisedFader = QStringLiteral("cFader2394");
constexpr int kRaisedFaderY = 50;

// The widgets in creation order (their stacking and the order the frame finds them in).
constexpr const char* kCreationOrder[] = {
    "tabWidget2", "tab0", "textLabelBank",
    "textLabel2426", "textLabel2434", "textLabel2427", "textLabel2435", "textLabel2428",
    "textLabel2436", "textLabel2429", "textLabel2437", "textLabel2430", "textLabel2438",
    "textLabel2431", "textLabel2439", "textLabel2432", "textLabel2440", "textLabel2433",
    "textLabel2441",
    "cTextSlider2397", "cTextSlider2399", "cTextSlider2401", "cTextSlider2403", "cTextSlider2405",
    "cTextSlider2407", "cTextSlider2411", "cTextSlider2413", "cTextSlider2415", "cTextSlider2417",
    "cTextSlider2419", "cTextSlider2421", "cTextSlider2423",
    "cFader2398", "cFader2400", "cFader2402", "cFader2404", "cFader2406", "cFader2408",
    "cFader2412", "cFader2414", "cFader2416", "cFader2418", "cFader2420", "cFader2422",
    "cFader2424",
    "cTextSlider2395", "cFader2394", "cFader2410", "cFader2396", "cTextSlider2393",
    "cTextSlider2409",
    "textLabelARPBank", "textLabel2425", "cWaveLabel2442", "cPullDownMenuARPBank",
    "tab1", "textLabel2443", "textLabel2444", "textLabel2445", "textLabel2446", "textLabel2447",
    "cWaveLabel2448", "cWaveLabel2449", "cWaveLabel2450", "cWaveLabel2451", "cWaveLabel2452",
};

// The sub-function displays "cWaveLabel" 2448 + (n - 1) and their labels, 48 pixels apart.
QString subFunctionDisplayName(int subFunction)
{
    // `subFunction` counts from 1: 1 gives "cWaveLabel2448", 5 gives "cWaveLabel2452".
    return QStringLiteral("cWaveLabel%1").arg(2447 + subFunction);
}

QList<TParameterRow> parameterRows()
{
    QList<TParameterRow> rows;
    int k = 0;
    for (const TArpRow& row : kArpRows) {
        const int column = k / 8;
        rows.append({.label = QStringLiteral("textLabel%1").arg(2426 + k),
                     .field = QStringLiteral("cTextSlider%1").arg(2393 + 2 * k),
                     .fader = QStringLiteral("cFader%1").arg(2394 + 2 * k),
                     .labelPos = QPoint(15 + 155 * column, 40 + 32 * (k % 8)),
                     .address = QStringLiteral("00kNormalCommonExtra/") +
                                QString::fromLatin1(row.parameter),
                     .kind = TLabelKind::Caption,
                     .caption = QString::fromLatin1(row.caption),
                     .labelSize = QSize(row.labelWidth, 16)});
        ++k;
    }
    return rows;
}

TFormRow label(const QString& name, const QString& page, const QRect& geometry, const QString& text)
{
    return {.name = name, .className = QStringLiteral("QLabel"), .parent = page,
            .geometry = geometry, .text = text};
}

// The hot spot is in the label's own coordinates, so it starts at (0, 0) whatever the label's
// position. It does not follow a later resize; connectMemAPI() sets it again for that reason.
TFormRow hotspotLabel(const QString& name, const QString& page, const QRect& geometry)
{
    return {.name = name, .className = QStringLiteral("CHotspotLabel"), .parent = page,
            .geometry = geometry,
            .settings = {NS_Forms::property("hotSpot", QRect(QPoint(0, 0), geometry.size()))}};
}

std::span<const TFormRow> formRows()
{
    // Built once, at the first call. Being static, the list outlives each dialog, and the span
    // returned below stays valid.
    static const QList<TFormRow> rows = [] {
        QHash<QString, TFormRow> byName;
        for (const TFormRow& row : expandParameterRows(kMainPage, parameterRows(),
                                                       TCreationOrder::ControlsThenLabels))
            byName.insert(row.name, row);
        // Has to come after the loop above: operator[] would otherwise create an empty row, which
        // the loop would then replace, and the fader would lose its raised place.
        byName[kRaisedFader].geometry.moveTop(kRaisedFaderY);
        const QList<TFormRow> others{
            tabWidgetRow(kSize),
            pageRow(kMainPage, QStringLiteral("ARPEGGIO")),
            label(QStringLiteral("textLabelBank"), kMainPage, QRect(40, 8, 38, 16),
                  QStringLiteral("Bank")),
            label(kBankLabel, kMainPage, QRect(39, 17, 38, 16), QStringLiteral("Bank")),
            label(kTypeLabel, kMainPage, QRect(40, 8, 38, 16), QStringLiteral("Type")),
            hotspotLabel(kTypeDisplay, kMainPage, QRect(90, 8, 91, 16)),
            {.name = kBankPopup,
             .className = QStringLiteral("CPopup"),
             .parent = kMainPage,
             .geometry = QRect(209, 7, 91, 21),
             .settings = {NS_Forms::property("cursor",
                                             QVariant::fromValue(QCursor(Qt::PointingHandCursor)))},
             .namedAddress = QStringLiteral("00kNormalCommonExtra/kNrmComARPTypeBank")},
            pageRow(kSubFunctionPage, QStringLiteral("SF ASSIGN")),
        };
        for (const TFormRow& row : others)
            byName.insert(row.name, row);
        // For n = 3, y is 96: the label "textLabel2445" stands at y 140 and the display
        // "cWaveLabel2450" at y 156.
        for (int n = 1; n <= Arpeggio::kSubFunctions; ++n) {
            const int y = 48 * (n - 1);
            byName.insert(QStringLiteral("textLabel%1").arg(2442 + n),
                          label(QStringLiteral("textLabel%1").arg(2442 + n), kSubFunctionPage,
                                QRect(15, 44 + y, 90, 16),
                                QStringLiteral("SF Assign Type%1").arg(n)));
            byName.insert(subFunctionDisplayName(n),
                          hotspotLabel(subFunctionDisplayName(n), kSubFunctionPage,
                                       QRect(20, 60 + y, 91, 32)));
        }
        // The hash has no order of its own, so the rows are taken out by kCreationOrder. Each name
        // there needs a row: for an unknown one take() answers a default row, without a warning.
        // What is left in the hash afterwards had no place in the order and is not built.
        QList<TFormRow> ordered;
        for (const char* name : kCreationOrder)
            ordered.append(byName.take(QString::fromLatin1(name)));
        if (!byName.isEmpty())
            qWarning() << "Arpeggio: rows outside the creation order:" << byName.keys();
        return ordered;
    }();
    return rows;
}

// The display clicks and the keyboard focus chain.
const NS_Forms::TFormConnection kConnections[] = {
    {kTypeDisplay, "2hotspotClicked()", {}, "1slotArpTypeClicked()"},
    {subFunctionDisplayName(1), "2hotspotClicked()", {}, "1slotSFAssign1Clicked()"},
    {subFunctionDisplayName(2), "2hotspotClicked()", {}, "1slotSFAssign2Clicked()"},
    {subFunctionDisplayName(3), "2hotspotClicked()", {}, "1slotSFAssign3Clicked()"},
    {subFunctionDisplayName(4), "2hotspotClicked()", {}, "1slotSFAssign4Clicked()"},
    {subFunctionDisplayName(5), "2hotspotClicked()", {}, "1slotSFAssign5Clicked()"},
};

// Each field is followed by its fader, down the left column and then the right, with the
// sub-function displays last. The bank popup is not in the chain, as init() hides it.
QStringList focusChain()
{
    QStringList chain{QStringLiteral("tabWidget2"), kTypeDisplay};
    for (int k = 0; k < int(std::size(kArpRows)); ++k)
        chain << QStringLiteral("cTextSlider%1").arg(2393 + 2 * k)
              << QStringLiteral("cFader%1").arg(2394 + 2 * k);
    for (int n = 1; n <= Arpeggio::kSubFunctions; ++n)
        chain << subFunctionDisplayName(n);
    return chain;
}

// The notifiers' addresses by group: the arpeggio type, then sub-functions 1 to 5. They are
// never rewritten for the voice kind: all three groups are watched whatever the dialog edits.
constexpr const char* kGroupAddresses[Arpeggio::GroupCount] = {
    "00kNormalCommonExtra/kNrmComARP", "00kDrumCommonExtra/kDrmComARP",
    "00kPluginCommonExtra/kPlgComARP"};
// Indexed by Group like kGroupAddresses, so both must keep the enum's order. The words become part
// of slot names that connectMemAPI() puts together as text: a renamed slot still compiles but is
// no longer found when the program runs.
constexpr const char* kGroupSlotNames[Arpeggio::GroupCount] = {"Normal", "Drum", "Plugin"};

} // namespace

Arpeggio::Arpeggio(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CPopulatedDetailForm(parent, name, modal, flags, {"Arpeggio", kSize, "Arpeggio", formRows()})
{
    // The order counts: the connections, the focus chain and init() all look up widgets that
    // buildForm() makes. A name that is not found is only logged, and the dialog opens without
    // that link; init(), however, uses the displays without testing them for null.
    buildForm();
    for (const QString& fault : NS_Forms::CFormBuilder::makeConnections(widgets(), this, kConnections))
        qWarning().noquote() << "Arpeggio:" << fault;
    for (const QString& missing : NS_Forms::CFormBuilder::setFocusChain(widgets(), focusChain()))
        qWarning().noquote() << "Arpeggio: no widget" << missing << "for the focus chain";
    init();
    fitLabelTextsWhenShown();
}

void Arpeggio::init()
{
    // arpChangedImpl() returns on a null value notifier, so a slot that runs before the binding
    // changes nothing.
    for (auto& notifier : m_typeNotifiers)
        notifier = nullptr;
    for (auto& group : m_subFunctionNotifiers)
        for (auto& notifier : group)
            notifier = nullptr;
    typeDisplay()->setHotButtons(Qt::LeftButton | Qt::RightButton);
    for (int n = 1; n <= kSubFunctions; ++n)
        subFunctionDisplay(n)->setHotButtons(Qt::LeftButton | Qt::RightButton);
    widget(kBankLabel)->hide();
    QWidget* bank = widget(kBankPopup);
    bank->hide();
    // Never bound: the bank is part of the type's value.
    if (auto* proxy = dynamic_cast<TMemProxy*>(bank))
        proxy->setNamedAddress(QString());
}

void Arpeggio::connectMemAPI()
{
    IMemAPI* api = memapi();
    if (!api)
        return;
    typeDisplay()->resize(kBoundTypeDisplay);
    QWidget* typeLabel = widget(kTypeLabel);
    // "Type" was laid out on the same spot as "Bank", at (40, 8). Moved down 16 pixels to (40,
    // 24), it stands beside the second line of the enlarged display. The move is relative, so this
    // method is meant to run once per dialog.
    typeLabel->move(typeLabel->pos() + QPoint(0, 16));
    typeDisplay()->setHotSpot(QRect(QPoint(0, 0), kBoundTypeDisplay));

    // Binding reads each value at once, so every slot runs once here: the member is set before
    // its notifier binds, for the slot to find it.
    const auto create = [&](CSimpleNotifier*& member, int group, const QString& parameter,
                            const QString& slot) {
        member = new CSimpleNotifier(this, nullptr);
        const QString address = QString::fromLatin1(kGroupAddresses[group]) + parameter;
        // Qt marks a slot given as text with a leading "1", as the SLOT macro does. Group 1 with
        // "SF3" binds "00kDrumCommonExtra/kDrmComARPSF3" to "1sf3AssignChangedDrum(int)".
        const QByteArray signature = "1" + slot.toLatin1();
        CSimpleNotifier::Create(*api, this, address, 0, signature.constData(), member);
    };
    for (int group = 0; group < GroupCount; ++group)
        create(m_typeNotifiers[group], group, QStringLiteral("Type"),
               QStringLiteral("arpChanged%1(int)").arg(QLatin1String(kGroupSlotNames[group])));
    // Bound after the types, because a sub-function's text is looked up through its group's type
    // notifier. The other way round, the first run of these slots would find no type notifier and
    // get an empty preset name.
    for (int group = 0; group < GroupCount; ++group)
        for (int n = 1; n <= kSubFunctions; ++n)
            create(m_subFunctionNotifiers[group][n - 1], group, QStringLiteral("SF%1").arg(n),
                   QStringLiteral("sf%1AssignChanged%2(int)")
                       .arg(n)
                       .arg(QLatin1String(kGroupSlotNames[group])));

    // The frame rewrites it for the dialog's voice kind and refreshes the pages on its changes.
    Q_EMIT signalRegisterNotifier(QStringLiteral("00kNormalCommonExtra/kNrmComARPType"), false);
    Q_EMIT signalInitialise();
    Q_EMIT signalUpdateTabs();
}

// Turns the value of `valueNotifier` into text and shows it in `label`. The preset names come from
// the type parameter, so `typeNotifier` supplies the channel, element and parameter for the
// lookup, even when the value is that of a sub-function. Without a console, a value notifier or
// voice data the label keeps its text.
void Arpeggio::arpChangedImpl(CSimpleNotifier* valueNotifier, CSimpleNotifier* typeNotifier,
                              CHotspotLabel* label)
{
    IMemAPI* api = memapi();
    if (!api || !valueNotifier)
        return;
    const auto presetName = [&](int value) {
        QString name;
        // Until the type notifier is ready its address cannot be used, and the name stays empty.
        if (typeNotifier && typeNotifier->memAPIReady())
            api->MAPI_getDisplayStringForValue(typeNotifier->channel, 0, &name, nullptr, value, 0,
                                               typeNotifier->element, typeNotifier->param);
        return name;
    };
    const QString text = ArpeggioTypes::displayText(valueNotifier->getValue(), presetName,
                                                    tr("No Type"));
    IQuarnVoiceData* data = voiceDataOf(api);
    if (!data)
        return;
    // The type's name is searched for in the notifier's address: were it "Drum", only addresses
    // under "00kDrumCommonExtra/" would match. An empty name is ruled out below because every
    // string contains it, and all three groups would then write to the same label in turn.
    int type = 0;
    QString typeName;
    data->getEditVoiceType(type, typeName);
    // Only the group of the voice in the edit buffer writes the displays.
    if (label && !typeName.isEmpty() && valueNotifier->namedAddress().contains(typeName))
        label->setText(text);
}

CHotspotLabel* Arpeggio::typeDisplay() const
{
    return qobject_cast<CHotspotLabel*>(widget(kTypeDisplay));
}

CHotspotLabel* Arpeggio::subFunctionDisplay(int subFunction) const
{
    return qobject_cast<CHotspotLabel*>(widget(subFunctionDisplayName(subFunction)));
}

// The type notifier serves twice here, for the value and for looking up its name.
void Arpeggio::typeChanged(Group group)
{
    arpChangedImpl(m_typeNotifiers[group], m_typeNotifiers[group], typeDisplay());
}

// `subFunction` counts from 1, the notifier array from 0.
void Arpeggio::subFunctionChanged(Group group, int subFunction)
{
    arpChangedImpl(m_subFunctionNotifiers[group][subFunction - 1], m_typeNotifiers[group],
                   subFunctionDisplay(subFunction));
    Q_EMIT signalUpdateTabs();
}

void Arpeggio::slotArpTypeClicked() { Q_EMIT signalArpTypeSelect(); }

// The int handed over is not used by this slot or its siblings, since arpChangedImpl() reads the
// value from the notifier. Unlike the drum and plugin slots, this one also asks for the tabs to be
// updated.
void Arpeggio::arpChangedNormal(int)
{
    typeChanged(NormalGroup);
    Q_EMIT signalUpdateTabs();
}

void Arpeggio::arpChangedDrum(int) { typeChanged(DrumGroup); }
void Arpeggio::arpChangedPlugin(int) { typeChanged(PluginGroup); }

// The signal carries the sub-function's number, 1 to 5, so the receiver knows which assignment is
// to be chosen.
void Arpeggio::slotSFAssign1Clicked() { Q_EMIT signalArpSFAssignTypeSelect(1); }
void Arpeggio::slotSFAssign2Clicked() { Q_EMIT signalArpSFAssignTypeSelect(2); }
void Arpeggio::slotSFAssign3Clicked() { Q_EMIT signalArpSFAssignTypeSelect(3); }
void Arpeggio::slotSFAssign4Clicked() { Q_EMIT signalArpSFAssignTypeSelect(4); }
void Arpeggio::slotSFAssign5Clicked() { Q_EMIT signalArpSFAssignTypeSelect(5); }

// One slot for each pair of sub-function and group, because the notifier passes only an int and
// the slot's name has to say the rest. The names must fit the pattern "sf%1AssignChanged%2(int)"
// in connectMemAPI().
void Arpeggio::sf1AssignChangedNormal(int) { subFunctionChanged(NormalGroup, 1); }
void Arpeggio::sf2AssignChangedNormal(int) { subFunctionChanged(NormalGroup, 2); }
void Arpeggio::sf3AssignChangedNormal(int) { subFunctionChanged(NormalGroup, 3); }
void Arpeggio::sf4AssignChangedNormal(int) { subFunctionChanged(NormalGroup, 4); }
void Arpeggio::sf5AssignChangedNormal(int) { subFunctionChanged(NormalGroup, 5); }
void Arpeggio::sf1AssignChangedDrum(int) { subFunctionChanged(DrumGroup, 1); }
void Arpeggio::sf2AssignChangedDrum(int) { subFunctionChanged(DrumGroup, 2); }
void Arpeggio::sf3AssignChangedDrum(int) { subFunctionChanged(DrumGroup, 3); }
void Arpeggio::sf4AssignChangedDrum(int) { subFunctionChanged(DrumGroup, 4); }
void Arpeggio::sf5AssignChangedDrum(int) { subFunctionChanged(DrumGroup, 5); }
void Arpeggio::sf1AssignChangedPlugin(int) { subFunctionChanged(PluginGroup, 1); }
void Arpeggio::sf2AssignChangedPlugin(int) { subFunctionChanged(PluginGroup, 2); }
void Arpeggio::sf3AssignChangedPlugin(int) { subFunctionChanged(PluginGroup, 3); }
void Arpeggio::sf4AssignChangedPlugin(int) { subFunctionChanged(PluginGroup, 4); }
void Arpeggio::sf5AssignChangedPlugin(int) { subFunctionChanged(PluginGroup, 5); }
