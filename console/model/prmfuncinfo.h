#pragma once
// Special parameter functions: rules run after every parameter write that keep related
// parameters of the parts consistent. Each function has a type and two parallel address lists,
// one entry per part. Type 100, the arpeggio switch check, is the one that acts: among the
// parts whose switch has bit 1 set, those whose value differs from the edited part's lose the
// bit, and their switch addresses are queued as changed.

#include "copyprminfo.h"

#include <QList>
#include <QString>

#include <cstdint>

class CIniFileJob;
class CMidiFormat;
class CPrmCtrl;

struct SPECIAL_PRM_DATA {
    int32_t type = 0;
    QList<PRM_ADDRESS> first;  // the switches
    QList<PRM_ADDRESS> second; // the compared values
};

class CSpecialPrmInfo {
public:
    static constexpr int kArpSwitchCheck = 100;
    // Counts read from the file are refused above these.
    static constexpr int kMaxParts = 256;
    static constexpr int kMaxCount = 0x7FFF;

    CSpecialPrmInfo() = default;
    virtual ~CSpecialPrmInfo();
    CSpecialPrmInfo(const CSpecialPrmInfo&) = delete;
    CSpecialPrmInfo& operator=(const CSpecialPrmInfo&) = delete;

    CSpecialPrmInfo* InitSet(CMidiFormat* formats, CPrmCtrl* controller);
    // False only when the file cannot be read; malformed function sections add nothing.
    bool MakeList(QString path);
    void ReadParamList(QString path, QString section);
    void SetRepeatAddress(int count, int length, const unsigned char* firstStep,
                          const unsigned char* secondStep, SPECIAL_PRM_DATA& function) const;

    // Runs the first function with an entry at `address`; the controller ignores the result.
    bool CheckSpParam(int type, const unsigned char* address, int length);
    bool CheckSpParam(SPECIAL_PRM_DATA& function, int list, int part, int length);
    bool CheckArpSw(SPECIAL_PRM_DATA& function, int list, int part, int length);

    void AddAddress(int length, unsigned char* address, const unsigned char* step) const;
    void DeleteList();

    int GetFunctionNum() const { return static_cast<int>(m_functions.size()); }
    const SPECIAL_PRM_DATA& GetFunction(int i) const { return m_functions.at(i); }

private:
    bool ReadFunction(CIniFileJob& job, const QByteArray& section, SPECIAL_PRM_DATA& function);
    // The first data byte of `address`; false when it cannot be read.
    bool FirstByte(PRM_ADDRESS& address, unsigned char*& byte);

    CMidiFormat* m_formats = nullptr;
    CPrmCtrl* m_controller = nullptr;
    QString m_path;
    QList<SPECIAL_PRM_DATA> m_functions;
};
