#pragma once
// A port pair that keeps every message written to it, in order.

#include "tmidiproxyinout.h"

#include <QByteArray>
#include <QList>
#include <QUuid>

class RecordingPort : public TMIDIProxyInOut {
public:
    QList<QByteArray> messages;

    int read(int, const void*, bool, bool) override { return 0; }
    int write(int length, const void* bytes) override
    {
        messages.append(QByteArray(static_cast<const char*>(bytes), length));
        return 0;
    }
    // The ports chosen for input (0) and output (1). A test clears them to stand for ports that
    // were never set up: the console then refuses sends and recalls.
    QUuid chosen[2] = {QUuid("{6c2a5c1e-2f29-4d0e-9d5e-0d1c2b3a4f50}"),
                       QUuid("{6c2a5c1e-2f29-4d0e-9d5e-0d1c2b3a4f51}")};
    QUuid portIdentity(int direction) const override
    {
        return direction == 0 || direction == 1 ? chosen[direction] : QUuid();
    }
    long selectPorts(const QUuid*, int) override { return 0; }
    // Another output port chosen (a null one: Not Assigned, or the port gone), told to the
    // console as a port pair tells it.
    void chooseOutput(const QUuid& id)
    {
        chosen[1] = id;
        tellOutputSelected();
    }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }
};
