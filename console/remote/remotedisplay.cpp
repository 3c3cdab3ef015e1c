// The control-surface manager's display: two lines of 55 characters addressed by cells, the
// manager's images of both lines, the over-field counts by which a long value covers the cells
// after its own, and the display messages.
//
// Display message: F0 43 10 3E 0E 60, the display address, the characters, F7. A cell message
// for a cell other than 0 starts one address earlier with a space, so that the separating
// column before the cell is written too; a line message carries all 55 characters of a line.

#include "remotectrlmng.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned char kLcdHeader[] = {0xF0, 0x43, 0x10, 0x3E, 0x0E, 0x60};
constexpr int kHeaderSize = sizeof(kLcdHeader);
constexpr unsigned char kEox = 0xF7;
constexpr int kLine = CRemoteCtrlMng::kLcdLineLength;
constexpr int kCellColumns = 7;     // six characters and a separating column
// The widest value a message at a cell covers: seven cells.
constexpr int kMaxSpillCells = 7;
constexpr int kMaxSpillCharacters = kMaxSpillCells * kCellColumns - 1;

// Characters of an item `cells` cells wide.
int itemWidth(int cells)
{
    return cells * kCellColumns - 1;
}

// Writes `n` characters into a line at `column`, cut at the line's end.
void putText(char* line, int column, const unsigned char* chars, int n)
{
    if (column < 0 || column >= kLine)
        return;
    std::memcpy(line + column, chars, std::min(n, kLine - column));
}

} // namespace

uint8_t CRemoteCtrlMng::LcdAddr(int cell, bool upper) const
{
    const LCD_ADDR_LIST& entry = m_vLcdAddrList.at(cell);
    return upper ? entry.upperAddr : entry.lowerAddr;
}

std::array<char, CRemoteCtrlMng::kLcdLineLength>& CRemoteCtrlMng::LcdLine(bool upper)
{
    return upper ? m_szLcdUpper : m_szLcdLower;
}

// The column of the cell; a text of `length` characters that would run past the line's end
// column is moved left to end there.
int CRemoteCtrlMng::GetLcdAddrOffset(int cell, bool upper, int length) const
{
    const int cells = static_cast<int>(m_vLcdAddrList.size());
    if (cell < 0 || cell >= cells)
        return 0;
    const int base = LcdAddr(0, upper);
    int column = LcdAddr(cell, upper) - base;
    const int end = LcdAddr(cells - 1, upper) - base + kCellCharacters;
    if (column + length > end)
        column = end - length;
    return std::max(column, 0);
}

void CRemoteCtrlMng::SetLcdOverField(int cell, bool upper, int count)
{
    if (cell < 0 || cell >= m_vLcdAddrList.size())
        return;
    LCD_ADDR_LIST& entry = m_vLcdAddrList[cell];
    int32_t& field = upper ? entry.upperOverField : entry.lowerOverField;
    field = std::max(field, count);
}

int CRemoteCtrlMng::GetLcdOverField(int cell, bool upper) const
{
    if (cell < 0 || cell >= m_vLcdAddrList.size())
        return 0;
    const LCD_ADDR_LIST& entry = m_vLcdAddrList.at(cell);
    return upper ? entry.upperOverField : entry.lowerOverField;
}

void CRemoteCtrlMng::ClearLcdOverField()
{
    for (LCD_ADDR_LIST& cell : m_vLcdAddrList) {
        cell.upperOverField = 0;
        cell.lowerOverField = 0;
    }
}

// The cell message of `n` characters; the characters that would run past the line's end are
// not carried, so a message holds at most kMaxLcdMsgSize bytes. -1 when nothing is left.
int CRemoteCtrlMng::MakeCellMsg(unsigned char* buffer, int cell, bool upper,
                                const unsigned char* chars, int n) const
{
    const int column = GetLcdAddrOffset(cell, upper, 0);
    const int lead = cell == 0 ? 0 : 1;
    n = std::min({n, kLine - column, kLine - lead});
    if (n <= 0)
        return -1;
    unsigned char* out = std::copy(kLcdHeader, kLcdHeader + kHeaderSize, buffer);
    *out++ = static_cast<unsigned char>(LcdAddr(cell, upper) - lead);
    if (lead)
        *out++ = ' ';
    out = std::copy(chars, chars + n, out);
    *out++ = kEox;
    return static_cast<int>(out - buffer);
}

int CRemoteCtrlMng::MakeLcdMsg(unsigned char* buffer, int cell, bool upper,
                               const unsigned char* chars, int n)
{
    if (!buffer || !chars || n <= 0 || cell < 0 || cell >= m_vLcdAddrList.size())
        return -1;
    putText(LcdLine(upper).data(), GetLcdAddrOffset(cell, upper, 0), chars, n);
    return MakeCellMsg(buffer, cell, upper, chars, n);
}

int CRemoteCtrlMng::MakeLcdMsg(unsigned char* buffer, int cell, bool upper, bool clear,
                               const unsigned char* chars, int n)
{
    if (!buffer || !chars || n <= 0 || cell < 0 || cell >= m_vLcdAddrList.size())
        return -1;
    std::array<char, kLcdLineLength>& line = LcdLine(upper);
    if (clear)
        line.fill(' ');
    putText(line.data(), GetLcdAddrOffset(cell, upper, 0), chars, n);
    unsigned char* out = std::copy(kLcdHeader, kLcdHeader + kHeaderSize, buffer);
    *out++ = LcdAddr(0, upper);
    out = std::copy(line.cbegin(), line.cend(), out);
    *out++ = kEox;
    return static_cast<int>(out - buffer);
}

// A value text in an item of `width` cells. A text too long for its item covers the following
// cells and the cell remembers how many (until the next page draw), so that later values of the
// cell blank the same span; a text that would pass the last cell is moved left to end there.
int CRemoteCtrlMng::MakeLcdMsg(unsigned char* buffer, int cell, bool upper, QString text,
                               int width)
{
    // An item of no cells shows nothing (and spreads over nothing).
    if (width < 1)
        return -1;
    const QByteArray chars = text.toLatin1();
    const int length = static_cast<int>(chars.size());
    int cells = 0; // cells the text needs; 0 when it needs more than seven
    for (int k = 1; k <= kMaxSpillCells; ++k) {
        if (itemWidth(k) >= length) {
            cells = k;
            break;
        }
    }
    const int needed = cells ? itemWidth(cells) : kMaxSpillCharacters;
    int shown = itemWidth(width);
    if (shown < needed)
        SetLcdOverField(cell, upper, cells);

    int from = GetLcdAddrOffset(cell, upper, 0);
    const int textColumn = GetLcdAddrOffset(cell, upper, length);
    bool moved = false;
    if (textColumn < from) {
        SetLcdOverField(cell, upper, cells);
        moved = true;
    }
    const int cellCount = static_cast<int>(m_vLcdAddrList.size());
    const int covered = GetLcdOverField(cell, upper);
    if (covered != 0 && (cell == cellCount - 1 || cell + covered > cellCount))
        moved = true;
    if (covered != 0) {
        shown = itemWidth(covered);
        cells = covered;
    }
    int messageCell = cell;
    if (moved) {
        messageCell = cellCount - cells;
        from = GetLcdAddrOffset(messageCell, upper, 0);
    }

    std::array<unsigned char, kLcdLineLength> line;
    line.fill(' ');
    putText(reinterpret_cast<char*>(line.data()), textColumn,
            reinterpret_cast<const unsigned char*>(chars.constData()), length);
    if (from >= kLine)
        return -1;
    return MakeLcdMsg(buffer, messageCell, upper, line.data() + from, std::min(shown, kLine - from));
}
