// The control-surface manager's display pages and window tree: the page of the current window,
// value and fader displays, the route through the window tree and paging along it.
//
// A route holds one byte per level of the tree, each the index of an entry on that level, ended
// by kRouteEnd. Its bytes are read as signed numbers, so the end mark (and any byte from 0x80
// on) is never an index; a route without an end mark within its kRouteSize bytes has no depth
// and leads nowhere.

#include "remotectrlmng.h"

#include <cstdint>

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

} // namespace

bool CRemoteCtrlMng::MakeLcdString(int) { return false; }
bool CRemoteCtrlMng::MakeParamNameLcdString(unsigned char*, PARAM_STR_INFO*) { return false; }
bool CRemoteCtrlMng::MakeParamValueLcdString(unsigned char*, PARAM_STR_INFO*) { return false; }
bool CRemoteCtrlMng::MakeVariaLowerLcdString(unsigned char*, VARIA_STR_INFO*) { return false; }
bool CRemoteCtrlMng::MakeConstUpperLcdString(unsigned char*, CONST_STR_INFO*) { return false; }
bool CRemoteCtrlMng::MakeParamConstLcdString(unsigned char*, FORM_MULTI_EDIT*) { return false; }
bool CRemoteCtrlMng::RedrawLcdPage() { return false; }
bool CRemoteCtrlMng::RefreshLcdValue() { return false; }
void CRemoteCtrlMng::DisplayFaderValue() {}
void CRemoteCtrlMng::DisplayFaderValue(int) {}
bool CRemoteCtrlMng::DispEncoderValue(ENCODER_INFO*, FORM_MULTI_EDIT*) { return false; }
bool CRemoteCtrlMng::DispEncoderValue(ENCODER_INFO*, FORM_PART_MIXER*) { return false; }
bool CRemoteCtrlMng::DispEncoderInitValue(int, FORM_MULTI_EDIT*) { return false; }
bool CRemoteCtrlMng::DispEncoderInitValue(int, FORM_PART_MIXER*) { return false; }
bool CRemoteCtrlMng::ChangeLcdPage() { return false; }
bool CRemoteCtrlMng::ChangeLcdPage(int) { return false; }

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
    const int index = routeIndex(route[0]);
    return index >= 0 && index < m_vWindowTree.size() ? &m_vWindowTree.at(index) : nullptr;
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
