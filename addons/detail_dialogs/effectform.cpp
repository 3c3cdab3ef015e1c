/*
 * Builds the four effect dialogs from one description each. While the base class is being
 * constructed, rowsOf() turns a TEffectFormSpec into the list of widget rows and keeps that list
 * for later dialogs of the same form; buildForm() then makes the widgets, and init() sets the
 * final texts and links label names to parameter addresses. connectMemAPI() later asks the frame,
 * by signals, to watch the effect type and set up the pages. Object names and addresses are
 * computed from the spec's base number, group and stem, so the specs and the arithmetic here must
 * change together.
 */
#include "effectform.h"

#include "detailformrows.h"

#include <QCoreApplication>
#include <QTabWidget>

#include <map>

using namespace NS_DetailForms;
using NS_Forms::TFormRow;

namespace NS_EffectForms {

namespace {

constexpr TReturnRow kReverbReturnRows[] = {
    {"Return", "Return", {15, 30}},
    {"Pan", "Pan", {15, 62}},
};
// The send row's label is 15 pixels high, so its controls stand 15 pixels below it.
constexpr TReturnRow kChorusReturnRows[] = {
    {"Return", "Return", {15, 30}},
    {"Pan", "Pan", {15, 62}},
    {"Send Chorus To Reverb", "ChoToRev", {15, 94}, {123, 15}},
};

} // namespace

// clang-format off
const TEffectFormSpec kInsertionEFA{"InsertionEFA", "Insertion EF 1", "INSERTION EFFECT 1",
                                    "Insertion EF A", "INSERTION EFFECT A",
                                    "kNormalCommonInsA", "kNrmInsA", 2494, {}};
// B numbers every object 66 above A; its "7." stands one pixel left, and its name labels 5 and 6
// are created as 6, 5.
const TEffectFormSpec kInsertionEFB{"InsertionEFB", "Insertion EF 2", "INSERTION EFFECT 2",
                                    "Insertion EF B", "INSERTION EFFECT B",
                                    "kNormalCommonInsB", "kNrmInsB", 2560, {},
                                    7, 14, 5};
// Base 2626 is the number of form B's last name label (2560 + 50 + 16), so the first object made
// here is cPullDownMenu2627.
const TEffectFormSpec kReverb{"Reverb", "Reverb", "REVERB", nullptr, nullptr,
                              "kNormalCommonReverb", "kNrmRev", 2626, kReverbReturnRows};
// The chorus numbers every object up to the pan fader 72 above the reverb.
const TEffectFormSpec kChorus{"Chorus", "Chorus", "CHORUS", nullptr, nullptr,
                              "kNormalCommonChorus", "kNrmCho", 2698, kChorusReturnRows};
// clang-format on

QString typeAddress(const TEffectFormSpec& spec)
{
    // Insertion effect A gives "00kNormalCommonInsA/kNrmInsAType".
    return QStringLiteral("00%1/%2Type").arg(QLatin1String(spec.group), QLatin1String(spec.stem));
}

QString parameterAddress(const TEffectFormSpec& spec, int n)
{
    // The two-argument arg() fills %1 and %2 in one pass and leaves %3 for the number: n = 3 in
    // the reverb gives "00kNormalCommonReverb/kNrmRevParam3".
    return QStringLiteral("00%1/%2Param%3")
        .arg(QLatin1String(spec.group), QLatin1String(spec.stem))
        .arg(n);
}

namespace {

constexpr QSize kSize(367, 349);
constexpr int kParameters = 16;
constexpr int kRowsPerColumn = 8;
constexpr int kRowPitch = 32;
constexpr int kFirstRowY = 50;
constexpr int kColumnX[] = {15, 190}; // number labels; name labels and fields 20 further right
// The first page uses the numbers base + 1 to base + 66, the last being name label 16 (50 + 16),
// so the RETURN page starts at 67.
constexpr int kReturnPageBase = 67;

QString numbered(const char* stem, int number)
{
    return QLatin1String(stem) + QString::number(number);
}

QString returnAddress(const TEffectFormSpec& spec, const TReturnRow& row)
{
    // The chorus send, with the parameter "ChoToRev", becomes
    // "00kNormalCommonChorus/kNrmChoChoToRev".
    return QStringLiteral("00%1/%2%3")
        .arg(QLatin1String(spec.group), QLatin1String(spec.stem), QLatin1String(row.parameter));
}

// Expects n from 1 to 16: 1 to 8 fill the left column, 9 to 16 the right. Number 10 has r = 1 in
// the second column and stands at (190, 82); in form B number 7 keeps its y of 242 but takes x =
// 14.
QPoint numberLabelPos(const TEffectFormSpec& spec, int n)
{
    const int r = (n - 1) % kRowsPerColumn;
    const int x = n == spec.shiftedNumberLabel ? spec.shiftedNumberLabelX
                                               : kColumnX[(n - 1) / kRowsPerColumn];
    return {x, kFirstRowY + kRowPitch * r};
}

// Both firstPage() and init() call this, so the widgets and the address lookup agree on the label
// names. With base 2494, parameter 1 gets textLabel2545, cTextSlider2496 and cFader2497.
QList<TParameterRow> firstPageRows(const TEffectFormSpec& spec)
{
    QList<TParameterRow> rows;
    for (int n = 1; n <= kParameters; ++n) {
        const int r = (n - 1) % kRowsPerColumn;
        rows.append({.label = numbered("textLabel", spec.base + 50 + n),
                     .field = numbered("cTextSlider", spec.base + 2 * n),
                     .fader = numbered("cFader", spec.base + 2 * n + 1),
                     .labelPos = QPoint(kColumnX[(n - 1) / kRowsPerColumn] + 20,
                                        kFirstRowY + kRowPitch * r),
                     .address = parameterAddress(spec, n),
                     .kind = TLabelKind::Name,
                     .labelSize = QSize(140, 16),
                     .fieldOffset = QPoint(0, 16)});
    }
    return rows;
}

// Gives an empty list for a spec without return rows, so init() can call it for the insertion
// effects too.
QList<TParameterRow> returnPageRows(const TEffectFormSpec& spec)
{
    QList<TParameterRow> rows;
    const int count = int(spec.returnRows.size());
    for (int k = 0; k < count; ++k) {
        const TReturnRow& row = spec.returnRows[k];
        const int first = spec.base + kReturnPageBase;
        // Fields and faders alternate from first on, two numbers a row, and the labels follow. In
        // the chorus first is 2765, so the controls end at cFader2770 and the labels are
        // textLabel2771 to textLabel2773.
        rows.append({.label = numbered("textLabel", first + 2 * count + k),
                     .field = numbered("cTextSlider", first + 2 * k),
                     .fader = numbered("cFader", first + 2 * k + 1),
                     .labelPos = row.labelPos,
                     .address = returnAddress(spec, row),
                     .kind = TLabelKind::Caption,
                     .caption = QLatin1String(row.caption),
                     .labelSize = row.labelSize,
                     .fieldOffset = QPoint(20, row.labelSize.height())});
    }
    return rows;
}

// The first page in creation order: the type selector, every row's field and fader, the type
// and number labels, then the name labels.
QList<TFormRow> firstPage(const TEffectFormSpec& spec)
{
    const QString page = QStringLiteral("tab0");
    QList<TFormRow> rows{{.name = numbered("cPullDownMenu", spec.base + 1),
                          .className = QStringLiteral("CPopup"),
                          .parent = page,
                          .geometry = QRect(100, 20, 94, 16),
                          .settings = {NS_Forms::property("columnsCount", 7)},
                          .namedAddress = typeAddress(spec)}};
    QList<TFormRow> parameters =
        expandParameterRows(page, firstPageRows(spec), TCreationOrder::ControlsThenLabels);
    // Two controls a row come first, the name labels after them.
    const qsizetype firstLabel = 2 * kParameters;
    QList<TFormRow> labels{{.name = numbered("textLabel", spec.base + 34),
                            .className = QStringLiteral("QLabel"),
                            .parent = page,
                            .geometry = QRect(50, 20, 40, 16),
                            .text = QStringLiteral("Type")}};
    for (int n = 1; n <= kParameters; ++n)
        labels.append({.name = numbered("textLabel", spec.base + 34 + n),
                       .className = QStringLiteral("QLabel"),
                       .parent = page,
                       .geometry = QRect(numberLabelPos(spec, n), QSize(20, 16)),
                       .text = QStringLiteral("%1.").arg(n)});
    // In form B the value 5 swaps entries 36 and 37, which are name labels 5 and 6 behind the 32
    // controls. Names and places stay the same; only the creation order changes, so this has to
    // happen before the list is split below.
    if (spec.swappedNameLabel > 0)
        parameters.swapItemsAt(firstLabel + spec.swappedNameLabel - 1,
                               firstLabel + spec.swappedNameLabel);
    rows << parameters.mid(0, firstLabel) << labels << parameters.mid(firstLabel);
    return rows;
}

QList<TFormRow> formRows(const TEffectFormSpec& spec)
{
    // Each page row stands before the rows that name that page as their parent.
    QList<TFormRow> rows{tabWidgetRow(kSize),
                         pageRow(QStringLiteral("tab0"), QLatin1String(spec.tabLabel))};
    rows << firstPage(spec);
    if (!spec.returnRows.empty()) {
        rows << pageRow(QStringLiteral("tab0_2"), QStringLiteral("RETURN"));
        rows << expandParameterRows(QStringLiteral("tab0_2"), returnPageRows(spec),
                                    TCreationOrder::ControlsThenLabels);
    }
    return rows;
}

// The rows of each form, made once (GUI thread only).
std::span<const TFormRow> rowsOf(const TEffectFormSpec& spec)
{
    // The key is the spec's address, so a spec must live as long as the program, as the four
    // constants do. Map nodes do not move when others are added, so a span handed out earlier
    // stays valid.
    static std::map<const TEffectFormSpec*, QList<TFormRow>> made;
    auto found = made.find(&spec);
    if (found == made.end())
        found = made.emplace(&spec, formRows(spec)).first;
    return found->second;
}

} // namespace

} // namespace NS_EffectForms

