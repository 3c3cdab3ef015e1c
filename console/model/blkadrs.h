#pragma once
// Bank block addresses: per bank, the addresses (with their MIDI types) of the blocks that make
// up one voice of that bank, in the order of the voice's bytes.

#include <QList>
#include <QString>

#include <cstdint>

class CIniFileJob;
class CMidiFormat;

struct LIBVCEDATA_ADRS {
    uint8_t* adrs = nullptr; // address length of its MIDI type; owned by CBlkAdrs
    int32_t midiType = 0;
};

// One bank: its block addresses.
using LIBVCEDATA = QList<LIBVCEDATA_ADRS>;

class CBlkAdrs {
public:
    CBlkAdrs() = default;
    ~CBlkAdrs();
    CBlkAdrs(const CBlkAdrs&) = delete;
    CBlkAdrs& operator=(const CBlkAdrs&) = delete;

    void InitSet(CMidiFormat* formats);
    // Reads [bank_block_adrs_list]; a rebuild replaces what an earlier call read.
    bool MakeList(QString path);
    void DeleteList();

    // 0 for a bank outside the list.
    int GetBlkAdrsSize(int bank) const;
    // Out of range: no address and MIDI type -1.
    LIBVCEDATA_ADRS GetVceDataFileBlk(int bank, int n) const;
    // The number of banks read.
    int GetBankSize() const { return static_cast<int>(m_banks.size()); }

private:
    bool ReadBank(CIniFileJob& job, LIBVCEDATA& addresses);

    QList<LIBVCEDATA> m_banks;
    QString m_path;
    CMidiFormat* m_formats = nullptr;
};
