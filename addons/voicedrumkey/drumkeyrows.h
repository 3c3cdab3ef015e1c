#pragma once
// The drum key editor's form as data: its widgets in creation order (the frame, then the frame's
// controls), what every control of a class receives, the connections the form makes to itself
// and the keyboard focus chain. CFormBuilder turns the rows into widgets.

#include "formbuilder.h"

#include <QRect>
#include <QSize>
#include <QStringList>

#include <span>

namespace NS_DrumKeyForm {

// The translation context of the texts and named addresses.
inline constexpr const char* kContext = "DrumKey";
// The window's fixed size, and the frame that fills it.
inline constexpr QSize kWindowSize(638, 372);
// The frame row: every control's parent.
inline constexpr const char* kFrame = "frame";
// The on-screen keyboard, placed by the form when it is connected to the console.
inline constexpr QRect kKeyboardRect(76, 30, 522, 46);
// The picture behind the frame and the one behind the keyboard.
inline constexpr const char* kBackground = "quarn_QRN_DrumKey.png";
inline constexpr const char* kKeyboardPicture = "quarn_keybd_drumkey.png";

std::span<const NS_Forms::TFormRow> rows();
std::span<const NS_Forms::TClassDefaults> classDefaults();
// Sender's signal to the form's slot.
std::span<const NS_Forms::TFormConnection> connections();
// The focus chain after the keyboard (the keyboard goes first once it exists).
const QStringList& focusChain();

// Controls that come and go with the key (the sends while the key goes through an insertion
// effect, the EQ while it plays a voice) carry their caption as a label row of their own, shown
// only while the control shows; the panel picture names the controls that always stay.
struct TLiveCaption {
    const char* control;
    const char* caption; // the label row
};
std::span<const TLiveCaption> liveCaptions();

} // namespace NS_DrumKeyForm
