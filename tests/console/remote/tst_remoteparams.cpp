// How the control-surface manager reads and changes instrument parameters and shows them: value
// and text (long and short), changes by step, by value and to the default with what reaches the
// instrument (port 0), the value-and-send operations with what reaches the display (port 1),
// bit masks and display styles, the redraw after the display time, parameters too wide for a
// value, and display texts with a byte above 0x7F. The parameters are the rig's (remoterig.h).

#include "remoterig.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Drives the control-surface manager with raw instrument bytes and compares what it answers,
// stores and sends. In the table-driven tests a new rig gets the row's bytes, if it has some,
// under one of these three-byte addresses. A _RCPARAM_INFO record is then made for the address,
// one manager method is called, and the record or the stored bytes and both message lists are
// compared. Storing through the rig sends nothing, so a message found afterwards comes from the
// call under test.
const QByteArray kLevel = QByteArray::fromHex("3d0000");
// Has no display style: 05 still reads as value 5 with text "5", and a set is stored and sent, but
// valid becomes 0 and the display shows six asterisks.
const QByteArray kHidden = QByteArray::fromHex("3d0001");
const QByteArray kTexts = QByteArray::fromHex("3d0002");
// Five bytes do not fit a value. The parameter is found and has a name, yet a read gives value 0,
// valid 0 and an empty text, and range, set and step are refused.
const QByteArray kWide = QByteArray::fromHex("3d0003");
const QByteArray kMasked = QByteArray::fromHex("3d0008");
const QByteArray kUnknown = QByteArray::fromHex("3d00f0");

// A display message of the lower line at cell 0 (six characters).
QString lowerCell0(const QByteArray& chars)
{
    // Each character becomes two hex digits, so "65    " turns into 363520202020 between the fixed
    // head and f7. Nothing is padded or cut here: the caller passes the trailing blanks itself,
    // and one blank too few makes the comparison fail.
    return QString::fromLatin1("f043103e0e6040" + chars.toHex() + "f7");
}

// Selects one of four manager methods that take the same arguments, so that one table serves them
// all. A new entry also needs a case in valueAndSend(), whose switch has no default.
enum class Operation { Change, Send, Init, Reverse };

} // namespace

// Lets a test data column hold an Operation. The macro specialises a Qt template, so it has to
// stand at global scope, after the enum and outside the anonymous namespace.
Q_DECLARE_METATYPE(Operation)

class TestRemoteParams : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test and points QStandardPaths at test locations, so that the
    // user's own settings and data are not touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // the two names must be changed together.
    void reads_data();
    void reads();
    void readsDefaultAndRange();
    void changes_data();
    void changes();
    void valueAndSend_data();
    void valueAndSend();
    void shownValueRedrawsAfterDisplayTime();
    void displayTextAbove7FIsNotSent();
    void withoutControllerNothingHappens();
};

void TestRemoteParams::reads_data()
{
    // Values streamed into a row are matched to the columns by order, and QFETCH finds them by
    // name. A new column therefore needs a value in every row at the same position, and a QFETCH
    // of the same type.
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("longText");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("valid");
    QTest::addColumn<QString>("text");

    // This row and the next store the same byte 00; only longText differs, which picks "Eleven
    // Text" or the six-character "Eleven".
    QTest::newRow("long text") << kTexts << QByteArray::fromHex("00") << 1 << true << 0 << 1
                               << "Eleven Text";
    QTest::newRow("short text") << kTexts << QByteArray::fromHex("00") << 0 << true << 0 << 1
                                << "Eleven";
    QTest::newRow("decimal") << kLevel << QByteArray::fromHex("78") << 0 << true << 120 << 1
                             << "120";
    QTest::newRow("no display style") << kHidden << QByteArray::fromHex("05") << 1 << true << 5
                                      << 0 << "5";
    QTest::newRow("five bytes") << kWide << QByteArray::fromHex("0102030405") << 1 << true << 0
                                << 0 << "";
    // The expected -7, 9 and "old" are what reads() puts in before the call: a failed lookup must
    // leave the caller's record and text as they were.
    QTest::newRow("no such parameter") << kUnknown << QByteArray() << 1 << false << -7 << 9
                                       << "old";
}

