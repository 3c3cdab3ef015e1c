// The project as the host keeps it: IPersistStream of the main component saving into and
// loading from the host's stream, on the GUI thread and from host threads.

#include "appserver.h"
#include "compipersiststream.h"
#include "damagedprojects.h"
#include "editoriprefsquery.h"
#include "hoststream.h"
#include "imemapi.h"
#include "quarnimemapi.h"
#include "synthmemory.h"
#include "shellrig.h"

#include <QTest>

namespace {

// The level of the edit buffer's first element (41 20 00).
constexpr short kElement = 0x41;
constexpr short kParam = 0x20;
constexpr short kChannel = 0;
// Changed by edit() together with the level, so the tests can tell whether a load restored the
// preferences as well as the synth memory.
constexpr int kChannelPreference = 519;

// Asks for the stream interface before any connect(), which lets tests call it without a console.
// The reference is given back in this destructor's body, so before the ShellRig base is destroyed.
struct ProjectRig : ShellRig {
    IPersistStream* persistence = nullptr;
    ProjectRig()
    {
        void* object = nullptr;
        component->QueryInterface(kIID_IPersistStream, &object);
        persistence = static_cast<IPersistStream*>(object);
    }
    ~ProjectRig() { persistence->Release(); }

    // Goes through the console without a null check, so connect() must have succeeded first.
    int parameter() const
    {
        return component->console()->MAPI_getIndParam(kElement, kParam, kChannel, false, nullptr);
    }
    void edit(int value, int channel)
    {
        // The edit buffer goes into the project once it holds a voice.
        auto* console = dynamic_cast<QuarnIMemAPI*>(component->console());
        // The voice is copied before the value is set, because the copy fills the edit buffer and
        // would overwrite the value. qFatal ends the run, whereas a QVERIFY here would only leave
        // this helper and let the test go on.
        if (!console || !console->synthMemory()->CopyVoiceToEditBuffer(1, 3))
            qFatal("no voice in the edit buffer");
        component->console()->MAPI_setIndParam(kElement, kParam, kChannel, value, ~0u,
                                               IMemAPI::ePostMarkSendDirty);
        component->preferences()->setProperty(kChannelPreference, channel);
    }
    std::vector<uint8_t> save()
    {
        auto* stream = new KtHost::CHostStream;
        if (persistence->Save(stream, true) != KtResult::Ok)
            qFatal("the project was not saved");
        // The bytes are copied out while the rig still holds its reference to the stream.
        std::vector<uint8_t> bytes = stream->bytes();
        stream->Release();
        return bytes;
    }
    // Hands the result back instead of aborting, since several tests expect a refusal. The rig's
    // reference ends as soon as Load returns, so a load that is only posted cannot rely on it.
    HRESULT load(const std::vector<uint8_t>& bytes)
    {
        auto* stream = new KtHost::CHostStream(bytes);
        const HRESULT result = persistence->Load(stream);
        stream->Release();
        return result;
    }
};

// Reads four bytes, so at + 3 must lie inside the vector. The bytes 00 00 01 02 give 258. Widening
// before the shift keeps a first byte of 0x80 or more from overflowing a signed int.
uint32_t bigEndianAt(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8
        | bytes[at + 3];
}

} // namespace

// Each test function builds its own rig, so no console, edit or dirty state passes from one to the
// next.
class TestProjectPersistence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void saveWritesTheChunkHead();
    void loadGivesBackTheSavedState();
    void dirtyUntilSaved();
    void failedSaveKeepsTheDocumentDirty();
    void saveRefusesWithoutStreamOrConsole();
    void sizeMaxAndClassIdentity();
    void loadFromAHostThreadBeforeConnectRunsOnceConnected();
    void loadFromAHostThreadBeforeConnectRefusesADamagedProject_data();
    void loadFromAHostThreadBeforeConnectRefusesADamagedProject();
    void damagedProjectLoadsNothing_data();
    void damagedProjectLoadsNothing();
};

