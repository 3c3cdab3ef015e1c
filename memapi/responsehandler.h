#pragma once
// Sends one MIDI message and waits for the memory's MIDI input to report an answer. Built for a
// requesting thread that blocks in wait() while the MIDI input thread calls msgReceived(). The
// mutex is held from construction until wait() returns, except while the condition waits.

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

class IMemAPI;

class TResponseHandler : public QObject {
public:
    // The result when no answer came.
    static constexpr long kTimedOut = 1460;

    explicit TResponseHandler(IMemAPI& memory);
    ~TResponseHandler() override;

    // Serves one request: sends the message (when length > 0), waits up to timeoutMs.
    virtual long wait(const void* message, int length, int timeoutMs);
    virtual bool match(const unsigned char* bytes, int length);
    virtual bool match(short element, short param, short channel);
    void msgReceived(long code);

private:
    IMemAPI* m_memory;
    long m_result = kTimedOut;
    QWaitCondition m_answered;
    QMutex m_mutex;
    bool m_holdingMutex = false; // until wait() has run
};