void TestRemoteParams::reads()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, stored);
    QFETCH(int, longText);
    QFETCH(bool, found);
    QFETCH(int, value);
    QFETCH(int, valid);
    QFETCH(QString, text);
    RemoteRig rig;
    if (!stored.isEmpty())
        rig.store(address, stored);
    QByteArray a = address;
    // No row with a successful read expects -7 or a valid of 9, so a field the manager forgets to
    // write shows up as a mismatch.
    _RCPARAM_INFO info = paramInfo(a, 0, -7);
    info.valid = 9;
    QString shown = QStringLiteral("old");
    // The last argument 1 asks for the stored value; readsDefaultAndRange() passes 2 for the
    // default.
    QCOMPARE(rig.manager->GetParam(&info, shown, longText, 1), found);
    QCOMPARE(info.value, value);
    QCOMPARE(int(info.valid), valid);
    QCOMPARE(shown, text);
    QVERIFY(rig.instrument.messages.isEmpty());
    QVERIFY(rig.surface.messages.isEmpty());
}

void TestRemoteParams::readsDefaultAndRange()
{
    RemoteRig rig;
    // The stored 10 differs from the default 40, so a read of the wrong source cannot pass.
    rig.store(kLevel, QByteArray::fromHex("10"));
    QByteArray a = kLevel;
    _RCPARAM_INFO info = paramInfo(a);
    QString text = QStringLiteral("untouched");
    QVERIFY(rig.manager->GetParam(&info, text, 1, 2));
    QCOMPARE(info.value, 0x40);
    // With 2 as the last argument only the number is filled in; the text argument keeps what the
    // caller had.
    QCOMPARE(text, QStringLiteral("untouched"));
    long min = -1;
    long max = -1;
    QVERIFY(rig.manager->GetParamRange(&info, min, max));
    QCOMPARE(min, 0L);
    QCOMPARE(max, 127L);
    QVERIFY(rig.manager->GetParamName(&info, text, 0));
    QCOMPARE(text, QStringLiteral("Level"));
    QCOMPARE(int(info.valid), 1);
    QByteArray w = kWide;
    _RCPARAM_INFO wide = paramInfo(w);
    QVERIFY(!rig.manager->GetParamRange(&wide, min, max));
    // The name is available even where the range is refused, so success here says nothing about a
    // usable value: valid is 0.
    QVERIFY(rig.manager->GetParamName(&wide, text, 0));
    QCOMPARE(int(wide.valid), 0);
}

// Each row: the stored byte before, the mode and the record's value, then the answer, the byte
// stored after, what the instrument received, and value and text read back.
void TestRemoteParams::changes_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("readBack");
    QTest::addColumn<QString>("text");

    // 120 + 20 = 140 is cut to 127, and the next row's 120 - 200 = -80 to 0. The cut value is what
    // gets stored, sent and written back into the record, so a caller sees the result and not its
    // own step.
    QTest::newRow("step up clamps at the maximum")
        << kLevel << QByteArray::fromHex("78") << 0 << 20 << true << QByteArray::fromHex("7f")
        << QStringList {"f043107f003d00007ff7"} << 127 << "127";
    QTest::newRow("step down clamps at the minimum")
        << kLevel << QByteArray::fromHex("78") << 0 << -200 << true << QByteArray::fromHex("00")
        << QStringList {"f043107f003d000000f7"} << 0 << "0";
    QTest::newRow("step within the range")
        << kLevel << QByteArray::fromHex("78") << 0 << -8 << true << QByteArray::fromHex("70")
        << QStringList {"f043107f003d000070f7"} << 112 << "112";
    // Stored as given; its message would carry a data byte above 0x7F and is not sent.
    QTest::newRow("set without range check")
        << kLevel << QByteArray::fromHex("78") << 1 << 200 << true << QByteArray::fromHex("c8")
        << QStringList() << 200 << "200";
    // Mode 2 ignores the 0 in the record and takes the default, 40 hex or 64.
    QTest::newRow("default") << kLevel << QByteArray::fromHex("78") << 2 << 0 << true
                             << QByteArray::fromHex("40")
                             << QStringList {"f043107f003d000040f7"} << 64 << "64";
    // Mode 3 is refused before anything is written: the byte stays 78, the record keeps 5 and the
    // text stays empty.
    QTest::newRow("unknown mode") << kLevel << QByteArray::fromHex("78") << 3 << 5 << false
                                  << QByteArray::fromHex("78") << QStringList() << 5 << "";
    QTest::newRow("no display style") << kHidden << QByteArray::fromHex("05") << 1 << 9 << true
                                      << QByteArray::fromHex("09")
                                      << QStringList {"f043107f003d000109f7"} << 9 << "9";
    QTest::newRow("five bytes change nothing")
        << kWide << QByteArray::fromHex("0102030405") << 1 << 3 << false
        << QByteArray::fromHex("0102030405") << QStringList() << 3 << "";
    QTest::newRow("no such parameter") << kUnknown << QByteArray() << 1 << 3 << false
                                       << QByteArray() << QStringList() << 3 << "";
}

