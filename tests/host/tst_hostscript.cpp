// The host's script language: every step's form, the errors of bad lines with their line numbers,
// and the window added to the layout of the plug-in's project chunk.

#include "hostscript.h"

#include <QBuffer>
#include <QDataStream>
#include <QRect>
#include <QTest>
#include <QVariant>

using KtHost::ScriptStep;

namespace {

QByteArray bytesOf(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

std::vector<uint8_t> vectorOf(const QByteArray& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A chunk of the console's current form: head, body length, and a body of `payload` followed by
// the layout's closing group of four null values.
QByteArray chunkWithBody(const QByteArray& payload)
{
    const QByteArray terminator = QByteArray::fromHex("00000000FFFFFFFF").repeated(4);
    const QByteArray body = payload + terminator;
    QByteArray chunk("HXZT2000");
    const quint32 length = quint32(body.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char(length >> shift));
    return chunk + body;
}

} // namespace

class TestHostScript : public QObject {
    Q_OBJECT
private slots:
    void stepsParsed_data();
    void stepsParsed();
    void elementEditorOpened_data();
    void elementEditorOpened();
    void badLinesNamed_data();
    void badLinesNamed();
    void everyBadLineIsNamed();
    void windowAddedToLayout();
    void layoutGroupAsQtWritesIt();
    void chunksRefused_data();
    void chunksRefused();
};

void TestHostScript::stepsParsed_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("limit");

    const int open = int(ScriptStep::Kind::Open), receive = int(ScriptStep::Kind::Receive),
              turn = int(ScriptStep::Kind::Turn), play = int(ScriptStep::Kind::Play),
              shot = int(ScriptStep::Kind::Screenshot), wait = int(ScriptStep::Kind::Wait),
              quit = int(ScriptStep::Kind::Quit);
    QTest::newRow("open") << "open voiceedit" << open << "" << 0 << 10000;
    QTest::newRow("open within") << "open voiceedit within 2500" << open << "" << 0 << 2500;
    QTest::newRow("receive") << "  receive   editbuffer  " << receive << "" << 0 << 10000;
    QTest::newRow("turn up") << "turn AmpVolumeNormal 3" << turn << "AmpVolumeNormal" << 3 << 10000;
    QTest::newRow("turn down within") << "turn FilterCutoffNormal -127 within 50" << turn
                                      << "FilterCutoffNormal" << -127 << 50;
    QTest::newRow("turn plus sign") << "turn AmpPanNormal +1" << turn << "AmpPanNormal" << 1 << 10000;
    QTest::newRow("play") << "play key within 4000" << play << "" << 0 << 4000;
    QTest::newRow("screenshot") << "screenshot host-script.png" << shot << "host-script.png" << 0
                                << 10000;
    QTest::newRow("wait zero") << "wait 0" << wait << "" << 0 << 10000;
    QTest::newRow("wait") << "wait 600000" << wait << "" << 600000 << 10000;
    QTest::newRow("quit, comment after") << "quit # the end" << quit << "" << 0 << 10000;
}

void TestHostScript::stepsParsed()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(int, amount);
    QFETCH(int, limit);
    std::vector<std::string> errors;
    const std::vector<ScriptStep> steps =
        KtHost::parseScript("# a session\n\n" + line.toStdString() + "\n", &errors);
    QVERIFY2(errors.empty(), errors.empty() ? "" : errors.front().c_str());
    QCOMPARE(steps.size(), size_t(1));
    const ScriptStep& step = steps.front();
    QCOMPARE(step.line, 3);
    QCOMPARE(int(step.kind), kind);
    QCOMPARE(QString::fromStdString(step.name), name);
    QCOMPARE(step.amount, amount);
    QCOMPARE(int(step.limit.count()), limit);
    if (step.kind == ScriptStep::Kind::Open) {
        QCOMPARE(step.module, std::string("{b40856e5-71f8-40a5-8b70-9191dd69d0dc}"));
        QCOMPARE(step.editorId, 1);
        QCOMPARE(step.width, 653);
        QCOMPARE(step.height, 416);
    }
}

