/*
 * Turns the bytes of a parameter value into display text, by arithmetic or by looking up their
 * hexadecimal form in a string table. GetDispStyle picks the route from the style number. MakeList
 * fills the tables through ReadTables and ReadTable, and has to run before string styles can give
 * text. The DSOBJ records hold raw pointers and are copied as they are, so a table's name and map
 * belong to the list it was read into and are released once, by FreeTables.
 */
#include "dispstyle.h"

#include "deflist.h"
#include "editorblk.h"
#include "inifilejob.h"
#include "mem.h"
#include "pluginboardblk.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int kFirstTableStyle = 100;
constexpr int kFirstBoardStyle = 500;

// Styles whose text is factor * v + offset, in 32-bit arithmetic (wrapping).
struct LinearStyle {
    int16_t style;
    int32_t factor;
    int32_t offset;
};

// Style 11 with v = 100 gives 3 * 100 - 192 = 108. Style 32 has no row, so it yields no text.
constexpr LinearStyle kLinearStyles[] = {
    {8, 1, -64},       {9, 1, -128},      {10, 1, -256},     {11, 3, -192},
    {12, 1, -100},     {13, 1, -200},     {14, 2, 0},        {15, 3, 0},
    {16, 1, 64},       {17, 1, 128},      {18, 1, 256},      {19, 3, 192},
    {20, 1, 100},      {21, 1, 200},      {22, 1, 1},        {23, -1, 0},
    {24, 1, -512},     {25, 1, -1024},    {26, 1, -2048},    {27, 1, -4096},
    {28, 1, -8192},    {29, 1, -16384},   {30, 1, -32768},   {31, 1, -65536},
    {33, 1, -262144},  {34, 1, -524288},  {35, 1, -1048576}, {36, 10, 0},
    {37, 100, 0},
};

const LinearStyle* findLinear(int16_t style)
{
    const auto it = std::find_if(std::begin(kLinearStyles), std::end(kLinearStyles),
                                 [style](const LinearStyle& s) { return s.style == style; });
    return it == std::end(kLinearStyles) ? nullptr : it;
}

// Byte i of the value; bytes past its length read as 0.
int byteAt(const uint8_t* value, uint8_t length, int i)
{
    return i < length ? value[i] : 0;
}

// Board tables list the boards instead of the file's entries after entry 0.
bool isBoardTable(const QByteArray& name)
{
    return name == "PlugInBoardName" || name == "PlugInVoiceFileName";
}

} // namespace

CDispStyle::~CDispStyle()
{
    DeleteList();
}

void CDispStyle::DeleteList()
{
    FreeTables(m_tables);
    // The old position would point into an emptied list.
    m_boardTable = -1;
}

void CDispStyle::FreeTables(QList<DSOBJ>& tables)
{
    for (DSOBJ& table : tables) {
        // A table whose reading failed before its map was made still holds a null map, which
        // delete accepts.
        delete table.map;
        CMem().DeleteChar(table.name);
    }
    tables.clear();
}

const DSOBJ* CDispStyle::GetTable(int table) const
{
    return table >= 0 && table < m_tables.size() ? &m_tables.at(table) : nullptr;
}

int32_t CDispStyle::BYTEToDWORD(const uint8_t* bytes, uint8_t length)
{
    // Unsigned, so that the shifts cannot overflow. The bytes 12 34 (hexadecimal) give 4660, and
    // FF FF FF FF gives -1 after the final cast.
    uint32_t value = 0;
    for (int i = 0; i < std::min<int>(length, 4); ++i)
        value = value << 8 | bytes[i];
    return static_cast<int32_t>(value);
}

bool CDispStyle::GetDispStyle(int16_t style, const uint8_t* value, uint8_t length, QString& text,
                              CEditorBlk* blocks) const
{
    return style >= kFirstTableStyle ? DispStyleUser(style, value, length, text, blocks)
                                     : DispStyleSys(style, value, length, text);
}

bool CDispStyle::DispStyleSys(int16_t style, const uint8_t* value, uint8_t length,
                              QString& text) const
{
    const int d0 = byteAt(value, length, 0);
    const int d1 = byteAt(value, length, 1);
    const int32_t v = BYTEToDWORD(value, length);
    switch (style) {
    case 1: {
        // Four nibbles around 1024, shown without a sign.
        const int r = ((d0 * 16 + d1) * 16 + byteAt(value, length, 2)) * 16
            + byteAt(value, length, 3);
        // The bytes 00 04 00 0A give r = 1034 and the text "10"; 00 03 0F 06 gives r = 1014 and
        // also "10".
        text = QString::number(r < 1024 ? 1024 - r : r - 1024);
        return true;
    }
    case 2: {
        const int r = d0 * 16 + d1;
        text = QString::number(r < 128 ? 128 - r : r - 128);
        return true;
    }
    case 3:
        // Counts from one in a field of three columns: byte 0 shows as "1" after two blanks.
        text = QStringLiteral("%1").arg(d0 + 1, 3);
        return true;
    case 4:
    case 5:
        text = QStringLiteral("%1").arg(d0, 3);
        return true;
    case 6:
        // The value 125 shows as 12.5. The unsigned cast keeps a four-byte value with its top bit
        // set positive.
        text = QString::number(static_cast<float>(static_cast<uint32_t>(v)) / 10.0f, 'f', 1);
        return true;
    case 7:
        text = QString::number(static_cast<float>(static_cast<uint32_t>(v)) / 100.0f, 'f', 2);
        return true;
    default:
        break;
    }
    const LinearStyle* linear = findLinear(style);
    if (!linear)
        return false;
    // Unsigned arithmetic makes the wrap well defined. Style 23 with v = 5 multiplies by FFFFFFFF
    // and gets FFFFFFFB, which is shown as -5.
    const uint32_t result = static_cast<uint32_t>(linear->factor) * static_cast<uint32_t>(v)
        + static_cast<uint32_t>(linear->offset);
    text = QString::number(static_cast<int32_t>(result));
    return true;
}

