// What the control-surface manager sends to the surface: the message texts of its template, the
// LEDs with their stored values, restores and renewals, and the strip LEDs of the parts. The
// recording port on the controller's port 1 is the oracle; our template gives key n the note n.

#include "remoterig.h"

#include <QStandardPaths>
#include <QTest>

namespace {

// The 56 LEDs a restore touches (all but 39 to 43), each with `value`, or `on` for LED `lit`.
QStringList everyLedBut39To43(int value, int lit = -1, int on = 0x7F)
{
    QStringList out;
    for (int led = 0; led < CRemoteCtrlMng::kKeyCount; ++led) {
        if (led < 39 || led > 43)
            out.append(QStringLiteral("90%1%2")
                           .arg(led, 2, 16, QLatin1Char('0'))
                           .arg(led == lit ? on : value, 2, 16, QLatin1Char('0')));
    }
    return out;
}

QStringList selectLedsOff()
{
    return {"900000", "900100", "900200", "900300", "900400",
            "900500", "900600", "900700", "900800"};
}

} // namespace

class TestRemoteOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void ledMessages_data();
    void ledMessages();
    void noPortKeepsValueForRestore();
    void messageTexts_data();
    void messageTexts();
    void initMessagesInOrder();
    void offThenRestoreSkipsModeLeds();
    void selectLeds_data();
    void selectLeds();
    void statusLeds_data();
    void statusLeds();
    void partStatusFromController();
};

// LED 41 carries note 2D in this table (our template has 29): the note comes from the key list.
void TestRemoteOutput::ledMessages_data()
{
    QTest::addColumn<int>("led");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("stored");
    QTest::newRow("LED 41") << 41 << QStringList {"902d7f"} << 127;
    QTest::newRow("LED 0") << 0 << QStringList {"90007f"} << 127;
    QTest::newRow("LED 60") << 60 << QStringList {"903c7f"} << 127;
    QTest::newRow("LED -1") << -1 << QStringList() << -1;
    QTest::newRow("LED 61 of 61") << 61 << QStringList() << -1;
}

void TestRemoteOutput::ledMessages()
{
    QFETCH(int, led);
    QFETCH(QStringList, sent);
    QFETCH(int, stored);
    RemoteRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_vKeyList[41].keyId = 0x2D;
    m.SendLedMsg(led, 127);
    QCOMPARE(hexOf(rig.surface.messages), sent);
    int lit = -1;
    for (int i = 0; i < m.m_vKeyList.size(); ++i) {
        if (m.m_vKeyList.at(i).ledStatus != 0)
            lit = i;
    }
    QCOMPARE(lit, stored == -1 ? -1 : led);
}

void TestRemoteOutput::noPortKeepsValueForRestore()
{
    RemoteRig rig;
    rig.controller->SetMIDI(nullptr, 1);
    rig.manager->SendLedMsg(3, 127);
    rig.controller->SetMIDI(&rig.surface, 1);
    QVERIFY(rig.surface.messages.isEmpty());
    rig.manager->AllLedRestore();
    QCOMPARE(hexOf(rig.surface.messages), everyLedBut39To43(0, 3));
    // Output suppressed counts as no port as well.
    rig.clear();
    rig.controller->SuppressMIDI(true);
    rig.manager->SendLedMsg(4, 127);
    rig.controller->SuppressMIDI(false);
    QVERIFY(rig.surface.messages.isEmpty());
    QCOMPARE(rig.manager->m_vKeyList.at(4).ledStatus, 127);
}

// "count,HEXPAIRS": what goes out, and which LED value (of the key with the message's note) is
// kept for later restores.
void TestRemoteOutput::messageTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("ledOf45");

    const QString longest = QStringLiteral("253,F0") + QString(502, QLatin1Char('0'))
        + QStringLiteral("F7") + QStringLiteral("0");
    QVERIFY(longest.size() == 511);
    const QString sysex253 = QStringLiteral("f0") + QString(502, QLatin1Char('0')) + "f7";

    QTest::newRow("note-on records its LED") << "3,902D7F" << QStringList {"902d7f"} << 127;
    QTest::newRow("lower-case pairs") << "3,902d7f" << QStringList {"902d7f"} << 127;
    QTest::newRow("channel 2 records nothing") << "3,912D7F" << QStringList {"912d7f"} << 0;
    QTest::newRow("line feed separates") << "3\n902D7F" << QStringList {"902d7f"} << 127;
    QTest::newRow("byte string") << "6,F04310200AF7" << QStringList {"f04310200af7"} << 0;
    QTest::newRow("more pairs than the count") << "3,902D7F55" << QStringList {"902d7f"} << 127;
    QTest::newRow("count 2") << "2,9000" << QStringList() << 0;
    QTest::newRow("count 0") << "0,902D7F" << QStringList() << 0;
    QTest::newRow("negative count") << "-3,902D7F" << QStringList() << 0;
    QTest::newRow("empty") << "" << QStringList() << 0;
    QTest::newRow("no byte field") << "3" << QStringList() << 0;
    QTest::newRow("empty byte field") << "3," << QStringList() << 0;
    QTest::newRow("count above the pairs") << "6,F04310" << QStringList() << 0;
    QTest::newRow("count 3, two pairs") << "3,902D" << QStringList() << 0;
    QTest::newRow("pair that is no hex") << "3,90ZZ7F" << QStringList() << 0;
    QTest::newRow("511 characters") << longest << QStringList {sysex253} << 0;
    QTest::newRow("512 characters") << longest + "0" << QStringList() << 0;
}

