#include "remotectrlmng.h"

CRemoteCtrlMng::CRemoteCtrlMng()
    : QObject(nullptr)
{
}

// Only a manager whose surface was switched on turns the surface's remote LED off; this one
// never is, so nothing is sent.
CRemoteCtrlMng::~CRemoteCtrlMng() = default;

void CRemoteCtrlMng::Refresh(unsigned long flags)
{
    // Nothing in this system initialises the manager, so it is never enabled; the repaint by
    // flag bits comes with the surface's template reader.
    if (m_nEnable != 1)
        return;
    (void)flags;
}
