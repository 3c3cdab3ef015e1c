// The application server in a host that has a Qt application of its own.

#include "appserver.h"
#include "eventloop.h"
#include "marshallevent.h"

#include <QApplication>
#include <QTest>

namespace {

int g_delivered = 0;

void countCall(QObject*)
{
    ++g_delivered;
}

} // namespace

class TestAppServerHostApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createsOnlyTheDispatcherAndLeavesTheApplicationAtShutdown();
};

void TestAppServerHostApplication::createsOnlyTheDispatcherAndLeavesTheApplicationAtShutdown()
{
    // Taken before the server exists, so the comparisons below show that neither creating nor
    // releasing the server swaps the application QTEST_MAIN made.
    QCoreApplication* const hostApplication = QCoreApplication::instance();
    auto& loop = KtPlatform::HostMainLoop::main();

    CAppServer* server = CAppServer::Instance();
    QCOMPARE(QCoreApplication::instance(), hostApplication);
    QVERIFY(!CAppServer::s_application);
    QCOMPARE(server->app(), hostApplication);
    QCOMPARE(loop.timerCount(), 0); // no pump: the host application runs its own loop
    CMarshallDispatcher* dispatcher = CAppServer::MS();
    QVERIFY(dispatcher);

    // The event queue takes ownership of the event. The null target is passed on to countCall,
    // which ignores it, so the delivery still counts.
    QCoreApplication::postEvent(dispatcher, new TMarshallEvent(nullptr, countCall));
    QCoreApplication::sendPostedEvents();
    QCOMPARE(g_delivered, 1);

    server->release();
    QVERIFY(!CAppServer::s_singleton);
    // Any timer still installed gets its turn here, so the checks below also cover work put off
    // until after release().
    loop.serviceAllTimers();
    QCOMPARE(QCoreApplication::instance(), hostApplication);
    QCOMPARE(CAppServer::MS(), dispatcher); // lives until the host's application goes

    // The usage count starts again at one for the new use, while the dispatcher is the same object
    // as before.
    CAppServer* again = CAppServer::Instance();
    QCOMPARE(CAppServer::MS(), dispatcher);
    QCOMPARE(again->usageCount(), 1);
    again->release();
    QCOMPARE(QCoreApplication::instance(), hostApplication);
}

QTEST_MAIN(TestAppServerHostApplication)
#include "tst_appserverhostapplication.moc"
