/*
 * Tests how a textual address becomes a list of entries, how one entry is bound to a server
 * channel, and how symbolic queries are resolved one per call. A text goes through
 * ParseNamedAddress into ParsedAddress, which keeps the allocated entries while the test compares
 * them as Entry values or binds them through SelectAddressEntry. Names resolve through the shared
 * lookup map, so one reference is held from initTestCase to cleanupTestCase. init turns unexpected
 * warnings into failures, so a test that feeds in a faulty address must announce its warning
 * before parsing.
 */
#include "lookuputility.h"
#include "namedaddress.h"
#include "resultcodes.h"

#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace {

using TSingleAddress = IMemAPI::TSingleAddress;
using TSymbolQuery = IMemAPI::TSymbolQuery;

// One parsed or bound entry, comparable and printable.
struct Entry {
    // -1 here and in channel and param together marks an entry whose names were not found.
    int element;
    // Holds the signed channel byte after parsing, so FE is -2 and FD is -3; binding replaces
    // those two by a real channel.
    int channel;
    // A first entry stores relative params below zero: -1 - n for @ and -1001 - n for #, where n
    // is the param number. Binding turns both into n plus the server channel.
    int param;
    // First server channel of the entry; a further entry starts where the one before it ends.
    int rangeStart;
    int rangeLength;

    static Entry from(const TSingleAddress& address)
    {
        return {address.element, address.channel, address.param, address.rangeStart,
                address.rangeLength};
    }
    bool operator==(const Entry&) const = default;
};

// QCOMPARE finds this through the namespace of its argument and frees the result with delete[], so
// the string has to come from qstrdup, which allocates with new[].
char* toString(const Entry& entry)
{
    return qstrdup(QString::asprintf("{element 0x%X, channel %d, param %d, range %d+%d}",
                                     entry.element, entry.channel, entry.param, entry.rangeStart,
                                     entry.rangeLength)
                       .toLatin1()
                       .constData());
}

// An entry whose names the table lacks, covering `length` channels from `start`.
Entry unresolved(int start, int length)
{
    return {-1, -1, -1, start, length};
}

// Owns what ParseNamedAddress allocated.
class ParsedAddress {
public:
    // m_address is declared before m_answer and is therefore initialised first. With the two
    // members swapped, the initialiser of m_address would overwrite what the parser had just
    // stored, and the entries would be lost.
    explicit ParsedAddress(const QString& text) : m_answer(ParseNamedAddress(text, m_address)) {}
    // After a rejected text the pointer is null and this does nothing.
    ~ParsedAddress() { delete[] m_address.entries; }
    // A copy would share the entries pointer, and both destructors would delete it.
    ParsedAddress(const ParsedAddress&) = delete;
    ParsedAddress& operator=(const ParsedAddress&) = delete;

    int answer() const { return m_answer; }
    const IMemAPI::TCompleteAddress& address() const { return m_address; }
    QList<Entry> entries() const
    {
        QList<Entry> entries;
        for (int i = 0; i < m_address.count; ++i)
            entries.append(Entry::from(m_address.entries[i]));
        return entries;
    }
    // Turns the bool and the output parameter of SelectAddressEntry into one value, so a row can
    // state the lack of an entry as nullopt.
    std::optional<Entry> bind(int serverChannel) const
    {
        TSingleAddress bound{};
        if (!SelectAddressEntry(m_address, serverChannel, bound))
            return std::nullopt;
        return Entry::from(bound);
    }

private:
    // The count starts at -1, which no parse answers, so a parser that left the address untouched
    // would be noticed.
    IMemAPI::TCompleteAddress m_address{-1, nullptr};
    int m_answer;
};

