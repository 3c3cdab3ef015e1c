#pragma once
// What the LFO add-on's backgrounds show around their forms' controls: the section frames and
// titles, and, for the controller-set windows, the source names above the button columns (the
// buttons themselves show only their strip), the set numbers and the board element grid's row
// and column titles. Placed from each form's rows, so the panels follow the forms' geometry.

#include "panellayout.h"

namespace NS_Pictures {

// The panel of one of the add-on's backgrounds; empty for a background without one.
PanelDrawing voiceLFOPanelDrawing(const char* background);

} // namespace NS_Pictures
