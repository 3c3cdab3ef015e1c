/*
 * Tracks open dialogs in slots indexed by a board name's position in a fixed list. Opening and
 * closing record or empty a slot, and the closing routine walks the slots to shut one dialog
 * through the client services.
 */
#include "nativeparamshelper.h"

#include "iclientservices.h"

#include <array>

namespace {

const std::array<QLatin1StringView, 7> kBoardNames = {
    QLatin1StringView("XPB300-B1"), QLatin1StringView("XPB300-B2"),
    QLatin1StringView("XPB300-B3"), QLatin1StringView("XPB300-B4"),
    QLatin1StringView("XPB300-B5"), QLatin1StringView("XPB300-B6"),
    QLatin1StringView("XPB300-B7"),
};

bool isSlot(int index) { return index >= 0 && index < NativeParamsHelper::kSlots; }

} // namespace

int NativeParamsHelper::lookupIndex(const QString& board)
{
    for (int i = 0; i < int(kBoardNames.size()); ++i) {
        if (board == kBoardNames[i])
            return i;
    }
    return -1;
}

int NativeParamsHelper::setCurrentNativeParamsEditor(const QString& board, QWidget* window)
{
    const int index = lookupIndex(board);
    // An unknown board gives -1, which must not reach the array.
    if (isSlot(index))
        m_windows[index] = window;
    return index;
}

int NativeParamsHelper::editorClosing(const QString& board)
{
    const int index = lookupIndex(board);
    if (isSlot(index))
        m_windows[index] = nullptr;
    return index;
}

bool NativeParamsHelper::anyPluginNativeParamsDialogsOpen() const
{
    for (const QPointer<QWidget>& window : m_windows) {
        if (window)
            return true;
    }
    return false;
}

QWidget* NativeParamsHelper::closeAllButOneNativeParamsDialog(const QString& board, bool all,
                                                              IClientServices* services)
{
    const int own = lookupIndex(board);
    QWidget* kept = nullptr;
    for (int i = 0; i < kSlots; ++i) {
        QWidget* window = m_windows[i];
        if (!window)
            continue;
        if (i == own && !all) {
            kept = window;
            continue;
        }
        // Emptied before the close call, so that anything asking about open dialogs during it no
        // longer finds this one.
        m_windows[i] = nullptr;
        if (services)
            services->CS_closeEditor(window);
        // With B2 as own board and B5 open, slot 1 is kept and slot 4 closed; with B1 open
        // instead, the walk ends at slot 0 and answers null.
        break;
    }
    return kept;
}
