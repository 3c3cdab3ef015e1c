#include "userlforows.h"

#include "userlfoaddresses.h"

#include <QColor>

using namespace NS_Forms;

namespace NS_UserLFOForm {
namespace {

const QColor kCyan(0, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kFocus(155, 255, 255);

// Steps 1 to 8 are the upper row, 9 to 16 the lower; 44 pixels from one step to the next.
constexpr int kKnobY[] = {338, 402};
constexpr int kFieldY[] = {368, 431};
constexpr int kPitch = 44;

// The value fields in member order: the two rows interleaved from step 3 on.
constexpr int kFieldOrder[kSteps] = {9, 1, 10, 2, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16};

int column(int step) { return (step - 1) % 8; }
int row(int step) { return (step - 1) / 8; }

// The knob of step 2 stands a pixel left of its column, the fields of steps 1 and 9 a pixel
// right of theirs.
QRect knobRect(int step)
{
    const int x = step == 2 ? 63 : 20 + kPitch * column(step);
    return {x, kKnobY[row(step)], 26, 26};
}

QRect fieldRect(int step)
{
    const int x = column(step) == 0 ? 22 : 21 + kPitch * column(step);
    return {x, kFieldY[row(step)], 25, 12};
}

TFormRow stepKnob(int step)
{
    TFormRow knob{.name = stepKnobName(step),
                  .className = "CDial",
                  .geometry = knobRect(step),
                  .namedAddress = NS_UserLFOAddresses::step(step)};
    // The knobs at the right end keep their visibility when the window is bound.
    if (step == 8 || step == 16)
        knob.settings << property("disableAutoHide", true);
    return knob;
}

TFormRow stepField(int step)
{
    return {.name = stepFieldName(step),
            .className = "CTextSlider",
            .geometry = fieldRect(step),
            .namedAddress = NS_UserLFOAddresses::step(step)};
}

QList<TFormRow> makeRows()
{
    QList<TFormRow> table = {
        {.name = kTotalSteps,
         .className = "CTextSlider",
         .geometry = QRect(16, 44, 23, 15),
         .namedAddress = NS_UserLFOAddresses::kTotalStep},
        {.name = kSlope,
         .className = "CPopup",
         .geometry = QRect(13, 82, 78, 15),
         .settings = {foreground(kCyan), background(kBlack)},
         .namedAddress = NS_UserLFOAddresses::kSlope},
    };
    for (int step = 2; step <= kSteps; ++step)
        table << stepKnob(step);
    table << stepKnob(1);
    for (int step : kFieldOrder)
        table << stepField(step);
    // Its face is a frame of its strip; the labels are the template names (languageChange()).
    table << TFormRow{.name = kTemplate,
                      .className = "CPopup",
                      .geometry = QRect(122, 294, 71, 11),
                      .image = "quarn_QRN_template_back.png",
                      .nSubImages = 8};
    table << TFormRow{.name = kReset,
                      .className = "COnOffButton",
                      .geometry = QRect(315, 294, 40, 11),
                      .image = "quarn_QRN_reset_back.png",
                      .nSubImages = 1};
    return table;
}

QList<TClassDefaults> makeClassDefaults()
{
    const TSetting strongFocus = property("focusPolicy", QVariant::fromValue(Qt::StrongFocus));
    return {
        {"CTextSlider",
         {foreground(kCyan), background(kBlack), strongFocus, property("tableId", 0),
          property("useTableId", true), property("clickStepping", true),
          property("enableFocusRect", true), property("greyOnDisable", true)},
         std::nullopt},
        {"CPopup",
         {property("enableFocusRect", true), strongFocus, property("focusColor", kFocus),
          property("columnsCount", 1), property("buttonTextColor", kCyan),
          property("grouping", false), property("labelSizeToContents", true),
          property("greyOnDisable", true)},
         std::nullopt},
        {"CDial",
         {strongFocus, property("minimum", 0), property("maximum", 127), property("value", 75),
          image("quarn_knob1states.png"), property("nSubImages", 29),
          property("focusColor", kFocus), property("numberToolTip", false),
          property("transparent", true)},
         std::nullopt},
        // The form leaves the button's focus policy as the control sets it.
        {"COnOffButton", {}, QString()},
    };
}

} // namespace

QString stepKnobName(int step) { return QStringLiteral("m_Step%1").arg(step); }

QString stepFieldName(int step)
{
    return step == 1 ? QStringLiteral("stepVal") : QStringLiteral("stepVal_%1").arg(step);
}

std::span<const TFormRow> rows()
{
    static const QList<TFormRow> table = makeRows();
    return table;
}

QList<TClassDefaults> classDefaults() { return makeClassDefaults(); }

std::span<const TFormConnection> connections()
{
    static const QList<TFormConnection> table = {
        {kTemplate, "2selectionChanged(int)", {}, "1slotTemplateChange(int)"},
        {kReset, "2clicked()", {}, "1resetDefaults()"},
    };
    return table;
}

// The Reset button is not in the chain.
const QStringList& focusChain()
{
    static const QStringList chain = [] {
        QStringList names{kTotalSteps, kSlope, kTemplate};
        for (int step = 1; step <= kSteps; ++step)
            names << stepKnobName(step) << stepFieldName(step);
        return names;
    }();
    return chain;
}

} // namespace NS_UserLFOForm
