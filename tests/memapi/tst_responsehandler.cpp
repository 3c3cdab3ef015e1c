// The response handler: one request sent, one answer awaited.

#include "fakememapi.h"
#include "responsehandler.h"

#include <QTest>
#include <QThread>

// Checks how a TResponseHandler registers with a memory, sends a request and blocks until a code
// arrives or the time runs out. The destructor and the end of a wait both take the handler out of
// the memory again. The last test needs a second thread, because the waiting one cannot deliver
// its own answer.
class TestResponseHandler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handsItselfToTheMemoryForOneRequest();
    void noAnswerGivesTheTimeOutCode();
    void answerDuringTheWaitIsReturned();
};

void TestResponseHandler::handsItselfToTheMemoryForOneRequest()
{
    CFakeMemAPI memory;
    {
        TResponseHandler handler(memory);
        QCOMPARE(memory.responseHandler(), &handler);
    }
    QVERIFY(!memory.responseHandler()); // dropped without a wait
}

void TestResponseHandler::noAnswerGivesTheTimeOutCode()
{
    CFakeMemAPI memory;
    TResponseHandler handler(memory);
    const char request[] = {char(0xF0), 0x43, 0x20, char(0xF7)};
    QCOMPARE(handler.wait(request, 4, 1), TResponseHandler::kTimedOut);
    QCOMPARE(memory.midiOut(), QList<QByteArray>{QByteArray(request, 4)});
    // The handler still exists here; the finished wait alone has detached it.
    QVERIFY(!memory.responseHandler());
}

void TestResponseHandler::answerDuringTheWaitIsReturned()
{
    CFakeMemAPI memory;
    TResponseHandler handler(memory);
    // The answer blocks on the handler's mutex until the wait releases it.
    QThread* midiInput = QThread::create([&] { memory.responseHandler()->msgReceived(5); });
    midiInput->start();
    // 60000 is just an upper bound: the 5 from the other thread ends the wait early.
    QCOMPARE(handler.wait(nullptr, 0, 60000), 5L);
    QVERIFY(midiInput->wait(60000));
    delete midiInput;
}

QTEST_GUILESS_MAIN(TestResponseHandler)
#include "tst_responsehandler.moc"
