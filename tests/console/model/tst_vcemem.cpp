// Voice memory: categories from the definition file, stored voices and the edit buffer, positions
// inside stored voices, names, moves, the edit-buffer cache and the preset-voice cache file.

#include "blockmodel.h"
#include "deffixture.h"
#include "blkadrs.h"
#include "hdr.h"
#include "installedmodel.h"
#include "pluginboardblk.h"
#include "vcemem.h"

#include <QDataStream>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Categories and blocks of data/vcemem/vcemem.tpm.
enum { kUser, kPreset, kCurrent };
// Positions in the block store, in file order. A user voice is the first three blocks laid end to
// end and a preset voice the first two; the mirror belongs to neither and is reached only through
// its duplicate entry.
enum { kNameBlk, kCommonBlk, kElementBlk, kMirrorBlk };
// The sum follows the layout: name at offset 0, common block at 10, element block at 14 with four
// instances of four bytes. The offsets 10 and 14 in the tests below come from here.
constexpr int kUserSize = 10 + 4 + 16;
constexpr int kPresetSize = 10 + 4;
constexpr int kUserVoices = 5;
constexpr int kPresetVoices = 128;

const char* const kFixture = "vcemem/vcemem.tpm";

// A block model with its voice memory attached. build() has to succeed before the other helpers
// are used, because they read blocks and voice images that only exist afterwards. The reading
// helpers return deep copies, so a snapshot taken before an operation keeps its bytes.
struct VoiceModel : BlockModel {
    CVceMem& mem() { return *ctrl.VceMem(); }
    // The order matters: load() fills the block store from the definition, InitSet() hands that
    // store and the MIDI format to the voice memory, and only then can MakeList() match the
    // category layouts of the same file against the blocks.
    bool build(const QString& path)
    {
        if (!load(path))
            return false;
        mem().InitSet(&blocks(), ctrl.MidiFormat(), &ctrl);
        return mem().MakeList(path);
    }
    QByteArray edit(int block)
    {
        const BLK* b = blocks().GetBlkAt(block);
        return QByteArray(reinterpret_cast<const char*>(b->editData), b->dataSize);
    }
    // Copies the block's dataSize bytes whatever the length of the array, so the caller must pass
    // at least that many.
    void setEdit(int block, const QByteArray& bytes)
    {
        BLK* b = blocks().GetBlkAt(block);
        std::memcpy(b->editData, bytes.constData(), static_cast<size_t>(b->dataSize));
    }
    // Gives an empty array when the category holds no image for that voice, as with kCurrent,
    // where GetVoiceMem() still reports a size.
    QByteArray voice(int category, int number)
    {
        int size = 0;
        const uint8_t* image = mem().GetVoiceMem(category, number, &size);
        return image ? QByteArray(reinterpret_cast<const char*>(image), size) : QByteArray();
    }
    // Writes straight into the stored image. A size mismatch fails the test and leaves this helper
    // before the copy, but the calling test function goes on. The category must have stored
    // voices.
    void setVoice(int category, int number, const QByteArray& bytes)
    {
        int size = 0;
        uint8_t* image = mem().GetVoiceMem(category, number, &size);
        QCOMPARE(bytes.size(), size);
        std::memcpy(image, bytes.constData(), static_cast<size_t>(size));
    }
    // A voice image whose bytes count up from `seed`.
    static QByteArray pattern(int size, int seed)
    {
        QByteArray bytes(size, '\0');
        // The cast keeps the low eight bits, so large seeds wrap: seed 381 starts at 125, or 0x7D.
        // Patterns therefore differ only if their seeds differ modulo 256.
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(seed + i);
        return bytes;
    }
};

QByteArray adrs(const char* hex)
{
    return hexBytes(hex);
}

// The lookups take non-const address pointers, and CheckDuplicateAdrs() writes through them.
// data() detaches the array first, so such a write changes this array alone. The pointer lasts
// only while the array lives and is not resized.
uint8_t* u8(QByteArray& bytes)
{
    return reinterpret_cast<uint8_t*>(bytes.data());
}

} // namespace

// Each test builds its own model or controller, so voices changed by one never reach another. Most
// work on the small fixture, whose sizes are fixed by the constants above; malformed input is made
// by replacing text in a copy of it, and the cases that need boards or a cache folder set up an
// Installation.
class TestVceMem : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the first test, so standard locations already point to the test
    // folders when a model asks for them, and the user's own settings and data stay untouched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void readsCategoriesFromDefinition();
    void storedVoicesStartAsEditBufferAndSeedInitVoices();
    void rejectsMalformedDefinition_data();
    void rejectsMalformedDefinition();
    void buildsWithoutOptionalParts_data();
    void buildsWithoutOptionalParts();
    void buildsRealDefinitionSet();

    void copiesVoiceIntoEditBufferAndBack();
    void currentCategoryHasLayoutButNoVoices();
    void tempBufferNeedsTheVoiceSize();
    void locatesParameterInsideStoredVoice_data();
    void locatesParameterInsideStoredVoice();
    void findsDuplicatedBlockThroughSecondAddress();
    void storesReceivedBlockOnlyWhenDumpCoversIt();

    void voiceNamesAreCutPaddedAndTerminated();
    void findsNamesWithoutRegardToCase();
    void makesClashingNamesUnique();
    void movesRunOfVoices_data();
    void movesRunOfVoices();

    void editBufferCacheRestoresOnlyMatchingSize();
    void memoryLimitSumsTheSizeParameter();

    void presetCacheRoundTrip();
    void presetCacheWithoutPresetCategoriesIsEmpty();
    void rejectsDamagedPresetCache_data();
    void rejectsDamagedPresetCache();
    void controllerLoadsAndStoresPresetCache();
    void editBufferCacheCarriesBoardBlocks();
};

