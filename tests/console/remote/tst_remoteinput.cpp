// How the control-surface manager takes the surface's messages: mode keys, select, status, solo
// and bank keys with their LEDs, the shift latch, key-on jumps through the window tree, encoder
// turns, fader moves that write parameters (port 0) and motor faders that follow (port 1), and
// parameters changed elsewhere. The rig's manager runs on our template with the faders bound to
// parameters of the rig (remoterig.h):
//   strip 0: 3D0000 Level (bank group 0), 3D000B Select (bank group 1)
//   strip 3: 3D000C Slot1 (bank group 0), 3D000D Slot2 (bank group 1)
//   master: 3D000E Slot3; the other strips name parameters the rig does not have.
// Key n of the template has note n; the encoders report as 0..7. The first line of the part
// mixer (window 0, route 0) shows 3D0001 Hidden at cell 0; the first line of the multi-edit
// window (window 1, route 1-0-0, the initial one) shows 37 00 00 at cell 0, toggled by knob 0.

#include "remoterig.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QByteArray kLevel = QByteArray::fromHex("3d0000");
const QByteArray kSelect = QByteArray::fromHex("3d000b");
const QByteArray kSlot1 = QByteArray::fromHex("3d000c");
const QByteArray kSlot2 = QByteArray::fromHex("3d000d");
const QByteArray kSlot3 = QByteArray::fromHex("3d000e");

QByteArray boundTemplate()
{
    return RemoteFixture::edited(
        RemoteFixture::surface(),
        {"0=3C0000 3C0800\n", "3=3C0300 3C0B00\n", "0=3C0010\n",
         "[EncoderIDList]\nSize=8\n0=10\n1=11\n2=12\n3=13\n4=14\n5=15\n6=16\n7=17\n",
         "[KeyOnJump]\nSize=2\n0=1,30,-1,1-0\n1=-1,31,44,0\n",
         "[WindowTreeList]\nSize=2\n0=1,Mixer,0,-1,-1,-1\n", "0=-1,0,0,0,1,3C0001,0,-1,0,0\n",
         "0=0,0,0,1,3C0002,0,-1,0,0\n"},
        {"0=3D0000 3D000B\n", "3=3D000C 3D000D\n", "0=3D000E\n",
         "[EncoderIDList]\nSize=8\n0=0\n1=1\n2=2\n3=3\n4=4\n5=5\n6=6\n7=7\n",
         "[KeyOnJump]\nSize=7\n0=1,30,-1,1-0\n1=-1,31,44,0\n2=-1,32,-1,1-0-0\n3=-1,33,-1,5\n"
         "4=-1,34,-1,0\n5=-1,34,-1,1-0-0\n6=-1,35,-1,2\n",
         "[WindowTreeList]\nSize=3\n2=3,Mixer,7,-1,-1,-1\n0=1,Mixer,0,-1,-1,-1\n",
         "0=-1,0,0,0,1,3D0001,0,-1,-1,0\n", "0=0,1,0,1,370000,0,-1,-1,0\n"});
}

// The rig, started again on the template above with the fader parameters stored first:
// Level 40 (position 515), Select 7F (1023), Slot1 and Slot2 00, Slot3 20 (master, 257).
struct InputRig : RemoteRig {
    RemoteFixture::Folder bound;

    explicit InputRig(const QByteArray& tpl = boundTemplate())
    {
        store(kLevel, QByteArray::fromHex("40"));
        store(kSelect, QByteArray::fromHex("7f"));
        store(kSlot1, QByteArray::fromHex("00"));
        store(kSlot2, QByteArray::fromHex("00"));
        store(kSlot3, QByteArray::fromHex("20"));
        bound.writeSurface(tpl);
        manager->InitSet(controller.get(), 1, bound.path());
        if (!manager->IsEnabled() || !dialogs.messages.isEmpty())
            qFatal("the manager did not start on the bound template");
        manager->SetVoiceBanks(&banks);
        clear();
    }

    // Each text three bytes in hex; a leading "-" sends it as a fader-only message.
    unsigned char* send(const QStringList& messages)
    {
        unsigned char* changed = reinterpret_cast<unsigned char*>(this);
        for (const QString& m : messages) {
            const bool fadersOnly = m.startsWith(QLatin1Char('-'));
            const QByteArray b = QByteArray::fromHex(m.mid(fadersOnly ? 1 : 0).toLatin1());
            manager->SetReceiveMsg(static_cast<unsigned char>(b.at(0)),
                                   static_cast<unsigned char>(b.at(1)),
                                   static_cast<unsigned char>(b.at(2)), !fadersOnly, &changed);
        }
        return changed;
    }
};

// The surface's channel messages (LEDs and motor faders); display messages are left out.
QStringList surfaceKeysAndFaders(const RecordingPort& port)
{
    QStringList out;
    for (const QByteArray& m : port.messages) {
        if (!m.startsWith('\xF0'))
            out.append(QString::fromLatin1(m.toHex()));
    }
    return out;
}

QString addressText(const unsigned char* address)
{
    if (!address)
        return QString();
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(address), 3).toHex());
}

// The bound template with knob 1 on the arpeggio tempo (5..300, default 120, two bytes of 7
// bits): a line of two cells at cell 1 in the multi-edit window and, in bank group 0 only, in the
// part mixer. The mixer's top entry is taken by the select keys while LED 26 is off.
QByteArray knobTemplate()
{
    return RemoteFixture::edited(boundTemplate(),
                                 {"1=0,1,1,1,1,3C0101,110002,-1,0,1,Own\n",
                                  "1=1,1,1,2,3C0003,0,0,1,1,Name\n", "0=1,Mixer,0,-1,-1,-1\n"},
                                 {"1=0,1,0,1,2,407028,0,-1,-1,0\n",
                                  "1=1,0,1,2,407028,0,-1,-1,0\n", "0=1,Mixer,0,0,-1,-1\n"});
}

const QByteArray kTempo = QByteArray::fromHex("407028");

// A display message at `address` with the characters `chars`, as hex.
QString lcdText(const char* address, const QByteArray& chars)
{
    return QString::fromLatin1(
        (QByteArray::fromHex("f043103e0e60") + QByteArray::fromHex(address) + chars
         + QByteArray::fromHex("f7"))
            .toHex());
}

// A whole display line (upper "00", lower "40"): `chars` and spaces to the line's 55.
QString lcdLine(const char* address, const QByteArray& chars)
{
    return lcdText(address, chars.leftJustified(55, ' '));
}

// The windows the console was asked to open, as "gui,route byte 1,window left"; the signal
// that only marks the document changed (-1, -1, -1) is left out.
QStringList windowsOpened(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& s : spy) {
        if (s.at(0).toInt() != -1 || s.at(1).toInt() != -1 || s.at(2).toInt() != -1)
            out.append(QStringLiteral("%1,%2,%3").arg(s.at(0).toInt()).arg(s.at(1).toInt())
                           .arg(s.at(2).toInt()));
    }
    return out;
}

