#pragma once
// The User LFO window's form as data: the step count and slope, the sixteen step knobs and
// value fields (one step formula with its exceptions), the template selector and the Reset
// button, in creation order; what every control of a class receives; the form's own
// connections and its focus chain. CFormBuilder turns the rows into widgets. The rows name their
// classes only, so the picture program reads them without the controls.

#include "formbuilder.h"

#include <QRect>
#include <QSize>
#include <QStringList>

#include <span>

namespace NS_UserLFOForm {

// The form's class: its object name and the translation context of its texts and addresses.
inline constexpr const char* kContext = "userLFO";
inline constexpr const char* kCaption = "Quarn ... User LFO";
inline constexpr QSize kFormSize(376, 465);
inline constexpr const char* kBackground = "quarn_QRN_UserLFO.png";
inline constexpr int kSteps = 16;
// Where the window's init() places the step graph.
inline constexpr QRect kGraphGeometry(119, 32, 241, 256);

inline constexpr const char* kTotalSteps = "TotSteps";
inline constexpr const char* kSlope = "SlopeComboBox";
inline constexpr const char* kTemplate = "templateComboBox";
inline constexpr const char* kReset = "ResetButton";

// The knob and the value field of step 1 to 16.
QString stepKnobName(int step);
QString stepFieldName(int step);

std::span<const NS_Forms::TFormRow> rows();
QList<NS_Forms::TClassDefaults> classDefaults();
// Sender's signal to receiver's slot; an empty receiver is the form.
std::span<const NS_Forms::TFormConnection> connections();
const QStringList& focusChain();

} // namespace NS_UserLFOForm
