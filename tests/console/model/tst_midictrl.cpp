// The message builder: SysEx forms with count, checksum and patch, channel forms, assign rules,
// capture, and formats whose positions do not fit their messages.

#include "blockmodel.h"
#include "midictrl.h"

#include <QTest>

#include <memory>

// Checks, byte for byte, the messages CMidiCtrl builds from a format, an address, data and the
// controller's state. Each test loads a definition or a changed copy into its own BlockModel, sets
// device number, channel or assign values on its ctrl where needed, and builds a CMidiCtrl on that
// controller. Results arrive by three paths: sent messages collect in model.port.messages, bulk
// dumps are returned as an array with a length, and an armed capture is fetched with
// GetPreProcessedMessage. Tests of refused input expect an empty message list.
class TestMidiCtrl : public QObject {
    Q_OBJECT

private:
    // Holds the changed copies of the definition file that some tests load; the directory is
    // removed together with the test object.
    QTemporaryDir m_dir;

    // Captures what ParamChange builds through a builder of `model`'s controller.
    static QByteArray taken(CMidiCtrl& midi)
    {
        int length = 0;
        // The caller owns the returned array and must free it with delete[]. A null result means
        // nothing was captured and becomes an empty QByteArray.
        std::unique_ptr<unsigned char[]> bytes(midi.GetPreProcessedMessage(length));
        return bytes ? QByteArray(reinterpret_cast<const char*>(bytes.get()), length) : QByteArray();
    }

private Q_SLOTS:
    void sysExFormsFollowTheFormat_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<bool>("bulk");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        // Device 3 goes into the low bits of the template's third byte: 10 becomes 13. Address and
        // data follow the five template bytes, then F7.
        QTest::newRow("parameter change carries the device number")
            << 3 << false << hexBytes("40") << hexBytes("F0 43 13 7F 05 30 00 00 40 F7");
        // The checksum covers count, address and data: 00+03+30+00+00+01+02+03 is 39, and 80-39
        // gives 47 (all hexadecimal).
        QTest::newRow("dump with count and checksum")
            << 3 << true << hexBytes("01 02 03")
            << hexBytes("F0 43 03 7F 05 00 03 30 00 00 01 02 03 47 F7");
        // Here 00+01+30+00+00+4F is 80. Subtracting from 80 without reducing the sum modulo 128
        // first would give 80, which is a status byte and not a data byte.
        QTest::newRow("checksum of a sum that is a multiple of 128 is 0")
            << 0 << true << hexBytes("4F") << hexBytes("F0 43 00 7F 05 00 01 30 00 00 4F 00 F7");
    }
    void sysExFormsFollowTheFormat()
    {
        QFETCH(int, device);
        QFETCH(bool, bulk);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        BlockModel model;
        QVERIFY(model.load(DefFixture::path("blocks/blocks.tpm")));
        model.ctrl.m_nDeviceNo = static_cast<uint8_t>(device);
        CMidiCtrl midi(&model.ctrl, 0);
        const QByteArray address = hexBytes("30 00 00");
        const auto len = static_cast<short>(data.size());
        if (bulk) {
            int length = 0;
            std::unique_ptr<unsigned char[]> bytes(
                midi.PreProcessBulkOut(0, uc(address), uc(data), len, length));
            // PreProcessBulkOut hands the dump to its caller instead of sending it, which is why
            // the port has to stay empty.
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.get()), length), expected);
            QVERIFY(model.port.messages.isEmpty());
        } else {
            // The last argument picks an assign rule; with -1 the address bytes go out unchanged.
            midi.ParamChange(0, uc(address), uc(data), len, -1);
            QCOMPARE(model.port.messages, QList<QByteArray>{expected});
        }
    }

    void countIsHighByteThenLowByte()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path("blocks/blocks.tpm")));
        CMidiCtrl midi(&model.ctrl, 0);
        // 300 is 1 * 256 + 44, so the count bytes are 01 2C. Seven-bit halves would give 02 2C, so
        // it is the high byte that tells the two encodings apart.
        const QByteArray data(300, '\x01');
        int length = 0;
        std::unique_ptr<unsigned char[]> bytes(
            midi.PreProcessBulkOut(0, uc(hexBytes("30 00 00")), uc(data), 300, length));
        // Five template bytes and two count bytes make 7, then come 3 address bytes, the data, and
        // checksum with F7 as the last 2.
        QCOMPARE(length, 7 + 3 + 300 + 2);
        QCOMPARE(bytes[5], 0x01);
        QCOMPARE(bytes[6], 0x2C);
        QCOMPARE(bytes[length - 1], 0xF7);
    }

    void patchWritesAssignValueIntoOneNibble_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        // The patched byte is 7F; assign value 1 (2) + offset 8 gives 0A.
        QTest::newRow("whole byte") << 0 << 0x0A;
        // The value 0A replaces one half of 7F and the other half stays: A over F gives AF, and 7
        // beside A gives 7A in the next row.
        QTest::newRow("high nibble") << 1 << 0xAF;
        QTest::newRow("low nibble") << 2 << 0x7A;
        QTest::newRow("other status leaves the byte") << 5 << 0x7F;
    }
    void patchWritesAssignValueIntoOneNibble()
    {
        QFETCH(int, status);
        QFETCH(int, expected);
        // The patch is aimed at index 3, the 7F of the template F0 43 00 7F 05. Only the lines
        // named here differ from the fixture, and the copy is written to m_dir.
        const QString path = DefFixture::variant(
            m_dir, "blocks/blocks.tpm", {"data_pos=0\r\ndata_len_status=0"},
            {QByteArray("data_pos=3\r\ndata_offset=8\r\ndata_len_status=")
             + QByteArray::number(status)});
        BlockModel model;
        QVERIFY(model.load(path));
        model.ctrl.m_nAssignVal1 = 2;
        CMidiCtrl midi(&model.ctrl, 0);
        int length = 0;
        std::unique_ptr<unsigned char[]> bytes(
            midi.PreProcessBulkOut(0, uc(hexBytes("30 00 00")), uc(hexBytes("4F")), 1, length));
        // 5 template, 2 count, 3 address and 1 data byte, then the checksum at index 11 and F7 at
        // index 12. The sum 01+30+4F is 80, hence the checksum 0; it starts at the count, behind
        // index 3.
        QCOMPARE(length, 13);
        QCOMPARE(int(bytes[3]), expected);
        QCOMPARE(bytes[11], 0x00); // the checksum does not cover the patched byte
    }

    void channelForms_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("adrsLen");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        // With two data bytes the status is the first address byte, B0, joined with channel 2 to
        // B2; the rest of the address is dropped and both data bytes are sent.
        QTest::newRow("two data bytes: address status") << 1 << 3 << hexBytes("B0 01 02")
                                                      << hexBytes("11 22") << hexBytes("B2 11 22");
        QTest::newRow("one byte, one-byte address: template status")
            << 1 << 1 << hexBytes("07") << hexBytes("30") << hexBytes("B2 07 30");
        // The address supplies both the status and the controller number, and the single data byte
        // becomes the value.
        QTest::newRow("one byte, two-byte address") << 2 << 2 << hexBytes("B0 0A")
                                                    << hexBytes("30") << hexBytes("B2 0A 30");
        QTest::newRow("one byte, three-byte address: nothing")
            << 1 << 3 << hexBytes("B0 0A 00") << hexBytes("30") << QByteArray();
        // The message keeps a length of three bytes, so a single value is followed by 00.
        QTest::newRow("single value below 80") << 3 << 1 << hexBytes("05") << hexBytes("7F")
                                               << hexBytes("C2 7F 00");
        QTest::newRow("single value 80 with an address sends the address")
            << 3 << 1 << hexBytes("05") << hexBytes("80") << hexBytes("C2 05 00");
        // 80 would be read as a status byte by the instrument: nothing is sent.
        QTest::newRow("single value 80 without an address: nothing") << 3 << 0 << QByteArray()
                                                                     << hexBytes("80")
                                                                     << QByteArray();
    }
    void channelForms()
    {
        QFETCH(int, kind);
        QFETCH(int, adrsLen);
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        BlockModel model;
        QVERIFY(model.load(DefFixture::path("blocks/blocks.tpm")));
        model.ctrl.m_nMidiCh = 0x12; // only the low four bits count
        // The format record points at this local variable, which therefore has to live until the
        // message has been built.
        unsigned char status = kind == 3 ? 0xC0 : 0xB0;
        MIDI_FRMT format;
        format.midi_type = static_cast<uint8_t>(kind);
        format.format = &status;
        format.formatLen = 1;
        format.adrsLen = static_cast<int16_t>(adrsLen);
        CMidiCtrl midi(&model.ctrl, 0);
        const auto len = static_cast<short>(data.size());
        // Kinds 1 and 2 share CtrlChng; kind 3 has its own method and a template status of C0.
        if (kind == 3)
            midi.ProgChng(format, uc(address), uc(data), len);
        else
            midi.CtrlChng(format, uc(address), uc(data), len);
        // An empty expectation stands for no message at all, not for a message without bytes.
        QCOMPARE(model.port.messages,
                 expected.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{expected});
    }

    // Rule items: (0, channel), a missing key repeating it, (1, assign value 0), (50, ...) past
    // the message's end.
    void assignRuleWritesValuesAfterTheTemplate()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path("blocks/blocks.tpm")));
        model.ctrl.m_nMidiCh = 5;
        model.ctrl.m_nAssignVal0 = 0x122;
        CMidiCtrl midi(&model.ctrl, 0);
        // Item positions count from the end of the five-byte template: position 0 is index 5 and
        // gets channel 05, position 1 is index 6 and gets 22 from 0x122. The address 30 00 00 thus
        // goes out as 05 22 00, and position 50 is skipped in a message of ten bytes.
        midi.ParamChange(2, uc(hexBytes("30 00 00")), uc(hexBytes("40")), 1, 0);
        // Rule 7 does not change the message: the address is sent as given.
        midi.ParamChange(2, uc(hexBytes("30 00 00")), uc(hexBytes("40")), 1, 7);
        QCOMPARE(model.port.messages, (QList<QByteArray>{hexBytes("F0 43 10 7F 05 05 22 00 40 F7"),
                                                         hexBytes("F0 43 10 7F 05 30 00 00 40 F7")}));
    }

    void captureKeepsOneMessageAndIsNeverSent()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path("blocks/blocks.tpm")));
        CMidiCtrl midi(&model.ctrl, 0);
        const QByteArray address = hexBytes("30 00 00");
        // Arms the capture for one message. It is used up by the first message that is really
        // built, not by the next call.
        midi.PreProcessNextMessage();
        midi.ParamChange(9, uc(address), uc(hexBytes("01")), 1, -1); // no such type: stays armed
        midi.ParamChange(0, uc(address), uc(hexBytes("02")), 1, -1);
        QVERIFY(model.port.messages.isEmpty());
        QCOMPARE(taken(midi), hexBytes("F0 43 10 7F 05 30 00 00 02 F7"));
        // Fetching the capture hands it over, so a second fetch finds nothing. After that the
        // builder sends again, as the next call shows.
        QCOMPARE(taken(midi), QByteArray());
        midi.ParamChange(0, uc(address), uc(hexBytes("03")), 1, -1);
        QCOMPARE(model.port.messages, QList<QByteArray>{hexBytes("F0 43 10 7F 05 30 00 00 03 F7")});
    }

    void nothingLeavesWithoutPortOrWhileSuppressed()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path("blocks/blocks.tpm")));
        const QByteArray address = hexBytes("30 00 00");
        model.ctrl.SuppressMIDI(true);
        CMidiCtrl(&model.ctrl, 0).ParamChange(0, uc(address), uc(hexBytes("01")), 1, -1);
        // Suppression belongs to the controller and is lifted before the second attempt, so that
        // silence there comes from the builder's argument 1 alone.
        model.ctrl.SuppressMIDI(false);
        CMidiCtrl(&model.ctrl, 1).ParamChange(0, uc(address), uc(hexBytes("01")), 1, -1);
        QVERIFY(model.port.messages.isEmpty());
    }

    void identityRequestCarriesTheDeviceByteUnchanged()
    {
        BlockModel model;
        QVERIFY(model.load(DefFixture::path("blocks/blocks.tpm")));
        // A device number other than the requested byte shows that IdentityRequest takes its
        // argument as it is: 7F, the broadcast device of a universal SysEx message, must not be
        // mixed with 05.
        model.ctrl.m_nDeviceNo = 0x05;
        CMidiCtrl(&model.ctrl, 0).IdentityRequest(0x7F);
        QCOMPARE(model.port.messages, QList<QByteArray>{hexBytes("F0 7E 7F 06 01 F7")});
    }

    // A format naming a position outside its message builds nothing rather than writing past
    // the buffer.
    void formatWithPositionOutsideTheMessageSendsNothing_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // With the address at index 5, one data byte makes a message of 5+3+1+1 = 10 bytes, so
        // index 40 lies outside it. The twelve-byte template of the next row does not fit either.
        QTest::newRow("device position") << QByteArray("device_num_pos=2\r\nbyte_count_pos=-1\r\nadrs_pos=5")
                                         << QByteArray("device_num_pos=40\r\nbyte_count_pos=-1\r\nadrs_pos=5");
        QTest::newRow("template longer than the message")
            << QByteArray("midi_format=5,F043107F05") << QByteArray("midi_format=12,F043107F05000000000000000000");
    }
    void formatWithPositionOutsideTheMessageSendsNothing()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        BlockModel model;
        // The definition still loads: whether positions fit depends on the message, so it is
        // decided when one is built.
        QVERIFY(model.load(DefFixture::variant(m_dir, "blocks/blocks.tpm", {from}, {to})));
        CMidiCtrl midi(&model.ctrl, 0);
        // The size query must agree with the builder: 0 tells the caller that no message can be
        // made.
        QCOMPARE(midi.GetPrmChngSize(0, 1), short(0));
        midi.ParamChange(0, uc(hexBytes("30 00 00")), uc(hexBytes("01")), 1, -1);
        QVERIFY(model.port.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMidiCtrl)
#include "tst_midictrl.moc"
