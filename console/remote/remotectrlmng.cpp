/*
 * Starts and stops the control-surface manager and repaints the surface, at once or after a delay.
 * InitSet reads the template, resets the run-time state, sends the first picture and starts the
 * timer. StartRefreshTimer gathers flags and a tick count; timerEvent counts down and passes the
 * flags to Refresh, while OnTimer passes them on without waiting. Refresh and ResetAllStatus take
 * no lock themselves: the two timer entry points hold the memory-API lock around Refresh.
 */
#include "remotectrlmng.h"

#include "dialogs.h"
#include "memapilocker.h"
#include "prmctrl.h"

#include <QTimerEvent>

#include <algorithm>

CRemoteCtrlMng::CRemoteCtrlMng() : QObject(nullptr)
{
    // Both routes start as bare end marks, so they have no depth until a template supplies an
    // initial route.
    m_szInitTreeRoute.fill(kRouteEnd);
    m_szTreeRoute.fill(kRouteEnd);
}

// Only a manager whose surface is on turns the surface's remote LED off. The lists own their
// records by value; the QObject base stops the timer.
CRemoteCtrlMng::~CRemoteCtrlMng()
{
    if (m_bSurfaceOn == 1)
        SendLedMsg(kRemoteModeKey, 0);
}

void CRemoteCtrlMng::Disable()
{
    m_nEnable = 0;
    m_bSurfaceOn = 0;
}

void CRemoteCtrlMng::InitSet(CPrmCtrl* prmCtrl, unsigned long remoteType, QString templateDir)
{
    // A second initialisation replaces the first one's timer rather than leaving it ticking.
    if (m_nTimerId != 0) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    // The bank list is dropped on each initialisation, so SetVoiceBanks has to be called after
    // InitSet.
    m_pVoiceBanks = nullptr;
    m_pPrmCtrl = prmCtrl;
    m_nRemoteType = static_cast<uint32_t>(remoteType);
    m_strTemplateDir = templateDir;
    m_nEnable = 1;
    m_bSurfaceOn = 1;
    m_bPluginMode = 0;

    if (!MakeList(templateDir)) {
        NS_Utilities::CDialogs::current().message(
            QMessageBox::Warning, nullptr, QStringLiteral("RemoteCtrl-MakeList"),
            QStringLiteral("ERROR"), QMessageBox::Ok, QMessageBox::Ok);
        // A partly read template is no basis for a surface: refreshes and input do nothing.
        Disable();
        return;
    }

    if (m_pPrmCtrl && m_pPrmCtrl->m_bRemotePluginMode) {
        m_bPluginMode = 1;
        // With the remote mode off, the state below is still set up and the timer still starts,
        // but nothing is sent to the surface.
        if (!m_pPrmCtrl->m_bRemoteModeOn)
            Disable();
    }
    m_nCurBankGroup = 0;
    m_nFaderBankGroup = 0;
    m_nSelPart = 0;
    m_bFaderRenewal = 0;
    m_bSoloMode = 0;
    m_bShiftStatusLatch = 0;
    // Eight parts per bank group: two groups give 16 fresh records.
    if (8 * m_nBankGroupNum > 0)
        m_vPartInfo = QList<PART_INFO>(8 * m_nBankGroupNum, PART_INFO{});
    m_nMasterMuteLed = 127;
    m_nMasterSoloLed = 127;
    m_nMasterFader = 508;
    m_bMasterFaderMoved = 0;
    CopyInitRoute();
    m_nDispMode = 0;
    m_bDispFader = 0;
    ClearLcdOverField();
    m_abKnobKeyOn.fill(0);

    if (m_bSurfaceOn == 1) {
        SendInitMsg();
        ResetFaderValue();
        RenewalAllFader();
        RedrawLcdPage();
        if (const int window = GetWindowNumber(m_szTreeRoute.data()); window != -1)
            SendMsgBeforeChange(window);
    }
    m_nTimerId = startTimer(kTimerInterval);
}

// Copies the initial route up to and with its end mark, at most a whole route.
void CRemoteCtrlMng::CopyInitRoute()
{
    for (int i = 0; i < kRouteSize; ++i) {
        // The end mark is copied too, and bytes after it keep the former route, so readers must
        // stop at the mark.
        m_szTreeRoute[i] = m_szInitTreeRoute[i];
        if (m_szInitTreeRoute[i] == kRouteEnd)
            break;
    }
}

