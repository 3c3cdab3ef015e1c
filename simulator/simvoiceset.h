#pragma once
// The simulated instrument's own voices: every voice of every bank made from a seed by a small
// table, so that a receive brings named voices of every category whose elements sound and whose
// envelopes and filters have a shape. The same seed always gives the same voices; every value
// lies within its parameter's range in the definition set.

#include "simmemorymap.h"

#include <QByteArray>
#include <QList>

namespace SimVoiceSet {

// The voices of every bank of `map`, [bank][voice], each in the bank's voice layout. Voice
// layout 0 holds normal voices, 1 drum kits and 2 expansion-board voices.
QList<QList<QByteArray>> Make(const SimMemoryMap& map, quint32 seed);

} // namespace SimVoiceSet
