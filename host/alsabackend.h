#pragma once
// The ALSA sequencer as a port backend. The host opens a sequencer client of its own with one
// input and one output port, lists the system's ports in its port tables, subscribes to an
// input port when the plug-in connects it and sends to an output port directly. System
// exclusive travels whole both ways: split into sequencer events and gathered back
// (sequencerevents.h). Sending never waits: messages are queued and a writer thread hands them
// to the sequencer paced at the cable's speed. A reader thread takes incoming events and the
// system's announcements (ports appearing and vanishing).

#include "sequencerevents.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

typedef struct _snd_seq snd_seq_t;

namespace KtHost {

class CAlsaBackend final : public CPortBackend {
public:
    // Outgoing bytes waiting beyond this are refused.
    static constexpr size_t kQueuedLimit = 4u << 20;

    // Opens the sequencer; null with a message saying why when the machine has none: no device
    // node at `deviceNode` (checked first, for a plain message), or alsa-lib cannot open its
    // default sequencer. With `peer`, only that port is listed. The message of a successful
    // start names the host's client and ports.
    static std::unique_ptr<CAlsaBackend> open(const std::optional<SeqAddress>& peer,
                                              std::string* message,
                                              const std::string& deviceNode = "/dev/snd/seq");
    ~CAlsaBackend() override;

    std::string name() const override;
    std::vector<PortDescription> ports(PortDirection direction) const override;
    bool openPort(PortDirection direction, int32_t index) override;
    void closePort(PortDirection direction, int32_t index) override;
    bool send(int32_t port, const uint8_t* bytes, size_t length) override;
    // The queue goes out at the cable's pace first; bounded by that time and a margin.
    void flushOutput() override;
    void setReceiver(Receiver receiver) override;
    void setPortsChanged(PortsChanged handler) override;

private:
    CAlsaBackend(snd_seq_t* sequencer, int inputPort, int outputPort,
                 const std::optional<SeqAddress>& peer);
    void refreshPorts();
    void readLoop();
    void writeLoop();
    bool listed(PortDirection direction, int32_t index) const;

    snd_seq_t* m_sequencer;
    int m_client;
    int m_inputPort;
    int m_outputPort;
    std::optional<SeqAddress> m_peer;

    // Every sequencer call but the reader's taking of events.
    mutable std::mutex m_sequencerMutex;
    mutable std::mutex m_portsMutex;
    SeqPortTables m_tables;
    std::set<SeqAddress> m_listening;     // input ports subscribed to

    std::mutex m_handlersMutex;
    Receiver m_receiver;
    PortsChanged m_portsChanged;

    struct Outgoing {
        SeqAddress destination;
        std::vector<uint8_t> bytes;
    };
    std::mutex m_outgoingMutex;
    std::condition_variable m_outgoingChanged;
    std::deque<Outgoing> m_outgoing;
    size_t m_queuedBytes = 0;
    bool m_writing = false;               // the writer hands a message to the sequencer

    std::atomic<bool> m_stopping{false};
    std::thread m_reader;
    std::thread m_writer;
};

} // namespace KtHost
