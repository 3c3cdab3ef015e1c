/*
 * Builds the table from which the window's controls are created, with their names, classes,
 * positions, addresses and pictures. makeControls works out the rows and files them by name,
 * creationOrder lists the names in sequence, and makeRows joins the two into the list that rows()
 * keeps. The name functions tie everything together: the same strings serve as keys here, as
 * entries of the focus chain and as the names by which the window finds its switches. Settings
 * common to a control class come from classDefaults.
 */
#include "ctrlset_comlforows.h"

#include "ctrlsetrows.h"

#include <QColor>
#include <QHash>

using namespace NS_Forms;

namespace NS_CtrlSetComLFOForm {
namespace {

using NS_CtrlSetForm::sourceStripName;

// Control sizes.
constexpr QSize kDepthFieldSize(25, 13);
constexpr QSize kKnobSize(26, 26);
constexpr QSize kSwitchSize(35, 13);
constexpr QSize kElementDepthSize(25, 14);

// Controller-set row n (1 to 6) has its top at 42 + 30 (n - 1): the depth field at x 279, the
// knob 8 pixels higher at x 309, the destination pop-up at x 343, the source strip at x 30 and
// the element switches one pixel higher from x 424, 38 apart. The panel moves some of them by a
// pixel: depth x, knob x, knob y, pop-up x.
struct TNudge {
    int depthX, knobX, knobY, popupX;
};
// Indexed by set - 1. Set 3 has its top at 102, so its depth field is at x 280, its knob at (308,
// 93) and its pop-up at x 344.
constexpr TNudge kControllerSetNudges[kControllerSets] = {
    {0, 0, 0, 1}, {0, 0, 0, 0}, {1, -1, -1, 1}, {1, 0, 1, -1}, {1, 0, -1, -2}, {0, -1, 0, 0},
};
// LFO destination row d (1 to 3) has its top at 291 + 42 (d - 1): the depth field at x 280, the
// knob 8 pixels higher at x 309, the pop-up at x 341; the element depth fields below the
// switches.
constexpr TNudge kLFONudges[kLFODestinations] = {{0, 0, 0, 0}, {-1, 0, 1, 0}, {0, -1, 0, 0}};
// Tables rather than a formula, because the spacing is uneven: the last x step is 39 instead of
// 38, and the fields lie 15 pixels below the first row's top but 16 below the other two.
constexpr int kElementDepthX[kElements] = {430, 468, 506, 545};
constexpr int kElementDepthY[kLFODestinations] = {306, 349, 391};

// Rows count from 1: set 4 has its top at 42 + 90 = 132.
int controllerSetTop(int set) { return 42 + 30 * (set - 1); }
int lfoTop(int destination) { return 291 + 42 * (destination - 1); }
// Serves both groups of switches; the caller passes the row's top, not the switch's. Element 3 in
// a row with top 42 gets x 500 and y 41.
QRect switchRect(int element, int rowTop)
{
    return QRect(QPoint(424 + 38 * (element - 1), rowTop - 1), kSwitchSize);
}

// Row 1 has the base name, row n the base name with "_n".
QString suffixed(const QString& base, int row)
{
    // With the base "CCtrlDepth", row 1 stays "CCtrlDepth" and row 3 becomes "CCtrlDepth_3".
    return row == 1 ? base : base + QLatin1Char('_') + QString::number(row);
}

// The set number is the last part of the parameter's name, as in
// "FEkNormalCommonController/kNrmComCtrlDepth3" for set 3.
QString commonController(const char* parameter, int set)
{
    return QStringLiteral("FEkNormalCommonController/") + QLatin1String(parameter) +
           QString::number(set);
}
QString commonLFO(const char* parameter)
{
    // Adds no number, since the settings column has one parameter of each kind; callers with a
    // parameter per destination append the number themselves.
    return QStringLiteral("FEkNormalCommonLFO/") + QLatin1String(parameter);
}

// Fills just these five fields; a picture is set on the returned row afterwards. An omitted
// address leaves the control unbound, as with the element switches, whose bits the window reads
// and writes through its own notifiers.
TFormRow row(const QString& name, const char* className, const QRect& geometry,
             const QString& address = QString(), const QList<TSetting>& settings = {})
{
    return {.name = name,
            .className = className,
            .geometry = geometry,
            .settings = settings,
            .namedAddress = address};
}

// Initialised at program start, so rows() and classDefaults() must not be called from the static
// initialisers of other source files.
const TSetting kStrongFocus = property("focusPolicy", QVariant::fromValue(Qt::StrongFocus));

// Every control of the window by name; the creation order below picks them up.
QHash<QString, QList<TFormRow>> makeControls()
{
    // The value is a list because one name can stand for several rows: a source strip brings its
    // buttons with it.
    QHash<QString, QList<TFormRow>> byName;
    // Assigns rather than appends, so a second control of the same name would replace the first.
    // Names must be unique across the whole window.
    const auto add = [&byName](const TFormRow& control) { byName[control.name] = {control}; };

    for (int set = 1; set <= kControllerSets; ++set) {
        const int top = controllerSetTop(set);
        const TNudge& nudge = kControllerSetNudges[set - 1];
        // The depth field and the knob get the same address, so both edit one parameter.
        const QString depth = commonController("kNrmComCtrlDepth", set);
        add(row(controllerSetDepthFieldName(set), "CTextSlider",
                QRect(QPoint(279 + nudge.depthX, top), kDepthFieldSize), depth));
        add(row(controllerSetKnobName(set), "CDial",
                QRect(QPoint(309 + nudge.knobX, top - 8 + nudge.knobY), kKnobSize), depth));
        add(row(controllerSetDestinationName(set), "CPopup",
                QRect(343 + nudge.popupX, top, 69, 13), commonController("kNrmComCtrlDest", set),
                {property("columnsCount", 7)}));
        for (int element = 1; element <= kElements; ++element) {
            TFormRow control = row(controllerSetSwitchName(element, set), "COnOffButton",
                                   switchRect(element, top));
            // The picture depends on the element alone and is shared by the controller-set and the
            // LFO switches.
            control.image = QStringLiteral("quarn_QRN_EL%1.png").arg(element);
            add(control);
        }
        // The strip and its buttons are created together; set 4's strip has a colour of its own.
        const QColor strip = set == 4 ? QColor(167, 165, 191) : NS_CtrlSetForm::kSourceStripColour;
        // Stored directly because add() takes a single row. The strip's whole list goes under the
        // strip's name, and makeRows later inserts it in one piece.
        byName[sourceStripName(set)] = NS_CtrlSetForm::sourceSetRows(
            set, QPoint(30, top), commonController("kNrmComCtrlSrc", set), strip);
    }

    for (int destination = 1; destination <= kLFODestinations; ++destination) {
        const int top = lfoTop(destination);
        const TNudge& nudge = kLFONudges[destination - 1];
        // Shared by the field and the knob, as in the controller sets. Destination 2 has its top
        // at 333, which puts its field at x 279 and its knob at (309, 326).
        const QString depth = commonLFO("kNrmComLFODepth") + QString::number(destination);
        add(row(lfoDepthFieldName(destination), "CTextSlider",
                QRect(QPoint(280 + nudge.depthX, top), kDepthFieldSize), depth));
        add(row(lfoKnobName(destination), "CDial",
                QRect(QPoint(309 + nudge.knobX, top - 8 + nudge.knobY), kKnobSize), depth));
        add(row(lfoDestinationName(destination), "CPopup",
                QRect(341 + nudge.popupX, top, 74, 13),
                commonLFO("kNrmComLFODest") + QString::number(destination), {kStrongFocus}));
        // Two controls per element: an unbound switch and a bound depth field. Element 3 of
        // destination 2 gets its field at (506, 349) with the address
        // "02kNormalElementLFO/kNrmElmLFODepth2"; the element part counts from 0, the destination
        // part from 1.
        for (int element = 1; element <= kElements; ++element) {
            TFormRow control =
                row(lfoSwitchName(element, destination), "COnOffButton", switchRect(element, top));
            control.image = QStringLiteral("quarn_QRN_EL%1.png").arg(element);
            add(control);
            // Elements by absolute channel, whatever channel serves the window.
            add(row(elementDepthFieldName(destination, element), "CTextSlider",
                    QRect(QPoint(kElementDepthX[element - 1], kElementDepthY[destination - 1]),
                          kElementDepthSize),
                    QStringLiteral("0%1kNormalElementLFO/kNrmElmLFODepth%2")
                        .arg(element - 1)
                        .arg(destination)));
        }
    }

    // The settings column.
    const struct {
        // The names are fixed: lfoSettingNames and creationOrder repeat them, and the window looks
        // up "CCtrlDepth_7_4" and "CCtrlDepth_7_4_2" when tempo sync changes. A new name has to be
        // entered in all these places.
        const char* name;
        const char* className;
        int top, height;
        const char* parameter;
    } column[] = {
        {"cPullDownMenu1_7_4", "CPopup", 259, 13, "kNrmComLFOWave"},
        {"CCtrlDepth_7_4", "CTextSlider", 282, 12, "kNrmComLFOSpeed"},
        {"cPullDownMenu1_7_4_2_2", "CPopup", 303, 13, "kNrmComLFOPhase"},
        {"cPullDownMenu1_7_4_2_3", "CPopup", 325, 13, "kNrmComLFOKeyOnReset"},
        {"cPullDownMenu1_7_4_2_4", "CPopup", 347, 13, "kNrmComLFOTempoSync"},
        {"CCtrlDepth_7_4_2", "CTextSlider", 370, 12, "kNrmComLFOTempoSpeed"},
        {"CCtrlDepth_LFORandomSpeedDepth", "CTextSlider", 392, 12, "kNrmComLFORandomSpeedDepth"},
    };
    for (const auto& setting : column) {
        // Compares the text, not the pointers, since equal string literals need not share an
        // address.
        const bool popup = QLatin1String(setting.className) == QLatin1String("CPopup");
        add(row(QString::fromLatin1(setting.name), setting.className,
                QRect(50, setting.top, 45, setting.height), commonLFO(setting.parameter),
                popup ? QList<TSetting>{kStrongFocus} : QList<TSetting>{}));
    }
    // The steps are 38, 36 and 38 pixels, so the positions are listed.
    constexpr int kPhaseOffsetX[kElements] = {431, 469, 505, 543};
    // The address counts elements from 0: element 1 is reached through
    // "00kNormalElementLFO/kNrmElmLFOPhaseOffset".
    for (int element = 1; element <= kElements; ++element)
        add(row(phaseOffsetName(element), "CPopup", QRect(kPhaseOffsetX[element - 1], 260, 24, 13),
                QStringLiteral("0%1kNormalElementLFO/kNrmElmLFOPhaseOffset").arg(element - 1),
                {kStrongFocus}));

    // Has no address because it opens an editor instead of holding a value; the window finds it by
    // this name and connects its click.
    TFormRow userLFO = row(QString::fromLatin1(kUserLFOButton), "COnOffButton",
                           QRect(101, 257, 57, 16), QString(),
                           {property("invertedLogic", true),
                            keepOwnDefault(TSettingKind::Property, "focusColor")});
    userLFO.image = QStringLiteral("quarn_QRN_UserLFOBUTTON.png");
    add(userLFO);
    return byName;
}

// The order in which the window creates its controls, which is also the order of its members
// and of the texts and addresses it sets.
QStringList creationOrder()
{
    // Names are the only link to makeControls. A control missing from this list is not created,
    // and a name unknown to makeControls adds no row; neither case is reported.
    QStringList order = {
        // Knobs and depth fields.
        controllerSetKnobName(5), controllerSetDepthFieldName(3), controllerSetKnobName(6),
        controllerSetDepthFieldName(6), controllerSetDepthFieldName(2), controllerSetKnobName(3),
        controllerSetKnobName(4), controllerSetKnobName(2), controllerSetDepthFieldName(4),
        controllerSetDepthFieldName(5), controllerSetKnobName(1), lfoKnobName(2), lfoKnobName(3),
        controllerSetDepthFieldName(1), lfoKnobName(1), lfoDepthFieldName(2),
        lfoDepthFieldName(3),
        // Pop-ups.
        controllerSetDestinationName(2), controllerSetDestinationName(3),
        controllerSetDestinationName(4), controllerSetDestinationName(5),
        controllerSetDestinationName(6), controllerSetDestinationName(1), lfoDestinationName(2),
        lfoDestinationName(3), QStringLiteral("cPullDownMenu1_7_4"),
        QStringLiteral("cPullDownMenu1_7_4_2_2"), QStringLiteral("cPullDownMenu1_7_4_2_3"),
        QStringLiteral("cPullDownMenu1_7_4_2_4"),
        // LFO fields.
        QStringLiteral("CCtrlDepth_7_4"), QStringLiteral("CCtrlDepth_LFORandomSpeedDepth"),
        QStringLiteral("CCtrlDepth_7_4_2"), lfoDepthFieldName(1)};
    // Leaves out destination 1, element 1, which is appended right after the loops; the other
    // eleven fields are added here.
    for (int destination = 1; destination <= kLFODestinations; ++destination)
        for (int element = 1; element <= kElements; ++element)
            if (destination != 1 || element != 1)
                order << elementDepthFieldName(destination, element);
    order << elementDepthFieldName(1, 1) << lfoDestinationName(1);
    for (int element = 1; element <= kElements; ++element)
        order << phaseOffsetName(element);
    // Switches: the user LFO button, controller set 1, sets 2 to 6 without element 1, the LFO.
    order << QString::fromLatin1(kUserLFOButton);
    // Adds 4 switches for set 1 and 3 for each of sets 2 to 6, 19 in all. The 5 left out are the
    // element 1 switches placed between the source groups below, which makes the full 24.
    for (int set = 1; set <= kControllerSets; ++set)
        for (int element = set == 1 ? 1 : 2; element <= kElements; ++element)
            order << controllerSetSwitchName(element, set);
    for (int destination = 1; destination <= kLFODestinations; ++destination)
        for (int element = 1; element <= kElements; ++element)
            order << lfoSwitchName(element, destination);
    // Source groups (each with its buttons), with the remaining element 1 switches between.
    order << sourceStripName(1) << controllerSetSwitchName(1, 2) << sourceStripName(2)
          << sourceStripName(3) << controllerSetSwitchName(1, 3) << controllerSetSwitchName(1, 4)
          << sourceStripName(4) << controllerSetSwitchName(1, 5) << sourceStripName(5)
          << controllerSetSwitchName(1, 6) << sourceStripName(6);
    return order;
}

QList<TFormRow> makeRows()
{
    const QHash<QString, QList<TFormRow>> controls = makeControls();
    QList<TFormRow> rows;
    // value() returns an empty list for an unknown key, so the loop needs no check. For a source
    // strip it returns several rows, which stay together.
    for (const QString& name : creationOrder())
        rows += controls.value(name);
    return rows;
}

} // namespace

// Settings by class name, so that the rows carry just what differs from them or is special to one
// control.
QList<TClassDefaults> classDefaults()
{
    const QColor black(0, 0, 0);
    const QColor cyan(0, 255, 255);
    const QColor focus(155, 255, 255);
    // One column is the pop-up default, while the controller-set destination pop-ups ask for 7 in
    // their rows. Strong focus is given here for the radio buttons, but row by row for the pop-ups
    // that have it.
    return {
        {"CDial",
         {image(NS_CtrlSetForm::kKnobPicture), property("nSubImages", 29),
          property("focusColor", focus), property("transparent", true)},
         std::nullopt},
        {"CTextSlider",
         {foreground(cyan), property("tableId", 0), property("useTableId", true),
          property("clickStepping", true), property("enableFocusRect", true),
          property("greyOnDisable", true)},
         std::nullopt},
        {"CPopup",
         {foreground(black), background(black), property("focusColor", focus),
          property("columnsCount", 1), property("buttonTextColor", cyan),
          property("grouping", false), property("labelSizeToContents", true),
          property("enableFocusRect", true), property("greyOnDisable", true)},
         QString()},
        {"COnOffButton", {property("nSubImages", 3), property("focusColor", QColor(212, 255, 254))},
         QString()},
        {"CRadioButton",
         {property("palette", NS_CtrlSetForm::sourceButtonPalette()), kStrongFocus,
          image(NS_CtrlSetForm::kSourceButtonPicture), property("nSubImages", 3)},
         QString()},
    };
}

// Element 2 is "CSetEl2" in set 1 and "CSetEl2_3" in set 3. The window fills its switch matrix
// through this function, so a change of pattern reaches both sides.
QString controllerSetSwitchName(int element, int set)
{
    return suffixed(QStringLiteral("CSetEl%1").arg(element), set);
}
// Takes the element first, then the destination; elementDepthFieldName takes them the other way
// round. Both are plain ints, so the compiler does not notice a swap.
QString lfoSwitchName(int element, int destination)
{
    return suffixed(QStringLiteral("CLFOEl%1").arg(element), destination);
}
QString controllerSetDepthFieldName(int set) { return suffixed(QStringLiteral("CCtrlDepth"), set); }
// cDial1, cDial1_2, cDial1_2_2, ...: one "_2" more for each row.
QString controllerSetKnobName(int set)
{
    // Set 1 repeats the suffix zero times and stays "cDial1". A set of 0 would ask for -1
    // repetitions, so sets start at 1 here.
    return QStringLiteral("cDial1") + QStringLiteral("_2").repeated(set - 1);
}
QString controllerSetDestinationName(int set) { return suffixed(QStringLiteral("cPullDownMenu1"), set); }
QString lfoDepthFieldName(int destination)
{
    // The base continues the controller sets' fields, which end at "CCtrlDepth_6". Destination 3
    // becomes "CCtrlDepth_7_2_2".
    return QStringLiteral("CCtrlDepth_7") + QStringLiteral("_2").repeated(destination - 1);
}
// Starts at "cDial1_3" because "cDial1_2" is already the knob of controller set 2.
QString lfoKnobName(int destination) { return QStringLiteral("cDial1_%1").arg(destination + 2); }
// The sets' pop-ups end at "cPullDownMenu1_6", so "_7" keeps these apart; destination 2 is
// "cPullDownMenu1_7_2".
QString lfoDestinationName(int destination) { return suffixed(QStringLiteral("cPullDownMenu1_7"), destination); }
QString elementDepthFieldName(int destination, int element)
{
    return QStringLiteral("CCtrlDepth_LFODepth%1_%2").arg(destination).arg(element);
}

const QStringList& lfoSettingNames()
{
    // Listed from the top of the settings column to its bottom, which gives the focus order.
    static const QStringList names = {
        "cPullDownMenu1_7_4",     "CCtrlDepth_7_4",   "cPullDownMenu1_7_4_2_2",
        "cPullDownMenu1_7_4_2_3", "cPullDownMenu1_7_4_2_4", "CCtrlDepth_7_4_2",
        "CCtrlDepth_LFORandomSpeedDepth"};
    return names;
}
QString phaseOffsetName(int element)
{
    return QStringLiteral("cPullDownMenu_LFOPhaseOffset_%1").arg(element);
}

std::span<const TFormRow> rows()
{
    // Built on the first call and kept until the program ends, so the returned span stays valid
    // and callers need not copy the rows.
    static const QList<TFormRow> table = makeRows();
    return table;
}

// The six source groups are not in the chain: their buttons are.
const QStringList& focusChain()
{
    // Built once, on the first call; later calls return the same list.
    static const QStringList chain = [] {
        QStringList names;
        for (int set = 1; set <= kControllerSets; ++set) {
            // Follows the row from left to right: source buttons, depth field, knob, destination
            // pop-up, then the four element switches.
            names << NS_CtrlSetForm::sourceButtonNames(set) << controllerSetDepthFieldName(set)
                  << controllerSetKnobName(set)
                  << controllerSetDestinationName(set);
            for (int element = 1; element <= kElements; ++element)
                names << controllerSetSwitchName(element, set);
        }
        // The settings column comes between the controller sets and the LFO destinations, followed
        // by the user LFO button and the four phase offsets.
        names << lfoSettingNames() << QString::fromLatin1(kUserLFOButton);
        for (int element = 1; element <= kElements; ++element)
            names << phaseOffsetName(element);
        for (int destination = 1; destination <= kLFODestinations; ++destination) {
            names << lfoDepthFieldName(destination) << lfoKnobName(destination)
                  << lfoDestinationName(destination);
            for (int element = 1; element <= kElements; ++element)
                names << lfoSwitchName(element, destination);
            // A loop of its own, so that the focus passes along all four switches before it moves
            // down to the depth fields beneath them.
            for (int element = 1; element <= kElements; ++element)
                names << elementDepthFieldName(destination, element);
        }
        return names;
    }();
    return chain;
}

} // namespace NS_CtrlSetComLFOForm
