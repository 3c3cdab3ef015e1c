// The model of what the instrument's edit buffer holds, by itself: a row is a run of steps (sends
// aimed, begun, arrived or stopped; writes of the edit buffer, of places, of the whole library;
// port selections) and what the model then says it holds. The console's tests show the model at
// work against the simulated instrument; these show what they cannot single out: that a write
// elsewhere leaves what is held alone, and that nothing but a whole arrival counts.

#include "instrumenteditbuffer.h"

#include <QTest>

namespace {

using Voice = InstrumentEditBuffer::Voice;

// The import file of the rows' import voice.
const int importFile = 0;

// Runs the steps, separated by ", ": "aim edit", "aim 0 4" (a library place), "aim compared 0 1",
// "aim import 0 2", "begin", "arrive", "stop", "refuse", "edit written", "written 0 3-5",
// "library written", "port 7" (the proxy's count of output-port selections), "compared in edit",
// "forget", "receive begun" and "edit received" (a receive of the instrument's edit buffer at its
// first block and with its voice whole in the edit buffer), "message sent".
bool run(InstrumentEditBuffer& model, const QString& steps)
{
    for (const QString& step : steps.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QStringList word = step.split(QLatin1Char(' '));
        if (step == QLatin1String("aim edit")) {
            model.aim(Voice::EditBuffer);
        } else if (word.size() == 3 && word[0] == QLatin1String("aim")) {
            model.aim(Voice::LibraryPlace, word[1].toInt(), word[2].toInt());
        } else if (word.size() == 4 && word[1] == QLatin1String("compared")) {
            model.aim(Voice::ComparedVoice, word[2].toInt(), word[3].toInt());
        } else if (word.size() == 4 && word[1] == QLatin1String("import")) {
            model.aim(Voice::ImportVoice, word[2].toInt(), word[3].toInt(), &importFile);
        } else if (step == QLatin1String("begin")) {
            model.sendBegun();
        } else if (step == QLatin1String("arrive")) {
            model.sendArrivedWhole();
        } else if (step == QLatin1String("stop")) {
            model.sendStopped();
        } else if (step == QLatin1String("refuse")) {
            model.sendRefused();
        } else if (step == QLatin1String("edit written")) {
            model.editBufferWritten();
        } else if (word.size() == 3 && word[0] == QLatin1String("written")) {
            const QStringList range = word[2].split(QLatin1Char('-'));
            model.placesWritten(word[1].toInt(), range.first().toInt(), range.last().toInt());
        } else if (step == QLatin1String("library written")) {
            model.libraryWritten();
        } else if (word.size() == 2 && word[0] == QLatin1String("port")) {
            model.outputPortSelections(word[1].toULongLong());
        } else if (step == QLatin1String("compared in edit")) {
            model.comparedVoiceInEditBuffer();
        } else if (step == QLatin1String("forget")) {
            model.forget();
        } else if (step == QLatin1String("import file closed")) {
            model.importFileClosed(&importFile);
        } else if (step == QLatin1String("receive begun")) {
            model.editBufferReceiveBegun();
        } else if (step == QLatin1String("edit received")) {
            model.editBufferReceived();
        } else if (step == QLatin1String("message sent")) {
            model.messageSent();
        } else {
            qWarning("no such step: %s", qPrintable(step));
            return false;
        }
    }
    return true;
}

// What the model says it holds: "edit", "place 0 4", "import 0 2", or "nothing".
QString holds(const InstrumentEditBuffer& model)
{
    QStringList said;
    if (model.holdsEditBuffer())
        said << QStringLiteral("edit");
    for (int bank = 0; bank < 2; ++bank) {
        for (int number = 0; number < 8; ++number) {
            if (model.holdsPlace(bank, number, nullptr))
                said << QStringLiteral("place %1 %2").arg(bank).arg(number);
            if (model.holdsPlace(bank, number, &importFile))
                said << QStringLiteral("import %1 %2").arg(bank).arg(number);
        }
    }
    return said.isEmpty() ? QStringLiteral("nothing") : said.join(QLatin1String(", "));
}

} // namespace

class TestInstrumentEditBuffer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whatIsHeldFollowsSendsAndWrites_data();
    void whatIsHeldFollowsSendsAndWrites();
    void aStoppedSendSaysWhichVoiceWasOnItsWay();
    void theAuditionOutlivesWhatIsKnownUntilAWayBack_data();
    void theAuditionOutlivesWhatIsKnownUntilAWayBack();
};