void TestVceMem::readsCategoriesFromDefinition()
{
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    CVceMem& mem = m.mem();
    QCOMPARE(mem.GetCategoryCount(), 3);

    struct Expect {
        const char* name;
        int tmpl, voices, size;
        bool edit, preset, memoryCheck;
    };
    // The edit buffer counts one voice and has the full user size, yet no stored image. The preset
    // category is not editable, which is why it gets no init voice later on.
    const Expect expect[] = {
        {"Normal User", 0, kUserVoices, kUserSize, true, true, true},
        {"Normal Preset", 0, kPresetVoices, kPresetSize, false, true, false},
        {"Edit Buffer", 1, 1, kUserSize, false, false, false},
    };
    for (int c = 0; c < 3; ++c) {
        const VCEMEM_CATEGORYINFO info = mem.GetVoiceMemCategoryInfo(c);
        QCOMPARE(QByteArray(info.name), QByteArray(expect[c].name));
        QCOMPARE(int(info.tmpl), expect[c].tmpl);
        QCOMPARE(int(info.voiceCount), expect[c].voices);
        QCOMPARE(bool(info.edit), expect[c].edit);
        QCOMPARE(int(info.nameLength), 10);
        QCOMPARE(mem.IsPresetVoiceCategory(c), expect[c].preset);
        QCOMPARE(mem.IsMemoryCheck(c), expect[c].memoryCheck);
        // Starting at -1 makes the comparison fail if the call leaves the output alone. The size
        // is expected even for the edit buffer, where the returned pointer is null.
        int size = -1;
        mem.GetVoiceMem(c, 0, &size);
        QCOMPARE(size, expect[c].size);
    }
    // Two of these values steer later tests: voice 3 is the source when the init voice is
    // refreshed, and 8 is the length an init voice's name is cut to.
    const VCEMEM_INFO user = mem.GetCategory(kUser);
    QCOMPARE(user.cateToken3, uint8_t(2));
    QCOMPARE(user.cateToken4, int16_t(7));
    QCOMPARE(user.voice_def_no, int16_t(3));
    QCOMPARE(user.voice_name_def_len, int16_t(8));
    QVERIFY(!user.name_duplicate);
    // The number 4 belongs to the user category. The result -1 stands both for the preset
    // category, which has no list, and for index 3, one past the last category.
    QCOMPARE(mem.GetBulkOutListNo(kUser), 4);
    QCOMPARE(mem.GetBulkOutListNo(kPreset), -1);
    QCOMPARE(mem.GetBulkOutListNo(3), -1);
    QVERIFY(mem.GetCategory(kPreset).name_duplicate);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(mem.GetVoiceCateAdrs(kUser)), 3),
             adrs("40700C"));
    QCOMPARE(mem.GetVoiceCateAdrs(3), nullptr);
    QCOMPARE(mem.GetMemoryCateMaxSize(kUser), 200);
    QCOMPARE(mem.GetMemoryCateMaxSize(kPreset), 0);

    QCOMPARE(mem.GetVoiceMemTemplateSize(), 2);
    QCOMPARE(mem.GetVoiceMemTemplateName(1), QStringLiteral("Tpl1"));
    QVERIFY(mem.GetVoiceMemTemplateName(2).isEmpty());
    // The template line is "0=0,400000,400001,400002,400003,5": after the MIDI type come four
    // addresses and a step, so adrs4 is 40 00 03 and step is 5.
    const PARAM_INFO* tpl = mem.GetWriteParamInfo(0);
    QVERIFY(tpl);
    QCOMPARE(tpl->lines.size(), 1);
    QCOMPARE(tpl->lines.at(0).step, 5);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(tpl->lines.at(0).adrs4), 3),
             adrs("400003"));
    // A template whose sub-section is missing is kept as null.
    QCOMPARE(mem.GetWriteParamInfo(1), nullptr);
    QCOMPARE(mem.GetWriteParamInfo(2), nullptr);
}

void TestVceMem::storedVoicesStartAsEditBufferAndSeedInitVoices()
{
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    // Joining the blocks in layout order rebuilds the image a stored voice must have: bytes 0 to 9
    // are the name, 10 to 13 the common block and 14 to 29 the elements.
    const QByteArray userImage = m.edit(kNameBlk) + m.edit(kCommonBlk) + m.edit(kElementBlk);
    for (int v = 0; v < kUserVoices; ++v)
        QCOMPARE(m.voice(kUser, v), userImage);
    QCOMPARE(m.voice(kPreset, kPresetVoices - 1), m.edit(kNameBlk) + m.edit(kCommonBlk));
    QCOMPARE(m.mem().GetVoiceName(kUser, 0), QStringLiteral("ABC"));

    // Only editable categories get an init voice.
    const uint8_t* init = m.mem().GetInitVoiceData(kUser);
    QVERIFY(init);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(init), kUserSize), userImage);
    QCOMPARE(m.mem().GetInitVoiceData(kPreset), nullptr);

    // A refresh copies voice "voice_def_no" (3) over the init voice.
    m.setVoice(kUser, 3, VoiceModel::pattern(kUserSize, 7));
    m.mem().SetInitVoiceData(true);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(m.mem().GetInitVoiceData(kUser)), kUserSize),
             VoiceModel::pattern(kUserSize, 7));
}

void TestVceMem::rejectsMalformedDefinition_data()
{
    // Each row replaces one piece of text in the fixture, so exactly one rule is broken at a time.
    // An empty replacement removes the line together with its line end.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::newRow("missing voice count") << QByteArray("voice_num=5\r\n") << QByteArray();
    QTest::newRow("missing edit flag") << QByteArray("edit=1\r\n") << QByteArray();
    QTest::newRow("block line missing")
        << QByteArray("2=0,410000\r\n") << QByteArray();
    QTest::newRow("block address too short")
        << QByteArray("2=0,410000") << QByteArray("2=0,4100");
    QTest::newRow("block line of unknown MIDI type")
        << QByteArray("2=0,410000") << QByteArray("2=9,410000");
    // Type 1 with the one-byte address 07 is well formed by itself. It is refused because the
    // layout needs the three-byte form the blocks use, unlike the row before, where type 9 does
    // not exist.
    QTest::newRow("block line of another address length")
        << QByteArray("2=0,410000") << QByteArray("2=1,07");
    QTest::newRow("name address of another address length")
        << QByteArray("voice_name_adrs=0,407000,10,0") << QByteArray("voice_name_adrs=1,07,10,0");
    QTest::newRow("category address short")
        << QByteArray("voice_cate_adrs=0,40700C") << QByteArray("voice_cate_adrs=0,40");
    QTest::newRow("bad memory address")
        << QByteArray("MemoryAddress=0,400000") << QByteArray("MemoryAddress=0,4");
    // The list announces four categories but has keys for three, so reading the fourth must fail
    // the whole definition instead of shortening the list.
    QTest::newRow("category list longer than its keys")
        << QByteArray("[voice_memory_category]\r\nsize=3")
        << QByteArray("[voice_memory_category]\r\nsize=4");
    QTest::newRow("bad duplicate address")
        << QByteArray("0=0,420000,400000") << QByteArray("0=0,420000,40");
    QTest::newRow("no template list")
        << QByteArray("[voice_memory_template]") << QByteArray("[other_template]");
    // This line loses its fourth address and its step. A broken template line is an error, whereas
    // a template whose sub-section is absent is accepted and kept as null.
    QTest::newRow("template line short")
        << QByteArray("0=0,400000,400001,400002,400003,5")
        << QByteArray("0=0,400000,400001,400002");
}

