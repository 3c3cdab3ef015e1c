/*
 * Describes two controller-set dialogs as lists of form rows, computed from loops and small
 * position tables rather than written out widget by widget. Fields and pop-ups carry the address
 * of the parameter they edit; buttons carry none. Each list is built when its dialog is first
 * constructed and then reused, and the constructor hands a view of it to the base before calling
 * buildForm. The selectors are filled later, in connectMemAPI, once there is a console.
 */
#include "ctrlsetform.h"

#include "detailformrows.h"
#include "selectorlists.h"

using NS_Forms::TFormRow;

namespace {

// Parent of every control in both dialogs, so it must also be the name given to pageRow.
const QString kPage = QStringLiteral("tab0");
// Callers append only the rest of the parameter's name: "Depth2" gives
// "00kNormalCommonController/kNrmComCtrlDepth2".
const QString kController = QStringLiteral("00kNormalCommonController/kNrmComCtrl");
const QString kCommonLFO = QStringLiteral("00kNormalCommonLFO/kNrmComLFO");

// A push button of a stem: the first keeps the stem's name, the n-th adds "_n".
QString buttonName(int stem, int n)
{
    // Stem 2375 gives "pushButton2375" for n = 1 and "pushButton2375_3" for n = 3.
    return n == 1 ? QStringLiteral("pushButton%1").arg(stem)
                  : QStringLiteral("pushButton%1_%2").arg(stem).arg(n);
}

TFormRow button(const QString& name, const QRect& geometry, const char* text)
{
    return {.name = name,
            .className = QStringLiteral("QPushButton"),
            .parent = kPage,
            .geometry = geometry,
            .text = QLatin1String(text)};
}

// The number only has to be unique among fields, since buttons and pop-ups have other name stems;
// the tables below often give one number to a field and a button.
TFormRow field(int number, const QRect& geometry, const QString& address)
{
    return {.name = QStringLiteral("cTextSlider%1").arg(number),
            .className = QStringLiteral("CTextSlider"),
            .parent = kPage,
            .geometry = geometry,
            .namedAddress = address};
}

TFormRow popup(int number, const QRect& geometry, const QString& address)
{
    return {.name = QStringLiteral("cPullDownMenu%1").arg(number),
            .className = QStringLiteral("CPopup"),
            .parent = kPage,
            .geometry = geometry,
            .namedAddress = address};
}

// The ten buttons that open a controller-set row, named from a stem's n-th button on.
void appendTenButtons(QList<TFormRow>& rows, int stem, int firstN, int y)
{
    // The buttons start at x 30 to 246, 23 wide with one pixel between them. With firstN 5 they
    // are named "_5" to "_14".
    for (int k = 0; k < 10; ++k)
        rows << button(buttonName(stem, firstN + k), QRect(30 + 24 * k, y, 23, 13), "4");
}

// ---- CtrlSet: sets 1 and 2, then the element controls (565 x 300)

constexpr QSize kCtrlSetSize(565, 300);

std::span<const TFormRow> ctrlSetRows()
{
    // Static because the returned span points into the list, which must outlive every dialog using
    // it.
    static const QList<TFormRow> rows = [] {
        QList<TFormRow> built{NS_DetailForms::tabWidgetRow(kCtrlSetSize),
                              NS_DetailForms::pageRow(kPage, QStringLiteral("Sheet1"))};
        // Set 1 lies at y 42 with numbers 2375 and 2376, set 2 at y 72 with 2377 and 2378; the
        // element fields go on from 2379.
        for (int set = 1; set <= 2; ++set) {
            const int y = 42 + 30 * (set - 1);
            const int stem = 2375 + 2 * (set - 1);
            appendTenButtons(built, stem, 1, y);
            built << field(stem, QRect(280, y, 24, 13), kController + QStringLiteral("Depth%1").arg(set))
                  << button(buttonName(stem + 1, 1), QRect(309, y - 8, 26, 26), "203")
                  << popup(stem + 1, QRect(342, y, 72, 13), kController + QStringLiteral("Dest%1").arg(set));
        }
        // Each element field is followed by its button, 33 pixels right and 7 higher.
        struct Element {
            int x;
            int y;
            const char* parameter; // after "00kNormalElement/kNrmElm"
            int buttonX = 33;
        };
        // Columns are 91 pixels apart and rows 33. An entry without a fourth value takes the
        // default button distance of 33; only "MWFM" has 32.
        static const Element kElements[] = {
            {207, 151, "MWFilterCtrl"}, {298, 151, "MWPM"},  {389, 151, "MWFM", 32},
            {480, 151, "MWAM"},         {116, 184, "ATPitch"}, {207, 184, "ATCutoff"},
            {298, 184, "ATPM"},         {389, 184, "ATFM"},  {480, 184, "ATAM"},
            {207, 217, "AC1Cutoff"},    {298, 217, "AC1PM"}, {389, 217, "AC1FM"},
            {480, 217, "AC1AM"},
        };
        // Each button is numbered one above its field, so it shares its number with the next
        // field: field 2379 goes with button 2380, then field 2380 with button 2381. The thirteen
        // elements end at field 2391 and button 2392, the number the pop-up below also has.
        int number = 2379;
        for (const Element& element : kElements) {
            built << field(number, QRect(element.x, element.y, 24, 13),
                           QStringLiteral("00kNormalElement/kNrmElm") + QLatin1String(element.parameter))
                  << button(buttonName(number + 1, 1),
                            QRect(element.x + element.buttonX, element.y - 7, 26, 26), "203");
            ++number;
        }
        built << popup(2392, QRect(108, 220, 74, 13), QStringLiteral("00kNormalElement/kNrmElmAC1CtrlNo"));
        return built;
    }();
    return rows;
}

// ---- CtrlSetComLFO: sets 1 to 6, the common LFO column, the phase offsets and the three LFO
// destination rows (585 x 450)

constexpr QSize kComLFOSize(585, 450);
// The four element columns start at x 424, 462, 500 and 538; the last button, 35 wide, ends at
// 573, inside the dialog's 585.
constexpr int kElementButtonX = 424; // element e's button; its field 7 pixels right
constexpr int kElementPitch = 38;

// The element-level address of element e (1 to 4): its channel digits are e - 1.
QString elementLFO(int element, const QString& parameter)
{
    // The number is padded to two digits: element 3 with "PhaseOffset" gives
    // "02kNormalElementLFO/kNrmElmLFOPhaseOffset".
    return QStringLiteral("%1kNormalElementLFO/kNrmElmLFO").arg(element - 1, 2, 10, QLatin1Char('0')) +
           parameter;
}

std::span<const TFormRow> comLFORows()
{
    static const QList<TFormRow> rows = [] {
        QList<TFormRow> built{NS_DetailForms::tabWidgetRow(kComLFOSize),
                              NS_DetailForms::pageRow(kPage, QStringLiteral("CTRL SET"))};
        // Set n's controls are numbered 105 + 2 (n - 1); its ten buttons continue the stem of the
        // previous set's last four.
        struct Set {
            int firstN;  // of the ten buttons
            int popupX;
            int popupDy; // the pop-up's y from the row's
        };
        // From set 2 on, firstN is 5 because the previous set has already used names 1 to 4 of the
        // same stem. Starting at 1 again would give two buttons one name.
        static const Set kSets[] = {{1, 343, 1}, {5, 343, 0}, {5, 343, 0},
                                    {5, 343, 0}, {5, 342, 0}, {5, 342, 0}};
        for (int set = 1; set <= 6; ++set) {
            const Set& s = kSets[set - 1];
            const int y = 42 + 30 * (set - 1);
            const int number = 105 + 2 * (set - 1);
            appendTenButtons(built, number, s.firstN, y);
            built << field(number, QRect(282, y + 1, 21, 12), kController + QStringLiteral("Depth%1").arg(set))
                  << button(buttonName(number + 1, 1), QRect(309, y - 8, 26, 26), "203")
                  << popup(number + 1, QRect(s.popupX, y + s.popupDy, 72, 13),
                           kController + QStringLiteral("Dest%1").arg(set));
            // Named from the next set's stem: set 1 makes "pushButton107" to "pushButton107_4",
            // and set 2 continues with "pushButton107_5".
            for (int e = 0; e < 4; ++e)
                built << button(buttonName(number + 2, e + 1),
                                QRect(kElementButtonX + kElementPitch * e, y - 1, 35, 13), "4");
        }
        built << popup(117, QRect(52, 259, 41, 13), kCommonLFO + QStringLiteral("Wave"))
              << field(118, QRect(51, 281, 41, 13), kCommonLFO + QStringLiteral("Speed"))
              << popup(119, QRect(51, 303, 41, 13), kCommonLFO + QStringLiteral("Phase"))
              << popup(120, QRect(51, 325, 41, 13), kCommonLFO + QStringLiteral("KeyOnReset"))
              << popup(121, QRect(51, 347, 41, 13), kCommonLFO + QStringLiteral("TempoSync"))
              << field(122, QRect(51, 369, 41, 13), kCommonLFO + QStringLiteral("TempoSpeed"))
              << field(123, QRect(51, 391, 41, 13), kCommonLFO + QStringLiteral("RandomSpeedDepth"))
              << button(buttonName(124, 1), QRect(101, 257, 57, 16), "0");
        // Fields 124 to 127, one under each element column, at x 431, 469, 507 and 545.
        for (int e = 1; e <= 4; ++e)
            built << field(123 + e, QRect(kElementButtonX + 7 + kElementPitch * (e - 1), 260, 22, 12),
                           elementLFO(e, QStringLiteral("PhaseOffset")));
        // The destination rows: depth field, button, pop-up, then each element's button above
        // its depth field.
        struct Destination {
            int y;
            int buttonY;
        };
        // The button's y is listed separately because its distance from the field varies: 8 pixels
        // in the first and third rows, 9 in the second.
        static const Destination kDestinations[] = {{291, 283}, {333, 324}, {375, 367}};
        for (int m = 1; m <= 3; ++m) {
            const Destination& d = kDestinations[m - 1];
            // Each row uses six numbers. Row 1 has depth field 128, button and pop-up 129, and the
            // element pairs 130 to 133; row 2 starts at 134, and row 3 ends at 145, just before
            // the hidden button's 146.
            const int number = 128 + 6 * (m - 1);
            built << field(number, QRect(282, d.y, 21, 12), kCommonLFO + QStringLiteral("Depth%1").arg(m))
                  << button(buttonName(number + 1, 1), QRect(309, d.buttonY, 26, 26), "203")
                  << popup(number + 1, QRect(341, d.y, 72, 13), kCommonLFO + QStringLiteral("Dest%1").arg(m));
            for (int e = 1; e <= 4; ++e) {
                const int x = kElementButtonX + kElementPitch * (e - 1);
                built << button(buttonName(number + 1 + e, 1), QRect(x, d.y - 1, 35, 13), "4")
                      << field(number + 1 + e, QRect(x + 7, d.y + 17, 22, 12),
                               elementLFO(e, QStringLiteral("Depth%1").arg(m)));
            }
        }
        // A button of no size, never seen: hidden, so that nothing takes it for a shown one.
        TFormRow hidden = button(buttonName(146, 1), QRect(), "0");
        hidden.settings = {NS_Forms::fixedSize(QSize(0, 0)), NS_Forms::property("visible", false)};
        built << hidden;
        return built;
    }();
    return rows;
}

} // namespace

void CCtrlSetForm::connectMemAPI()
{
    // Without a console the selectors stay as the form rows built them.
    if (IMemAPI* console = memapi())
        NS_SelectorLists::fillSelectorsFromMemAPI(this, console);
}

CtrlSet::CtrlSet(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CCtrlSetForm(parent, name, modal, flags, {"CtrlSet", kCtrlSetSize, "CtrlSet", ctrlSetRows()})
{
    buildForm();
}

CtrlSetComLFO::CtrlSetComLFO(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : CCtrlSetForm(parent, name, modal, flags,
                   {"CtrlSetComLFO", kComLFOSize, "CtrlSet/ComLFO", comLFORows()})
{
    buildForm();
}
