// The preferences of one host document: defaults, stored values, the stream form that travels in
// the project, and the window layout that goes through the user-interface server.

#include "appserver.h"
#include "editoriprefsquery.h"
#include "guithreadcall.h"
#include "shellrig.h"
#include "userinterfaceserver.h"

#include <QBuffer>
#include <QDataStream>
#include <QRect>
#include <QTest>
#include <QUuid>

namespace {

// Four null variants; Qt 3 streams a null variant as type 0 and a null string.
const QByteArray kTerminatingGroup = QByteArray::fromHex("00000000ffffffff").repeated(4);

// The ports default to this text and not to an invalid variant, so the defaults test expects a
// string for ids 8 and 9.
const QString kNullPort = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

// Returns what `write` puts into a fresh stream. The version has to be set before the call,
// because it decides how variants and their type numbers are encoded.
QByteArray streamed(const std::function<void(QDataStream&)>& write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_3_3);
    write(out);
    return bytes;
}

} // namespace

class TestEditorIPrefsQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    // Runs after each test, failed ones included, so a shortened time scale cannot leak into the
    // next test.
    void cleanup() { NS_Shell::setTimeScale(1.0); }

    void newObjectAnswersItsDefaults_data();
    void newObjectAnswersItsDefaults();
    void storedValueWinsOverTheDefault();
    void portIdentitiesComeFromTheirTexts_data();
    void portIdentitiesComeFromTheirTexts();
    void streamHoldsStoredValuesOnly();
    void readingReplacesTheWholeMap();
    void clientInfoComesFromTheConnectedHost();
    void layoutNeedsTheUserInterfaceServer();
    void layoutTravelsThroughTheServer();
    void layoutWrittenFromAHostThreadIsCapturedOnTheGuiThread();
    void layoutStaysCompleteWhenTheGuiThreadIsBusy();
};

void TestEditorIPrefsQuery::newObjectAnswersItsDefaults_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("device number") << 0 << QVariant(0);
    for (int id : {1, 2, 3, 4, 10})
        QTest::addRow("flag %d", id) << id << QVariant(1);
    QTest::newRow("input port") << 8 << QVariant(kNullPort);
    QTest::newRow("output port") << 9 << QVariant(kNullPort);
    // These ids have no default: an unset one answers with an invalid variant instead of a zero.
    for (int id : {11, 12, 512, 513, 514, 515, 516, 518, 519, 7})
        QTest::addRow("no default %d", id) << id << QVariant();
}

void TestEditorIPrefsQuery::newObjectAnswersItsDefaults()
{
    QFETCH(int, id);
    QFETCH(QVariant, value);
    EditorIPrefsQuery prefs(nullptr);
    QCOMPARE(prefs.getProperty(id), value);
    QCOMPARE(prefs.getProperty(id).isValid(), value.isValid());
    // A default is answered but does not count as stored. The null pointer shows that availability
    // can be asked without fetching the value.
    QVERIFY(!prefs.propertyValueAvailable(id, nullptr));
}

void TestEditorIPrefsQuery::storedValueWinsOverTheDefault()
{
    EditorIPrefsQuery prefs(nullptr);
    QCOMPARE(prefs.setProperty(0, 5), 0L);
    QCOMPARE(prefs.setProperty(519, 3), 0L);
    QCOMPARE(prefs.getProperty(0), QVariant(5));
    // The default stays readable beside the stored 5: storing covers it and does not overwrite it.
    QCOMPARE(prefs.getDefault(0), QVariant(0));
    QVariant value;
    // Id 519 has no default, so the 3 can only come from the stored values.
    QVERIFY(prefs.propertyValueAvailable(519, &value));
    QCOMPARE(value, QVariant(3));
    // Setting the defaults again does not touch stored values.
    prefs.setDefaults();
    QCOMPARE(prefs.getProperty(0), QVariant(5));
}

