// Parameters the control-surface manager reads and changes through its special handlers:
// parameter-select categories (special kind 17), insertion switches (kinds 37 and 32), the
// rack's voice number (kind 33), bank (kind 34) and sustain (kind 35). What the instrument receives (port 0) and the addresses
// queued for the console's observers are the oracle; the parameters are the rig's
// (remoterig.h), the banks A, B and C its parts.ini's (MSB 63, LSB 0-2; 128, 128 and 32
// voices).

#include "remoterig.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Checks the changes and reads that the special kind in a record redirects away from the ordinary
// path. A record names an address and a kind, but the handler may write elsewhere: to a bit of a
// shared byte, or to three bytes for a rack voice. The tests therefore compare complete instrument
// messages and, for insertion and rack changes, the addresses queued for observers. That queue is
// emptied by reading, so it is drained after the bytes are stored and read again after the change.
// Where a handler declines, the expected values are those of the ordinary path.
const QByteArray kSelect = QByteArray::fromHex("3d000b");
// Two bytes of seven bits each form one value: 02 05 is 261.
const QByteArray kPacked = QByteArray::fromHex("3d0009");
// First of the four slot bytes 3d000c to 3d000f, each of which can hold a part number.
const QByteArray kSlot1 = QByteArray::fromHex("3d000c");
// One byte with a switch bit per part: part 0 is 01, part 1 is 02 and part 2 is 04.
const QByteArray kInsert = QByteArray::fromHex("360060");
// Holds the bank MSB; the LSB and the voice number follow at 370001 and 370002. The second part's
// record starts one step higher in the middle byte.
const QByteArray kFirstPartRecord = QByteArray::fromHex("370000");
const QByteArray kSecondPartRecord = QByteArray::fromHex("370100");

constexpr uint32_t kind(uint32_t k, uint32_t argument = 0)
{
    // The kind sits above the low sixteen bits and the argument in them: kind(37, 1) is 0x250001.
    // An argument of 65536 or more would change the kind.
    return k << 16 | argument;
}

// Categories 0-9 and 10-19, texts of the note table (1: "C-2", "C#-2", ...).
QList<PARAM_SELECT_CATEGORY_DATA> lowAndHigh()
{
    PARAM_SELECT_CATEGORY_DATA low;
    qstrcpy(low.longName, "Low");
    qstrcpy(low.shortName, "Lo");
    low.minValue = 0;
    low.maxValue = 9;
    low.strTableKey = 1;
    // Copying first keeps the text table the same for both. The table is indexed by the value
    // itself and not by its place in the category, so 10 reads "A#-2" in High, not "C-2".
    PARAM_SELECT_CATEGORY_DATA high = low;
    qstrcpy(high.longName, "High");
    qstrcpy(high.shortName, "Hi");
    high.minValue = 10;
    high.maxValue = 19;
    return {low, high};
}

// Names of the voices the rack rows visit: "A000" is voice 0 of bank A, ...
void nameVoices(CPrmCtrl& controller)
{
    // Pairs of bank index and voice. A row that ends on a voice without an entry here would have
    // no such name to compare, so new rows may need a new pair.
    const QList<std::pair<int, int>> voices {{0, 0}, {0, 127}, {1, 0}, {1, 5}, {1, 8},
                                             {1, 126}, {1, 127}, {2, 0}, {2, 31}};
    for (const auto& [category, voice] : voices)
        controller.SetVoiceName(short(category), short(voice),
                                QStringLiteral("%1%2").arg(QChar('A' + category))
                                    .arg(voice, 3, 10, QLatin1Char('0')));
}

// Takes the entries out as it lists them, so a second call gives only what was queued in between.
// Tests use it both to discard what came before and to read what a change has queued. An entry
// looks like "37 00 02": element, channel and parameter in two-digit hex.
QStringList queued(CPrmCtrl& controller)
{
    QStringList out;
    int element = 0;
    int channel = 0;
    int param = 0;
    while (controller.GetEditorAddressChange(element, channel, param))
        out.append(QStringLiteral("%1 %2 %3").arg(element, 2, 16, QLatin1Char('0'))
                       .arg(channel, 2, 16, QLatin1Char('0')).arg(param, 2, 16, QLatin1Char('0')));
    return out;
}