QStringList repeated(const char* format, int first, int last, const char* value)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out.append(QString::asprintf(format, i) + QLatin1String(value));
    return out;
}

} // namespace

class TestRemoteInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void messages_data();
    void messages();
    void faderOnlyMessagesWaitForTheMode();
    void bankGroupChangeRenewsFadersTwice();
    void encoderTurns_data();
    void encoderTurns();
    void jumps_data();
    void jumps();
    void jumpStopsWithoutEndMark();
    void changedElsewhere_data();
    void changedElsewhere();
    void faderAddressListsOfOtherSizes();
    void shownFormFollows_data();
    void shownFormFollows();
    void knobKeyTogglesItsLine();
    void knobsChangeTheirLine_data();
    void knobsChangeTheirLine();
    void keysDrawPages_data();
    void keysDrawPages();
    void ignoredMessagesChangeNothing();
    void shortListsStayWithin();

private:
    static QString state(const CRemoteCtrlMng& m);
    static QString parts(const CRemoteCtrlMng& m, const CPrmCtrl& c);
    static QString faderPositions(const CRemoteCtrlMng& m);
};

// Mode, bank group, selected part, solo mode, shift latch, master fader position.
QString TestRemoteInput::state(const CRemoteCtrlMng& m)
{
    return QString::asprintf("mode %d bank %d part %d solo %d latch %d master %d", m.m_nEnable,
                             m.m_nCurBankGroup, m.m_nSelPart, m.m_bSoloMode,
                             m.m_bShiftStatusLatch, m.m_nMasterFader);
}

// Per part: the fader position, then "m" when its mute LED is off (muted), "s" when its solo
// LED is on, and the controller's own mute and solo state as "M" and "S".
QString TestRemoteInput::parts(const CRemoteCtrlMng& m, const CPrmCtrl& c)
{
    QStringList out;
    for (int p = 0; p < m.m_vPartInfo.size(); ++p) {
        const PART_INFO& info = m.m_vPartInfo.at(p);
        QString s = QString::number(info.faderPos);
        if (info.muteLed == 0)
            s += QLatin1Char('m');
        if (info.soloLed == 127)
            s += QLatin1Char('s');
        if (c.IsMuteStatus(p))
            s += QLatin1Char('M');
        if (c.IsSoloStatus(p))
            s += QLatin1Char('S');
        out.append(s);
    }
    return out.join(QLatin1Char(' '));
}

QString TestRemoteInput::faderPositions(const CRemoteCtrlMng& m)
{
    QStringList out;
    for (const PART_INFO& p : m.m_vPartInfo)
        out.append(QString::number(p.faderPos));
    return out.join(QLatin1Char(' '));
}

namespace {
const QString kPartsAtStart = "515 0 0 0 0 0 0 0 1023 0 0 0 0 0 0 0";
const QString kStateAtStart = "mode 1 bank 0 part 0 solo 0 latch 0 master 257";
} // namespace

