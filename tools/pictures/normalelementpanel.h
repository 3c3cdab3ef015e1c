#pragma once
// What the normal element backgrounds show around the element form's controls and graphs:
// titled sections (element LFO, oscillator, filter, EQ, the three envelopes) and the captions
// of single controls, placed from the form's rows.

#include "panellayout.h"

namespace NS_Pictures {

PanelDrawing normalElementPanel();

} // namespace NS_Pictures
