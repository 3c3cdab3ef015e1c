// The console's chunk in the host's project, through the host's stream: the bytes a save
// writes, a round trip of preferences, library, edit buffer and window layout into another
// console, the document's state (modified marks, file name and the file as it was opened or
// written, the edit buffer's board blocks and its source), state blocks of earlier and later
// editors, the boards' blocks landing on their own boards (or kept for the next save where this
// installation has no board for them), the older chunk form, damaged chunks of either form
// refused whole (and a load not
// completed while comparing, which leaves compare mode alone), the document's dirty flag after
// saves that reach the host and saves that do not, the body alone through a data stream, and
// saving and loading while another thread edits parameters.

#include "appserver.h"
#include "consolerig.h"
#include "fakeclientservices.h"
#include "filestatus.h"
#include "hoststream.h"
#include "hoststreamio.h"
#include "libraryfile.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "quarnimemapi.h"
#include "quarnimemapiqobject.h"
#include "synthmemory.h"
#include "temporarysettings.h"

#include <QBitArray>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr long kStreamError = KtHost::kStreamError;
constexpr int kImageSize = 522624;
constexpr int kNormalVoiceSize = 948;
// Bytes of the older chunk before its image, and where its fields begin.
constexpr int kOlderFields = 280;
constexpr int kOlderOutputPort = 240;
constexpr int kOlderInputPort = 260;
constexpr int kOlderImageFlag = 276;
// The level of the edit buffer's first element (41 20 00) and the first character of voice
// 0's name in the edit buffer (40 00 70).
constexpr short kLevelElement = 0x41, kLevelParam = 0x20;
constexpr short kNameElement = 0x40, kNameParam = 0x70;

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// An ASCII text as a Qt 3 data stream holds it: byte length, then UTF-16 big-endian.
QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray storedText(const QByteArray& ascii)
{
    QByteArray bytes = bigEndian(quint32(ascii.size() * 2));
    for (char c : ascii)
        bytes += QByteArray(1, '\0') + c;
    return bytes;
}

// "HXZT", "2000", the body's length and the body.
QByteArray chunkOf(const QByteArray& body)
{
    return QByteArray("HXZT2000") + bigEndian(quint32(body.size())) + body;
}

// The host's stream, released at the end of the scope.
struct HostStream {
    KtHost::CHostStream* stream;
    explicit HostStream(const QByteArray& bytes = {})
        : stream(new KtHost::CHostStream(std::vector<uint8_t>(bytes.begin(), bytes.end())))
    {
    }
    ~HostStream() { stream->Release(); }
    HostStream(const HostStream&) = delete;
    HostStream& operator=(const HostStream&) = delete;
    QByteArray bytes() const
    {
        return QByteArray(reinterpret_cast<const char*>(stream->bytes().data()),
                          qsizetype(stream->bytes().size()));
    }
};

QByteArray saveChunk(ConsoleRig& rig)
{
    HostStream host;
    return rig.api()->MAPI_saveIStream(host.stream) == KtResult::Ok ? host.bytes() : QByteArray();
}

long loadChunk(ConsoleRig& rig, const QByteArray& chunk, qint64 failReadsAfter = -1)
{
    HostStream host(chunk);
    if (failReadsAfter >= 0)
        host.stream->failReadsAfter(size_t(failReadsAfter));
    return rig.api()->MAPI_loadIStream(host.stream);
}

// The check a shell makes before any console exists, on the definition set of the rig's console
// (rigs made since may have taken their sets away again); `checked` receives the bytes it kept.
long checkChunk(const ConsoleRig& rig, const QByteArray& chunk, qint64 failReadsAfter = -1,
                QByteArray* checked = nullptr)
{
    KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier, rig.bundle.bundle);
    HostStream host(chunk);
    if (failReadsAfter >= 0)
        host.stream->failReadsAfter(size_t(failReadsAfter));
    QByteArray kept("before");
    const long result = QuarnIMemAPI::readCheckedChunk(host.stream, kept);
    if (checked)
        *checked = kept;
    return result;
}

QString voiceName(ConsoleRig& rig, int category, int voice)
{
    QString name, categoryText;
    rig.console->synthMemory()->GetVoiceNameInBank(category, voice, name, categoryText);
    return name;
}

// What a load may change, for comparing before and after.
struct ConsoleState {
    QMap<int, QVariant> preferences;
    QList<QVariant> layout;
    QString firstVoice;
    int level = 0;
    int editBufferType = 0;
    QString fileName;
    bool libraryModified = false;
    bool editBufferModified = false;
    QByteArray boards;
    CPrmCtrl::EditBufferOrigin source;

    explicit ConsoleState(ConsoleRig& rig)
        : preferences(rig.prefs.values), layout(rig.prefs.layout),
          firstVoice(voiceName(rig, 0, 0)),
          level(rig.api()->MAPI_getIndParam(kLevelElement, kLevelParam, 0, false, nullptr)),
          editBufferType(rig.console->synthMemory()->editBufferVoiceType()),
          fileName(rig.console->qself()->getCurrentFileName()),
          libraryModified(rig.console->qself()->isVoiceLibraryDirty()),
          editBufferModified(rig.console->qself()->isEditBufferDirty()),
          boards(rig.console->synthMemory()->editBufferBoards()),
          source(rig.console->synthMemory()->controller()->m_editBufferOrigin)
    {
    }
};

// Where Store points in the console: "bank voice", or "none".
QString storePoints(ConsoleRig& rig)
{
    short bank = 0, voice = 0;
    bool notStored = true;
    rig.console->qself()->getEditBufferVoice(bank, voice, notStored);
    return notStored ? QStringLiteral("none") : QStringLiteral("%1 %2").arg(bank).arg(voice);
}

// The library image of a console whose first voice is named `name`.
QByteArray libraryImage(const QString& name)
{
    ConsoleRig source;
    CSynthMemory& memory = *source.console->synthMemory();
    memory.SetVoiceName(0, 0, name);
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    if (!memory.saveViaStream(out))
        return {};
    return body.mid(4, kImageSize);
}

// An older chunk: the settings (channel 5, device 2 unless given), output port
// 01234567-89ab-cdef-fedc-ba9876543210, input port 00112233-4455-6677-8899-aabbccddeeff, the image
// flag and what follows it.
QByteArray olderChunkBytes(quint32 flag, const QByteArray& image = {},
                           const QByteArray& settings = hex("05020000"))
{
    QByteArray chunk = settings + QByteArray(232, '\xAA') + hex("11111111")
        + hex("0123456789abcdeffedcba9876543210") + hex("22222222")
        + hex("00112233445566778899aabbccddeeff");
    QByteArray flagBytes(4, '\0');
    qToLittleEndian(flag, flagBytes.data());
    return chunk + flagBytes + image;
}

// The marker of the document's state section, as a Qt 3 data stream holds it.
const QByteArray kStateMarker = hex("0000000a") + QByteArray("DOC_STATE\0", 10);

// A chunk saved by a console that has a stored normal voice in its edit buffer, and the sizes
// of its body's sections.
struct SavedChunk {
    QByteArray chunk;
    int preferences = 0; // bytes of the preferences section
    int layout = 0;      // bytes of the layout section
    int state = 0;       // bytes of the document's state section
    int named = 0;       // bytes of its last field, the boards' blocks by name

