#pragma once
// For a bound control whose refresh differs from the common one in TBoundControl (another set
// of operations, a value source besides the parameter): KT_OWN_PROCESS_CONTROL declares, like
// KT_BOUND_CONTROL, the three proxy properties and the public slots the forms and the console
// use by name, but leaves process() to the control, which defines it in its source file.

#include "boundcontrol.h"

#define KT_OWN_PROCESS_CONTROL                                                                  \
    KT_PROXY_PROPERTIES_AND_SLOTS                                                               \
    void process(const quint8* rawData, int operation, quint32 extra) override;                 \
                                                                                                \
private:
