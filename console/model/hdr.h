#pragma once
// Library header templates: per voice kind, the items that describe a stored voice (its name and
// the parameters shown in the voice library's listings).

#include <QList>
#include <QString>

#include <cstdint>

class CIniFileJob;

struct LIBHDRDATA {
    bool nameFlag = false;      // the item is the voice name
    int16_t adrsLen = 0;        // length of both addresses
    int16_t midiType = 0;
    uint8_t* adrs = nullptr;    // where the item lies in a voice; adrsLen bytes, owned by CHdr
    uint8_t* adrs2 = nullptr;
    int16_t dataLen = 0;        // bytes of the item; for the name, its characters
    int16_t dispStyle = 0;
    char* name = nullptr;       // owned by CHdr
};

// One template: the items of one voice kind.
using LIBHDRINFO = QList<LIBHDRDATA>;

class CHdr {
public:
    CHdr() = default;
    ~CHdr();
    CHdr(const CHdr&) = delete;
    CHdr& operator=(const CHdr&) = delete;

    // Reads [LibHdrTplList]; a rebuild replaces what an earlier call read.
    bool MakeList(QString path);
    void DeleteList();

    // 0 for an index outside the templates: a kind without a template shows no items.
    int GetHdrNum(int index) const;
    // A copy sharing the owned addresses and name; an empty item when out of range.
    LIBHDRDATA GetHdrData(int index, int item) const;

private:
    bool ReadTemplate(CIniFileJob& job, LIBHDRINFO& items);
    static bool ReadItem(CIniFileJob& job, const char* line, LIBHDRDATA& item);
    static void FreeItem(LIBHDRDATA& item);

    QList<LIBHDRINFO> m_templates;
    QString m_path;
};
