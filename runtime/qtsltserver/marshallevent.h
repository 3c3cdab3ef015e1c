#pragma once
// Carries a call from any thread into the GUI thread: post a TMarshallEvent to
// CAppServer::MS(); on the GUI thread the dispatcher calls the function with the target.
// The target is watched: when it is destroyed before delivery the function gets null.

#include <QEvent>
#include <QObject>
#include <QPointer>

class QString;

// Marker: a target deriving from this is stored as a plain pointer and not watched; the
// poster guarantees it outlives the event.
class IWithoutProtection {
public:
    virtual ~IWithoutProtection() = default;
};

class TMarshallEvent : public QEvent {
public:
    enum Type : int {
        Plain = 1256,        // fn(target)
        WithInt = 1257,      // fn(target, int)
        WithUInt = 1258,     // fn(target, unsigned)
        WithObject = 1259,   // fn(target, second object, watched)
        WithThreeInts = 1260,// fn(target, int, int, int)
        WithString = 1261    // fn(target, QString*), the event owns the string
    };

    using PlainFn = void (*)(QObject*);
    using IntFn = void (*)(QObject*, int);
    using UIntFn = void (*)(QObject*, unsigned int);
    using ObjectFn = void (*)(QObject*, QObject*);
    using ThreeIntFn = void (*)(QObject*, int, int, int);
    using StringFn = void (*)(QObject*, QString*);

    TMarshallEvent(QObject* target, PlainFn fn);
    TMarshallEvent(QObject* target, IntFn fn, int arg);
    TMarshallEvent(QObject* target, UIntFn fn, unsigned int arg);
    TMarshallEvent(QObject* target, ObjectFn fn, QObject* second);
    TMarshallEvent(QObject* target, ThreeIntFn fn, int arg1, int arg2, int arg3);
    TMarshallEvent(QObject* target, StringFn fn, QString* text);
    ~TMarshallEvent() override;

    TMarshallEvent(const TMarshallEvent&) = delete;
    TMarshallEvent& operator=(const TMarshallEvent&) = delete;

    void process();

private:
    void setTarget(QObject* target);

    QPointer<QObject> m_watchedTarget;
    QObject* m_plainTarget = nullptr;
    void (*m_function)() = nullptr;          // one of the Fn types above, by event type
    union {
        int i;
        unsigned int u;
        QPointer<QObject>* object;           // 1259: owned by the event
        QString* text;                       // 1261: owned by the event
    } m_arg1{};
    int m_arg2 = 0;
    int m_arg3 = 0;
};

// The process-wide receiver of marshalling events; CAppServer creates the one instance.
class CMarshallDispatcher : public QObject {
    Q_OBJECT
public:
    CMarshallDispatcher();
    ~CMarshallDispatcher() override;
    bool event(QEvent* e) override;
};

// Qt post routine registered by the server: deletes the dispatcher when the application goes.
void release_marshalling_object();