// Each test fails on any warning it does not expect; this expects the one a faulty address
// logs, naming the address as the log shows it.
void expectWarningNaming(const QString& text)
{
    // QDebug writes a string quoted and escaped and adds a space, which trimmed() takes off. This
    // lets texts with a zero character or one outside Latin-1 match too.
    QString shown;
    QDebug(&shown) << text;
    // An announced message that is not logged fails the test as well, so this proves that the
    // warning appears; a second one would run into failOnWarning.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QRegularExpression::escape(shown.trimmed())));
}

// Carries its channel digits FE already; the two addresses below have none, so each use puts
// digits in front.
const QString kAmplitudeLevel = QStringLiteral("FEkNormalElementAmplitude/kNrmElmLevel");
const QString kCommonVolume = QStringLiteral("kNormalCommon/kNrmComVolume");
const QString kDrumWave = QStringLiteral("kDrumKey/kDrmKeyWaveNumber");
constexpr int kDrumWaveParam = 6;

// Three entries: relative element channels, then two blocks of their own.
QByteArray threeEntryAddress()
{
    // In ";0400" the first two digits are the count, 4, and the last two the channel, 00. The
    // ranges are thus 0 to 72, 73 to 76 and 77 to 78.
    return (kAmplitudeLevel + ";0400" + kCommonVolume + ";0200" + kDrumWave).toLatin1();
}

// Entry 0 followed by `further` entries of one channel each.
QString addressWithEntries(int further)
{
    // The total is further + 1, which is why the limit tests pass kMaxAddressEntries - 1 for a
    // full address and kMaxAddressEntries for one entry too many.
    QString text = kAmplitudeLevel;
    for (int i = 0; i < further; ++i)
        text += QStringLiteral(";0100") + kDrumWave;
    return text;
}

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(std::optional<Entry>)

class TestNamedAddress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // --- parsing
    void parseResolvesEntries_data();
    void parseResolvesEntries();
    void parseHoldsSixteenEntries();
    void parseRejectsMalformedAddress_data();
    void parseRejectsMalformedAddress();
    void parseLeavesUnknownNamesUnresolved_data();
    void parseLeavesUnknownNamesUnresolved();
    void parseReadsNoFurtherThanTheText_data();
    void parseReadsNoFurtherThanTheText();

    // --- choosing the entry a proxy binds to
    void selectBindsEntryForServerChannel_data();
    void selectBindsEntryForServerChannel();

    // --- symbolic queries
    void translateResolvesFirstQuery_data();
    void translateResolvesFirstQuery();
    void translateNullArrayAnswersOk();
};

void TestNamedAddress::initTestCase()
{
    // Without a reference the map is not current and the names in the rows would not resolve.
    NS_LookupUtility::AddRef();
}

void TestNamedAddress::cleanupTestCase()
{
    NS_LookupUtility::Release();
}

