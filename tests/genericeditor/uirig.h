#pragma once
// A connected main component with test add-ons in its add-on list and its user interface built
// in a main window, as the property page builds it on activation: workspace as central widget,
// the server given the menu bar and the workspace, the menus built (UI event 0).

#include "addondescriptor.h"
#include "shellrig.h"
#include "testaddon.h"
#include "userinterfaceserver.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

struct UiRig {
    ShellRig shell;
    QMainWindow* page = nullptr;
    QList<TTestAddOn*> addOns;

    // Adds an add-on to the component's list (the list owns the reference).
    TTestAddOn* addAddOn(const QUuid& module, const QList<TTestAddOn::Editor>& editors,
                         const QString& folder = QStringLiteral("/addons/test"))
    {
        auto* addOn = new TTestAddOn(module);
        addOn->editors = editors;
        shell.component->modules().append(new TAddOnDescriptor(QDir(folder), nullptr, addOn));
        addOns << addOn;
        return addOn;
    }

    CUserInterfaceServer* server() const { return shell.component->userInterfaceServer(); }
    QMdiArea* workspace() const { return server()->workspace(); }
    QMenuBar* menuBar() const { return page ? page->menuBar() : nullptr; }

    // What the page's activation does.
    void activate()
    {
        page = new QMainWindow;
        page->resize(900, 700);
        QMdiArea* area = shell.component->workspace(page);
        if (area)
            page->setCentralWidget(area);
        server()->UI_assignContext(page->menuBar(), area);
        shell.component->createUIElements(server());
        page->show();
        if (area)
            area->show();
    }

    // Opens (or raises) an editor through the client services; its window or null.
    QWidget* open(const QUuid& module, int id, const QRect* rect = nullptr)
    {
        QWidget* window = nullptr;
        server()->CS_openEditor(module, id, &window, rect, true);
        return window;
    }

    // What the page's removal does, without deleting the page.
    void remove()
    {
        server()->destroyHiddenWindows();
        server()->UI_saveUIState();
        server()->doCloseAllWindows();
        server()->UI_assignContext(nullptr, nullptr);
        shell.component->doNotifyAboutUIEvent(1);
        shell.component->workspace(nullptr);
        flush();
    }

    ~UiRig()
    {
        delete page;
    }

    // Delivers pending events, deferred deletions included.
    static void flush()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // The editor windows of the workspace, bottom first.
    QList<QWidget*> windows() const
    {
        QList<QWidget*> list;
        if (workspace())
            for (QMdiSubWindow* frame : workspace()->subWindowList(QMdiArea::StackingOrder))
                if (frame->widget())
                    list << frame->widget();
        return list;
    }

    QMenu* popup(const QString& title) const
    {
        if (!menuBar())
            return nullptr;
        for (QAction* action : menuBar()->actions())
            if (action->menu() && action->text() == title)
                return action->menu();
        return nullptr;
    }
};

inline QStringList itemTexts(const QMenu* popup)
{
    QStringList texts;
    if (popup)
        for (QAction* action : popup->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}