// Each row: the rig's bank group and mode before, the messages in; then the channel messages at
// the surface, what the instrument received, the manager's state, the parts and the address the
// last message handed back.
void TestRemoteInput::messages_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("pluginFlag");
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("surface");
    QTest::addColumn<QStringList>("instrument");
    QTest::addColumn<QString>("stateAfter");
    QTest::addColumn<QString>("partsAfter");
    QTest::addColumn<QString>("changed");

    const QStringList none;
    const QStringList selectOff = repeated("90%02x", 0, 8, "00");

    // The mode key from out of the mode brings LEDs and faders up to date before its own LED.
    const QStringList restored = repeated("90%02x", 0, 0x26, "00")
        + repeated("90%02x", 0x2c, 0x3c, "00") + QStringList {"90007f"}
        + repeated("90%02x", 9, 16, "7f")
        + QStringList {"90117f", "e03840", "e10000", "e20000", "e30000", "e40000", "e50000",
                       "e60000", "e70000", "e81420"};
    QTest::newRow("mode key out of the mode")
        << 0 << 0 << false << QStringList {"90297f"} << restored + QStringList {"90297f"}
        << none << kStateAtStart << kPartsAtStart << "";
    QTest::newRow("mode key twice out of the mode")
        << 0 << 0 << false << QStringList {"90297f", "90297f"}
        << restored + QStringList {"90297f", "90297f"} << none << kStateAtStart << kPartsAtStart
        << "";
    QTest::newRow("mode key in the mode") << 0 << 1 << false << QStringList {"90297f"}
                                          << QStringList {"90297f"} << none << kStateAtStart
                                          << kPartsAtStart << "";
    QTest::newRow("mode key released") << 0 << 1 << false << QStringList {"902900"} << none
                                       << none << kStateAtStart << kPartsAtStart << "";
    QTest::newRow("other mode key, plug-in flag clear")
        << 0 << 1 << false << QStringList {"90277f"} << none << none << kStateAtStart
        << kPartsAtStart << "";
    QTest::newRow("other mode key, plug-in flag set")
        << 0 << 1 << true << QStringList {"902a7f"} << QStringList {"902900"} << none
        << "mode 0 bank 0 part 0 solo 0 latch 0 master 257" << kPartsAtStart << "";
    QTest::newRow("other mode key out of the mode")
        << 0 << 0 << true << QStringList {"902b7f"} << none << none
        << "mode 0 bank 0 part 0 solo 0 latch 0 master 257" << kPartsAtStart << "";
    QTest::newRow("keys, faders and encoders out of the mode")
        << 0 << 0 << false << QStringList {"902d7f", "900f7f", "e00040", "e87f7f", "b01304"}
        << none << none << "mode 0 bank 0 part 0 solo 0 latch 0 master 257" << kPartsAtStart
        << "";

    // Faders: position (LSB >> 4) + MSB x 8, value (position x 127 + 511) / 1023.
    QTest::newRow("strip 0 at 512 writes 64")
        << 0 << 1 << false << QStringList {"e00040"} << none
        << QStringList {"f043107f003d000040f7"} << kStateAtStart
        << "512 0 0 0 0 0 0 0 1023 0 0 0 0 0 0 0" << "3d0000";
    QTest::newRow("master at 1023 writes 127")
        << 0 << 1 << false << QStringList {"e87f7f"} << none
        << QStringList {"f043107f003d000e7ff7"}
        << "mode 1 bank 0 part 0 solo 0 latch 0 master 1023" << kPartsAtStart << "3d000e";
    QTest::newRow("strip 3 in bank group 1 is part 11")
        << 1 << 1 << false << QStringList {"e30040"} << none
        << QStringList {"f043107f003d000d40f7"}
        << "mode 1 bank 1 part 0 solo 0 latch 0 master 257"
        << "515 0 0 0 0 0 0 0 1023 0 0 512 0 0 0 0" << "3d000d";
    QTest::newRow("channel 11 reaches part 11 from bank group 0")
        << 0 << 1 << false << QStringList {"eb0040"} << none
        << QStringList {"f043107f003d000d40f7"} << kStateAtStart
        << "515 0 0 0 0 0 0 0 1023 0 0 512 0 0 0 0" << "3d000d";
    QTest::newRow("channel 15 in bank group 1 is past the parts")
        << 1 << 1 << false << QStringList {"ef7f7f"} << none << none
        << "mode 1 bank 1 part 0 solo 0 latch 0 master 257" << kPartsAtStart << "";
    QTest::newRow("strip without parameter")
        << 0 << 1 << false << QStringList {"e17f7f"} << none << none << kStateAtStart
        << "515 1023 0 0 0 0 0 0 1023 0 0 0 0 0 0 0" << "";
    QTest::newRow("the same value is sent again")
        << 0 << 1 << false << QStringList {"e30000"} << none
        << QStringList {"f043107f003d000c00f7"} << kStateAtStart << kPartsAtStart << "3d000c";
    QTest::newRow("data bytes above 7F give 1023")
        << 0 << 1 << false << QStringList {"e0ffff"} << none
        << QStringList {"f043107f003d00007ff7"} << kStateAtStart
        << "1023 0 0 0 0 0 0 0 1023 0 0 0 0 0 0 0" << "3d0000";

    // Select keys.
    QTest::newRow("select strip 3") << 0 << 1 << false << QStringList {"90037f"}
                                    << selectOff + QStringList {"90037f"} << none
                                    << "mode 1 bank 0 part 3 solo 0 latch 0 master 257"
                                    << kPartsAtStart << "";
    QTest::newRow("select strip 3 in bank group 1")
        << 1 << 1 << false << QStringList {"90037f"} << selectOff + QStringList {"90037f"}
        << none << "mode 1 bank 1 part 11 solo 0 latch 0 master 257" << kPartsAtStart << "";
    QTest::newRow("select the master") << 0 << 1 << false << QStringList {"90087f"}
                                       << selectOff + QStringList {"90087f"} << none
                                       << "mode 1 bank 0 part 16 solo 0 latch 0 master 257"
                                       << kPartsAtStart << "";

    // Status keys, mute and solo.
    QTest::newRow("status key mutes") << 0 << 1 << false << QStringList {"900a7f"}
                                      << QStringList {"900a00"} << none << kStateAtStart
                                      << "515 0mM 0 0 0 0 0 0 1023 0 0 0 0 0 0 0" << "";
    QTest::newRow("status key twice") << 0 << 1 << false << QStringList {"900a7f", "900a7f"}
                                      << QStringList {"900a00", "900a7f"} << none
                                      << kStateAtStart << kPartsAtStart << "";
    QTest::newRow("status key of bank group 1 mutes part 9")
        << 1 << 1 << false << QStringList {"900a7f"} << QStringList {"900a00"} << none
        << "mode 1 bank 1 part 0 solo 0 latch 0 master 257"
        << "515 0 0 0 0 0 0 0 1023 0mM 0 0 0 0 0 0" << "";
    QTest::newRow("solo key") << 0 << 1 << false << QStringList {"902d7f"}
                              << QStringList {"902d7f"} + repeated("90%02x", 9, 16, "00")
            + QStringList {"90117f"}
                              << none << "mode 1 bank 0 part 0 solo 1 latch 0 master 257"
                              << kPartsAtStart << "";
    QTest::newRow("status key solos in solo mode")
        << 0 << 1 << false << QStringList {"902d7f", "900c7f"}
        << QStringList {"902d7f"} + repeated("90%02x", 9, 16, "00")
            + QStringList {"90117f", "900c7f"}
        << none << "mode 1 bank 0 part 0 solo 1 latch 0 master 257"
        << "515 0 0 0sS 0 0 0 0 1023 0 0 0 0 0 0 0" << "";
    QTest::newRow("master status key") << 0 << 1 << false << QStringList {"90117f"}
                                       << QStringList {"90117f"} << none << kStateAtStart
                                       << kPartsAtStart << "";
    QTest::newRow("master status key with shift")
        << 0 << 1 << false << QStringList {"902c7f", "90117f"} << none << none << kStateAtStart
        << kPartsAtStart << "";

    // With shift held the first status press spreads the part's state, the next toggles it.
    const QString allMuted = "515mM 0mM 0mM 0mM 0mM 0mM 0mM 0mM 1023mM 0mM 0mM 0mM 0mM 0mM 0mM 0mM";
    QTest::newRow("shift: first status press spreads")
        << 0 << 1 << false << QStringList {"900a7f", "902c7f", "900b7f"}
        << QStringList {"900a00"} + repeated("90%02x", 9, 16, "7f") + QStringList {"90117f"}
        << none << "mode 1 bank 0 part 0 solo 0 latch 1 master 257" << kPartsAtStart << "";
    QTest::newRow("shift: first press takes the pressed part's state")
        << 0 << 1 << false << QStringList {"900a7f", "902c7f", "900a7f"}
        << QStringList {"900a00"} + repeated("90%02x", 9, 16, "00") + QStringList {"90117f"}
        << none << "mode 1 bank 0 part 0 solo 0 latch 1 master 257" << allMuted << "";
    QTest::newRow("shift: second press toggles and spreads")
        << 0 << 1 << false << QStringList {"902c7f", "900b7f", "900b7f"}
        << repeated("90%02x", 9, 16, "7f") + QStringList {"90117f"}
            + repeated("90%02x", 9, 16, "00") + QStringList {"90117f"}
        << none << "mode 1 bank 0 part 0 solo 0 latch 1 master 257" << allMuted << "";
    QTest::newRow("shift released clears the latch")
        << 0 << 1 << false << QStringList {"902c7f", "900b7f", "902c00", "902c7f", "900b7f"}
        << repeated("90%02x", 9, 16, "7f") + QStringList {"90117f"}
            + repeated("90%02x", 9, 16, "7f") + QStringList {"90117f"}
        << none << "mode 1 bank 0 part 0 solo 0 latch 1 master 257" << kPartsAtStart << "";
    QTest::newRow("shift release alone") << 0 << 1 << false << QStringList {"902c00"} << none
                                         << none << kStateAtStart << kPartsAtStart << "";

    // Bank groups at their ends.
    QTest::newRow("bank group down at 0") << 0 << 1 << false << QStringList {"902f7f"} << none
                                          << none << kStateAtStart << kPartsAtStart << "";
    QTest::newRow("bank group up at the last")
        << 1 << 1 << false << QStringList {"90307f"} << none << none
        << "mode 1 bank 1 part 0 solo 0 latch 0 master 257" << kPartsAtStart << "";
    QTest::newRow("bank group down from 1")
        << 1 << 1 << false << QStringList {"902f7f"}
        << repeated("90%02x", 9, 16, "7f") + QStringList {"90117f", "90007f"}
            + QStringList {"e03840", "e10000", "e20000", "e30000", "e40000", "e50000", "e60000",
                           "e70000", "e81420"}
        << none << kStateAtStart << kPartsAtStart << "";

    QTest::newRow("selected-channel key") << 0 << 1 << false << QStringList {"901a7f", "901a7f"}
                                          << QStringList {"901a7f", "901a00"} << none
                                          << kStateAtStart << kPartsAtStart << "";
    QTest::newRow("keys without an own action") << 0 << 1 << false
                                                << QStringList {"901b7f", "90257f", "903c7f"}
                                                << none << none << kStateAtStart << kPartsAtStart
                                                << "";
}

