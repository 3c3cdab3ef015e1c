#pragma once
// A port pair that keeps every message written to it, in order.

#include "tmidiproxyinout.h"

#include <QByteArray>
#include <QList>

class RecordingPort : public TMIDIProxyInOut {
public:
    QList<QByteArray> messages;

    int read(int, const void*, bool, bool) override { return 0; }
    int write(int length, const void* bytes) override
    {
        messages.append(QByteArray(static_cast<const char*>(bytes), length));
        return 0;
    }
    QUuid portIdentity(int) const override { return QUuid(); }
    long selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }
};
