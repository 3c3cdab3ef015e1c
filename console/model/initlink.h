#pragma once
// Initialisation links: a written value selects an init-data set, whose items re-initialise the
// addresses of the link's address list (limits, styles, name and maybe a value).

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

class CEditorBlk;
class CIniFileJob;
class CMidiFormat;

struct INITLINK {
    int16_t adrsList = 0; // index into the init-address lists
    int16_t dataMap = 0;  // index into the init-data maps
};

// One dependent address: for a written address A it is, byte by byte, (A & mask) | pattern.
struct INITADRS_DATA {
    int16_t midiType = 0;
    uint8_t* pattern = nullptr; // address length of midiType
    uint8_t* mask = nullptr;
};

// One init-address list (owned by CinitLink; copies share it).
struct INITADRS {
    QList<INITADRS_DATA>* data = nullptr;
};

// The initialisation of one dependent address. Limits and default hold `size` bytes.
struct INITDATAITEM {
    uint8_t size = 0;
    int16_t asgnStyle = 0;
    int16_t dispStyle = 0;
    QString name;
    uint8_t* min = nullptr;
    uint8_t* max = nullptr;
    uint8_t* def = nullptr; // first byte 0xFF: no value
};

// One init-data set (owned by CinitLink; copies share the items).
struct INITDATA {
    bool send = false;
    QList<INITDATAITEM>* items = nullptr;
};

class CinitLink {
public:
    CinitLink() = default;
    virtual ~CinitLink();
    CinitLink(const CinitLink&) = delete;
    CinitLink& operator=(const CinitLink&) = delete;

    // Reads [InitLinkList], [Init adrs], [Init data] and [InitDataMapList]; all are required.
    // A rebuild replaces what an earlier call read.
    bool MakeList(QString path, CMidiFormat* formats);

    bool GetLink(const CEditorBlk* store, short type, const unsigned char* address,
                 const unsigned char* data, unsigned char size, short link, INITADRS& addresses,
                 INITDATA& set) const;
    bool GetInitAdrs(int index, INITADRS& out) const;
    bool GetInitData(short index, INITDATA& out) const;
    // The set number that map `map` gives for the value's text (two upper-case hex digits per
    // byte).
    bool GetInitDataLinkNum(const unsigned char* data, unsigned char n, int map, short& set) const;

    int GetLinkNum() const { return static_cast<int>(m_links.size()); }

    void DeleteLinkList();
    void DeleteInitAdrsList();
    void DeleteInitDataList();
    void DeleteInitDataMapList();

private:
    bool MakeLinkList(CIniFileJob& job);
    bool MakeInitAdrsList(CIniFileJob& job);
    bool MakeInitDataList(CIniFileJob& job);
    bool MakeInitDataMapList(CIniFileJob& job);
    bool ReadInitAdrs(CIniFileJob& job, QList<INITADRS_DATA>& list);
    bool ReadInitData(CIniFileJob& job, INITDATA& set);

    QString m_path;
    CMidiFormat* m_formats = nullptr;
    QList<INITLINK> m_links;
    QList<INITADRS> m_adrsLists;
    QList<INITDATA> m_dataSets;
    QList<QMap<QString, short>> m_maps;
};