void TestProjectPersistence::saveWritesTheChunkHead()
{
    ProjectRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    const std::vector<uint8_t> bytes = rig.save();
    // Guards the reads of bytes 8 to 11 below and keeps size() - 12 from wrapping around.
    QVERIFY(bytes.size() > 12);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes.data()), 8), QByteArray("HXZT2000"));
    // The length counts only the body after the 12-byte head: a chunk of 2012 bytes carries 2000.
    QCOMPARE(size_t(bigEndianAt(bytes, 8)), bytes.size() - 12);
}

void TestProjectPersistence::loadGivesBackTheSavedState()
{
    ProjectRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.edit(20, 7);
    const std::vector<uint8_t> saved = rig.save();
    rig.edit(90, 3);
    // Proves that the second edit took effect, so the 20 seen later can only come from the load.
    QCOMPARE(rig.parameter(), 90);
    QCOMPARE(rig.load(saved), KtResult::Ok);
    QCOMPARE(rig.parameter(), 20);
    QCOMPARE(rig.component->preferences()->getProperty(kChannelPreference), QVariant(7));
}

void TestProjectPersistence::dirtyUntilSaved()
{
    ProjectRig rig;
    QCOMPARE(rig.persistence->IsDirty(), KtResult::Failure);   // no console yet
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.edit(33, 1);
    // Ok means dirty and Failure means unchanged, so the answer without a console equals that of a
    // saved project.
    QCOMPARE(rig.persistence->IsDirty(), KtResult::Ok);
    rig.save();
    QCOMPARE(rig.persistence->IsDirty(), KtResult::Failure);
}

void TestProjectPersistence::failedSaveKeepsTheDocumentDirty()
{
    ProjectRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.edit(33, 1);
    // As byte counts, the limits stop the write inside the tag (0 to 7), inside the length (8 to
    // 11) and inside the body.
    for (size_t limit : {size_t(4), size_t(10), size_t(1000)}) {
        auto* stream = new KtHost::CHostStream;
        stream->failWritesAfter(limit);
        // The true asks to clear the dirty state, which must not happen when the write fails.
        QVERIFY(rig.persistence->Save(stream, true) != KtResult::Ok);
        stream->Release();
        QCOMPARE(rig.persistence->IsDirty(), KtResult::Ok);
    }
}

void TestProjectPersistence::saveRefusesWithoutStreamOrConsole()
{
    ProjectRig rig;
    auto* stream = new KtHost::CHostStream;
    QCOMPARE(rig.persistence->Save(stream, true), KtResult::Failure);   // not connected
    QCOMPARE(rig.connect(), KtResult::Ok);
    QCOMPARE(rig.persistence->Save(nullptr, true), KtResult::Failure);
    // Neither refusal may leave even part of a head in the stream.
    QVERIFY(stream->bytes().empty());
    stream->Release();
}

void TestProjectPersistence::sizeMaxAndClassIdentity()
{
    ProjectRig rig;
    ULARGE_INTEGER size{};
    QCOMPARE(rig.persistence->GetSizeMax(nullptr), KtResult::Failure);
    QCOMPARE(rig.persistence->GetSizeMax(&size), KtResult::Ok);
    // 16 * 1024 * 1024, answered here without a connection.
    QCOMPARE(size.LowPart, 16777216u);
    QCOMPARE(size.HighPart, 0u);
    Z_GUID id;
    QCOMPARE(rig.persistence->GetClassID(nullptr), KtResult::Failure);
    QCOMPARE(rig.persistence->GetClassID(&id), KtResult::Ok);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&id), sizeof id).toHex(),
             QByteArray("27bcaafd5fdd4e72b9bbac16ca8fba51"));
}

void TestProjectPersistence::loadFromAHostThreadBeforeConnectRunsOnceConnected()
{
    std::vector<uint8_t> saved;
    {
        ProjectRig source;
        QCOMPARE(source.connect(), KtResult::Ok);
        source.edit(20, 7);
        saved = source.save();
    }
    ProjectRig rig;
    HRESULT result = -1;
    std::thread host([&] { result = rig.load(saved); });
    // No events are processed during the join, so a load that waited for the GUI thread would hang
    // here.
    host.join();
    QCOMPARE(result, KtResult::Ok);
    // The host connects before the GUI thread gets to the posted load.
    QCOMPARE(rig.connect(), KtResult::Ok);
    // An invalid QVariant means the preference was never set: connecting alone has not run the
    // load.
    QCOMPARE(rig.component->preferences()->getProperty(kChannelPreference), QVariant());
    QCoreApplication::processEvents();
    QCOMPARE(rig.component->preferences()->getProperty(kChannelPreference), QVariant(7));
    QCOMPARE(rig.parameter(), 20);
}

