#pragma once
// The normal element editor's form as data: the panel frame and its controls, then the six
// graphs over it, what every control of a class receives, the form's own connections and the
// keyboard focus chain. CFormBuilder turns the rows into widgets. The rows name their classes
// only, so the picture program reads them without the controls.

#include "formbuilder.h"

#include <QSize>
#include <QStringList>

#include <span>

namespace NS_NormalElementForm {

// The translation context of the texts and named addresses.
inline constexpr const char* kContext = "NormalElement";
// The form's fixed size, the size of every element background.
inline constexpr QSize kFormSize(487, 359);
// The panel frame: the controls' parent.
inline constexpr const char* kMainFrame = "MainFrame";
// The element's background picture, "%1" the element 1 to 4.
inline constexpr const char* kBackgroundPattern = "quarn_normelt_bg_elt%1.png";

std::span<const NS_Forms::TFormRow> rows();
std::span<const NS_Forms::TClassDefaults> classDefaults();
// Sender's signal to receiver's slot; an empty receiver is the form.
std::span<const NS_Forms::TFormConnection> connections();
const QStringList& focusChain();
// The graphs' rows, in creation order.
const QStringList& graphNames();

} // namespace NS_NormalElementForm
