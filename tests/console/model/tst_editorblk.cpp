// The block store: address lookups with repeat instances, parameter writes and their messages,
// the solo/mute gate, initialisation links applied on writes, and malformed block definitions.

#include "blockmodel.h"
#include "strarray.h"

#include <QTest>

namespace {

// Tests load this definition unchanged through DefFixture::path, or with one piece of its text
// exchanged through DefFixture::variant. The addresses and bytes expected below depend on its
// contents, so an edit to the fixture means going through these tests as well.
const char* const kFixture = "blocks/blocks.tpm";

// Puts the given address and data between the fixed five-byte header and the F7 that ends a MIDI
// system exclusive message. For example, "41 02 01 33" becomes F0 43 10 7F 05 41 02 01 33 F7, with
// no checksum in between.
QByteArray sysex(const char* addressAndData)
{
    return hexBytes("F0 43 10 7F 05") + hexBytes(addressAndData) + hexBytes("F7");
}

// Returns as many bytes as GetData reports, so an address without a parameter gives an empty array
// rather than zeros. The buffer limits this helper to parameters of at most 16 bytes.
QByteArray value(CEditorBlk& blocks, short type, const char* address)
{
    unsigned char out[16] = {};
    const int size = blocks.GetData(type, uc(hexBytes(address)), out);
    return QByteArray(reinterpret_cast<const char*>(out), size);
}

// Keeps the MIDI type at 0 and fixes the remaining SetData arguments, so that tests vary just
// address, data and the MIDI flag. The flag `linked` is an output: it tells the caller whether the
// written parameter has a link.
bool write(BlockModel& model, const char* address, const char* data, bool& linked, int midi = 1)
{
    // The arrays made by hexBytes are temporaries that live until the end of this full expression,
    // which covers the call but nothing after it.
    return model.blocks().SetData(0, uc(hexBytes(address)), uc(hexBytes(data)), linked, 1, midi,
                                  false, 0);
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". The
// BlockModel is built inside the test body, so stored bytes, solo and mute flags and recorded
// messages do not carry over from one row to the next.
class TestEditorBlk : public QObject {
    Q_OBJECT

private:
    // Handed to DefFixture::variant by the tests that need an altered definition. QTemporaryDir
    // removes the directory with its contents when the test object is destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void addressResolvesToInstanceData_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("expected"); // empty: no parameter
        QTest::newRow("single instance") << 0 << QByteArray("300000") << hexBytes("40");
        // Two definition lines with the same address describe one parameter of two bytes, one line
        // per byte.
        QTest::newRow("two-byte parameter from two lines") << 0 << QByteArray("300001") << hexBytes("10 08");
        QTest::newRow("element 2 of 4") << 0 << QByteArray("410201") << hexBytes("05");
        // The Element range ends at 4103FF, so the middle byte 04 is the first one outside it.
        QTest::newRow("element past the range") << 0 << QByteArray("410401") << QByteArray();
        // This address directly follows the start of the two-byte parameter at 300001. A parameter
        // is found by its start address, not by the address of a later byte.
        QTest::newRow("inside the range, no parameter") << 0 << QByteArray("300002") << QByteArray();
        QTest::newRow("one-byte address space") << 1 << QByteArray("0A") << hexBytes("40");
        // 0A is a valid address for type 1, but the same leading byte must not match when the
        // lookup is made for type 0.
        QTest::newRow("address of another MIDI type") << 0 << QByteArray("0A0000") << QByteArray();
        QTest::newRow("MIDI type without addresses") << 7 << QByteArray("300000") << QByteArray();
    }
    void addressResolvesToInstanceData()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, expected);
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        QCOMPARE(value(model.blocks(), static_cast<short>(type), address.constData()), expected);
        // IsParam and GetData have to agree: a parameter exists exactly when the expected bytes
        // are not empty.
        QCOMPARE(model.blocks().IsParam(static_cast<short>(type), uc(hexBytes(address))),
                 !expected.isEmpty());
    }

    // The instances of a repeated block lie one after another in a single byte array. Address
    // 410201 means offset 1 in instance 2, and with a step of 4 bytes that is index 1 + 4 * 2 = 9.
    void instanceDataLiesAtOffsetPlusStepTimesIndex()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        bool linked = false;
        QVERIFY(write(model, "410201", "33", linked));
        BLK block;
        QVERIFY(model.blocks().GetBlk(0, uc(hexBytes("410201")), block));
        QCOMPARE(block.editData[1 + 4 * 2], 0x33);
        // Instance 0 and the default data still hold 05, so the write reached the edit byte of
        // instance 2 alone.
        QCOMPARE(block.editData[1], 0x05);
        QCOMPARE(block.defData[1 + 4 * 2], 0x05);
        // An explicit instance wins over the address's own.
        unsigned char out[1] = {};
        // The address 410001 names instance 0, yet the explicit 2 makes the call read byte 9,
        // which was just set to 33.
        QCOMPARE(model.blocks().GetData(0, 2, uc(hexBytes("410001")), out), 1);
        QCOMPARE(out[0], 0x33);
        // Instances run from 0 to 3, so an explicit 4 yields size 0 instead of bytes behind the
        // last instance.
        QCOMPARE(model.blocks().GetData(0, 4, uc(hexBytes("410001")), out), 0);
    }

    void repeatIndexBeyondTheInstancesHasNoParameter()
    {
        // The range reaches element 7, the instances only element 3.
        BlockModel model;
        // Widens just the address range; the number of instances stays at 4.
        QVERIFY(model.load(DefFixture::variant(m_dir, kFixture, {"info0=410000,4103FF"},
                                               {"info0=410000,4107FF"})));
        QVERIFY(model.blocks().IsParam(0, uc(hexBytes("410301"))));
        // Index 5 passes the range check but has no instance. Without the second check the offset
        // would be 1 + 4 * 5 = 21, while the last instance starts at 12.
        QVERIFY(!model.blocks().IsParam(0, uc(hexBytes("410501"))));
    }

    void parameterInfoOfAnInstance()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        PRMINFO info;
        QVERIFY(model.blocks().GetPrmInfo(0, uc(hexBytes("410200")), info));
        QCOMPARE(info.size, 1);
        QCOMPARE(info.link, -1);
        QCOMPARE(info.asgnStyle, 7);
        QCOMPARE(info.dispStyle, 8);
        QCOMPARE(info.name, QStringLiteral("Level"));
        QCOMPARE(info.max[0], 0x7F);
        QCOMPARE(model.blocks().GetParamSize(0, uc(hexBytes("300001"))), 2);
        // The size of the whole message, not of the value: 5 header bytes, 3 address bytes, 2 data
        // bytes and the closing F7 make 11.
        QCOMPARE(model.blocks().GetPrmChngSize(0, uc(hexBytes("300001"))), short(11));
    }

    // A result of 0 is ambiguous, since 300000 lies in block 0 and 500000 lies in no block.
    // Callers that must tell the two apart need GetBlk or IsParam, which report a miss.
    void blockNumberIsZeroForFirstBlockAndForNone()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        // The count spans the MIDI types: the block with one-byte addresses is included along with
        // those of type 0.
        QCOMPARE(model.blocks().GetBlkCount(), 4);
        QCOMPARE(model.blocks().GetBlkNumber(0, uc(hexBytes("300000"))), 0);
        QCOMPARE(model.blocks().GetBlkNumber(0, uc(hexBytes("410300"))), 1);
        QCOMPARE(model.blocks().GetBlkNumber(0, uc(hexBytes("500000"))), 0);
    }

    // Ranges of blocks that overlap or cover many addresses: the first block in list order
    // holding the address answers, whichever of its ranges is narrow or wide.
    void firstBlockInListOrderAnswers_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("block"); // empty: none
        // These are the original range lines of the last and the first block in the list. They
        // serve as the text to be replaced.
        const QByteArray insert("info0=470006,470006"), system("info0=300000,3000FF");
        const QByteArray wide("info0=000000,7FFFFF");
        // Insert now covers the whole address space, but Element stands before it in the list and
        // keeps its own addresses.
        QTest::newRow("narrow block before a wide one") << insert << wide << 0 << QByteArray("410201") << QByteArray("Element");
        QTest::newRow("wide block holds the rest") << insert << wide << 0 << QByteArray("500000") << QByteArray("Insert");
        // Here the first block covers everything, so Element can no longer be reached at 410201
        // although its range is the closer fit.
        QTest::newRow("wide block before a narrow one") << system << wide << 0 << QByteArray("410201") << QByteArray("System");
        // The middle byte FF is above 7F, the largest MIDI data byte. The address still lies
        // between 7F0000 and 7FFFFF and has to be found.
        QTest::newRow("wide range past the last key byte") << insert << QByteArray("info0=7F0000,7FFFFF") << 0 << QByteArray("7FFF7F") << QByteArray("Insert");
        QTest::newRow("overlap: earlier block") << insert << QByteArray("info0=410000,4103FF") << 0 << QByteArray("410201") << QByteArray("Element");
        // A reversed range holds no address, not even its own low end. The definition still loads,
        // unlike one with a reversed instance range, which malformedDefinitionFailsTheBuild
        // expects to be rejected.
        QTest::newRow("range with low above high") << insert << QByteArray("info0=470006,460006") << 0 << QByteArray("470006") << QByteArray();
        // Replacing the Insert line with itself leaves the definition as it is; this row and the
        // next differ from the others in the MIDI type.
        QTest::newRow("one-byte address") << insert << insert << 1 << QByteArray("0A") << QByteArray("Ctrl");
        QTest::newRow("one-byte address past the range") << insert << insert << 1 << QByteArray("0B") << QByteArray();
    }
    void firstBlockInListOrderAnswers()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, type);
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, block);
        BlockModel model;
        QVERIFY(model.load(DefFixture::variant(m_dir, kFixture, {from}, {to})));
        BLK found;
        const bool any = model.blocks().GetBlk(static_cast<short>(type), uc(hexBytes(address)), found);
        // The name is read just when GetBlk reported a hit; a miss is compared as an empty name.
        QCOMPARE(any ? QByteArray(found.name) : QByteArray(), block);
    }

    // SetBlkPrm finds the record by the address passed to it and puts the given record in its
    // place, which may carry a different address. Later lookups have to follow the new address,
    // and the position of the record in the block stays the same.
    void replacedParameterRecordIsFoundByItsNewAddress()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        CEditorBlk& blocks = model.blocks();
        // Turns a failed lookup into -1, so that one comparison covers both the hit and its
        // position.
        const auto position = [&](const char* address) {
            BLK block;
            BLKPRM param;
            int at = -1;
            return blocks.GetBlkPrmAndOffset(0, uc(hexBytes(address)), block, param, at) ? at : -1;
        };
        // Both records are copied before the first change, because afterwards the address 300003
        // finds nothing.
        BLKPRM volume, mode;
        QVERIFY(blocks.GetBlkPrm(0, uc(hexBytes("300000")), volume));
        QVERIFY(blocks.GetBlkPrm(0, uc(hexBytes("300003")), mode));
        // The position counts records, not bytes or address steps: Volume is 0, the two-byte Tune
        // is 1 and Mode is 2, although its address ends in 03.
        QCOMPARE(position("300003"), 2);

        // Swap the two addresses, one record at a time; the records keep owning one each.
        BLKPRM moved = mode;
        moved.adrs = volume.adrs;
        QVERIFY(blocks.SetBlkPrm(0, uc(hexBytes("300003")), moved));
        QCOMPARE(position("300003"), -1);
        QCOMPARE(position("300000"), 0); // the first of two records with the same address
        moved = volume;
        moved.adrs = mode.adrs;
        // Both records carry 300000 at this point. The lookup takes the first, Volume, and so
        // moves the one that still has to change.
        QVERIFY(blocks.SetBlkPrm(0, uc(hexBytes("300000")), moved));
        QCOMPARE(position("300000"), 2);
        QCOMPARE(position("300003"), 0);
    }

    // Numbers run through the parameters of instance 0, then those of instance 1, and so on.
    // GetParamAddress turns such a number back into an address that includes the instance.
    void parameterNumberingAcrossInstances()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        unsigned char out[3] = {};
        // Element block: 4 parameters, so number 9 is parameter 1 of instance 2.
        QVERIFY(model.blocks().GetParamAddress(1, 9, out));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 3), hexBytes("410201"));
        // Four instances of 4 parameters use the numbers 0 to 15, so 16 is the first one refused.
        QVERIFY(!model.blocks().GetParamAddress(1, 16, out));
        // The four blocks have the indexes 0 to 3; a block index past them is refused as well.
        QVERIFY(!model.blocks().GetParamAddress(4, 0, out));
    }

    void writesStoreAndSendOneMessage_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("midi");
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::newRow("one byte") << QByteArray("410201") << hexBytes("33") << 1
                                  << QList<QByteArray>{sysex("41 02 01 33")};
        QTest::newRow("two bytes in one message") << QByteArray("300001") << hexBytes("12 34") << 1
                                                  << QList<QByteArray>{sysex("30 00 01 12 34")};
        // The value is still stored; the flag decides only about the message.
        QTest::newRow("MIDI flag clear") << QByteArray("410201") << hexBytes("33") << 0
                                         << QList<QByteArray>();
        // A direct write is not clamped, whereas a link that narrows the limits pulls the stored
        // value into them, as linkInitialisesDependentsAfterTheOwnMessage shows.
        QTest::newRow("value outside its limits is stored as given")
            << QByteArray("410201") << hexBytes("7F") << 1 << QList<QByteArray>{sysex("41 02 01 7F")};
    }
    void writesStoreAndSendOneMessage()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, data);
        QFETCH(int, midi);
        QFETCH(QList<QByteArray>, messages);
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        // Starts as true so that the check below proves SetData clears the flag for a parameter
        // without a link.
        bool linked = true;
        QVERIFY(write(model, address.constData(), data.toHex().constData(), linked, midi));
        QVERIFY(!linked);
        QCOMPARE(value(model.blocks(), 0, address.constData()), data);
        QCOMPARE(model.port.messages, messages);
    }

    // Even a refused write has to clear `linked`, so a caller that looks at the flag without the
    // return value does not act on an old one.
    void writeToUnknownAddressFails()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        bool linked = true;
        QVERIFY(!write(model, "500000", "01", linked));
        QVERIFY(!linked);
        QVERIFY(model.port.messages.isEmpty());
    }

    // SetBlkData fills the block from its first byte: 01 goes to 300000 and the next two bytes, 02
    // 03, to the two-byte parameter at 300001. Received data is not sent back out.
    void receivedBlockReplacesTheEditData()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        const QByteArray bytes = hexBytes("01 02 03 04 05 06 07 08");
        QVERIFY(model.blocks().SetBlkData(0, uc(hexBytes("300000")), uc(bytes)));
        QCOMPARE(value(model.blocks(), 0, "300001"), hexBytes("02 03"));
        QVERIFY(model.port.messages.isEmpty());
    }

    // Volumes: part 0 410000, part 1 410100, part 2 410300 (its key is missing, so the next
    // address moved up), part 3 none.
    void soloAndMuteHoldBackVolumes_data()
    {
        // A part number of -1 leaves that kind of flag unset for the row.
        QTest::addColumn<int>("solo");
        QTest::addColumn<int>("mute");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("sent");
        QTest::newRow("nothing set") << -1 << -1 << QByteArray("410100") << true;
        QTest::newRow("other part's volume while one is soloed") << 1 << -1 << QByteArray("410000") << false;
        QTest::newRow("soloed part's volume") << 1 << -1 << QByteArray("410100") << true;
        // The gate compares addresses with the volume list, so the other parameters of a silenced
        // part still go out.
        QTest::newRow("other parameter of a silenced part") << 1 << -1 << QByteArray("410001") << true;
        QTest::newRow("muted part's volume") << -1 << 2 << QByteArray("410300") << false;
        // Part 2 is muted, but its listed volume is 410300. The address 410200 belongs to no
        // part's volume and passes.
        QTest::newRow("address that moved off the volume list") << -1 << 2 << QByteArray("410200") << true;
        // Solo takes precedence over mute when a part has both flags.
        QTest::newRow("soloed and muted part") << 0 << 0 << QByteArray("410000") << true;
    }
    void soloAndMuteHoldBackVolumes()
    {
        QFETCH(int, solo);
        QFETCH(int, mute);
        QFETCH(QByteArray, address);
        QFETCH(bool, sent);
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        QCOMPARE(model.blocks().GetVolumeNum(), 3);
        if (solo >= 0)
            QVERIFY(model.blocks().SetSoloStatus(solo, true));
        if (mute >= 0)
            QVERIFY(model.blocks().SetMuteStatus(mute, true));
        bool linked = false;
        QVERIFY(write(model, address.constData(), "11", linked));
        // A volume that is held back is stored all the same; only its message is missing.
        QCOMPARE(value(model.blocks(), 0, address.constData()), hexBytes("11"));
        QCOMPARE(model.port.messages.size(), sent ? 1 : 0);
    }

    // Mute works without solo mode, while setting a solo flag is refused and leaves the flag
    // clear. The flag index is checked against 0 to 3.
    void soloFlagsNeedSoloMode()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::variant(m_dir, kFixture, {"solo_mode=1"}, {"solo_mode=0"})));
        QVERIFY(!model.blocks().SetSoloStatus(1, true));
        QVERIFY(!model.blocks().IsSoloStatus(1));
        QVERIFY(model.blocks().SetMuteStatus(3, true)); // four flags, though three volumes
        QVERIFY(!model.blocks().SetMuteStatus(4, true));
    }

    // SendVolumeParam sends zeros when its second argument is true and the stored value when it is
    // false. The stored value stays at 64 throughout, which is what lets the second call bring the
    // volume back.
    void silencedVolumeIsSentAsZerosAndKept()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        model.blocks().SendVolumeParam(0, true);
        model.blocks().SendVolumeParam(0, false);
        // Part 3 has no volume address, so this call adds no message and two remain.
        model.blocks().SendVolumeParam(3, false);
        QCOMPARE(model.port.messages,
                 (QList<QByteArray>{sysex("41 00 00 00"), sysex("41 00 00 64")}));
        QCOMPARE(value(model.blocks(), 0, "410000"), hexBytes("64"));
    }

    // Mode (300003) drives Volume, Tune and the insert depth (470006); its map gives set 0 for
    // 00 and set 1 for 01 (a second line for 01 is ignored).
    void linkInitialisesDependentsAfterTheOwnMessage()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        bool linked = false;
        QVERIFY(write(model, "300003", "00", linked));
        QVERIFY(linked);
        // The order is part of the check: the message of Mode comes first, followed by those of
        // its dependents. Volume is missing here because its set carries no value.
        QCOMPARE(model.port.messages,
                 (QList<QByteArray>{sysex("30 00 03 00"), sysex("30 00 01 01 02"),
                                    sysex("47 00 06 20")}));
        // No value: 40 is clamped into the new limits 0A..14 and not sent.
        QCOMPARE(value(model.blocks(), 0, "300000"), hexBytes("14"));
        PRMINFO info;
        QVERIFY(model.blocks().GetPrmInfo(0, uc(hexBytes("300000")), info));
        QCOMPARE(info.min[0], 0x0A);
        QCOMPARE(info.max[0], 0x14);
        QCOMPARE(info.asgnStyle, 3);
        QCOMPARE(info.dispStyle, 4);
        QCOMPARE(info.name, QStringLiteral("Level A"));
        // A value: edit and default data both take it.
        unsigned char* def = nullptr;
        unsigned char size = 0;
        QVERIFY(model.blocks().GetDef(0, uc(hexBytes("300001")), def, size));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(def), size), hexBytes("01 02"));
        QVERIFY(model.blocks().GetPrmInfo(0, uc(hexBytes("300001")), info));
        // The limits are kept per value byte; index 1 is the second byte of the two-byte Tune.
        QCOMPARE(info.max[1], 0x7F);
    }

    // Set 1 changes Volume from 40 to 50 in the store, but without the send flag only the message
    // of Mode itself goes out.
    void linkValuesWithoutSendFlagAreNotSent()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        bool linked = false;
        QVERIFY(write(model, "300003", "01", linked));
        QCOMPARE(model.port.messages, QList<QByteArray>{sysex("30 00 03 01")});
        QCOMPARE(value(model.blocks(), 0, "300000"), hexBytes("50"));
    }

    // Switch (41ee03) drives the depth of its own element through mask 00 FF 00; its map has 02,
    // 0a (never matched) and 0501 (preceding byte 05 then the value 01).
    void linkKeysAndDependentAddress_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("depth"); // element 2's depth afterwards
        QTest::newRow("value key") << QByteArray("02") << hexBytes("10");
        // The written byte is 0A and the map holds "0a", so no set is applied and the depth keeps
        // its initial 0F.
        QTest::newRow("lower-case key never matches") << QByteArray("0A") << hexBytes("0F");
        // There is no key 01 on its own; the match comes from 0501, because the byte before the
        // switch in the same element is 05.
        QTest::newRow("preceding byte and value") << QByteArray("01") << hexBytes("10");
        QTest::newRow("no key") << QByteArray("00") << hexBytes("0F");
    }
    void linkKeysAndDependentAddress()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, depth);
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        bool linked = false;
        QVERIFY(write(model, "410203", data.constData(), linked));
        // True in the rows without a matching key too: the flag reports that the parameter has a
        // link, not that a set was applied.
        QVERIFY(linked);
        QCOMPARE(value(model.blocks(), 0, "410205"), depth);
        // Element 0 must keep its depth, which shows that the address was built from the written
        // element rather than used as it stands in the link.
        QCOMPARE(value(model.blocks(), 0, "410005"), hexBytes("0F"));
        QCOMPARE(model.port.messages.size(), 1);
    }

    // ResetLink picks the set for the current value of Mode and takes over its limits and name,
    // but not its values. Volume therefore stays at 40 although its upper limit is now 14, and
    // Tune keeps 10 08 instead of 01 02.
    void resetLinkRestoresLimitsWithoutValues()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        // A received block puts Mode to 00 without running its link.
        QVERIFY(model.blocks().SetBlkData(0, uc(hexBytes("300000")),
                                          uc(hexBytes("40 10 08 00 00 00 00 00"))));
        model.blocks().ResetLink();
        PRMINFO info;
        QVERIFY(model.blocks().GetPrmInfo(0, uc(hexBytes("300000")), info));
        QCOMPARE(info.max[0], 0x14);
        QCOMPARE(info.name, QStringLiteral("Level A"));
        QCOMPARE(value(model.blocks(), 0, "300000"), hexBytes("40"));
        QCOMPARE(value(model.blocks(), 0, "300001"), hexBytes("10 08"));
        QVERIFY(model.port.messages.isEmpty());
    }

    void readsVoiceWideRules()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path(kFixture)));
        const BLKCOMINFO& info = model.blocks().GetComInfo();
        QVERIFY(info.editMode);
        QVERIFY(!info.partMode);
        QCOMPARE(info.initialEditCategory, -1);
        QCOMPARE(model.blocks().GetVoiceNameTerminator(), 0x20);
        const ASSIGN_RULE_DATA* rule = model.blocks().GetAssignRuleData(0);
        QVERIFY(rule);
        QCOMPARE(rule->items.size(), 4);
        QCOMPARE(rule->items.at(1).kind, 3); // missing key repeats the item before
        // One rule is defined, so index 1 gives a null pointer and callers have to check the
        // result.
        QVERIFY(!model.blocks().GetAssignRuleData(1));
    }

    // A parameter count larger than the number of lines is tolerated: reading ends with the lines,
    // the build succeeds and the parameter that was read can be found.
    void shortParameterListStopsAtTheLineCount()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::variant(m_dir, kFixture, {"BlkPrmSize=1\r\nsize=1"},
                                               {"BlkPrmSize=9\r\nsize=1"})));
        QVERIFY(model.blocks().IsParam(0, uc(hexBytes("470006"))));
    }

    void malformedDefinitionFailsTheBuild_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // The third field is the offset. With 3 the last instance uses byte 3 + 4 * 3 = 15, with
        // 13 it would need byte 13 + 4 * 3 = 25.
        QTest::newRow("last instance past the data") << QByteArray("3=410005,0,3,") << QByteArray("3=410005,0,13,");
        // The second field selects one of the block's address ranges by index, and range 1 was not
        // read.
        QTest::newRow("range index not read") << QByteArray("1=410001,0,") << QByteArray("1=410001,1,");
        QTest::newRow("range key missing") << QByteArray("info0=07") << QByteArray("infoX=07");
        // The fourth field is the size in bytes; compare the 2 in the Tune line further down.
        QTest::newRow("parameter of size 0") << QByteArray("0=470006,0,0,1,") << QByteArray("0=470006,0,0,0,");
        QTest::newRow("MIDI type without addresses") << QByteArray("midi=1") << QByteArray("midi=7");
        QTest::newRow("range end below start") << QByteArray("000000,000300,4") << QByteArray("000300,000000,4");
        // The remaining line still announces two bytes, so the parameter lacks the description of
        // its second one.
        QTest::newRow("second line of a two-byte parameter")
            << QByteArray("2=300001,0,1,2,00,0F,08,0,0,-1,Tune\r\n") << QByteArray();
        QTest::newRow("block section missing") << QByteArray("3=Insert") << QByteArray("3=Nowhere");
        QTest::newRow("address shorter than its type") << QByteArray("0=300000,0") << QByteArray("0=3000,0");
        // The size line is part of the pattern so that the replacement hits the volume list and
        // not another midi_format line.
        QTest::newRow("volume type without addresses") << QByteArray("midi_format=0\r\nsize=4") << QByteArray("midi_format=7\r\nsize=4");
        QTest::newRow("links missing") << QByteArray("[InitLinkList]") << QByteArray("[NoLinks]");
        QTest::newRow("link address of a type without addresses") << QByteArray("0=0,410005") << QByteArray("0=7,410005");
        QTest::newRow("init data count negative") << QByteArray("prmSize=1,1") << QByteArray("prmSize=-1,1");
    }
    void malformedDefinitionFailsTheBuild()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        BlockModel model;
        QVERIFY(!model.load(DefFixture::variant(m_dir, kFixture, {from}, {to})));
        // Lookups on what was read stay safe.
        bool linked = false;
        // The results are not checked, because how much was read before the failure differs from
        // row to row. The calls only have to return.
        write(model, "410201", "01", linked);
        write(model, "300003", "00", linked);
        model.blocks().ResetLink();
    }
};

// Creates a QCoreApplication without a GUI and runs the slots. The .moc include below is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEditorBlk)
#include "tst_editorblk.moc"