    QByteArray body() const { return chunk.mid(12); }
    // The body as it was before the state section existed.
    QByteArray bodyWithoutState() const { return body().chopped(state); }
    // Offset in the body of the edit-buffer part's voice type.
    int editBufferTypeAt() const { return preferences + 4 + kImageSize + 17; }
};

const SavedChunk& savedChunk()
{
    static const SavedChunk saved = [] {
        ConsoleRig source;
        source.prefs.values = {{0, 2}, {519, 5}};
        source.console->synthMemory()->SetVoiceName(0, 0, QStringLiteral("Saved"));
        source.console->synthMemory()->CopyVoiceToEditBuffer(1, 3);
        SavedChunk s;
        s.chunk = saveChunk(source);
        s.preferences = 4 + 2 * (4 + 4 + 4);
        s.state = int(s.chunk.size() - s.chunk.lastIndexOf(kStateMarker));
        s.named = 4;
        for (const BOARD_BLOCK_RECORD& record : source.console->synthMemory()->namedBoardBlocks(
                 source.console->synthMemory()->editBufferBoards()))
            s.named += 4 + 2 * record.board.size() + 4 + 4 + 2 * record.block.size() + 4
                + record.data.size();
        s.layout = s.chunk.size() - 12 - s.preferences - (4 + kImageSize + 17 + 8 + kNormalVoiceSize)
            - s.state;
        return s;
    }();
    return saved;
}

// The body with `count` bytes at `at` replaced by `bytes`, in a chunk of the new length.
QByteArray patched(const QByteArray& body, int at, int count, const QByteArray& bytes)
{
    QByteArray changed = body;
    changed.replace(at, count, bytes);
    return chunkOf(changed);
}

// The edit data of each board of a console, by the board's name.
QMap<QString, QByteArray> boardValues(ConsoleRig& rig)
{
    QMap<QString, QByteArray> values;
    CPlugInBoardBlk& boards = *rig.console->synthMemory()->controller()->PlugInBoardBlk();
    for (int b = 0; b < boards.GetPlugInBoardNum(); ++b) {
        const PLUGIN_BOARD_DATA& board = *boards.GetPlugInBoardData(b);
        for (const BLK& block : board.blocks)
            values[board.name] += QByteArray(reinterpret_cast<const char*>(block.editData),
                                             block.dataSize);
    }
    return values;
}

// Gives each board's blocks values of their own, away from the defaults and from each other.
void setBoardValues(ConsoleRig& rig)
{
    CPlugInBoardBlk& boards = *rig.console->synthMemory()->controller()->PlugInBoardBlk();
    for (int b = 0; b < boards.GetPlugInBoardNum(); ++b) {
        const PLUGIN_BOARD_DATA& board = *boards.GetPlugInBoardData(b);
        const int own = board.name.back().digitValue();
        for (const BLK& block : board.blocks) {
            for (int i = 0; i < block.dataSize; ++i)
                block.editData[i] = uint8_t((own * 13 + i * 3 + 1) & 0x7F);
        }
    }
}

} // namespace

class TestProjectChunk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void savedChunkBytes();
    void roundTripIntoAnotherConsole();
    void documentStateRoundTrip_data();
    void documentStateRoundTrip();
    void stateBlocksOfEarlierAndLaterEditors_data();
    void stateBlocksOfEarlierAndLaterEditors();
    void boardBlocksLandOnTheirOwnBoards_data();
    void boardBlocksLandOnTheirOwnBoards();
    void bodiesWithoutOptionalParts_data();
    void bodiesWithoutOptionalParts();
    void olderChunk_data();
    void olderChunk();
    void damagedChunkChangesNothing_data();
    void damagedChunkChangesNothing();
    void loadNotCompletedWhileComparingChangesNothing();
    void dirtyFlagFollowsTheSave_data();
    void dirtyFlagFollowsTheSave();
    void bigEndianValues();
    void bodyThroughADataStream();
    void withoutPreferences();
    void saveAndLoadWhileAnotherThreadEdits();

private:
    TemporaryUserSettings m_settings;
    // The console that damaged chunks are given to: its state is checked around each load.
    std::unique_ptr<ConsoleRig> m_target;
};

void TestProjectChunk::initTestCase()
{
    CAppServer::Instance();
    QVERIFY(m_settings.redirect());
    QVERIFY(!savedChunk().chunk.isEmpty());
    m_target = std::make_unique<ConsoleRig>();
    m_target->prefs.values = {{0, 3}, {519, 7},
                              {8, QStringLiteral("{33333333-0000-4000-8000-000000000001}")}};
    m_target->prefs.layout = {QStringLiteral("2;{6e9fae4d-0cee-41e7-9dae-eb76550b2aa6}"),
                              QRect(1, 2, 3, 4), QVariant(), 2u};
    CSynthMemory& memory = *m_target->console->synthMemory();
    memory.SetVoiceName(0, 0, QStringLiteral("Kept"));
    QVERIFY(memory.CopyVoiceToEditBuffer(1, 3));
    m_target->api()->MAPI_setIndParam(kLevelElement, kLevelParam, 0, 77, ~0u,
                                      IMemAPI::ePostMarkSendDirty);
    QuarnIMemAPIQObject& document = *m_target->console->qself();
    document.setCurrentFileName(QStringLiteral("/kept/target.vxa"));
    document.setVoiceLibraryDirty(true);
    document.setEditBufferDirty(true);
}

void TestProjectChunk::cleanupTestCase() { m_target.reset(); }

