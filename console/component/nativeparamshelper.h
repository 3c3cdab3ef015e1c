#pragma once
// Which native-parameter dialog of the expansion boards is open, one slot per board kind, so
// that opening the dialog of one board closes that of another. GUI thread only.
//
// The slots are guarded: a dialog deleted without telling leaves an empty slot, never a
// dangling window that would be handed to CS_closeEditor.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class IClientServices;

class NativeParamsHelper {
public:
    static constexpr int kSlots = 8;

    // "XPB300-B1" .. "XPB300-B7": 0 .. 6 (exact, case-sensitive); any other name -1.
    static int lookupIndex(const QString& board);
    // Both answer the board's index; they change a slot only for 0 .. 7.
    int setCurrentNativeParamsEditor(const QString& board, QWidget* window);
    int editorClosing(const QString& board);
    bool anyPluginNativeParamsDialogsOpen() const;
    // Closes at most one dialog: the first open one that is not the board's own (or the first
    // at all with `all`). Answers the board's own window when it was met before the closed one.
    QWidget* closeAllButOneNativeParamsDialog(const QString& board, bool all,
                                              IClientServices* services);

private:
    std::array<QPointer<QWidget>, kSlots> m_windows;
};
