#pragma once
// A simulated instrument that speaks the MIDI of the installation's definition set: it answers
// the identity request and bulk requests from its own memory image, stores parameter changes and
// bulk dumps, records all traffic, and can be told to misbehave. Written from the protocol and the
// definition files alone, apart from the console's bulk code, so that each can catch the other's
// mistakes.
//
// Threads: every public function may be called from any thread. Replies reach the output in the
// order they were made; the output may call Write() again on its own thread (a loop-back host
// does), but must not wait for another thread that writes to the instrument.

#include "simmemorymap.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QRecursiveMutex>

#include <array>
#include <cstdint>
#include <functional>

class SimInstrument {
public:
    enum class Fault {
        WrongChecksum,   // the chosen data block of a reply has a checksum one off
        WrongByteCount,  // the chosen data block names one byte more than it carries
        MissingBlock,    // the chosen data block of a reply is left out (before ExtraBlock)
        ExtraBlock,      // the chosen data block of a reply is sent twice
        Silence,         // nothing is answered
        SlowReplies,     // every reply message waits the reply delay after the one before
    };
    static constexpr int kFaultCount = 6;

    enum class Direction { In, Out };
    enum class Kind {
        IdentityRequest,
        IdentityReply,
        BulkRequest,
        BulkDump,
        ParameterChange,
        StorageHeader,   // the dump that opens a multiple-bulk send
        StorageFooter,   // the dump that closes it
        Other,
    };
    struct Traffic {
        Direction direction = Direction::In;
        Kind kind = Kind::Other;
        bool accepted = false;   // in: understood and acted on; out: always true
        qint64 timeMs = 0;       // on the instrument's clock; a reply when it is handed out
        QByteArray bytes;
    };

    using Clock = std::function<qint64()>;          // milliseconds, never going back
    using Output = std::function<void(const QByteArray&)>;

    SimInstrument();
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    // What the memory holds after Load(): the instrument's own voices, made from a seed (named
    // voices of every category; the edit buffer holds the first voice of each kind's first
    // bank), or every voice and the edit buffer as the parameters' defaults.
    enum class Memory { Seeded, Blank };
    static constexpr quint32 kDefaultSeed = 1;

    // Reads the definition set in `folder` and fills the memory. False, with the reason in
    // Error(), when the set is unusable.
    bool Load(const QString& folder, Memory memory = Memory::Seeded, quint32 seed = kDefaultSeed);
    QString Error() const;
    const SimMemoryMap& Map() const { return m_map; }

    // The instrument's device number (0 to 15, default 0) and identity family code (the byte
    // after the family number 0x41 in the identity reply: 0x33 or 0x34, default 0x34).
    void SetDeviceNumber(int device);
    void SetFamilyCode(uint8_t code);
    // The MIDI channel (0 to 15, default 0) on which parameter changes sent as channel messages
    // are taken; channel messages on other channels are recorded and left alone.
    void SetReceiveChannel(int channel);
    // The voice kind the edit buffer holds (a voice layout index, default 0): only that kind's
    // edit-buffer request is answered.
    void SetEditBufferKind(int kind);
    int EditBufferKind() const;
    // The voice layouts (voice kinds) of the definition set.
    static constexpr int kNormalVoice = 0;
    static constexpr int kDrumVoice = 1;
    static constexpr int kBoardVoice = 2;
    // Makes the edit buffer's board voice one of board `board` (an index into Map().Boards()):
    // the board type names the board, the bank and program its first voice, and the native
    // parameters hold the board's defaults. The edit buffer then holds that board voice, and
    // changes of the native parameters carry as many bytes as the board's parameters have.
    // False when there is no such board.
    bool SetEditBoard(int board);
    // The edit buffer's voice as a person chooses it: "normal", "drum", or "board=NAME" with NAME
    // a board's name or the part after its last "-" (e.g. "B3"). False, with the reason, when
    // the choice names nothing this instrument has.
    bool ChooseEditVoice(const QString& choice, QString* error);

    // The clock that times traffic and slow replies; a monotonic clock when never set.
    void SetClock(Clock clock);
    // Where replies go; without one they collect for TakeOutput().
    void SetOutput(Output output);
    QList<QByteArray> TakeOutput();

    // MIDI bytes in, split anywhere: SysEx messages are gathered from F0 to F7, channel
    // messages by their status (running status included).
    void Write(const QByteArray& bytes);
    // Hands out the replies that are due. Write() calls it itself; a host with slow replies on
    // calls it again after NextReplyIn() milliseconds.
    void Poll();
    // Milliseconds until the next held reply is due (0: due now); -1 when none is held.
    qint64 NextReplyIn() const;

    // Faults. `replies` counts the requests whose answers the fault spoils, -1 for every one
    // until it is cleared. The block faults hit data block `block` (from 0) of each reply.
    void SetFault(Fault fault, int replies = -1);
    void ClearFault(Fault fault);
    void ClearFaults();
    void SetFaultBlock(int block);
    void SetReplyDelay(int ms);