void TestVceMem::rejectsMalformedDefinition()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QTemporaryDir dir;
    VoiceModel m;
    const QString path = DefFixture::variant(dir, kFixture, {from}, {to});
    // The steps of build() are run one by one here. load() must still accept the changed file,
    // which pins the refusal on MakeList(); a plain check that build() fails could not tell the
    // two apart.
    QVERIFY(m.load(path));
    m.mem().InitSet(&m.blocks(), m.ctrl.MidiFormat(), &m.ctrl);
    QVERIFY(!m.mem().MakeList(path));
}

void TestVceMem::buildsWithoutOptionalParts_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("duplicateTarget"); // where GetData finds 420000 in a user voice; -1 none
    QTest::newRow("as given") << QByteArray() << QByteArray() << 10;
    // Renaming the section hides it from the reader without touching its lines. Address 420000
    // then leads nowhere, while in the other rows it leads to the common block at offset 10.
    QTest::newRow("no duplicated blocks")
        << QByteArray("[duplicate_blk]") << QByteArray("[no_duplicate_blk]") << -1;
    QTest::newRow("no optional category keys")
        << QByteArray("name_duplicate=0\r\nvoice_def_no=3\r\nvoice_name_def_len=8\r\n")
        << QByteArray() << 10;
}

void TestVceMem::buildsWithoutOptionalParts()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, duplicateTarget);
    QTemporaryDir dir;
    // An empty search text marks the row that uses the fixture as it is, so no variant is written
    // for it.
    const QString path = from.isEmpty() ? DefFixture::path(kFixture)
                                        : DefFixture::variant(dir, kFixture, {from}, {to});
    VoiceModel m;
    QVERIFY(m.build(path));
    QCOMPARE(m.mem().GetCategoryCount(), 3);
    QByteArray mirror = adrs("420000");
    uint8_t* position = nullptr;
    uint8_t size = 0;
    short instance = 0;
    // The flag true lets the lookup use the duplicate entries, and 3 is the number of address
    // bytes compared. With the entry 420000,400000 the mirror's address resolves to the common
    // block.
    const bool found =
        m.mem().GetData(kUser, 0, u8(mirror), position, size, instance, true, 3);
    QCOMPARE(found, duplicateTarget >= 0);
    if (found)
        QCOMPARE(position - m.mem().GetVoiceMem(kUser, 0, nullptr), duplicateTarget);
}

void TestVceMem::buildsRealDefinitionSet()
{
    // KT_DEFINITION_DIR is a string literal supplied by the build and joined to the file name by
    // the compiler, so it must end in a path separator.
    const QString path = QStringLiteral(KT_DEFINITION_DIR "VEKT5_7.tpm");
    VoiceModel m;
    QVERIFY(m.build(path));
    QCOMPARE(m.mem().GetCategoryCount(), 16);
    for (int c = 0; c < m.mem().GetCategoryCount(); ++c) {
        int size = 0;
        m.mem().GetVoiceMem(c, 0, &size);
        QVERIFY2(size > 0, qPrintable(QString::number(c)));
        QVERIFY(m.mem().GetVoiceMemCategoryInfo(c).name[0] != '\0');
        // Every layout line names a block of the store.
        for (const VCEMEM_ADRS& entry : *m.mem().GetCategory(c).blocks)
            QVERIFY2(entry.size > 0, qPrintable(QStringLiteral("category %1").arg(c)));
    }
    QCOMPARE(QByteArray(m.mem().GetVoiceMemCategoryInfo(0).name), QByteArray("Normal User 1"));
    // The last voice of every category holds a name that can be written and read back.
    for (int c = 0; c < m.mem().GetCategoryCount(); ++c) {
        // Voices count from 0. Using the last one checks that the name position is right at the
        // far end of each category's memory, where a wrong voice size would add up to the largest
        // error.
        const short last = static_cast<short>(m.mem().GetVoiceMemCategoryInfo(c).voiceCount - 1);
        m.mem().SetVoiceName(c, last, QStringLiteral("Last"));
        QCOMPARE(m.mem().GetVoiceName(c, last), QStringLiteral("Last"));
    }
}

void TestVceMem::copiesVoiceIntoEditBufferAndBack()
{
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    // Thirty bytes from 0x10 end at 0x2D, while the second image runs from 0x40 to 0x5D. No value
    // occurs in both, so bytes left over from the first copy would show.
    const QByteArray image = VoiceModel::pattern(kUserSize, 0x10);
    m.setVoice(kUser, 2, image);
    const QByteArray defaults = QByteArray(reinterpret_cast<const char*>(
                                               m.blocks().GetBlkAt(kCommonBlk)->defData), 4);

    // With false only the edit data changes and the defaults stay as they were. The call with true
    // further down also writes the voice to defData and secondData.
    QVERIFY(m.mem().CopyToEditBuff(kUser, 2, false));
    QCOMPARE(m.edit(kNameBlk) + m.edit(kCommonBlk) + m.edit(kElementBlk), image);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(m.blocks().GetBlkAt(kCommonBlk)->defData), 4),
             defaults);
    // The mirror block follows the block it duplicates.
    QCOMPARE(m.edit(kMirrorBlk), m.edit(kCommonBlk));

    const QByteArray other = VoiceModel::pattern(kUserSize, 0x40);
    m.setVoice(kUser, 3, other);
    QVERIFY(m.mem().CopyToEditBuff(kUser, 3, true));
    const BLK* element = m.blocks().GetBlkAt(kElementBlk);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(element->defData), 16), other.right(16));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(element->secondData), 16), other.right(16));

    // The edit buffer still holds voice 3 at this point, so storing it into voice 0 must produce
    // that same image.
    QVERIFY(m.mem().CopyFromEditBuff(kUser, 0));
    QCOMPARE(m.voice(kUser, 0), other);
    // Voice 5 is one past the last voice and category 3 one past the last category; both are
    // refused by return value.
    QVERIFY(!m.mem().CopyToEditBuff(kUser, kUserVoices, false));
    QVERIFY(!m.mem().CopyFromEditBuff(3, 0));
}

