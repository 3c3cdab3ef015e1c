#pragma once
// A port pair that keeps every message written to it, in order. Writes and the output's choice
// may come from any thread; a test reads `messages` once the other threads are through.

#include "tmidiproxyinout.h"

#include <QByteArray>
#include <QList>
#include <QUuid>

#include <mutex>

class RecordingPort : public TMIDIProxyInOut {
public:
    QList<QByteArray> messages;

    int read(int, const void*, bool, bool) override { return 0; }
    int write(int length, const void* bytes) override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        messages.append(QByteArray(static_cast<const char*>(bytes), length));
        return 0;
    }
    // The ports chosen for input (0) and output (1). A test clears them to stand for ports that
    // were never set up: the console then refuses sends and recalls.
    QUuid chosen[2] = {QUuid("{6c2a5c1e-2f29-4d0e-9d5e-0d1c2b3a4f50}"),
                       QUuid("{6c2a5c1e-2f29-4d0e-9d5e-0d1c2b3a4f51}")};
    QUuid portIdentity(int direction) const override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return direction == 0 || direction == 1 ? chosen[direction] : QUuid();
    }
    long selectPorts(const QUuid*, int) override { return 0; }
    // Another output port chosen (a null one: Not Assigned, or the port gone), told to the
    // console as a port pair tells it.
    void chooseOutput(const QUuid& id)
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            chosen[1] = id;
        }
        tellOutputSelected();
    }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

private:
    mutable std::mutex m_lock;
};
