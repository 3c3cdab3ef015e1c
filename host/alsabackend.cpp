/*
 * Connects the host to the ALSA sequencer through one client handle and two threads. send copies a
 * message into a queue; the writer thread splits it into sequencer events and paces them. The
 * reader thread polls for events, passes those of opened ports through an assembler to the
 * receiver, and rebuilds the port tables when ports come or go. Handle, port tables, handlers and
 * queue each have a mutex of their own, and no function here holds two of them at once. The
 * constructor starts both threads, and the destructor joins them before it closes the handle.
 */
#include "alsabackend.h"

#include <alsa/asoundlib.h>

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

namespace KtHost {

// refreshPorts stores ALSA's capability bits in the port records unconverted, so the build has to
// fail if the constants ever differ.
static_assert(kSeqCapRead == SND_SEQ_PORT_CAP_READ && kSeqCapWrite == SND_SEQ_PORT_CAP_WRITE
              && kSeqCapSubsRead == SND_SEQ_PORT_CAP_SUBS_READ
              && kSeqCapSubsWrite == SND_SEQ_PORT_CAP_SUBS_WRITE
              && kSeqCapNoExport == SND_SEQ_PORT_CAP_NO_EXPORT,
              "the capability bits are the sequencer's");

namespace {

// Also bounds how long an idle reader takes to notice m_stopping, and so how long the destructor
// waits for it.
constexpr int kPollMs = 100;
// Pause between two tries while the sequencer has no room for an event.
constexpr auto kRetryPause = std::chrono::milliseconds(1);
// A flush waits for the queue's own wire time and this much more, and never longer than the
// longest flush.
constexpr auto kFlushMargin = std::chrono::seconds(2);
constexpr auto kLongestFlush = std::chrono::seconds(30);

using Kind = SeqRecord::Kind;

// The source is filled in for every event, since the reader filters by it; a type not handled here
// returns with nothing else set.
SeqRecord recordOf(const snd_seq_event_t& event)
{
    SeqRecord record;
    record.source = {event.source.client, event.source.port};
    switch (event.type) {
    case SND_SEQ_EVENT_NOTEON:
    case SND_SEQ_EVENT_NOTEOFF:
    case SND_SEQ_EVENT_KEYPRESS:
        record.kind = event.type == SND_SEQ_EVENT_NOTEON ? Kind::NoteOn
            : event.type == SND_SEQ_EVENT_NOTEOFF       ? Kind::NoteOff
                                                          : Kind::KeyPressure;
        record.channel = event.data.note.channel;
        record.note = event.data.note.note;
        record.value = event.data.note.velocity;
        break;
    case SND_SEQ_EVENT_CONTROLLER:
    case SND_SEQ_EVENT_PGMCHANGE:
    case SND_SEQ_EVENT_CHANPRESS:
    case SND_SEQ_EVENT_PITCHBEND:
        record.kind = event.type == SND_SEQ_EVENT_CONTROLLER ? Kind::Controller
            : event.type == SND_SEQ_EVENT_PGMCHANGE          ? Kind::ProgramChange
            : event.type == SND_SEQ_EVENT_CHANPRESS          ? Kind::ChannelPressure
                                                              : Kind::PitchBend;
        record.channel = event.data.control.channel;
        // For a controller, param is the controller's number and value its setting. The other
        // three carry their content in value.
        record.note = int(event.data.control.param);
        record.value = event.data.control.value;
        break;
    case SND_SEQ_EVENT_SYSEX: {
        record.kind = Kind::SysEx;
        // The pointer leads into memory of alsa-lib that a later read may reuse, so the bytes are
        // copied into the record.
        const auto* bytes = static_cast<const uint8_t*>(event.data.ext.ptr);
        if (bytes)
            record.bytes.assign(bytes, bytes + event.data.ext.len);
        break;
    }
    default:
        break;
    }
    return record;
}

// Fills `event` for one record; the SysEx piece stays owned by the record.
bool eventOf(SeqRecord& record, snd_seq_event_t& event)
{
    // Sets the type and data of the event only; the caller clears and addresses it beforehand.
    // False means that the record has no sequencer event to stand for it.
    const auto channel = uint8_t(record.channel);
    switch (record.kind) {
    case Kind::NoteOff:
        snd_seq_ev_set_noteoff(&event, channel, record.note, record.value);
        return true;
    case Kind::NoteOn:
        snd_seq_ev_set_noteon(&event, channel, record.note, record.value);
        return true;
    case Kind::KeyPressure:
        snd_seq_ev_set_keypress(&event, channel, record.note, record.value);
        return true;
    case Kind::Controller:
        snd_seq_ev_set_controller(&event, channel, record.note, record.value);
        return true;
    case Kind::ProgramChange:
        snd_seq_ev_set_pgmchange(&event, channel, record.value);
        return true;
    case Kind::ChannelPressure:
        snd_seq_ev_set_chanpress(&event, channel, record.value);
        return true;
    case Kind::PitchBend:
        snd_seq_ev_set_pitchbend(&event, channel, record.value);
        return true;
    case Kind::SysEx:
        // The event merely points at the record's bytes, so the record must stay alive and
        // unchanged until the event has been output.
        snd_seq_ev_set_sysex(&event, unsigned(record.bytes.size()), record.bytes.data());
        return true;
    case Kind::Other:
        break;
    }
    return false;
}

} // namespace

// Until the backend object exists, a failure has to close the handle here; from then on the
// destructor does it. Each way out leaves a text in message, if the caller passed one.
std::unique_ptr<CAlsaBackend> CAlsaBackend::open(const std::optional<SeqAddress>& peer,
                                                 std::string* message,
                                                 const std::string& deviceNode)
{
    const auto say = [message](const std::string& text) {
        if (message)
            *message = text;
    };
    struct stat node {};
    if (::stat(deviceNode.c_str(), &node) != 0) {
        say("ALSA: no sequencer on this machine (" + deviceNode + " is missing)");
        return nullptr;
    }
    snd_seq_t* sequencer = nullptr;
    // Non-blocking mode matters to both threads: the reader learns from a negative result that its
    // input is drained, and the writer gets -EAGAIN instead of blocking while it holds the
    // sequencer mutex.
    const int opened = snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (opened < 0 || !sequencer) {
        say(std::string("ALSA: the sequencer cannot be opened (") + snd_strerror(opened) + ")");
        return nullptr;
    }
    snd_seq_set_client_name(sequencer, "kt5_7_host");
    const unsigned type = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
    // Capabilities are seen from the other clients: they write into the host's input port and read
    // from its output port.
    const int input = snd_seq_create_simple_port(
        sequencer, "kt5_7_host in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE, type);
    const int output = snd_seq_create_simple_port(
        sequencer, "kt5_7_host out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, type);
    if (input < 0 || output < 0) {
        say(std::string("ALSA: the host's ports cannot be made (")
            + snd_strerror(input < 0 ? input : output) + ")");
        // Closing the client also removes whichever of the two ports was made.
        snd_seq_close(sequencer);
        return nullptr;
    }
    // Announcements of ports that appear and vanish.
    snd_seq_connect_from(sequencer, input, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    // On return the first port scan is done and both threads are running.
    std::unique_ptr<CAlsaBackend> backend(new CAlsaBackend(sequencer, input, output, peer));
    std::string text = "ALSA: sequencer client " + std::to_string(backend->m_client) + ", ports "
        + std::to_string(input) + " (in) and " + std::to_string(output) + " (out)";
    if (peer) {
        const std::string address = std::to_string(peer->client) + ":" + std::to_string(peer->port);
        // The reader may already be replacing the tables after an announcement, hence the lock.
        std::lock_guard lock(backend->m_portsMutex);
        text += backend->m_tables.inputs.empty() && backend->m_tables.outputs.empty()
            ? "; port " + address + " is not there (yet)"
            : "; only port " + address + " is listed";
    }
    say(text);
    return backend;
}

CAlsaBackend::CAlsaBackend(snd_seq_t* sequencer, int inputPort, int outputPort,
                           const std::optional<SeqAddress>& peer)
    : m_sequencer(sequencer), m_client(snd_seq_client_id(sequencer)), m_inputPort(inputPort),
      m_outputPort(outputPort), m_peer(peer)
{
    // The tables are filled before the threads start, so open can report on them and the reader
    // begins with a known list. The threads come last because they use the other members at once.
    refreshPorts();
    m_reader = std::thread([this] { readLoop(); });
    m_writer = std::thread([this] { writeLoop(); });
}

// The order matters. The flush comes first because the writer drops whatever is still queued once
// m_stopping is set. Both threads use the handle, so it is closed after they are joined. Handlers
// run on the reader thread, so destroying the backend from within one would make that thread join
// itself.
CAlsaBackend::~CAlsaBackend()
{
    flushOutput();
    {
        // The flag is atomic, yet it is set under the mutex: otherwise it could change between the
        // writer's test and its wait, and the wake-up would be lost.
        std::lock_guard lock(m_outgoingMutex);
        m_stopping = true;
    }
    m_outgoingChanged.notify_all();
    m_writer.join();
    m_reader.join();
    snd_seq_close(m_sequencer);
}

std::string CAlsaBackend::name() const
{
    return "ALSA sequencer";
}

// Reads the whole system into a local list first and swaps the finished tables in afterwards, so
// callers of ports() never see a half-built list and do not wait for the queries.
void CAlsaBackend::refreshPorts()
{
    std::vector<SeqPortRecord> records;
    {
        std::lock_guard lock(m_sequencerMutex);
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* port = nullptr;
        snd_seq_client_info_malloc(&client);
        snd_seq_port_info_malloc(&port);
        // The query moves to the next number above the one set, so -1 makes it start at the first
        // client; the port query below works the same way.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(m_sequencer, client) >= 0) {
            const int number = snd_seq_client_info_get_client(client);
            snd_seq_port_info_set_client(port, number);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(m_sequencer, port) >= 0) {
                SeqPortRecord record;
                record.address = {number, snd_seq_port_info_get_port(port)};
                record.clientName = snd_seq_client_info_get_name(client);
                record.portName = snd_seq_port_info_get_name(port);
                record.capability = snd_seq_port_info_get_capability(port);
                records.push_back(std::move(record));
            }
        }
        snd_seq_port_info_free(port);
        snd_seq_client_info_free(client);
    }
    SeqPortTables tables = portTablesFromSequencer(records, m_client, m_peer);
    std::lock_guard lock(m_portsMutex);
    m_tables = std::move(tables);
    // A port that vanished is no longer listened to.
    for (auto it = m_listening.begin(); it != m_listening.end();) {
        bool present = false;
        for (const PortDescription& port : m_tables.inputs)
            present = present || addressOfPortIndex(port.index) == *it;
        // Once removed here, a port that comes back has to be opened again before its events pass
        // the reader.
        it = present ? std::next(it) : m_listening.erase(it);
    }
}

std::vector<PortDescription> CAlsaBackend::ports(PortDirection direction) const
{
    std::lock_guard lock(m_portsMutex);
    return direction == PortDirection::Input ? m_tables.inputs : m_tables.outputs;
}

// Lets openPort and send refuse an index that was valid earlier but whose port has since left the
// tables.
bool CAlsaBackend::listed(PortDirection direction, int32_t index) const
{
    std::lock_guard lock(m_portsMutex);
    const auto& table = direction == PortDirection::Input ? m_tables.inputs : m_tables.outputs;
    for (const PortDescription& port : table) {
        if (port.index == index)
            return true;
    }
    return false;
}

bool CAlsaBackend::openPort(PortDirection direction, int32_t index)
{
    if (!listed(direction, index))
        return false;
    if (direction == PortDirection::Output)
        return true;   // sent to directly
    const SeqAddress address = addressOfPortIndex(index);
    int result = 0;
    {
        std::lock_guard lock(m_sequencerMutex);
        // The subscription is made before the address enters m_listening, so events arriving in
        // between are dropped by the reader. A failed subscription leaves the set untouched.
        result = snd_seq_connect_from(m_sequencer, m_inputPort, address.client, address.port);
    }
    // Opening a port twice therefore succeeds, and the set holds its address once.
    if (result < 0 && result != -EBUSY)   // EBUSY: already subscribed
        return false;
    std::lock_guard lock(m_portsMutex);
    m_listening.insert(address);
    return true;
}

void CAlsaBackend::closePort(PortDirection direction, int32_t index)
{
    if (direction == PortDirection::Output)
        return;
    const SeqAddress address = addressOfPortIndex(index);
    {
        // The address goes first, so events of this port that are still waiting in the sequencer
        // no longer reach the receiver, whatever the disconnect does.
        std::lock_guard lock(m_portsMutex);
        m_listening.erase(address);
    }
    std::lock_guard lock(m_sequencerMutex);
    snd_seq_disconnect_from(m_sequencer, m_inputPort, address.client, address.port);
}

// Takes a message whole or not at all and copies it, so the caller's buffer is free on return.
// True means queued, not delivered: a later failure in the writer is reported on stderr alone.
bool CAlsaBackend::send(int32_t port, const uint8_t* bytes, size_t length)
{
    if (!bytes || length == 0 || !listed(PortDirection::Output, port))
        return false;
    {
        std::lock_guard lock(m_outgoingMutex);
        // With 4194300 bytes waiting, a message of 4 bytes still fits the limit of 4194304 and one
        // of 5 is refused.
        if (m_stopping || m_queuedBytes + length > kQueuedLimit)
            return false;
        m_outgoing.push_back({addressOfPortIndex(port), std::vector<uint8_t>(bytes, bytes + length)});
        m_queuedBytes += length;
    }
    // Writer and flushing callers wait on the same condition; waking a single waiter might pick a
    // flush and leave the writer asleep.
    m_outgoingChanged.notify_all();
    return true;
}

void CAlsaBackend::flushOutput()
{
    std::unique_lock lock(m_outgoingMutex);
    // A wire time of 1 second gives a wait of 3 seconds; from 28 seconds on, the cap of 30
    // applies.
    const auto wait = std::min<std::chrono::steady_clock::duration>(
        kLongestFlush, wireTime(m_queuedBytes) + kFlushMargin);
    m_outgoingChanged.wait_for(lock, wait, [this] {
        // An empty queue is not enough, because the writer takes a message out before sending it.
        // The caller is not told whether the queue drained or the time ran out.
        return m_stopping || (m_outgoing.empty() && !m_writing);
    });
}

void CAlsaBackend::setReceiver(Receiver receiver)
{
    // The reader copies the handler out before calling it, so a call already under way may still
    // run the old one after this returns.
    std::lock_guard lock(m_handlersMutex);
    m_receiver = std::move(receiver);
}

void CAlsaBackend::setPortsChanged(PortsChanged handler)
{
    std::lock_guard lock(m_handlersMutex);
    m_portsChanged = std::move(handler);
}

// Each round waits a short while for input, then drains all waiting events. The assembler is local
// because this thread alone uses it.
void CAlsaBackend::readLoop()
{
    CSysExAssembler assembler;
    std::vector<pollfd> descriptors;
    while (!m_stopping) {
        {
            // The lock covers fetching the descriptors but not the poll below, which would
            // otherwise hold up the writer and port changes.
            std::lock_guard lock(m_sequencerMutex);
            descriptors.resize(size_t(snd_seq_poll_descriptors_count(m_sequencer, POLLIN)));
            snd_seq_poll_descriptors(m_sequencer, descriptors.data(), unsigned(descriptors.size()),
                                     POLLIN);
        }
        // A timeout and an error both lead back to the test of m_stopping.
        if (::poll(descriptors.data(), nfds_t(descriptors.size()), kPollMs) <= 0)
            continue;
        snd_seq_event_t* event = nullptr;
        while (!m_stopping && snd_seq_event_input(m_sequencer, &event) >= 0 && event) {
            switch (event->type) {
            case SND_SEQ_EVENT_CLIENT_START:
            case SND_SEQ_EVENT_CLIENT_EXIT:
            case SND_SEQ_EVENT_PORT_START:
            case SND_SEQ_EVENT_PORT_EXIT:
            case SND_SEQ_EVENT_PORT_CHANGE: {
                // Tells the assembler that the port is gone, so an unfinished SysEx is not
                // continued by a later port with the same address.
                if (event->type == SND_SEQ_EVENT_PORT_EXIT)
                    assembler.forget({event->data.addr.client, event->data.addr.port});
                // The tables are renewed before the handler runs, so a handler that asks for
                // ports() gets the new list.
                refreshPorts();
                PortsChanged handler;
                {
                    // Called on a copy with the lock released, so the handler may itself set a new
                    // one without a deadlock.
                    std::lock_guard lock(m_handlersMutex);
                    handler = m_portsChanged;
                }
                if (handler)
                    handler();
                continue;
            }
            default:
                break;
            }
            const SeqRecord record = recordOf(*event);
            {
                std::lock_guard lock(m_portsMutex);
                // Besides ports that were closed, this stops other system events and anything sent
                // straight to the input port by a client the host did not open.
                if (!m_listening.count(record.source))
                    continue;
            }
            const std::optional<std::vector<uint8_t>> message = assembler.take(record);
            // Nothing to pass on yet, as with a SysEx whose last piece has not arrived.
            if (!message)
                continue;
            Receiver receiver;
            {
                std::lock_guard lock(m_handlersMutex);
                receiver = m_receiver;
            }
            // Runs on the reader thread, and the bytes live only until the call returns, so a
            // receiver that needs them longer has to copy them.
            if (receiver)
                receiver(portIndexOf(record.source), message->data(), message->size());
        }
    }
}

// The queue's lock is held at the top of each round and released while a message is sent, so send
// can go on adding meanwhile.
void CAlsaBackend::writeLoop()
{
    std::unique_lock lock(m_outgoingMutex);
    while (true) {
        m_outgoingChanged.wait(lock, [this] { return m_stopping || !m_outgoing.empty(); });
        // Stopping wins over waiting messages, which is why the destructor flushes first.
        if (m_stopping)
            return;
        Outgoing message = std::move(m_outgoing.front());
        m_outgoing.pop_front();
        m_queuedBytes -= message.bytes.size();
        // Set under the same lock as the removal above, so a flush cannot find the queue empty and
        // the writer idle while this message is still to go.
        m_writing = true;
        lock.unlock();
        std::vector<SeqRecord> records = recordsFromMessage(message.bytes.data(), message.bytes.size());
        for (SeqRecord& record : records) {
            snd_seq_event_t event;
            snd_seq_ev_clear(&event);
            snd_seq_ev_set_source(&event, m_outputPort);
            snd_seq_ev_set_dest(&event, message.destination.client, message.destination.port);
            // Bypasses the sequencer's own queues: the pacing below does the timing.
            snd_seq_ev_set_direct(&event);
            if (!eventOf(record, event))
                break;
            // Starting with -EAGAIN makes the loop try at least once unless the backend is
            // stopping. The mutex is taken anew for each try, so that others can use the handle
            // during the pause.
            int result = -EAGAIN;
            while (result == -EAGAIN && !m_stopping) {
                {
                    std::lock_guard sequencer(m_sequencerMutex);
                    result = snd_seq_event_output_direct(m_sequencer, &event);
                }
                if (result == -EAGAIN)
                    std::this_thread::sleep_for(kRetryPause);
            }
            if (result < 0) {
                std::fprintf(stderr, "ALSA: a message to %d:%d was dropped (%s)\n",
                             message.destination.client, message.destination.port,
                             snd_strerror(result));
                // Leaves the rest of this message unsent, since a SysEx with a missing piece would
                // be of no use; the next message is tried as usual.
                break;
            }
            // The peer takes the piece at the cable's speed before the next one goes.
            const size_t size = record.kind == Kind::SysEx ? record.bytes.size()
                                                            : channelMessageBytes(record).size();
            // The predicate looks at m_stopping alone, so wake-ups caused by send do not shorten
            // the pause, while the destructor ends it at once.
            lock.lock();
            m_outgoingChanged.wait_for(lock, wireTime(size), [this] { return m_stopping.load(); });
            const bool stopping = m_stopping;
            lock.unlock();
            // m_writing stays true on this way out; a flush still returns, because it accepts
            // m_stopping as well.
            if (stopping)
                return;
        }
        lock.lock();
        m_writing = false;
        // Wakes the callers of flushOutput, whose condition may hold now that m_writing is false.
        m_outgoingChanged.notify_all();
    }
}

} // namespace KtHost