void TestHostScript::elementEditorOpened_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("editorId");
    QTest::newRow("element 1") << "open element 1" << 1;
    QTest::newRow("element 4 within") << "open element 4 within 3000" << 4;
}

void TestHostScript::elementEditorOpened()
{
    QFETCH(QString, line);
    QFETCH(int, editorId);
    std::vector<std::string> errors;
    const std::vector<ScriptStep> steps = KtHost::parseScript(line.toStdString() + "\n", &errors);
    QVERIFY(errors.empty());
    QCOMPARE(steps.size(), size_t(1));
    const ScriptStep& step = steps.front();
    QCOMPARE(int(step.kind), int(ScriptStep::Kind::Open));
    // The normal element module's editor n is the editor of element n.
    QCOMPARE(step.module, std::string("{2ff2debb-c7ad-4ffb-badc-c349ec4078a9}"));
    QCOMPARE(step.editorId, editorId);
    QCOMPARE(step.width, 487);
    QCOMPARE(step.height, 359);
    QCOMPARE(step.windowClass, std::string("NormalElement"));
}

void TestHostScript::badLinesNamed_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown step") << "click OK"
                                  << "line 2: unknown step \"click\" (open, receive, turn, play, "
                                     "screenshot, wait, quit)";
    const QString openWhat = "line 2: open takes the window to open: \"open voiceedit\" or "
                             "\"open element N\" (N 1 to 4)";
    QTest::newRow("open what") << "open" << openWhat;
    QTest::newRow("open other") << "open dialogs" << openWhat;
    QTest::newRow("open element 0") << "open element 0" << openWhat;
    QTest::newRow("open element 5") << "open element 5" << openWhat;
    QTest::newRow("open element without number") << "open element" << openWhat;
    QTest::newRow("receive what") << "receive bank"
                                  << "line 2: receive takes what to receive: \"receive editbuffer\"";
    QTest::newRow("turn without steps")
        << "turn AmpVolumeNormal"
        << "line 2: turn takes a control's object name and a number of steps (-127..127, not 0)";
    QTest::newRow("turn zero")
        << "turn AmpVolumeNormal 0"
        << "line 2: turn takes a control's object name and a number of steps (-127..127, not 0)";
    QTest::newRow("turn too far")
        << "turn AmpVolumeNormal 128"
        << "line 2: turn takes a control's object name and a number of steps (-127..127, not 0)";
    QTest::newRow("turn not a number")
        << "turn AmpVolumeNormal 3x"
        << "line 2: turn takes a control's object name and a number of steps (-127..127, not 0)";
    QTest::newRow("within without number")
        << "turn AmpVolumeNormal 3 within"
        << "line 2: \"within\" takes one number of milliseconds above 0, at the end of the step";
    QTest::newRow("within zero")
        << "play key within 0"
        << "line 2: \"within\" takes one number of milliseconds above 0, at the end of the step";
    QTest::newRow("within not at the end")
        << "open within 100 voiceedit"
        << "line 2: \"within\" takes one number of milliseconds above 0, at the end of the step";
    QTest::newRow("within on a step that does not wait")
        << "screenshot a.png within 100" << "line 2: screenshot takes one file name ending in .png";
    QTest::newRow("screenshot not png")
        << "screenshot shot.jpg" << "line 2: screenshot takes one file name ending in .png";
    QTest::newRow("wait negative")
        << "wait -5" << "line 2: wait takes a number of milliseconds (0..600000)";
    QTest::newRow("wait too long")
        << "wait 600001" << "line 2: wait takes a number of milliseconds (0..600000)";
    QTest::newRow("quit with words") << "quit now" << "line 2: quit takes nothing";
}

void TestHostScript::badLinesNamed()
{
    QFETCH(QString, line);
    QFETCH(QString, error);
    std::vector<std::string> errors;
    KtHost::parseScript("open voiceedit\n" + line.toStdString() + "\nquit\n", &errors);
    QCOMPARE(errors.size(), size_t(1));
    QCOMPARE(QString::fromStdString(errors.front()), error);
}

