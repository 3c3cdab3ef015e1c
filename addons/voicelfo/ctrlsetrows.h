#pragma once
// What the LFO add-on's controller-set forms share as data: a set's strip of ten source buttons,
// the source value each button stands for, the palettes of strip and buttons, and what every
// control of a class receives. The drum, board and common LFO forms build their rows with it.

#include "formbuilder.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <QPoint>
#include <QSize>
#include <QString>

#include <span>

namespace NS_CtrlSetForm {

// A source button: its kind (in its object name "CSet<kind>_<set>") and the value of the set's
// source parameter it stands for. No button stands for 2, 10 or 11.
struct TSourceButton {
    const char* kind;
    int onValue;
};

// Left to right.
inline constexpr TSourceButton kSourceButtons[] = {
    {"FS", 5}, {"FC1", 4}, {"FC2", 12}, {"BC", 7},  {"AT", 3},
    {"PB", 0}, {"MW", 1},  {"RB", 6},   {"AS1", 8}, {"AS2", 9},
};

inline constexpr const char* kSourceStripClass = "QButtonStrip";
inline constexpr const char* kSourceButtonPicture = "quarn_QRN_CNTRLSET.png";
inline constexpr const char* kKnobPicture = "quarn_knob1states.png";
// A strip holds the ten buttons one pixel apart.
inline constexpr QSize kSourceStripSize(239, 13);
inline constexpr QSize kSourceButtonSize(23, 13);
inline constexpr int kSourceButtonPitch = 24;
// The strips' colour.
inline constexpr QColor kSourceStripColour(158, 164, 191);

QString sourceStripName(int set);              // "buttonGroupCSet<set>"
QString sourceButtonName(const char* kind, int set); // "CSet<kind>_<set>"

// The strip of a set at `place` on the form, then its ten buttons, all bound to the set's
// source address.
QList<NS_Forms::TFormRow> sourceSetRows(int set, QPoint place, const QString& address,
                                        const QColor& stripColour = kSourceStripColour);
// The names of a set's buttons, left to right (a focus chain's part).
QStringList sourceButtonNames(int set);

// The full palettes (every role in the active, inactive and disabled groups) of a source strip,
// white on its colour, and of a source button: black with the button's strip as its background
// brush. The button's reads the picture from the image registry: call it once the add-on's
// pictures are installed.
QPalette sourceStripPalette(const QColor& colour);
QPalette sourceButtonPalette();

// What each control class of the drum and board controller-set forms receives; the source
// buttons take `sourceFocus`. Made when a form is built (it carries a picture).
QList<NS_Forms::TClassDefaults> controllerSetClassDefaults(Qt::FocusPolicy sourceFocus);

} // namespace NS_CtrlSetForm
