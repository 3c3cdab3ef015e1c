// Bound controls against the console: a refresh shows the parameter without writing it, a user
// change is written once (the bytes at the port), default and paste follow the console's
// answers, an unresolved address binds nothing and writes nothing, and a control destroyed
// while another thread writes its parameter is never alerted half-destroyed.

#include "appserver.h"
#include "boundtestcontrol.h"
#include "consolerig.h"
#include "controltestsupport.h"

#include <QDataStream>
#include <QTest>

#include <thread>

namespace {

using namespace NS_ControlTests;

// A slider bound to the velocity shift and showing it.
struct BoundSlider {
    ConsoleRig& rig;
    TBoundTestSlider control;

    explicit BoundSlider(ConsoleRig& r, const QString& address = kVeloShift) : rig(r)
    {
        control.setNamedAddress(address);
        rig.api()->MAPI_assignServerChannel(&control, kServerChannel);
        control.process(nullptr, 0, 0);
        rig.port.messages.clear();
    }
};

} // namespace

class TestBoundControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void bindsAndShowsTheParameterWithoutWriting();
    void refreshFromAnotherWriteNeverWritesBack();
    void userChangeWritesOnce_data();
    void userChangeWritesOnce();
    void defaultIsWrittenAndPasteLeavesTheValue();
    void copyWritesTheRecordAndNothingElse();
    void unresolvedAddressBindsAndWritesNothing_data();
    void unresolvedAddressBindsAndWritesNothing();
    void refreshesRequestedElsewhereArriveOnce();
    void destroyingWhileAnotherThreadWrites();
};

void TestBoundControl::bindsAndShowsTheParameterWithoutWriting()
{
    ConsoleRig rig;
    rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x45, ~0u, IMemAPI::ePostNothing);
    rig.port.messages.clear();
    BoundSlider slider(rig);
    QVERIFY(slider.control.isConnected());
    QCOMPARE(slider.control.minimum(), 0);
    QCOMPARE(slider.control.maximum(), 0x7F);
    QCOMPARE(slider.control.value(), 0x45);
    QCOMPARE(slider.control.property("namedAddress").toString(), kVeloShift);
    QCOMPARE(slider.control.property("undoEnable").toBool(), true);
    QCOMPARE(slider.control.property("numDefaultKind").toInt(), 1);
    QCOMPARE(slider.control.writes, 0);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestBoundControl::refreshFromAnotherWriteNeverWritesBack()
{
    ConsoleRig rig;
    BoundSlider slider(rig);
    QCOMPARE(rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x50, ~0u,
                                         IMemAPI::ePostMarkSendDirty),
             KtResult::Ok);
    QCOMPARE(slider.control.value(), 0x50); // alerted and shown
    QCOMPARE(slider.control.writes, 0);
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(0x50)}); // the write alone
    QCOMPARE(slider.control.silentCount(), quint8(0));
}

void TestBoundControl::userChangeWritesOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::newRow("one step up") << int(Qt::Key_Up) << 0x41;
    QTest::newRow("one step down") << int(Qt::Key_Down) << 0x3F;
    QTest::newRow("to the maximum") << int(Qt::Key_End) << 0x7F;
    QTest::newRow("to the minimum") << int(Qt::Key_Home) << 0;
}

void TestBoundControl::userChangeWritesOnce()
{
    QFETCH(int, key);
    QFETCH(int, value);
    ConsoleRig rig;
    BoundSlider slider(rig);
    QCOMPARE(slider.control.value(), 0x40);
    QTest::keyClick(&slider.control, Qt::Key(key));
    QCOMPARE(slider.control.value(), value);
    QCOMPARE(slider.control.writes, 1);
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(value)});
    QCOMPARE(rig.api()->MAPI_getIndParam(kElement, kParam, kChannel, false, nullptr), value);
}

