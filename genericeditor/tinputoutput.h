#pragma once
// One pair of host MIDI ports, an input and an output, as the console sees it: the console's
// port proxy. The main component makes one per proxy the console asks for when the host
// connects. So far it hands received bytes to the console; sending through the host's output,
// the host's port lists and port selection build on it.

#include "tmidiproxyinout.h"

#include <QObject>
#include <QUuid>

class CompIHXInitialise;
class IHXAsyncOutput;
class IMemAPI;

class TInputOutput : public QObject, public TMIDIProxyInOut {
    Q_OBJECT
public:
    TInputOutput(CompIHXInitialise* owner, IHXAsyncOutput* output, int pairIndex);
    ~TInputOutput() override;

    int read(int length, const void* data, bool sysEx, bool channelMessage) override;
    int write(int length, const void* bytes) override;
    QUuid portIdentity(int direction) const override;
    long selectPorts(const QUuid* ids, int pairIndex) override;
    void setReceiveChannelMessages(bool on) override { m_receiveChannelMessages = on; }
    bool receiveChannelMessages() const override { return m_receiveChannelMessages; }

    // Deletes the pair.
    void Release();
    void setConsole(IMemAPI* console) { m_console = console; }
    int pairIndex() const { return m_pairIndex; }
    void updatePortInformation();

private:
    IHXAsyncOutput* m_output;
    IMemAPI* m_console = nullptr;
    CompIHXInitialise* m_owner;
    int m_pairIndex;
    bool m_receiveChannelMessages = false;
};