// The bank MSB, LSB and voice number of the multi's first part, written to the instrument.
QStringList rackWrites(int msb, int lsb, int program)
{
    // Builds one write to the first part. rackWrites(0x3F, 1, 8) gives f043107f003700003ff7,
    // f043107f0037000101f7 and f043107f0037000208f7, in the order the tests demand.
    const auto message = [](int param, int value) {
        return QStringLiteral("f043107f003700%1%2f7")
            .arg(param, 2, 16, QLatin1Char('0'))
            .arg(value, 2, 16, QLatin1Char('0'));
    };
    return {message(0, msb), message(1, lsb), message(2, program)};
}

// The multi's first part on bank MSB 63, `lsb`, voice `program`; the queue of changed
// addresses emptied.
void storeFirstPart(RemoteRig& rig, int lsb, int program)
{
    // MSB 3f is 63, the one shared by the three banks, so the LSB alone picks the bank: 0, 1 or 2.
    // LSB 9 gives a bank that is not in the list. Draining the queue comes last, so that the
    // storing leaves no entries behind.
    rig.store(QByteArray::fromHex("370000"), QByteArray::fromHex("3f"));
    rig.store(QByteArray::fromHex("370001"), QByteArray(1, char(lsb)));
    rig.store(QByteArray::fromHex("370002"), QByteArray(1, char(program)));
    queued(*rig.controller);
}

} // namespace

// Each test function builds its own rig, and so does each row, so no stored byte, queue entry or
// message carries over and the rows can run in any order.
class TestRemoteSpecial : public QObject {
    Q_OBJECT

    static void selectTable(CRemoteCtrlMng& m) { m.m_avParamSelect[0] = lowAndHigh(); }

private slots:
    // Must come before the first rig is built, so that paths looked up through QStandardPaths are
    // the test ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void selectReads_data();
    void selectReads();
    void selectChanges_data();
    void selectChanges();
    void declinedReadStartsFromStoredBytes();
    void insertionSwitches_data();
    void insertionSwitches();
    void rackInsertionRead_data();
    void rackInsertionRead();
    void rackChanges_data();
    void rackChanges();
    void rackReads_data();
    void rackReads();
    void rackSustain();
    void withoutBankListOrdinaryPath();
};

void TestRemoteSpecial::selectReads_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("longText");
    QTest::addColumn<QString>("text");
    // The text is the category name directly followed by the table text, "High" and "A#-2". The
    // short form takes the short name instead and comes to six characters.
    QTest::newRow("long") << 10 << 1 << "HighA#-2";
    QTest::newRow("short, cut to six") << 10 << 0 << "HiA#-2";
    QTest::newRow("first category") << 0 << 1 << "LowC-2";
    // 30 lies above both ranges, 0-9 and 10-19, so the handler declines and the plain decimal text
    // appears.
    QTest::newRow("in no category: ordinary") << 30 << 1 << "30";
}

void TestRemoteSpecial::selectReads()
{
    QFETCH(int, stored);
    // Also passed on as the choice between the categories' long and short names.
    QFETCH(int, longText);
    QFETCH(QString, text);
    RemoteRig rig;
    selectTable(*rig.manager);
    rig.store(kSelect, QByteArray(1, char(stored)));
    QByteArray a = kSelect;
    _RCPARAM_INFO info = paramInfo(a, kind(17));
    QString shown;
    QVERIFY(rig.manager->GetParam(&info, shown, longText, 1));
    QCOMPARE(info.value, stored);
    QCOMPARE(int(info.valid), 1);
    QCOMPARE(shown, text);
}

// A step never crosses more than one category boundary; mode 1 and values outside every
// category go the ordinary way.
void TestRemoteSpecial::selectChanges_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("text");
    QTest::newRow("9 +1") << 9 << 0 << 1 << 0 << "f043107f003d000b0af7" << "HighA#-2";
    // 5 + 7 is 12, which would lie inside High, but a step that leaves its category stops at the
    // neighbour's nearest end: 10 going up, and 9 for the step of -100 from 10 further down.
    QTest::newRow("5 +7 leaves the category") << 5 << 0 << 7 << 0 << "f043107f003d000b0af7"
                                              << "HighA#-2";
    QTest::newRow("15 -3") << 15 << 0 << -3 << 0 << "f043107f003d000b0cf7" << "HighC-1";
    QTest::newRow("10 -100") << 10 << 0 << -100 << 0 << "f043107f003d000b09f7" << "LowA-2";
    // With no category below, the value stays 0, but it is still sent. The same holds for 19 at
    // the upper end, where 13 hex goes out again.
    QTest::newRow("0 -1 stays") << 0 << 0 << -1 << 0 << "f043107f003d000b00f7" << "LowC-2";
    QTest::newRow("19 +1 stays") << 19 << 0 << 1 << 0 << "f043107f003d000b13f7" << "HighG-1";
    QTest::newRow("default") << 15 << 2 << 0 << 0 << "f043107f003d000b00f7" << "LowC-2";
    // The write takes the ordinary way, yet the text is still the category's, because 7 lies in
    // Low.
    QTest::newRow("set: ordinary") << 15 << 1 << 7 << 0 << "f043107f003d000b07f7" << "LowG-2";
    QTest::newRow("outside: ordinary step") << 30 << 0 << 1 << 0 << "f043107f003d000b1ff7"
                                            << "31";
    // Table 1 was not filled, so 9 + 1 is an ordinary step and the text is the number 10. Table 10
    // in the next row ends the same way. Both send the same byte as the first row; only the text
    // tells the paths apart.
    QTest::newRow("empty table: ordinary") << 9 << 0 << 1 << 1 << "f043107f003d000b0af7" << "10";
    QTest::newRow("table 10: ordinary") << 9 << 0 << 1 << 10 << "f043107f003d000b0af7" << "10";
}

