#pragma once
// Polymorphic root of every parameter proxy: the memory API it is bound to, the one-pending
// gate of its marshalled refresh, and the binding flags set by the memory's implementation.

#include <QtGlobal>
#include <cstdint>

class IMemAPI;
class QObject;

class TMemProxyBasic {
public:
    TMemProxyBasic();
    virtual ~TMemProxyBasic();

    // operation: 0 refresh, 1 default, 2 paste, 3 copy, 4 alternative default.
    virtual void process(const quint8* rawData, int operation, quint32 extra) = 0;
    virtual bool autoUndoDisabled() const;

    IMemAPI* memAPI() const { return m_memAPI; }
    void setMemAPI(IMemAPI* memory) { m_memAPI = memory; }
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }
    bool eventFilterInstalled() const { return m_eventFilterInstalled; }
    void setEventFilterInstalled(bool installed) { m_eventFilterInstalled = installed; }

    // Marshalled refreshes posted and not yet run (0 or 1); changed atomically, tested and
    // raised under the memory-API lock.
    int32_t pendingRefreshes() const;
    int32_t addPendingRefreshes(int32_t delta);

    // The QObject this proxy is mixed into, or null.
    QObject* proxyObject();

protected:
    IMemAPI* m_memAPI = nullptr;
    int32_t m_pendingRefreshes = 0;
    bool m_connected = false;
    bool m_eventFilterInstalled = false;

private:
    TMemProxyBasic(const TMemProxyBasic&) = delete;
    TMemProxyBasic& operator=(const TMemProxyBasic&) = delete;
};
