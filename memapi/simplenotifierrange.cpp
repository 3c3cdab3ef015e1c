/*
 * Registers a notifier as an observer on a run of consecutive channels, one key per channel, and
 * takes it off again by walking the same keys. With channel 4 and a count of 3 the loops visit 6,
 * 5, 4; a count of 0 visits nothing.
 */
#include "simplenotifierrange.h"

CSimpleNotifierRange::CSimpleNotifierRange(QObject* parent, const char* name, int channelCount)
    : CSimpleNotifier(parent, name), m_channelCount(channelCount)
{
}

CSimpleNotifierRange::~CSimpleNotifierRange() = default;

void CSimpleNotifierRange::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper silent(m_silentCount, 0);
    for (int c = channel + m_channelCount - 1; c >= channel; --c)
        m_memAPI->MAPI_registerObserver(this, ObserverKey(element, param, c), nullptr);
}

void CSimpleNotifierRange::disconnectMemAPI()
{
    if (memAPIReady() && m_connected && m_memAPI) {
        TMemSilentHelper silent(m_silentCount, 0);
        for (int c = channel + m_channelCount - 1; c >= channel; --c)
            m_memAPI->MAPI_unregisterObserver(this, ObserverKey(element, param, c));
    }
    m_connected = false;
}