void TestNamedAddress::init()
{
    // Qt drops these patterns when a test function ends, so they are set in init, which runs
    // before each row, and not once in initTestCase.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestNamedAddress::parseResolvesEntries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Entry>>("entries");

    // Block 0x4007 is above 255, so it splits into element 0x40 and channel 0x07, and the digits
    // 00 give way to the block's own channel. A first entry spans 73 channels.
    QTest::newRow("block carries element and channel")
        << "00kNormalAudition/kNrmAudVeloShift" << QList<Entry>{{0x40, 0x07, 3, 0, 73}};
    QTest::newRow("block above 255 replaces relative channel")
        << "FEkNormalCommonExtra/kNrmComPan" << QList<Entry>{{0x40, 0x70, 53, 0, 73}};
    // Block 0x41 fits in one byte and brings no channel, so the digits decide: FE is -2.
    QTest::newRow("FE relative channel") << kAmplitudeLevel << QList<Entry>{{0x41, -2, 32, 0, 73}};
    QTest::newRow("FD relative channel") << "FD" + kDrumWave << QList<Entry>{{0x47, -3, kDrumWaveParam, 0, 73}};
    QTest::newRow("FF channel") << "FF" + kDrumWave << QList<Entry>{{0x47, -1, kDrumWaveParam, 0, 73}};
    QTest::newRow("absolute channel") << "10kNormalElementLFO/kNrmElmLFOPhaseOffset" << QList<Entry>{{0x44, 0x10, 80, 0, 73}};
    QTest::newRow("lower-case digits") << "fe" + kDrumWave << QList<Entry>{{0x47, -2, kDrumWaveParam, 0, 73}};
    // The param number is 32, so @ stores -1 - 32 = -33, and # in the next row stores -1001 - 32 =
    // -1033.
    QTest::newRow("@ relative param") << "00kNormalElementAmplitude/@kNrmElmLevel" << QList<Entry>{{0x41, 0, -1 - 32, 0, 73}};
    QTest::newRow("# relative param") << "00kNormalElementAmplitude/#kNrmElmLevel" << QList<Entry>{{0x41, 0, -1001 - 32, 0, 73}};
    QTest::newRow("group at end: first record") << "05kNormalElementAmplitude" << QList<Entry>{{0x41, 5, 32, 0, 73}};
    QTest::newRow("empty param: first record") << "00kNormalCommon/" << QList<Entry>{{0x40, 0, 1, 0, 73}};
    QTest::newRow("trailing ;") << "00" + kCommonVolume + ";" << QList<Entry>{{0x40, 0, 1, 0, 73}};

    QTest::newRow("second entry after element range")
        << kAmplitudeLevel + ";0400" + kCommonVolume
        << QList<Entry>{{0x41, -2, 32, 0, 73}, {0x40, 0x00, 1, 73, 4}};
    QTest::newRow("group before ;: first record")
        << "00kNormalElementAmplitude;0400" + kCommonVolume
        << QList<Entry>{{0x41, 0, 32, 0, 73}, {0x40, 0x00, 1, 73, 4}};
    // kNormalCommon has block 0x4000, whose low byte 0 replaces the digits 09.
    QTest::newRow("further entry: block replaces channel digits")
        << kAmplitudeLevel + ";0409" + kCommonVolume
        << QList<Entry>{{0x41, -2, 32, 0, 73}, {0x40, 0x00, 1, 73, 4}};
    // The starts add up: 73, then 73 + 4 = 77, then 77 + 2 = 79. 7F is the largest count, 127,
    // because the digits are read as a signed byte.
    QTest::newRow("ranges follow each other")
        << kAmplitudeLevel + ";0400" + kCommonVolume + ";02FD" + kDrumWave + ";7F03kDrumKey"
        << QList<Entry>{{0x41, -2, 32, 0, 73}, {0x40, 0x00, 1, 73, 4},
                        {0x47, -3, kDrumWaveParam, 77, 2}, {0x47, 3, 0, 79, 127}};
    // The prefixes are accepted but have no effect: param stays 32 in both further entries,
    // against -33 and -1033 in a first one.
    QTest::newRow("further entry ignores @ and #")
        << kAmplitudeLevel + ";0203kNormalElementAmplitude/@kNrmElmLevel;0104kNormalElementAmplitude/#kNrmElmLevel"
        << QList<Entry>{{0x41, -2, 32, 0, 73}, {0x41, 3, 32, 73, 2}, {0x41, 4, 32, 75, 1}};
    // A count of 0 is accepted and gives an entry with an empty range; negative counts are
    // refused.
    QTest::newRow("zero count") << kAmplitudeLevel + ";0000" + kCommonVolume
                                << QList<Entry>{{0x41, -2, 32, 0, 73}, {0x40, 0, 1, 73, 0}};
}

void TestNamedAddress::parseResolvesEntries()
{
    QFETCH(QString, text);
    QFETCH(QList<Entry>, entries);
    const ParsedAddress parsed(text);
    QCOMPARE(parsed.answer(), int(entries.size()));
    QCOMPARE(parsed.address().count, int(entries.size()));
    QCOMPARE(parsed.entries(), entries);
}

