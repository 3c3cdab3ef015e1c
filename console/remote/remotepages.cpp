// The control-surface manager's display pages and window tree: the page of the current window,
// value and fader displays, the route through the window tree and paging along it.
//
// A route holds one byte per level of the tree, each the index of an entry on that level, ended
// by kRouteEnd. Its bytes are read as signed numbers, so the end mark (and any byte from 0x80
// on) is never an index; a route without an end mark within its kRouteSize bytes has no depth
// and leads nowhere.

#include "remotectrlmng.h"

#include <QByteArray>
#include <QDebug>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

int routeIndex(unsigned char byte)
{
    return static_cast<int8_t>(byte);
}

// The number of bytes before the end mark; -1 without one.
int routeDepth(const unsigned char* route)
{
    for (int i = 0; i < kRouteSize; ++i) {
        if (route[i] == kRouteEnd)
            return i;
    }
    return -1;
}

enum class TreeLookup { Window, CategorySize, DispShift };

// Follows `route` (at most `length` bytes of it) down from `list`. A window is found only at a
// leaf (bytes after it are not read); a category size and a shift number belong to the node at
// which the route ends.
bool searchTree(const QList<windowTreeStruct>* list, const unsigned char* route, int length,
                TreeLookup what, int& out)
{
    for (int i = 0; list && route && i < length; ++i) {
        const int index = routeIndex(route[i]);
        if (index < 0 || index >= list->size())
            return false;
        const windowTreeStruct& node = list->at(index);
        const bool leaf = node.children.isEmpty();
        const bool ends = i + 1 < length && route[i + 1] == kRouteEnd;
        switch (what) {
        case TreeLookup::Window:
            if (leaf && node.windowNo != -1) {
                out = node.windowNo;
                return true;
            }
            break;
        case TreeLookup::CategorySize:
            if (leaf)
                return false;
            if (ends) {
                out = static_cast<int>(node.children.size());
                return true;
            }
            break;
        case TreeLookup::DispShift:
            if (leaf || ends) {
                out = node.dispShiftNum;
                return true;
            }
            break;
        }
        list = &node.children;
    }
    return false;
}

// A search below the top level reads the bytes of a route after its first one.
constexpr int kRouteRest = kRouteSize - 1;

using Route = std::array<unsigned char, kRouteSize>;

// `route` cut before byte `level`: its first `level` bytes, then the end mark.
Route cutRoute(const Route& route, int level)
{
    Route out = route;
    out[level] = kRouteEnd;
    return out;
}

// The last index of a list of `size` entries; 0 for an empty list or none, so that a computed
// index never becomes the end mark or another negative byte.
int lastIndex(int size)
{
    return std::max(size - 1, 0);
}

// The page-shift key; the pages also read the selected-channel key (its LED) and the shift key.
constexpr int kPageShiftKey = 49;

const KEY_INFO& keyAt(const QList<KEY_INFO>& keys, int key)
{
    static const KEY_INFO none;
    return key < keys.size() ? keys.at(key) : none;
}

// A top-level entry is chosen by the selected-channel LED (0 off, 1 on) and by the selected
// part: any part, the master (part 8 without bank group), or part + 8 x bank group.
bool entryMatches(const TOP_WINDOW_TREE& entry, bool selectedCh, int selPart, int bankGroups)
{
    const bool ledMatches = (entry.selChState == 0 && !selectedCh)
        || (entry.selChState == 1 && selectedCh);
    if (!ledMatches)
        return false;
    if (entry.bankGroupNo == -1)
        return entry.partNo == -1 || (entry.partNo == 8 && selPart == 8 * bankGroups);
    return int64_t(entry.partNo) + 8 * int64_t(entry.bankGroupNo) == selPart;
}

// The window format `format` when it can hold a route; null otherwise.
WIND_FORM_INFO* formatAt(QList<WIND_FORM_INFO>& formats, int format)
{
    if (format < 0 || format >= formats.size() || formats.at(format).route.size() < kRouteSize)
        return nullptr;
    return &formats[format];
}