void TestProjectChunk::savedChunkBytes()
{
    ConsoleRig rig;
    rig.prefs.values = {{0, 2}, {518, 0}};
    const QByteArray chunk = saveChunk(rig);

    // Head: magic, version, body length in big-endian order: 523,785 bytes, then the state
    // section (the marker, the block's length, two flags, a null text, the boards' blocks, the
    // edit buffer's source and the file's identity).
    const int boards = rig.console->synthMemory()->editBufferBoardsSize();
    QVERIFY(boards > 0);
    // The boards' blocks by name, in the board list's order (larger board files first): their
    // count, then for each block its board's name and identity (MSB, LSB, product number), its
    // own name and its bytes.
    const QByteArray joined = rig.console->synthMemory()->editBufferBoards();
    const int order[] = {2, 6, 3, 5, 7, 4, 1};
    QByteArray named = bigEndian(7);
    for (int i = 0; i < 7; ++i) {
        const int n = order[i];
        named += storedText("XPB300-B" + QByteArray::number(n)) + bigEndian(quint32(n << 16 | (16 + n)))
            + storedText("PlgNative") + bigEndian(64) + joined.mid(64 * i, 64);
    }
    QCOMPARE(joined.size(), 7 * 64);
    const int bodyLength = 0x7fe09 + 14 + 4 + 1 + 4 + 1 + 4 + boards + 4 + 32 + named.size();
    QCOMPARE(chunk.left(12), hex("48585a54 32303030") + bigEndian(quint32(bodyLength)));
    QCOMPARE(chunk.size(), 12 + bodyLength);
    const QByteArray body = chunk.mid(12);
    // Preferences: two entries, id 0 = int 2 and id 518 = int 0 (Qt 3 type 16).
    QCOMPARE(body.left(28), hex("00000002 00000000 00000010 00000002 00000206 00000010 00000000"));
    // Document data: the image's length, the image, the marker, voice type 0 and the edit
    // buffer nothing was received or opened into: the normal voice the window shows.
    QCOMPARE(body.mid(28, 4), hex("0007f980"));
    QCOMPARE(body.mid(28 + 4 + kImageSize, 25),
             hex("0000000d") + QByteArray("VCE_EDIT_BUF\0", 13) + hex("00000000 000003b4"));
    // Layout: the key (Qt 3 type 3), the rectangle as left, top, right, bottom (type 8), a null
    // private state, window state 0 (type 17), then four null values.
    const QByteArray layout = hex("00000003")
        + storedText("1;{b40856e5-71f8-40a5-8b70-9191dd69d0dc}")
        + hex("00000008 0000000a 00000014 00000199 0000013f")
        + hex("00000000 ffffffff") + hex("00000011 00000000")
        + hex("00000000ffffffff 00000000ffffffff 00000000ffffffff 00000000ffffffff");
    const int layoutAt = 28 + 4 + kImageSize + 25 + kNormalVoiceSize;
    QCOMPARE(body.mid(layoutAt, layout.size()), layout);
    // Document state: the marker, then the block's length and the block: library not modified,
    // no file name (a null text), edit buffer not modified, the boards' blocks joined, then no
    // source (bank -1, voice -1), no file (size -1, time 0, inode 0, change time 0) and the
    // boards' blocks by name.
    const int stateAt = layoutAt + layout.size();
    QCOMPARE(body.mid(stateAt, 14), kStateMarker);
    QCOMPARE(body.mid(stateAt + 14),
             bigEndian(quint32(1 + 4 + 1 + 4 + boards + 4 + 32 + named.size())) + hex("00 ffffffff 00")
                 + bigEndian(quint32(boards)) + joined
                 + hex("ffff ffff") + hex("ffffffffffffffff 0000000000000000")
                 + hex("0000000000000000 0000000000000000") + named);
}

void TestProjectChunk::roundTripIntoAnotherConsole()
{
    ConsoleRig source;
    const QMap<int, QVariant> preferences{
        {0, 2},
        {8, QStringLiteral("{11111111-0000-4000-8000-000000000001}")},
        {9, QStringLiteral("{22222222-0000-4000-8000-000000000001}")},
        {11, QStringLiteral("1;KT Port In")},
        {512, QStringLiteral("{44444444-0000-4000-8000-000000000001}")},
        {513, QStringLiteral("{55555555-0000-4000-8000-000000000001}")},
        {516, 40},
        {518, 1},
        {519, 5},
        // Every kind of value a project may hold goes through.
        {600, QStringList{QStringLiteral("a"), QString()}},
        {601, QVariantList{1, QVariantMap{{QStringLiteral("k"), QVariantList{true, 2.5}}}}},
        {602, QRect(-1, 2, 30, 40)},
        {603, QSize(7, 8)},
        {604, QPoint(-3, 4)},
        {605, QDate(2024, 5, 6)},
        {606, QTime(7, 8, 9, 10)},
        {607, QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5))},
        {608, QByteArray("\x01\x02", 2)},
        {609, QBitArray(11, true)},
        {610, qlonglong(-5)},
        {611, qulonglong(6)},
        {612, 7u},
        {613, QString()},
        {614, QVariant()},
    };
    source.prefs.values = preferences;
    source.prefs.layout = {QStringLiteral("3;{c982c1c9-df7d-456e-9147-e7b66a941757}"),
                           QRect(5, 6, 700, 500), QVariant(), 2u,
                           QStringLiteral("1;{b40856e5-71f8-40a5-8b70-9191dd69d0dc}"),
                           QRect(0, 0, 100, 100), QVariant(), 0u};
    CSynthMemory& from = *source.console->synthMemory();
    from.SetVoiceName(2, 4, QStringLiteral("Kit"));
    QVERIFY(from.CopyVoiceToEditBuffer(2, 4)); // a drum voice: type 1
    source.api()->MAPI_setIndParam(0x46, 0, 0x00, 77, ~0u, IMemAPI::ePostMarkSendDirty);
    const QByteArray chunk = saveChunk(source);
    QVERIFY(!chunk.isEmpty());
    QByteArray checked;
    QCOMPARE(checkChunk(source, chunk, -1, &checked), long(KtResult::Ok));
    QCOMPARE(checked, chunk);

    ConsoleRig target;
    target.prefs.values = {{0, 9}, {700, 1}};
    target.prefs.layout.clear();
    QCOMPARE(loadChunk(target, chunk), long(KtResult::Ok));
    QCOMPARE(target.prefs.values, preferences);
    QCOMPARE(target.prefs.layout, source.prefs.layout);
    QCOMPARE(voiceName(target, 2, 4), QStringLiteral("Kit"));
    QCOMPARE(target.console->synthMemory()->editBufferVoiceType(), 1);
    QCOMPARE(target.api()->MAPI_getIndParam(0x46, 0, 0x00, false, nullptr), 77);
    // Loading leaves the document's dirty flag alone.
    QVERIFY(!target.console->qself()->DSL_documentDirty());
}

// The document's state goes with the project: the library's modified mark and file name (and,
// when the session opened or wrote that file as its own, the file as it was then), the edit
// buffer's modified mark, its boards' blocks and its source come back in another console,
// whatever that console's state was. A file name only offered stays offered: Save asks.
void TestProjectChunk::documentStateRoundTrip_data()
{
    QTest::addColumn<bool>("libraryModified");
    QTest::addColumn<QString>("fileName"); // "written NAME": saved by the session
    QTest::addColumn<bool>("editBufferModified");
    QTest::addColumn<QString>("source");   // the edit buffer's: "bank voice", or "none"
    QTest::newRow("library and edit buffer modified, a file written, a normal voice")
        << true << QStringLiteral("written lib1.vxa") << true << QStringLiteral("0 2");
    QTest::newRow("library modified, untitled, a drum voice")
        << true << QString() << false << QStringLiteral("2 4");
    QTest::newRow("edit buffer modified, a name offered, a board voice")
        << false << QStringLiteral("/music/Ñame with spaces.vxa") << true << QStringLiteral("3 5");
    QTest::newRow("nothing modified, a file written, a preset voice")
        << false << QStringLiteral("written Ñame.vxa") << false << QStringLiteral("6 1");
    QTest::newRow("nothing modified, untitled, its voice written over")
        << false << QString() << false << QStringLiteral("none");
}

