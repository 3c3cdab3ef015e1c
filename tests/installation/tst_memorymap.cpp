// The voice memory, the bulk lists and the library image of the installed definition set, built
// into the parameter controller as the console builds it: the user banks are the categories the
// console and the converters number, every request asks for a voice of its own bank, the dumps
// framed by a header and a footer are the blocks of the bank's voice kind, the edit-buffer
// dumps land in a category that copies into the edit buffer, and the library image places every
// stored voice where the converters expect it.

#include "blkadrs.h"
#include "blkrecords.h"
#include "bulk.h"
#include "corefoundation.h"
#include "definitionlines.h"
#include "editorblk.h"
#include "inifilejob.h"
#include "libraryfile.h"
#include "midiformat.h"
#include "prmctrl.h"
#include "utilities.h"
#include "vcemem.h"

#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

using namespace DefinitionLines;

constexpr short kType = 0; // the instrument's parameter address space
constexpr int kLastBankCategory = 12; // a footer of a higher category copies into the edit buffer
constexpr int kImageSize = 522624;

QByteArray adrsOf(const uint8_t* bytes, int length)
{
    return QByteArray(reinterpret_cast<const char*>(bytes), length);
}

// A header or footer pattern: where start and end differ, the byte runs over the range and,
// at the number position, counts the voice from the start.
struct Pattern {
    QByteArray adrs, start, end;
    int numberPos = 0;
    int category = -1;

    bool matches(const QByteArray& a) const
    {
        for (qsizetype j = 0; j < adrs.size(); ++j) {
            const auto b = uint8_t(a.at(j)), s = uint8_t(start.at(j)), e = uint8_t(end.at(j));
            if (s == e ? b != uint8_t(adrs.at(j)) : (b < s || b > e))
                return false;
        }
        return true;
    }
};

// The (category, voice) the first matching pattern gives; category -1 when none matches.
QPair<int, int> voiceOf(const QList<Pattern>& patterns, const QByteArray& a)
{
    for (const Pattern& p : patterns)
        if (p.matches(a))
            return {p.category, uint8_t(a.at(p.numberPos) - p.start.at(p.numberPos))};
    return {-1, -1};
}

// One request entry: the fixed address and the range of each byte.
struct Request {
    QByteArray adrs, start, end;
    bool framed = false;

    // Every address the request walk asks for: a single address, or for each byte whose range
    // is open, every value of it in the entry's own address.
    QList<QByteArray> addresses() const
    {
        if (start == end) {
            QByteArray a = adrs;
            for (qsizetype i = 0; i < a.size(); ++i)
                a[i] = char(a.at(i) | start.at(i));
            return {a};
        }
        QList<QByteArray> out;
        for (qsizetype p = adrs.size() - 1; p >= 0; --p) {
            for (int v = uint8_t(start.at(p)); start.at(p) != end.at(p) && v <= uint8_t(end.at(p));
                 ++v) {
                QByteArray a = adrs;
                a[p] = char(v);
                out << a;
            }
        }
        return out;
    }
};

QString hex(const QByteArray& a)
{
    return QString::fromLatin1(a.toHex().toUpper());
}

} // namespace

class TestMemoryMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void userBanksAreTheFirstSixCategories_data();
    void userBanksAreTheFirstSixCategories();
    void editableCategoriesComeFirstAndHoldVoices();
    void requestListsAskForEveryVoiceOfTheirBanksOnce_data();
    void requestListsAskForEveryVoiceOfTheirBanksOnce();
    void footersCloseTheVoiceTheirHeaderOpened();
    void noDumpAddressReadsAsHeaderOrFooter();
    void framedDumpsAreTheBlocksOfTheBanksVoiceKind_data();
    void framedDumpsAreTheBlocksOfTheBanksVoiceKind();
    void editBufferDumpsLandInTheMirrorOfTheirKind_data();
    void editBufferDumpsLandInTheMirrorOfTheirKind();
    void libraryImagePlacesEveryStoredVoice_data();
    void libraryImagePlacesEveryStoredVoice();
    void libraryFileBuildsTheImageThatLayoutDescribes_data();
    void libraryFileBuildsTheImageThatLayoutDescribes();