void TestRemoteInput::messages()
{
    QFETCH(int, bank);
    QFETCH(int, mode);
    QFETCH(bool, pluginFlag);
    QFETCH(QStringList, in);
    QFETCH(QStringList, surface);
    QFETCH(QStringList, instrument);
    QFETCH(QString, stateAfter);
    QFETCH(QString, partsAfter);
    QFETCH(QString, changed);
    InputRig rig;
    rig.manager->m_nCurBankGroup = bank;
    rig.manager->m_nFaderBankGroup = bank;
    rig.manager->m_nEnable = mode;
    rig.controller->m_bRemotePluginMode = pluginFlag;
    const unsigned char* handed = rig.send(in);
    QCOMPARE(surfaceKeysAndFaders(rig.surface), surface);
    // The controller's volume messages of mute and solo are its own; only parameters count here.
    QStringList params;
    for (const QString& m : hexOf(rig.instrument.messages)) {
        if (m.startsWith(QLatin1String("f043107f003d")))
            params.append(m);
    }
    QCOMPARE(params, instrument);
    QCOMPARE(state(*rig.manager), stateAfter);
    QCOMPARE(parts(*rig.manager, *rig.controller), partsAfter);
    QCOMPARE(addressText(handed), changed);
    QCOMPARE(addressText(rig.manager->m_pChangedAddress), changed);
}

// A fader message that comes with only faders allowed is kept while the mode is off and written
// by the first message after the mode has come back.
void TestRemoteInput::faderOnlyMessagesWaitForTheMode()
{
    InputRig rig;
    rig.manager->m_nEnable = 0;
    QCOMPARE(rig.send({"-e00040", "-e87f7f", "-902d7f"}), nullptr);
    QVERIFY(rig.instrument.messages.isEmpty());
    QCOMPARE(rig.manager->m_vPartInfo.at(0).faderPos, 512U);
    QCOMPARE(int(rig.manager->m_vPartInfo.at(0).faderMoved), 1);
    QCOMPARE(rig.manager->m_nMasterFader, 1023);
    QCOMPARE(int(rig.manager->m_bSoloMode), 0);

    // Back in the mode (the mode key itself would read every fader's parameter afresh).
    rig.manager->m_nEnable = 1;
    QCOMPARE(addressText(rig.send({"902d00"})), QStringLiteral("3d000e"));
    QCOMPARE(hexOf(rig.instrument.messages),
             (QStringList {"f043107f003d000040f7", "f043107f003d000e7ff7"}));
    QCOMPARE(int(rig.manager->m_vPartInfo.at(0).faderMoved), 0);
    QCOMPARE(rig.stored(kLevel), QByteArray::fromHex("40"));
    QCOMPARE(rig.stored(kSlot3), QByteArray::fromHex("7f"));
}

// A bank-group change sends every strip of the new group and the master in this message's
// update and in the next one; a strip moved in that message is not pushed back.
void TestRemoteInput::bankGroupChangeRenewsFadersTwice()
{
    InputRig rig;
    const QStringList group1 = {"e07f7f", "e10000", "e20000", "e30000", "e40000",
                                "e50000", "e60000", "e70000", "e81420"};
    rig.send({"90307f"});
    QCOMPARE(surfaceKeysAndFaders(rig.surface),
             repeated("90%02x", 9, 16, "7f") + QStringList {"90117f"}
                 + repeated("90%02x", 0, 8, "00") + group1);
    QCOMPARE(int(rig.manager->m_bFaderRenewal), 1);
    QCOMPARE(rig.manager->m_nFaderBankGroup, 1);
    rig.clear();

    rig.send({"e30040"});
    QCOMPARE(hexOf(rig.instrument.messages), QStringList {"f043107f003d000d40f7"});
    QStringList withoutStrip3 = group1;
    withoutStrip3.removeAt(3);
    QCOMPARE(surfaceKeysAndFaders(rig.surface), withoutStrip3);
    QCOMPARE(int(rig.manager->m_bFaderRenewal), 0);
    rig.clear();

    rig.send({"903000"});
    QVERIFY(rig.surface.messages.isEmpty());
}

// Each row: one encoder message; then the turn every encoder holds before the update.
void TestRemoteInput::encoderTurns_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QList<int>>("turns");

    const QList<int> none(8, 0);
    auto only = [&](int encoder, int turn) {
        QList<int> t = none;
        t[encoder] = turn;
        return t;
    };
    QTest::newRow("13 04 up 4") << "1304" << only(3, 4);
    QTest::newRow("13 44 down 4") << "1344" << only(3, -4);
    QTest::newRow("10 01 up 1") << "1001" << only(0, 1);
    QTest::newRow("17 4f down 15") << "174f" << only(7, -15);
    QTest::newRow("12 08 up 8") << "1208" << only(2, 8);
    QTest::newRow("14 4c down 12") << "144c" << only(4, -12);
    QTest::newRow("13 05: no such step count") << "1305" << none;
    QTest::newRow("13 40: no steps") << "1340" << none;
    QTest::newRow("13 24: no such direction") << "1324" << none;
    QTest::newRow("13 84: no such direction") << "1384" << none;
    QTest::newRow("18 01: no such encoder") << "1801" << none;
    QTest::newRow("0f 01: no such encoder") << "0f01" << none;
    QTest::newRow("ff ff") << "ffff" << none;
}

void TestRemoteInput::encoderTurns()
{
    QFETCH(QString, in);
    QFETCH(QList<int>, turns);
    InputRig rig;
    const QByteArray b = QByteArray::fromHex(in.toLatin1());
    rig.manager->EncoderCmdCtrl(static_cast<unsigned char>(b.at(0)),
                                static_cast<unsigned char>(b.at(1)));
    QList<int> held;
    for (const ENCODER_INFO& e : rig.manager->m_vEncoderList)
        held.append(e.turnValue);
    QCOMPARE(held, turns);
    // The update serves and clears them.
    rig.manager->UpdateRemoteParam();
    for (const ENCODER_INFO& e : rig.manager->m_vEncoderList)
        QCOMPARE(e.turnValue, 0);
}

