/*
 * Gives each proxy an atomic count of its posted refreshes and a way back to its QObject.
 */
#include "memproxybasic.h"

#include "utilities.h"

#include <QObject>

TMemProxyBasic::TMemProxyBasic() = default;
TMemProxyBasic::~TMemProxyBasic() = default;

bool TMemProxyBasic::autoUndoDisabled() const { return false; }

int32_t TMemProxyBasic::pendingRefreshes() const
{
    return InterlockedExchangeAdd(const_cast<int32_t*>(&m_pendingRefreshes), 0);
}

int32_t TMemProxyBasic::addPendingRefreshes(int32_t delta)
{
    // Returns the count before the change, so 0 means nothing was pending.
    return InterlockedExchangeAdd(&m_pendingRefreshes, delta);
}

QObject* TMemProxyBasic::proxyObject()
{
    return dynamic_cast<QObject*>(this);
}