private:
    QList<Pattern> readPatterns(const char* section);
    QList<Request> readRequests(const char* listSection, int list);
    QList<QByteArray> bankBlockList(int bank);
    QList<QByteArray> sendItemBlocks(const char* section);
    QSet<int> sendCategories(int list);
    CVceMem& voices() { return *m_controller->VceMem(); }

    std::unique_ptr<CPrmCtrl> m_controller;
    std::unique_ptr<CIniFileJob> m_job;
    QList<Pattern> m_headers, m_footers;
    int m_adrLen = 0;
};

void TestMemoryMap::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier,
                                     QStringLiteral(KT_BUNDLE_DIR));
    m_controller = std::make_unique<CPrmCtrl>(nullptr);
    QVERIFY2(m_controller->CreatePrmCtrl(0), "the definition set does not build into the model");
    m_adrLen = m_controller->MidiFormat()->GetAdrLen(kType);
    QCOMPARE(m_adrLen, 3);
    m_job = std::make_unique<CIniFileJob>(m_controller->MainDefinitionFile());
    m_headers = readPatterns("header");
    m_footers = readPatterns("hooter");
    QVERIFY(!m_headers.isEmpty());
    QCOMPARE(m_footers.size(), m_headers.size());
}

void TestMemoryMap::cleanupTestCase()
{
    m_job.reset();
    m_controller.reset();
    KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier);
}

QList<Pattern> TestMemoryMap::readPatterns(const char* section)
{
    QList<Pattern> out;
    if (!m_job->GetSection(section))
        return out;
    const int n = number(*m_job, "size");
    for (int i = 0; i < n; ++i) {
        const QList<QByteArray> t = tokens(*m_job, QByteArray::number(i));
        if (t.size() != 6)
            return {};
        out << Pattern{QByteArray::fromHex(t[1]), QByteArray::fromHex(t[2]),
                       QByteArray::fromHex(t[3]), t[4].toInt(), t[5].toInt()};
    }
    return out;
}

// The entries of request list `list` of [bulk_req_list] or [preset_bulk_req_list].
QList<Request> TestMemoryMap::readRequests(const char* listSection, int list)
{
    QList<Request> out;
    if (!m_job->GetSection(listSection))
        return out;
    const QByteArray sub = item(*m_job, QByteArray::number(list));
    if (sub.isEmpty() || !m_job->GetSection(sub.constData(), listSection))
        return out;
    const int n = number(*m_job, "size");
    for (int i = 0; i < n; ++i) {
        const QList<QByteArray> t = tokens(*m_job, QByteArray::number(i));
        if (t.size() != 5)
            return {};
        out << Request{QByteArray::fromHex(t[1]), QByteArray::fromHex(t[2]),
                       QByteArray::fromHex(t[3]), t[4].toInt() != 0};
    }
    return out;
}

QList<QByteArray> TestMemoryMap::bankBlockList(int bank)
{
    QList<QByteArray> out;
    CBlkAdrs* banks = m_controller->BlkAdrs();
    for (int i = 0; i < banks->GetBlkAdrsSize(bank); ++i)
        out << adrsOf(banks->GetVceDataFileBlk(bank, i).adrs, m_adrLen);
    return out;
}

// The block addresses a send item dumps between its header and footer.
QList<QByteArray> TestMemoryMap::sendItemBlocks(const char* section)
{
    QList<QByteArray> out;
    const int n = number(*m_job, "size");
    for (int i = 0; i < n; ++i)
        out << QByteArray::fromHex(tokens(*m_job, QByteArray::number(i)).value(1));
    return out;
}