// Each row: the route before (hex, with its end mark), the LED of the selected-channel key, the
// keys in; then the route after, the windows the console was asked to open, the route window
// format 1 remembers (up to its end mark), the LED of the selected-channel key after and the
// window messages sent (the mixer's "enter" and "leave"; the other windows send none).
// Jumps: key 30 to 1-0 only while that LED is on, key 31 to 0 while shift is held, key 32 to
// 1-0-0, key 33 to a top entry that is not there, key 34 to 0 and then to 1-0-0, key 35 to a top
// entry whose window format is not there. Top entry 0 opens window 1, top entry 1 window 2.
void TestRemoteInput::jumps_data()
{
    QTest::addColumn<QByteArray>("routeBefore");
    QTest::addColumn<int>("selChLed");
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QByteArray>("routeAfter");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QByteArray>("format1Route");
    QTest::addColumn<int>("selChLedAfter");
    QTest::addColumn<QStringList>("windowMessages");

    const QByteArray initial = QByteArray::fromHex("010000ff");
    const QByteArray untouched = QByteArray::fromHex("ff");
    const QStringList enter = {"b01000", "b01001"};
    const QStringList leave = {"b01100", "b01101", "b01102"};
    auto remembered = [](const char* hex) { return QByteArray::fromHex(hex); };

    QTest::newRow("without the selected channel") << initial << 0 << QStringList {"901e7f"}
                                                  << initial << QStringList() << untouched << 0 << QStringList();
    QTest::newRow("with the selected channel: a shorter route ends at its end mark")
        << initial << 127 << QStringList {"901e7f"} << QByteArray::fromHex("0100ff")
        << QStringList {"2,0,-1"} << remembered("010000ff") << 127 << QStringList();
    QTest::newRow("without the held key") << initial << 0 << QStringList {"901f7f"} << initial
                                          << QStringList() << untouched << 0 << QStringList();
    QTest::newRow("with the held key: to a route of one level")
        << initial << 0 << QStringList {"902c7f", "901f7f"} << QByteArray::fromHex("00ff")
        << QStringList {"1,-1,-1"} << remembered("010000ff") << 127 << enter;
    QTest::newRow("a longer route keeps the current length")
        << QByteArray::fromHex("0100ff") << 0 << QStringList {"90207f"}
        << QByteArray::fromHex("0100ff") << QStringList {"2,0,-1"} << remembered("0100ff")
        << 127 << QStringList();
    QTest::newRow("from another top entry")
        << QByteArray::fromHex("00ff") << 0 << QStringList {"90207f"}
        << QByteArray::fromHex("01ff") << QStringList {"2,-1,1"} << untouched << 127 << leave;
    QTest::newRow("from another top entry with shift held")
        << QByteArray::fromHex("00ff") << 0 << QStringList {"902c7f", "90207f"}
        << QByteArray::fromHex("01ff") << QStringList {"2,-1,-1"} << untouched << 127 << leave;
    QTest::newRow("two jumps of one key, each from the route before")
        << initial << 0 << QStringList {"90227f"} << QByteArray::fromHex("01ff")
        << QStringList {"1,-1,2", "2,-1,1"} << remembered("010000ff") << 127 << enter + leave;
    QTest::newRow("to a top entry that is not there") << initial << 0 << QStringList {"90217f"}
                                                      << initial << QStringList() << untouched
                                                      << 0 << QStringList();
    QTest::newRow("to a top entry without window format")
        << initial << 0 << QStringList {"90237f"} << initial << QStringList() << untouched << 0 << QStringList();
    QTest::newRow("from an empty route") << QByteArray::fromHex("ff") << 0
                                         << QStringList {"90207f"} << QByteArray::fromHex("ff")
                                         << QStringList() << untouched << 0 << QStringList();
    QTest::newRow("from a top entry that is not there")
        << QByteArray::fromHex("0900ff") << 0 << QStringList {"90207f"}
        << QByteArray::fromHex("0100ff") << QStringList {"2,0,0"} << untouched << 127 << QStringList();
    QTest::newRow("key released") << initial << 0 << QStringList {"902000"} << initial
                                  << QStringList() << untouched << 0 << QStringList();
}

void TestRemoteInput::jumps()
{
    QFETCH(QByteArray, routeBefore);
    QFETCH(int, selChLed);
    QFETCH(QStringList, in);
    QFETCH(QByteArray, routeAfter);
    QFETCH(QStringList, opened);
    QFETCH(QByteArray, format1Route);
    QFETCH(int, selChLedAfter);
    QFETCH(QStringList, windowMessages);
    InputRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_szTreeRoute.fill(0xEE); // what lies past an end mark must not matter
    std::copy(routeBefore.begin(), routeBefore.end(), m.m_szTreeRoute.begin());
    m.m_vKeyList[26].ledStatus = static_cast<uint8_t>(selChLed);
    m.m_vWindFormList[1].route = QByteArray(16, char(0xff));
    QSignalSpy spy(&m, &CRemoteCtrlMng::openGuiWindow);
    if (!opened.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^SetCurrentDisp: "));
    rig.send(in);

    const QByteArray route(reinterpret_cast<const char*>(m.m_szTreeRoute.data()),
                           routeAfter.size());
    QCOMPARE(route.toHex(), routeAfter.toHex());
    QCOMPARE(windowsOpened(spy), opened);
    const QByteArray format1 = m.m_vWindFormList.at(1).route;
    QCOMPARE(format1.size(), 16);
    QCOMPARE(format1.left(format1.indexOf(char(0xff)) + 1).toHex(), format1Route.toHex());
    QCOMPARE(int(m.m_vKeyList.at(26).ledStatus), selChLedAfter);
    // The LED of the selected-channel key follows each jump's top entry.
    QCOMPARE(surfaceKeysAndFaders(rig.surface).count(QStringLiteral("901a7f")),
             int(opened.size()));
    QCOMPARE(surfaceKeysAndFaders(rig.surface).filter(QRegularExpression("^b0")),
             windowMessages);
}

// A current route without end mark within its 16 bytes stops the jumps.
void TestRemoteInput::jumpStopsWithoutEndMark()
{
    InputRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_szTreeRoute.fill(0);
    QSignalSpy spy(&m, &CRemoteCtrlMng::openGuiWindow);
    rig.send({"90207f", "90227f"});
    QCOMPARE(spy.size(), 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(m.m_szTreeRoute.data()), 16),
             QByteArray(16, '\0'));
    QVERIFY(rig.surface.messages.isEmpty());
}

// Each row: the bank group, the address and value of a parameter changed elsewhere; then the
// answer of the fader step, the channel messages at the surface, the master position and the
// parts' positions.
void TestRemoteInput::changedElsewhere_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("fader");
    QTest::addColumn<QStringList>("surface");
    QTest::addColumn<int>("master");
    QTest::addColumn<QString>("positions");

    QTest::newRow("master") << 0 << kSlot3 << 127 << true << QStringList {"e87f7f"} << 1023
                            << kPartsAtStart;
    QTest::newRow("master from bank group 1")
        << 1 << kSlot3 << 64 << true << QStringList {"e83840"} << 515 << kPartsAtStart;
    QTest::newRow("strip 0") << 0 << kLevel << 127 << true << QStringList {"e07f7f"} << 257
                             << "1023 0 0 0 0 0 0 0 1023 0 0 0 0 0 0 0";
    QTest::newRow("a part of another bank group")
        << 0 << kSlot2 << 64 << true << QStringList() << 257
        << "515 0 0 0 0 0 0 0 1023 0 0 515 0 0 0 0";
    QTest::newRow("the same part shown") << 1 << kSlot2 << 64 << true << QStringList {"e33840"}
                                         << 257 << "515 0 0 0 0 0 0 0 1023 0 0 515 0 0 0 0";
    QTest::newRow("no fader's parameter") << 0 << QByteArray::fromHex("3d0001") << 64 << false
                                          << QStringList() << 257 << kPartsAtStart;
    QTest::newRow("a value past the range") << 0 << kLevel << 300 << true
                                            << QStringList {"e07f7f"} << 257
                                            << "1023 0 0 0 0 0 0 0 1023 0 0 0 0 0 0 0";
    QTest::newRow("a negative value") << 0 << kLevel << -5 << true << QStringList {"e00000"}
                                      << 257 << "0 0 0 0 0 0 0 0 1023 0 0 0 0 0 0 0";
}