void TestNamedAddress::parseHoldsSixteenEntries()
{
    const ParsedAddress parsed(addressWithEntries(kMaxAddressEntries - 1));
    QCOMPARE(parsed.answer(), kMaxAddressEntries);
    const QList<Entry> entries = parsed.entries();
    QCOMPARE(entries.size(), kMaxAddressEntries);
    // Of the 15 further entries, 14 with one channel each come before the last, so it starts at 73
    // + 14 = 87.
    QCOMPARE(entries.last(), (Entry{0x47, 0, kDrumWaveParam, 73 + 14, 1}));
}

void TestNamedAddress::parseRejectsMalformedAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warns"); // an empty text names no address and is not reported

    const QString first = "00" + kCommonVolume;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("one character") << "0" << true;
    QTest::newRow("G as channel digit") << "0G" + kCommonVolume << true;
    QTest::newRow("Z as channel digit") << "Z0" + kCommonVolume << true;
    // readHexSignedByte would read "0@" as 16, so the parser has to be stricter about digits than
    // that reader.
    QTest::newRow("@ as channel digit") << "0@" + kCommonVolume << true;
    // 0x0660 is a digit in Unicode's terms, so a check by digit class would let it through.
    QTest::newRow("digit outside Latin-1") << QString(QChar(0x0660)) + "0" + kCommonVolume << true;
    QTest::newRow("no group") << "00" << true;
    QTest::newRow("empty group") << "00/kNrmComVolume" << true;
    QTest::newRow("further entry: one count digit") << first + ";0" << true;
    QTest::newRow("further entry: count only") << first + ";04" << true;
    QTest::newRow("further entry: one channel digit") << first + ";040" << true;
    QTest::newRow("further entry: no group") << first + ";0400" << true;
    QTest::newRow("further entry: empty") << first + ";;0400" + kCommonVolume << true;
    QTest::newRow("further entry: G as count digit") << first + ";G400" + kCommonVolume << true;
    QTest::newRow("further entry: G as channel digit") << first + ";040G" + kCommonVolume << true;
    // FF is -1 and 80 is -128 as signed bytes, so this row and the next are both refused as
    // negative.
    QTest::newRow("further entry: negative count") << first + ";FF00" + kCommonVolume << true;
    QTest::newRow("further entry: count 80") << first + ";8000" + kCommonVolume << true;
    QTest::newRow("second / after param") << first + "/kNrmComPan" << true;
    // Syntax is judged over the whole text: the malformed second entry turns the answer into 0
    // instead of leaving one unresolved entry, and a single warning is logged.
    QTest::newRow("unknown name, then malformed") << "00kNoSuchGroup;04" << true;
    // One entry too many rejects the whole address; the list is not cut down to the limit.
    QTest::newRow("17 entries") << addressWithEntries(kMaxAddressEntries) << true;
}

void TestNamedAddress::parseRejectsMalformedAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, warns);
    if (warns)
        expectWarningNaming(text);
    // The output starts with a count of 5 and a pointer to this local, so the checks show that a
    // rejection resets both. The call must not free the old pointer, as it points to the stack.
    TSingleAddress previous{};
    IMemAPI::TCompleteAddress out{5, &previous};
    QCOMPARE(ParseNamedAddress(text, out), 0);
    QCOMPARE(out.count, 0);
    QCOMPARE(out.entries, nullptr);
}