// Page buffers and the items written into them.
constexpr int kLine = CRemoteCtrlMng::kLcdLineLength;
using PageBuffer = std::array<unsigned char, kLine>;

// The characters of an item `cells` cells wide (a cell and its separating column each, but the
// last); never more than a line.
int itemWidth(int cells)
{
    return cells <= 0 ? 0 : static_cast<int>(std::min<int64_t>(7 * int64_t(cells) - 1, kLine));
}

// `text` at `column` of a page buffer, cut at the line's end.
void putText(unsigned char* page, int column, const QByteArray& text)
{
    if (column < 0 || column >= kLine)
        return;
    std::memcpy(page + column, text.constData(),
                std::min<size_t>(size_t(text.size()), size_t(kLine - column)));
}

// An item of `width` characters: blanked, then its text cut to the item.
void putItem(unsigned char* page, int column, int width, const QByteArray& text)
{
    putText(page, column, QByteArray(width, ' '));
    putText(page, column, text.left(width));
}

const unsigned char* chars(const QByteArray& text)
{
    return reinterpret_cast<const unsigned char*>(text.constData());
}

// A fader position 0-1023 as the surface shows it, 0-127.
QByteArray faderText(uint32_t position)
{
    return QByteArray::number((uint64_t(position) * 127 + 511) / 1023);
}

// The parameter of a form line, with `value`; its address stays the line's, so that a change
// reports the manager's own bytes.
template <typename Line>
_RCPARAM_INFO paramOf(Line& line, int32_t value = 0)
{
    _RCPARAM_INFO info;
    info.midiType = line.midiType;
    info.address = reinterpret_cast<unsigned char*>(line.address.data());
    info.specialCode = line.specialCode;
    info.value = value;
    return info;
}

LCD_STR_INFO& modeLines(FORM_PART_MIXER& form, int dispMode)
{
    return dispMode == 0 ? form.dispModeValue : form.dispModeName;
}

// The first line of a form that the knob turns; a part mixer's only among the lines of the
// display mode and bank group shown.
PARAM_STR_INFO* knobLine(FORM_MULTI_EDIT* form, int knob)
{
    if (!form || knob == -1)
        return nullptr;
    for (PARAM_STR_INFO& line : form->params) {
        if (line.knobNo == knob)
            return &line;
    }
    return nullptr;
}

VARIA_STR_INFO* knobLine(FORM_PART_MIXER* form, int knob, int dispMode, int bankGroup)
{
    if (!form || knob == -1)
        return nullptr;
    for (VARIA_STR_INFO& line : modeLines(*form, dispMode).variables) {
        if ((line.bankGroup == -1 || line.bankGroup == bankGroup) && line.knobNo == knob)
            return &line;
    }
    return nullptr;
}

