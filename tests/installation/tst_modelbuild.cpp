// The whole definition set built into the parameter controller, as the console builds it from the
// plug-in bundle, and checked through the model: every compiled-in parameter name finds a
// complete parameter, every style a parameter uses exists, blocks are laid out as their lines
// say and fit a dump, board blocks fit the blocks they stand in for, and the dump template
// leaves room for the byte count and the checksum.

#include "corefoundation.h"
#include "asgnstyle.h"
#include "dispstyle.h"
#include "editorblk.h"
#include "inifilejob.h"
#include "initlink.h"
#include "lookuputility.h"
#include "midiformat.h"
#include "parameternametable.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "utilities.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <array>
#include <cstring>
#include <memory>

namespace {

using Address = std::array<uint8_t, 3>;

constexpr short kType = 0;         // the instrument's parameter address space
constexpr int kMaxDumpBytes = 127; // byte counts go out as plain 7-bit bytes
constexpr int kFirstTableStyle = 100;
constexpr int kFirstBoardStyle = 500;
constexpr int kLastBuiltInAssignStyle = 8;
constexpr int kFirstUserAssignStyle = 100;
constexpr int kMaxValueBytes = 4; // widest value a style converts or shows

// Groups named by element alone repeat over the voice's elements in the address's middle byte:
// four elements of a normal voice, 73 keys of a drum voice.
struct ElementRange {
    int first, last, channels;
};
constexpr ElementRange kElementRanges[] = {{0x41, 0x44, 4}, {0x47, 0x4A, 73}};

QString hex(const Address& a)
{
    return QStringLiteral("%1%2%3")
        .arg(a[0], 2, 16, QLatin1Char('0'))
        .arg(a[1], 2, 16, QLatin1Char('0'))
        .arg(a[2], 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Every address a name stands for; empty for an element the voices do not have.
QList<Address> addressesOf(int16_t block, int16_t param)
{
    const auto p = static_cast<uint8_t>(param);
    if (block > 0xFF)
        return {Address{uint8_t(block >> 8), uint8_t(block & 0xFF), p}};
    QList<Address> out;
    for (const ElementRange& r : kElementRanges)
        if (block >= r.first && block <= r.last)
            for (int ch = 0; ch < r.channels; ++ch)
                out << Address{uint8_t(block), uint8_t(ch), p};
    return out;
}

// The address a link's entry re-initialises for the driving address, byte by byte.
Address dependentOf(const uint8_t* driver, const INITADRS_DATA& entry, int adrLen)
{
    Address target{};
    for (int i = 0; i < adrLen; ++i)
        target[size_t(i)] = (driver[i] & entry.mask[i]) | entry.pattern[i];
    return target;
}

uint32_t bigEndian(const uint8_t* bytes, int size)
{
    uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = v << 8 | bytes[i];
    return v;
}

void toBigEndian(uint32_t v, uint8_t* bytes, int size)
{
    for (int i = size - 1; i >= 0; --i, v >>= 8)
        bytes[i] = v & 0xFF;
}

// A block of the model: a main block (board -1) or a block of board `board`.
struct BlockRef {
    const BLK* block = nullptr;
    int board = -1;
    QString where() const
    {
        return (board < 0 ? QString() : QStringLiteral("board %1 ").arg(board + 1))
               + QString::fromLatin1(block->name);
    }
    QString where(const BLKPRM& p) const
    {
        return where() + QStringLiteral(" parameter at offset %1").arg(p.offset);
    }
};

// Every fault goes to the log; the failure message names the first and the count.
QString failures(const QStringList& list)
{
    for (const QString& fault : list)
        qWarning("%s", qPrintable(fault));
    return list.isEmpty() ? QString()
                          : QStringLiteral("%1 (%2 in all)").arg(list.first()).arg(list.size());
}

} // namespace

class TestModelBuild : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyBoardFileLoads();
    void everyCompiledInNameResolvesToAParameter_data();
    void everyCompiledInNameResolvesToAParameter();
    void everyStyleAParameterUsesExists_data();
    void everyStyleAParameterUsesExists();
    void blocksAreLaidOutAsTheirLinesSay();
    void everyBlockFitsOneDump();
    void boardBlocksFitTheMainBlocksTheyReplace();
    void dumpTemplateLeavesRoomForCountAndChecksum();
    void linkMapsAreKeyedByTheMidiFormInUpperCaseHex();

private:
    // Why the parameter at `address` is not complete for an editor; empty when it is.
    static QString incompleteParameter(CPrmCtrl& c, Address address);
    // Drives every linked parameter of `model` through the values of its link map and drops
    // from `pending` each address that some value makes complete.
    void resolveThroughLinks(CPrmCtrl& model, QMap<Address, QString>& pending) const;
    void readLinkMaps();
    bool displayStyleExists(int style, int board, int size) const;
    QString assignStyleFault(int style, int size) const;
    const PLUGIN_BOARD_DATA* board(int n) const
    {
        return m_controller->PlugInBoardBlk()->GetPlugInBoardData(n);
    }

    std::unique_ptr<CPrmCtrl> m_controller;
    QList<BlockRef> m_blocks;
    QList<QPair<int, int>> m_links; // address list, data map
    QList<QStringList> m_mapKeys;   // keys of each data map, in file order
    CinitLink m_linkReader;         // the model's links, read apart for their address lists
};

void TestModelBuild::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier,
                                     QStringLiteral(KT_BUNDLE_DIR));
    m_controller = std::make_unique<CPrmCtrl>(nullptr);
    QVERIFY2(m_controller->CreatePrmCtrl(0), "the definition set does not build into the model");
    CEditorBlk* store = m_controller->EditorBlk();
    for (int n = 0; n < store->GetBlkCount(); ++n)
        m_blocks << BlockRef{store->GetBlkAt(n), -1};
    for (int b = 0; b < m_controller->GetPlugInBoardNum(); ++b)
        for (const BLK& block : board(b)->blocks)
            m_blocks << BlockRef{&block, b};
    QVERIFY(store->GetBlkCount() > 0);
    readLinkMaps();
    QVERIFY(m_linkReader.MakeList(m_controller->MainDefinitionFile(), m_controller->MidiFormat()));
}

