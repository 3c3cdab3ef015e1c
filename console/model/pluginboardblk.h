#pragma once
// Expansion boards: one record per board file of the definition folder's "PlugIn" sub-folder
// (its identity, blocks, display-style tables, assign styles and voice names), and the board
// that is selected. Built once per model build, read-only afterwards except for the selection
// and the blocks' data images; callers serialise access to the model.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

#include "asgnstyle.h"
#include "blkrecords.h"
#include "dispstyle.h"

class CEditorBlk;

// The voices of one bank LSB: exactly 128 names, index = program number.
struct PLUG_VOICE_LSB {
    uint32_t lsb = 0;
    QList<QString> names;
};

// The voices of one bank MSB; LSB entries in order of first appearance.
struct PLUG_VOICE_MSB {
    uint32_t msb = 0;
    QList<PLUG_VOICE_LSB> lsbs;
};

struct PLUGIN_BOARD_DATA {
    QString name;
    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t productNo = 0;
    QString path;       // the board file
    QString voiceFile;  // a plain file name in the board folder
    // Buffers inside blocks, tables and lists are owned here and freed by
    // CPlugInBoardBlk::DeleteList.
    QList<BLK> blocks;
    QList<DSOBJ> dispStyles;
    QList<AS_INFO> asgnStyles;
    QList<AS_DATA> asgnData;
    QList<PLUG_VOICE_MSB> voices;

    // MSB << 16 | LSB << 8 | product number.
    int Identity() const { return msb << 16 | lsb << 8 | productNo; }
};

// One board block's edit data as a project keeps it: named by its board (name and identity) and
// its own name, so that it lands on that board's block whatever the board list's order.
struct BOARD_BLOCK_RECORD {
    // The identity of blocks that name no board: an earlier project's blocks, joined in the
    // board order of the installation that wrote them. No board has it (identities are 24 bits).
    static constexpr uint32_t kNoBoard = 0xFFFFFFFFu;

    QString board;
    uint32_t identity = kNoBoard;
    QString block;
    QByteArray data;
};

struct PLUGIN_BOARD_INFO {
    QString name;
    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t productNo = 0;
    QString path;
    QString voiceFile;
};

class CPlugInBoardBlk {
public:
    CPlugInBoardBlk() = default;
    virtual ~CPlugInBoardBlk();
    CPlugInBoardBlk(const CPlugInBoardBlk&) = delete;
    CPlugInBoardBlk& operator=(const CPlugInBoardBlk&) = delete;

    // `folder` is the definition folder and ends in "/". Boards that fail to read are left out;
    // always true.
    bool MakeList(QString folder, CEditorBlk* blocks);
    bool ReadPlugBoardData(QString path, PLUGIN_BOARD_DATA* board);
    bool ReadPlugInBlk(QString path, PLUGIN_BOARD_DATA* board);
    bool ReadDispStyle(QString path, PLUGIN_BOARD_DATA* board);
    bool ReadAssignStyle(QString path, PLUGIN_BOARD_DATA* board);
    bool ReadVoiceList(QString path, PLUGIN_BOARD_DATA* board);
    bool LoadVoiceSection(QString path, PLUG_VOICE_MSB& msb, QString section, int low, int high);

    void DeleteList();
    void DeleteList(QList<BLK>* blocks);
    void DeleteList(QList<DSOBJ>* styles);
    void DeleteList(QList<AS_DATA>* data);
    void DeleteList(QList<AS_INFO>* styles);

    // Selection: -1 none. Only the controller selects.
    int GetSelectedPlugInBoardNo() const { return m_selected; }
    void SetSelectedPlugInBoardNo(int board) { m_selected = board; }
    // While a board is selected, replaces `block` by that board's first block of the same name.
    void CheckPlugInBoardBlk(BLK& block) const;
    // Display-style table `table` of the selected board.
    bool GetPlugInBoardDispStyle(int table, DSOBJ& style) const;
    QList<BLK>* GetPlugInBoardBlkList();
    QList<DSOBJ>* GetPlugInBoardDispStyleList();
    QList<AS_INFO>* GetPlugInBoardAssignStyleList();
    QList<AS_DATA>* GetPlugInBoardAssignDataList();

    // Board list, 0-based.
    int GetPlugInBoardNum() const { return static_cast<int>(m_boards.size()); }
    PLUGIN_BOARD_DATA* GetPlugInBoardData(int board) const;
    QList<BLK>* GetPlugInBoardBlk(int board) const;
    bool GetPlugInBoardInfo(int board, PLUGIN_BOARD_INFO* info) const;
    // 1 + position of the first board of that identity; 0 when none.
    int boardIdentifier2RTIdx(int identity) const;

    // The edit data of every block of every board, end to end (boards in list order).
    int GetTotalBlkSize() const;
    bool cacheEditBuffer(QByteArray* array) const;
    bool restoreEditBuffer(const QByteArray* array);
    // The same edit data as records, one a block: `joined` (in cacheEditBuffer's form) cut at
    // the blocks, then the records this installation could not place, as they came.
    QList<BOARD_BLOCK_RECORD> NamedBlocks(const QByteArray& joined) const;
    // `joined` (in cacheEditBuffer's form) with each record copied over the block of its board
    // and name, where the sizes agree; a block takes the first record that names it. The others
    // go to `unplaced`.
    QByteArray PlacedBlocks(const QList<BOARD_BLOCK_RECORD>& records, QByteArray joined,
                            QList<BOARD_BLOCK_RECORD>& unplaced) const;
    // Records that name a board or block this installation lacks, or fit it no more: kept with
    // the boards' edit data until that is replaced (InitPlugInBoardData, a project loaded), so
    // that the next project saved holds them again.
    const QList<BOARD_BLOCK_RECORD>& UnplacedBlocks() const { return m_unplaced; }
    void SetUnplacedBlocks(const QList<BOARD_BLOCK_RECORD>& records) { m_unplaced = records; }

    // Voice lookups: board is a list position, msb and lsb bank select values.
    int GetMSBCount(int board) const;
    int GetMSB(int board, int index) const;
    int GetMSBIndex(int board, int msb) const;
    int GetLSBCount(int board, int msb) const;
    int GetLSB(int board, int msb, int index) const;
    int GetLSBIndex(int board, int msb, int lsb) const;
    QString GetVoiceName(int board, int msb, int lsb, int program) const;

private:
    // Where each block of each board lies in cacheEditBuffer's form.
    struct BlockPlace {
        const PLUGIN_BOARD_DATA* board;
        QString block;
        qsizetype at;
        int size;
    };
    QList<BlockPlace> BlockPlaces() const;
    bool LoadVoiceSection(const QString& path, PLUG_VOICE_MSB& msb, const QString& section,
                          int low, int high, int depth, int& budget);
    void DeleteBoard(PLUGIN_BOARD_DATA* board);
    bool FitsMainBlock(const BLK& block) const;
    const PLUGIN_BOARD_DATA* SelectedBoard() const;
    const PLUG_VOICE_MSB* FindMSB(int board, int msb) const;

    int32_t m_selected = -1;
    CEditorBlk* m_blocks = nullptr; // not owned
    QList<PLUGIN_BOARD_DATA*> m_boards;
    QString m_folder;
    QList<BOARD_BLOCK_RECORD> m_unplaced;
};