void TestVceMem::currentCategoryHasLayoutButNoVoices()
{
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    CVceMem& mem = m.mem();
    int size = 0;
    // The size comes from the layout, not from stored memory, so it is filled in although the
    // pointer is null. Callers must check the pointer and not the size.
    QCOMPARE(mem.GetVoiceMem(kCurrent, 0, &size), nullptr);
    QCOMPARE(size, kUserSize);
    QVERIFY(!mem.CopyToEditBuff(kCurrent, 0, false));
    QVERIFY(!mem.CopyFromEditBuff(kCurrent, 0));
    QByteArray image = VoiceModel::pattern(kUserSize, 1);
    // Refused although the image has exactly the right 30 bytes. Reading in the other direction
    // with CopyTempBuff() works, since that needs only the layout and the edit blocks.
    QVERIFY(!mem.CopyToTempBuff(kCurrent, &image));
    QByteArray out;
    QVERIFY(mem.CopyTempBuff(kCurrent, &out));
    QCOMPARE(out, m.edit(kNameBlk) + m.edit(kCommonBlk) + m.edit(kElementBlk));
    QVERIFY(mem.GetVoiceName(kCurrent, 0).isEmpty());
}

void TestVceMem::tempBufferNeedsTheVoiceSize()
{
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    const QByteArray before = m.edit(kCommonBlk);
    // One byte short, 13 instead of 14. The refusal must come before any block is written, which
    // the unchanged common block confirms.
    QByteArray shortImage = VoiceModel::pattern(kPresetSize - 1, 3);
    QVERIFY(!m.mem().CopyToTempBuff(kPreset, &shortImage));
    QCOMPARE(m.edit(kCommonBlk), before);
    QByteArray image = VoiceModel::pattern(kPresetSize, 3);
    QVERIFY(m.mem().CopyToTempBuff(kPreset, &image));
    QCOMPARE(m.edit(kNameBlk) + m.edit(kCommonBlk), image);
    QVERIFY(!m.mem().CopyTempBuff(3, &image));
}

void TestVceMem::locatesParameterInsideStoredVoice_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("repeat");     // -1: from the address
    QTest::addColumn<int>("voice");
    QTest::addColumn<int>("offset");     // -1: not found
    QTest::addColumn<int>("instanceSize");
    QTest::addColumn<int>("size");
    QTest::newRow("name start") << adrs("407000") << -1 << 0 << 0 << 10 << 1;
    // Address 400001 is the second byte of the common block, so the offset is 10 + 1 = 11. The
    // instance is the whole four-byte block, the parameter two bytes of it.
    QTest::newRow("two-byte parameter") << adrs("400001") << -1 << 1 << 11 << 4 << 2;
    // The middle address byte selects the instance: 41 02 01 is byte 1 of instance 2, at 14 + 2 *
    // 4 + 1 = 23.
    QTest::newRow("element instance 2") << adrs("410201") << -1 << 4 << 14 + 2 * 4 + 1 << 4 << 1;
    // A given repeat supplies the instance in place of the address. Repeat 3 with byte 3 lands on
    // 14 + 12 + 3 = 29, the last byte of the voice, so the next row with repeat 4 is the first
    // that must fail.
    QTest::newRow("repeat given") << adrs("410003") << 3 << 0 << 14 + 3 * 4 + 3 << 4 << 1;
    QTest::newRow("repeat past the block") << adrs("410003") << 4 << 0 << -1 << 0 << 0;
    QTest::newRow("instance past the range") << adrs("410400") << -1 << 0 << -1 << 0 << 0;
    // The mirror has a valid address but no place in the voice layout. GetAdrsPos() does not
    // follow duplicate entries; GetData() does when asked to.
    QTest::newRow("block outside the layout") << adrs("420000") << -1 << 0 << -1 << 0 << 0;
    QTest::newRow("voice past the end") << adrs("400000") << -1 << kUserVoices << -1 << 0 << 0;
}

void TestVceMem::locatesParameterInsideStoredVoice()
{
    QFETCH(QByteArray, address);
    QFETCH(int, repeat);
    QFETCH(int, voice);
    QFETCH(int, offset);
    QFETCH(int, instanceSize);
    QFETCH(int, size);
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    uint8_t* position = nullptr;
    short instance = 0;
    uint8_t bytes = 0;
    // A negative repeat selects the overload that takes the instance from the address itself.
    const bool found = repeat < 0
        ? m.mem().GetAdrsPos(kUser, voice, u8(address), position, instance, bytes)
        : m.mem().GetAdrsPos(kUser, voice, u8(address), repeat, position, instance, bytes);
    QCOMPARE(found, offset >= 0);
    // Nothing is checked in the outputs after a failed lookup, so the zeros in those rows are mere
    // fillers.
    if (!found)
        return;
    QCOMPARE(position - m.mem().GetVoiceMem(kUser, voice, nullptr), offset);
    QCOMPARE(int(instance), instanceSize);
    QCOMPARE(int(bytes), size);
}

void TestVceMem::findsDuplicatedBlockThroughSecondAddress()
{
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    QByteArray mirror = adrs("420003");
    uint8_t* position = nullptr;
    uint8_t size = 0;
    short instance = 0;
    // Without duplicates the mirror is not part of the voice.
    QVERIFY(!m.mem().GetData(kUser, 0, u8(mirror), position, size, instance, false, 3));
    // The entry's second address (the common block's start) is looked up.
    QVERIFY(m.mem().GetData(kUser, 0, u8(mirror), position, size, instance, true, 2));
    // The result is 10 and not 13: comparing two bytes matches 42 00, and the last byte 03 of the
    // given address is not added to the position.
    QCOMPARE(position - m.mem().GetVoiceMem(kUser, 0, nullptr), 10);
    QByteArray other = adrs("430000");
    QVERIFY(!m.mem().GetData(kUser, 0, u8(other), position, size, instance, true, 3));

    // Address mapping both ways, limited to the compared bytes.
    QByteArray address = adrs("400000");
    // The address is rewritten in place. True turns the common block's address into the mirror's
    // and false turns it back; with 1 as first argument no mapping applies and the bytes stay.
    m.mem().CheckDuplicateAdrs(0, u8(address), 3, true);
    QCOMPARE(address, adrs("420000"));
    m.mem().CheckDuplicateAdrs(0, u8(address), 3, false);
    QCOMPARE(address, adrs("400000"));
    m.mem().CheckDuplicateAdrs(1, u8(address), 3, true);
    QCOMPARE(address, adrs("400000"));
}

