#pragma once
// The portamento dialog (editor 12) as the add-on builds it and the shell completes it.

#include "detailwindowrig.h"
#include "portamentodetail.h"

struct PortamentoRig : DetailWindowRig {
    explicit PortamentoRig(bool bind = true) : DetailWindowRig(Detail::kNormalVoice.own, bind) {}
};