void TestProjectChunk::documentStateRoundTrip()
{
    QFETCH(bool, libraryModified);
    QFETCH(QString, fileName);
    QFETCH(bool, editBufferModified);
    QFETCH(QString, source);
    QTemporaryDir folder;
    const bool written = fileName.startsWith(QLatin1String("written "));
    if (written)
        fileName = folder.filePath(fileName.section(QLatin1Char(' '), 1));
    ConsoleRig sourceRig;
    CSynthMemory& from = *sourceRig.console->synthMemory();
    const QStringList place = source.split(QLatin1Char(' '));
    if (source == QLatin1String("none")) {
        QVERIFY(from.CopyVoiceToEditBuffer(0, 2));
        from.forgetEditBufferSource();
    } else {
        QVERIFY(from.CopyVoiceToEditBuffer(place[0].toInt(), place[1].toInt()));
    }
    // A board's native value in the edit buffer, away from its default.
    QByteArray boards = from.editBufferBoards();
    QVERIFY(!boards.isEmpty());
    boards[0] = char(boards.at(0) ^ 0x02);
    boards[boards.size() - 1] = char(boards.at(boards.size() - 1) ^ 0x01);
    QVERIFY(from.controller()->PlugInBoardBlk()->restoreEditBuffer(&boards));
    QuarnIMemAPIQObject& saved = *sourceRig.console->qself();
    if (written)
        saved.fileSave(fileName);
    else
        saved.setCurrentFileName(fileName);
    QCOMPARE(saved.currentFileWasOpenedOrSaved(), written);
    saved.setVoiceLibraryDirty(libraryModified);
    saved.setEditBufferDirty(editBufferModified);
    const QByteArray chunk = saveChunk(sourceRig);
    QCOMPARE(checkChunk(sourceRig, chunk), long(KtResult::Ok));

    ConsoleRig target;
    QuarnIMemAPIQObject& loaded = *target.console->qself();
    loaded.setCurrentFileName(QStringLiteral("/other/before.vxa"));
    loaded.setVoiceLibraryDirty(!libraryModified);
    loaded.setEditBufferDirty(!editBufferModified);
    QCOMPARE(loadChunk(target, chunk), long(KtResult::Ok));
    QCOMPARE(loaded.getCurrentFileName(), fileName);
    QCOMPARE(loaded.currentFileWasOpenedOrSaved(), written);
    QCOMPARE(loaded.isVoiceLibraryDirty(), libraryModified);
    QCOMPARE(loaded.isEditBufferDirty(), editBufferModified);
    QCOMPARE(target.console->synthMemory()->editBufferBoards(), boards);
    QCOMPARE(storePoints(target), source);
    // Saved again, the state section is the same.
    const int state = int(chunk.size() - chunk.lastIndexOf(kStateMarker));
    QCOMPARE(saveChunk(target).right(state), chunk.right(state));
    // The file written is no longer the one the project knows once another program wrote it.
    if (written) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("more") == 4);
        file.close();
        ConsoleRig later;
        QCOMPARE(loadChunk(later, chunk), long(KtResult::Ok));
        QCOMPARE(later.console->qself()->getCurrentFileName(), fileName);
        QVERIFY(!later.console->qself()->currentFileWasOpenedOrSaved());
    }
}

// State blocks of other editors' projects, after a body of this one's. An editor that predates
// the source and the file's identity wrote the block without them: its project loads as before,
// with no source (Store and Compare point nowhere) and its file name offered (Save asks). One
// that kept only the file's size and time cannot tell the file from another program's of the
// same size and time: the name is offered too. A later editor may add fields after the ones this
// editor knows: they are left unread, as an editor that predates the source and the identity
// leaves those. (SIZE_TIME and INODE_CHANGE: the file's size and modification time, its inode
// and change time.) Board blocks of another size than the model's boards (an earlier definition
// set's, whose native blocks were smaller) are left out: the project loads without them, the
// boards keep their values, and the next save holds those blocks as they came.
void TestProjectChunk::stateBlocksOfEarlierAndLaterEditors_data()
{
    QTest::addColumn<QByteArray>("boards"); // the boards' blocks the block holds
    QTest::addColumn<QByteArray>("later");  // the block's bytes after the boards' blocks
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("ownFile");
    QTest::newRow("earlier editor: no source, no identity")
        << QByteArray() << QByteArray() << "none" << false;
    QTest::newRow("earlier editor: source 0 2, the file's size and time only")
        << QByteArray() << hex("0000 0002") + QByteArray("SIZE_TIME") << "0 2" << false;
    QTest::newRow("this editor: source 0 2, the file's identity")
        << QByteArray() << hex("0000 0002") + QByteArray("SIZE_TIME") + QByteArray("INODE_CHANGE")
        << "0 2" << true;
    QTest::newRow("this editor: no source, a name offered")
        << QByteArray()
        << hex("ffff ffff ffffffffffffffff 0000000000000000 0000000000000000 0000000000000000")
        << "none" << false;
    QTest::newRow("later editor: a field after the boards' blocks by name")
        << QByteArray()
        << hex("0001 007f") + QByteArray("SIZE_TIME") + QByteArray("INODE_CHANGE") + hex("00000000")
            + hex("0000000a") + QByteArray("LATER\0", 6)
        << "1 127" << true;
    // The seven boards' native blocks of the earlier set: 33, 24, 47, 20, 47, 32 and 22 bytes.
    QTest::newRow("earlier definition set's board blocks: left out")
        << QByteArray(225, '\x11')
        << hex("0001 0003") + QByteArray("SIZE_TIME") + QByteArray("INODE_CHANGE") << "1 3" << true;
}

void TestProjectChunk::stateBlocksOfEarlierAndLaterEditors()
{
    QFETCH(QByteArray, boards);
    QFETCH(QByteArray, later);
    QFETCH(QString, source);
    QFETCH(bool, ownFile);
    // A library file the block names, and what tells it from another in the block.
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("lib1.vxa"));
    QVERIFY(m_target->console->synthMemory()->saveFile(fileName));
    const KtPlatform::TFileStatus file = KtPlatform::fileStatus(fileName);
    QByteArray sizeAndTime(16, '\0');
    qToBigEndian(file.size, sizeAndTime.data());
    qToBigEndian(file.modifiedMsecs, sizeAndTime.data() + 8);
    QByteArray inodeAndChange(16, '\0');
    qToBigEndian(file.inode, inodeAndChange.data());
    qToBigEndian(file.changedNsecs, inodeAndChange.data() + 8);
    later.replace("SIZE_TIME", sizeAndTime);
    later.replace("INODE_CHANGE", inodeAndChange);
    const QByteArray block = hex("01") + storedText(fileName.toLatin1()) + hex("01")
        + bigEndian(quint32(boards.size())) + boards + later;
    const QByteArray body = savedChunk().bodyWithoutState() + kStateMarker
        + bigEndian(quint32(block.size())) + block;

    ConsoleRig rig;
    QuarnIMemAPIQObject& document = *rig.console->qself();
    document.setVoiceLibraryDirty(false);
    document.setEditBufferDirty(false);
    setBoardValues(rig);
    const QMap<QString, QByteArray> boardsBefore = boardValues(rig);
    QCOMPARE(checkChunk(rig, chunkOf(body)), long(KtResult::Ok));
    QCOMPARE(loadChunk(rig, chunkOf(body)), long(KtResult::Ok));
    QCOMPARE(voiceName(rig, 0, 0), QStringLiteral("Saved"));
    QVERIFY(document.isVoiceLibraryDirty());
    QVERIFY(document.isEditBufferDirty());
    QCOMPARE(document.getCurrentFileName(), fileName);
    QCOMPARE(document.currentFileWasOpenedOrSaved(), ownFile);
    QCOMPARE(storePoints(rig), source);
    QCOMPARE(boardValues(rig), boardsBefore);
    if (!boards.isEmpty())
        QVERIFY(saveChunk(rig).contains(boards));
}