void TestRemoteInput::changedElsewhere()
{
    QFETCH(int, bank);
    QFETCH(QByteArray, address);
    QFETCH(int, value);
    QFETCH(bool, fader);
    QFETCH(QStringList, surface);
    QFETCH(int, master);
    QFETCH(QString, positions);
    InputRig rig;
    rig.manager->m_nCurBankGroup = bank;
    QByteArray a = address;
    _RCPARAM_INFO info = paramInfo(a, 0, value);
    QCOMPARE(rig.manager->FaderRemoteCtrl(&info), fader);
    QCOMPARE(surfaceKeysAndFaders(rig.surface), surface);
    QCOMPARE(rig.manager->m_nMasterFader, master);
    QCOMPARE(faderPositions(*rig.manager), positions);
    QVERIFY(rig.instrument.messages.isEmpty());

    // The whole entry point: the same, and always true.
    InputRig again;
    again.manager->m_nCurBankGroup = bank;
    QVERIFY(again.manager->ChangeParam(&info));
    QCOMPARE(surfaceKeysAndFaders(again.surface), surface);
    QCOMPARE(again.manager->m_nMasterFader, master);
    // Off, it does nothing.
    InputRig off;
    off.manager->m_nEnable = 0;
    QVERIFY(off.manager->ChangeParam(&info));
    QVERIFY(off.surface.messages.isEmpty());
    QCOMPARE(off.manager->m_nMasterFader, 257);
    QVERIFY(off.manager->ChangeParam(nullptr));
}

// A fader address list of another size than 8 is read by one rule everywhere: entry s names
// strip s of bank groups 0 (first address) and 1 (second), entries past 8 are not used, and a
// part without entry has no fader parameter.
void TestRemoteInput::faderAddressListsOfOtherSizes()
{
    // Ten entries: entry 8 names a parameter that no part's fader reaches.
    InputRig ten(RemoteFixture::edited(
        boundTemplate(), {"[FaderValueDisplay]\nMidiFormat=0\nSize=8\n", "7=3C0700 3C0F00\n"},
        {"[FaderValueDisplay]\nMidiFormat=0\nSize=10\n",
         "7=3C0700 3C0F00\n8=3D0001 3C1000\n9=3C0900 3C1100\n"}));
    ten.manager->m_nCurBankGroup = 1;
    QCOMPARE(addressText(ten.send({"e00040"})), QStringLiteral("3d000b"));
    QCOMPARE(hexOf(ten.instrument.messages), QStringList {"f043107f003d000b40f7"});
    QByteArray hidden = QByteArray::fromHex("3d0001");
    _RCPARAM_INFO info = paramInfo(hidden, 0, 127);
    QVERIFY(!ten.manager->FaderRemoteCtrl(&info));

    // Two entries: strips 2..7 have no parameter; reading the faders stops at part 2 and leaves
    // the rest, the master's included, as they were.
    InputRig two(RemoteFixture::edited(
        boundTemplate(),
        {"[FaderValueDisplay]\nMidiFormat=0\nSize=8\n"},
        {"[FaderValueDisplay]\nMidiFormat=0\nSize=2\n"}));
    QCOMPARE(two.send({"e37f7f", "ea7f7f"}), nullptr);
    QVERIFY(two.instrument.messages.isEmpty());
    two.manager->m_nMasterFader = 1;
    for (PART_INFO& p : two.manager->m_vPartInfo)
        p.faderPos = 7;
    two.manager->ResetFaderValue();
    QCOMPARE(faderPositions(*two.manager),
             QStringLiteral("515 0 7 7 7 7 7 7 7 7 7 7 7 7 7 7"));
    QCOMPARE(two.manager->m_nMasterFader, 1);
    QByteArray level = kLevel;
    _RCPARAM_INFO strip0 = paramInfo(level, 0, 0);
    QVERIFY(two.manager->FaderRemoteCtrl(&strip0));
    QByteArray slot1 = kSlot1; // entry 3, past the list
    _RCPARAM_INFO strip3 = paramInfo(slot1, 0, 127);
    QVERIFY(!two.manager->FaderRemoteCtrl(&strip3));
}

// Each row: the route, bank group and display mode, and the address of a parameter changed
// elsewhere; then the surface's messages. The multi-edit window's line of 37 00 00 also answers
// for 37 00 01 and 37 00 02; the part mixer's lines answer for their element and part.
void TestRemoteInput::shownFormFollows_data()
{
    QTest::addColumn<QByteArray>("route");
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("dispMode");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QStringList>("surface");

    const QByteArray multiEdit = QByteArray::fromHex("010000ff");
    const QByteArray mixer = QByteArray::fromHex("00ff");
    const QStringList bankMsb0 = {"f043103e0e6040302020202020f7"};
    const QStringList hidden = {"f043103e0e60402a2a2a2a2a2af7"};
    QTest::newRow("multi edit: 37 00 00") << multiEdit << 0 << 0 << QByteArray::fromHex("370000")
                                          << bankMsb0;
    QTest::newRow("multi edit: 37 00 01") << multiEdit << 0 << 0 << QByteArray::fromHex("370001")
                                          << bankMsb0;
    QTest::newRow("multi edit: 37 00 02") << multiEdit << 0 << 0 << QByteArray::fromHex("370002")
                                          << bankMsb0;
    QTest::newRow("multi edit: 37 00 27") << multiEdit << 0 << 0 << QByteArray::fromHex("370027")
                                          << QStringList();
    QTest::newRow("multi edit: 37 01 01") << multiEdit << 0 << 0 << QByteArray::fromHex("370101")
                                          << QStringList();
    QTest::newRow("part mixer: element and part") << mixer << 0 << 0
                                                  << QByteArray::fromHex("3d0005") << hidden;
    QTest::newRow("part mixer: a part of another bank group")
        << mixer << 1 << 0 << QByteArray::fromHex("3d0001") << QStringList();
    QTest::newRow("part mixer: no lines in display mode 1")
        << mixer << 0 << 1 << QByteArray::fromHex("3d0001") << QStringList();
    QTest::newRow("no window") << QByteArray::fromHex("0100ff") << 0 << 0
                               << QByteArray::fromHex("370001") << QStringList();
}

