#pragma once
// The custom events other threads post to the console's document object; it handles them on
// the GUI thread (QuarnIMemAPIQObject::customEvent).

#include <QEvent>

class QTimer;

// 1234: open a window (a, b, c; all -1: the edit buffer became dirty). 1235: the remote focus.
class WindowOpenMessage : public QEvent {
public:
    static constexpr int kOpenWindow = 1234;
    static constexpr int kRemoteFocus = 1235;
    WindowOpenMessage(int type, int a, int b, int c)
        : QEvent(QEvent::Type(type)), a(a), b(b), c(c) {}
    int a, b, c;
};

// 1236: refresh every observer.
class NotifyAllMessage : public QEvent {
public:
    static constexpr int kType = 1236;
    NotifyAllMessage() : QEvent(QEvent::Type(kType)) {}
};

// 1237: compare mode was left without a send (a project saved, the document replaced).
class CompareModeLeft : public QEvent {
public:
    static constexpr int kType = 1237;
    CompareModeLeft() : QEvent(QEvent::Type(kType)) {}
};

// 1238: a project's state was restored; the GUI thread takes it.
class ProjectStateRestored : public QEvent {
public:
    static constexpr int kType = 1238;
    ProjectStateRestored() : QEvent(QEvent::Type(kType)) {}
};

// 3284: a bulk receive reached 100 %.
class ReceiveCompleted : public QEvent {
public:
    static constexpr int kType = 3284;
    ReceiveCompleted() : QEvent(QEvent::Type(kType)) {}
};

// 3285: a total recall ended: data sent, banks received, edit buffer received.
class RecallCompleted : public QEvent {
public:
    static constexpr int kType = 3285;
    RecallCompleted(bool sent, bool banks, bool editBuffer)
        : QEvent(QEvent::Type(kType)), sent(sent), banks(banks), editBuffer(editBuffer) {}
    bool sent, banks, editBuffer;
};

// 5003: (re)start a timer single-shot; 5005: stop it.
class QuarnQObjTimerStartEvent : public QEvent {
public:
    static constexpr int kType = 5003;
    QuarnQObjTimerStartEvent(QTimer* timer, int milliseconds)
        : QEvent(QEvent::Type(kType)), timer(timer), milliseconds(milliseconds) {}
    QTimer* timer;
    int milliseconds;
};

class QuarnQObjTimerStopEvent : public QEvent {
public:
    static constexpr int kType = 5005;
    explicit QuarnQObjTimerStopEvent(QTimer* timer)
        : QEvent(QEvent::Type(kType)), timer(timer) {}
    QTimer* timer;
};