    // The memory image. Voice data are the voice's blocks in bank-block order.
    QByteArray VoiceData(int bank, int voice) const;
    bool SetVoiceData(int bank, int voice, const QByteArray& data);
    // The bytes of one block of a stored voice, or of the edit buffer (an instance of a repeating
    // block at the instance's address); empty when there is none.
    QByteArray VoiceBlock(int bank, int voice, int type, const QByteArray& address) const;
    QByteArray EditBlock(int type, const QByteArray& address) const;
    bool SetEditBlock(int type, const QByteArray& address, const QByteArray& data);
    // The current bytes of the edit-buffer parameter whose first byte has `address`.
    QByteArray ParameterBytes(int type, const QByteArray& address) const;

    // Storage frames, the header and footer dumps around a multiple-bulk send: the bulk-out
    // category of the frame now open (-1: none), and the number of frames closed by their footer.
    int OpenStorage() const;
    int ClosedStorageFrames() const;
    // Voices sent into the edit buffer between an edit dump's header and its footer: whether one
    // is open now (its header came, its footer not yet: part of a voice), and how many were
    // closed by their footer.
    bool EditDumpOpen() const;
    int ClosedEditDumps() const;
    // The name of the voice in the edit buffer (its "Voice Name" parameters), blanks trimmed.
    QString EditVoiceName() const;

    // The record keeps the newest `records` entries (at least 1); older ones are dropped and
    // counted. ClearTraffic() empties it and resets the count.
    static constexpr int kDefaultTrafficLimit = 100000;
    void SetTrafficLimit(int records);
    QList<Traffic> TrafficRecord() const;
    qint64 DroppedTraffic() const;
    void ClearTraffic();

private:
    struct Held {
        qint64 due = 0;
        QByteArray bytes;
        Kind kind = Kind::Other;
    };
    struct FaultState {
        bool on = false;
        int replies = -1;
    };
    // A bulk-dump target opened by a header dump: a stored voice, or the edit buffer.
    struct Target {
        bool open = false;
        bool editBuffer = false;
        int bank = -1;
        int voice = -1;
    };

    void Receive(const QByteArray& message);
    // One byte outside SysEx; bytes that make no message collect in `stray`.
    void ChannelByte(uint8_t byte, QByteArray& stray);
    void ReceiveChannel(const QByteArray& message);
    void IndexChannelParameters();
    bool HandleIdentity(const QByteArray& message);
    bool HandleMessage(const QByteArray& message, Kind& kind);
    bool HandleRequest(int type, const MIDI_FRMT& format, const QByteArray& message);
    bool HandleDump(int type, const MIDI_FRMT& format, const QByteArray& message, Kind& kind);
    // A dump without data: a storage, edit-buffer or voice header or footer.
    bool HandleFrame(const QByteArray& address, Kind& kind);
    bool HandleChange(int type, const MIDI_FRMT& format, const QByteArray& message);
    bool StoreBlock(int type, const QByteArray& address, const QByteArray& data);
    // The message has the format's fixed bytes, with this instrument's device number.
    bool FitsTemplate(const MIDI_FRMT& format, const QByteArray& message) const;
    static bool ChecksumFits(const MIDI_FRMT& format, const QByteArray& message);

    QByteArray IntervalAddress(const QByteArray& address) const;
    bool Answer(int type, const QByteArray& address);
    void Reply(const QList<QByteArray>& messages, Kind kind);
    // A bulk dump of `data`; `countError` is added to the byte count it names.
    QByteArray Dump(int type, const QByteArray& address, const QByteArray& data,
                    int countError = 0) const;
    struct Part {
        QByteArray address;
        QByteArray data;
    };
    // Header dump, data dumps and footer dump of one reply, with the block faults applied.
    QList<QByteArray> BulkReply(int type, const QByteArray& header, QList<Part> blocks,
                                const QByteArray& footer);
    QByteArray* VoiceBytes(int bank, int voice);
    bool TakeFault(Fault fault);
    void Record(Direction direction, Kind kind, bool accepted, const QByteArray& bytes);
    qint64 Now() const;

    SimMemoryMap m_map;
    mutable QMutex m_lock;            // everything below
    QRecursiveMutex m_delivery;       // keeps replies in order while they are handed out
    int m_device = 0;
    uint8_t m_family = 0x34;
    int m_editKind = 0;
    int m_fittedBoard = -1;           // an index into m_map.Boards(); -1: none
    Clock m_clock;
    QElapsedTimer m_started;
    Output m_output;
    QList<QByteArray> m_outbox;
    QList<Held> m_held;
    QByteArray m_sysex;               // the SysEx message being gathered
    bool m_inSysex = false;
    QByteArray m_channelMessage;      // the channel message being gathered
    uint8_t m_runningStatus = 0;      // 0: none
    int m_channel = 0;
    // Parameters sent as channel messages on m_channel: status << 8 | first data byte, or
    // status << 8 | 0x80 where the data bytes are all value.
    QHash<quint16, SimMemoryMap::Parameter> m_channelParameters;
    std::array<FaultState, kFaultCount> m_faults {};
    int m_faultBlock = 0;
    int m_delayMs = 500;
    QList<QList<QByteArray>> m_voices;   // [bank][voice]
    QList<QByteArray> m_edit;            // [block]
    Target m_target;
    int m_storageOpen = -1;
    int m_storageClosed = 0;
    int m_editDumpsClosed = 0;
    QList<Traffic> m_traffic;
    int m_trafficLimit = kDefaultTrafficLimit;
    qint64 m_trafficDropped = 0;
};
