#pragma once
// The drum controller-set window's form as data: six controller sets of a drum voice, each a
// strip of ten source buttons, a depth field and knob, and a destination pop-up, in creation
// order; and the keyboard focus chain.

#include "formbuilder.h"

#include <QSize>
#include <QStringList>

#include <span>

namespace NS_DrumCtrlSetForm {

// The translation context and the object name of an unnamed form.
inline constexpr const char* kContext = "Drum_CtrlSet";
inline constexpr QSize kWindowSize(431, 223);
inline constexpr const char* kBackground = "quarn_QRN_DrumController.png";
inline constexpr int kSets = 6;

// The top of set n's row (1 to 6).
constexpr int rowTop(int set) { return 42 + 30 * (set - 1); }

std::span<const NS_Forms::TFormRow> rows();
QList<NS_Forms::TClassDefaults> classDefaults();
// Set by set: the ten source buttons, the depth field, the knob, the destination pop-up.
const QStringList& focusChain();

// The members of set n (1 to 6).
QString depthFieldName(int set);
QString depthDialName(int set);
QString destinationName(int set);

} // namespace NS_DrumCtrlSetForm