void CRemoteCtrlMng::Refresh(unsigned long flags)
{
    if (m_nEnable != 1)
        return;
    // An equality test, not a mask: 0x8F holds all four page bits, yet takes the other branch,
    // which repaints step by step and leaves out the window's enter messages.
    if (flags == kRefreshAll) {
        SendInitMsg();
        CopyInitRoute();
        ResetPartLedStatus();
        RedrawLcdPage();
        if (const int window = GetWindowNumber(m_szTreeRoute.data()); window != -1)
            SendMsgBeforeChange(window);
        ResetFaderValue();
        RenewalAllFader();
    } else {
        if (flags & kRefreshRemoteMode) {
            if (m_pPrmCtrl && m_pPrmCtrl->m_bRemotePluginMode) {
                m_bPluginMode = 1;
                if (m_pPrmCtrl->m_bRemoteModeOn) {
                    SendLedMsg(kRemoteModeKey, 127);
                    m_nEnable = 1;
                    m_bSurfaceOn = 1;
                } else {
                    SendLedMsg(kRemoteModeKey, 0);
                    m_nEnable = 0;
                    m_bSurfaceOn = 0;
                }
            } else {
                m_bPluginMode = 0;
            }
        }
        if (flags & kRefreshRemoteOff) {
            SendLedMsg(kRemoteModeKey, 0);
            m_nEnable = 0;
        }
        if (flags & kRefreshInit) {
            SendInitMsg();
            CopyInitRoute();
        }
        if (flags & kRefreshPartLeds)
            ResetPartLedStatus();
        if (flags & kRefreshPage)
            RedrawLcdPage();
        if (flags & kRefreshFaders) {
            ResetFaderValue();
            RenewalAllFader();
        }
        if (flags & kRefreshLed41Off)
            SendLedMsg(kRemoteModeKey, 0);
        if (flags & kRefreshValues) {
            // A shown fader value covers the page, so the whole page is redrawn instead of its
            // values alone. The flag is cleared only at the end, after this test.
            if (m_bDispFader == 1)
                RedrawLcdPage();
            else
                RefreshLcdValue();
        }
    }
    m_bDispFader = 0;
    ClearLcdOverField();
    m_bSurfaceOn = 1;
}

void CRemoteCtrlMng::StartRefreshTimer(unsigned long flags, int time)
{
    if (time < 0)
        time = m_nDispTime;
    // Flags of several calls add up, while the latest call restarts the countdown for all of them.
    // Requests for 0x01 and 0x0E thus merge into kRefreshAll.
    m_nRefreshFlags |= static_cast<uint32_t>(flags);
    // A time of 250 ms gives two ticks. The minimum of one matters: from 0 the first tick would
    // step to -1 and the refresh would never run.
    m_nRefreshCount = std::max(1, time / kTimerInterval);
}

// Runs on the GUI thread while the MIDI input thread may be inside the manager under the
// console's memory-API lock: the tick takes the same lock.
void CRemoteCtrlMng::timerEvent(QTimerEvent* event)
{
    TMemAPILocker lock(m_pPrmCtrl ? m_pPrmCtrl->MemAPI() : nullptr);
    if (event->timerId() != m_nTimerId || m_nRefreshCount == -1)
        return;
    // The tick after the refresh takes the count from 0 to -1, where it rests until the next
    // request.
    --m_nRefreshCount;
    if (m_nRefreshCount == 0 && m_nRefreshFlags != 0) {
        Refresh(m_nRefreshFlags);
        m_nRefreshFlags = 0;
    }
}

void CRemoteCtrlMng::OnTimer()
{
    TMemAPILocker lock(m_pPrmCtrl ? m_pPrmCtrl->MemAPI() : nullptr);
    // The countdown is left running; when it reaches 0 it finds no flags and does nothing, unless
    // new ones were added.
    if (m_nRefreshFlags != 0) {
        Refresh(m_nRefreshFlags);
        m_nRefreshFlags = 0;
    }
}

void CRemoteCtrlMng::ResetAllStatus()
{
    // Unlike a full Refresh, this keeps the current route, so the window being shown is painted
    // again, and it does not test m_nEnable.
    AllLedRestore();
    RenewalSelLed();
    RenewalStatusLed();
    ResetFaderValue();
    RenewalAllFader();
    RedrawLcdPage();
    if (const int window = GetWindowNumber(m_szTreeRoute.data()); window != -1)
        SendMsgBeforeChange(window);
    m_bDispFader = 0;
    ClearLcdOverField();
    m_bSurfaceOn = 1;
}

void CRemoteCtrlMng::ClearDispFaderFlg()
{
    m_bDispFader = 0;
}

void CRemoteCtrlMng::DispModeKeyOnCtrl()
{
    m_nDispMode = m_nDispMode == 0 ? 1 : 0;
}