// The host hears of a project the console would refuse when it loads it, before any console
// exists, and nothing is left waiting for the connection.
void TestProjectPersistence::loadFromAHostThreadBeforeConnectRefusesADamagedProject_data()
{
    QTest::addColumn<QByteArray>("chunk");
    ProjectRig source;
    QCOMPARE(source.connect(), KtResult::Ok);
    source.edit(20, 7);
    const std::vector<uint8_t> saved = source.save();
    for (const TDamagedProject& project :
         damagedProjects(QByteArray(reinterpret_cast<const char*>(saved.data()), qsizetype(saved.size()))))
        QTest::newRow(project.name) << project.chunk;
}

void TestProjectPersistence::loadFromAHostThreadBeforeConnectRefusesADamagedProject()
{
    QFETCH(QByteArray, chunk);
    ProjectRig rig;
    // Starts as the value the test must not end with, so an answer that never arrives fails too.
    HRESULT result = KtResult::Ok;
    std::thread host([&] { result = rig.load(std::vector<uint8_t>(chunk.begin(), chunk.end())); });
    host.join();
    QCOMPARE(result, KtResult::Failure);
    QCOMPARE(rig.connect(), KtResult::Ok);
    // Taken after connecting but before events run, so a load still waiting would show up as a
    // changed level.
    const int level = rig.parameter();
    QCoreApplication::processEvents();
    QCOMPARE(rig.parameter(), level);
    QCOMPARE(rig.component->preferences()->getProperty(kChannelPreference), QVariant());
}

void TestProjectPersistence::damagedProjectLoadsNothing_data()
{
    // The rows carry only a selector, because the damage is applied to bytes the test itself
    // saves.
    QTest::addColumn<int>("damage");
    QTest::newRow("truncated body") << 0;
    QTest::newRow("older form cut short") << 1;
    QTest::newRow("wrong version") << 2;
    QTest::newRow("length above 16 MiB") << 3;
    QTest::newRow("length beyond the stream") << 4;
    QTest::newRow("empty") << 5;
}

void TestProjectPersistence::damagedProjectLoadsNothing()
{
    QFETCH(int, damage);
    ProjectRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    rig.edit(20, 7);
    std::vector<uint8_t> bytes = rig.save();
    rig.edit(90, 3);
    switch (damage) {
    case 0:
        // The head still announces the full body: of 2012 bytes 1006 remain, with 994 after a head
        // that promises 2000.
        bytes.resize(bytes.size() / 2);
        break;
    case 1:
        // Without the tag the chunk is read as the older form, whose fields end past these bytes.
        bytes[0] = 'X';
        bytes.resize(200);
        break;
    case 2:
        // Changes the last character of the tag, giving HXZT2001.
        bytes[7] = '1';
        break;
    case 3:
        // 01 00 00 01 is 16777217, one more than the 16 MiB limit.
        bytes[8] = 0x01;
        bytes[9] = 0x00;
        bytes[10] = 0x00;
        bytes[11] = 0x01;
        break;
    case 4:
        // The length becomes at least 0x00F00000, or 15728640: below the limit, so only the
        // stream's real size can expose it.
        bytes[8] = 0x00;
        bytes[9] = 0xF0;
        break;
    case 5:
        bytes.clear();
        break;
    }
    QVERIFY(rig.load(bytes) != KtResult::Ok);
    // The second edit must survive whole; 20 or 7 would mean that part of the refused project was
    // applied.
    QCOMPARE(rig.parameter(), 90);
    QCOMPARE(rig.component->preferences()->getProperty(kChannelPreference), QVariant(3));
}

QTEST_MAIN(TestProjectPersistence)
#include "tst_projectpersistence.moc"