void TestRemoteInput::shownFormFollows()
{
    QFETCH(QByteArray, route);
    QFETCH(int, bank);
    QFETCH(int, dispMode);
    QFETCH(QByteArray, address);
    QFETCH(QStringList, surface);
    InputRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    std::copy(route.begin(), route.end(), m.m_szTreeRoute.begin());
    m.m_nCurBankGroup = bank;
    m.m_nDispMode = dispMode;
    QByteArray a = address;
    _RCPARAM_INFO info = paramInfo(a, 0, 5);
    QVERIFY(m.ChangeParam(&info));
    QCOMPARE(hexOf(rig.surface.messages), surface);
    QVERIFY(rig.instrument.messages.isEmpty());
    QCOMPARE(rig.stored(QByteArray::fromHex("370000")), QByteArray::fromHex("00"));
}

// A knob key reverses its knob's toggle line in the shown window; the address handed back is
// the line's own.
void TestRemoteInput::knobKeyTogglesItsLine()
{
    InputRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    unsigned char* changed = rig.send({"90127f"});
    QCOMPARE(hexOf(rig.instrument.messages), QStringList {"f043107f0037000001f7"});
    QCOMPARE(hexOf(rig.surface.messages), QStringList {"f043103e0e6040312020202020f7"});
    QCOMPARE(rig.stored(QByteArray::fromHex("370000")), QByteArray::fromHex("01"));
    QCOMPARE(addressText(changed), QStringLiteral("370000"));
    QCOMPARE(changed, reinterpret_cast<unsigned char*>(
                          m.m_vWindowList[1].multiEdit->params[0].address.data()));
    rig.clear();
    // Knob 1's toggle line names a parameter the rig does not have; knob 2 has no line.
    QCOMPARE(rig.send({"90137f", "90147f"}), nullptr);
    QVERIFY(rig.instrument.messages.isEmpty());
}

// Each row: the route, the bank group and the stored tempo before, the messages in; then the
// instrument's messages, all messages at the surface (display included), the tempo stored after
// and the address the last message handed back. An encoder turned with the shift key held
// changes by ten times its steps; a knob key pressed with it resets the knob's parameter. The
// value shows in the line's field (cell 1, sent from the column that separates it from cell 0).
void TestRemoteInput::knobsChangeTheirLine_data()
{
    QTest::addColumn<QByteArray>("route");
    QTest::addColumn<int>("bank");
    QTest::addColumn<QByteArray>("tempo");
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("instrument");
    QTest::addColumn<QStringList>("surface");
    QTest::addColumn<QByteArray>("tempoAfter");
    QTest::addColumn<QString>("changed");

    const QByteArray multiEdit = QByteArray::fromHex("010000ff");
    const QByteArray mixer = QByteArray::fromHex("00ff");
    const QByteArray t120 = QByteArray::fromHex("0078");
    const QByteArray t200 = QByteArray::fromHex("0148");
    const QStringList none;
    QTest::newRow("encoder up 15 with shift: 150") << multiEdit << 0 << t120
        << QStringList {"902c7f", "b0110f"} << QStringList {"f043107f00407028020ef7"}
        << QStringList {lcdText("46", " 270          ")} << QByteArray::fromHex("020e")
        << "407028";
    QTest::newRow("encoder down 15 with shift: 150") << multiEdit << 0 << t200
        << QStringList {"902c7f", "b0114f"} << QStringList {"f043107f004070280032f7"}
        << QStringList {lcdText("46", " 50           ")} << QByteArray::fromHex("0032")
        << "407028";
    QTest::newRow("encoder up 15 without shift") << multiEdit << 0 << t120
        << QStringList {"b0110f"} << QStringList {"f043107f004070280107f7"}
        << QStringList {lcdText("46", " 135          ")} << QByteArray::fromHex("0107")
        << "407028";
    QTest::newRow("shift released: the turn's own steps") << multiEdit << 0 << t120
        << QStringList {"902c7f", "902c00", "b01104"} << QStringList {"f043107f00407028007cf7"}
        << QStringList {lcdText("46", " 124          ")} << QByteArray::fromHex("007c")
        << "407028";
    QTest::newRow("with shift past the range's top") << multiEdit << 0 << t200
        << QStringList {"902c7f", "b0110c"} << QStringList {"f043107f00407028022cf7"}
        << QStringList {lcdText("46", " 300          ")} << QByteArray::fromHex("022c")
        << "407028";
    QTest::newRow("part mixer: encoder down 4 with shift") << mixer << 0 << t200
        << QStringList {"902c7f", "b01144"} << QStringList {"f043107f004070280120f7"}
        << QStringList {lcdText("46", " 160          ")} << QByteArray::fromHex("0120")
        << "407028";
    QTest::newRow("part mixer: the knob's line is of bank group 0") << mixer << 1 << t200
        << QStringList {"902c7f", "b01144"} << none << none << t200 << "";
    QTest::newRow("encoder without a line") << multiEdit << 0 << t200
        << QStringList {"902c7f", "b01244"} << none << none << t200 << "";

    QTest::newRow("knob key with shift resets") << multiEdit << 0 << t200
        << QStringList {"902c7f", "90137f"} << QStringList {"f043107f004070280078f7"}
        << QStringList {lcdText("46", " 120          ")} << t120 << "407028";
    QTest::newRow("knob key without shift: the line does not toggle") << multiEdit << 0 << t200
        << QStringList {"90137f"} << none << none << t200 << "";
    QTest::newRow("part mixer: knob key with shift resets") << mixer << 0 << t200
        << QStringList {"902c7f", "90137f"} << QStringList {"f043107f004070280078f7"}
        << QStringList {lcdText("46", " 120          ")} << t120 << "407028";
    QTest::newRow("part mixer: knob key with shift in bank group 1") << mixer << 1 << t200
        << QStringList {"902c7f", "90137f"} << none << none << t200 << "";
}

void TestRemoteInput::knobsChangeTheirLine()
{
    QFETCH(QByteArray, route);
    QFETCH(int, bank);
    QFETCH(QByteArray, tempo);
    QFETCH(QStringList, in);
    QFETCH(QStringList, instrument);
    QFETCH(QStringList, surface);
    QFETCH(QByteArray, tempoAfter);
    QFETCH(QString, changed);
    InputRig rig(knobTemplate());
    CRemoteCtrlMng& m = *rig.manager;
    std::copy(route.begin(), route.end(), m.m_szTreeRoute.begin());
    m.m_nCurBankGroup = bank;
    m.m_nFaderBankGroup = bank;
    rig.store(kTempo, tempo);
    const unsigned char* handed = rig.send(in);
    QCOMPARE(hexOf(rig.instrument.messages), instrument);
    QCOMPARE(hexOf(rig.surface.messages), surface);
    QCOMPARE(rig.stored(kTempo, 2).toHex(), tempoAfter.toHex());
    QCOMPARE(addressText(handed), changed);
    if (handed) {
        // The form line's own bytes.
        const WINDOW_INFO& w = m.m_vWindowList.at(m.GetWindowNumber(m.m_szTreeRoute.data()));
        const QByteArray& own = w.partMixer ? w.partMixer->dispModeValue.variables.at(1).address
                                            : w.multiEdit->params.at(1).address;
        QCOMPARE(static_cast<const void*>(handed), static_cast<const void*>(own.constData()));
    }
}