// The categories of the items of send list `list`, when its name is the name of request list
// `list`; empty otherwise.
QSet<int> TestMemoryMap::sendCategories(int list)
{
    QSet<int> out;
    if (!m_job->GetSection("bulk_out_list"))
        return out;
    const QList<QByteArray> t = tokens(*m_job, QByteArray::number(list));
    if (t.size() < 2 || t.size() != 2 + t[1].toInt()
        || QString::fromLatin1(t[0]) != m_controller->Bulk()->GetBulkReqCategoryName(list))
        return out;
    for (qsizetype i = 2; i < t.size(); ++i) {
        if (!m_job->GetSection("bulk_out_item_list"))
            return {};
        const QByteArray section = item(*m_job, t[i]);
        if (!m_job->GetSection(section.constData(), "bulk_out_item_list"))
            return {};
        out << number(*m_job, "LibCateNo");
    }
    return out;
}

// Categories 0-5 are the banks that the converters, the library image and the recall number:
// two normal banks, the drum bank and three board banks, each requested and sent by the list
// of its own number.
void TestMemoryMap::userBanksAreTheFirstSixCategories_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind"); // voice kind: the template, the bank-block list
    QTest::addColumn<int>("count");
    QTest::newRow("normal 1") << 0 << "Normal User 1" << 0 << 128;
    QTest::newRow("normal 2") << 1 << "Normal User 2" << 0 << 128;
    QTest::newRow("drum") << 2 << "Drum User" << 1 << 32;
    QTest::newRow("board 1") << 3 << "Plug-in User 1" << 2 << 64;
    QTest::newRow("board 2") << 4 << "Plug-in User 2" << 2 << 64;
    QTest::newRow("board 3") << 5 << "Plug-in User 3" << 2 << 64;
}

void TestMemoryMap::userBanksAreTheFirstSixCategories()
{
    QFETCH(int, category);
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(int, count);
    QVERIFY(category < voices().GetCategoryCount());
    const VCEMEM_CATEGORYINFO info = voices().GetVoiceMemCategoryInfo(category);
    QCOMPARE(QString::fromLatin1(info.name), name);
    QCOMPARE(int(info.tmpl), kind);
    QCOMPARE(int(info.voiceCount), count);
    QCOMPARE(int(info.edit), 1);
    QVERIFY(!voices().IsPresetVoiceCategory(short(category)));
    QVERIFY(!voices().GetCategory(category).current);

    CBulk* bulk = m_controller->Bulk();
    QVERIFY(category < bulk->GetBulkReqCategorySize());
    QCOMPARE(bulk->GetBulkReqCategoryName(category), name);
    QCOMPARE(bulk->GetBulkReqTotalNum(short(category)), count);
    QVERIFY(m_job->GetSection("bulk_out_list"));
    // Recall feature n sends with send list n and receives with request list n.
    QCOMPARE(number(*m_job, "size"), bulk->GetBulkReqCategorySize());
    const QList<QByteArray> send = tokens(*m_job, QByteArray::number(category));
    QVERIFY(send.size() >= 3);
    QCOMPARE(QString::fromLatin1(send[0]), name);
}

void TestMemoryMap::editableCategoriesComeFirstAndHoldVoices()
{
    bool pastEditable = false;
    for (int c = 0; c < voices().GetCategoryCount(); ++c) {
        const VCEMEM_CATEGORYINFO info = voices().GetVoiceMemCategoryInfo(c);
        const QByteArray at = QByteArray::number(c) + " " + info.name;
        if (!info.edit) {
            pastEditable = true;
            continue;
        }
        QVERIFY2(!pastEditable, at.constData());
        QVERIFY2(info.voiceCount >= 1, at.constData());
        QVERIFY2(!voices().GetCategory(c).current, at.constData());
        QVERIFY2(!voices().IsPresetVoiceCategory(short(c)), at.constData());
    }
}

// Each request's header comes back with the request's address, and the first header pattern it
// fits names the category and voice that the following dumps are stored into.
void TestMemoryMap::requestListsAskForEveryVoiceOfTheirBanksOnce_data()
{
    QTest::addColumn<bool>("presets");
    QTest::addColumn<int>("list");
    for (int list = 0; list < m_controller->Bulk()->GetBulkReqCategorySize(); ++list)
        QTest::newRow(qPrintable(m_controller->Bulk()->GetBulkReqCategoryName(list))) << false
                                                                                   << list;
    QTest::newRow("preset voices") << true << 0;
}