// A script is checked whole: each bad line is named, the good ones between do not hide them.
void TestHostScript::everyBadLineIsNamed()
{
    std::vector<std::string> errors;
    const std::vector<ScriptStep> steps = KtHost::parseScript(
        "open voiceedit\r\nturn\nreceive editbuffer\n\n   # comment\nplay piano\nquit\n", &errors);
    QCOMPARE(errors.size(), size_t(2));
    QVERIFY(errors[0].rfind("line 2: turn takes", 0) == 0);
    QVERIFY(errors[1].rfind("line 6: play takes", 0) == 0);
    QCOMPARE(steps.size(), size_t(3));
    QCOMPARE(steps[0].line, 1);
    QCOMPARE(steps[1].line, 3);
    QCOMPARE(steps[2].line, 7);
}

void TestHostScript::windowAddedToLayout()
{
    const QByteArray payload("\x01\x02\x03", 3);
    std::vector<uint8_t> chunk = vectorOf(chunkWithBody(payload));
    std::string error;
    QVERIFY(KtHost::addWindowToLayout(chunk, "1;{b4}", 653, 416, &error));
    const QByteArray expected = QByteArray("HXZT2000")
        + QByteArray::fromHex("0000005B") + payload
        // the window key, a string of 6 characters
        + QByteArray::fromHex("00000003" "0000000C" "0031003B007B00620034007D")
        // the rectangle: left, top, right, bottom
        + QByteArray::fromHex("00000008" "00000000" "00000000" "0000028C" "0000019F")
        // no private state, window state 0
        + QByteArray::fromHex("00000000FFFFFFFF" "00000011" "00000000")
        + QByteArray::fromHex("00000000FFFFFFFF").repeated(4);
    QCOMPARE(bytesOf(chunk), expected);
}

// The group is read back by Qt's data stream in the Qt 3 form the plug-in uses.
void TestHostScript::layoutGroupAsQtWritesIt()
{
    std::vector<uint8_t> chunk = vectorOf(chunkWithBody(QByteArray()));
    const QString key = QStringLiteral("1;{b40856e5-71f8-40a5-8b70-9191dd69d0dc}");
    QVERIFY(KtHost::addWindowToLayout(chunk, key.toStdString(), 653, 416, nullptr));

    QByteArray written;
    {
        QDataStream out(&written, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_3_3);
        out << QVariant(key) << QVariant(QRect(0, 0, 653, 416)) << QVariant()
            << QVariant(uint(0));
        for (int i = 0; i < 4; ++i)
            out << QVariant();
    }
    QCOMPARE(bytesOf(chunk).mid(12), written);

    QDataStream in(bytesOf(chunk).mid(12));
    in.setVersion(QDataStream::Qt_3_3);
    QVariant group[4];
    for (QVariant& value : group)
        in >> value;
    QCOMPARE(group[0].toString(), key);
    QCOMPARE(group[1].toRect(), QRect(0, 0, 653, 416));
    QVERIFY(!group[2].isValid());
    QCOMPARE(group[3].toUInt(), 0u);
}

void TestHostScript::chunksRefused_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QString>("error");

    const QByteArray good = chunkWithBody(QByteArray("abc"));
    QByteArray olderForm(4 + 232 + 4 + 16 + 4 + 16 + 4, '\0');
    QTest::newRow("older form") << olderForm
                                << "the plug-in's project is not of the form HXZT 2000";
    QTest::newRow("too short") << QByteArray("HXZT") << "the plug-in's project is not of the form HXZT 2000";
    QTest::newRow("cut") << good.left(good.size() - 1)
                         << "the plug-in's project names a body of 35 bytes but holds 34";
    QByteArray noLayout = good;
    noLayout[noLayout.size() - 1] = '\0';
    QTest::newRow("no layout at the end") << noLayout
                                          << "the plug-in's project does not end with a window layout";
}

void TestHostScript::chunksRefused()
{
    QFETCH(QByteArray, chunk);
    QFETCH(QString, error);
    std::vector<uint8_t> bytes = vectorOf(chunk);
    std::string why;
    QVERIFY(!KtHost::addWindowToLayout(bytes, "1;{b4}", 653, 416, &why));
    QCOMPARE(QString::fromStdString(why), error);
    QCOMPARE(bytesOf(bytes), chunk);
}

QTEST_GUILESS_MAIN(TestHostScript)
#include "tst_hostscript.moc"