void TestModelBuild::readLinkMaps()
{
    CIniFileJob job(m_controller->MainDefinitionFile());
    int links = 0;
    QVERIFY(job.GetSection("InitLinkList") && job.GetItem("size", links));
    char line[CIniFileJob::kValueSize];
    for (int i = 0; i < links; ++i) {
        QVERIFY(job.GetItem(QByteArray::number(i).constData(), line));
        const int adrsList = job.Get1stNumToken(line, ",\t");
        m_links << qMakePair(adrsList, job.Get2ndNumToken());
    }
    int maps = 0;
    QVERIFY(job.GetSection("InitDataMapList") && job.GetItem("size", maps));
    for (int m = 0; m < maps; ++m) {
        QVERIFY(job.GetSection("InitDataMapList"));
        char name[CIniFileJob::kValueSize];
        QVERIFY(job.GetItem(QByteArray::number(m).constData(), name));
        int count = 0;
        QVERIFY(job.GetSection(name, "InitDataMapList") && job.GetItem("size", count));
        QStringList keys;
        for (int i = 0; i < count; ++i) {
            QVERIFY(job.GetItem(QByteArray::number(i).constData(), line));
            QString key;
            job.Get1stStrToken(line, ",\t", key);
            keys << key;
        }
        m_mapKeys << keys;
    }
}

void TestModelBuild::cleanupTestCase()
{
    m_controller.reset();
    KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier);
}

// A board file that fails to read, or whose block is larger than the one it replaces, is left
// out of the model without an error.
void TestModelBuild::everyBoardFileLoads()
{
    const QDir folder(m_controller->DefinitionFolder() + QStringLiteral("PlugIn"));
    const QStringList files = folder.entryList({QStringLiteral("*.tpm")}, QDir::Files);
    QVERIFY(!files.isEmpty());
    QStringList loaded;
    for (int b = 0; b < m_controller->GetPlugInBoardNum(); ++b)
        loaded << QFileInfo(board(b)->path).fileName();
    QStringList missing;
    for (const QString& file : files)
        if (!loaded.contains(file))
            missing << file;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
}