void TestVceMem::storesReceivedBlockOnlyWhenDumpCoversIt()
{
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    QByteArray element1 = adrs("410100");
    const QByteArray dump = hexBytes("11 22 33 44");
    const QByteArray before = m.voice(kUser, 1);

    bool changed = false;
    // An element instance takes four bytes and only three are announced, so the call fails and the
    // voice keeps all its bytes rather than taking a partial instance.
    QVERIFY(!m.mem().SetBulk(kUser, 1, u8(element1), uc(dump), 3, changed));
    QCOMPARE(m.voice(kUser, 1), before);

    QVERIFY(m.mem().SetBulk(kUser, 1, u8(element1), uc(dump), 4, changed));
    QVERIFY(changed);
    QByteArray expected = before;
    // Address 410100 is element instance 1, which starts at 14 + 4 = 18. The dump must replace
    // bytes 18 to 21 and nothing else.
    expected.replace(14 + 4, 4, dump);
    QCOMPARE(m.voice(kUser, 1), expected);
    // The return value tells that the block was accepted, and the flag whether any byte differed.
    // Sending the same dump twice therefore gives true with the flag cleared.
    QVERIFY(m.mem().SetBulk(kUser, 1, u8(element1), uc(dump), 4, changed));
    QVERIFY(!changed);

    QByteArray outside = adrs("420000");
    QVERIFY(!m.mem().SetBulk(kUser, 1, u8(outside), uc(dump), 4, changed));
    QVERIFY(!m.mem().SetBulk(kCurrent, 0, u8(element1), uc(dump), 4, changed));
}

void TestVceMem::voiceNamesAreCutPaddedAndTerminated()
{
    struct Case {
        const char* name;
        const char* stored; // the ten name bytes afterwards
        const char* read;
    };
    // The terminator is a blank here, so a short name ends in blanks and reads back trimmed.
    const Case cases[] = {
        {"Piano", "Piano     ", "Piano"},
        {"Grand Piano X", "Grand Pian", "Grand Pian"},
        {"Pad   ", "Pad       ", "Pad"},
        {"", "          ", ""},
    };
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    for (const Case& c : cases) {
        // All cases write to the same voice, so a short name must also clear what the longer one
        // before it left: "Pad" follows "Grand Pian" and may not keep its tail.
        m.mem().SetVoiceName(kUser, 1, QString::fromLatin1(c.name));
        QCOMPARE(m.voice(kUser, 1).left(10), QByteArray(c.stored));
        QCOMPARE(m.mem().GetVoiceName(kUser, 1), QString::fromLatin1(c.read));
    }
    // A NUL ends the name early.
    QByteArray image = m.voice(kUser, 1);
    // The explicit length 10 is needed, because building the array from the bare literal would
    // stop at the NUL and replace the ten name bytes with two.
    image.replace(0, 10, QByteArray("AB\0CDEFGHI", 10));
    m.setVoice(kUser, 1, image);
    QCOMPARE(m.mem().GetVoiceName(kUser, 1), QStringLiteral("AB"));
    m.mem().SetVoiceName(3, 0, QStringLiteral("None"));
    QVERIFY(m.mem().GetVoiceName(3, 0).isEmpty());
}

void TestVceMem::findsNamesWithoutRegardToCase()
{
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    CVceMem& mem = m.mem();
    mem.SetVoiceName(kUser, 2, QStringLiteral("STRINGS"));
    // The last argument is the voice to leave out of the search, with -1 for none. Passing 2
    // excludes the voice that holds the name, so a voice does not clash with itself.
    QVERIFY(mem.FindVoiceName(kUser, QStringLiteral("strings"), -1));
    QVERIFY(mem.FindVoiceName(kUser, QStringLiteral("Strings"), 0));
    QVERIFY(!mem.FindVoiceName(kUser, QStringLiteral("strings"), 2));
    // The given name is not trimmed.
    QVERIFY(!mem.FindVoiceName(kUser, QStringLiteral("strings "), -1));
    // A category that allows equal names never reports a clash.
    mem.SetVoiceName(kPreset, 2, QStringLiteral("STRINGS"));
    QVERIFY(!mem.FindVoiceName(kPreset, QStringLiteral("STRINGS"), -1));
    QVERIFY(!mem.FindVoiceName(3, QStringLiteral("STRINGS"), -1));
}

void TestVceMem::makesClashingNamesUnique()
{
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    CVceMem& mem = m.mem();
    // Every voice starts as "ABC", like the init voice.
    mem.InitVoiceMem(kUser, 1);
    // The counter takes three places, padded with blanks on the left, so "ABC" becomes "ABC" plus
    // "  1". The next voice finds that name taken and moves on to 2.
    QCOMPARE(mem.GetVoiceName(kUser, 1), QStringLiteral("ABC  1"));
    mem.InitVoiceMem(kUser, 2);
    QCOMPARE(mem.GetVoiceName(kUser, 2), QStringLiteral("ABC  2"));

    // A ten-character name keeps seven characters before the counter.
    mem.SetVoiceName(kUser, 0, QStringLiteral("ABCDEFGHIJ"));
    // A copy of the image, not a pointer into the voice memory, serves as the source, and
    // CopyVoiceMem() accepts any such image. Its name clashes with voice 0, which still has it.
    const QByteArray source = m.voice(kUser, 0);
    const auto* sourceBytes = reinterpret_cast<const uint8_t*>(source.constData());
    QVERIFY(mem.CopyVoiceMem(kUser, sourceBytes, kUser, 3));
    QCOMPARE(mem.GetVoiceName(kUser, 3), QStringLiteral("ABCDEFG  1"));

    // The init voice's name is cut to the initialised-name length first.
    uint8_t* init = mem.GetInitVoiceData(kUser);
    // Fills all ten name bytes of the init voice without a terminator. Cut to eight characters it
    // becomes "LONGNAME", which no other voice has, so no counter is added.
    std::memcpy(init, "LONGNAME12", 10);
    mem.InitVoiceMem(kUser, 4);
    QCOMPARE(mem.GetVoiceName(kUser, 4), QStringLiteral("LONGNAME"));

    // Nothing happens without an init voice or a voice.
    const QByteArray preset = m.voice(kPreset, 0);
    mem.InitVoiceMem(kPreset, 0);
    QCOMPARE(m.voice(kPreset, 0), preset);
    QVERIFY(!mem.CopyVoiceMem(kUser, sourceBytes, kUser, kUserVoices));

    QString name = QStringLiteral("ABC");
    // By now no voice is called plain "ABC", yet the name still gets a counter. Numbers 1 and 2
    // are used by voices 1 and 2, so the first free one is 3.
    QVERIFY(mem.ChangeVoiceName(kUser, name, 10));
    QCOMPARE(name, QStringLiteral("ABC  3"));
}

