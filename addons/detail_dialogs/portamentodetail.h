#pragma once
// The portamento detail dialog of a normal voice (editor 12): switch, time, time mode, mode and
// legato slope of the common block, one parameter row each.

#include "populateddetailform.h"

// Once bound it asks the frame to set the page up and refresh it; it watches no parameter.
class PortamentoDetail : public CPopulatedDetailForm {
    Q_OBJECT
public:
    explicit PortamentoDetail(QWidget* parent = nullptr, const char* name = nullptr,
                              bool modal = false, Qt::WindowFlags flags = {});
};
