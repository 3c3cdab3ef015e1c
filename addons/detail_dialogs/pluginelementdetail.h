#pragma once
// The element detail dialog of a board voice (editor 20): fourteen element parameter rows in
// three columns. The form names them in the normal voice's words; the frame rewrites them for the
// board voice (group kPluginElement), the only kind this form is made for.

#include "populateddetailform.h"

// Once bound it asks the frame to set the page up and refresh it; it watches no parameter.
class PluginElementDetail : public CPopulatedDetailForm {
    Q_OBJECT
public:
    explicit PluginElementDetail(QWidget* parent = nullptr, const char* name = nullptr,
                                 bool modal = false, Qt::WindowFlags flags = {});
};
