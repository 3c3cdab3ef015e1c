#pragma once
// What the User LFO window's background shows around its controls: the wave frame with the step
// count's and the slope's captions, a well under the step graph with the template selector and
// the Reset button, and the step values' frame with each step's number under its field. Placed
// from the form's rows.

#include "panellayout.h"

#include <QList>

#include <span>

namespace NS_Pictures {

std::span<const PanelGroup> userLFOGroups();
QList<PanelCaption> userLFOCaptions();

} // namespace NS_Pictures
