/*
 * Loops on one thread, taking changed addresses from the controller one at a time and handing each
 * to the console, then waiting once none is left. Stop requests are tested between addresses, so a
 * stop leaves the remaining ones unread. The block walk is a separate route that calls alertProxy
 * itself.
 */
#include "quarnmemapitask.h"

#include "prmctrl.h"
#include "quarnimemapi.h"
#include "resultcodes.h"
#include "synthmemory.h"
#include "utilities.h"

QuarnMemAPITask::QuarnMemAPITask(QuarnIMemAPI* console) : MemAPITask(console), m_console(console)
{
}

QuarnMemAPITask::~QuarnMemAPITask() = default;

void QuarnMemAPITask::run()
{
    // Precedes the early return so that the count is taken off even when stopping or without a
    // console.
    InterlockedExchangeAdd(&m_requests, -requestCount());
    if (stopRequested() || !m_console)
        return;
    // The controller lives as long as the console's synth memory, which the teardown deletes
    // only after this thread has ended.
    CSynthMemory* memory = m_console->synthMemory();
    CPrmCtrl* controller = memory ? memory->controller() : nullptr;
    while (!stopRequested()) {
        int element = 0, channel = 0, param = 0;
        // Addresses arrive as element, channel, parameter but are passed on as element, parameter,
        // channel.
        while (controller && !stopRequested()
               && controller->GetEditorAddressChange(element, channel, param))
            m_console->trigerMemAPITask(element, param, channel);
        if (stopRequested())
            break;
        // Sleeps only while nothing was alerted since the last wake-up.
        waitForAlert();
    }
}

void QuarnMemAPITask::processSingleElement(int block)
{
    if (!m_console || stopRequested())
        return;
    const unsigned int mask = m_console->MAPI_lcdFlags(nullptr) | m_console->MAPI_smFlags(nullptr);
    unsigned int blockFlags = 0;
    unsigned char* paramFlags = nullptr;
    int count = m_console->MAPI_getBlkAndParamDirtyFlag(static_cast<unsigned int>(block),
                                                        blockFlags, paramFlags);
    // Skips a block sharing no flag bit with either mask source.
    if (count == 0 || !(blockFlags & mask))
        return;
    while (!stopRequested() && count > 0) {
        if (m_console->MAPI_tryLock() != KtResult::Ok) {
            NS_Utilities::milisecondDelay(1);
            continue;
        }
        // Lowered only under the lock, so a failed try repeats the same index; a count of 3 visits
        // 2, 1, 0.
        --count;
        unsigned char address[3] = {};
        if (m_console->MAPI_getParamAddress(static_cast<unsigned int>(block), count, address) ==
            0)
            alertProxy(address[0], address[2], address[1]);
        m_console->MAPI_lock(false);
    }
}
