#pragma once
// A notifier over several consecutive channels: registered on the channels
// channel .. channel + count - 1 of its address.

#include "simplenotifier.h"

class CSimpleNotifierRange : public CSimpleNotifier {
    Q_OBJECT
public:
    CSimpleNotifierRange(QObject* parent, const char* name, int channelCount);
    ~CSimpleNotifierRange() override;

    void connectMemAPI() override;
    void disconnectMemAPI() override;
    int channelCount() const { return m_channelCount; }

public Q_SLOTS:
    // Takes effect at the next registration.
    void setChannelCount(int count) { m_channelCount = count; }

protected:
    int32_t m_channelCount;
};
