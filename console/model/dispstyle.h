#pragma once
// Display styles: the text a parameter's value shows. Numbers below 100 are built-in numeric
// styles, 100 + i is string table i of the main definition's [DispStyleList], 500 + j is table j
// of the selected expansion board. Values come in the data form: big-endian, the parameter's size.
// Filled once while the model is built, read-only afterwards from any thread.

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

class CEditorBlk;
class CIniFileJob;
class CPlugInBoardBlk;

// One string table.
struct DSOBJ {
    char* name = nullptr;                  // copy of the sub-section name; null for an empty table
    uint8_t szPrm = 0;                     // key bytes compared (the value's last); 0: all of them
    QMap<QString, QString>* map = nullptr; // key (hexadecimal, two digits a byte) -> display text
};

// What the style lists take of one loaded expansion board, in board order.
struct STYLEBOARD {
    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t productNo = 0;
    QString name;
    QString voiceFile;
};

class CDispStyle {
public:
    CDispStyle() = default;
    ~CDispStyle();
    CDispStyle(const CDispStyle&) = delete;
    CDispStyle& operator=(const CDispStyle&) = delete;

    // False when the style has no text for the value; `text` is then left as DispStyleUser says.
    // `blocks` (may be null) leads to the expansion boards for styles from 500 up.
    bool GetDispStyle(int16_t style, const uint8_t* value, uint8_t length, QString& text,
                      CEditorBlk* blocks) const;
    // Built-in styles; a style without text leaves `text` unchanged.
    bool DispStyleSys(int16_t style, const uint8_t* value, uint8_t length, QString& text) const;
    // String tables. While the key is built `text` takes each byte's two lower-case digits, so a
    // value missing from its table leaves the last byte's digits there.
    bool DispStyleUser(int16_t style, const uint8_t* value, uint8_t length, QString& text,
                       CEditorBlk* blocks) const;

    // Reads [DispStyleList] of the main definition file; the tables "PlugInBoardName" and
    // "PlugInVoiceFileName" get one entry per loaded board. A rebuild replaces what was read.
    bool MakeList(QString path, CPlugInBoardBlk* boards);
    void DeleteList();

    // Big-endian value of the first min(length, 4) bytes.
    static int32_t BYTEToDWORD(const uint8_t* bytes, uint8_t length);

    // Read by the controller.
    int GetTableNum() const { return static_cast<int>(m_tables.size()); }
    const DSOBJ* GetTable(int table) const;
    // Position of the last board table in [DispStyleList]; -1 while there is none.
    int GetBoardTableIndex() const { return m_boardTable; }

    // Reads the [DispStyleList] of `job`'s file into `tables` (appended). Sub-sections are the
    // first of their name after the section `parent`, or in the whole file when it is null.
    // `boards` extends the board tables; `boardTable` (may be null) receives the last one's
    // position. On failure the tables read so far stay in `tables` for FreeTables.
    static bool ReadTables(CIniFileJob& job, const char* parent, QList<DSOBJ>& tables,
                           const QList<STYLEBOARD>& boards, int* boardTable);
    // Frees the names and maps of `tables` and empties the list.
    static void FreeTables(QList<DSOBJ>& tables);
    // The loaded boards of `boards` (may be null: none).
    static QList<STYLEBOARD> LoadedBoards(const CPlugInBoardBlk* boards);

private:
    static bool ReadTable(CIniFileJob& job, const QByteArray& name, DSOBJ& table,
                          const QList<STYLEBOARD>& boards, bool& boardTable);
    bool BoardTable(int table, CEditorBlk* blocks, DSOBJ& out) const;

    QList<DSOBJ> m_tables;
    QString m_path;
    int m_boardTable = -1;
};
