#include "midieventpushthread.h"
#include "transportdoubles.h"

#include <QTest>

namespace {
TMIDIEvent* numberedEvent(int n)
{
    return new TMIDIEvent(QByteArray::number(n));
}
} // namespace

class TestMIDIEventPushThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deliversEveryEventInOrder();
    void neverLosesWakeUpOfSingleEvent();
    void stopsWhileIdle();
    void discardsEventsThatFindRingFull();
};

void TestMIDIEventPushThread::deliversEveryEventInOrder()
{
    RecordingReader reader;
    TestTransport transport;
    transport.registerMIDIobserver(&reader);
    TMIDIEventPushThread thread(&transport);
    thread.start();

    constexpr int kEvents = 20000;   // several times the ring, so the reader must keep up
    QList<QByteArray> expected;
    for (int i = 0; i < kEvents; ++i) {
        expected.append(QByteArray::number(i));
        // Like the platform thread: hand on what fits, wait a moment when the ring is full.
        while (i - reader.count() >= TMIDIEventPushThread::kCapacity - 1)
            QThread::yieldCurrentThread();
        thread.pushEvent(numberedEvent(i));
    }
    QVERIFY(reader.waitForCalls(kEvents));
    thread.requestStop();
    QVERIFY(thread.wait(60000));
    QCOMPARE(reader.bytes(), expected);
}

void TestMIDIEventPushThread::neverLosesWakeUpOfSingleEvent()
{
    // One event at a time, each pushed while the thread is on its way back to sleep. A wake-up
    // that falls between its look at the ring and its wait would leave the event queued and
    // this loop waiting for it.
    RecordingReader reader;
    TestTransport transport;
    transport.registerMIDIobserver(&reader);
    TMIDIEventPushThread thread(&transport);
    thread.start();
    for (int i = 0; i < 5000; ++i) {
        thread.pushEvent(numberedEvent(i));
        QVERIFY2(reader.waitForCalls(1), qPrintable(QString("event %1 was not delivered").arg(i)));
    }
    thread.requestStop();
    QVERIFY(thread.wait(60000));
    QCOMPARE(reader.calls().size(), 5000);
}

void TestMIDIEventPushThread::stopsWhileIdle()
{
    TestTransport transport;
    TMIDIEventPushThread thread(&transport);
    thread.start();
    thread.requestStop();
    QVERIFY(thread.wait(60000));
}

void TestMIDIEventPushThread::discardsEventsThatFindRingFull()
{
    // Not started: nothing drains the ring. The events left in it go with the thread object.
    RecordingReader reader;
    TestTransport transport;
    transport.registerMIDIobserver(&reader);
    {
        TMIDIEventPushThread thread(&transport);
        for (int i = 0; i < TMIDIEventPushThread::kCapacity + 10; ++i)
            thread.pushEvent(numberedEvent(i));
    }
    QVERIFY(reader.calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestMIDIEventPushThread)
#include "tst_midieventpushthread.moc"
