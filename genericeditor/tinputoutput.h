#pragma once
// One pair of host MIDI ports, an input and an output, as the console sees it: the console's
// port proxy and the port enumeration of its setup. It sends the console's messages as host
// events through the host's asynchronous output, keeps the host's port tables of both
// directions and connects the chosen ports through the host's port connection interface. The
// main component makes one per proxy the console asks for when the host connects; the event
// filter hands it the events of its input port.
//
// Threads: write() runs on whichever thread sends MIDI (the GUI thread, or the MIDI input thread
// while a bulk exchange answers the instrument); listensTo() runs on host threads. The port
// handles and connection flags they read are atomic; tables and maps belong to the GUI thread.

#include "hostinterfaces.h"
#include "imidiportaccessor.h"
#include "tmidiproxyinout.h"

#include <QObject>
#include <QUuid>

#include <atomic>
#include <chrono>

class CompIHXInitialise;
class IMemAPI;

class TInputOutput : public QObject, public TMIDIProxyInOut, public IMIDIPortAccessor {
    Q_OBJECT
public:
    enum Direction { kInput = 0, kOutput = 1 };

    // The selected port of one direction.
    struct TIOPORTINFO {
        std::atomic<uint32_t> handle{0};       // the host's index of the port
        std::atomic<bool> handleKnown{false};  // the port is in the host's current table
        QUuid id;
        std::atomic<bool> connected{false};
    };

    TInputOutput(CompIHXInitialise* owner, IHXAsyncOutput* output, int pairIndex);
    ~TInputOutput() override;
    TInputOutput(const TInputOutput&) = delete;
    TInputOutput& operator=(const TInputOutput&) = delete;

    // TMIDIProxyInOut
    int read(int length, const void* data, bool sysEx, bool channelMessage) override;
    int write(int length, const void* bytes) override;
    QUuid portIdentity(int direction) const override;
    long selectPorts(const QUuid* ids, int pairIndex) override;
    quint64 outputSelections() const override { return m_outputSelections; }
    void setReceiveChannelMessages(bool on) override { m_receiveChannelMessages = on; }
    bool receiveChannelMessages() const override { return m_receiveChannelMessages; }

    // IMIDIPortAccessor. Release() deletes the pair.
    void Release() override;
    // The port of the direction whose whole text ("index;name") equals `text`.
    QUuid portIdentity(const QString& text, bool output) const override;
    QString portName(const QUuid& id) const override;
    int numberOfPlugs(bool output) const override;
    const TSystemMIDIMap& plugs(bool output) const override;

    void selectPort(const QUuid& id, int direction, int pairIndex);
    void releasePort(TIOPORTINFO& record, int direction, int pairIndex);
    bool referPort(const QUuid& id, int direction, unsigned long* handle) const;
    // Reads the host's port tables of both directions again; the selections must be made again
    // afterwards, because the handles are forgotten.
    void updatePortInformation();

    // The host object of the owner's connection.
    IUnknown* client() const;
    void connect(IMemAPI& console) { m_console = &console; }
    void setConsole(IMemAPI* console) { m_console = console; }
    int pairIndex() const { return m_pairIndex; }
    // True when events of the host port `port` are this pair's input. Any thread.
    bool listensTo(uint32_t port) const;

    // The pause before each direction's table is read from the host (50 ms). Tests shorten it.
    static void setPortRefreshPause(std::chrono::milliseconds pause);

private:
    IHXAsyncOutput* m_output;
    IHXPortEnumeration* m_enumeration = nullptr;
    IHXPortConnection* m_connection = nullptr;
    IMemAPI* m_console = nullptr;
    CompIHXInitialise* m_owner;
    tagHXPORTDATA m_tables[2];
    TIOPORTINFO m_ports[2];
    std::atomic<quint64> m_outputSelections{0};
    int m_pairIndex;
    bool m_receiveChannelMessages = false;
    TSystemMIDIMap m_maps[2];
};