// A knob's change (`value` steps) or reset of its line's parameter, shown in the line's field.
template <typename Line>
bool sendKnobLine(CRemoteCtrlMng& manager, Line* line, int32_t value, bool reset)
{
    if (!line)
        return false;
    _RCPARAM_INFO info = paramOf(*line, value);
    if (reset)
        manager.GetInitValueAndSendMsg(&info, line->lcdPos, line->cellWidth, line->dispStyleNo,
                                       line->bitMaskNo);
    else
        manager.ChangeValueAndSendMsg(&info, line->lcdPos, line->cellWidth, line->dispStyleNo,
                                      line->bitMaskNo);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Enter and leave messages of a window

bool CRemoteCtrlMng::SendWindowMsgs(int window, bool entering)
{
    if (window < 0 || window >= m_vWindowList.size())
        return false;
    const WINDOW_INFO& info = m_vWindowList.at(window);
    const CStrArray* messages = nullptr;
    if (info.formType == 0 && info.partMixer)
        messages = entering ? &info.partMixer->sendMsg1 : &info.partMixer->sendMsg2;
    else if (info.formType == 1 && info.multiEdit)
        messages = entering ? &info.multiEdit->sendMsg1 : &info.multiEdit->sendMsg2;
    if (messages) {
        for (int i = 0; i < messages->count(); ++i)
            SendMsg(messages->at(i));
    }
    return true;
}

bool CRemoteCtrlMng::SendMsgBeforeChange(int window)
{
    return SendWindowMsgs(window, true);
}

bool CRemoteCtrlMng::SendMsgAfterChange(int window)
{
    return SendWindowMsgs(window, false);
}

// ---------------------------------------------------------------------------------------------
// The window tree

const TOP_WINDOW_TREE* CRemoteCtrlMng::TopEntryOf(const unsigned char* route) const
{
    if (!route || routeDepth(route) < 1)
        return nullptr;
    const int index = TopIndex(route[0]);
    return index == -1 ? nullptr : &m_vWindowTree.at(index);
}

int CRemoteCtrlMng::TopIndex(unsigned char byte) const
{
    const int index = routeIndex(byte);
    return index >= 0 && index < m_vWindowTree.size() ? index : -1;
}

int CRemoteCtrlMng::GetWindowNumber(const unsigned char* route) const
{
    const TOP_WINDOW_TREE* top = TopEntryOf(route);
    if (!top)
        return -1;
    if (top->children.isEmpty())
        return top->windowNo;
    int window = -1;
    return SearchWindowNumber(&top->children, route + 1, window) ? window : -1;
}

int CRemoteCtrlMng::GetCategorySize(const unsigned char* route) const
{
    const TOP_WINDOW_TREE* top = TopEntryOf(route);
    if (!top || top->children.isEmpty())
        return -1;
    if (route[1] == kRouteEnd)
        return static_cast<int>(top->children.size());
    int size = -1;
    return SearchCategorySize(&top->children, route + 1, size) ? size : -1;
}

int CRemoteCtrlMng::GetDispShiftNumber(const unsigned char* route) const
{
    const TOP_WINDOW_TREE* top = TopEntryOf(route);
    if (!top || top->children.isEmpty())
        return -1;
    int shift = -1;
    return SearchDispShiftNumber(&top->children, route + 1, shift) ? shift : -1;
}

bool CRemoteCtrlMng::SearchWindowNumber(const QList<windowTreeStruct>* list,
                                        const unsigned char* route, int& out) const
{
    return searchTree(list, route, kRouteRest, TreeLookup::Window, out);
}

bool CRemoteCtrlMng::SearchCategorySize(const QList<windowTreeStruct>* list,
                                        const unsigned char* route, int& out) const
{
    return searchTree(list, route, kRouteRest, TreeLookup::CategorySize, out);
}

bool CRemoteCtrlMng::SearchDispShiftNumber(const QList<windowTreeStruct>* list,
                                           const unsigned char* route, int& out) const
{
    return searchTree(list, route, kRouteRest, TreeLookup::DispShift, out);
}

void CRemoteCtrlMng::TreeRouteRestore()
{
    CopyInitRoute();
}

int CRemoteCtrlMng::GetCurrentTreeSize() const
{
    return routeDepth(m_szTreeRoute.data());
}

// ---------------------------------------------------------------------------------------------
// Page text builders

QByteArray CRemoteCtrlMng::ParamItemText(_RCPARAM_INFO& info, ItemText what, int style,
                                         int mask, int width)
{
    QString text;
    info.valid = 0;
    bool read = false;
    if (what == ItemText::Name) {
        read = GetParamName(&info, text, 1);
    } else {
        read = GetParam(&info, text, what == ItemText::LongValue ? 1 : 0, kSourceCurrent);
        if (read && info.valid == 1)
            ApplyDisplayRule(&info, text, style, BitMaskAt(mask));
    }
    if (!read || info.valid != 1)
        return InvalidText(width);
    return text.toLatin1();
}

bool CRemoteCtrlMng::MakeParamNameLcdString(unsigned char* buffer, PARAM_STR_INFO* line)
{
    if (!buffer || !line)
        return false;
    const int width = itemWidth(line->cellWidth);
    QByteArray text = line->name;
    if (line->useOwnName != 1 || text.isEmpty()) {
        _RCPARAM_INFO info = paramOf(*line);
        text = ParamItemText(info, ItemText::Name, -1, -1, width);
    }
    putItem(buffer, GetLcdAddrOffset(line->lcdPos, true, 0), width, text);
    return true;
}

// The value stands under its name: its column comes from the upper line too.
bool CRemoteCtrlMng::MakeParamValueLcdString(unsigned char* buffer, PARAM_STR_INFO* line)
{
    if (!buffer || !line)
        return false;
    const int width = itemWidth(line->cellWidth);
    _RCPARAM_INFO info = paramOf(*line);
    const ItemText what = line->cellWidth == 1 ? ItemText::ShortValue : ItemText::LongValue;
    putItem(buffer, GetLcdAddrOffset(line->lcdPos, true, 0), width,
            ParamItemText(info, what, line->dispStyleNo, line->bitMaskNo, width));
    return true;
}

bool CRemoteCtrlMng::MakeVariaLowerLcdString(unsigned char* buffer, VARIA_STR_INFO* line)
{
    if (!buffer || !line)
        return false;
    if (line->bankGroup != -1 && line->bankGroup != m_nCurBankGroup)
        return true;
    const int width = itemWidth(line->cellWidth);
    QByteArray text = line->text;
    if (line->useOwnText != 1 || text.isEmpty()) {
        _RCPARAM_INFO info = paramOf(*line);
        const ItemText what = line->useOwnText == 1 ? ItemText::ShortValue : ItemText::LongValue;
        text = ParamItemText(info, what, line->dispStyleNo, line->bitMaskNo, width);
    }
    putItem(buffer, GetLcdAddrOffset(line->lcdPos, false, 0), width, text);
    return true;
}

bool CRemoteCtrlMng::MakeConstUpperLcdString(unsigned char* buffer, CONST_STR_INFO* line)
{
    if (!buffer || !line)
        return false;
    if (line->bankGroup != -1 && line->bankGroup != m_nCurBankGroup)
        return true;
    if (line->text.isEmpty())
        return false;
    putText(buffer, GetLcdAddrOffset(line->lcdPos, true, 0), line->text);
    return true;
}

bool CRemoteCtrlMng::MakeParamConstLcdString(unsigned char* buffer, FORM_MULTI_EDIT* form)
{
    if (!buffer || !form)
        return false;
    if (!form->constText.isEmpty())
        putText(buffer, GetLcdAddrOffset(form->constLcdPos, true, 0), form->constText.toLatin1());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pages and value displays

// The first builder that fails ends the page.
bool CRemoteCtrlMng::ComposePage(WINDOW_INFO& window, unsigned char* upper, unsigned char* lower)
{
    if (window.formType == 0 && window.partMixer) {
        LCD_STR_INFO& lines = modeLines(*window.partMixer, m_nDispMode);
        for (CONST_STR_INFO& line : lines.constants) {
            if (!MakeConstUpperLcdString(upper, &line))
                return false;
        }
        for (VARIA_STR_INFO& line : lines.variables) {
            if (!MakeVariaLowerLcdString(lower, &line))
                return false;
        }
        return true;
    }
    if (window.formType == 1 && window.multiEdit) {
        FORM_MULTI_EDIT& form = *window.multiEdit;
        if (m_nDispMode == 0) {
            for (PARAM_STR_INFO& line : form.params) {
                if (!MakeParamNameLcdString(upper, &line))
                    return false;
            }
            for (PARAM_STR_INFO& line : form.params) {
                if (!MakeParamValueLcdString(lower, &line))
                    return false;
            }
            return true;
        }
        if (!MakeParamConstLcdString(upper, &form))
            return false;
        for (PARAM_STR_INFO& line : form.params) {
            if (!MakeParamNameLcdString(lower, &line))
                return false;
        }
        return true;
    }
    return false;
}

bool CRemoteCtrlMng::SendPageLine(const unsigned char* page, bool upper)
{
    unsigned char message[kMaxLcdMsgSize];
    const int length = MakeLcdMsg(message, 0, upper, true, page, kLcdLineLength);
    if (length == -1)
        return false;
    SendLongMessage(reinterpret_cast<const char*>(message), length);
    return true;
}

bool CRemoteCtrlMng::MakeLcdString(int window)
{
    if (window < 0 || window >= m_vWindowList.size())
        return false;
    PageBuffer upper;
    PageBuffer lower;
    upper.fill(' ');
    lower.fill(' ');
    if (!ComposePage(m_vWindowList[window], upper.data(), lower.data()))
        return false;
    return SendPageLine(upper.data(), true) && SendPageLine(lower.data(), false);
}

bool CRemoteCtrlMng::RedrawLcdPage()
{
    const int window = GetWindowNumber(m_szTreeRoute.data());
    if (window == -1)
        return false;
    MakeLcdString(window);
    m_bDispFader = 0;
    ClearLcdOverField();
    return true;
}

// The current values in the lower line (a part mixer's value lines in either display mode);
// the page returns after the display time.
bool CRemoteCtrlMng::RefreshLcdValue()
{
    const int window = GetWindowNumber(m_szTreeRoute.data());
    if (window < 0 || window >= m_vWindowList.size())
        return false;
    WINDOW_INFO& info = m_vWindowList[window];
    PageBuffer lower;
    lower.fill(' ');
    if (info.formType == 0 && info.partMixer) {
        for (VARIA_STR_INFO& line : info.partMixer->dispModeValue.variables) {
            if (!MakeVariaLowerLcdString(lower.data(), &line))
                return false;
        }
    } else if (info.formType == 1 && info.multiEdit) {
        for (PARAM_STR_INFO& line : info.multiEdit->params) {
            if (!MakeParamValueLcdString(lower.data(), &line))
                return false;
        }
    } else {
        return false;
    }
    if (!SendPageLine(lower.data(), false))
        return false;
    StartRefreshTimer(kRefreshPage, -1);
    return true;
}

// The fader values of the current bank group's eight strips under "FADER".
void CRemoteCtrlMng::DisplayFaderValue()
{
    const qsizetype first = 8 * qsizetype(m_nCurBankGroup);
    if (first < 0 || first + 8 > m_vPartInfo.size())
        return;
    unsigned char lower[kMaxLcdMsgSize];
    int lowerLength = -1;
    for (int strip = 0; strip < 8; ++strip) {
        const QByteArray text = faderText(m_vPartInfo.at(first + strip).faderPos);
        lowerLength = MakeLcdMsg(lower, strip, false, strip == 0, chars(text),
                                 static_cast<int>(text.size()));
        if (lowerLength == -1)
            return;
    }
    unsigned char upper[kMaxLcdMsgSize];
    const QByteArray title("FADER");
    const int upperLength = MakeLcdMsg(upper, 0, true, true, chars(title),
                                       static_cast<int>(title.size()));
    if (upperLength == -1)
        return;
    SendLongMessage(reinterpret_cast<const char*>(upper), upperLength);
    SendLongMessage(reinterpret_cast<const char*>(lower), lowerLength);
    StartRefreshTimer(kRefreshPage, -1);
    m_bDispFader = 1;
}

// One part's fader value in its strip's cell, when the part's bank group is the current one.
void CRemoteCtrlMng::DisplayFaderValue(int part)
{
    if (part < 0 || part >= m_vPartInfo.size())
        return;
    const int strip = part - 8 * m_nCurBankGroup;
    if (strip >= 0 && strip < 8) {
        const QByteArray text = faderText(m_vPartInfo.at(part).faderPos)
                                    .leftJustified(kCellCharacters, ' ');
        unsigned char message[kMaxLcdMsgSize];
        const int length = MakeLcdMsg(message, strip, false, chars(text),
                                      static_cast<int>(text.size()));
        if (length != -1)
            SendLongMessage(reinterpret_cast<const char*>(message), length);
    }
    StartRefreshTimer(kRefreshPage, -1);
}

bool CRemoteCtrlMng::DispEncoderValue(ENCODER_INFO* encoder, FORM_MULTI_EDIT* form)
{
    if (!encoder)
        return false;
    return sendKnobLine(*this, knobLine(form, SearchKnobCombNumber(encoder->encoderId, false)),
                        encoder->turnValue, false);
}

bool CRemoteCtrlMng::DispEncoderValue(ENCODER_INFO* encoder, FORM_PART_MIXER* form)
{
    if (!encoder)
        return false;
    return sendKnobLine(*this,
                        knobLine(form, SearchKnobCombNumber(encoder->encoderId, false),
                                 m_nDispMode, m_nCurBankGroup),
                        encoder->turnValue, false);
}

bool CRemoteCtrlMng::DispEncoderInitValue(int knob, FORM_MULTI_EDIT* form)
{
    return sendKnobLine(*this, knobLine(form, knob), 0, true);
}

bool CRemoteCtrlMng::DispEncoderInitValue(int knob, FORM_PART_MIXER* form)
{
    return sendKnobLine(*this, knobLine(form, knob, m_nDispMode, m_nCurBankGroup), 0, true);
}

// ---------------------------------------------------------------------------------------------
// Changing the current window

void CRemoteCtrlMng::EnterWindow(int window, int leftGuiWindow)
{
    SendMsgBeforeChange(window);
    MakeLcdString(window);
    const int top = TopIndex(m_szTreeRoute[0]);
    const int gui = top == -1 ? 0 : m_vWindowTree.at(top).guiWindowId;
    const int route1 = routeIndex(m_szTreeRoute[1]);
    if (leftGuiWindow == -1) {
        emit openGuiWindow(gui, route1, -1);
        qDebug("SetCurrentDisp: %d %d\n", gui, route1);
    } else {
        emit openGuiWindow(gui, route1, leftGuiWindow);
        qDebug("SetCurrentDisp: %d %d (%d)\n", gui, route1, leftGuiWindow);
    }
    m_bDispFader = 0;
    ClearLcdOverField();
}

// Selects the first top-level entry whose conditions the selected-channel LED and the selected
// part meet. Each format remembers the route last used under its entries, cut to the depth of
// the route being left when it comes back.
bool CRemoteCtrlMng::ChangeLcdPage()
{
    const bool selectedCh = keyAt(m_vKeyList, kSelectedChKey).ledStatus == 0x7F;
    int target = -1;
    for (int i = 0; i < m_vWindowTree.size() && target == -1; ++i) {
        if (entryMatches(m_vWindowTree.at(i), selectedCh, m_nSelPart, m_nBankGroupNum))
            target = i;
    }
    if (target == -1)
        return false;

    // The entry being left; its GUI window id is checked against the number of entries.
    const int current = TopIndex(m_szTreeRoute[0]);
    const int leftGui = current == -1 ? -1 : m_vWindowTree.at(current).guiWindowId;
    if (current == -1 || leftGui < 0 || leftGui >= m_vWindowTree.size()) {
        m_szTreeRoute = m_szInitTreeRoute;
        return false;
    }
    const int leftFormat = m_vWindowTree.at(current).formatNo;
    if (WIND_FORM_INFO* format = formatAt(m_vWindFormList, leftFormat))
        format->route = QByteArray(reinterpret_cast<const char*>(m_szTreeRoute.data()), kRouteSize);
    SendMsgAfterChange(GetWindowNumber(m_szTreeRoute.data()));

    // An entry of the same format, or of a format that is not there, keeps the route below it.
    const int targetFormat = m_vWindowTree.at(target).formatNo;
    const WIND_FORM_INFO* restored = formatAt(m_vWindFormList, targetFormat);
    if (targetFormat != leftFormat && restored) {
        const int depth = GetCurrentTreeSize();
        std::copy_n(restored->route.constData(), kRouteSize, m_szTreeRoute.begin());
        if (depth == -1) {
            m_szTreeRoute = m_szInitTreeRoute;
            return false;
        }
        m_szTreeRoute[depth] = kRouteEnd;
    }
    m_szTreeRoute[0] = static_cast<unsigned char>(target);

    const int window = GetWindowNumber(m_szTreeRoute.data());
    if (window == -1)
        return false;
    const int newGui = m_vWindowTree.at(target).guiWindowId;
    const bool shifted = keyAt(m_vKeyList, kShiftKey).keyStatus != 0;
    EnterWindow(window, shifted || leftGui == newGui ? -1 : leftGui);
    return true;
}

// Steps to the next (direction > 0) or previous (< 0) page of the current category, carrying
// into the next or previous category at either end; 0 draws the current page again. With the
// page-shift key held, a category's display shift number splits its pages into two runs and
// paging jumps between their starts.
bool CRemoteCtrlMng::ChangeLcdPage(int direction)
{
    const int depth = GetCurrentTreeSize();
    if (depth <= 1)
        return false;
    Route next = m_szTreeRoute;
    const int page = depth - 1;
    const int cat = depth - 2;
    const int shift = GetDispShiftNumber(cutRoute(m_szTreeRoute, page).data());
    const bool shiftPaging = keyAt(m_vKeyList, kPageShiftKey).keyStatus != 0 && shift != -1;
    // Pages directly below a top-level entry have no category to carry into: they wrap.
    const bool carries = cat > 0;
    const auto categorySize = [this, &next](int level) {
        return GetCategorySize(cutRoute(next, level).data());
    };
    const auto set = [&next](int level, int index) {
        next[level] = static_cast<unsigned char>(index);
    };
    if (direction > 0) {
        if (shiftPaging && shift > routeIndex(next[page])) {
            set(page, shift);
        } else if (!shiftPaging && routeIndex(next[page]) < categorySize(page) - 1) {
            set(page, routeIndex(next[page]) + 1);
        } else {
            if (carries)
                set(cat, routeIndex(next[cat]) < categorySize(cat) - 1 ? routeIndex(next[cat]) + 1
                                                                       : 0);
            const int newShift = GetDispShiftNumber(cutRoute(next, page).data());
            set(page, shiftPaging && newShift != -1 ? newShift : 0);
        }
    } else if (direction < 0) {
        if (shiftPaging && shift < routeIndex(next[page])) {
            set(page, shift);
        } else if (!shiftPaging && routeIndex(next[page]) > 0) {
            set(page, routeIndex(next[page]) - 1);
        } else {
            if (carries)
                set(cat, routeIndex(next[cat]) > 0 ? routeIndex(next[cat]) - 1
                                                   : lastIndex(categorySize(cat)));
            set(page, lastIndex(categorySize(page)));
            const int newShift = GetDispShiftNumber(cutRoute(next, page).data());
            if (shiftPaging && newShift != -1)
                set(page, newShift);
        }
    }
    if (direction != 0) {
        SendMsgAfterChange(GetWindowNumber(m_szTreeRoute.data()));
        m_szTreeRoute = next;
    }
    const int window = GetWindowNumber(m_szTreeRoute.data());
    if (window == -1)
        return false;
    EnterWindow(window, -1);
    return true;
}