void TestModelBuild::everyCompiledInNameResolvesToAParameter_data()
{
    QTest::addColumn<bool>("linkFlush");
    QTest::newRow("name table, through the lookup") << false;
    QTest::newRow("link-flush table") << true;
}

void TestModelBuild::everyCompiledInNameResolvesToAParameter()
{
    QFETCH(bool, linkFlush);
    const ParameterNameTable& table =
        linkFlush ? ParameterNameTable::linkFlushTable() : ParameterNameTable::nameTable();
    // Values are written while links are driven, so this test has a model of its own.
    CPrmCtrl model(nullptr);
    QVERIFY(model.CreatePrmCtrl(0));
    NS_LookupUtility::AddRef();
    QStringList faults;
    QMap<Address, QString> pending; // incomplete with the defaults; a link may complete them
    for (const valgroup& group : table.groups()) {
        // A board's own names show only while that board is selected.
        const QByteArray groupName(group.name);
        int selected = -1;
        if (groupName.startsWith("kPluginNativeB")) {
            const QString boardName =
                QStringLiteral("XPB300-B") + QChar::fromLatin1(group.name[14]);
            for (int b = 0; b < model.GetPlugInBoardNum(); ++b)
                if (model.GetPlugInBoardData(b)->name == boardName)
                    selected = b;
            if (selected < 0) {
                faults << QStringLiteral("%1: no board %2").arg(group.name, boardName);
                continue;
            }
        }
        model.SelectPlugInBoard(selected, false);
        for (const valentry* e = group.first; e->name; ++e) {
            NS_LookupUtility::element_s found{e->block, uint8_t(e->param), e->size};
            if (!linkFlush && !NS_LookupUtility::lookup(found, group.name, e->name)) {
                faults << QStringLiteral("%1/%2: no lookup").arg(group.name, e->name);
                continue;
            }
            const QList<Address> addresses = addressesOf(found.block, found.param);
            if (addresses.isEmpty())
                faults << QStringLiteral("%1/%2: element of no voice").arg(group.name, e->name);
            for (const Address& a : addresses) {
                const QString fault = incompleteParameter(model, a);
                if (fault.isEmpty())
                    continue;
                const QString text =
                    QStringLiteral("%1/%2 at %3: %4").arg(group.name, e->name, hex(a), fault);
                if (selected < 0)
                    pending.insert(a, text);
                else
                    faults << text;
            }
        }
    }
    model.SelectPlugInBoard(-1, false);
    NS_LookupUtility::Release();
    resolveThroughLinks(model, pending);
    faults << pending.values();
    QVERIFY2(faults.isEmpty(), qPrintable(failures(faults)));
}

void TestModelBuild::resolveThroughLinks(CPrmCtrl& model, QMap<Address, QString>& pending) const
{
    const int adrLen = model.MidiFormat()->GetAdrLen(kType);
    CEditorBlk* store = model.EditorBlk();
    for (int n = 0; n < store->GetBlkCount() && !pending.isEmpty(); ++n) {
        for (const BLKPRM& p : *store->GetBlkAt(n)->params) {
            if (p.link < 0 || p.link >= m_links.size())
                continue;
            const auto [adrsList, map] = m_links.at(p.link);
            if (map < 0 || map >= m_mapKeys.size())
                continue;
            INITADRS dependents;
            if (!m_linkReader.GetInitAdrs(adrsList, dependents))
                continue;
            Address driver{};
            std::copy_n(p.adrs, adrLen, driver.begin());
            QList<Address> driven;
            for (const INITADRS_DATA& d : *dependents.data) {
                const Address target = dependentOf(driver.data(), d, adrLen);
                if (pending.contains(target))
                    driven << target;
            }
            if (driven.isEmpty())
                continue;
            for (const QString& key : m_mapKeys.at(map)) {
                QByteArray value = QByteArray::fromHex(key.toLatin1());
                if (value.size() != p.size)
                    continue;
                bool linked = false;
                model.SetData(kType, driver.data(), reinterpret_cast<unsigned char*>(value.data()),
                              linked, 1, 0, false, 0);
                for (const Address& a : std::as_const(driven))
                    if (pending.contains(a) && incompleteParameter(model, a).isEmpty())
                        pending.remove(a);
            }
        }
    }
}

