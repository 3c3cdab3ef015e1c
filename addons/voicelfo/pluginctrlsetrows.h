#pragma once
// The board controller-set window's form as data: the board voice's two controller sets (a strip
// of ten source buttons, depth field and knob, destination pop-up each) and the board element's
// grid of controller depths (MW, AT and AC1 on pitch, filter, PM, FM and AM, a field and a knob
// per cell) with AC1's control number, in creation order; and the keyboard focus chain.

#include "formbuilder.h"

#include <QSize>
#include <QStringList>

#include <span>

namespace NS_PluginCtrlSetForm {

inline constexpr const char* kContext = "Plugin_CtrlSet";
inline constexpr QSize kWindowSize(565, 249);
inline constexpr const char* kBackground = "quarn_QRN_PluginController.png";
inline constexpr const char* kControlNumberPopup = "cPullDownMenu1_3";

// One cell of the board element's grid: a field and a knob on one parameter of the element.
struct TDepthCell {
    const char* controller; // "MW", "AT", "AC1"
    const char* destination; // "PITCH", "FILTER", "PM", "FM", "AM"
    const char* field;
    QPoint fieldPlace;
    const char* dial;
    QPoint dialPlace;
    const char* parameter; // of "kPluginElement"
};
std::span<const TDepthCell> depthCells();

std::span<const NS_Forms::TFormRow> rows();
QList<NS_Forms::TClassDefaults> classDefaults();
const QStringList& focusChain();

} // namespace NS_PluginCtrlSetForm