using namespace NS_EffectForms;

CEffectForm::CEffectForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags,
                         const TEffectFormSpec& spec)
    : CPopulatedDetailForm(parent, name, modal, flags,
                           {spec.className, kSize, spec.caption, rowsOf(spec)}),
      m_spec(spec)
{
    // buildForm() must run before init(), which looks up the tab widget by name. Since init() is
    // called from a constructor, this class's version runs even if a subclass overrides it.
    buildForm();
    fitLabelTextsWhenShown();
    init();
}

void CEffectForm::init()
{
    // The form's class name is the translation context, so each of the four forms can have its own
    // translations of the same text.
    const auto translated = [this](const char* text) {
        return QCoreApplication::translate(m_spec.className, text);
    };
    if (m_spec.initCaption)
        setWindowTitle(translated(m_spec.initCaption));
    if (m_spec.initTabLabel) {
        auto* tabs = qobject_cast<QTabWidget*>(widget(QString::fromLatin1(kTabWidget)));
        if (tabs)
            tabs->setTabText(0, translated(m_spec.initTabLabel));
    }
    // The name labels first, then the RETURN page's labels, in row order.
    for (const auto& rows : {firstPageRows(m_spec), returnPageRows(m_spec)}) {
        // This adds 16 entries for an insertion effect, 18 for the reverb and 19 for the chorus.
        for (const TParameterRow& row : rows)
            addressLookupTable.emplace(row.label, row.address);
    }
}

void CEffectForm::connectMemAPI()
{
    if (!memapi())
        return;
    Q_EMIT signalRegisterNotifier(typeAddress(m_spec), false);
    Q_EMIT signalInitialise();
}

// This constructor and the three below only choose a description; all the building happens in
// CEffectForm.
InsertionEFA::InsertionEFA(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CEffectForm(parent, name, modal, flags, kInsertionEFA)
{
}

InsertionEFB::InsertionEFB(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CEffectForm(parent, name, modal, flags, kInsertionEFB)
{
}

Reverb::Reverb(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CEffectForm(parent, name, modal, flags, kReverb)
{
}

Chorus::Chorus(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CEffectForm(parent, name, modal, flags, kChorus)
{
}
