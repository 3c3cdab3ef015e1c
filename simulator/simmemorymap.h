#pragma once
// The simulated instrument's picture of its own memory, read from the installation's main
// definition file: message formats, blocks with their parameters and default bytes, the blocks
// that make one voice of each kind, the voice banks, the header and footer address patterns and
// the edit-buffer dumps. Read once; the lookups never change it.

#include "midiformat.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class CIniFileJob;

class SimMemoryMap {
public:
    // An address range of a block. Where start and end differ at a byte, the byte repeats: the
    // range holds instances, numbered from the low address, `step` data bytes apart.
    struct Range {
        QByteArray low;
        QByteArray high;
        QByteArray start;
        QByteArray end;
        int step = 0;
    };
    // A parameter line group of a block as the definition file names it: its first instance's
    // offset and size, and the lowest and highest value of each of its bytes.
    struct NamedParameter {
        QByteArray name;
        int offset = 0;
        int size = 0;
        QByteArray low;
        QByteArray high;
    };
    struct Block {
        QByteArray name;
        int type = 0;
        int sendType = 0;     // the MIDI type whose parameter-change form the block's writes use
        QByteArray first;     // the block's lowest address: a dump of the block carries this one
        QByteArray defaults;  // one byte per data byte of the block
        QList<Range> ranges;
        int lines = 0;        // parameter lines: the data bytes of one instance
        bool repeats = false; // some range holds more than one instance
        QList<NamedParameter> parameters;
    };
    struct Parameter {
        int block = -1;
        int offset = 0;       // first byte in the block's data (of the addressed instance)
        int size = 0;
        int range = 0;        // the block's range that the parameter repeats over
    };
    // The bytes that one dump of a block carries: the whole block, or in a repeating block one
    // instance (its parameter lines' worth of bytes).
    struct Span {
        int block = -1;
        int offset = 0;
        int size = 0;
    };
    // One block of a voice: where its bytes lie in the voice's data and in the block's.
    struct VoiceBlock {
        int type = 0;
        QByteArray address;
        int block = -1;
        int offset = 0;
        int blockOffset = 0;
        int size = 0;
    };
    struct VoiceLayout {
        QList<VoiceBlock> blocks;
        int size = 0;
    };
    struct Bank {
        int voices = 0;
        int layout = 0;       // index into the voice layouts (the bank's voice kind)
    };
    // A header or footer address pattern. Where start and end differ at a byte, that byte runs
    // over the range; at the number position it counts the voice from 0.
    struct Pattern {
        int type = 0;
        QByteArray address;
        QByteArray start;
        QByteArray end;
        int numberPosition = 0;
        int bank = 0;
    };
    // The dump of the edit buffer; dump i serves a voice of kind i (voice layout i).
    struct EditDump {
        QByteArray header;
        QByteArray footer;
        VoiceLayout blocks;
    };

    // The storage header and footer that frame a multiple-bulk send for one bulk-out category;
    // either may be empty.
    struct Storage {
        int category = 0;
        QByteArray header;
        QByteArray footer;
    };

    // A parameter whose block sends its changes as a channel message: the status byte before
    // the channel is OR-ed in, the first data byte when it names the parameter (-1: the data
    // bytes are all value), and the parameter.
    struct ChannelParameter {
        uint8_t status = 0;
        int key = -1;
        Parameter parameter;
    };

    // An expansion board the instrument can have fitted, from a board file of the definition
    // set's "PlugIn" folder.
    struct Board {
        QByteArray name;            // the board kind, e.g. "XPB300-B3"
        QByteArray identity;        // bank MSB, bank LSB and product number: the board type's bytes
        QByteArray voice;           // bank MSB, bank LSB and program of its voice list's first voice
        int type = 0;               // the MIDI type of its native block
        QByteArray nativeAddress;   // the native block's lowest address
        QByteArray nativeDefaults;  // the native parameters' defaults, one byte per data byte
        // The native parameters by their address: while the board is fitted they, not the main
        // file's one-byte stand-ins of the native block, say how many bytes a change carries.
        QHash<QByteArray, NamedParameter> nativeParameters;
    };

    static constexpr char kMainFile[] = "VEKT5_7.tpm";
    static constexpr char kBoardFolder[] = "PlugIn";

    // A parameter's bytes (or its lowest or highest bytes) read as one number of 7-bit groups,
    // most significant first.
    static int SevenBitNumber(const QByteArray& bytes);

