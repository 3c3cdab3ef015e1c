#pragma once
// The voice edit window as data: its widgets in creation order (the stack, then page by page
// the page, its frame and its controls), what every control of a class receives, the
// connections the window makes between its widgets and to itself, and the keyboard focus
// chain through all three pages. CFormBuilder turns the rows into widgets.

#include "formbuilder.h"

#include <QSize>
#include <QStringList>

#include <span>

namespace NS_VoiceEditForm {

// The translation context of the texts and named addresses.
inline constexpr const char* kContext = "VoiceEdit";
// The window's fixed size.
inline constexpr QSize kWindowSize(653, 416);

std::span<const NS_Forms::TFormRow> rows();
std::span<const NS_Forms::TClassDefaults> classDefaults();
// Sender's signal to receiver's slot; an empty receiver is the window.
std::span<const NS_Forms::TFormConnection> connections();
const QStringList& focusChain();
// Controls that the window hides and leaves unbound before it is connected to the console.
const QStringList& dormantControls();

} // namespace NS_VoiceEditForm