void TestRemoteSpecial::selectChanges()
{
    QFETCH(int, before);
    QFETCH(int, mode);
    QFETCH(int, value);
    QFETCH(int, table);
    QFETCH(QString, sent);
    QFETCH(QString, text);
    RemoteRig rig;
    selectTable(*rig.manager);
    rig.store(kSelect, QByteArray(1, char(before)));
    QByteArray a = kSelect;
    _RCPARAM_INFO info = paramInfo(a, kind(17, uint32_t(table)), value);
    QString shown;
    QVERIFY(rig.manager->ChangeDocumentParam(&info, shown, 1, mode));
    // One message is demanded for every row, including those in which the value does not move.
    QCOMPARE(hexOf(rig.instrument.messages), QStringList {sent});
    QCOMPARE(shown, text);
    QCOMPARE(int(info.valid), 1);
    QCOMPARE(rig.manager->m_pChangedAddress, info.address);
}

// The select read converts the bytes it is given before it finds no category for them; the
// ordinary read then starts from the stored bytes: 02 05 is 2 x 128 + 5, not 133 as the bytes
// converted twice would give.
void TestRemoteSpecial::declinedReadStartsFromStoredBytes()
{
    RemoteRig rig;
    selectTable(*rig.manager);
    // Converted once, 02 05 becomes 261, or 0105 hex. If those bytes were converted again, 1 x 128
    // + 5 = 133 would result, so this pair of bytes shows the difference.
    rig.store(kPacked, QByteArray::fromHex("0205"));
    QByteArray a = kPacked;
    _RCPARAM_INFO info = paramInfo(a, kind(17));
    QString text;
    QVERIFY(rig.manager->GetParam(&info, text, 1, 1));
    QCOMPARE(info.value, 261);
    QCOMPARE(text, QStringLiteral("261"));
}

// Special kind 37 (and kind 32, which changes the same switches): the part's bit of 36 00 60.
void TestRemoteSpecial::insertionSwitches_data()
{
    QTest::addColumn<uint32_t>("kindOf");
    QTest::addColumn<int>("part");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("readBack");

    // A step of 0 counts as on; only a negative step switches off. Part 1 is bit 02, so 00 becomes
    // 02.
    QTest::newRow("step 0 switches on") << 37u << 1 << QByteArray::fromHex("00") << 0 << 0
                                        << "f043107f0036006002f7" << 1;
    // 07 without part 2's bit 04 is 03; the other two parts keep their switches.
    QTest::newRow("step down switches off") << 37u << 2 << QByteArray::fromHex("07") << 0 << -1
                                            << "f043107f0036006003f7" << 0;
    // Part 3 gets no bit: 07 is sent unchanged and the switch reads back as 0, although the step
    // asked for on.
    QTest::newRow("a fourth part stays off") << 37u << 3 << QByteArray::fromHex("07") << 0 << 1
                                             << "f043107f0036006007f7" << 0;
    // Mode 1 does not set the record's value, as it does for an ordinary parameter, but turns the
    // bit over: 07 becomes 06 for part 0.
    QTest::newRow("mode 1 toggles") << 37u << 0 << QByteArray::fromHex("07") << 1 << 0
                                    << "f043107f0036006006f7" << 0;
    QTest::newRow("mode 2 switches off") << 37u << 1 << QByteArray::fromHex("07") << 2 << 0
                                         << "f043107f0036006005f7" << 0;
    // Mode 5 sends nothing and reports the present state, 1 for bit 02. The call still succeeds
    // and still asks for the window.
    QTest::newRow("other modes read") << 37u << 1 << QByteArray::fromHex("02") << 5 << 0 << ""
                                      << 1;
    QTest::newRow("rack: the same switches") << 32u << 1 << QByteArray::fromHex("00") << 0 << 0
                                             << "f043107f0036006002f7" << 1;
}