void TestInstrumentEditBuffer::whatIsHeldFollowsSendsAndWrites_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("holds");

    const QString edit = QStringLiteral("aim edit, begin, arrive");
    const QString heard = QStringLiteral("aim 0 4, begin, arrive");
    QTest::newRow("a session's start") << "" << "nothing";
    QTest::newRow("the edit buffer sent whole") << edit << "edit";
    QTest::newRow("its send begun, not arrived") << "aim edit, begin" << "nothing";
    QTest::newRow("its send stopped") << "aim edit, begin, stop, arrive" << "nothing";
    QTest::newRow("its send refused") << edit + ", aim edit, refuse" << "nothing";
    QTest::newRow("aimed at, never begun") << "aim edit, arrive" << "nothing";
    QTest::newRow("the edit buffer written after it arrived") << edit + ", edit written"
                                                              << "nothing";
    QTest::newRow("written while on its way") << "aim edit, begin, edit written, arrive"
                                              << "nothing";
    QTest::newRow("a place written") << edit + ", written 0 4-4" << "edit";
    // An audition counts while its send runs: a second click sends nothing more.
    QTest::newRow("an audition aimed at") << "aim 0 4" << "place 0 4";
    QTest::newRow("an audition on its way") << "aim 0 4, begin" << "place 0 4";
    QTest::newRow("an audition stopped") << "aim 0 4, begin, stop" << "nothing";
    QTest::newRow("an audition refused") << "aim 0 4, refuse" << "nothing";
    QTest::newRow("an audition arrived") << heard << "place 0 4";
    QTest::newRow("the auditioned place written over") << heard + ", written 0 3-5" << "nothing";
    QTest::newRow("another place written") << heard + ", written 0 5-7, written 1 4-4"
                                           << "place 0 4";
    QTest::newRow("the library written") << heard + ", library written" << "nothing";
    QTest::newRow("the edit buffer written while auditioning") << heard + ", edit written"
                                                               << "place 0 4";
    QTest::newRow("an import voice") << "aim import 0 2, begin, arrive, library written"
                                     << "import 0 2";
    QTest::newRow("the import voice's file closed")
        << "aim import 0 2, begin, arrive, import file closed" << "nothing";
    // The instrument's own edit buffer received: both hold it once it is whole, until the next
    // write; nothing is known while it comes, after it was cut short, or when anything went out
    // to the instrument or another port was chosen meanwhile.
    const QString received = QStringLiteral("receive begun, edit received");
    QTest::newRow("the edit buffer received") << heard + ", " + received << "edit";
    QTest::newRow("received, then written") << received + ", edit written" << "nothing";
    QTest::newRow("a receive begun") << edit + ", receive begun" << "nothing";
    QTest::newRow("a receive cut short, then a write") << edit + ", receive begun, edit written"
                                                       << "nothing";
    QTest::newRow("a whole voice with no receive begun") << "edit received" << "nothing";
    QTest::newRow("a message sent while receiving")
        << "receive begun, message sent, edit received" << "nothing";
    QTest::newRow("a message sent before the receive") << "message sent, " + received << "edit";
    QTest::newRow("an audition while receiving") << "receive begun, " + heard + ", edit received"
                                                 << "place 0 4";
    QTest::newRow("another port while receiving")
        << "port 3, receive begun, port 4, edit received" << "nothing";
    QTest::newRow("the edit buffer's send running into it")
        << "aim edit, begin, receive begun, arrive, edit received" << "nothing";
    QTest::newRow("an audition's send running into it")
        << "aim 0 4, begin, receive begun, arrive, edit received" << "place 0 4";
    QTest::newRow("a receive cut short, then one whole")
        << "receive begun, message sent, " + received << "edit";
    // The compared voice is the edit buffer once compare mode has put it there.
    QTest::newRow("the compared voice arrived") << "aim compared 0 1, begin, arrive" << "nothing";
    QTest::newRow("the compared voice in the edit buffer")
        << "aim compared 0 1, begin, arrive, edit written, compared in edit" << "edit";
    QTest::newRow("the compared voice's send stopped")
        << "aim compared 0 1, begin, stop, edit written, compared in edit" << "nothing";
    QTest::newRow("the compared voice, then the edit buffer written")
        << "aim compared 0 1, begin, arrive, edit written, compared in edit, edit written"
        << "nothing";
    // The port: the first count seen is the start's; any other one is another port (or the
    // same one back), and unknown stays unknown when the count comes back.
    QTest::newRow("the port seen as it is") << "port 3, " + edit + ", port 3" << "edit";
    QTest::newRow("another port selection") << "port 3, " + edit + ", port 4" << "nothing";
    QTest::newRow("away and back") << "port 3, " + heard + ", port 4, port 3" << "nothing";
    QTest::newRow("sent again on the new port") << "port 3, port 4, " + edit + ", port 4"
                                                << "edit";
}

