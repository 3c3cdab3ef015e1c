/*
 * Gives a notifier limits and steps its value by one inside them. The limits come from setRange()
 * or, failing that, from the parameter on connecting.
 */
#include "valuerangeproxy.h"

CValueRangeProxy::CValueRangeProxy(QObject* parent, const char* name)
    : CSimpleNotifier(parent, name)
{
}

CValueRangeProxy::~CValueRangeProxy() = default;

// Without a range of its own the proxy takes the parameter's limits (asked for channel 0).
void CValueRangeProxy::connectMemAPI()
{
    CSimpleNotifier::connectMemAPI();
    if (m_rangeSet || !m_memAPI || !memAPIReady())
        return;
    m_low = m_memAPI->MAPI_getIndParamMin(element, param, 0, nullptr);
    m_high = m_memAPI->MAPI_getIndParamMax(element, param, 0, nullptr);
}

int CValueRangeProxy::clipWithinRange(int value) const
{
    if (value < m_low)
        value = m_low;
    if (value > m_high)
        value = m_high;
    return value;
}

bool CValueRangeProxy::inActiveMode() const { return m_active; }

void CValueRangeProxy::incValue()
{
    // Stepping stops at the limit: at m_high nothing is set, so no change is reported from here.
    if (m_value < m_high)
        setValue(m_value + 1);
}

void CValueRangeProxy::decValue()
{
    if (m_value > m_low)
        setValue(m_value - 1);
}

void CValueRangeProxy::setRange(int low, int high)
{
    m_low = low;
    // The upper end is exclusive: setRange(0, 128) allows 0..127.
    m_high = high - 1;
    m_rangeSet = true;
}