void TestMemoryMap::requestListsAskForEveryVoiceOfTheirBanksOnce()
{
    QFETCH(bool, presets);
    QFETCH(int, list);
    // A bank list asks for the categories that the send list of its number dumps.
    const QSet<int> banks = presets ? QSet<int>() : sendCategories(list);
    QVERIFY(presets || !banks.isEmpty());
    QSet<QPair<int, int>> expected;
    for (int c = 0; c < voices().GetCategoryCount(); ++c) {
        if (presets ? !voices().IsPresetVoiceCategory(short(c)) : !banks.contains(c))
            continue;
        QVERIFY2(c <= kLastBankCategory, "a bank footer would copy into the edit buffer");
        for (int v = 0; v < voices().GetVoiceMemCategoryInfo(c).voiceCount; ++v)
            expected << qMakePair(c, v);
    }
    QVERIFY(!expected.isEmpty());
    const QList<Request> requests =
        readRequests(presets ? "preset_bulk_req_list" : "bulk_req_list", list);
    QVERIFY(!requests.isEmpty());
    QSet<QPair<int, int>> asked;
    int count = 0;
    for (const Request& r : requests) {
        QVERIFY2(r.framed, "bank dumps come framed by a header and a footer");
        for (const QByteArray& a : r.addresses()) {
            ++count;
            // The interval form replaces the first byte by 0x12, so the instrument must read the
            // request's address back from the other two.
            QCOMPARE(uint8_t(a.at(0)), uint8_t(0x0E));
            const QPair<int, int> voice = voiceOf(m_headers, a);
            QVERIFY2(expected.contains(voice), qPrintable(hex(a)));
            QVERIFY2(!asked.contains(voice), qPrintable(hex(a) + QStringLiteral(" asked twice")));
            asked << voice;
        }
    }
    QCOMPARE(asked, expected);
    CBulk* bulk = m_controller->Bulk();
    QCOMPARE(presets ? bulk->GetPresetVoiceBulkReqTotalNum(short(list))
                     : bulk->GetBulkReqTotalNum(short(list)),
             count);
}

// A footer is accepted only for the category and voice of the header before it.
void TestMemoryMap::footersCloseTheVoiceTheirHeaderOpened()
{
    for (qsizetype i = 0; i < m_headers.size(); ++i) {
        const Pattern& h = m_headers.at(i);
        const Pattern& f = m_footers.at(i);
        const QByteArray at = QByteArray::number(i);
        QCOMPARE(f.category, h.category);
        QCOMPARE(f.numberPos, h.numberPos);
        QCOMPARE(f.start.mid(1), h.start.mid(1));
        QCOMPARE(f.end.mid(1), h.end.mid(1));
        QVERIFY2(f.adrs.at(0) != h.adrs.at(0), at.constData());
        // Every voice the header pattern opens is closed by the same footer pattern, with the
        // same number, and by no earlier one.
        const int n = uint8_t(h.end.at(h.numberPos)) - uint8_t(h.start.at(h.numberPos)) + 1;
        for (int v = 0; v < n; ++v) {
            QByteArray a = h.adrs, b = f.adrs;
            a[h.numberPos] = b[f.numberPos] = char(uint8_t(h.start.at(h.numberPos)) + v);
            QCOMPARE(voiceOf(m_headers, a), qMakePair(h.category, v));
            QCOMPARE(voiceOf(m_footers, b), qMakePair(h.category, v));
            QCOMPARE(voiceOf(m_footers, a).first, -1);
            QCOMPARE(voiceOf(m_headers, b).first, -1);
        }
        QVERIFY(h.category >= 0 && h.category < voices().GetCategoryCount());
        QVERIFY2(n <= voices().GetVoiceMemCategoryInfo(h.category).voiceCount, at.constData());
    }
}

