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
    struct Block {
        QByteArray name;
        int type = 0;
        int sendType = 0;     // the MIDI type whose parameter-change form the block's writes use
        QByteArray first;     // the block's lowest address: a dump of the block carries this one
        QByteArray defaults;  // one byte per data byte of the block
    };
    struct Parameter {
        int block = -1;
        int offset = 0;       // first byte in the block's data
        int size = 0;
    };
    // One block of a voice: where its bytes lie in the voice's data.
    struct VoiceBlock {
        int type = 0;
        QByteArray address;
        int block = -1;
        int offset = 0;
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

    static constexpr char kMainFile[] = "VEKT5_7.tpm";

    // `folder` holds the main definition file. False, with the reason in Error(), when a section
    // the instrument needs is missing or malformed.
    bool Load(const QString& folder);
    QString Error() const { return m_error; }

    const CMidiFormat& Formats() const { return m_formats; }
    int AddressLength(int type) const;

    const QList<Block>& Blocks() const { return m_blocks; }
    // The block whose lowest address is `address`; -1 when none.
    int BlockStartingAt(int type, const QByteArray& address) const;
    // The parameter whose first byte has `address`; false when none.
    bool FindParameter(int type, const QByteArray& address, Parameter& out) const;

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

private:
    bool Fail(const QString& why);
    bool ReadBlocks(CIniFileJob& job);
    bool ReadBlock(CIniFileJob& job, const QByteArray& name);
    bool ReadLayouts(CIniFileJob& job);
    bool ReadBanks(CIniFileJob& job);
    bool ReadPatterns(CIniFileJob& job, const char* section, QList<Pattern>& out);
    bool ReadEditDumps(CIniFileJob& job);
    bool ReadStorage(CIniFileJob& job);
    // Appends the block whose first address is `address`; false when there is none.
    bool AppendBlock(int type, const QByteArray& address, VoiceLayout& layout);
    static QByteArray Key(int type, const QByteArray& address);

    CMidiFormat m_formats;
    QList<Block> m_blocks;
    QHash<QByteArray, int> m_blockStarts;
    QHash<QByteArray, Parameter> m_parameters;
    QList<VoiceLayout> m_layouts;
    QList<Bank> m_banks;
    QList<Pattern> m_headers;
    QList<Pattern> m_footers;
    QList<EditDump> m_editDumps;
    QList<Storage> m_storage;
    QString m_error;
};