void TestVceMem::movesRunOfVoices_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("count");
    // Each letter names the voice by its place before the move, A for voice 0 to E for voice 4, so
    // "CDABE" means that old voice 2 now comes first.
    QTest::addColumn<QString>("order");
    QTest::newRow("run forward to the front") << 2 << 0 << 2 << "CDABE";
    // The target is a position counted before the move, and the run goes in front of it. Moving A
    // and B to 4 puts them before E, which gives the same order as moving C and D to 0.
    QTest::newRow("run back behind others") << 0 << 4 << 2 << "CDABE";
    QTest::newRow("target inside the run") << 1 << 2 << 2 << "ABCDE";
    QTest::newRow("same place") << 3 << 3 << 1 << "ABCDE";
    QTest::newRow("last to first") << 4 << 0 << 1 << "EABCD";
    // With five voices, target 5 means behind the last one and is the largest allowed. Target 6,
    // or a run of two starting at voice 4, would leave the range, and then nothing moves.
    QTest::newRow("first to the end") << 0 << 5 << 1 << "BCDEA";
    QTest::newRow("run past the end refused") << 4 << 0 << 2 << "ABCDE";
    QTest::newRow("target past the end refused") << 0 << 6 << 1 << "ABCDE";
}

void TestVceMem::movesRunOfVoices()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, count);
    QFETCH(QString, order);
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    QList<const uint8_t*> images;
    for (int v = 0; v < kUserVoices; ++v)
        images.append(m.mem().GetVoiceMem(kUser, v, nullptr));
    m.ctrl.MoveLibItem(kUser, from, to, count);
    // Pointers are compared, not bytes: a move reorders the images without copying them. A pointer
    // taken earlier therefore follows its voice to the new number. For the letter C the index is
    // 'C' - 'A' = 2.
    for (int v = 0; v < kUserVoices; ++v)
        QCOMPARE(m.mem().GetVoiceMem(kUser, v, nullptr), images.at(order.at(v).unicode() - 'A'));
}

void TestVceMem::editBufferCacheRestoresOnlyMatchingSize()
{
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    // The origin decides which category's layout the cache uses, so it has to be set before
    // caching; here it is voice 2 of the user category.
    m.ctrl.m_editBufferOrigin = {0, kUser, 2};
    const QByteArray original = m.edit(kNameBlk) + m.edit(kCommonBlk) + m.edit(kElementBlk);
    m.mem().cacheEditBuffer(nullptr, false);
    QByteArray copy;
    m.mem().cacheEditBuffer(&copy, true); // no boards: the voice part alone
    QCOMPARE(copy, original);

    m.setEdit(kCommonBlk, hexBytes("01 02 03 04"));
    // One extra byte makes the size differ from the voice size, and the restore is dropped as a
    // whole. The next call passes null and restores the copy kept inside the voice memory by the
    // first caching call.
    QByteArray wrong = copy + "x";
    m.mem().restoreEditBuffer(&wrong, false);
    QCOMPARE(m.edit(kCommonBlk), hexBytes("01 02 03 04"));
    m.mem().restoreEditBuffer(nullptr, false);
    QCOMPARE(m.edit(kNameBlk) + m.edit(kCommonBlk) + m.edit(kElementBlk), original);

    // A received voice of kind 1 maps to the first category of that template: the edit buffer.
    m.ctrl.m_editBufferOrigin = {1, -1, -1};
    short kind = 0, category = 0, number = 0;
    QCOMPARE(m.ctrl.GetEditBufferInfo(kind, category, number), 1);
    QCOMPARE(category, short(kCurrent));
    // No category has template 5, so the category comes back as 3, the category count. Caching
    // then finds no layout and leaves the caller's array as it was.
    m.ctrl.m_editBufferOrigin = {5, -1, -1};
    QCOMPARE(m.ctrl.GetEditBufferInfo(kind, category, number), 1);
    QCOMPARE(category, short(3));
    QByteArray untouched = "keep";
    m.mem().cacheEditBuffer(&untouched, false);
    QCOMPARE(untouched, QByteArray("keep"));
}

void TestVceMem::memoryLimitSumsTheSizeParameter()
{
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    CVceMem& mem = m.mem();
    // The limit's address is the common block's first byte (offset 10 of a user voice).
    const int sizes[kUserVoices] = {40, 40, 40, 40, 40};
    for (int v = 0; v < kUserVoices; ++v)
        mem.GetVoiceMem(kUser, v, nullptr)[10] = static_cast<uint8_t>(sizes[v]);
    QCOMPARE(mem.GetMemoryCateSize(kUser), 200);
    QVERIFY(!mem.IsMemoryFull(kUser));
    mem.GetVoiceMem(kUser, 4, nullptr)[10] = 41;
    QCOMPARE(mem.GetMemoryCateSize(kUser), 201);
    QVERIFY(mem.IsMemoryFull(kUser));
    // No limit: "MemoryMaxSize" without "MemoryAddress".
    QCOMPARE(mem.GetMemoryCateSize(kPreset), 0);
    QVERIFY(!mem.IsMemoryFull(kPreset));

    QByteArray limit = adrs("400000");
    QByteArray other = adrs("400003");
    LIBHDRDATA item;
    item.adrsLen = 3;
    item.adrs = u8(limit);
    QVERIFY(mem.IsMemoryAddress(kUser, &item));
    QVERIFY(!mem.IsMemoryAddress(kPreset, &item));
    // The pointer still leads to the matching bytes, but the length is now 2 instead of 3. A match
    // needs equal length as well as equal bytes.
    item.adrsLen = 2;
    QVERIFY(!mem.IsMemoryAddress(kUser, &item));
    item.adrsLen = 3;
    item.adrs = u8(other);
    QVERIFY(!mem.IsMemoryAddress(kUser, &item));
    const LIBVCEDATA_ADRS mode{u8(other), 0};
    // Address 400003 is byte 3 of the common block, so the value is read at 10 + 3 = 13. A voice
    // number past the end gives 0 instead of a read.
    mem.GetVoiceMem(kUser, 0, nullptr)[13] = 0x33;
    QCOMPARE(mem.GetMemorySize(kUser, 0, mode), 0x33);
    QCOMPARE(mem.GetMemorySize(kUser, kUserVoices, mode), 0);
}