// Inside a framed receive every dump is first tried as a header and a footer; a block address
// that fitted a pattern would be taken for one and never stored.
void TestMemoryMap::noDumpAddressReadsAsHeaderOrFooter()
{
    CEditorBlk* store = m_controller->EditorBlk();
    for (int n = 0; n < store->GetBlkCount(); ++n) {
        const BLK* b = store->GetBlkAt(n);
        for (const BLKADRINFO& range : *b->adrsInfo) {
            QByteArray a = adrsOf(range.low, m_adrLen);
            for (int last = range.low[m_adrLen - 1]; last <= range.high[m_adrLen - 1]; ++last) {
                a[m_adrLen - 1] = char(last);
                QVERIFY2(voiceOf(m_headers, a).first < 0 && voiceOf(m_footers, a).first < 0,
                         qPrintable(QString::fromLatin1(b->name) + QLatin1Char(' ') + hex(a)));
            }
        }
    }
}

// The receive counts the dumps between a header and its footer against the bank-block list of
// the category's voice kind; the voice memory stores them by its own layout, and the send lists
// dump the same blocks.
void TestMemoryMap::framedDumpsAreTheBlocksOfTheBanksVoiceKind_data()
{
    QTest::addColumn<int>("category");
    for (int c = 0; c < voices().GetCategoryCount(); ++c)
        QTest::newRow(voices().GetVoiceMemCategoryInfo(c).name) << c;
}

void TestMemoryMap::framedDumpsAreTheBlocksOfTheBanksVoiceKind()
{
    QFETCH(int, category);
    const VCEMEM_INFO info = voices().GetCategory(category);
    const QList<QByteArray> expected = bankBlockList(info.tmpl);
    QVERIFY(!expected.isEmpty());
    QList<QByteArray> layout;
    for (const VCEMEM_ADRS& b : *info.blocks) {
        QCOMPARE(b.midiType, kType);
        layout << adrsOf(b.adrs, m_adrLen);
    }
    QCOMPARE(layout, expected);
    // Every listed block exists and starts at its listed address.
    for (const QByteArray& a : expected) {
        BLK block;
        QVERIFY2(m_controller->EditorBlk()->GetBlk(kType, reinterpret_cast<const uint8_t*>(a.data()),
                                                   block),
                 qPrintable(hex(a)));
        QCOMPARE(adrsOf(block.adrsInfo->first().low, m_adrLen), a);
    }

    QVERIFY(m_job->GetSection("bulk_out_item_list"));
    const int items = number(*m_job, "size");
    for (int i = 0; i < items; ++i) {
        QVERIFY(m_job->GetSection("bulk_out_item_list"));
        const QByteArray section = item(*m_job, QByteArray::number(i));
        QVERIFY(m_job->GetSection(section.constData(), "bulk_out_item_list"));
        if (number(*m_job, "LibCateNo") != category)
            continue;
        QCOMPARE(number(*m_job, "blkSize"), int(expected.size()));
        const QPair<int, int> first = voiceOf(m_headers, QByteArray::fromHex(tokens(*m_job, "header").value(1)));
        QCOMPARE(first, qMakePair(category, 0));
        QCOMPARE(sendItemBlocks(section.constData()), expected);
    }
}

// The edit-buffer receive asks for 0E 0F 00, 0E 2F 00 and 0E 1F 00 and takes the first that
// answers as edit-buffer kind 0, 1 or 2; its footer copies the voice into the edit buffer, which
// needs a category above the banks, holding one voice of that kind.
void TestMemoryMap::editBufferDumpsLandInTheMirrorOfTheirKind_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("kind");
    QTest::newRow("normal") << QByteArray::fromHex("0E0F00") << 0;
    QTest::newRow("drum") << QByteArray::fromHex("0E2F00") << 1;
    QTest::newRow("board") << QByteArray::fromHex("0E1F00") << 2;
}