void TestRemoteParams::changes()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, before);
    QFETCH(int, mode);
    QFETCH(int, value);
    QFETCH(bool, changed);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, sent);
    QFETCH(int, readBack);
    QFETCH(QString, text);
    RemoteRig rig;
    if (!before.isEmpty())
        rig.store(address, before);
    // The spy has to be connected before the change, because the signal is emitted during the
    // call.
    QSignalSpy opened(rig.manager.get(), &CRemoteCtrlMng::openGuiWindow);
    QByteArray a = address;
    _RCPARAM_INFO info = paramInfo(a, 0, value);
    QString shown;
    // True just for the row that stores 200 (c8) without sending it. ignoreMessage() must come
    // before the call, and it also fails the test if the warning does not appear, so the refusal
    // itself is checked here.
    if (sent.isEmpty() && changed)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("above 0x7F"));
    QCOMPARE(rig.manager->ChangeDocumentParam(&info, shown, 1, mode), changed);
    // The length comes from the expected bytes, so the five-byte row compares all five, and the
    // unknown parameter compares nothing with nothing.
    QCOMPARE(rig.stored(address, int(after.size())), after);
    QCOMPARE(hexOf(rig.instrument.messages), sent);
    QCOMPARE(info.value, readBack);
    QCOMPARE(shown, text);
    // A change that succeeds asks for the window once, even when its message was held back; a
    // refused one does not ask at all.
    QCOMPARE(opened.size(), changed ? 1 : 0);
    if (changed) {
        QCOMPARE(opened.first(), (QVariantList {-1, -1, -1}));
        QCOMPARE(rig.manager->m_pChangedAddress, info.address);
    } else {
        // A refused change must not leave an address behind as the last one changed.
        QVERIFY(rig.manager->m_pChangedAddress == nullptr);
    }
    QVERIFY(rig.surface.messages.isEmpty());
}