void TestNamedAddress::parseLeavesUnknownNamesUnresolved_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Entry>>("entries");

    // Well-formed text with an unknown name still gives an entry, whereas malformed text gives
    // none.
    QTest::newRow("unknown group") << "00kNoSuchGroup/kNrmComVolume" << QList<Entry>{unresolved(0, 73)};
    QTest::newRow("unknown group alone") << "FEkNoSuchGroup" << QList<Entry>{unresolved(0, 73)};
    QTest::newRow("unknown param") << "00kNormalCommon/kNoSuchParam" << QList<Entry>{unresolved(0, 73)};
    QTest::newRow("param of another group") << "00kNormalCommonExtra/kNrmComVolume" << QList<Entry>{unresolved(0, 73)};
    QTest::newRow("@ before unknown param") << "00kNormalCommon/@kNoSuchParam" << QList<Entry>{unresolved(0, 73)};
    // Cut at the zero character, the group would read as the existing kNormalCommon, so the name
    // has to be judged at its full length.
    QTest::newRow("name cut by zero character")
        << "00kNormalCommon" + QString(QChar(0)) + "X/kNrmComVolume" << QList<Entry>{unresolved(0, 73)};
    // The unknown middle entry keeps its 4 channels, so the third still starts at 77. Dropping it
    // would shift the later entry onto other channels.
    QTest::newRow("unknown second entry keeps its range")
        << kAmplitudeLevel + ";0400kNoSuchGroup/kNrmComVolume;0200" + kDrumWave
        << QList<Entry>{{0x41, -2, 32, 0, 73}, unresolved(73, 4), {0x47, 0, kDrumWaveParam, 77, 2}};
    QTest::newRow("unknown first entry")
        << "00kNormalCommon/kNoSuchParam;0400" + kCommonVolume
        << QList<Entry>{unresolved(0, 73), {0x40, 0, 1, 73, 4}};
}

void TestNamedAddress::parseLeavesUnknownNamesUnresolved()
{
    QFETCH(QString, text);
    QFETCH(QList<Entry>, entries);
    expectWarningNaming(text);
    const ParsedAddress parsed(text);
    QCOMPARE(parsed.entries(), entries);
}

void TestNamedAddress::parseReadsNoFurtherThanTheText_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<Entry>>("entries"); // empty: malformed
    QTest::addColumn<bool>("warns");

    const QByteArray full = threeEntryAddress();
    // Gives the length up to and including the first occurrence of part, so each row names its cut
    // by the text before it. The part must occur in the address, since indexOf answers -1
    // otherwise.
    const auto end = [&full](const char* part) { return int(full.indexOf(part) + qstrlen(part)); };
    const Entry amplitude{0x41, -2, 32, 0, 73};
    const Entry volume{0x40, 0, 1, 73, 4};

    QTest::newRow("inside channel digits") << 1 << QList<Entry>{} << true;
    QTest::newRow("after channel digits") << 2 << QList<Entry>{} << true;
    // A cut inside a name leaves well-formed text with an unknown name and so an unresolved entry;
    // a cut inside digits leaves no entry at all.
    QTest::newRow("inside group name") << end("FEkNormalElementAmpl") << QList<Entry>{unresolved(0, 73)} << true;
    QTest::newRow("inside param name") << end("/kNrmElm") << QList<Entry>{unresolved(0, 73)} << true;
    QTest::newRow("after first entry") << end("kNrmElmLevel") << QList<Entry>{amplitude} << false;
    QTest::newRow("after ;") << end("kNrmElmLevel;") << QList<Entry>{amplitude} << false;
    QTest::newRow("inside count digits") << end(";0") << QList<Entry>{} << true;
    QTest::newRow("after count digits") << end(";04") << QList<Entry>{} << true;
    QTest::newRow("inside channel digits of further entry") << end(";040") << QList<Entry>{} << true;
    QTest::newRow("after channel digits of further entry") << end(";0400") << QList<Entry>{} << true;
    // A group alone stands for its first record, here param 1, which is also kNrmComVolume, so the
    // entry equals the one with the full name.
    QTest::newRow("after group of further entry")
        << end(";0400kNormalCommon") << QList<Entry>{amplitude, volume} << false;
    QTest::newRow("after two entries") << end("kNrmComVolume") << QList<Entry>{amplitude, volume} << false;
    QTest::newRow("whole address")
        << int(full.size()) << QList<Entry>{amplitude, volume, {0x47, 0, kDrumWaveParam, 77, 2}} << false;
}