void TestRemoteSpecial::insertionSwitches()
{
    QFETCH(uint32_t, kindOf);
    QFETCH(int, part);
    QFETCH(QByteArray, before);
    QFETCH(int, mode);
    QFETCH(int, value);
    QFETCH(QString, sent);
    QFETCH(int, readBack);
    RemoteRig rig;
    rig.store(kInsert, before);
    // Removes what the storing may have queued, so that the check below sees the change's own
    // entry.
    queued(*rig.controller);
    QSignalSpy opened(rig.manager.get(), &CRemoteCtrlMng::openGuiWindow);
    // The record points at the slot byte, while the switch lives at 360060. The last check proves
    // that the handler did not write through the record's address.
    QByteArray a = kSlot1;
    _RCPARAM_INFO info = paramInfo(a, kind(kindOf, uint32_t(part)), value);
    QString text;
    QVERIFY(rig.manager->ChangeDocumentParam(&info, text, 1, mode));
    // An empty string in the row means no message. It has to become an empty list, as a list
    // holding one empty string would not match.
    QCOMPARE(hexOf(rig.instrument.messages), sent.isEmpty() ? QStringList() : QStringList {sent});
    QCOMPARE(info.value, readBack);
    QCOMPARE(text, QString::number(readBack));
    QCOMPARE(int(info.valid), 1);
    QCOMPARE(opened.size(), 1);
    // Looks for the switch's own address among the queued ones instead of comparing the whole
    // queue. Decimal digits match the queue's hex only for parts below 10.
    if (!sent.isEmpty())
        QVERIFY(queued(*rig.controller).contains(QStringLiteral("01 %1 02").arg(part, 2, 10,
                                                                                 QLatin1Char('0'))));
    // The earlier model's read shows the switch; the slot parameter was not written.
    if (kindOf == 37) {
        QVERIFY(rig.manager->GetParam(&info, text, 1, 1));
        QCOMPARE(info.value, readBack);
    }
    QCOMPARE(rig.stored(kSlot1), QByteArray(1, '\0'));
}

void TestRemoteSpecial::rackInsertionRead_data()
{
    QTest::addColumn<QByteArray>("slotValues");
    QTest::addColumn<int>("value");
    // The part sought is 5, the argument of the kind in the test. One slot holding it is enough,
    // whichever position it has, and the other slots' contents do not matter.
    QTest::newRow("in the first") << QByteArray::fromHex("05000000") << 1;
    QTest::newRow("in the third") << QByteArray::fromHex("01020503") << 1;
    QTest::newRow("in the fourth") << QByteArray::fromHex("01020305") << 1;
    QTest::newRow("in none") << QByteArray::fromHex("01020304") << 0;
}

void TestRemoteSpecial::rackInsertionRead()
{
    QFETCH(QByteArray, slotValues);
    QFETCH(int, value);
    RemoteRig rig;
    for (int k = 0; k < 4; ++k) {
        QByteArray address = QByteArray::fromHex("3d000c");
        // Only the last address byte moves, from 0C to 0F, and each slot gets one byte of the row.
        address[2] = char(0x0C + k);
        rig.store(address, slotValues.mid(k, 1));
    }
    QByteArray a = kSlot1;
    // The record names the first slot only; the handler has to find the other three by itself.
    _RCPARAM_INFO info = paramInfo(a, kind(32, 5));
    QString text;
    QVERIFY(rig.manager->GetParam(&info, text, 1, 1));
    QCOMPARE(info.value, value);
    QCOMPARE(text, QString::number(value));
    QCOMPARE(int(info.valid), 1);
}