void TestMemoryMap::editBufferDumpsLandInTheMirrorOfTheirKind()
{
    QFETCH(QByteArray, address);
    QFETCH(int, kind);
    const auto [category, voice] = voiceOf(m_headers, address);
    QVERIFY(category > kLastBankCategory && category < voices().GetCategoryCount());
    QCOMPARE(voice, 0);
    const VCEMEM_CATEGORYINFO info = voices().GetVoiceMemCategoryInfo(category);
    QCOMPARE(int(info.tmpl), kind);
    QCOMPARE(int(info.voiceCount), 1);
    QCOMPARE(int(info.edit), 0);
    QVERIFY(!voices().IsPresetVoiceCategory(short(category)));
    QByteArray footer = address;
    footer[0] = char(0x0F);
    QCOMPARE(voiceOf(m_footers, footer), qMakePair(category, 0));

    // The edit-buffer send of that kind frames the same blocks with the same header.
    QVERIFY(m_job->GetSection("bulk_out_current_list"));
    const QByteArray section = item(*m_job, QByteArray::number(kind));
    QVERIFY(m_job->GetSection(section.constData(), "bulk_out_current_list"));
    QCOMPARE(hex(QByteArray::fromHex(tokens(*m_job, "header").value(1))), hex(address));
    QCOMPARE(hex(QByteArray::fromHex(tokens(*m_job, "hooter").value(1))), hex(footer));
    QCOMPARE(sendItemBlocks(section.constData()), bankBlockList(kind));
}

// The library image as the converters read and write it: each area's voices at fixed offsets
// and strides, each voice laid out block by block through the model's own blocks, and the
// directory names where the converters put them.
void TestMemoryMap::libraryImagePlacesEveryStoredVoice_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("voicesAt");    // from the start of the image
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("recordSize");
    QTest::addColumn<int>("namesAt");     // from the start of the image
    QTest::addColumn<QList<int>>("marks"); // pairs: bank-block list entry, offset in the record
    const QList<int> normal{1, 82, 5, 312, 9, 471, 13, 630, 17, 789};
    QList<int> drum{1, 82};
    for (int key = 1; key <= 73; ++key)
        drum << 6 + key << 265 + 50 * (key - 1);
    const QList<int> board{1, 82, 7, 246};
    QTest::newRow("normal 1") << 0 << 39712 << 960 << 948 << 608 << normal;
    QTest::newRow("normal 2") << 1 << 39712 + 128 * 960 << 960 << 948 << 608 + 128 * 32 << normal;
    QTest::newRow("drum") << 2 << 286528 << 5072 << 3915 << 8832 << drum;
    QTest::newRow("board 1") << 3 << 455008 << 352 << 349 << 9888 << board;
    QTest::newRow("board 2") << 4 << 477536 << 352 << 349 << 9888 + 64 * 32 << board;
    QTest::newRow("board 3") << 5 << 500064 << 352 << 349 << 9888 + 128 * 32 << board;
}

