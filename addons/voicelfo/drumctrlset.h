#pragma once
// The drum controller-set window (editor 2 of the LFO add-on): the six controller sets of the
// drum voice in the edit buffer, source, destination and depth each, bound on the form's server
// channel. A set's source buttons select among the source values; only the destination pop-ups
// lock in compare mode.

#include "ctrlsetform.h"

class Drum_CtrlSet : public CCtrlSetForm {
    Q_OBJECT
public:
    explicit Drum_CtrlSet(QWidget* parent = nullptr, const char* name = nullptr,
                          Qt::WindowFlags flags = {});
};