// The value-and-send family on one-byte parameters, shown at cell 0 of the lower line (width 1).
// Masks: 0 none, else the mask's bits (as the template's list entry 0). Style 0 is the
// template's "OffOn" (0 off, 1 on).
void TestRemoteParams::valueAndSend_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("toInstrument");
    QTest::addColumn<QStringList>("toDisplay");

    const QByteArray one = QByteArray::fromHex("01");
    QTest::newRow("step")
        << Operation::Change << kLevel << QByteArray::fromHex("40") << 1 << 0 << -1
        << QByteArray::fromHex("41") << QStringList {"f043107f003d000041f7"}
        << QStringList {lowerCell0("65    ")};
    // With a mask the step acts as a switch: 05 with mask 30 becomes 35, and the untouched bits 05
    // survive. The display gets 1, the state of the masked bits, and not the whole byte, 53.
    QTest::newRow("step sets the mask's bits")
        << Operation::Change << kMasked << QByteArray::fromHex("05") << 1 << 0x30 << -1
        << QByteArray::fromHex("35") << QStringList {"f043107f003d000835f7"}
        << QStringList {lowerCell0("1     ")};
    QTest::newRow("step down clears them")
        << Operation::Change << kMasked << QByteArray::fromHex("35") << -1 << 0x30 << -1
        << QByteArray::fromHex("05") << QStringList {"f043107f003d000805f7"}
        << QStringList {lowerCell0("0     ")};
    // The same 1 that is shown as a number in the rows without a style becomes "on" here, since
    // the last number before the result selects style 0.
    QTest::newRow("step shown by style")
        << Operation::Change << kMasked << QByteArray::fromHex("00") << 1 << 0 << 0
        << one << QStringList {"f043107f003d000801f7"} << QStringList {lowerCell0("on    ")};
    QTest::newRow("reverse 0")
        << Operation::Reverse << kMasked << QByteArray::fromHex("00") << 0 << 0 << -1 << one
        << QStringList {"f043107f003d000801f7"} << QStringList {lowerCell0("1     ")};
    // Without a mask every non-zero byte counts as on, so 05 turns into 00 and the old value is
    // lost; reversing again would give 01.
    QTest::newRow("reverse non-zero")
        << Operation::Reverse << kMasked << QByteArray::fromHex("05") << 0 << 0 << -1
        << QByteArray::fromHex("00") << QStringList {"f043107f003d000800f7"}
        << QStringList {lowerCell0("0     ")};
    QTest::newRow("reverse mask bits set")
        << Operation::Reverse << kMasked << QByteArray::fromHex("35") << 0 << 0x30 << -1
        << QByteArray::fromHex("05") << QStringList {"f043107f003d000805f7"}
        << QStringList {lowerCell0("0     ")};
    // With the mask only bits 30 are turned over, 05 to 35, and the style then names the state of
    // those bits.
    QTest::newRow("reverse mask bits clear")
        << Operation::Reverse << kMasked << QByteArray::fromHex("05") << 0 << 0x30 << 0
        << QByteArray::fromHex("35") << QStringList {"f043107f003d000835f7"}
        << QStringList {lowerCell0("on    ")};
    // Only bit 04 goes back: 07 without 04 is 03. The next row has no mask and replaces the whole
    // byte by the default 40.
    QTest::newRow("reset the mask's bits")
        << Operation::Init << kMasked << QByteArray::fromHex("07") << 0 << 0x04 << -1
        << QByteArray::fromHex("03") << QStringList {"f043107f003d000803f7"}
        << QStringList {lowerCell0("0     ")};
    QTest::newRow("reset to the default")
        << Operation::Init << kLevel << QByteArray::fromHex("07") << 0 << 0 << -1
        << QByteArray::fromHex("40") << QStringList {"f043107f003d000040f7"}
        << QStringList {lowerCell0("64    ")};
    // Eleven characters are more than the six of one cell, and the expected text is thirteen long,
    // with two blanks at the end. Showing a value sends nothing to the instrument.
    QTest::newRow("show only")
        << Operation::Send << kTexts << QByteArray::fromHex("00") << 0 << 0 << -1
        << QByteArray::fromHex("00") << QStringList()
        << QStringList {lowerCell0("Eleven Text  ")};
    QTest::newRow("no display style shows the invalid text")
        << Operation::Send << kHidden << QByteArray::fromHex("05") << 0 << 0 << -1
        << QByteArray::fromHex("05") << QStringList() << QStringList {lowerCell0("******")};
    QTest::newRow("five bytes show the invalid text")
        << Operation::Send << kWide << QByteArray::fromHex("0102030405") << 0 << 0 << -1
        << QByteArray::fromHex("0102030405") << QStringList()
        << QStringList {lowerCell0("******")};
    // A refused step is silent on both ports: not even the asterisks appear that the plain show of
    // the same parameter gives.
    QTest::newRow("five bytes are not stepped")
        << Operation::Change << kWide << QByteArray::fromHex("0102030405") << 1 << 0 << -1
        << QByteArray::fromHex("0102030405") << QStringList() << QStringList();
    QTest::newRow("no such parameter")
        << Operation::Change << kUnknown << QByteArray() << 1 << 0 << -1 << QByteArray()
        << QStringList() << QStringList();
}

void TestRemoteParams::valueAndSend()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, before);
    QFETCH(int, value);
    QFETCH(int, mask);
    QFETCH(int, style);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, toInstrument);
    QFETCH(QStringList, toDisplay);
    RemoteRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    if (!before.isEmpty())
        rig.store(address, before);
    // -1 stands for no mask. Otherwise the list is replaced by the row's single mask, which makes
    // 0 its only valid index.
    int maskNo = -1;
    if (mask != 0) {
        m.m_vBitMaskList = {BIT_MASK {QByteArray(), 1, uint32_t(mask)}};
        maskNo = 0;
    }
    QByteArray a = address;
    _RCPARAM_INFO info = paramInfo(a, 0, value);
    // The answers of these calls are not compared; a row is judged by the stored bytes and the two
    // message lists.
    switch (operation) {
    case Operation::Change:
        m.ChangeValueAndSendMsg(&info, 0, 1, style, maskNo);
        break;
    case Operation::Send:
        m.SendValueMsg(&info, 0, 1, style, maskNo);
        break;
    case Operation::Init:
        m.GetInitValueAndSendMsg(&info, 0, 1, style, maskNo);
        break;
    case Operation::Reverse:
        m.ReverseValueAndSendMsg(&info, 0, 1, style, maskNo);
        break;
    }
    QCOMPARE(rig.stored(address, int(after.size())), after);
    QCOMPARE(hexOf(rig.instrument.messages), toInstrument);
    // Compares the whole list, so an extra display message fails as well as a wrong one.
    QCOMPARE(hexOf(rig.surface.messages), toDisplay);
}