QString TestModelBuild::incompleteParameter(CPrmCtrl& c, Address address)
{
    uint8_t* a = address.data();
    PRMINFO info;
    if (!c.GetPrmInfo(kType, a, info))
        return QStringLiteral("no parameter");
    if (info.size == 0 || info.size > kMaxValueBytes || !info.min || !info.max)
        return QStringLiteral("no size or limits");
    if (info.dispStyle == -1)
        return QStringLiteral("hidden (display style -1)");
    unsigned char* def = nullptr;
    unsigned char size = 0;
    if (!c.GetDef(kType, a, def, size) || size != info.size)
        return QStringLiteral("no default");
    // MIDI-form bytes travel as SysEx data; limits and default compare as whole values below.
    for (int i = 0; i < size; ++i)
        if ((def[i] | info.min[i] | info.max[i]) & 0x80)
            return QStringLiteral("a limit or the default is no 7-bit byte");
    std::array<uint8_t, kMaxValueBytes> low{}, high{}, value{};
    if (!c.MidiToDataMin(kType, a, info.min, low.data())
        || !c.MidiToDataMax(kType, a, info.max, high.data())
        || !c.MidiToData(kType, a, def, value.data()))
        return QStringLiteral("assign style %1 does not convert").arg(info.asgnStyle);
    const uint32_t lo = bigEndian(low.data(), size), hi = bigEndian(high.data(), size);
    const uint32_t v = bigEndian(value.data(), size);
    if (lo > hi || v < lo || v > hi)
        return QStringLiteral("default outside the converted limits");
    // The default and both ends of the range must have a text, or they show as hex digits.
    // Tables may leave gaps inside the range where the instrument's values have them.
    if (info.dispStyle == 0)
        return QString();
    char text[CPrmCtrl::kValTextSize];
    for (const uint32_t n : {v, lo, hi}) {
        toBigEndian(n, value.data(), size);
        if (!c.GetValToStr(kType, a, value.data(), text))
            return QStringLiteral("display style %1 has no text for %2").arg(info.dispStyle).arg(n);
    }
    return QString();
}

void TestModelBuild::everyStyleAParameterUsesExists_data()
{
    QTest::addColumn<int>("board"); // -1: the main blocks
    QTest::newRow("main blocks") << -1;
    for (int b = 0; b < m_controller->GetPlugInBoardNum(); ++b)
        QTest::newRow(qPrintable(board(b)->name)) << b;
}

