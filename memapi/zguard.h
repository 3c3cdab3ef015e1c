#pragma once
// One posted refresh of a parameter proxy: a guarded pointer on the proxy's QObject and the
// proxy's memory API. Lives from its post until its event goes: after the callback on the GUI
// thread, or undelivered.

#include <QObject>
#include <QPointer>

class IMemAPI;

class Z_Guard : public QObject {
public:
    Z_Guard(QObject* proxyObject, IMemAPI* memory);
    ~Z_Guard() override;

    QObject* proxyObject() const { return m_proxy.data(); }
    IMemAPI* memory() const { return m_memory; }

    // A memory API going away cancels the refreshes it still has waiting: they keep neither
    // the memory API nor the proxy (whose pending count goes back to 0), so their callback runs
    // nothing. Called on the GUI thread, where the callbacks run (anywhere else is a fatal
    // error), once nothing posts for that memory API any more (StdIMemAPI::stopRefreshes).
    static void cancelFor(const IMemAPI* memory);

private:
    QPointer<QObject> m_proxy;
    IMemAPI* m_memory;
};
