// Marshalled calls: the six event forms, watched targets, owned arguments, the dispatcher.

#include "marshallevent.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <memory>
#include <thread>
#include <vector>

namespace {

// What the last call received (GUI thread).
struct Received {
    int calls = 0;
    QObject* target = nullptr;
    QString arguments;
    QThread* thread = nullptr;
};
// Global because the marshalled functions are plain function pointers and cannot carry a place to
// write to. They run on the GUI thread, so no lock is needed; init() resets it.
Received g_received;

void note(QObject* target, const QString& arguments)
{
    ++g_received.calls;
    g_received.target = target;
    g_received.arguments = arguments;
    g_received.thread = QThread::currentThread();
}

// The functions from here to stringCall have one signature for each event form, and the signature
// together with the arguments selects the event's constructor.
void plainCall(QObject* target) { note(target, {}); }
void intCall(QObject* target, int a) { note(target, QString::number(a)); }
void uintCall(QObject* target, unsigned int a) { note(target, QString::number(a)); }
void objectCall(QObject* target, QObject* second)
{
    note(target, second ? second->objectName() : QStringLiteral("null"));
}
void threeIntCall(QObject* target, int a, int b, int c)
{
    note(target, QStringLiteral("%1,%2,%3").arg(a).arg(b).arg(c));
}
// Takes a copy of the text, since the string itself belongs to the event and is freed with it. The
// copy shares its data, which matters to the test that counts sharers.
void stringCall(QObject* target, QString* text) { note(target, text ? *text : QString()); }

// A target whose poster vouches for its life: not watched.
class UnwatchedTarget : public QObject, public IWithoutProtection {
};

} // namespace

class TestMarshallEvent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so every row starts with a
    // cleared record and a dispatcher of its own.
    void init();
    void deliversEachFormToItsFunction_data();
    void deliversEachFormToItsFunction();
    void callsFromWorkerThreadsRunOnTheGuiThreadInPostingOrder();
    void destroyedSecondObjectReachesTheFunctionAsNull();
    void unwatchedTargetReachesTheFunctionAsTheSamePointer();
    void stringEventFreesItsStringRunOrDiscarded_data();
    void stringEventFreesItsStringRunOrDiscarded();
    void dispatcherSwallowsEverythingElse();

private:
    std::unique_ptr<CMarshallDispatcher> m_dispatcher;
};

void TestMarshallEvent::init()
{
    g_received = {};
    m_dispatcher = std::make_unique<CMarshallDispatcher>();
}

void TestMarshallEvent::deliversEachFormToItsFunction_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("targetDestroyed");
    QTest::addColumn<QString>("arguments");

    // Runs all six forms twice, with the target alive and with it destroyed, which makes twelve
    // rows. The expected arguments are the same in both halves: losing the target must not disturb
    // them.
    for (bool destroyed : {false, true}) {
        const char* suffix = destroyed ? ", target destroyed" : "";
        QTest::addRow("plain%s", suffix) << int(TMarshallEvent::Plain) << destroyed << QString();
        QTest::addRow("int%s", suffix) << int(TMarshallEvent::WithInt) << destroyed << "-42";
        // 4294967295 is 0xFFFFFFFF, the largest 32-bit value. Had it passed through a signed int
        // on the way, the text would be -1.
        QTest::addRow("unsigned%s", suffix)
            << int(TMarshallEvent::WithUInt) << destroyed << "4294967295";
        QTest::addRow("object%s", suffix) << int(TMarshallEvent::WithObject) << destroyed << "second";
        QTest::addRow("three ints%s", suffix)
            << int(TMarshallEvent::WithThreeInts) << destroyed << "1,-2,3";
        QTest::addRow("string%s", suffix) << int(TMarshallEvent::WithString) << destroyed << "text";
    }
}

void TestMarshallEvent::deliversEachFormToItsFunction()
{
    QFETCH(int, type);
    QFETCH(bool, targetDestroyed);
    QFETCH(QString, arguments);

    // On the heap, so that it can be destroyed between posting and delivery.
    auto* target = new QObject;
    QObject second;
    second.setObjectName(QStringLiteral("second"));
    TMarshallEvent* event = nullptr;
    switch (type) {
    case TMarshallEvent::Plain: event = new TMarshallEvent(target, plainCall); break;
    case TMarshallEvent::WithInt: event = new TMarshallEvent(target, intCall, -42); break;
    case TMarshallEvent::WithUInt: event = new TMarshallEvent(target, uintCall, 0xFFFFFFFFu); break;
    case TMarshallEvent::WithObject: event = new TMarshallEvent(target, objectCall, &second); break;
    case TMarshallEvent::WithThreeInts:
        event = new TMarshallEvent(target, threeIntCall, 1, -2, 3);
        break;
    case TMarshallEvent::WithString:
        // The event takes over the new string and frees it; the test must not delete it.
        event = new TMarshallEvent(target, stringCall, new QString(QStringLiteral("text")));
        break;
    }
    // Checked before posting, because from then on the queue owns the event and may delete it.
    QCOMPARE(int(event->type()), type);
    QCoreApplication::postEvent(m_dispatcher.get(), event);
    if (targetDestroyed) {
        delete target;
        // Null serves twice: as the value the function is expected to receive, and to make the
        // delete at the end do nothing.
        target = nullptr;
    }

    QCoreApplication::sendPostedEvents();
    QCOMPARE(g_received.calls, 1);
    QCOMPARE(g_received.target, target); // null once destroyed: the function is called anyway
    QCOMPARE(g_received.arguments, arguments);
    delete target;
}