// Each board's blocks come back on that board, named in the project by board and block: in an
// installation whose board list has another order (a board file grown larger than the others),
// one that lacks a board, and one whose definition of a board's block changed its size. The
// blocks no board there can take leave the boards as they were and are kept: the project that
// installation saves gives them back, byte for byte, to an installation that has their board
// (until another voice starts the boards afresh).
void TestProjectChunk::boardBlocksLandOnTheirOwnBoards_data()
{
    QTest::addColumn<QString>("installation");
    QTest::addColumn<QString>("unplaced"); // the board whose values it cannot take, if any
    QTest::newRow("board list in another order") << "XPB300-B1 first" << QString();
    QTest::newRow("a board the installation lacks") << "without XPB300-B3" << "XPB300-B3";
    QTest::newRow("a board's block of another size") << "XPB300-B1 smaller" << "XPB300-B1";
}

void TestProjectChunk::boardBlocksLandOnTheirOwnBoards()
{
    QFETCH(QString, installation);
    QFETCH(QString, unplaced);
    QByteArray chunk;
    QMap<QString, QByteArray> saved;
    {
        ConsoleRig source;
        QVERIFY(source.console->synthMemory()->CopyVoiceToEditBuffer(3, 5));
        setBoardValues(source);
        saved = boardValues(source);
        chunk = saveChunk(source);
    }
    QVERIFY(!chunk.isEmpty());

    QByteArray again;
    {
        ConsoleRig other(ConsoleRig::Set::Installed, [&](const TInstalledBundle& set) {
            if (installation == QLatin1String("XPB300-B1 first"))
                set.append(QStringLiteral("PlugIn/XPB300-B1.tpm"), QByteArray(8000, '\n'));
            else if (installation == QLatin1String("without XPB300-B3"))
                set.remove(QStringLiteral("PlugIn/XPB300-B3.tpm"));
            else
                set.shrinkB1NativeBlock();
        });
        CPlugInBoardBlk& boards = *other.console->synthMemory()->controller()->PlugInBoardBlk();
        QCOMPARE(boards.GetPlugInBoardNum(), unplaced == QLatin1String("XPB300-B3") ? 6 : 7);
        if (installation == QLatin1String("XPB300-B1 first"))
            QCOMPARE(boards.GetPlugInBoardData(0)->name, QStringLiteral("XPB300-B1"));
        const QMap<QString, QByteArray> before = boardValues(other);
        QCOMPARE(checkChunk(other, chunk), long(KtResult::Ok));
        QCOMPARE(loadChunk(other, chunk), long(KtResult::Ok));
        // Every board it has takes its own values, but the one whose block it cannot take.
        QMap<QString, QByteArray> expected;
        for (auto board = before.cbegin(); board != before.cend(); ++board)
            expected[board.key()] = board.key() == unplaced ? board.value() : saved.value(board.key());
        QCOMPARE(boardValues(other), expected);
        again = saveChunk(other);
        // Another voice in the edit buffer starts the boards afresh: the kept blocks go with them.
        if (!unplaced.isEmpty()) {
            other.console->synthMemory()->controller()->InitPlugInBoardData();
            QVERIFY(!saveChunk(other).contains(saved.value(unplaced)));
        }
    }
    QVERIFY(!again.isEmpty());

    ConsoleRig target;
    QCOMPARE(loadChunk(target, again), long(KtResult::Ok));
    QCOMPARE(boardValues(target), saved);
}

// Parts a body may lack: the layout (saved without a user interface), the edit-buffer part
// (written by earlier versions) and the document's state (written before it was kept). A body
// without the state leaves the document's state as it was; data after the layout that are no
// state section are left unread, as before the section existed.
void TestProjectChunk::bodiesWithoutOptionalParts_data()
{
    QTest::addColumn<bool>("withEditBuffer");
    QTest::addColumn<bool>("withLayout");
    QTest::addColumn<QByteArray>("after"); // what follows the layout
    QTest::newRow("no state") << true << true << QByteArray();
    QTest::newRow("no layout") << true << false << QByteArray();
    QTest::newRow("no edit-buffer part") << false << true << QByteArray();
    QTest::newRow("library alone") << false << false << QByteArray();
    QTest::newRow("other data after the layout") << true << true << QByteArray("\0\0\0\x0aLATER\0", 10);
    QTest::newRow("a marker alike cut short") << true << true << kStateMarker.left(12);
}

void TestProjectChunk::bodiesWithoutOptionalParts()
{
    QFETCH(bool, withEditBuffer);
    QFETCH(bool, withLayout);
    QFETCH(QByteArray, after);
    const SavedChunk& saved = savedChunk();
    const QByteArray body = saved.bodyWithoutState();
    const int editBufferPart = saved.editBufferTypeAt() - 17;
    QByteArray shortened = body.left(editBufferPart);
    if (withEditBuffer)
        shortened += body.mid(editBufferPart, 17 + 8 + kNormalVoiceSize);
    if (withLayout)
        shortened += body.right(saved.layout) + after;

    ConsoleRig rig;
    rig.console->synthMemory()->SetVoiceName(0, 0, QStringLiteral("Kept"));
    rig.api()->MAPI_setIndParam(kLevelElement, kLevelParam, 0, 77, ~0u,
                                IMemAPI::ePostMarkSendDirty);
    QuarnIMemAPIQObject& document = *rig.console->qself();
    document.setCurrentFileName(QStringLiteral("/kept/lib1.vxa"));
    document.setVoiceLibraryDirty(true);
    document.setEditBufferDirty(false);
    QCOMPARE(loadChunk(rig, chunkOf(shortened)), long(KtResult::Ok));
    QCOMPARE(document.getCurrentFileName(), QStringLiteral("/kept/lib1.vxa"));
    QVERIFY(document.isVoiceLibraryDirty());
    QVERIFY(!document.isEditBufferDirty());
    QCOMPARE(rig.prefs.values.value(0), QVariant(2));
    QCOMPARE(rig.prefs.values.value(519), QVariant(5));
    QCOMPARE(voiceName(rig, 0, 0), QStringLiteral("Saved"));
    QCOMPARE(rig.api()->MAPI_getIndParam(kLevelElement, kLevelParam, 0, false, nullptr) == 77,
             !withEditBuffer);
    // The layout read from a body without one is empty.
    QCOMPARE(rig.prefs.layout.isEmpty(), !withLayout);
}

void TestProjectChunk::olderChunk_data()
{
    QTest::addColumn<quint32>("flag");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("device");
    QTest::newRow("image flag 0") << quint32(0) << false << 5 << 2;
    QTest::newRow("image flag 1 with an image") << quint32(1) << true << 5 << 2;
    // The setup dialog's first and last entries, 1 and 16.
    QTest::newRow("channel 1, device 1") << quint32(0) << false << 0 << 0;
    QTest::newRow("channel 16, device 16, with an image") << quint32(1) << true << 15 << 15;
}