void TestEditorIPrefsQuery::portIdentitiesComeFromTheirTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("output");
    QTest::addColumn<QUuid>("expected");
    const QUuid port = QUuid::fromString(u"{6e5cb24e-a0bb-400d-9b75-042334a0c76a}");
    QTest::newRow("output port") << 9 << port.toString() << true << port;
    QTest::newRow("input port") << 8 << port.toString() << false << port;
    // Id 9 is set but the input side is asked, which reads id 8. That still holds the null text,
    // so the answer is a null identity.
    QTest::newRow("output unset, input asked") << 9 << port.toString() << false << QUuid();
    // Text that does not parse gives a null identity, not an error.
    QTest::newRow("not a uuid") << 9 << QStringLiteral("port 3") << true << QUuid();
}

void TestEditorIPrefsQuery::portIdentitiesComeFromTheirTexts()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(bool, output);
    QFETCH(QUuid, expected);
    EditorIPrefsQuery prefs(nullptr);
    QCOMPARE(prefs.getGUID(output), QUuid());
    prefs.setProperty(id, text);
    QCOMPARE(prefs.getGUID(output), expected);
}

void TestEditorIPrefsQuery::streamHoldsStoredValuesOnly()
{
    EditorIPrefsQuery prefs(nullptr);
    // With nothing stored only the count is written, four zero bytes; the defaults stay out of the
    // stream.
    QCOMPARE(streamed([&](QDataStream& s) { QCOMPARE(prefs.writeToStream(s), 0L); }),
             QByteArray::fromHex("00000000"));
    // Stored in descending order on purpose, so the ascending keys in the stream cannot come from
    // insertion order. 519 appears as 0x207, and the whole is 4 + 2 * 12 = 28 bytes.
    prefs.setProperty(519, 2);
    prefs.setProperty(0, 1);
    // Count, then each key and its variant (Qt 3 int: type 16), in ascending key order.
    QCOMPARE(streamed([&](QDataStream& s) { prefs.writeToStream(s); }),
             QByteArray::fromHex("00000002"
                                 "00000000" "00000010" "00000001"
                                 "00000207" "00000010" "00000002"));
}

void TestEditorIPrefsQuery::readingReplacesTheWholeMap()
{
    EditorIPrefsQuery source(nullptr);
    source.setProperty(0, 7);
    source.setProperty(516, 120);
    const QByteArray bytes = streamed([&](QDataStream& s) { source.writeToStream(s); });

    EditorIPrefsQuery prefs(nullptr);
    // This key is not in the stream, so it must be gone after reading; a merge would keep it.
    prefs.setProperty(519, 4);
    QDataStream in(bytes);
    // Has to match the version that streamed() writes with, or the variants would be decoded
    // wrongly.
    in.setVersion(QDataStream::Qt_3_3);
    QCOMPARE(prefs.readFromStream(in), 0L);
    QCOMPARE(prefs.getProperty(0), QVariant(7));
    QCOMPARE(prefs.getProperty(516), QVariant(120));
    QVERIFY(!prefs.getProperty(519).isValid());
}

void TestEditorIPrefsQuery::clientInfoComesFromTheConnectedHost()
{
    ShellRig rig;
    EditorIPrefsQuery* prefs = rig.component->preferences();
    IHXClientInfo* info = nullptr;
    // Without a connected host there is nothing to hand out. After connecting, a null result
    // pointer is still refused.
    QCOMPARE(prefs->getClientInfo(&info), KtResult::Failure);
    QCOMPARE(rig.connect(), KtResult::Ok);
    QCOMPARE(prefs->getClientInfo(nullptr), KtResult::Failure);
    QCOMPARE(prefs->getClientInfo(&info), KtResult::Ok);
    QVERIFY(info);
    // The info arrives with a reference that belongs to the caller.
    info->Release();
}