void TestBoundControl::defaultIsWrittenAndPasteLeavesTheValue()
{
    ConsoleRig rig;
    rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x30, ~0u, IMemAPI::ePostNothing);
    BoundSlider slider(rig);
    QCOMPARE(slider.control.value(), 0x30);

    // The console does not call two elements identical, so a pasted record changes nothing.
    QByteArray record;
    {
        QDataStream out(&record, QIODevice::WriteOnly);
        out << qint16(kChannel) << qint16(kElement) << qint16(kParam) << qint32(0x50);
    }
    QDataStream in(record);
    slider.control.pasteParameters(in, 0);
    QCOMPARE(slider.control.value(), 0x30);
    QVERIFY(rig.port.messages.isEmpty());

    // The console's default is 0 for every parameter.
    slider.control.reset2defaults(0);
    QCOMPARE(slider.control.value(), 0);
    QCOMPARE(slider.control.writes, 1);
    QCOMPARE(rig.port.messages, QList<QByteArray>{veloShiftMessage(0)});
}

void TestBoundControl::copyWritesTheRecordAndNothingElse()
{
    ConsoleRig rig;
    rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, 0x52, ~0u, IMemAPI::ePostNothing);
    BoundSlider slider(rig);
    QByteArray record;
    QDataStream out(&record, QIODevice::WriteOnly);
    slider.control.copyParameters(out, 0);
    QCOMPARE(record, QByteArray::fromHex("0007004000030000" "0052"));
    QCOMPARE(slider.control.writes, 0);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestBoundControl::unresolvedAddressBindsAndWritesNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("serverChannel");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("unknown names")
        << QStringLiteral("00kNoSuchGroup/kNoSuchParam") << kServerChannel << true;
    QTest::newRow("no entry for the channel")
        << QStringLiteral("FEkNormalElementAmplitude/kNrmElmLevel;0400kNormalCommon/kNrmComVolume")
        << 77 << true;
    QTest::newRow("empty") << QString() << kServerChannel << false;
}

void TestBoundControl::unresolvedAddressBindsAndWritesNothing()
{
    QFETCH(QString, address);
    QFETCH(int, serverChannel);
    QFETCH(bool, hidden);
    ConsoleRig rig;
    QWidget window;
    auto* control = new TBoundTestSlider(&window);
    control->setNamedAddress(address);
    window.show();
    rig.api()->MAPI_assignServerChannel(control, serverChannel);
    QVERIFY(!control->isConnected());
    QCOMPARE(control->isHidden(), hidden);

    control->process(nullptr, 0, 0);
    control->reset2defaults(0);
    control->setValue(control->value() + 5); // as a user would
    QCOMPARE(control->writes, 0);
    QVERIFY(rig.port.messages.isEmpty());
}

void TestBoundControl::refreshesRequestedElsewhereArriveOnce()
{
    ConsoleRig rig;
    BoundSlider slider(rig);
    std::thread writer([&] {
        for (int value : {0x41, 0x42, 0x43})
            rig.api()->MAPI_setIndParam(kElement, kParam, kChannel, value, ~0u,
                                        IMemAPI::ePostNothing);
    });
    writer.join();
    QCOMPARE(slider.control.value(), 0x40); // not yet: posted to this thread
    QCOMPARE(slider.control.pendingRefreshes(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(slider.control.value(), 0x43);
    QCOMPARE(slider.control.pendingRefreshes(), 0);
    QCOMPARE(slider.control.writes, 0);
    QCOMPARE(rig.port.messages, (QList<QByteArray>{veloShiftMessage(0x41), veloShiftMessage(0x42),
                                                   veloShiftMessage(0x43)}));
}

// The writer alerts the control's observer in its own thread while this thread makes, binds and
// destroys controls on the same address. Run under ThreadSanitizer as well.
void TestBoundControl::destroyingWhileAnotherThreadWrites()
{
    ConsoleRig rig;
    TVeloShiftWriter writer(rig.api());
    int connected = 0;
    for (int round = 0; round < 300; ++round) {
        auto* control = new TBoundTestSlider;
        control->setNamedAddress(kVeloShift);
        rig.api()->MAPI_assignServerChannel(control, kServerChannel);
        connected += control->isConnected() ? 1 : 0;
        if (round % 3 == 0)
            QCoreApplication::processEvents();
        delete control;
    }
    const int written = writer.stopAfter(100);
    QCoreApplication::processEvents(); // refreshes posted for controls already gone
    QCOMPARE(connected, 300);
    // Each write changes the value and sends one message; no control wrote anything back.
    QCOMPARE(rig.port.messages.size(), qsizetype(written));
}

QTEST_MAIN(TestBoundControl)
#include "tst_boundcontrol.moc"
