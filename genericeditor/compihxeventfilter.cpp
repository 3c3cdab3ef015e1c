/*
 * Keeps a table of port pair pointers and an enabled flag behind one lock, and answers time format
 * queries with fixed values. The table must be sized before a pair can be stored in it. The
 * pointers are borrowed: no reference is taken or released here.
 */
#include "compihxeventfilter.h"

CompIHXEventFilter::CompIHXEventFilter(IUnknown* outer, const Z_GUID& factoryId,
                                       bool registerFactory)
    : TComponentObject(outer, factoryId, registerFactory,
                       &answerOwnInterface<CompIHXEventFilter, kIID_IHXEventFilter>)
{
    COMPRINTF("CompIHXEventFilter::CompIHXEventFilter() Constructor called - useCount: %ld\n", 1L);
}

HRESULT CompIHXEventFilter::HXOnEvents(IHXEventQueue*, const tagHXQSTATUS&)
{
    // Events stay in the host's queue until the input path takes them.
    return KtResult::Failure;
}

HRESULT CompIHXEventFilter::HXGetSupportedTimeFormats(_HXTIME_FORMAT* first,
                                                      _HXTIME_FORMAT* second, ULONG* flags)
{
    if (first)
        *first = kHXTimeMilliseconds;
    if (second)
        *second = kHXTimeMilliseconds;
    if (flags)
        *flags = 7;
    return KtResult::Ok;
}

HRESULT CompIHXEventFilter::HXSetTimeFormat(_HXTIME_FORMAT format)
{
    // Tested as a bit mask: one known bit is enough, zero fails, and the format is not stored.
    return (format & (kHXTimeSamples | kHXTimeMilliseconds | kHXTimeTicks)) ? KtResult::Ok
                                                                             : KtResult::Failure;
}

void CompIHXEventFilter::setEnable(bool on)
{
    QMutexLocker lock(&m_lock);
    m_enabled = on;
}

bool CompIHXEventFilter::isEnable() const
{
    QMutexLocker lock(&m_lock);
    return m_enabled;
}

void CompIHXEventFilter::resizePortPairs(int count)
{
    QMutexLocker lock(&m_lock);
    // Slots that survive keep their pointers, new ones start null, and a negative count empties
    // the table.
    m_portPairs.resize(size_t(std::max(count, 0)), nullptr);
}

void CompIHXEventFilter::setPortPair(int index, TInputOutput* pair)
{
    QMutexLocker lock(&m_lock);
    if (index >= 0 && size_t(index) < m_portPairs.size())
        m_portPairs[size_t(index)] = pair;
}

void CompIHXEventFilter::clearPortPairs()
{
    QMutexLocker lock(&m_lock);
    // The slots stay, so pairs can be set again without resizing.
    std::fill(m_portPairs.begin(), m_portPairs.end(), nullptr);
}

std::vector<TInputOutput*> CompIHXEventFilter::portPairs() const
{
    QMutexLocker lock(&m_lock);
    // A copy, so the caller can walk it without the lock; it may hold nulls.
    return m_portPairs;
}
