/*
 * Describes the board window as a list of rows, each giving a widget's class, name, place and
 * parameter address, and its keyboard order as a list of names. The cell table feeds both:
 * makeRows() turns each cell into a knob and a field, and focusChain() walks the same cells. Both
 * lists are built on first use and then kept. Names written out by hand in one list have to match
 * the other.
 */
#include "pluginctrlsetrows.h"

#include "ctrlsetrows.h"

using namespace NS_Forms;

namespace NS_PluginCtrlSetForm {
namespace {

constexpr QSize kFieldSize(25, 12);
constexpr QSize kDialSize(26, 26);
constexpr QSize kPopupSize(69, 12);

// Column by column (pitch, filter, PM, FM, AM), each from MW to AC1: the focus order.
constexpr TDepthCell kCells[] = {
    {"AT", "PITCH", "CCtrlDepth_2_2_3_3", {116, 185}, "cDial1_3_5_3", {149, 177}, "kPlgElmATPitch"},
    {"MW", "FILTER", "CCtrlDepth_2_2", {206, 152}, "cDial1_3", {240, 144}, "kPlgElmMWFilterCtrl"},
    {"AT", "FILTER", "CCtrlDepth_2_2_3", {207, 185}, "cDial1_3_5", {240, 177}, "kPlgElmATCutoff"},
    {"AC1", "FILTER", "CCtrlDepth_2_2_3_2", {207, 217}, "cDial1_3_5_2", {240, 209}, "kPlgElmAC1Cutoff"},
    {"MW", "PM", "CCtrlDepth_2_2_2", {298, 151}, "cDial1_3_2", {331, 144}, "kPlgElmMWPM"},
    {"AT", "PM", "CCtrlDepth_2_2_2_3", {298, 183}, "cDial1_3_2_2", {331, 177}, "kPlgElmATPM"},
    {"AC1", "PM", "CCtrlDepth_2_2_2_3_2", {298, 216}, "cDial1_3_2_2_2", {331, 209}, "kPlgElmAC1PM"},
    {"MW", "FM", "CCtrlDepth_2_2_2_2", {389, 152}, "cDial1_3_3", {422, 144}, "kPlgElmMWFM"},
    {"AT", "FM", "CCtrlDepth_2_2_2_2_3", {389, 185}, "cDial1_3_3_2", {422, 177}, "kPlgElmATFM"},
    {"AC1", "FM", "CCtrlDepth_2_2_2_2_3_2", {389, 217}, "cDial1_3_3_2_2", {422, 209}, "kPlgElmAC1FM"},
    {"MW", "AM", "CCtrlDepth_2_2_2_2_2", {479, 152}, "cDial1_3_4", {513, 144}, "kPlgElmMWAM"},
    {"AT", "AM", "CCtrlDepth_2_2_2_2_2_2", {479, 185}, "cDial1_3_4_2", {513, 177}, "kPlgElmATAM"},
    {"AC1", "AM", "CCtrlDepth_2_2_2_2_2_2_2", {479, 217}, "cDial1_3_4_2_2", {513, 209}, "kPlgElmAC1AM"},
};
// The grid's other fields (indices into kCells), in creation order.
constexpr int kFieldOrder[] = {2, 3, 1, 6, 5, 4, 7, 8, 9, 10, 11, 12};

// The set number becomes the last digit of the address: kPlgComCtrlDest with set 2 gives
// FEkPluginCommonController/kPlgComCtrlDest2.
QString common(const char* parameter, int set)
{
    return QStringLiteral("FEkPluginCommonController/%1%2").arg(QLatin1String(parameter)).arg(set);
}

QString element(const char* parameter)
{
    return QStringLiteral("FEkPluginElement/%1").arg(QLatin1String(parameter));
}

// A knob gets the same address as its field, so the two are bound to one parameter.
TFormRow dial(const QString& name, QPoint place, const QString& address)
{
    return {.name = name,
            .className = "CDial",
            .geometry = QRect(place, kDialSize),
            .namedAddress = address};
}

TFormRow field(const QString& name, QPoint place, const QString& address)
{
    return {.name = name,
            .className = "CTextSlider",
            .geometry = QRect(place, kFieldSize),
            .namedAddress = address};
}

// Set 1 sits at y 42; any other number lands on set 2's place at y 72.
TFormRow destination(int set)
{
    return {.name = QStringLiteral("cPullDownMenu1_%1").arg(set),
            .className = "CPopup",
            .geometry = QRect(QPoint(343, set == 1 ? 42 : 72), kPopupSize),
            .namedAddress = common("kPlgComCtrlDest", set)};
}

QList<TFormRow> makeRows()
{
    // The order of the appends is the creation order, which differs from the keyboard order in
    // focusChain().
    QList<TFormRow> rows{
        dial("cDial1", {309, 34}, common("kPlgComCtrlDepth", 1)),
        destination(1),
        dial("cDial1_2", {309, 64}, common("kPlgComCtrlDepth", 2)),
        field("CCtrlDepth_2", {279, 72}, common("kPlgComCtrlDepth", 2)),
    };
    // The grid's knobs: pitch, then filter MW to AC1, PM, FM, AM.
    for (const TDepthCell& cell : kCells)
        rows.append(dial(cell.dial, cell.dialPlace, element(cell.parameter)));
    // The pitch field is appended by itself ahead of the control-number pop-up, which is why
    // kFieldOrder leaves out index 0.
    rows.append(field(kCells[0].field, kCells[0].fieldPlace, element(kCells[0].parameter)));
    // Strong focus lets Tab as well as a click reach this pop-up, which is also a stop in
    // focusChain().
    rows.append({.name = kControlNumberPopup,
                 .className = "CPopup",
                 .geometry = QRect(QPoint(110, 220), kPopupSize),
                 .settings = {property("columnsCount", 4),
                              property("focusPolicy", QVariant::fromValue(Qt::StrongFocus))},
                 .namedAddress = element("kPlgElmAC1CtrlNo")});
    // The values are positions in kCells, so inserting or moving a cell means renumbering
    // kFieldOrder. The first one, 2, picks the AT filter field CCtrlDepth_2_2_3.
    for (int cell : kFieldOrder)
        rows.append(field(kCells[cell].field, kCells[cell].fieldPlace,
                          element(kCells[cell].parameter)));
    rows.append(field("CCtrlDepth_1", {279, 42}, common("kPlgComCtrlDepth", 1)));
    rows.append(NS_CtrlSetForm::sourceSetRows(1, {30, 42}, common("kPlgComCtrlSrc", 1)));
    rows.append(destination(2));
    rows.append(NS_CtrlSetForm::sourceSetRows(2, {30, 72}, common("kPlgComCtrlSrc", 2)));
    return rows;
}

} // namespace

std::span<const TDepthCell> depthCells()
{
    return kCells;
}

std::span<const TFormRow> rows()
{
    // The list is static because the returned span only points into it; a local list would be gone
    // when the caller reads the rows.
    static const QList<TFormRow> table = makeRows();
    return table;
}

QList<TClassDefaults> classDefaults()
{
    return NS_CtrlSetForm::controllerSetClassDefaults(Qt::ClickFocus);
}

const QStringList& focusChain()
{
    static const QStringList chain = [] {
        QStringList names;
        names << NS_CtrlSetForm::sourceButtonNames(1) << "CCtrlDepth_1" << "cDial1"
              << "cPullDownMenu1_1" << NS_CtrlSetForm::sourceButtonNames(2) << "CCtrlDepth_2"
              << "cDial1_2" << "cPullDownMenu1_2" << kCells[0].field << kCells[0].dial
              << kControlNumberPopup;
        // The first cell already stands in the chain before the control number, so the walk starts
        // at the second. Here and in makeRows() the pitch cell is found only by being first in
        // kCells.
        for (const TDepthCell& cell : depthCells().subspan(1))
            names << cell.field << cell.dial;
        return names;
    }();
    return chain;
}

} // namespace NS_PluginCtrlSetForm