void TestNamedAddress::parseReadsNoFurtherThanTheText()
{
    QFETCH(int, length);
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, warns);
    // The text's bytes end at `length`, with no terminating zero; the rest of the address
    // follows them in memory and would change the result if it were read.
    const QByteArray full = threeEntryAddress();
    const QString text = QString::fromLatin1(QByteArray::fromRawData(full.constData(), length));
    if (warns)
        expectWarningNaming(text);
    const ParsedAddress parsed(text);
    QCOMPARE(parsed.entries(), entries);
}

void TestNamedAddress::selectBindsEntryForServerChannel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("serverChannel");
    QTest::addColumn<std::optional<Entry>>("bound");
    QTest::addColumn<bool>("unknownNames");

    // Keeps the column order in one place and takes bound as an optional, because a cell must have
    // exactly the type of its column; a bare Entry would not match.
    const auto row = [](const char* name, const QString& text, int serverChannel,
                        std::optional<Entry> bound, bool unknownNames = false) {
        QTest::newRow(name) << text << serverChannel << bound << unknownNames;
    };
    const std::optional<Entry> none;

    const QString audition = QStringLiteral("00kNormalAudition/kNrmAudVeloShift");
    row("absolute: channel 0", audition, 0, Entry{0x40, 0x07, 3, 0, 73});
    row("absolute: channel 72", audition, 72, Entry{0x40, 0x07, 3, 0, 73});
    // With a single absolute entry the range does not limit binding: channel 1000 gets the same
    // entry as channel 0. A negative server channel still gets none.
    row("absolute: outside range", audition, 1000, Entry{0x40, 0x07, 3, 0, 73});
    row("absolute: negative server channel", audition, -1, none);
    const QString lfo = QStringLiteral("10kNormalElementLFO/kNrmElmLFOPhaseOffset");
    row("absolute channel 10: server channel 0", lfo, 0, Entry{0x44, 0x10, 80, 0, 73});
    row("absolute channel 10: server channel 73", lfo, 73, Entry{0x44, 0x10, 80, 0, 73});
    // FF is -1 but not relative: it stays -1 for server channel 4, whereas FE and FD are replaced.
    row("absolute channel FF", "FF" + kDrumWave, 4, Entry{0x47, -1, kDrumWaveParam, 0, 73});
    const QString extra = QStringLiteral("FEkNormalCommonExtra/kNrmComPan");
    row("block above 255: absolute", extra, 5, Entry{0x40, 0x70, 53, 0, 73});
    row("block above 255: outside range", extra, 300, Entry{0x40, 0x70, 53, 0, 73});

    // For FE the channel is the server channel minus the range start, here 2 - 0. The range now
    // limits binding: 72 is the last channel served and 73 gets nothing.
    row("FE: server channel 2", kAmplitudeLevel, 2, Entry{0x41, 2, 32, 0, 73});
    row("FE: server channel 72", kAmplitudeLevel, 72, Entry{0x41, 72, 32, 0, 73});
    row("FE: outside range", kAmplitudeLevel, 73, none);
    row("FE: negative server channel", kAmplitudeLevel, -1, none);
    row("FE drum key", "FE" + kDrumWave, 5, Entry{0x47, 5, kDrumWaveParam, 0, 73});
    // FD gives one more than FE for the same server channel: 5 - 0 + 1 = 6.
    row("FD drum key", "FD" + kDrumWave, 5, Entry{0x47, 6, kDrumWaveParam, 0, 73});

    const QString atLevel = QStringLiteral("00kNormalElementAmplitude/@kNrmElmLevel");
    const QString hashLevel = QStringLiteral("00kNormalElementAmplitude/#kNrmElmLevel");
    // The stored -33 is turned back into 32 and the server channel added: 32 + 3 = 35. As with FE,
    // the range is the limit.
    row("@: param plus server channel", atLevel, 3, Entry{0x41, 0, 35, 0, 73});
    row("@: outside range", atLevel, 73, none);
    row("#: param plus server channel", hashLevel, 3, Entry{0x41, 0, 35, 0, 73});
    // A # param is not held to the range: 32 + 200 = 232 is bound although the range ends at 72.
    // The limit is the size of the result: 32 + 40000 = 40032 is above 32767, the largest signed
    // 16-bit value.
    row("#: outside range", hashLevel, 200, Entry{0x41, 0, 232, 0, 73});
    row("#: param past 16 bits", hashLevel, 40000, none);
    row("#: negative server channel", hashLevel, -1, none);

    const QString two = kAmplitudeLevel + ";0400" + kCommonVolume;
    // With two entries the ranges decide: 72 is the last channel of the first, and 73 to 76 belong
    // to the second. Channel 77 gets none, although the second entry is absolute and would serve
    // it if it stood alone.
    row("two entries: channel 0", two, 0, Entry{0x41, 0, 32, 0, 73});
    row("two entries: channel 72", two, 72, Entry{0x41, 72, 32, 0, 73});
    row("two entries: channel 73", two, 73, Entry{0x40, 0x00, 1, 73, 4});
    row("two entries: channel 76", two, 76, Entry{0x40, 0x00, 1, 73, 4});
    row("two entries: channel 77", two, 77, none);
    // Relative channels count from the start of their own entry: 74 - 73 = 1 here, and one more
    // for FD in the next row.
    row("FE in further entry", kAmplitudeLevel + ";02FE" + kDrumWave, 74,
        Entry{0x47, 1, kDrumWaveParam, 73, 2});
    row("FD in further entry", kAmplitudeLevel + ";02FD" + kDrumWave, 74,
        Entry{0x47, 2, kDrumWaveParam, 73, 2});

    // An empty text leaves a count of 0 and a null pointer, which binding has to accept.
    row("nothing parsed", QString(), 0, none);
    row("unknown group", "00kNoSuchGroup/kNrmComVolume", 0, none, true);
    const QString unknownSecond = kAmplitudeLevel + ";0400kNoSuchGroup/kNrmComVolume;0200" + kDrumWave;
    row("unknown second entry: channel 0", unknownSecond, 0, Entry{0x41, 0, 32, 0, 73}, true);
    row("unknown second entry: channel 72", unknownSecond, 72, Entry{0x41, 72, 32, 0, 73}, true);
    // Channels 73 to 76 lie in the unresolved entry and do not fall back to a neighbour; 77 is the
    // first channel of the entry after it.
    row("unknown second entry: channel 73", unknownSecond, 73, none, true);
    row("unknown second entry: channel 76", unknownSecond, 76, none, true);
    row("unknown second entry: channel 77", unknownSecond, 77, Entry{0x47, 0, kDrumWaveParam, 77, 2}, true);
    const QString unknownFirst = "00kNormalCommon/kNoSuchParam;0400" + kCommonVolume;
    row("unknown first entry: its range", unknownFirst, 0, none, true);
    row("unknown first entry: next range", unknownFirst, 73, Entry{0x40, 0, 1, 73, 4}, true);
}

