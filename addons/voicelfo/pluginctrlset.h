#pragma once
// The board controller-set window (editor 3 of the LFO add-on): the two controller sets of the
// board voice in the edit buffer and the board element's controller depths with AC1's control
// number, bound on the form's server channel. Only the three pop-ups lock in compare mode.

#include "ctrlsetform.h"

class Plugin_CtrlSet : public CCtrlSetForm {
    Q_OBJECT
public:
    explicit Plugin_CtrlSet(QWidget* parent = nullptr, const char* name = nullptr,
                            Qt::WindowFlags flags = {});
};
