/*
 * Answers the shell's window calls from plain containers, without making a window. A lookup reads
 * openEditors, an open request is recorded in opened and passed to the hook, and a close request
 * is recorded in closed and drops the window from the table. Opening does not fill openEditors, so
 * an editor is found as open only once the test or its hook has put it there.
 */
#pragma once
// Client services for tests: editors "open" by (module, id) from a table the test fills, and a
// record of every editor opened and window closed. An optional hook runs inside CS_openEditor,
// as a run-once action of an add-on would.

#include "iclientservices.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QUuid>
#include <QWidget>

#include <functional>

class FakeClientServices : public IClientServices {
public:
    struct Opened {
        QUuid module;
        int id;
        bool show;
    };

    // The widgets are not owned: closing one erases its entries but deletes nothing.
    QMap<QPair<QUuid, int>, QWidget*> openEditors; // what CS_isEditorOpened finds
    QList<Opened> opened;
    QList<QWidget*> closed;
    std::function<void(const QUuid& module, int id)> onOpen;

    // The editors opened, as (module, id).
    QList<QPair<QUuid, int>> openedIds() const
    {
        QList<QPair<QUuid, int>> ids;
        for (const Opened& editor : opened)
            ids.append({editor.module, editor.id});
        return ids;
    }

    HRESULT CS_mainWidget(QWidget** out) override { return out ? (*out = nullptr, 0) : Failure; }
    HRESULT CS_modulePath(IUnknown*, QString&) override { return Failure; }
    HRESULT CS_iUnk(const QUuid&, IUnknown** out) override
    {
        if (out)
            *out = nullptr;
        return Failure;
    }
    HRESULT CS_isEditorOpened(const QUuid& module, int index, QWidget** out) override
    {
        // Indexes start at 1. A lower one fails and leaves *out as it was, while a valid index
        // without an entry succeeds with a null window.
        if (!out || index < 1)
            return Failure;
        *out = openEditors.value({module, index}, nullptr);
        return 0;
    }
    HRESULT CS_reparent(QWidget*, QWidget*, const QPoint&, bool) override { return 0; }
    HRESULT CS_openEditor(const QUuid& module, int id, QWidget** out, const QRect*,
                          bool show) override
    {
        opened.append({module, id, show});
        if (out)
            *out = nullptr;
        // Runs after the record is made and *out is set, so the hook already finds this editor in
        // opened.
        if (onOpen)
            onOpen(module, id);
        return 0;
    }
    HRESULT CS_closeEditor(QWidget* window) override
    {
        closed.append(window);
        // A window may stand under several keys, so the walk goes on after a match. erase()
        // returns the next iterator, hence ++it only in the other branch.
        for (auto it = openEditors.begin(); it != openEditors.end();) {
            if (it.value() == window)
                it = openEditors.erase(it);
            else
                ++it;
        }
        return 0;
    }
    HRESULT CS_reopenDefaultEditors(bool) override { return 0; }
    HRESULT CS_menuObject(const QString&, QMenu**) override { return Failure; }
    HRESULT CS_menuObjectFromID(int, QMenu**) override { return Failure; }
    HRESULT CS_activeWindow(QWidget** out) override { return out ? (*out = nullptr, 0) : Failure; }
    HRESULT CS_updatePortInformation() override { return 0; }
    HRESULT CS_closeParent() override { return Failure; }
    HRESULT CS_showHelp(const QString&) override { return 0; }
    HRESULT CS_saveViaStream(QDataStream&) override { return 0; }
    HRESULT CS_loadViaStream(QDataStream&) override { return 0; }
    IUnknown* CS_compInitialize() override { return nullptr; }

private:
    static constexpr HRESULT Failure = static_cast<HRESULT>(0x80000008u);
};