void TestMemoryMap::libraryImagePlacesEveryStoredVoice()
{
    QFETCH(int, area);
    QFETCH(int, voicesAt);
    QFETCH(int, stride);
    QFETCH(int, recordSize);
    QFETCH(int, namesAt);
    QFETCH(QList<int>, marks);
    CIniFileJob& job = *m_job;
    QVERIFY(job.GetSection("libraryfile_Com"));
    QCOMPARE(number(job, "fileSize"), kImageSize);
    // The container form keeps its own layout, which the converters cannot fill.
    QVERIFY(item(job, "fileFormat").isEmpty());
    const int voices = this->voices().GetVoiceMemCategoryInfo(area).voiceCount;

    QVERIFY(job.GetSection("library_Voice_Data"));
    const QList<QByteArray> line = tokens(job, QByteArray::number(area));
    QCOMPARE(line.size(), 5);
    QCOMPARE(line[1].toInt(), voices);
    QCOMPARE(number(job, "mem_offset") + line[2].toInt(), voicesAt);
    QCOMPARE(line[3].toInt(), stride);
    const int blockList = line[4].toInt();
    QCOMPARE(blockList, int(this->voices().GetVoiceMemCategoryInfo(area).tmpl));
    QVERIFY(voicesAt + voices * stride <= kImageSize);

    // A slot advances by the offset of the parameter at each listed address, then by the
    // block's size; the walk ends at an address without block.
    QList<int> starts;
    int position = 0;
    for (const QByteArray& a : bankBlockList(blockList)) {
        BLK block;
        BLKPRM param;
        QVERIFY2(m_controller->EditorBlk()->GetBlkPrm(kType, reinterpret_cast<const uint8_t*>(a.data()),
                                                      block, param),
                 qPrintable(hex(a)));
        position += param.offset;
        starts << position;
        position += block.dataSize;
    }
    QCOMPARE(position, recordSize);
    QVERIFY(recordSize <= stride);
    for (qsizetype i = 0; i + 1 < marks.size(); i += 2)
        QCOMPARE(starts.value(marks[i], -1), marks[i + 1]);

    QVERIFY(job.GetSection("libraryfile_Directory"));
    const int directory = number(job, "mem_offset");
    const int nameSize = number(job, "directorySize");
    QCOMPARE(nameSize, 32);
    bool listed = false;
    for (int e = 0; e < number(job, "size"); ++e) {
        const QList<QByteArray> entry = tokens(job, QByteArray::number(e));
        if (entry.size() != 3 || entry[0].toInt() != area)
            continue;
        QVERIFY(!listed);
        listed = true;
        QCOMPARE(entry[1].toInt(), voices);
        QCOMPARE(directory + entry[2].toInt(), namesAt);
    }
    QVERIFY(listed);
    // The names end before the first voice area.
    QVERIFY(namesAt + voices * nameSize <= 39712);
    QVERIFY(this->voices().GetCategory(area).nameLength <= nameSize);
}

// The library file object reads the same layout: its image holds each stored voice, byte for
// byte, at the slot the converters use, and its name where the converters read it.
void TestMemoryMap::libraryFileBuildsTheImageThatLayoutDescribes_data()
{
    libraryImagePlacesEveryStoredVoice_data();
}

void TestMemoryMap::libraryFileBuildsTheImageThatLayoutDescribes()
{
    QFETCH(int, area);
    QFETCH(int, voicesAt);
    QFETCH(int, stride);
    QFETCH(int, recordSize);
    QFETCH(int, namesAt);
    CLibraryFile file(m_controller.get(), QString());
    QVERIFY(!file.IsQZBKFormat());
    QCOMPARE(file.GetFileSize(), uint32_t(kImageSize));
    QVERIFY(file.NewTempBuff());
    const int voices = this->voices().GetVoiceMemCategoryInfo(area).voiceCount;
    int blockList = -1;
    // Offsets are measured from the first voice of area 0, which the layout fixes too.
    const unsigned char* origin = file.GetVoiceAddress(0, 0, blockList);
    QVERIFY(origin);
    const auto offsetOf = [origin](const unsigned char* p) { return int(p - origin) + 39712; };
    for (const int slot : {0, voices - 1}) {
        const unsigned char* at = file.GetVoiceAddress(short(area), short(slot), blockList);
        QVERIFY(at);
        QCOMPARE(offsetOf(at), voicesAt + slot * stride);
        QCOMPARE(blockList, int(this->voices().GetVoiceMemCategoryInfo(area).tmpl));
        // A voice of its own, so that a misplaced copy shows.
        int size = 0;
        uint8_t* stored = m_controller->GetVoiceMem(short(area), short(slot), &size);
        QVERIFY(stored);
        QCOMPARE(size, recordSize);
        for (int i = 0; i < size; ++i)
            stored[i] = uint8_t((i * 7 + slot + area) & 0x7F);
        file.CopyLibraryToVoiceData(short(area), short(slot), short(area), short(slot));
        QVERIFY(std::equal(stored, stored + size, at));
    }
    file.SetVoiceDirectory();
    _DIRCTORY_INFO entry;
    unsigned char* names = nullptr;
    QVERIFY(file.GetDirBankData(short(area), entry, names) && names);
    QCOMPARE(offsetOf(names), namesAt);
    QCOMPARE(file.GetDirectorySize(short(area)), voices);
    file.DelTempBuff();
}

QTEST_GUILESS_MAIN(TestMemoryMap)
#include "tst_memorymap.moc"
