#pragma once
// What the bulk receive and transmit dialogs share: their connections to the console's document
// object, made by name while a dialog runs and undone afterwards, the parts of their forms and
// runs that are alike, the posting of a report to the GUI thread, and the hand-over of receive
// progress from the thread that reports it to the GUI thread.

#include "appserver.h"
#include "imemapi.h"
#include "marshallevent.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>

#include <atomic>
#include <initializer_list>

namespace BulkDialogs {

// One connection between a dialog and the console's document object, in the "1slot"/"2signal"
// spelling of connections by name.
struct TConnection {
    enum End { ToConsoleSlot, FromConsoleSignal };
    End kind;
    const char* dialogEnd;
    const char* consoleEnd;
};

// Makes (connect true) or undoes the connections, in the order given.
inline void joinConsole(const IMemAPI& console, QObject* dialog,
                        std::initializer_list<TConnection> connections, bool connect)
{
    for (const TConnection& c : connections) {
        if (c.kind == TConnection::ToConsoleSlot)
            console.MAPI_slotSignal(c.consoleEnd, dialog, c.dialogEnd, connect);
        else
            console.MAPI_signalSlot(c.consoleEnd, dialog, c.dialogEnd, connect);
    }
}

// A child widget of a form at its place.
template <class Widget>
Widget* makeChild(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// A dialog about to run keeps the size it has.
inline void fixSize(QDialog& dialog)
{
    dialog.setFixedSize(dialog.size());
    if (QLayout* layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Appends the names of display table `table` (0, 1, 2, ... up to the first empty name, at most
// `most`) to the list and selects the first.
inline void fillCategories(const IMemAPI& console, int table, int most, QComboBox& list)
{
    for (int i = 0; i < most; ++i) {
        QString text;
        QPixmap pixmap;
        console.MAPI_getDisplayStringForValue(0, table, &text, &pixmap, i, 0, 0, 0);
        if (text.isEmpty())
            break;
        list.addItem(text);
    }
    list.setCurrentIndex(0);
}

// The controls of a dialog with a list, Start, Stop and Close, with no transfer running or with
// one running.
inline void showTransferControls(bool running, QComboBox& list, QPushButton& start,
                                 QPushButton& stop, QPushButton& close)
{
    list.setEnabled(!running);
    close.setEnabled(!running);
    start.setVisible(!running);
    stop.setVisible(running);
}

// A close request the dialog accepts or refuses. An accepted one ends the dialog's run as
// QDialog's own close does, but without calling a reject() that closes again.
inline void answerClose(QDialog& dialog, QCloseEvent& event, bool accepted)
{
    if (!accepted) {
        event.ignore();
        return;
    }
    dialog.QDialog::reject();
    event.accept();
}

// Carries a report to the dialog's bridge on the GUI thread.
inline void postToGui(QObject* dialog, TMarshallEvent::IntFn bridge, int value)
{
    QCoreApplication::postEvent(CAppServer::MS(), new TMarshallEvent(dialog, bridge, value));
}

// Receive progress on its way to the GUI thread. The reporting thread (often the MIDI input
// thread, inside the memory-API lock) keeps the highest value of the transfer and posts a
// delivery only when none is on its way; it never waits for the GUI thread. The GUI thread takes
// the value when the delivery arrives, so the last value reported is always the one applied.
// Keeping the highest value means that reports arriving out of order from several threads
// cannot take back a completion. Sequentially consistent throughout: a value kept while the
// GUI thread takes the last one is either taken now or posted anew.
class TProgressHandOver {
public:
    // Any thread. True when the caller must post a delivery.
    bool offer(int percent)
    {
        int held = m_highest.load();
        while (percent > held && !m_highest.compare_exchange_weak(held, percent)) {
        }
        return !m_deliveryPosted.exchange(true);
    }
    // GUI thread, when the delivery arrives: the value to apply, or kNone after a restart.
    int take()
    {
        m_deliveryPosted.store(false);
        return m_highest.load();
    }
    // GUI thread, when a transfer starts: values of an earlier transfer no longer count.
    void restart() { m_highest.store(kNone); }

    static constexpr int kNone = -1;

private:
    std::atomic<int> m_highest{kNone};
    std::atomic<bool> m_deliveryPosted{false};
};

} // namespace BulkDialogs
