#pragma once
// The settings every form gives its text sliders: the console's display text of the
// parameter, click stepping, the focus rectangle and grey text when disabled.

#include "textslider.h"

inline void setUpAsTheFormsDo(CTextSlider* slider)
{
    slider->setUseTableId(true);
    slider->setTableId(0);
    slider->setClickStepping(true);
    slider->setEnableFocusRect(true);
    slider->setGreyOnDisable(true);
    slider->setRangeDiv(1);
}