void TestProjectChunk::olderChunk()
{
    QFETCH(quint32, flag);
    QFETCH(bool, withImage);
    QFETCH(int, channel);
    QFETCH(int, device);
    ConsoleRig rig;
    rig.prefs.values = {{0, 9}, {519, 9}, {700, 1}};
    rig.console->synthMemory()->SetVoiceName(0, 0, QStringLiteral("Current"));
    QVERIFY(rig.console->synthMemory()->CopyVoiceToEditBuffer(1, 3));
    const int nameBefore = rig.api()->MAPI_getIndParam(kNameElement, 0, kNameParam, false, nullptr);

    const QByteArray image = withImage ? libraryImage(QStringLiteral("Older")) : QByteArray();
    QByteArray settings = hex("00000000");
    settings[0] = char(channel);
    settings[1] = char(device);
    const QByteArray chunk = olderChunkBytes(flag, image, settings);
    QByteArray checked;
    QCOMPARE(checkChunk(rig, chunk, -1, &checked), long(KtResult::Ok));
    QCOMPARE(checked, chunk);
    QCOMPARE(loadChunk(rig, chunk), long(KtResult::Ok));
    QCOMPARE(rig.prefs.values.value(519), QVariant(channel));
    QCOMPARE(rig.prefs.values.value(0), QVariant(device));
    QCOMPARE(rig.prefs.values.value(9).toString(),
             QStringLiteral("{01234567-89ab-cdef-fedc-ba9876543210}"));
    QCOMPARE(rig.prefs.values.value(8).toString(),
             QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));
    QCOMPARE(rig.prefs.values.value(700), QVariant(1));
    QCOMPARE(voiceName(rig, 0, 0), withImage ? QStringLiteral("Older") : QStringLiteral("Current"));
    // With an image, voice 0 of the first bank goes to the edit buffer.
    QCOMPARE(rig.api()->MAPI_getIndParam(kNameElement, 0, kNameParam, false, nullptr),
             withImage ? int('O') : nameBefore);
}

void TestProjectChunk::damagedChunkChangesNothing_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<qint64>("failReadsAfter"); // -1: the host's reads do not fail
    QTest::addColumn<long>("result");

    const SavedChunk& saved = savedChunk();
    const QByteArray chunk = saved.chunk;
    const QByteArray body = saved.body();
    const long failure = KtResult::Failure;
    const int library = saved.preferences;
    const int editBufferType = saved.editBufferTypeAt();
    const int layout = body.size() - saved.state - saved.layout;

    QTest::newRow("empty stream") << QByteArray() << qint64(-1) << failure;
    QTest::newRow("head cut short") << QByteArray("HXZT20") << qint64(-1) << failure;
    QTest::newRow("version 2001") << QByteArray("HXZT2001") + chunk.mid(8) << qint64(-1) << failure;
    QTest::newRow("length cut short") << chunk.left(10) << qint64(-1) << failure;
    QTest::newRow("length above 16 MiB")
        << QByteArray("HXZT2000") + hex("01000001") + body << qint64(-1) << failure;
    QTest::newRow("length of 16 MiB beyond the stream")
        << QByteArray("HXZT2000") + hex("01000000") + body << qint64(-1) << failure;
    QTest::newRow("length one beyond the stream")
        << QByteArray("HXZT2000") + bigEndian(quint32(body.size() + 1)) + body << qint64(-1)
        << failure;
    QTest::newRow("body cut short") << chunk.chopped(1) << qint64(-1) << failure;

    QTest::newRow("preferences cut short") << chunkOf(hex("00000005 00000000")) << qint64(-1)
                                           << failure;
    QTest::newRow("preference holding a picture")
        << patched(body, 4 + 4, 4, hex("00000006")) << qint64(-1) << failure;
    QTest::newRow("preference list of 2^31 values")
        << chunkOf(hex("00000001 00000001 00000002 80000000 00000010 00000001")) << qint64(-1)
        << failure;
    // Deep enough to exhaust the stack of a reader that follows the nesting.
    QByteArray nested = hex("00000001 00000001");
    for (int i = 0; i < 200000; ++i)
        nested += hex("00000002 00000001");
    nested += hex("00000010 00000001");
    QTest::newRow("preferences nested 200000 lists deep") << chunkOf(nested) << qint64(-1)
                                                          << failure;

    QTest::newRow("library part one byte short")
        << patched(body, library, 4, hex("0007f97f")) << qint64(-1) << failure;
    QTest::newRow("library header damaged")
        << patched(body, library + 4, 1, QByteArray(1, char(body.at(library + 4) ^ 0xFF)))
        << qint64(-1) << failure;
    QTest::newRow("edit buffer of an unknown voice type")
        << patched(body, editBufferType, 4, hex("00000009")) << qint64(-1) << failure;
    QTest::newRow("edit buffer one byte short")
        << patched(body, editBufferType + 4, 5, hex("000003b3")) << qint64(-1) << failure;
    QTest::newRow("edit buffer longer than the body")
        << patched(body, editBufferType + 4, 4, hex("00100000")) << qint64(-1) << failure;

    const QByteArray beforeState = saved.bodyWithoutState();
    QTest::newRow("layout without its terminating group") << chunkOf(beforeState.chopped(32))
                                                          << qint64(-1) << failure;
    QTest::newRow("layout cut inside a group") << chunkOf(beforeState.chopped(36)) << qint64(-1)
                                               << failure;
    QTest::newRow("layout ending in a group that is not all null")
        << chunkOf(beforeState.chopped(8) + hex("00000010 00000000")) << qint64(-1) << failure;

    // The state section: its block cut short, its length beyond the body, a flag that is neither
    // 0 nor 1.
    const int state = body.size() - saved.state;
    const int block = state + kStateMarker.size();
    QTest::newRow("state section cut short") << chunkOf(body.chopped(1)) << qint64(-1) << failure;
    QTest::newRow("state section marker alone") << chunkOf(body.left(block)) << qint64(-1)
                                                << failure;
    QTest::newRow("state block longer than the body")
        << patched(body, block, 4, bigEndian(quint32(saved.state))) << qint64(-1) << failure;
    QTest::newRow("state library flag 2") << patched(body, block + 4, 1, hex("02")) << qint64(-1)
                                          << failure;
    QTest::newRow("state edit-buffer flag 255")
        << patched(body, block + 4 + 5, 1, hex("ff")) << qint64(-1) << failure;
    // The later fields: a source cut short, or one that is no voice of the library that the
    // edit buffer's voice (a normal one) can have come from; a file's identity with a size below
    // -1, or without a file name.
    const int later = body.size() - saved.named - 36;
    QTest::newRow("state source cut short")
        << patched(body.chopped(saved.named + 35), block, 4,
                   bigEndian(quint32(saved.state - 14 - 4 - saved.named - 35)))
        << qint64(-1) << failure;
    QTest::newRow("state source beyond its bank's voices")
        << patched(body, later, 4, hex("0001 0080")) << qint64(-1) << failure;
    QTest::newRow("state source in a bank of drum voices")
        << patched(body, later, 4, hex("0002 0001")) << qint64(-1) << failure;
    QTest::newRow("state source in no bank") << patched(body, later, 4, hex("0063 0001"))
                                             << qint64(-1) << failure;
    QTest::newRow("state source with a voice alone")
        << patched(body, later, 4, hex("ffff 0001")) << qint64(-1) << failure;
    QTest::newRow("state file size -2")
        << patched(body, later + 4, 8, hex("fffffffffffffffe")) << qint64(-1) << failure;
    QTest::newRow("state file identity without a file name")
        << patched(body, later + 4, 8, hex("0000000000000010")) << qint64(-1) << failure;
    // The boards' blocks by name: more of them than the block's bytes can hold, one cut short.
    const int named = body.size() - saved.named;
    QTest::newRow("state boards' blocks by name: a count beyond the block")
        << patched(body, named, 4, hex("7fffffff")) << qint64(-1) << failure;
    QTest::newRow("state boards' blocks by name: the last one cut short")
        << patched(body.chopped(1), block, 4, bigEndian(quint32(saved.state - 14 - 4 - 1)))
        << qint64(-1) << failure;
    QTest::newRow("layout holding a picture")
        << patched(body, layout, 4, hex("00000006")) << qint64(-1) << failure;

    QTest::newRow("host read error in the head") << chunk << qint64(2) << long(kStreamError);
    QTest::newRow("host read error in the length") << chunk << qint64(10) << long(kStreamError);
    QTest::newRow("host read error in the body") << chunk << qint64(200000) << long(kStreamError);

    const QByteArray image = libraryImage(QStringLiteral("Older"));
    const QByteArray older = olderChunkBytes(1, image);
    QTest::newRow("older chunk cut in its unused bytes") << older.left(100) << qint64(-1)
                                                         << failure;
    QTest::newRow("older chunk cut in the output port")
        << older.left(kOlderOutputPort + 5) << qint64(-1) << failure;
    QTest::newRow("older chunk cut in the input port")
        << older.left(kOlderInputPort + 5) << qint64(-1) << failure;
    QTest::newRow("older chunk cut in the image flag")
        << older.left(kOlderImageFlag + 2) << qint64(-1) << failure;
    QTest::newRow("older chunk image one byte short") << older.chopped(1) << qint64(-1) << failure;
    QByteArray damagedImage = older;
    damagedImage[kOlderFields] = char(damagedImage.at(kOlderFields) ^ 0xFF);
    QTest::newRow("older chunk image header damaged") << damagedImage << qint64(-1) << failure;
    QTest::newRow("older chunk host read error in the image flag")
        << older << qint64(kOlderImageFlag + 1) << long(kStreamError);
    QTest::newRow("older chunk host read error in the image")
        << older << qint64(kOlderFields + 1000) << long(kStreamError);

    // What the older form cannot hold: the setup dialog offers channels and devices 1 to 16
    // (stored 0 to 15), and the image flag is 0 or 1.
    QTest::newRow("older chunk image flag 2") << olderChunkBytes(2) << qint64(-1) << failure;
    QTest::newRow("older chunk image flag 1 in the other byte order")
        << olderChunkBytes(0x01000000, image) << qint64(-1) << failure;
    QTest::newRow("older chunk channel 17") << olderChunkBytes(0, {}, hex("10020000"))
                                            << qint64(-1) << failure;
    QTest::newRow("older chunk channel 200") << olderChunkBytes(0, {}, hex("c8020000"))
                                             << qint64(-1) << failure;
    QTest::newRow("older chunk device 17") << olderChunkBytes(0, {}, hex("05100000"))
                                           << qint64(-1) << failure;
    QTest::newRow("older chunk device 255") << olderChunkBytes(0, {}, hex("05ff0000"))
                                            << qint64(-1) << failure;
    // A current chunk whose tag was damaged is no older chunk either.
    for (const char* tag : {"HXZU", "hxzt", "XXXX"})
        QTest::newRow(qPrintable(QStringLiteral("tag %1").arg(QLatin1String(tag))))
            << QByteArray(tag) + chunk.mid(4) << qint64(-1) << failure;
}