void TestEditorIPrefsQuery::layoutNeedsTheUserInterfaceServer()
{
    // Made without a component, so no user-interface server can be reached. Both directions must
    // then fail before touching the stream: nothing is written, and the read position stays at 0.
    EditorIPrefsQuery prefs(nullptr);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QCOMPARE(prefs.writeUIPrefsToStream(out), KtResult::Failure);
    QVERIFY(bytes.isEmpty());
    QDataStream in(QByteArray(16, '\0'));
    QCOMPARE(prefs.readUIPrefsFromStream(in), KtResult::Failure);
    QCOMPARE(in.device()->pos(), 0);
}

void TestEditorIPrefsQuery::layoutTravelsThroughTheServer()
{
    ShellRig rig;
    EditorIPrefsQuery* prefs = rig.component->preferences();
    // Two saved windows and the terminating group, as a project holds them.
    const QByteArray layout = streamed([](QDataStream& s) {
        s << QVariant(QStringLiteral("3;{6e5cb24e-a0bb-400d-9b75-042334a0c76a}"))
          << QVariant(QRect(10, 20, 300, 200)) << QVariant() << QVariant(0u);
        s << QVariant(QStringLiteral("1;{6e5cb24e-a0bb-400d-9b75-042334a0c76a}"))
          << QVariant(QRect(0, 0, 640, 480)) << QVariant(QStringLiteral("private")) << QVariant(2u);
        for (int i = 0; i < 4; ++i)
            s << QVariant();
    });
    // The extra bytes stand for project data behind the layout, which the reader must leave alone.
    QDataStream in(layout + QByteArray("after"));
    in.setVersion(QDataStream::Qt_3_3);
    QCOMPARE(prefs->readUIPrefsFromStream(in), 0L);
    const QList<QVariant> saved = rig.component->userInterfaceServer()->savedLayout();
    // Two windows of four values each; the terminating group is not kept. Index 5 is thus the
    // second window's rectangle, 4 + 1.
    QCOMPARE(saved.size(), 8);
    QCOMPARE(saved[0].toString(), QStringLiteral("3;{6e5cb24e-a0bb-400d-9b75-042334a0c76a}"));
    QCOMPARE(saved[5].toRect(), QRect(0, 0, 640, 480));
    QCOMPARE(saved[6].toString(), QStringLiteral("private"));
    // The reader stops after the terminating group.
    QCOMPARE(in.device()->pos(), layout.size());

    // No page has shown the windows yet: a project saved now keeps them as they came.
    QCOMPARE(streamed([&](QDataStream& s) { QCOMPARE(prefs->writeUIPrefsToStream(s), 0L); }),
             layout);
}

void TestEditorIPrefsQuery::layoutWrittenFromAHostThreadIsCapturedOnTheGuiThread()
{
    ShellRig rig;
    EditorIPrefsQuery* prefs = rig.component->preferences();
    QByteArray bytes;
    long result = -1;
    onHostThread([&] {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_3_3);
        result = prefs->writeUIPrefsToStream(out);
    });
    QCOMPARE(result, 0L);
    // No window was saved in this rig, so the terminating group is the whole layout.
    QCOMPARE(bytes, kTerminatingGroup);
}

void TestEditorIPrefsQuery::layoutStaysCompleteWhenTheGuiThreadIsBusy()
{
    ShellRig rig;
    EditorIPrefsQuery* prefs = rig.component->preferences();
    // 20 ms at a scale of 0.005 corresponds to a full wait of 4 s.
    NS_Shell::setTimeScale(0.005);   // 20 ms
    // The GUI thread processes nothing while the host thread saves: the project still gets a
    // complete (empty) layout rather than none.
    QByteArray bytes;
    long result = -1;
    std::thread host([&] {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_3_3);
        result = prefs->writeUIPrefsToStream(out);
    });
    // A plain join keeps the GUI thread from processing events, which is the busy state under
    // test. Waiting with an event loop would let the capture through.
    host.join();
    QCOMPARE(result, 0L);
    QCOMPARE(bytes, kTerminatingGroup);
}

QTEST_MAIN(TestEditorIPrefsQuery)
#include "tst_editoriprefsquery.moc"
