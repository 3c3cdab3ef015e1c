/*
 * Lays out the drum window's six controller sets as rows: destination pop-ups first, then knobs,
 * then each set's depth field with its source strip. Creation order and focus order are separate,
 * so the focus chain lists the sets from 1 to 6 by name.
 */
#include "drumctrlsetrows.h"

#include "ctrlsetrows.h"

using namespace NS_Forms;

namespace NS_DrumCtrlSetForm {
namespace {

// The knobs are not evenly spaced; set 3's stands a pixel further left.
constexpr QPoint kDialPlaces[kSets] = {{309, 34},  {309, 64},  {308, 93},
                                       {309, 125}, {309, 153}, {309, 184}};
// The sets' depth fields and source strips are created in this order.
constexpr int kSetOrder[kSets] = {1, 2, 3, 5, 6, 4};

// Parameter "kDrmComCtrlSrc" and set 3 give "FEkDrumCommonController/kDrmComCtrlSrc3".
QString address(const char* parameter, int set)
{
    return QStringLiteral("FEkDrumCommonController/%1%2").arg(QLatin1String(parameter)).arg(set);
}

QList<TFormRow> makeRows()
{
    QList<TFormRow> rows;
    for (int set = kSets; set >= 1; --set)
        rows.append({.name = destinationName(set),
                     .className = "CPopup",
                     .geometry = QRect(343, rowTop(set), 69, 12),
                     .namedAddress = address("kDrmComCtrlDest", set)});
    // The knob carries the same address as the set's depth field below, so both stand for one
    // parameter.
    for (int set = 1; set <= kSets; ++set)
        rows.append({.name = depthDialName(set),
                     .className = "CDial",
                     .geometry = QRect(kDialPlaces[set - 1], QSize(26, 26)),
                     .namedAddress = address("kDrmComCtrlDepth", set)});
    for (int set : kSetOrder) {
        rows.append({.name = depthFieldName(set),
                     .className = "CTextSlider",
                     .geometry = QRect(279, rowTop(set), 25, 12),
                     .namedAddress = address("kDrmComCtrlDepth", set)});
        rows.append(NS_CtrlSetForm::sourceSetRows(set, QPoint(30, rowTop(set)),
                                                  address("kDrmComCtrlSrc", set)));
    }
    return rows;
}

} // namespace

QString depthFieldName(int set)
{
    return set == 1 ? QStringLiteral("CCtrlDepth") : QStringLiteral("CCtrlDepth_%1").arg(set);
}

// Set 1 repeats the suffix zero times and stays "cDial1"; the other names here end in the set
// number instead.
QString depthDialName(int set)
{
    // cDial1, cDial1_2, cDial1_2_2, ...
    return QStringLiteral("cDial1") + QStringLiteral("_2").repeated(set - 1);
}

QString destinationName(int set)
{
    return set == 1 ? QStringLiteral("cPullDownMenu1") : QStringLiteral("cPullDownMenu1_%1").arg(set);
}

// The span points into the static table, which is built on the first call and stays valid after it
// returns.
std::span<const TFormRow> rows()
{
    static const QList<TFormRow> table = makeRows();
    return table;
}

// Built anew on each call, since the defaults hold a picture.
QList<TClassDefaults> classDefaults()
{
    return NS_CtrlSetForm::controllerSetClassDefaults(Qt::StrongFocus);
}

// Each set adds 13 names: ten source buttons, depth field, knob and destination. The names must
// match those of the rows, as the form looks its widgets up by them and skips a name it does not
// find.
const QStringList& focusChain()
{
    static const QStringList chain = [] {
        QStringList names;
        for (int set = 1; set <= kSets; ++set)
            names << NS_CtrlSetForm::sourceButtonNames(set) << depthFieldName(set)
                  << depthDialName(set) << destinationName(set);
        return names;
    }();
    return chain;
}

} // namespace NS_DrumCtrlSetForm