void TestNamedAddress::selectBindsEntryForServerChannel()
{
    QFETCH(QString, text);
    QFETCH(int, serverChannel);
    QFETCH(std::optional<Entry>, bound);
    QFETCH(bool, unknownNames);
    if (unknownNames)
        expectWarningNaming(text);
    const ParsedAddress parsed(text);
    const std::optional<Entry> taken = parsed.bind(serverChannel);
    // Both sides must agree on whether there is an entry before either is dereferenced; QCOMPARE
    // leaves the test on a mismatch.
    QCOMPARE(taken.has_value(), bound.has_value());
    if (bound)
        QCOMPARE(*taken, *bound);
}

void TestNamedAddress::translateResolvesFirstQuery_data()
{
    QTest::addColumn<QByteArray>("name"); // null: the terminator
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("resolvedElement");
    QTest::addColumn<int>("resolvedParam");
    QTest::addColumn<long>("answer");

    // Failure does not say that a name is unknown: the rows expect it when the call has worked on
    // the first query, found or not. Ok says that the first query needed no work.
    const long ok = KtResult::Ok;
    const long failure = KtResult::Failure;
    QTest::newRow("group and param") << QByteArray("kNormalCommon/kNrmComVolume") << -1 << 0x4000 << 1 << failure;
    // Unlike a parsed address, a query keeps the block undivided: 0x4007 stays one element value
    // instead of 0x40 and 0x07.
    QTest::newRow("block kept whole") << QByteArray("kNormalAudition/kNrmAudVeloShift") << -1 << 0x4007 << 3 << failure;
    QTest::newRow("@ passed over") << QByteArray("kNormalElementAmplitude/@kNrmElmLevel") << -1 << 0x41 << 32 << failure;
    QTest::newRow("group alone: first record") << QByteArray("kDrumKey") << -1 << 0x47 << 0 << failure;
    // An element of -1 asks for a lookup. Here it is set already, so the query is left alone,
    // which the unchanged 7 in param shows.
    QTest::newRow("already resolved") << QByteArray("kNormalCommon/kNrmComVolume") << 0x41 << 0x41 << 7 << ok;
    QTest::newRow("already found unknown") << QByteArray("kNormalCommon/kNrmComVolume") << -2 << -2 << 7 << ok;
    QTest::newRow("terminator") << QByteArray() << -1 << -1 << 7 << ok;
    // -2 marks a name that was looked up and not found, so that a later call neither tries it nor
    // warns again.
    QTest::newRow("unknown group") << QByteArray("kNoSuchGroup/kNrmComVolume") << -1 << -2 << -1 << failure;
    QTest::newRow("unknown param") << QByteArray("kNormalCommon/kNoSuchParam") << -1 << -2 << -1 << failure;
    // An empty name is unknown and gets reported, whereas an empty address text is rejected in
    // silence.
    QTest::newRow("empty text") << QByteArray("") << -1 << -2 << -1 << failure;
}

