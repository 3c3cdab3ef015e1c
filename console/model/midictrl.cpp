#include "midictrl.h"

CMidiCtrl::CMidiCtrl(CPrmCtrl* controller, int port)
    : m_controller(controller), m_port(port)
{
}

CMidiCtrl::~CMidiCtrl() = default;