void TestModelBuild::everyStyleAParameterUsesExists()
{
    QFETCH(int, board);
    QStringList faults;
    for (const BlockRef& ref : std::as_const(m_blocks)) {
        if (ref.board != board)
            continue;
        for (const BLKPRM& p : *ref.block->params) {
            for (qsizetype r = 0; r < p.dispStyles->size(); ++r) {
                const QString at = ref.where(p);
                if (!displayStyleExists(p.dispStyles->at(r), board, p.size))
                    faults << at + QStringLiteral(": display style %1").arg(p.dispStyles->at(r));
                const QString assign = assignStyleFault(p.asgnStyles->at(r), p.size);
                if (!assign.isEmpty())
                    faults << at + QStringLiteral(": ") + assign;
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(failures(faults)));
}

// -1 hides a parameter and 0 shows no text; below 100 the built-in styles, from 100 the string
// tables of the main file, from 500 those of the parameter's own board.
bool TestModelBuild::displayStyleExists(int style, int boardNo, int size) const
{
    if (style == -1 || style == 0)
        return true;
    if (style < kFirstTableStyle) {
        const std::array<uint8_t, kMaxValueBytes> zero{};
        QString text;
        return style > 0
               && m_controller->DispStyle()->DispStyleSys(int16_t(style), zero.data(),
                                                          uint8_t(size), text);
    }
    const DSOBJ* table = nullptr;
    if (style < kFirstBoardStyle) {
        table = m_controller->DispStyle()->GetTable(style - kFirstTableStyle);
    } else if (boardNo >= 0) {
        const QList<DSOBJ>& own = board(boardNo)->dispStyles;
        const int j = style - kFirstBoardStyle;
        table = j < own.size() ? &own.at(j) : nullptr;
    }
    return table && table->map && !table->map->isEmpty();
}

// Empty when the assign style exists for a value of `size` bytes.
QString TestModelBuild::assignStyleFault(int style, int size) const
{
    if (style >= 0 && style <= kLastBuiltInAssignStyle)
        return QString();
    const CAsgnStyle* styles = m_controller->AsgnStyle();
    const AS_INFO* info = style >= kFirstUserAssignStyle
                              ? styles->GetAsgnInfo(int(style - kFirstUserAssignStyle))
                              : nullptr;
    const AS_DATA* list = info ? styles->GetAsgnData(info->index) : nullptr;
    if (!list)
        return QStringLiteral("assign style %1 does not exist").arg(style);
    if (list->size != size)
        return QStringLiteral("assign style %1 has %2-byte entries for a %3-byte parameter")
            .arg(style)
            .arg(list->size)
            .arg(size);
    return QString();
}

// The step between instances is the block's line count, the lines are the parameters' bytes,
// and the block holds one step per instance.
void TestModelBuild::blocksAreLaidOutAsTheirLinesSay()
{
    const int adrLen = m_controller->MidiFormat()->GetAdrLen(kType);
    QStringList faults;
    for (const BlockRef& ref : std::as_const(m_blocks)) {
        const BLK& b = *ref.block;
        int bytes = 0;
        for (const BLKPRM& p : *b.params)
            bytes += p.size;
        if (bytes != b.lineCount)
            faults << QStringLiteral("%1: %2 parameter bytes in %3 lines")
                          .arg(ref.where())
                          .arg(bytes)
                          .arg(b.lineCount);
        int instances = 1;
        for (const BLKADRINFO& range : *b.adrsInfo) {
            if (range.step != b.lineCount)
                faults << QStringLiteral("%1: step %2, %3 lines")
                              .arg(ref.where())
                              .arg(range.step)
                              .arg(b.lineCount);
            instances = std::max(instances,
                                 CEditorBlk::GetRepeatCount(range.start, range.end, short(adrLen)));
        }
        if (b.dataSize != b.lineCount * instances)
            faults << QStringLiteral("%1: size %2 for %3 instances of %4 bytes")
                          .arg(ref.where())
                          .arg(b.dataSize)
                          .arg(instances)
                          .arg(b.lineCount);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(failures(faults)));
}

void TestModelBuild::everyBlockFitsOneDump()
{
    QStringList faults;
    for (const BlockRef& ref : std::as_const(m_blocks))
        if (ref.block->dataSize > kMaxDumpBytes)
            faults << QStringLiteral("%1: %2 bytes").arg(ref.where()).arg(ref.block->dataSize);
    QVERIFY2(faults.isEmpty(), qPrintable(failures(faults)));
}

void TestModelBuild::boardBlocksFitTheMainBlocksTheyReplace()
{
    const int adrLen = m_controller->MidiFormat()->GetAdrLen(kType);
    QStringList faults;
    for (const BlockRef& ref : std::as_const(m_blocks)) {
        if (ref.board < 0)
            continue;
        const BLK* main = nullptr;
        for (const BlockRef& candidate : std::as_const(m_blocks))
            if (candidate.board < 0 && std::strcmp(candidate.block->name, ref.block->name) == 0)
                main = candidate.block;
        if (!main) {
            faults << ref.where() + QStringLiteral(": no main block of that name");
            continue;
        }
        // Leaving the board check copies the main block's edit data into the board's block it
        // pairs with: a board's block that pairs with none would show its defaults for every
        // voice, and its dumps would not have the instrument's size.
        BLK paired;
        if (!m_controller->EditorBlk()->GetBlk(*ref.block, paired)
            || paired.editData != main->editData)
            faults << QStringLiteral("%1: %2 bytes and %3 lines pair with no main block (%4, %5)")
                          .arg(ref.where())
                          .arg(ref.block->dataSize)
                          .arg(ref.block->lineCount)
                          .arg(main->dataSize)
                          .arg(main->lineCount);
        if (std::memcmp(ref.block->adrsInfo->first().low, main->adrsInfo->first().low, adrLen) != 0)
            faults << ref.where() + QStringLiteral(": first address differs");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(failures(faults)));
}

// A received dump is compared with the whole template, so the template must end before the byte
// count; the checksum must cover the address, whatever the data length.
void TestModelBuild::dumpTemplateLeavesRoomForCountAndChecksum()
{
    const CMidiFormat* formats = m_controller->MidiFormat();
    QVERIFY(formats->GetMidiTypeSize() > 0);
    QCOMPARE(formats->GetAdrLen(kType), 3);
    for (int type = 0; type < formats->GetMidiTypeSize(); ++type) {
        QVERIFY(formats->GetAdrLen(type) > 0);
        const int dumpFormat = (formats->GetMidiTypeInfo(type) >> 24) & 0xFF;
        const MIDI_FRMT dump = formats->GetMidiFrmtInfo(dumpFormat);
        QVERIFY(dump.format);
        QVERIFY(dump.device_num_pos >= 0 && dump.device_num_pos < dump.formatLen);
        QVERIFY(dump.byte_count_pos >= dump.formatLen);
        QVERIFY(dump.byte_count_pos + 2 <= dump.adrs_pos);
        QVERIFY(dump.checksumStart >= 0);
        QVERIFY(dump.checksumStart <= dump.adrs_pos);
    }
}

// A link's value is looked up as two upper-case hexadecimal digits per MIDI-form byte; a key
// written in any other form is never found. Items re-initialise the dependents in their size.
void TestModelBuild::linkMapsAreKeyedByTheMidiFormInUpperCaseHex()
{
    static const QRegularExpression upperHex(QStringLiteral("^([0-9A-F]{2})+$"));
    const int adrLen = m_controller->MidiFormat()->GetAdrLen(kType);
    QStringList faults;
    for (const BlockRef& ref : std::as_const(m_blocks)) {
        if (ref.board >= 0)
            continue;
        for (const BLKPRM& p : *ref.block->params) {
            if (p.link == -1)
                continue;
            const QString at = ref.where(p);
            if (p.link < 0 || p.link >= m_links.size()) {
                faults << at + QStringLiteral(": link %1 does not exist").arg(p.link);
                continue;
            }
            const auto [adrsList, map] = m_links.at(p.link);
            INITADRS dependents;
            if (map < 0 || map >= m_mapKeys.size()
                || !m_linkReader.GetInitAdrs(adrsList, dependents)) {
                faults << at + QStringLiteral(": link %1 names no map or address list").arg(p.link);
                continue;
            }
            for (const QString& key : m_mapKeys.at(map)) {
                // Keys of the value itself, or of the byte before it and the value's first byte.
                if (!upperHex.match(key).hasMatch()
                    || (key.size() != 2 * p.size && key.size() != 4)) {
                    faults << at + QStringLiteral(": key \"%1\"").arg(key);
                    continue;
                }
                const QByteArray bytes = QByteArray::fromHex(key.toLatin1());
                short set = -1;
                INITDATA data;
                if (!m_linkReader.GetInitDataLinkNum(
                        reinterpret_cast<const uint8_t*>(bytes.constData()), uint8_t(bytes.size()),
                        map, set)
                    || !m_linkReader.GetInitData(set, data)) {
                    faults << at + QStringLiteral(": key \"%1\" selects no set").arg(key);
                    continue;
                }
                if (data.items->size() < dependents.data->size())
                    faults << at
                                  + QStringLiteral(": set %1 is shorter than the address list")
                                        .arg(set);
                for (qsizetype k = 0; k < std::min(data.items->size(), dependents.data->size());
                     ++k) {
                    const INITADRS_DATA& d = dependents.data->at(k);
                    Address target = dependentOf(p.adrs, d, adrLen);
                    PRMINFO info;
                    if (!m_controller->GetPrmInfo(d.midiType, target.data(), info)
                        || info.size != data.items->at(k).size)
                        faults << at
                                      + QStringLiteral(": item %1 of set %2 does not fit %3")
                                            .arg(k)
                                            .arg(set)
                                            .arg(hex(target));
                }
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(failures(faults)));
}

QTEST_GUILESS_MAIN(TestModelBuild)
#include "tst_modelbuild.moc"