bool CDispStyle::BoardTable(int table, CEditorBlk* blocks, DSOBJ& out) const
{
    const CPlugInBoardBlk* boards = blocks ? blocks->GetPlugInBoardBlk() : nullptr;
    return boards && table >= 0 && boards->GetPlugInBoardDispStyle(table, out);
}

bool CDispStyle::DispStyleUser(int16_t style, const uint8_t* value, uint8_t length,
                               QString& text, CEditorBlk* blocks) const
{
    // Main tables are tried first, so style 500 means main table 400 if the file has that many,
    // and board table 0 otherwise.
    const int i = style - kFirstTableStyle;
    DSOBJ table;
    if (i >= 0 && i < m_tables.size())
        table = m_tables.at(i);
    else if (style < kFirstBoardStyle || !BoardTable(style - kFirstBoardStyle, blocks, table))
        return false;

    QString key;
    for (int b = 0; b < length; ++b) {
        text = QStringLiteral("%1").arg(value[b], 2, 16, QLatin1Char('0'));
        key += text;
    }
    key = key.toUpper();
    // With szPrm = 1 the value 01 7F, whose full key is "017F", is looked up as "7F".
    if (table.szPrm != 0)
        key = key.right(2 * table.szPrm);

    if (!table.map)
        return false;
    const auto found = table.map->constFind(key);
    if (found == table.map->constEnd())
        return false;
    text = *found;
    return true;
}

QList<STYLEBOARD> CDispStyle::LoadedBoards(const CPlugInBoardBlk* boards)
{
    QList<STYLEBOARD> loaded;
    // A null `boards` ends the loop at once. Boards without data are skipped, so a position in the
    // result need not equal the board number.
    for (int b = 0; boards && b < boards->GetPlugInBoardNum(); ++b) {
        const PLUGIN_BOARD_DATA* data = boards->GetPlugInBoardData(b);
        if (data)
            loaded.append({data->msb, data->lsb, data->productNo, data->name, data->voiceFile});
    }
    return loaded;
}

bool CDispStyle::MakeList(QString path, CPlugInBoardBlk* boards)
{
    // The old tables go before the file is opened, so a failed rebuild does not bring them back.
    DeleteList();
    m_path = path;
    CIniFileJob job(path);
    return job.Opened()
        && ReadTables(job, "DispStyleList", m_tables, LoadedBoards(boards), &m_boardTable);
}

bool CDispStyle::ReadTables(CIniFileJob& job, const char* parent, QList<DSOBJ>& tables,
                            const QList<STYLEBOARD>& boards, int* boardTable)
{
    return DefList::ReadNamedSubSections(job, "DispStyleList", parent, [&](const QByteArray& name) {
        // Appended before it is read: if ReadTable fails half-way, what it allocated is already in
        // the list for FreeTables.
        tables.append(DSOBJ{});
        bool isBoard = false;
        if (!ReadTable(job, name, tables.last(), boards, isBoard))
            return false;
        if (isBoard && boardTable)
            *boardTable = static_cast<int>(tables.size()) - 1;
        return true;
    });
}

// Entry lines hold the key and the text; in a board table only entry 0 comes from the file and
// one entry per board follows, keyed by MSB, LSB and product number (two blank-padded columns
// each).
bool CDispStyle::ReadTable(CIniFileJob& job, const QByteArray& name, DSOBJ& table,
                           const QList<STYLEBOARD>& boards, bool& boardTable)
{
    int szPrm = 0;
    int count = 0;
    if (!job.GetItem("szPrm", szPrm) || !DefList::ReadSize(job, count) || szPrm < 0
        || szPrm > UINT8_MAX)
        return false;
    // Made before the early return below, so an empty table has a map too and a lookup in it
    // simply finds nothing.
    table.map = new QMap<QString, QString>;
    boardTable = isBoardTable(name);
    if (count == 0 && (!boardTable || boards.isEmpty()))
        return true;
    if (!CMem().NewSetChar(name.constData(), &table.name, static_cast<int>(name.size()) + 1))
        return false;
    table.szPrm = static_cast<uint8_t>(szPrm);

    char line[CIniFileJob::kValueSize];
    // A board table asks for entry 0 whatever its count says; with boards loaded, a count of 0
    // still needs the key "0".
    for (int j = 0; j < (boardTable ? 1 : count); ++j) {
        if (!DefList::ReadLine(job, j, line))
            return false;
        QString key;
        QString text;
        job.Get1stStrToken(line, DefList::kDelimiters, key);
        job.Get2ndStrToken(text);
        // Tables are written in key order: the end is the place to try first.
        table.map->insert(table.map->cend(), key, text);
    }
    if (!boardTable)
        return true;
    const bool voiceFiles = name == "PlugInVoiceFileName";
    // Board entries come after entry 0, and a repeated key replaces the earlier text.
    for (const STYLEBOARD& board : boards) {
        table.map->insert(
            QStringLiteral("%1%2%3").arg(board.msb, 2).arg(board.lsb, 2).arg(board.productNo, 2),
            voiceFiles ? board.voiceFile : board.name);
    }
    return true;
}
