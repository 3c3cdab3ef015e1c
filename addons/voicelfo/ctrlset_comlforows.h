#pragma once
// The Common LFO window's form as data: its 153 controls as rows in creation order (the six
// controller-set rows, the common LFO's settings column and its three destination rows), what
// every control of a family receives, and the keyboard focus chain. The controller-set and LFO
// destination rows are laid out by formula; the panel's one-pixel deviations are data. The rows
// name their classes only, so the picture program reads them without the controls.

#include "formbuilder.h"

#include <QRect>
#include <QSize>
#include <QStringList>

#include <span>

namespace NS_CtrlSetComLFOForm {

// The translation context of the texts and named addresses.
inline constexpr const char* kContext = "CtrlSet_ComLFO";
inline constexpr QSize kFormSize(585, 419);
inline constexpr const char* kBackground = "quarn_QRN_NormalController.png";
// Where the window puts its LFO graph.
inline constexpr QRect kGraphGeometry(104, 300, 145, 80);
// The button that opens the user LFO editor.
inline constexpr const char* kUserLFOButton = "cOnOffButton1";

inline constexpr int kElements = 4;
inline constexpr int kControllerSets = 6;
inline constexpr int kLFODestinations = 3;

// Names by row (1-based) and element (1 to 4). The source strips and buttons are named by the
// controller-set forms' shared rows.
QString controllerSetSwitchName(int element, int set);
QString lfoSwitchName(int element, int destination);
QString controllerSetDepthFieldName(int set);
QString controllerSetKnobName(int set);
QString controllerSetDestinationName(int set);
QString lfoDepthFieldName(int destination);
QString lfoKnobName(int destination);
QString lfoDestinationName(int destination);
QString elementDepthFieldName(int destination, int element);

// The common LFO's settings column, top to bottom, and the phase-offset pop-ups of elements 1-4.
const QStringList& lfoSettingNames();
QString phaseOffsetName(int element);

std::span<const NS_Forms::TFormRow> rows();
// Made when the form is built: the source buttons' palette carries a picture.
QList<NS_Forms::TClassDefaults> classDefaults();
const QStringList& focusChain();

} // namespace NS_CtrlSetComLFOForm