// The template's display time is 800 ms: the page is redrawn on the eighth tick, and the flag
// of a fader value shown is cleared.
void TestRemoteParams::shownValueRedrawsAfterDisplayTime()
{
    RemoteRig rig;
    CRemoteCtrlMng& m = *rig.manager;
    QByteArray a = kLevel;
    _RCPARAM_INFO info = paramInfo(a);
    // One tick is 100 ms: 800 gives 8 ticks. 50, 0 and -100 would give none or fewer, and each is
    // raised to 1, so that a short or negative time still leads to a redraw.
    for (const int time : {800, 50, 0, -100}) {
        m.m_nDispTime = time;
        m.m_bDispFader = 1;
        // Flag and count are reset in each round; otherwise the results of the round before could
        // satisfy the checks.
        m.m_nRefreshFlags = 0;
        m.m_nRefreshCount = -1;
        QVERIFY(m.SendValueMsg(&info, 0, 1, -1, -1));
        QCOMPARE(m.m_nRefreshFlags, uint32_t(CRemoteCtrlMng::kRefreshPage));
        QCOMPARE(m.m_nRefreshCount, time == 800 ? 8 : 1);
        QCOMPARE(int(m.m_bDispFader), 0);
    }
}

// The editor sends no data byte above 0x7F: a display text with such a character builds its
// message, which is logged and not sent, as a message text with such a byte.
void TestRemoteParams::displayTextAbove7FIsNotSent()
{
    RemoteRig rig;
    // Value 1 has the text with the character E9; value 0, used in the tables above, is plain
    // ASCII.
    rig.store(kTexts, QByteArray::fromHex("01"));
    QByteArray a = kTexts;
    _RCPARAM_INFO info = paramInfo(a);
    // The index counts from the status byte at 0. Seven bytes come before the text, so byte 10 is
    // its fourth character.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("data byte 10 is 0xE9, above 0x7F"));
    // The answer is true although the message was held back: it does not tell whether anything
    // reached the display.
    QVERIFY(rig.manager->SendValueMsg(&info, 0, 1, -1, -1));
    QVERIFY(rig.surface.messages.isEmpty());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("data byte 2 is 0x80, above 0x7F"));
    // Here byte 2 of 90 2D 80 is the refused one. 2D is 45, the key whose LED state is checked
    // below.
    rig.manager->SendMsg(QStringLiteral("3,902D80"));
    QVERIFY(rig.surface.messages.isEmpty());
    // The value is the LED's all the same, and its restore is refused the same way.
    QCOMPARE(int(rig.manager->m_vKeyList.at(45).ledStatus), 0x80);
}

void TestRemoteParams::withoutControllerNothingHappens()
{
    // A bare manager without the rig has no controller. The record itself is usable, so the
    // refusals come from the missing controller.
    CRemoteCtrlMng m;
    QByteArray a = kLevel;
    _RCPARAM_INFO info = paramInfo(a, 0, 1);
    QString text;
    QVERIFY(!m.GetParam(&info, text, 1, 1));
    QVERIFY(!m.ChangeDocumentParam(&info, text, 1, 0));
    QVERIFY(!m.ChangeValueAndSendMsg(&info, 0, 1, -1, -1));
    QVERIFY(!m.ReverseValueAndSendMsg(&info, 0, 1, -1, -1));
    // Passes no record either; this must return false and not reach for the address.
    QVERIFY(!m.ChangeValueAndSendMsg(nullptr, 0, 1, -1, -1));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included at the
// end, after the class is complete.
QTEST_MAIN(TestRemoteParams)
#include "tst_remoteparams.moc"