// Bank (kind 34) and voice number (kind 33) of a part: every change writes MSB, LSB and voice number and
// queues the three addresses in that order; a bank change selects the bank's first voice; a step
// that stays on the bank, or a bank or voice the list does not hold, writes nothing.
void TestRemoteSpecial::rackChanges_data()
{
    QTest::addColumn<uint32_t>("kindOf");
    QTest::addColumn<int>("lsb");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("readBack");
    QTest::addColumn<QString>("text");

    // Voice 5 is not carried over: the program byte sent is 0. The value read back is the bank's
    // index in the list, here 1.
    QTest::newRow("bank A +1") << 34u << 0 << 5 << 0 << 1 << rackWrites(0x3F, 1, 0) << 1 << "BB";
    // 1 + 5 would pass the end of the three banks, so the step ends on index 2; the next row ends
    // on 0 in the same way.
    QTest::newRow("bank B +5 lands on the last") << 34u << 1 << 5 << 0 << 5
                                                 << rackWrites(0x3F, 2, 0) << 2 << "BC";
    QTest::newRow("bank B -5 lands on the first") << 34u << 1 << 5 << 0 << -5
                                                  << rackWrites(0x3F, 0, 0) << 0 << "BA";
    QTest::newRow("bank C +1 stays") << 34u << 2 << 5 << 0 << 1 << QStringList() << 2 << "BC";
    QTest::newRow("bank default") << 34u << 2 << 5 << 2 << 0 << rackWrites(0x3F, 0, 0) << 0
                                  << "BA";
    // Mode 1 ignores the record's 0 and writes the present bank once more. This still moves the
    // part from voice 5 to voice 0.
    QTest::newRow("bank set writes it again") << 34u << 1 << 5 << 1 << 0
                                              << rackWrites(0x3F, 1, 0) << 1 << "BB";
    // LSB 9 matches no bank. The record keeps the 1 it came with and the text stays empty, but the
    // call reports success, so the ordinary step is not tried afterwards.
    QTest::newRow("bank not listed") << 34u << 9 << 5 << 0 << 1 << QStringList() << 1 << "";

    QTest::newRow("voice within the bank") << 33u << 1 << 5 << 0 << 3 << rackWrites(0x3F, 1, 8)
                                           << 8 << "B008";
    QTest::newRow("last voice +1: next bank's first")
        << 33u << 1 << 127 << 0 << 1 << rackWrites(0x3F, 2, 0) << 0 << "C000";
    // 126 + 5 is 131, yet the result is voice 0 of the next bank and not voice 3: what is left of
    // the step is dropped at the bank's end.
    QTest::newRow("second-to-last +5: next bank's first")
        << 33u << 1 << 126 << 0 << 5 << rackWrites(0x3F, 2, 0) << 0 << "C000";
    QTest::newRow("first voice -1: previous bank's last")
        << 33u << 1 << 0 << 0 << -1 << rackWrites(0x3F, 0, 0x7F) << 127 << "A127";
    // Unlike a bank step that stays, a voice step that stays sends its three messages again.
    QTest::newRow("first of the first bank stays")
        << 33u << 0 << 0 << 0 << -1 << rackWrites(0x3F, 0, 0) << 0 << "A000";
    // Bank C has 32 voices, so its last is 31, or 1F; the limit comes from the bank and is not a
    // fixed 127.
    QTest::newRow("last of the last bank stays")
        << 33u << 2 << 31 << 0 << 1 << rackWrites(0x3F, 2, 0x1F) << 31 << "C031";
    // Goes to voice 0 of the part's present bank, B, and does not return to bank A as the bank
    // default does.
    QTest::newRow("voice default") << 33u << 1 << 5 << 2 << 0 << rackWrites(0x3F, 1, 0) << 0
                                   << "B000";
    QTest::newRow("voice set writes it again") << 33u << 1 << 5 << 1 << 0
                                               << rackWrites(0x3F, 1, 5) << 5 << "B005";
    QTest::newRow("voice not listed") << 33u << 9 << 5 << 0 << 1 << QStringList() << 1 << "";
}

void TestRemoteSpecial::rackChanges()
{
    QFETCH(uint32_t, kindOf);
    QFETCH(int, lsb);
    QFETCH(int, program);
    QFETCH(int, mode);
    QFETCH(int, value);
    QFETCH(QStringList, sent);
    QFETCH(int, readBack);
    QFETCH(QString, text);
    RemoteRig rig;
    // Names go in before the change, because the text is compared right after it.
    nameVoices(*rig.controller);
    storeFirstPart(rig, lsb, program);
    QByteArray a = kFirstPartRecord;
    _RCPARAM_INFO info = paramInfo(a, kind(kindOf), value);
    QString shown;
    QVERIFY(rig.manager->ChangeDocumentParam(&info, shown, 1, mode));
    QCOMPARE(hexOf(rig.instrument.messages), sent);
    QCOMPARE(info.value, readBack);
    QCOMPARE(shown, text);
    // Compares the whole queue: a missing, additional or reordered address fails, and so does an
    // entry for a change that wrote nothing.
    QCOMPARE(queued(*rig.controller),
             (sent.isEmpty() ? QStringList() : QStringList {"37 00 00", "37 00 01", "37 00 02"}));
}

