#pragma once
// The shell's user-interface server: it keeps the editor windows of one main component and the
// layout in which they are saved with the host project. So far it holds the saved layout and
// the modal-dialog observer; the workspace, the windows and the menus build on it.

#include <QList>
#include <QObject>
#include <QVariant>

class CompIHXInitialise;
class QDataStream;
class TModalDialogObserver;

class CUserInterfaceServer : public QObject {
    Q_OBJECT
public:
    explicit CUserInterfaceServer(CompIHXInitialise* owner);
    ~CUserInterfaceServer() override;

    CompIHXInitialise* owner() const { return m_owner; }
    TModalDialogObserver* modalDialogObserver() const { return m_modalObserver; }

    // The layout of the open editor windows: groups of four variants (window key, rectangle,
    // private state, window state) ended by a group of four null variants. GUI thread only.
    long CS_saveViaStream(QDataStream& stream);
    long CS_loadViaStream(QDataStream& stream);
    long UI_saveLoadUIstate(bool load, QDataStream& stream);

    // The layout read last, in reading order, waiting to be reopened.
    QList<QVariant> savedLayout() const { return m_savedLayout; }
    bool reopening() const { return m_reopening; }

    // The bytes of a layout without windows, as a stream like `like` writes them.
    static QByteArray emptyLayout(const QDataStream& like);

private:
    CompIHXInitialise* m_owner;
    TModalDialogObserver* m_modalObserver;
    QList<QVariant> m_savedLayout;
    bool m_reopening = false;
};