void TestInstrumentEditBuffer::whatIsHeldFollowsSendsAndWrites()
{
    QFETCH(QString, steps);
    QFETCH(QString, holds);
    InstrumentEditBuffer model;
    QVERIFY(run(model, steps));
    QCOMPARE(::holds(model), holds);
}

// The stop answers the voice that was on its way, for the notice that names it; a stop with no
// send running answers nothing, and a send that arrived is not cut by a later stop.
void TestInstrumentEditBuffer::aStoppedSendSaysWhichVoiceWasOnItsWay()
{
    InstrumentEditBuffer model;
    QVERIFY(run(model, QStringLiteral("aim 1 6, begin")));
    const InstrumentEditBuffer::Held cut = model.sendStopped();
    QCOMPARE(int(cut.voice), int(Voice::LibraryPlace));
    QCOMPARE(cut.bank, short(1));
    QCOMPARE(cut.number, short(6));
    QCOMPARE(int(model.sendStopped().voice), int(Voice::Unknown));
    QVERIFY(run(model, QStringLiteral("aim edit, begin, arrive")));
    QCOMPARE(int(model.sendStopped().voice), int(Voice::Unknown));
    QVERIFY(model.holdsEditBuffer());
}

void TestInstrumentEditBuffer::theAuditionOutlivesWhatIsKnownUntilAWayBack_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("audition"); // "none", "held" (its voice as it is) or "gone"

    const QString heard = QStringLiteral("port 3, aim 0 4, begin, arrive");
    const QString imported = QStringLiteral("aim import 0 2, begin, arrive");
    QTest::newRow("no audition") << "port 3, aim edit, begin, arrive" << "none";
    QTest::newRow("aimed at") << "aim 0 4" << "held";
    QTest::newRow("arrived") << heard << "held";
    QTest::newRow("clicked again") << heard + ", aim 0 4" << "held";
    QTest::newRow("another place written") << heard + ", written 0 5-7" << "held";
    QTest::newRow("the edit buffer written") << heard + ", edit written" << "held";
    // Its voice changed or went: a way out is due.
    QTest::newRow("its place written over") << heard + ", written 0 3-5" << "gone";
    QTest::newRow("the library written") << heard + ", library written" << "gone";
    QTest::newRow("another port") << heard + ", port 4" << "gone";
    QTest::newRow("forgotten") << heard + ", forget" << "gone";
    QTest::newRow("its send stopped") << "aim 0 4, begin, stop" << "gone";
    QTest::newRow("its send refused") << "aim 0 4, refuse" << "gone";
    QTest::newRow("an import voice") << imported + ", library written" << "held";
    QTest::newRow("its import file closed") << imported + ", import file closed" << "gone";
    // Ways back end it, also after its voice went.
    QTest::newRow("the edit buffer aimed at") << heard + ", port 4, aim edit" << "none";
    QTest::newRow("the compared voice aimed at") << heard + ", aim compared 0 1" << "none";
    QTest::newRow("the instrument's voice received") << heard + ", receive begun" << "none";
}

// The audition is the person's state: it stays open while nothing is known of the instrument
// (another port, a stopped send), so that a way out still sends the edit buffer, and it says
// when its voice is no longer what the instrument was sent.
void TestInstrumentEditBuffer::theAuditionOutlivesWhatIsKnownUntilAWayBack()
{
    QFETCH(QString, steps);
    QFETCH(QString, audition);
    InstrumentEditBuffer model;
    QVERIFY(run(model, steps));
    const bool open = model.audition().voice != Voice::Unknown;
    QCOMPARE(!open ? QStringLiteral("none")
                   : model.auditionVoiceGone() ? QStringLiteral("gone") : QStringLiteral("held"),
             audition);
}

QTEST_GUILESS_MAIN(TestInstrumentEditBuffer)
#include "tst_instrumenteditbuffer.moc"