void TestVceMem::presetCacheRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("presets"));
    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    // Every voice gets its own seed, so a voice loaded into the wrong place would be noticed.
    for (int v = 0; v < kUserVoices; ++v)
        m.setVoice(kUser, v, VoiceModel::pattern(kUserSize, v));
    for (int v = 0; v < kPresetVoices; ++v)
        m.setVoice(kPreset, v, VoiceModel::pattern(kPresetSize, 3 * v));
    m.mem().StorePresetVoiceData(file);

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // One record is a nine-byte header followed by the voices, each preceded by a four-byte
    // length: 9 + 5 * 34 = 179 bytes. The preset record adds 9 + 128 * 18 = 2313, for 2492 in all.
    // The edit buffer category writes no record.
    const int userRecord = 4 + 4 + 1 + kUserVoices * (4 + kUserSize);
    QCOMPARE(bytes.size(), userRecord + 4 + 4 + 1 + kPresetVoices * (4 + kPresetSize));
    // Big-endian header: index, voice size, count byte; then the length of the first voice.
    QCOMPARE(bytes.left(13), hexBytes("00000000 0000001E 05 0000001E"));
    // The second record starts right behind the first: index 1, voice size 0x0E = 14 and count
    // 0x80 = 128. The count byte must be read as unsigned, since as a signed byte it would be
    // -128.
    QCOMPARE(bytes.mid(userRecord, 9), hexBytes("00000001 0000000E 80"));

    // A new model starts with the default voices, so the patterns found in it can only have come
    // from the file.
    VoiceModel fresh;
    QVERIFY(fresh.build(DefFixture::path(kFixture)));
    QVERIFY(fresh.mem().LoadPresetVoiceData(file));
    for (int v = 0; v < kUserVoices; ++v)
        QCOMPARE(fresh.voice(kUser, v), VoiceModel::pattern(kUserSize, v));
    QCOMPARE(fresh.voice(kPreset, 127), VoiceModel::pattern(kPresetSize, 3 * 127));
}

void TestVceMem::presetCacheWithoutPresetCategoriesIsEmpty()
{
    QTemporaryDir dir;
    const QString path =
        DefFixture::variant(dir, kFixture, {"preset_voice=1"}, {"preset_voice=0"});
    VoiceModel m;
    QVERIFY(m.build(path));
    const QString file = dir.filePath(QStringLiteral("presets"));
    m.mem().StorePresetVoiceData(file);
    // With no preset category there is nothing to write, and an empty file is then a complete
    // cache that loads successfully. A file that does not exist is still a failure.
    QCOMPARE(QFileInfo(file).size(), 0);
    QVERIFY(m.mem().LoadPresetVoiceData(file));
    QVERIFY(!m.mem().LoadPresetVoiceData(dir.filePath(QStringLiteral("missing"))));
}

void TestVceMem::rejectsDamagedPresetCache_data()
{
    using Damage = std::function<void(QByteArray&)>;
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("userLoaded");
    QTest::addColumn<bool>("presetLoaded");
    // Offset of the second record, 179. The lambdas use it without capturing it, which the
    // language allows only while it stays a const integer with a constant initializer.
    const int user = 4 + 4 + 1 + kUserVoices * (4 + kUserSize);
    QTest::newRow("intact") << Damage([](QByteArray&) {}) << true << true << true;
    QTest::newRow("extra bytes after the last record")
        << Damage([](QByteArray& b) { b.append("trailing"); }) << true << true << true;
    QTest::newRow("empty file") << Damage([](QByteArray& b) { b.clear(); }) << false << false
                                << false;
    QTest::newRow("ends inside the first header")
        << Damage([](QByteArray& b) { b.truncate(6); }) << false << false << false;
    // Only the final byte of the first record is missing. The last user voice must then keep its
    // old content instead of being filled in part.
    QTest::newRow("ends inside the first record's last voice")
        << Damage([](QByteArray& b) { b.truncate(user - 1); }) << false << false << false;
    // Byte 12 is the low byte of the first voice's big-endian length, after the nine-byte header.
    // Lengths 31 and 29 are both refused, as only the exact voice size 30 is accepted.
    QTest::newRow("voice length longer than the voice")
        << Damage([](QByteArray& b) { b[9 + 3] = char(kUserSize + 1); }) << false << false
        << false;
    QTest::newRow("voice length shorter than the voice")
        << Damage([](QByteArray& b) { b[9 + 3] = char(kUserSize - 1); }) << false << false
        << false;
    // The header of the second record is damaged, at the low byte of its voice size. The load
    // reports failure, but the user voices stay loaded: records take effect one after another and
    // are not undone.
    QTest::newRow("second record of another size")
        << Damage([](QByteArray& b) { b[user + 7] = char(kPresetSize + 2); }) << false
        << true << false;
    QTest::newRow("second record of another index")
        << Damage([](QByteArray& b) { b[user + 3] = 2; }) << false << true << false;
    QTest::newRow("second record of another count")
        << Damage([](QByteArray& b) { b[user + 8] = 127; }) << false << true << false;
    QTest::newRow("ends inside the second header")
        << Damage([](QByteArray& b) { b.truncate(user + 5); }) << false << true << false;
    // The four length bytes of the first preset voice all become FF. This is -1 as a signed number
    // and over four billion as an unsigned one, and must be refused in either reading.
    QTest::newRow("huge voice length")
        << Damage([](QByteArray& b) { b.replace(user + 9, 4, hexBytes("FFFFFFFF")); })
        << false << true << false;
}

