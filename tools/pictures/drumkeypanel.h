#pragma once
// What the drum key editor's background shows around the form's controls: titled sections for
// the key, its wave, pitch, filter, amplitude, key mode and output, wells for the keyboard and
// the three graphs, and the captions that name single controls. Placed from the drum key form's
// rows, so the panel follows the form's geometry.

#include "panellayout.h"

namespace NS_Pictures {

const PanelLayout& drumKeyPanelLayout();
PanelDrawing drumKeyPanelDrawing();

} // namespace NS_Pictures
