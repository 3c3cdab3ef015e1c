#pragma once
// Copy-parameter rules: per part of the multi set-up, where its voice bank MSB, bank LSB and
// program number (the trigger) live; the voice banks with their voice-memory category and copy
// rule; per rule the parameters copied from a stored voice into a part, as source and
// destination addresses that step from part to part.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

class CIniFileJob;
class CMidiFormat;
class CPrmCtrl;

// One side of a parameter copy: a message type and an address of that type's length.
struct PRM_ADDRESS {
    int32_t midiType = 0;
    QByteArray adrs;
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(adrs.data()); }
};

struct BANK_INFO {
    uint8_t msb = 0;
    uint8_t lsb = 0;
    int32_t category = -1; // voice-memory category of the bank
    QString name;          // the copy rule's name
};

struct COPY_PRM_DATA {
    QString name;
    QByteArray srcStep;
    QByteArray dstStep;
    QList<PRM_ADDRESS> sources;
    QList<PRM_ADDRESS> destinations;
};

// The part addresses, one per part, all of one message type.
struct COPY_PRM_INFO {
    int32_t midiType = 0;
    QList<QByteArray> bankMsb;
    QList<QByteArray> bankLsb;
    QList<QByteArray> trigger;
};

// Addresses as big-endian numbers of `length` bytes.
namespace PrmAddress {
// address += step, from the last byte to the first with carry; a carry out of the first byte
// is dropped.
void Add(int length, unsigned char* address, const unsigned char* step);
// `length` bytes of the hexadecimal token `hex`; false for an unusable length or too few digits.
bool FromHex(const char* hex, int length, QByteArray& out);
// The first `length` bytes of `stored` equal `address`; false when `stored` is shorter.
bool Equal(const QByteArray& stored, const unsigned char* address, int length);
} // namespace PrmAddress

class CCopyPrmInfo {
public:
    // Counts read from the file are refused above these.
    static constexpr int kMaxParts = 256;
    static constexpr int kMaxCount = 0x7FFF;

    CCopyPrmInfo() = default;
    virtual ~CCopyPrmInfo();
    CCopyPrmInfo(const CCopyPrmInfo&) = delete;
    CCopyPrmInfo& operator=(const CCopyPrmInfo&) = delete;

    CCopyPrmInfo* InitSet(CMidiFormat* formats, CPrmCtrl* controller);
    // False only when the file cannot be read; a missing or malformed [PrmCopyInfo] leaves the
    // rules empty.
    bool MakeList(QString path);
    void ReadParamList(QString path, QString section);

    // The instrument part whose trigger address equals `address` over `length` bytes (its index
    // in the trigger list); -1 when none does.
    int CheckTriggerAddres(short type, const unsigned char* address, int length) const;
    // Null for a part outside the list.
    const unsigned char* GetBankMSB(int part) const;
    const unsigned char* GetBankLSB(int part) const;
    int GetCategoryNo(unsigned char msb, unsigned char lsb) const;
    int GetCopyParamInfoIndex(unsigned char msb, unsigned char lsb) const;
    // The rule's pairs stepped to `part`, appended to both lists; false for an unknown rule.
    bool GetPrmCopyAddress(int rule, int part, int length, QList<PRM_ADDRESS>* sources,
                           QList<PRM_ADDRESS>* destinations) const;
    // Bank i; outside the list a bank of category -1.
    BANK_INFO GetBankInfo(int i) const;
    int GetBankNum() const { return static_cast<int>(m_banks.size()); }
    int GetPartNum() const { return static_cast<int>(m_info.trigger.size()); }
    int GetCopyRuleNum() const { return static_cast<int>(m_rules.size()); }
    // Message type and trigger address of part `part` (null outside the list).
    int GetTriggerType() const { return m_info.midiType; }
    const unsigned char* GetTriggerAddress(int part) const;

    void SetAddress(int length, const char* text, int count, QList<QByteArray>* out,
                    const unsigned char* step) const;
    void AddAddress(int length, unsigned char* address, const unsigned char* step) const;
    // Frees the part addresses and the copy rules; the banks stay.
    void DeleteList();

private:
    bool ReadParts(CIniFileJob& job);
    bool ReadBanks(CIniFileJob& job, QList<QString>& names);
    bool ReadRule(CIniFileJob& job, const QString& name);

    CMidiFormat* m_formats = nullptr;
    CPrmCtrl* m_controller = nullptr;
    QString m_path;
    COPY_PRM_INFO m_info;
    QList<BANK_INFO> m_banks;
    QList<COPY_PRM_DATA> m_rules;
};