    // `folder` holds the main definition file. False, with the reason in Error(), when a section
    // the instrument needs is missing or malformed.
    bool Load(const QString& folder);
    QString Error() const { return m_error; }

    const CMidiFormat& Formats() const { return m_formats; }
    int AddressLength(int type) const;

    const QList<Block>& Blocks() const { return m_blocks; }
    // The block whose lowest address is `address`; -1 when none.
    int BlockStartingAt(int type, const QByteArray& address) const;
    // What a dump at `address` carries: a block that does not repeat at its lowest address, or
    // an instance of a repeating block at the instance's address. False when none.
    bool FindSpan(int type, const QByteArray& address, Span& out) const;
    // The parameter whose first byte has `address`; false when none.
    bool FindParameter(int type, const QByteArray& address, Parameter& out) const;
    // The same for a parameter change of MIDI type `type`: the parameter of a block that sends
    // its changes with that type's format.
    bool FindSentParameter(int type, const QByteArray& address, Parameter& out) const;
    // With board `board` (an index into Boards(), -1: none) fitted, a parameter found at
    // `address` in the main file's native block is the board's own parameter there: `parameter`
    // gets its offset and size, and false where none of the board's parameters starts at
    // `address`. Parameters of other blocks stay as they are.
    bool FitBoardParameter(int board, const QByteArray& address, Parameter& parameter) const;
    // In the order of the definition file; where two share a message, the first is meant.
    const QList<ChannelParameter>& ChannelParameters() const { return m_channelParameters; }

    const QList<VoiceLayout>& Layouts() const { return m_layouts; }
    const QList<Bank>& Banks() const { return m_banks; }
    // The voice layout of bank `bank` (which must exist), and the data size of block `block`.
    const VoiceLayout& BankLayout(int bank) const { return m_layouts.at(m_banks.at(bank).layout); }
    qsizetype BlockSize(int block) const { return m_blocks.at(block).defaults.size(); }
    // The first pattern that `address` fits, with the bank and voice number it names.
    bool MatchHeader(const QByteArray& address, int& bank, int& voice) const;
    bool MatchFooter(const QByteArray& address, int& bank, int& voice) const;
    // The header (footer) address of voice `voice` of bank `bank`; empty when no pattern has it.
    QByteArray HeaderAddress(int bank, int voice) const;
    QByteArray FooterAddress(int bank, int voice) const;
    const QList<Pattern>& Headers() const { return m_headers; }
    const QList<EditDump>& EditDumps() const { return m_editDumps; }
    const QList<Storage>& StorageFrames() const { return m_storage; }
    // By file name; a board file that cannot be read is left out, as the editor leaves it out.
    const QList<Board>& Boards() const { return m_boards; }

private:
    bool Fail(const QString& why);
    bool ReadBlocks(CIniFileJob& job);
    bool ReadBlock(CIniFileJob& job, const QByteArray& name);
    bool ReadLayouts(CIniFileJob& job);
    bool ReadBanks(CIniFileJob& job);
    bool ReadPatterns(CIniFileJob& job, const char* section, QList<Pattern>& out);
    bool ReadEditDumps(CIniFileJob& job);
    bool ReadStorage(CIniFileJob& job);
    void ReadBoards(const QString& folder);
    static bool ReadBoard(const QString& path, Board& board);
    // The channel-message form of a parameter at `address` in a block sending with `sendType`.
    void AddChannelParameter(int sendType, const QByteArray& address, const Parameter& parameter);
    // A parameter at an instance address: the first instance's record from `index` (keyed by
    // `type`), moved to the instance.
    bool FindInstanceParameter(const QHash<QByteArray, Parameter>& index, bool bySendType, int type,
                               const QByteArray& address, Parameter& out) const;
    // Appends the block whose first address is `address`; false when there is none.
    bool AppendBlock(int type, const QByteArray& address, VoiceLayout& layout);
    static QByteArray Key(int type, const QByteArray& address);

    CMidiFormat m_formats;
    QList<Block> m_blocks;
    QList<int> m_repeating;   // blocks with instances
    QHash<QByteArray, int> m_blockStarts;
    QHash<QByteArray, Parameter> m_parameters;
    QHash<QByteArray, Parameter> m_sentParameters;
    QList<ChannelParameter> m_channelParameters;
    QList<VoiceLayout> m_layouts;
    QList<Bank> m_banks;
    QList<Pattern> m_headers;
    QList<Pattern> m_footers;
    QList<EditDump> m_editDumps;
    QList<Storage> m_storage;
    QList<Board> m_boards;
    QString m_error;
};