void TestRemoteOutput::messageTexts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, sent);
    QFETCH(int, ledOf45);
    RemoteRig rig;
    rig.manager->SendMsg(text);
    QCOMPARE(hexOf(rig.surface.messages), sent);
    QCOMPARE(int(rig.manager->m_vKeyList.at(45).ledStatus), ledOf45);
}

void TestRemoteOutput::initMessagesInOrder()
{
    RemoteRig rig;
    rig.manager->SendInitMsg();
    QCOMPARE(hexOf(rig.surface.messages), (QStringList {"b00000", "f04310200af7"}));
}

// Both send 0 to every LED but the mode keys' LEDs 39 to 43, which keep theirs.
void TestRemoteOutput::offThenRestoreSkipsModeLeds()
{
    RemoteRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.SendLedMsg(41, 127);
    m.SendLedMsg(5, 127);
    rig.clear();
    m.AllLedOff();
    QCOMPARE(hexOf(rig.surface.messages), everyLedBut39To43(0));
    rig.clear();
    m.AllLedRestore();
    QCOMPARE(hexOf(rig.surface.messages), everyLedBut39To43(0));
    QCOMPARE(int(m.m_vKeyList.at(41).ledStatus), 127);
}

void TestRemoteOutput::selectLeds_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("part 2 shown") << 0 << 2 << QStringList {"90027f"};
    QTest::newRow("part 10 in group 1") << 1 << 10 << QStringList {"90027f"};
    QTest::newRow("part 10 not shown") << 0 << 10 << selectLedsOff();
    QTest::newRow("master of two groups") << 0 << 16 << QStringList {"90087f"};
}

void TestRemoteOutput::selectLeds()
{
    QFETCH(int, group);
    QFETCH(int, selected);
    QFETCH(QStringList, sent);
    RemoteRig rig;
    rig.manager->m_nCurBankGroup = group;
    rig.manager->m_nSelPart = selected;
    rig.manager->RenewalSelLed();
    QCOMPARE(hexOf(rig.surface.messages), sent);
}

// The strip status LEDs show the mute or the solo values of the shown group's parts.
void TestRemoteOutput::statusLeds_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("groups");
    QTest::addColumn<bool>("soloMode");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("mute mode, group 0")
        << 0 << 2 << false
        << QStringList {"90097f", "900a7f", "900b7f", "900c00", "900d7f",
                        "900e7f", "900f7f", "90107f", "90117f"};
    QTest::newRow("solo mode, group 1")
        << 1 << 2 << true
        << QStringList {"900900", "900a00", "900b00", "900c00", "900d00",
                        "900e7f", "900f00", "901000", "901100"};
    QTest::newRow("group 1 of one group") << 1 << 1 << false << QStringList();
}

void TestRemoteOutput::statusLeds()
{
    QFETCH(int, group);
    QFETCH(int, groups);
    QFETCH(bool, soloMode);
    QFETCH(QStringList, sent);
    RemoteRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_vPartInfo.resize(8 * groups);
    m.m_nBankGroupNum = groups;
    m.m_nMasterSoloLed = 0;
    // Instrument part 3 muted and part 13 soloed while the surface shows no group of theirs.
    m.m_nCurBankGroup = 5;
    m.SetMuteStatus(3, true);
    m.SetSoloStatus(13, true);
    m.SetMuteStatus(16 * groups, true); // no such part
    QVERIFY(rig.surface.messages.isEmpty());
    m.m_nCurBankGroup = group;
    m.m_bSoloMode = soloMode ? 1 : 0;
    m.RenewalStatusLed();
    QCOMPARE(hexOf(rig.surface.messages), sent);

    // In its mode and group a change goes to the strip at once.
    rig.clear();
    if (soloMode && groups == 2)
        m.SetSoloStatus(13, false);
    else if (group == 0)
        m.SetMuteStatus(3, false);
    QCOMPARE(hexOf(rig.surface.messages),
             groups == 1 ? QStringList()
                         : QStringList {soloMode ? QStringLiteral("900e00")
                                                 : QStringLiteral("900c7f")});
}

// Instrument part 3 muted and part 5 soloed in the controller: the part LEDs reload, the strips show the
// mute values of group 0, part 0 is selected; the fader positions stay.
void TestRemoteOutput::partStatusFromController()
{
    RemoteRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    rig.controller->SetMuteStatus(3, true, false);
    rig.controller->SetSoloStatus(5, true, false);
    m.m_nCurBankGroup = 1;
    m.m_bSoloMode = 1;
    m.m_nSelPart = 12;
    m.m_vPartInfo[5].faderPos = 123;
    rig.clear();
    m.ResetPartLedStatus();
    QCOMPARE(hexOf(rig.surface.messages),
             QStringList({"902d00", "90097f", "900a7f", "900b7f", "900c00", "900d7f", "900e7f",
                          "900f7f", "90107f"})
                 + selectLedsOff() + QStringList {"90007f"});
    QCOMPARE(int(m.m_vPartInfo.at(5).soloLed), 127);
    QCOMPARE(int(m.m_vPartInfo.at(3).muteLed), 0);
    QCOMPARE(m.m_vPartInfo.at(5).faderPos, 123u);
    QCOMPARE(m.m_nCurBankGroup, 0);
    QCOMPARE(int(m.m_bSoloMode), 0);
    QCOMPARE(m.m_nSelPart, 0);
}

QTEST_MAIN(TestRemoteOutput)
#include "tst_remoteoutput.moc"
