#pragma once
// The control-surface manager. It stays switched off in this system: it is constructed
// disabled, nothing initialises it, and a refresh returns at once.

#include <QObject>

#include <cstdint>

class CPrmCtrl;

class CRemoteCtrlMng : public QObject {
    Q_OBJECT

public:
    CRemoteCtrlMng();
    ~CRemoteCtrlMng() override;

    // Flag bits of the parts of the surface to repaint; 15 repaints everything.
    void Refresh(unsigned long flags);

    bool IsEnabled() const { return m_nEnable == 1; }

private:
    CPrmCtrl* m_pPrmCtrl = nullptr;
    uint8_t m_bSurfaceOn = 0; // the surface shows this manager's state
    int32_t m_nEnable = 0;    // refreshes and surface input act only while it is exactly 1
    uint32_t m_nRefreshFlags = 0;
    int32_t m_nRefreshCount = -1; // timer ticks until the waiting refresh; -1 none
};
