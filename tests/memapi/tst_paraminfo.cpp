// The 10-byte copy-and-paste record of one parameter value.

#include "memproxy.h"
#include "paraminfo.h"

#include <QDataStream>
#include <QTest>

namespace {

// Checks the byte layout of one parameter record in both directions: TParamInfoWriter puts a value
// on a QDataStream and TParamInfoReader takes it back. The data rows hold the expected bytes as
// hex, so writer and reader are each compared with a fixed layout and not merely with one another.
// TAddressOnly has empty overrides and serves as the carrier of an address for the writer that
// takes a proxy.
class TAddressOnly : public TMemProxy {
public:
    void process(const quint8*, int, quint32) override {}
    void connectMemAPI() override {}
};

} // namespace

class TestParamInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordBytes_data();
    void recordBytes();
    void writerTakesAddressFromTheProxy_data();
    void writerTakesAddressFromTheProxy();
    void readerWithoutStreamReadsNothing();
};

void TestParamInfo::recordBytes_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("param");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("bytes");
    // The record starts with the channel, not the element: 0002, 0003 and 0005 are 16-bit
    // big-endian, then 00000064 is 100 in 32 bits.
    QTest::newRow("element 3 channel 2 param 5 value 100")
        << 3 << 2 << 5 << 100 << QByteArray::fromHex("00020003000500000064");
    // Signed fields travel as two's complement: element -1 is ffff, param -2 is fffe and value
    // -100 is ffffff9c.
    QTest::newRow("negative values") << -1 << 0x1234 << -2 << -100
                                     << QByteArray::fromHex("1234ffff" "fffe" "ffffff9c");
}

void TestParamInfo::recordBytes()
{
    QFETCH(int, element);
    QFETCH(int, channel);
    QFETCH(int, param);
    QFETCH(int, value);
    QFETCH(QByteArray, bytes);
    const TParamInfo info{int16_t(element), int16_t(channel), int16_t(param), value};

    QByteArray written;
    {
        QDataStream out(&written, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_3_3);
        TParamInfoWriter(info, &out);
    }
    QCOMPARE(written, bytes);

    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_3_3);
    const TParamInfoReader reader(&in);
    QCOMPARE(int(reader.info().element), element);
    QCOMPARE(int(reader.info().channel), channel);
    QCOMPARE(int(reader.info().param), param);
    QCOMPARE(reader.info().value, value);
    // Proves that the reader consumed the whole record; leftover bytes would shift the next record
    // in a longer stream.
    QVERIFY(in.atEnd());
}

void TestParamInfo::writerTakesAddressFromTheProxy_data()
{
    QTest::addColumn<int>("paramArgument");
    QTest::addColumn<QByteArray>("bytes");
    // An argument of -1 keeps the param of the proxy, 5; the 9 of the next row replaces it.
    QTest::newRow("proxy's param") << -1 << QByteArray::fromHex("0002" "0003" "0005" "00000064");
    QTest::newRow("given param") << 9 << QByteArray::fromHex("0002" "0003" "0009" "00000064");
}

void TestParamInfo::writerTakesAddressFromTheProxy()
{
    QFETCH(int, paramArgument);
    QFETCH(QByteArray, bytes);
    TAddressOnly proxy;
    // The order here is element, param, channel, unlike the record's.
    proxy.setMemAPIaddress(3, 5, 2);
    QByteArray written;
    QDataStream out(&written, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_3_3);
    TParamInfoWriter(proxy, 100, &out, short(paramArgument));
    QCOMPARE(written, bytes);
}

void TestParamInfo::readerWithoutStreamReadsNothing()
{
    const TParamInfoReader reader(nullptr);
    QCOMPARE(reader.info().value, 0);
    QCOMPARE(reader.info().param, int16_t(0));
}

QTEST_GUILESS_MAIN(TestParamInfo)
#include "tst_paraminfo.moc"