void TestVceMem::rejectsDamagedPresetCache()
{
    using Damage = std::function<void(QByteArray&)>;
    QFETCH(Damage, damage);
    QFETCH(bool, result);
    QFETCH(bool, userLoaded);
    QFETCH(bool, presetLoaded);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("presets"));
    // The bytes are declared outside the block so that they outlive the source model and the
    // reading file handle, which are both gone before the file is written again.
    QByteArray bytes;
    {
        VoiceModel source;
        QVERIFY(source.build(DefFixture::path(kFixture)));
        for (int v = 0; v < kUserVoices; ++v)
            source.setVoice(kUser, v, VoiceModel::pattern(kUserSize, 0x20 + v));
        for (int v = 0; v < kPresetVoices; ++v)
            source.setVoice(kPreset, v, VoiceModel::pattern(kPresetSize, 0x60 + v));
        source.mem().StorePresetVoiceData(file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    damage(bytes);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    // Closing flushes the buffered bytes to disk. Without it the load below could open the file
    // before the content has arrived.
    out.close();

    VoiceModel m;
    QVERIFY(m.build(DefFixture::path(kFixture)));
    const QByteArray userBefore = m.voice(kUser, 4);
    const QByteArray presetBefore = m.voice(kPreset, 0);
    QCOMPARE(m.mem().LoadPresetVoiceData(file), result);
    // Voice 4 is the last in its record, so finding its pattern, which starts at 0x24, shows that
    // the record was read through to the end.
    QCOMPARE(m.voice(kUser, 4),
             userLoaded ? VoiceModel::pattern(kUserSize, 0x20 + 4) : userBefore);
    QCOMPARE(m.voice(kPreset, 0),
             presetLoaded ? VoiceModel::pattern(kPresetSize, 0x60) : presetBefore);
}

void TestVceMem::controllerLoadsAndStoresPresetCache()
{
    Installation installation;
    const QString cache = installation.module + QStringLiteral("/KPEDITOR/KT5_7/KT5_7PRESETS");
    {
        CPrmCtrl controller(nullptr);
        QVERIFY(controller.CreatePrmCtrl(0));
        QCOMPARE(controller.GetLibCateNum(), 1);
        QCOMPARE(QByteArray(controller.GetLibCateInfo(0).name), QByteArray("Part Voices"));
        QVERIFY(!controller.m_bPresetVoiceStored);
        int size = 0;
        uint8_t* voice = controller.VceMem()->GetVoiceMem(0, 1, &size);
        QVERIFY(voice && size > 0);
        // Marks the voice with a value that the second controller can only get from the cache
        // file.
        std::memset(voice, 0x5A, static_cast<size_t>(size));
        controller.StorePresetVoice();
        QVERIFY(controller.m_bPresetVoiceStored);
        QVERIFY(QFileInfo::exists(cache));
    }
    // The first controller is gone here, so this one has to read from disk. Its flag is already
    // set after CreatePrmCtrl() without any store, because loading the cache counts as stored.
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    QVERIFY(controller.m_bPresetVoiceStored);
    int size = 0;
    const uint8_t* voice = controller.VceMem()->GetVoiceMem(0, 1, &size);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(voice), size), QByteArray(size, 0x5A));

    // A cache that cannot be written still counts as stored for this run.
    CPrmCtrl other(nullptr);
    QVERIFY(other.CreatePrmCtrl(0));
    // This controller found the cache as well, so its flag is set. It must be cleared by hand, or
    // the last check would hold without the failed write having any part in it.
    other.m_bPresetVoiceStored = false;
    other.StorePresetVoice(installation.module + QStringLiteral("/no/such/folder/file"));
    QVERIFY(other.m_bPresetVoiceStored);
}

void TestVceMem::editBufferCacheCarriesBoardBlocks()
{
    Installation installation;
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    CVceMem& mem = *controller.VceMem();
    controller.m_editBufferOrigin = {0, 0, 0};
    int voiceSize = 0;
    mem.GetVoiceMem(0, 0, &voiceSize);
    BLK* board = &controller.PlugInBoardBlk()->GetPlugInBoardBlk(0)->first();
    BLK* system = controller.EditorBlk()->GetBlkAt(0);
    // Guards the fixed four-byte copies into and out of the board block. The differing contents,
    // 01 to 04 against 09, show later which block a byte was taken from.
    QCOMPARE(board->dataSize, 4);
    std::memcpy(board->editData, "\x01\x02\x03\x04", 4);
    std::memcpy(system->editData, "\x09\x09\x09\x09", 4);

    // While the board is selected, the voice's system part is the board's block.
    controller.SelectPlugInBoard(0, true);
    QByteArray cache;
    mem.cacheEditBuffer(&cache, true);
    // The cache is the voice image followed by the board's four-byte block. With the board
    // selected its bytes appear twice, at the front in place of the system part and again at the
    // end.
    QCOMPARE(cache.size(), voiceSize + 4);
    QCOMPARE(cache.left(4), hexBytes("01020304"));
    QCOMPARE(cache.right(4), hexBytes("01020304"));

    // Without the trailing board bytes the size is wrong when boards are asked for, so the restore
    // is refused and even the board selection stays.
    QByteArray shortCache = cache.left(voiceSize);
    mem.restoreEditBuffer(&shortCache, true);
    QCOMPARE(controller.GetSelectedPlugInBoardNo(), 0);

    cache.replace(0, 4, hexBytes("05060708"));
    cache.replace(voiceSize, 4, hexBytes("0A0B0C0D"));
    mem.restoreEditBuffer(&cache, true);
    // The selection is dropped before the voice is written. Otherwise its first four bytes would
    // go to the board's block instead of the system block, which has to receive 05 to 08 while the
    // board gets 0A to 0D from the tail.
    QCOMPARE(controller.GetSelectedPlugInBoardNo(), -1);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(system->editData), 4), hexBytes("05060708"));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(board->editData), 4), hexBytes("0A0B0C0D"));
}

QTEST_GUILESS_MAIN(TestVceMem)
#include "tst_vcemem.moc"