// Reads of bank (34) and voice number (33); a voice the list does not hold is read the
// ordinary way (the bank MSB at the record's address).
void TestRemoteSpecial::rackReads_data()
{
    QTest::addColumn<uint32_t>("kindOf");
    QTest::addColumn<int>("lsb");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("bank") << 34u << 1 << 1 << "BB";
    // Reads as 3, one past the last index 2, with no text. The refused change above leaves the
    // record's own value instead.
    QTest::newRow("bank not listed") << 34u << 9 << 3 << "";
    QTest::newRow("voice") << 33u << 1 << 5 << "B005";
    // The ordinary read takes the byte at the record's address, 3f or 63, which is the bank MSB
    // and not a voice number.
    QTest::newRow("voice not listed") << 33u << 9 << 63 << "63";
}

void TestRemoteSpecial::rackReads()
{
    QFETCH(uint32_t, kindOf);
    QFETCH(int, lsb);
    QFETCH(int, value);
    QFETCH(QString, text);
    RemoteRig rig;
    nameVoices(*rig.controller);
    storeFirstPart(rig, lsb, 5);
    QByteArray a = kFirstPartRecord;
    _RCPARAM_INFO info = paramInfo(a, kind(kindOf));
    QString shown;
    QVERIFY(rig.manager->GetParam(&info, shown, 1, 1));
    QCOMPARE(info.value, value);
    QCOMPARE(shown, text);
    QCOMPARE(int(info.valid), 1);
}

// The sustain parameter of the multi's first part has no display style: its field is hidden for
// reads and changes. The second part's has one, and a part without a sustain parameter has
// none: both go the ordinary way.
void TestRemoteSpecial::rackSustain()
{
    RemoteRig rig;
    QByteArray a = kFirstPartRecord;
    _RCPARAM_INFO info = paramInfo(a, kind(35), 5);
    QString text;
    // The handler answers true and marks the field invalid, so valid has to be looked at as well
    // as the answer.
    QVERIFY(rig.manager->GetParam(&info, text, 1, 1));
    QCOMPARE(int(info.valid), 0);
    // Mode 1 with value 5 would send a message on the ordinary path. The empty list and the stored
    // 0 show that the hidden field is not written.
    QVERIFY(rig.manager->ChangeDocumentParam(&info, text, 1, 1));
    QCOMPARE(int(info.valid), 0);
    QVERIFY(rig.instrument.messages.isEmpty());
    QCOMPARE(rig.stored(kFirstPartRecord), QByteArray(1, '\0'));

    QByteArray b = kSecondPartRecord;
    _RCPARAM_INFO other = paramInfo(b, kind(35), 5);
    // The same value and mode on the second part do get through: 05 arrives at 370100, the
    // record's own address.
    QVERIFY(rig.manager->ChangeDocumentParam(&other, text, 1, 1));
    QCOMPARE(hexOf(rig.instrument.messages), QStringList {"f043107f0037010005f7"});
    QCOMPARE(int(other.valid), 1);

    QByteArray c = QByteArray::fromHex("3d0200");
    _RCPARAM_INFO none = paramInfo(c, kind(35));
    // Asks the handler directly, since through GetParam() a declined record could not be told from
    // one the ordinary path then answered.
    QVERIFY(!rig.manager->CheckQuarnRackSustain(rig.controller.get(), &none, 0, nullptr,
                                                nullptr));
}

void TestRemoteSpecial::withoutBankListOrdinaryPath()
{
    RemoteRig rig;
    // Without the list, kind 34 has no banks to step through. The step applies to the byte at the
    // record's address: 3f + 1 is 40, sent as one message instead of three and shown as 64.
    rig.manager->SetVoiceBanks(nullptr);
    rig.store(QByteArray::fromHex("370000"), QByteArray::fromHex("3f"));
    QByteArray a = kFirstPartRecord;
    _RCPARAM_INFO info = paramInfo(a, kind(34), 1);
    QString text;
    QVERIFY(rig.manager->ChangeDocumentParam(&info, text, 1, 0));
    QCOMPARE(hexOf(rig.instrument.messages), QStringList {"f043107f0037000040f7"});
    QCOMPARE(text, QStringLiteral("64"));
}

QTEST_MAIN(TestRemoteSpecial)
#include "tst_remotespecial.moc"
