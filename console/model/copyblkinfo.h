#pragma once
// Copy-block rules, one record per section "PrmCopyInfo0", "PrmCopyInfo1", ...: where the parts'
// voice bank select and program number live, which voice blocks are copied into a part for each
// value of a trigger parameter, and how a voice-dependent memory is accounted. Also looks voices
// up in the preset bank list of the installation folder. Only the memory offset is used while
// the system runs; the rest serves a block copy that no component starts.

#include "copyprminfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

class CIniFileJob;
class CMidiFormat;
class CPrmCtrl;

// An address range: low, high, start and end addresses and a step.
struct COPY_BLKADRINFO {
    QByteArray low, high, start, end;
    int32_t step = 0;
};

// The blocks copied for one trigger value.
struct COPY_BLK_ADRS {
    int32_t trigger = 0;
    QList<PRM_ADDRESS> blocks;
};

struct COPY_BLK_INFO {
    // Bank address infos, in this order.
    enum { VoiceMsb, VoiceLsb, VoicePc, Trigger, BankAdrsInfoNum };

    std::array<uint8_t, 3> emptyVoice = {}; // bank MSB, bank LSB, program of an empty part
    std::array<COPY_BLKADRINFO, BankAdrsInfoNum> bankAdrsInfo;
    QList<COPY_BLK_ADRS> triggers;
    int32_t memoryMaxSize = 0; // 0: no memory accounting
    int32_t memoryOffsetSize = 0;
    COPY_BLKADRINFO memoryCheck; // per part: the part's memory use
    COPY_BLKADRINFO memoryAddress; // receives the total
    PRM_ADDRESS memoryBlock;
    bool paramUpdate = false;
};

struct BANK_DATA {
    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t program = 0;
    int32_t category = -1; // out
    int32_t voice = -1;    // out
};

struct VOICE_BANK_DATA {
    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t program = 0;
};

class CCopyBlkInfo {
public:
    // Counts read from the file are refused above this.
    static constexpr int kMaxCount = 1024;
    // Voices of one preset category.
    static constexpr int kMaxVoices = 0x7FFF;
    // Memory values are big-endian numbers of at most this many bytes.
    static constexpr int kMaxValueBytes = 4;

    CCopyBlkInfo() = default;
    virtual ~CCopyBlkInfo();
    CCopyBlkInfo(const CCopyBlkInfo&) = delete;
    CCopyBlkInfo& operator=(const CCopyBlkInfo&) = delete;

    CCopyBlkInfo* InitSet(CMidiFormat* formats, CPrmCtrl* controller);
    // Reads records until one is missing or malformed; always true.
    bool MakeList(QString path);
    bool ReadCopyBlkInfo(int n);
    void DeleteList();

    int GetCopyBlkInfoNum() const { return static_cast<int>(m_records.size()); }
    // Every accessor answers an empty value (0, false) for a record outside the list.
    int GetMemoryOffsetSize(int record) const;
    COPY_BLKADRINFO GetBankAdrsInfo(int record, int k) const;
    COPY_BLK_ADRS GetCopyBlkAdrs(int record, int i) const;
    int GetCopyBlkAdrsNum(int record) const;
    bool IsEmptyVoice(int record, VOICE_BANK_DATA voice) const;
    bool IsParamUpdate(int record) const;
    PRM_ADDRESS GetMemoryBlk(int record) const;
    bool IsMemoryFull(int record, int size) const;
    // Sum of the data-form memory use of every part but `skip`; `ok` false when the record
    // keeps no account or a part cannot be read.
    int GetMemorySize(int record, int skip, bool& ok) const;
    void SetMemorySize(int record, int unused, int value);
    // Finds the voice with data's bank MSB, LSB and program in folder + "PresetBankInfo.ini",
    // searching the categories of the controller's voice memory (0 .. categories - 1).
    bool GetBankData(QString folder, BANK_DATA& data) const;
    bool GetBankData(QString folder, BANK_DATA& data, int categories) const;
    int GetCnvData(int n, const unsigned char* data) const;
    void ConvIntToData(int n, int value, unsigned char* out) const;

private:
    const COPY_BLK_INFO* Record(int record) const;
    bool ReadRecord(CIniFileJob& job, COPY_BLK_INFO& record);
    bool ReadRange(CIniFileJob& job, const char* key, int length, COPY_BLKADRINFO& range,
                   bool& present);
    bool ReadBlockAddress(const char* line, CIniFileJob& job, PRM_ADDRESS& address);

    CMidiFormat* m_formats = nullptr;
    CPrmCtrl* m_controller = nullptr;
    QString m_path;
    QList<COPY_BLK_INFO> m_records;
};