void TestProjectChunk::damagedChunkChangesNothing()
{
    QFETCH(QByteArray, chunk);
    QFETCH(qint64, failReadsAfter);
    QFETCH(long, result);
    ConsoleRig& rig = *m_target;
    const ConsoleState before(rig);
    // Without a console the check refuses it alike, and keeps no bytes.
    QByteArray checked;
    QCOMPARE(checkChunk(rig, chunk, failReadsAfter, &checked), result);
    QVERIFY(checked.isEmpty());
    QCOMPARE(loadChunk(rig, chunk, failReadsAfter), result);
    const ConsoleState after(rig);
    QCOMPARE(after.preferences, before.preferences);
    QCOMPARE(after.layout, before.layout);
    QCOMPARE(after.firstVoice, QStringLiteral("Kept"));
    QCOMPARE(after.level, 77);
    QCOMPARE(after.editBufferType, before.editBufferType);
    QCOMPARE(after.fileName, QStringLiteral("/kept/target.vxa"));
    QCOMPARE(after.libraryModified, before.libraryModified);
    QCOMPARE(after.editBufferModified, before.editBufferModified);
    QCOMPARE(after.boards, before.boards);
    QCOMPARE(after.source.category, before.source.category);
    QCOMPARE(after.source.number, before.source.number);
}

// A load that cannot be completed after its chunk passed every check (the preferences refuse
// what they read) changes nothing either, also while the person compares: compare mode stays on
// with the compared voice in the edit buffer, and COMPARE off brings the edits back.
void TestProjectChunk::loadNotCompletedWhileComparingChangesNothing()
{
    ConsoleRig rig;
    FakeClientServices services;
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    // The port selection a load makes writes what it chose into the preferences.
    rig.prefs.values = {{0, 3}, {519, 7}};
    rig.api()->MAPI_setPortsFromPreferences();
    QuarnIMemAPIQObject& document = *rig.console->qself();
    rig.console->synthMemory()->SetVoiceName(0, 0, QStringLiteral("Kept"));
    QVERIFY(document.loadToEditBuffer(1, 3, false));
    rig.api()->MAPI_setIndParam(kLevelElement, kLevelParam, 0, 77, ~0u,
                                IMemAPI::ePostMarkSendDirty);
    document.setCurrentFileName(QStringLiteral("/kept/target.vxa"));
    document.setVoiceLibraryDirty(true);
    document.setCompareMode(true);
    QVERIFY(document.compareMode());
    const ConsoleState before(rig);
    QVERIFY(before.level != 77); // the compared voice

    rig.prefs.refuseReads = true;
    QCOMPARE(loadChunk(rig, savedChunk().chunk), long(KtResult::Failure));
    rig.prefs.refuseReads = false;
    QCoreApplication::processEvents();
    const ConsoleState after(rig);
    QVERIFY(document.compareMode());
    QCOMPARE(after.preferences, before.preferences);
    QCOMPARE(after.firstVoice, QStringLiteral("Kept"));
    QCOMPARE(after.level, before.level);
    QCOMPARE(after.fileName, QStringLiteral("/kept/target.vxa"));
    QVERIFY(after.libraryModified && after.editBufferModified);
    QCOMPARE(storePoints(rig), QStringLiteral("1 3"));
    document.setCompareMode(false);
    QCOMPARE(rig.api()->MAPI_getIndParam(kLevelElement, kLevelParam, 0, false, nullptr), 77);
}