void TestMarshallEvent::callsFromWorkerThreadsRunOnTheGuiThreadInPostingOrder()
{
    // Static, because a lambda that is to become a plain function pointer can capture nothing, yet
    // may use static variables. They outlive the test function and so are cleared first.
    static QList<int> values;
    static QList<QThread*> threads;
    values.clear();
    threads.clear();
    QObject target;
    auto record = [](QObject*, int value) {
        values << value;
        threads << QThread::currentThread();
    };
    constexpr int kCalls = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t) {
        // The thread number is captured by value, since the loop changes it while the thread runs.
        // The rest is captured by reference, which holds because the workers are joined before
        // those objects go.
        workers.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i)
                QCoreApplication::postEvent(
                    m_dispatcher.get(),
                    new TMarshallEvent(&target, TMarshallEvent::IntFn(record), t * 1000 + i));
        });
    }
    // Joining first makes sure that all 300 events are queued before the single delivery pass
    // below.
    for (auto& worker : workers)
        worker.join();

    QCoreApplication::sendPostedEvents();
    QCOMPARE(values.size(), 3 * kCalls);
    QVERIFY(std::all_of(threads.begin(), threads.end(),
                        [](QThread* thread) { return thread == QThread::currentThread(); }));
    // Order is fixed only among the calls of one thread; the three threads may mix freely. Thread
    // 2 posts 2000 to 2099, so dividing a value by 1000 gives its thread back, and each share must
    // be sorted and complete.
    for (int t = 0; t < 3; ++t) {
        QList<int> ofThread;
        for (int value : std::as_const(values))
            if (value / 1000 == t)
                ofThread << value;
        QVERIFY(std::is_sorted(ofThread.begin(), ofThread.end()));
        QCOMPARE(ofThread.size(), kCalls);
    }
}

void TestMarshallEvent::destroyedSecondObjectReachesTheFunctionAsNull()
{
    QObject target;
    auto* second = new QObject;
    // The second object is watched just like the target: deleting it before delivery turns the
    // argument into null, and the function still runs with the live target.
    QCoreApplication::postEvent(m_dispatcher.get(), new TMarshallEvent(&target, objectCall, second));
    delete second;

    QCoreApplication::sendPostedEvents();
    QCOMPARE(g_received.target, &target);
    QCOMPARE(g_received.arguments, QStringLiteral("null"));
}

void TestMarshallEvent::unwatchedTargetReachesTheFunctionAsTheSamePointer()
{
    auto* target = new UnwatchedTarget;
    // Kept as a number so that the comparison needs no pointer to a deleted object. The cast comes
    // first because the function receives the QObject part of the target.
    const quintptr address = quintptr(static_cast<QObject*>(target));
    QCoreApplication::postEvent(m_dispatcher.get(), new TMarshallEvent(target, plainCall));
    // Destroyed before delivery only to show it is not watched; the function records the
    // pointer and never touches it.
    delete target;

    QCoreApplication::sendPostedEvents();
    QCOMPARE(g_received.calls, 1);
    QCOMPARE(quintptr(g_received.target), address);
}

void TestMarshallEvent::stringEventFreesItsStringRunOrDiscarded_data()
{
    QTest::addColumn<bool>("discarded");
    QTest::newRow("run") << false;
    QTest::newRow("discarded with its receiver") << true;
}

void TestMarshallEvent::stringEventFreesItsStringRunOrDiscarded()
{
    QFETCH(bool, discarded);
    // repeated() builds the text on the heap, where sharers are counted. Text straight from a
    // literal is static data, and isDetached() would say nothing about the event's string.
    const QString original = QString(QStringLiteral("y")).repeated(16);
    QCoreApplication::postEvent(m_dispatcher.get(),
                                new TMarshallEvent(nullptr, stringCall, new QString(original)));
    QVERIFY(!original.isDetached()); // the event's string shares the text

    if (discarded)
        m_dispatcher.reset();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(g_received.calls, discarded ? 0 : 1);
    g_received.arguments.clear(); // the call's own copy of the text
    // The original is the only holder of the text again, which proves that the event's string is
    // gone.
    QVERIFY(original.isDetached());
}

void TestMarshallEvent::dispatcherSwallowsEverythingElse()
{
    // A plain QEvent carrying a marshalled call's type number, so the number alone must not make
    // the dispatcher read it as a TMarshallEvent.
    QCoreApplication::postEvent(m_dispatcher.get(), new QEvent(QEvent::Type(TMarshallEvent::Plain)));
    QCoreApplication::sendPostedEvents(); // a borrowed number runs nothing and breaks nothing
    QCOMPARE(g_received.calls, 0);

    QEvent user(QEvent::User);
    // True reports a foreign event as handled, although nothing is done with it; only the null
    // event gives false.
    QVERIFY(m_dispatcher->event(&user));
    QVERIFY(!m_dispatcher->event(nullptr));

    // Not even QObject's own events get through: a deferred delete is dropped.
    QPointer<CMarshallDispatcher> dispatcher = m_dispatcher.get();
    dispatcher->deleteLater();
    // The type is named because deferred deletes are otherwise held back until control returns to
    // an event loop, and none runs here. Without it the check below would pass without testing
    // anything.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dispatcher);
}

QTEST_MAIN(TestMarshallEvent)
#include "tst_marshallevent.moc"
