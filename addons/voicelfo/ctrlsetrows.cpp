/*
 * Builds the rows, palettes and class defaults from which controller-set forms lay out their
 * source buttons. A set number and a place become one strip row followed by its button rows, which
 * name that strip as their parent. Both palettes start from one shared set of roles and then add
 * their own text and window roles. The names are composed by the same functions for the rows and
 * for the focus chain, so the two cannot drift apart.
 */
#include "ctrlsetrows.h"

#include "imageregistry.h"

#include <QBrush>

using namespace NS_Forms;

namespace NS_CtrlSetForm {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kCyan(0, 255, 255);
const QColor kGrey(128, 128, 128);

// The roles both palettes share.
QPalette sharedPalette()
{
    // WindowText and Window are not set here; each caller must add them.
    QPalette palette;
    const auto all = [&](QPalette::ColorRole role, const QColor& colour) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, role, colour);
    };
    all(QPalette::Button, QColor(192, 192, 192));
    all(QPalette::Light, kWhite);
    all(QPalette::Midlight, QColor(220, 220, 220));
    // Has to follow the call for all groups, which would otherwise overwrite it: Active ends at
    // 223, Inactive and Disabled stay at 220.
    palette.setColor(QPalette::Active, QPalette::Midlight, QColor(223, 223, 223));
    all(QPalette::Dark, QColor(96, 96, 96));
    all(QPalette::Mid, kGrey);
    all(QPalette::Text, kBlack);
    all(QPalette::BrightText, kWhite);
    all(QPalette::ButtonText, kBlack);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, kGrey);
    all(QPalette::Base, kWhite);
    all(QPalette::Shadow, kBlack);
    all(QPalette::Highlight, QColor(0, 0, 128));
    all(QPalette::HighlightedText, kWhite);
    all(QPalette::Link, QColor(0, 0, 255));
    all(QPalette::LinkVisited, QColor(255, 0, 255));
    return palette;
}

// Takes a brush rather than a colour so that the window role can carry a picture as well as a
// plain colour.
void setInAllGroups(QPalette& palette, QPalette::ColorRole role, const QBrush& brush)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, role, brush);
}

} // namespace

QString sourceStripName(int set)
{
    return QStringLiteral("buttonGroupCSet%1").arg(set);
}

QString sourceButtonName(const char* kind, int set)
{
    // Kind "FC1" of set 3 gives "CSetFC1_3".
    return QStringLiteral("CSet%1_%2").arg(QLatin1String(kind)).arg(set);
}

QList<TFormRow> sourceSetRows(int set, QPoint place, const QString& address,
                              const QColor& stripColour)
{
    // The strip comes first and gets no address; only its buttons are bound.
    QList<TFormRow> rows{{.name = sourceStripName(set),
                          .className = kSourceStripClass,
                          .geometry = QRect(place, kSourceStripSize),
                          .settings = {property("palette", sourceStripPalette(stripColour))}}};
    // Relative to the strip, not the form. The tenth button starts at 9 * 24 = 216 and ends at 216
    // + 23 = 239, exactly the strip's width, so a change to the pitch, button size or number of
    // buttons needs a new strip size.
    int x = 0;
    for (const TSourceButton& button : kSourceButtons) {
        rows.append({.name = sourceButtonName(button.kind, set),
                     .className = "CRadioButton",
                     .parent = sourceStripName(set),
                     .geometry = QRect(QPoint(x, 0), kSourceButtonSize),
                     .settings = {property("onValue", button.onValue)},
                     .namedAddress = address});
        x += kSourceButtonPitch;
    }
    return rows;
}

QStringList sourceButtonNames(int set)
{
    QStringList names;
    for (const TSourceButton& button : kSourceButtons)
        names << sourceButtonName(button.kind, set);
    return names;
}

QPalette sourceStripPalette(const QColor& colour)
{
    QPalette palette = sharedPalette();
    setInAllGroups(palette, QPalette::WindowText, kWhite);
    setInAllGroups(palette, QPalette::Window, colour);
    return palette;
}

QPalette sourceButtonPalette()
{
    QPalette palette = sharedPalette();
    setInAllGroups(palette, QPalette::WindowText, kBlack);
    // Overrides the black just set for all groups, so it must stay after it.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kGrey);
    // With a pixmap the brush paints the texture; its black colour does not tint it.
    setInAllGroups(palette, QPalette::Window,
                   QBrush(kBlack, NS_Utilities::CImageRegistry::pixmap(kSourceButtonPicture)));
    return palette;
}

// The pictures must be installed before this call, because the radio buttons' palette loads one at
// once. The caller's focus policy reaches only the source buttons; knobs, depth fields and pop-ups
// keep strong focus.
QList<TClassDefaults> controllerSetClassDefaults(Qt::FocusPolicy sourceFocus)
{
    const TSetting strongFocus = property("focusPolicy", QVariant::fromValue(Qt::StrongFocus));
    return {
        {"CDial",
         {strongFocus, image(kKnobPicture), property("nSubImages", 29),
          property("focusColor", QColor(212, 255, 254)), property("transparent", true),
          property("numberToolTip", false)},
         std::nullopt},
        {"CTextSlider",
         {foreground(kCyan), strongFocus, property("tableId", 0), property("useTableId", true),
          property("clickStepping", true), property("enableFocusRect", true),
          property("greyOnDisable", true)},
         std::nullopt},
        {"CPopup",
         {foreground(kBlack), background(kBlack), property("focusColor", QColor(155, 255, 255)),
          property("columnsCount", 6), property("buttonTextColor", kCyan),
          property("grouping", false), property("labelSizeToContents", true),
          property("enableFocusRect", true), property("greyOnDisable", true), strongFocus},
         QString()},
        {"CRadioButton",
         {property("palette", sourceButtonPalette()),
          property("focusPolicy", QVariant::fromValue(sourceFocus)),
          image(kSourceButtonPicture), property("nSubImages", 3)},
         QString()},
    };
}

} // namespace NS_CtrlSetForm