void TestNamedAddress::translateResolvesFirstQuery()
{
    QFETCH(QByteArray, name);
    QFETCH(int, element);
    QFETCH(int, resolvedElement);
    QFETCH(int, resolvedParam);
    QFETCH(long, answer);
    // A warning is due only when this call does the lookup; the row that starts out at -2 must
    // stay silent.
    if (resolvedElement == -2 && element == -1)
        expectWarningNaming(QString::fromLatin1(name));

    // The 7 in param tells an untouched field from a written one. The second query could be
    // resolved, so it would show a call that went beyond the first; the null name ends the array.
    TSymbolQuery queries[] = {{name.isNull() ? nullptr : name.constData(), int16_t(element), 7},
                              {"kDrumKey/kDrmKeyWaveNumber", -1, 0},
                              {nullptr, -1, 0}};
    QCOMPARE(TranslateSymbolicNames(queries), answer);
    QCOMPARE(int(queries[0].element), resolvedElement);
    QCOMPARE(int(queries[0].param), resolvedParam);
    // One query per call: the second is left alone, and a repeated call finds the first
    // already answered, so a caller repeating until Ok stops.
    QCOMPARE(int(queries[1].element), -1);
    QCOMPARE(TranslateSymbolicNames(queries), long(KtResult::Ok));
    QCOMPARE(int(queries[0].element), resolvedElement);
    QCOMPARE(int(queries[1].element), -1);
}

void TestNamedAddress::translateNullArrayAnswersOk()
{
    // A null array counts as nothing to resolve, so a caller repeating until Ok stops here too.
    QCOMPARE(TranslateSymbolicNames(nullptr), long(KtResult::Ok));
}

QTEST_APPLESS_MAIN(TestNamedAddress)
#include "tst_namedaddress.moc"