// Keys that change or redraw the page, with every message at the surface. Each row: the route
// and the LED of the selected-channel key before, the keys in; then the surface's messages,
// the route after and the windows the console was asked to open.
void TestRemoteInput::keysDrawPages_data()
{
    QTest::addColumn<QByteArray>("route");
    QTest::addColumn<int>("selChLed");
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("surface");
    QTest::addColumn<QByteArray>("routeAfter");
    QTest::addColumn<QStringList>("opened");

    const QByteArray voice = QByteArray::fromHex("010000ff");
    const QByteArray mixer = QByteArray::fromHex("000000ff");
    const QStringList selectOff = repeated("90%02x", 0, 8, "00");
    const QStringList mixerPage = {lcdLine("00", "VOL"), lcdLine("40", "****** 120")};
    const QStringList voicePage = {lcdLine("00", "Bank M ARPTempo"), lcdLine("40", "0      120")};
    const QStringList enterMixer = {"b01000", "b01001"};
    const QStringList leaveMixer = {"b01100", "b01101", "b01102"};
    QTest::newRow("select key: from the voice page to the mixer")
        << voice << 0 << QStringList {"90007f"}
        << selectOff + QStringList {"90007f"} + enterMixer + mixerPage << mixer
        << QStringList {"1,0,2"};
    QTest::newRow("select keys: to the mixer and back to the remembered route")
        << voice << 0 << QStringList {"90007f", "901a7f", "90037f"}
        << selectOff + QStringList {"90007f"} + enterMixer + mixerPage + QStringList {"901a7f"}
            + selectOff + QStringList {"90037f"} + leaveMixer + voicePage
        << voice << QStringList {"1,0,2", "2,0,1"};
    QTest::newRow("select key: the same entry again")
        << voice << 127 << QStringList {"90037f"} << selectOff + QStringList {"90037f"} + voicePage
        << voice << QStringList {"2,0,-1"};
    QTest::newRow("selected-channel key: no entry for part 0")
        << voice << 0 << QStringList {"901a7f"} << QStringList {"901a7f"} << voice
        << QStringList {};
    QTest::newRow("display-mode key twice")
        << mixer << 0 << QStringList {"90267f", "90267f"}
        << QStringList {lcdLine("00", ""), lcdLine("40", "")} + mixerPage << mixer
        << QStringList {};
    QTest::newRow("bank group up")
        << voice << 0 << QStringList {"90307f"}
        << repeated("90%02x", 9, 17, "7f") + selectOff + voicePage
            + QStringList {"e07f7f", "e10000", "e20000", "e30000", "e40000", "e50000", "e60000",
                           "e70000", "e81420"}
        << voice << QStringList {};
    QTest::newRow("bank group down at 0") << voice << 0 << QStringList {"902f7f"}
                                          << QStringList {} << voice << QStringList {};
}

void TestRemoteInput::keysDrawPages()
{
    QFETCH(QByteArray, route);
    QFETCH(int, selChLed);
    QFETCH(QStringList, in);
    QFETCH(QStringList, surface);
    QFETCH(QByteArray, routeAfter);
    QFETCH(QStringList, opened);
    InputRig rig(knobTemplate());
    CRemoteCtrlMng& m = *rig.manager;
    rig.store(kTempo, QByteArray::fromHex("0078"));
    std::copy(route.begin(), route.end(), m.m_szTreeRoute.begin());
    m.m_vKeyList[26].ledStatus = static_cast<uint8_t>(selChLed);
    QSignalSpy spy(&m, &CRemoteCtrlMng::openGuiWindow);
    for (qsizetype i = 0; i < opened.size(); ++i)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^SetCurrentDisp: "));
    rig.send(in);
    QCOMPARE(hexOf(rig.surface.messages), surface);
    const QByteArray after(reinterpret_cast<const char*>(m.m_szTreeRoute.data()),
                           routeAfter.size());
    QCOMPARE(after.toHex(), routeAfter.toHex());
    QCOMPARE(windowsOpened(spy), opened);
    QVERIFY(rig.instrument.messages.isEmpty());
}

// Status bytes other than key, encoder and fader messages, notes and controllers that the
// template does not name, and every key out of the mode change nothing.
void TestRemoteInput::ignoredMessagesChangeNothing()
{
    InputRig rig;
    const QString before = state(*rig.manager) + parts(*rig.manager, *rig.controller);
    QStringList in;
    for (int status = 0; status < 256; ++status) {
        if (status == 0x90 || status == 0xB0 || (status & 0xF0) == 0xE0)
            continue;
        for (const char* data : {"0000", "0a7f", "107f", "2c7f", "297f", "7f7f", "ffff"})
            in.append(QString::asprintf("%02x", status) + QLatin1String(data));
    }
    for (int note = 0x3D; note < 256; ++note)
        in.append(QString::asprintf("90%02x7f", note));
    for (int cc = 0; cc < 256; ++cc) {
        if (cc < 0x10 || cc > 0x17)
            in.append(QString::asprintf("b0%02x01", cc));
    }
    QCOMPARE(rig.send(in), nullptr);
    rig.manager->m_nEnable = 0;
    QStringList keys;
    for (int note = 0; note < 256; ++note) {
        if (note != 0x29)
            keys.append(QString::asprintf("90%02x7f", note));
    }
    QCOMPARE(rig.send(keys), nullptr);
    QVERIFY(rig.surface.messages.isEmpty());
    QVERIFY(rig.instrument.messages.isEmpty());
    rig.manager->m_nEnable = 1;
    QCOMPARE(state(*rig.manager) + parts(*rig.manager, *rig.controller), before);
}

// Lists shorter than a template requires (a template that failed to load): every message, the
// renewals and a parameter changed elsewhere keep within them.
void TestRemoteInput::shortListsStayWithin()
{
    InputRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    m.m_vKeyList.resize(30);
    m.m_vPartInfo.resize(3);
    m.m_vEncoderList.resize(2);
    m.m_vFaderAddrList.resize(1);
    m.m_vWindowTree.resize(1);
    m.m_vWindFormList.clear();
    m.m_pFaderMasterAddr.clear();
    m.m_nBankGroupNum = 2;
    QStringList in;
    for (int key = 0; key < 61; ++key)
        in << QString::asprintf("90%02x7f", key) << QString::asprintf("90%02x00", key);
    for (int channel = 0; channel < 16; ++channel)
        in << QString::asprintf("e%x7f7f", channel);
    in << "b01004" << "b01704" << "901e7f" << "902c7f" << "901f7f";
    rig.send(in);
    QCOMPARE(m.m_nCurBankGroup, 0);
    m.ResetFaderValue();
    m.RenewalAllFader();
    QVERIFY(!m.RenewalFader(5));
    QByteArray level = kLevel;
    _RCPARAM_INFO info = paramInfo(level, 0, 0);
    QVERIFY(m.ChangeParam(&info));
    QCOMPARE(m.m_vPartInfo.at(0).faderPos, 0U);
}

QTEST_MAIN(TestRemoteInput)
#include "tst_remoteinput.moc"