void TestProjectChunk::dirtyFlagFollowsTheSave_data()
{
    QTest::addColumn<qint64>("failWritesAfter"); // -1: no failure
    QTest::addColumn<qint64>("cutWritesAfter");  // -1: writes are not cut
    QTest::addColumn<long>("result");
    QTest::newRow("saved") << qint64(-1) << qint64(-1) << long(KtResult::Ok);
    QTest::newRow("write error in the magic") << qint64(2) << qint64(-1) << long(kStreamError);
    QTest::newRow("write error in the version") << qint64(6) << qint64(-1) << long(kStreamError);
    QTest::newRow("write error in the length") << qint64(10) << qint64(-1) << long(kStreamError);
    QTest::newRow("write error in the body") << qint64(5000) << qint64(-1) << long(kStreamError);
    QTest::newRow("write cut short in the length") << qint64(-1) << qint64(9)
                                                   << long(KtResult::Failure);
    QTest::newRow("write cut short in the body") << qint64(-1) << qint64(5000)
                                                 << long(KtResult::Failure);
}

void TestProjectChunk::dirtyFlagFollowsTheSave()
{
    QFETCH(qint64, failWritesAfter);
    QFETCH(qint64, cutWritesAfter);
    QFETCH(long, result);
    ConsoleRig rig;
    QuarnIMemAPIQObject& document = *rig.console->qself();
    rig.api()->MAPI_setIndParam(kLevelElement, kLevelParam, 0, 55, ~0u,
                                IMemAPI::ePostMarkSendDirty);
    QVERIFY(document.DSL_documentDirty());
    HostStream host;
    if (failWritesAfter >= 0)
        host.stream->failWritesAfter(size_t(failWritesAfter));
    if (cutWritesAfter >= 0)
        host.stream->cutWritesAfter(size_t(cutWritesAfter));
    QCOMPARE(rig.api()->MAPI_saveIStream(host.stream), result);
    QCOMPARE(document.DSL_documentDirty(), result != KtResult::Ok);
}

void TestProjectChunk::bigEndianValues()
{
    HostStream out;
    QCOMPARE(write_int4(out.stream, 0x0007FA55), long(KtResult::Ok));
    QCOMPARE(out.bytes(), hex("0007fa55"));
    HostStream in(hex("81020304"));
    ULONG value = 0;
    QCOMPARE(read_int4(in.stream, value), long(KtResult::Ok));
    QCOMPARE(value, ULONG(0x81020304));
    // Three bytes are a value cut short.
    HostStream cut(hex("010203"));
    QCOMPARE(read_int4(cut.stream, value), long(KtResult::Failure));
    HostStream full;
    full.stream->cutWritesAfter(3);
    QCOMPARE(write_int4(full.stream, 1), long(KtResult::Failure));
}

// The body alone, as the shell writes and reads it in its own form: after a length of its own,
// through a data stream on the shell's buffer.
void TestProjectChunk::bodyThroughADataStream()
{
    ConsoleRig source;
    source.prefs.values = {{0, 4}, {519, 6}};
    source.console->synthMemory()->SetVoiceName(0, 0, QStringLiteral("Shell"));
    QByteArray shellForm = hex("00000000");
    {
        QDataStream out(&shellForm, QIODevice::Append);
        out.setVersion(QDataStream::Qt_3_3);
        QCOMPARE(source.api()->MAPI_saveViaStream(out), long(KtResult::Ok));
    }
    QCOMPARE(shellForm.mid(4, 4), hex("00000002")); // two preferences
    shellForm += "after";

    ConsoleRig target;
    {
        // Cut short: refused, nothing changes, the stream is where it was.
        const QByteArray cut = shellForm.left(shellForm.size() - 40);
        QDataStream in(cut);
        in.setVersion(QDataStream::Qt_3_3);
        in.skipRawData(4);
        QCOMPARE(target.api()->MAPI_loadViaStream(in), long(KtResult::Failure));
        QCOMPARE(in.device()->pos(), qint64(4));
        QVERIFY(target.prefs.values.value(519) != QVariant(6));
    }
    QDataStream in(shellForm);
    in.setVersion(QDataStream::Qt_3_3);
    in.skipRawData(4);
    QCOMPARE(target.api()->MAPI_loadViaStream(in), long(KtResult::Ok));
    QCOMPARE(target.prefs.values.value(0), QVariant(4));
    QCOMPARE(target.prefs.values.value(519), QVariant(6));
    QCOMPARE(voiceName(target, 0, 0), QStringLiteral("Shell"));
    // What follows the body is left to the caller.
    QCOMPARE(in.device()->readAll(), QByteArray("after"));
}

void TestProjectChunk::withoutPreferences()
{
    ConsoleRig rig;
    rig.console->MAPI_associate(&rig.port, nullptr, 0, nullptr);
    const long unexpected = KtResult::Unexpected;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QCOMPARE(rig.api()->MAPI_saveViaStream(out), unexpected);
    QVERIFY(bytes.isEmpty());
    QDataStream in(savedChunk().body());
    QCOMPARE(rig.api()->MAPI_loadViaStream(in), unexpected);
    HostStream host;
    QCOMPARE(rig.api()->MAPI_saveIStream(host.stream), unexpected);
    QVERIFY(host.bytes().isEmpty());
    QCOMPARE(loadChunk(rig, savedChunk().chunk), unexpected);
}

// The host saves and loads its project on its own thread while the MIDI input or the user
// change parameters, and the user changes the library's file name and modified mark on the GUI
// thread.
void TestProjectChunk::saveAndLoadWhileAnotherThreadEdits()
{
    ConsoleRig rig;
    // The chunk carries the edit buffer that the other thread edits.
    QVERIFY(rig.console->synthMemory()->CopyVoiceToEditBuffer(0, 3));
    std::atomic<bool> done{false};
    std::atomic<int> edits{0};
    std::thread editor([&] {
        for (int i = 0; i < 2000000 && !done; ++i) {
            rig.api()->MAPI_setIndParam(kLevelElement, kLevelParam, 0, i % 128, ~0u,
                                        IMemAPI::ePostMarkSendDirty);
            ++edits;
        }
    });
    QList<long> results;
    std::thread host([&] {
        for (int round = 0; round < 3; ++round) {
            const QByteArray chunk = saveChunk(rig);
            results.append(chunk.isEmpty() ? KtResult::Failure : loadChunk(rig, chunk));
        }
        done = true;
    });
    // The GUI thread names files, writes one (this session's own, with its identity) and takes
    // the loaded projects' states (queued to it) while the host thread saves.
    QTemporaryDir folder;
    QuarnIMemAPIQObject& document = *rig.console->qself();
    for (int i = 0; !done; ++i) {
        if (i % 50 == 0)
            document.fileSave(folder.filePath(QStringLiteral("own.vxa")));
        else
            document.setCurrentFileName(i % 2 ? QStringLiteral("/a/one.vxa") : QStringLiteral("/b/two.vxa"));
        document.setVoiceLibraryDirty(i % 3 == 0);
        QCoreApplication::processEvents();
    }
    host.join();
    editor.join();
    QCoreApplication::processEvents();
    QCOMPARE(results, (QList<long>{KtResult::Ok, KtResult::Ok, KtResult::Ok}));
    QVERIFY(edits > 0);
}

QTEST_MAIN(TestProjectChunk)
#include "tst_projectchunk.moc"
