// The bulk receive and transmit dialogs on the real console with its recording port, driven
// through their slots as the buttons and the console drive them: the state tables (progress 99,
// 100, 101, errors, Stop), closing during a transfer (which stops it), the time-outs, the
// dialogs without a console, and the editors the add-on makes for them. Reports from other threads:
// tst_bulkthreads.cpp and, against the simulated instrument, tst_bulkendtoend.cpp.

#include "appserver.h"
#include "bulkrig.h"
#include "dialogsaddon.h"
#include "fakeclientservices.h"
#include "fakedialogs.h"
#include "iquarnvoicedata.h"
#include "monitoractions.h"

#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Adjacent literals in the calls below join into one string before the conversion, so
// "f043207f00120000" "1e" "f7" is a single ten-byte message, split only to set the interval byte
// apart.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Key of the transmit interval in the rig's preference values.
constexpr int kPrefTransmitInterval = 516;

// A console at a transmit interval of 30 ms (interval byte 1E), with a spy on the library's
// modification: a cancelled receive marks the library modified, a stopped request does not.
struct BulkRig {
    // Declared before the spy, because members are built in this order and the spy needs the
    // document of a console that already exists.
    ConsoleRig rig;
    QSignalSpy modified{documentOf(rig), &QuarnIMemAPIQObject::voiceLibraryModified};

    // 30 is 0x1e, the byte before the closing f7 in each bulk request the tests expect. A
    // different value here would break those comparisons.
    BulkRig() { rig.prefs.values[kPrefTransmitInterval] = 30; }
    IMemAPI* api() const { return rig.api(); }
    QuarnIMemAPIQObject* document() const { return documentOf(rig); }
    // The requests at the port since the last call.
    QList<QByteArray> takeMessages()
    {
        // Copies the list before emptying it, so that each comparison covers just what went out
        // since the previous call. Calls that ignore the result are there to empty the port.
        QList<QByteArray> messages = rig.port.messages;
        rig.port.messages.clear();
        return messages;
    }
};

// What a user can read off the receive dialog at one moment, taken together so that later steps
// cannot mix two states.
struct ReceiveView {
    QString title;
    bool receiving;
    int bar;
};

// Takes the Stop button as the sign of a running transfer. That holds only while the dialog itself
// is shown, since a child of a hidden window is never visible; call it from inside the modal loop.
ReceiveView viewOf(const ReceiveDialog& dialog)
{
    const bool receiving = dialog.StopButton->isVisible();
    return {dialog.GroupBox->title(), receiving, dialog.ReceiveProgressBar->value()};
}

} // namespace

// Most checks sit in a lambda that runModal calls inside the dialog's loop. A failed QVERIFY or
// QCOMPARE there returns from the lambda alone: runModal then ends the dialog and the test
// function carries on, with the failure already recorded.
class TestBulkDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void receiveListsTheCategoriesAndRequestsTheSelected_data();
    void receiveListsTheCategoriesAndRequestsTheSelected();
    void receiveStates_data();
    void receiveStates();
    void stopDecidesByTheTransfer_data();
    void stopDecidesByTheTransfer();
    void receiveTimesOut_data();
    void receiveTimesOut();
    void receivingDialogEnds_data();
    void receivingDialogEnds();
    void transmitStates_data();
    void transmitStates();
    void transmitStopResetsAndStopsTheConsole();
    void transmitDestroyedDuringItsRunStopsTheConsole();
    void closingDuringATransferStopsIt_data();
    void closingDuringATransferStopsIt();
    void aStopElsewhereEndsTheCompareSendsWindow();
    void withoutConsoleNothingIsShown();
    void addOnMakesTheBulkEditors_data();
    void addOnMakesTheBulkEditors();
};

// ---------------------------------------------------------------------------------------------
// ReceiveDialog

void TestBulkDialogs::receiveListsTheCategoriesAndRequestsTheSelected_data()
{
    QTest::addColumn<int>("entry"); // -1: the last entry
    QTest::addColumn<QByteArray>("request");
    // The rows differ in the seventh byte: 00 for entry 0 and 03 for entry 3, while the last entry
    // asks with 06 wherever it stands in the list.
    QTest::newRow("first category") << 0 << hex("f043207f00120000" "1e" "f7");
    QTest::newRow("plug-in user bank") << 3 << hex("f043207f00120300" "1e" "f7");
    QTest::newRow("preset voices, the last entry") << -1 << hex("f043207f00120600" "1e" "f7");
}

void TestBulkDialogs::receiveListsTheCategoriesAndRequestsTheSelected()
{
    QFETCH(int, entry);
    QFETCH(QByteArray, request);
    BulkRig rig;
    // Not deleted here: execute() schedules the deletion and runModal carries it out after the
    // loop, so the pointer must not be used once runModal has returned.
    auto* dialog = makeDialog<ReceiveDialog>(rig.api(), "ReceiveDialog");
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        QComboBox& list = *dialog->ReceiveTypeComboBox;
        // With more than four entries, index 3 and the last index are different, so the second and
        // third rows really test two entries.
        QVERIFY(list.count() > 4);
        QCOMPARE(list.itemText(list.count() - 1), QStringLiteral("Preset Voices"));
        QCOMPARE(list.currentIndex(), 0);
        QVERIFY(!dialog->StopButton->isVisible());
        // Turns the table's -1 into the last index, so the row does not depend on how many
        // categories there are.
        list.setCurrentIndex(entry < 0 ? list.count() - 1 : entry);
        // Drops whatever reached the port before the click, so that the comparison sees the
        // request of the Start button alone.
        rig.takeMessages();
        QTest::mouseClick(dialog->StartButton, Qt::LeftButton);
        QCOMPARE(rig.takeMessages(), QList<QByteArray>{request});
        QCOMPARE(dialog->GroupBox->title(), QStringLiteral("Receiving..."));
        // Ends the waiting request before runModal closes the dialog, so that this test does not
        // also depend on what closing does during a transfer.
        dialog->stopTransfer();
    });
}

void TestBulkDialogs::receiveStates_data()
{
    // The three report lists are played in a fixed order: progress, then errors, then later.
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<QList<int>>("errors");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("receiving");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("timerMs"); // the time-out armed; 0: none
    QTest::addColumn<int>("modified"); // the receive was cancelled: the library changed
    QTest::addColumn<QList<int>>("later"); // progress after the errors
    const QString receivingText = QStringLiteral("Receiving...");
    const QString completed = QStringLiteral("Receive completed successfully");
    using L = QList<int>;
    // The armed wait tells how far the receive has come: 8000 until progress above 0 is reported,
    // 4000 after that, and 0 once completion or an error has ended the receive.
    QTest::newRow("started") << L{} << L{} << receivingText << true << 0 << 8000 << 0 << L{};
    // The request's own first report, before any dump came (a session's first receive makes it).
    QTest::newRow("0 before any data keeps the first dump's wait")
        << L{0} << L{} << receivingText << true << 0 << 8000 << 0 << L{};
    QTest::newRow("99 keeps receiving") << L{40, 99} << L{} << receivingText << true << 99 << 4000
                                        << 0 << L{};
    // 100 is shown on the bar as well as ending the receive; the next row's 101 only ends it, so
    // the bar stays at the 40 reported before.
    QTest::newRow("100 completes") << L{40, 100} << L{} << completed << false << 100 << 0 << 0 << L{};
    QTest::newRow("101 completes") << L{40, 101} << L{} << completed << false << 40 << 0 << 0 << L{};
    QTest::newRow("a late report after completion changes nothing")
        << L{100, 30} << L{} << completed << false << 100 << 0 << 0 << L{};
    QTest::newRow("checksum error") << L{40} << L{1}
                                    << QStringLiteral("Bulk Data Checksum Error!") << false << 40
                                    << 0 << 1 << L{};
    // An error cancels the receive even when no progress came, so the library counts as modified
    // here. Stop and the time-out differ: without data they only stop the request and modify
    // nothing.
    QTest::newRow("byte count error") << L{} << L{2}
                                      << QStringLiteral("Bulk Data Byte Count Error!") << false
                                      << 0 << 0 << 1 << L{};
    QTest::newRow("block number error") << L{} << L{3}
                                        << QStringLiteral("Bulk Data Number Error!") << false << 0
                                        << 0 << 1 << L{};
    // This code has no text of its own, so the title still reads as if receiving although the
    // controls are back at rest and the receive was cancelled.
    QTest::newRow("error 4 ends the receive and keeps the title")
        << L{20} << L{4} << receivingText << false << 20 << 0 << 1 << L{};
    QTest::newRow("error 0 changes nothing") << L{20} << L{0} << receivingText << true << 20
                                             << 4000 << 0 << L{};
    // The first code decides: its text stays and the library is marked modified once, not three
    // times.
    QTest::newRow("several errors end the receive once")
        << L{20} << L{1, 2, 3} << QStringLiteral("Bulk Data Checksum Error!") << false << 20 << 0
        << 1 << L{};
    // The later 70 must neither move the bar from 20 nor arm the timer again.
    QTest::newRow("progress after an error changes nothing")
        << L{20} << L{1} << QStringLiteral("Bulk Data Checksum Error!") << false << 20 << 0 << 1 << L{70};
}

void TestBulkDialogs::receiveStates()
{
    QFETCH(QList<int>, progress);
    QFETCH(QList<int>, errors);
    QFETCH(QString, title);
    QFETCH(bool, receiving);
    QFETCH(int, bar);
    QFETCH(int, timerMs);
    QFETCH(int, modified);
    QFETCH(QList<int>, later);
    BulkRig rig;
    auto* dialog = makeDialog<ReceiveDialog>(rig.api(), "ReceiveDialog");
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        // Called directly instead of through the button, as the click itself is covered by the
        // test of the category list.
        dialog->StartTransfer();
        for (int percent : progress)
            dialog->setProgress(percent);
        for (int code : errors)
            dialog->getBulkRcvError(code);
        for (int percent : later)
            dialog->setProgress(percent);
        const ReceiveView view = viewOf(*dialog);
        QCOMPARE(view.title, title);
        QCOMPARE(view.receiving, receiving);
        QCOMPARE(view.bar, bar);
        QVERIFY(controlsAgree(*dialog));
        // An inactive timer keeps its last interval, so it is mapped to 0 to match the table. For
        // a running timer this compares the full interval, not the time left, and so does not
        // depend on the speed of the test.
        QCOMPARE(dialog->timeoutTimer->isActive() ? dialog->timeoutTimer->interval() : 0, timerMs);
        QCOMPARE(rig.modified.size(), modified);
        // Comes after the count of modifications is checked: stopping a receive that has data
        // cancels it, which would add one more.
        if (receiving)
            dialog->stopTransfer();
    });
}

void TestBulkDialogs::stopDecidesByTheTransfer_data()
{
    QTest::addColumn<QList<int>>("before"); // progress of a first receive; empty: none
    QTest::addColumn<QList<int>>("progress"); // progress of the receive that is stopped
    QTest::addColumn<int>("modified");
    using L = QList<int>;
    // Progress 0 counts as no data, so the first two rows end alike. Only a value above 0, such as
    // the 40 of the third row, turns Stop into a cancel.
    QTest::newRow("nothing received: the request stops") << L{} << L{} << 0;
    QTest::newRow("progress 0: the request stops") << L{} << L{0} << 0;
    QTest::newRow("data received: the receive is cancelled") << L{} << L{40} << 1;
    // The first receive had data, but the second start must forget it: a Stop straight afterwards
    // finds nothing received and leaves the library unmodified.
    QTest::newRow("right after a completed receive: the request stops") << L{50, 100} << L{} << 0;
}

void TestBulkDialogs::stopDecidesByTheTransfer()
{
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, progress);
    QFETCH(int, modified);
    BulkRig rig;
    auto* dialog = makeDialog<ReceiveDialog>(rig.api(), "ReceiveDialog");
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        // Runs a whole receive first and checks that it completed, so that the one stopped below
        // is truly a second transfer in the same dialog.
        if (!before.isEmpty()) {
            dialog->StartTransfer();
            for (int percent : before)
                dialog->setProgress(percent);
            QCOMPARE(dialog->GroupBox->title(), QStringLiteral("Receive completed successfully"));
        }
        dialog->StartTransfer();
        // A new receive starts from an empty bar.
        QCOMPARE(dialog->ReceiveProgressBar->value(), 0);
        for (int percent : progress)
            dialog->setProgress(percent);
        // The request state is 1 while the console waits for the dump and must be back at 0 after
        // Stop, whichever way the stop was made.
        QCOMPARE(rig.document()->requestState(), 1);
        QTest::mouseClick(dialog->StopButton, Qt::LeftButton);
        QCOMPARE(rig.modified.size(), modified);
        QCOMPARE(rig.document()->requestState(), 0);
        // Stop empties the bar but leaves this title, whereas the transmit dialog goes back to its
        // first title.
        QCOMPARE(dialog->GroupBox->title(), QStringLiteral("Receiving..."));
        QCOMPARE(dialog->ReceiveProgressBar->value(), 0);
        QVERIFY(!dialog->StopButton->isVisible());
        QVERIFY(controlsAgree(*dialog));
        // A timer left running would report a time-out for a transfer that was already stopped.
        QVERIFY(!dialog->timeoutTimer->isActive());
    });
}

void TestBulkDialogs::receiveTimesOut_data()
{
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<int>("modified");
    // Nothing came: only the request is stopped. Data came: the library holds part of the
    // transfer, so the receive is cancelled and the library shows as modified.
    QTest::newRow("no answer after the start") << QList<int>{} << 0;
    // The 30 is enough to count as received data, so this time-out cancels the receive; the row
    // above only stops the request.
    QTest::newRow("silence after progress") << QList<int>{30} << 1;
}

void TestBulkDialogs::receiveTimesOut()
{
    QFETCH(QList<int>, progress);
    QFETCH(int, modified);
    BulkRig rig;
    auto* dialog = makeDialog<ReceiveDialog>(rig.api(), "ReceiveDialog");
    // Must come before the start, which arms the timer. With the usual waits of 8000 and 4000 ms
    // the test would take seconds for each row.
    dialog->setBulkTimeouts(kShortTimeoutMs, kShortTimeoutMs);
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        dialog->StartTransfer();
        for (int percent : progress)
            dialog->setProgress(percent);
        // The retrying comparison handles events while it waits, which lets the dialog's timer
        // fire although the code is already inside a timer callback.
        QTRY_COMPARE(dialog->GroupBox->title(), QStringLiteral("Bulk Data Timeout Error!"));
        QVERIFY(!dialog->StopButton->isVisible());
        QVERIFY(controlsAgree(*dialog));
        QCOMPARE(rig.modified.size(), modified);
        QCOMPARE(rig.document()->requestState(), 0);
    });
}

// ---------------------------------------------------------------------------------------------
// ReceivingDialog

void TestBulkDialogs::receivingDialogEnds_data()
{
    QTest::addColumn<QList<int>>("progress");
    // A positive code is reported to the dialog as an error; -1 reports nothing and leaves the
    // dialog to run into its own time-out.
    QTest::addColumn<int>("error"); // 0: none
    QTest::addColumn<QStringList>("messages");
    using L = QList<int>;
    // Unlike the receive dialog, which stays open with a completion title, this one closes by
    // itself at the end and shows a box only for an error that has a text.
    QTest::newRow("100 closes it") << L{10, 99, 100} << 0 << QStringList{};
    QTest::newRow("101 closes it") << L{10, 101} << 0 << QStringList{};
    QTest::newRow("checksum error") << L{10} << 1 << QStringList{"Bulk Data Checksum Error!"};
    QTest::newRow("byte count error") << L{} << 2 << QStringList{"Bulk Data Byte Count Error!"};
    QTest::newRow("block number error") << L{} << 3 << QStringList{"Bulk Data Number Error!"};
    QTest::newRow("error 4 closes it without a message") << L{} << 4 << QStringList{};
    QTest::newRow("time-out") << L{10} << -1 << QStringList{"Bulk Data Timeout Error!"};
}

void TestBulkDialogs::receivingDialogEnds()
{
    QFETCH(QList<int>, progress);
    QFETCH(int, error);
    QFETCH(QStringList, messages);
    // Collects the message boxes, so that their text, caption, icon and buttons can be compared
    // after the run.
    FakeDialogs boxes;
    BulkRig rig;
    // A guarded pointer, because the dialog is deleted after its run and the last check asks for
    // exactly that.
    QPointer<ReceivingDialog> dialog = makeDialog<ReceivingDialog>(rig.api(), "ReceivingDialog");
    // Set before the run, because this dialog has no separate start: its request goes out as soon
    // as it executes.
    dialog->setBulkTimeouts(kShortTimeoutMs, kShortTimeoutMs);
    // runModal closes any dialog that is still open after the body, so being closed at the end
    // proves nothing. This flag is reached only if the dialog hid by itself; a failed check before
    // it leaves it false.
    bool endedByItself = false;
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        // The multi set-up was asked for when the dialog started.
        QCOMPARE(rig.takeMessages(), QList<QByteArray>{hex("f043207f00120000" "1e" "f7")});
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Receiving Bulk Data"));
        for (int percent : progress)
            dialog->setProgress(percent);
        if (error > 0)
            dialog->getBulkRcvError(error);
        // Waits for the dialog's own timer to end the transfer, with no report made to it after
        // the 10 percent.
        if (error < 0)
            QTRY_VERIFY(dialog->transferFinished);
        // The ends the table expects come without a further report.
        QTRY_VERIFY(!dialog->isVisible());
        endedByItself = true;
        // Later reports find the dialog finished.
        dialog->getBulkRcvError(1);
        dialog->setProgress(50);
    });
    QVERIFY(endedByItself);
    QStringList shown;
    for (const ShownMessage& message : boxes.messages) {
        shown.append(message.text);
        QCOMPARE(message.caption, QStringLiteral("KT5/KT7 Editor"));
        QCOMPARE(message.icon, QMessageBox::Information);
        QCOMPARE(int(message.buttons), int(QMessageBox::Ok));
    }
    // Comparing the whole list also catches a second box: the late checksum error above would add
    // its text here if the finished dialog still listened.
    QCOMPARE(shown, messages);
    QVERIFY(!dialog);
}

// ---------------------------------------------------------------------------------------------
// TransmitDialog

void TestBulkDialogs::transmitStates_data()
{
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("transmitting");
    QTest::addColumn<int>("bar");
    using L = QList<int>;
    const QString sending = QStringLiteral("Transmitting...");
    const QString completed = QStringLiteral("Transmit completed successfully");
    QTest::newRow("started") << L{} << sending << true << 0;
    QTest::newRow("99 keeps transmitting") << L{20, 99} << sending << true << 99;
    QTest::newRow("100 completes") << L{20, 100} << completed << false << 100;
    // 101 ends a receive but not a transmission: the bar stays at 20 and Stop stays visible.
    QTest::newRow("101 completes nothing") << L{20, 101} << sending << true << 20;
    QTest::newRow("a late report after completion changes nothing")
        << L{100, 40} << completed << false << 100;
}

void TestBulkDialogs::transmitStates()
{
    QFETCH(QList<int>, progress);
    QFETCH(QString, title);
    QFETCH(bool, transmitting);
    QFETCH(int, bar);
    BulkRig rig;
    auto* dialog = makeDialog<TransmitDialog>(rig.api(), "TransmitDialog");
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        QComboBox& list = *dialog->TransmitTypeComboBox;
        // Entry 3 is chosen below, so the list must reach that far.
        QVERIFY(list.count() > 4);
        QVERIFY(list.count() <= 20);
        QCOMPARE(dialog->GroupBox->title(), QStringLiteral("Transmit"));
        list.setCurrentIndex(3);
        // Empties the port so that the identity request is seen to be the only message the click
        // sends; nothing else goes out before the instrument replies.
        rig.takeMessages();
        QTest::mouseClick(dialog->StartButton, Qt::LeftButton);
        // The send begins with the identity request.
        QCOMPARE(rig.takeMessages(), QList<QByteArray>{hex("f07e000601f7")});
        for (int percent : progress)
            dialog->setProgress(percent);
        QCOMPARE(dialog->GroupBox->title(), title);
        QCOMPARE(dialog->StopButton->isVisible(), transmitting);
        QCOMPARE(dialog->TransmitProgressBar->value(), bar);
        QVERIFY(controlsAgree(*dialog));
        if (transmitting)
            dialog->stopTransfer();
    });
}

void TestBulkDialogs::transmitStopResetsAndStopsTheConsole()
{
    BulkRig rig;
    auto* dialog = makeDialog<TransmitDialog>(rig.api(), "TransmitDialog");
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        dialog->StartTransfer();
        // Gives the bar a value to lose, otherwise its 0 after Stop would prove nothing.
        dialog->setProgress(40);
        QTest::mouseClick(dialog->StopButton, Qt::LeftButton);
        QCOMPARE(dialog->GroupBox->title(), QStringLiteral("Transmit"));
        QCOMPARE(dialog->TransmitProgressBar->value(), 0);
        QVERIFY(!dialog->StopButton->isVisible());
        QVERIFY(controlsAgree(*dialog));
        // The identity check the send waited for is over: its answer would start nothing.
        QCOMPARE(rig.document()->identityState(), 0);
        // A report after Stop changes nothing.
        dialog->setProgress(100);
        // The 100 just reported would normally complete the transmission; after Stop it must
        // change neither the title nor the bar.
        QCOMPARE(dialog->GroupBox->title(), QStringLiteral("Transmit"));
        QCOMPARE(dialog->TransmitProgressBar->value(), 0);
    });
}

// A dialog destroyed while it transmits leaves nobody to press Stop: the console is told to
// stop, so the instrument's identity reply the send waits for starts nothing.
void TestBulkDialogs::transmitDestroyedDuringItsRunStopsTheConsole()
{
    BulkRig rig;
    auto* dialog = makeDialog<TransmitDialog>(rig.api(), "TransmitDialog");
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        dialog->StartTransfer();
        // Deletes the dialog inside its own modal loop. The guard in runModal turns null, so the
        // dialog is not touched again, and the loop has to end for the test to go on.
        delete dialog;
    });
    // Removes the identity request sent by the start, leaving the port empty for the check at the
    // end.
    rig.takeMessages();
    // Plays the reply that the send was waiting for. Had the destroyed dialog not stopped the
    // console, this would set the transmission going.
    QMetaObject::invokeMethod(rig.document(), "identityReplyChecked", Q_ARG(int, 0));
    // Several passes rather than one, since work handled in one pass may queue more for the next.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(rig.takeMessages(), QList<QByteArray>());
}

// ---------------------------------------------------------------------------------------------
// Closing during a transfer

void TestBulkDialogs::closingDuringATransferStopsIt_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("escape"); // Escape, or the close box (as the window manager asks)
    // Five dialogs with two ways to close each make ten rows; the name in the first column selects
    // what the test builds.
    for (const char* dialog : {"receive", "receiving", "transmit", "transmitting", "compare"}) {
        QTest::addRow("%s, close box", dialog) << QString::fromLatin1(dialog) << false;
        QTest::addRow("%s, Escape", dialog) << QString::fromLatin1(dialog) << true;
    }
}

// Every dialog that waits for a transfer closes when asked, at any time, and stops the transfer:
// no request is left waiting, no identity check, and nothing more goes out to the instrument.
void TestBulkDialogs::closingDuringATransferStopsIt()
{
    QFETCH(QString, dialog);
    QFETCH(bool, escape);
    FakeDialogs boxes;
    BulkRig rig;
    FakeClientServices services;
    // Keeps the rig's own port and preferences and adds the client services, so messages still
    // arrive where takeMessages() looks for them.
    rig.api()->MAPI_associate(&rig.rig.port, &rig.rig.prefs, 0, &services);
    QDialog* made = nullptr;
    if (dialog == QLatin1String("receive"))
        made = makeDialog<ReceiveDialog>(rig.api(), "ReceiveDialog");
    else if (dialog == QLatin1String("receiving"))
        made = makeDialog<ReceivingDialog>(rig.api(), "ReceivingDialog");
    else if (dialog == QLatin1String("transmit"))
        made = makeDialog<TransmitDialog>(rig.api(), "TransmitDialog");
    else if (dialog == QLatin1String("transmitting"))
        made = makeDialog<TransmittingDialog>(rig.api(), "TransmittingDialog");
    else {
        // Compare mode entered on a voice loaded from the library: its stored voice goes out.
        QVERIFY(voiceDataOf(rig.api())->loadToEditBuffer(0, 5, false));
        // Built by hand because makeDialog wraps a form in a different class. It still needs the
        // console through EX_postInitialize before it runs, as the others do.
        auto* progress = new TTransmitProgressExtensions<TransmittingDialog>(
            nullptr, nullptr, new MonitorVoiceAction, nullptr, "TransmittingDialog");
        progress->EX_postInitialize(rig.api());
        made = progress;
    }
    // The dialogs with a Start button start their transfer as the user does; the others start
    // it when they run, as the shell runs them.
    const bool startButton = made->metaObject()->indexOfSlot("StartTransfer()") >= 0;
    // A cast across to the other base of the built class: the form pointer held here does not know
    // the editor interface.
    auto* editor = dynamic_cast<IEditorExtensions*>(made);
    const std::function<void()> entry = [editor] { editor->EX_execute(); };
    const std::function<void()> start = [made, startButton] {
        if (startButton)
            QMetaObject::invokeMethod(made, "StartTransfer");
    };
    const QPointer<QDialog> guard(made);
    // Both flags start false and are checked after the run, so a body that never ran fails the
    // test as well.
    bool waited = false;
    bool closed = false;
    runModal(made, entry, [&] {
        start();
        // Shows that the dialog was still waiting for its transfer when asked to close, and had
        // not already ended by itself.
        waited = guard->isVisible();
        // Escape arrives as a key press and close() as a close event. The two enter the dialog by
        // different handlers, and both must stop the transfer.
        if (escape)
            QTest::keyClick(guard, Qt::Key_Escape);
        else
            guard->close();
        // Read before runModal's own done(), which would otherwise hide a dialog that had refused
        // to close.
        closed = !guard->isVisible();
    });
    QVERIFY(waited);
    QVERIFY(closed);
    QVERIFY(!guard); // deleted after its run
    QCOMPARE(rig.document()->requestState(), 0);
    QCOMPARE(rig.document()->identityState(), 0);
    // Sets aside what the start and the stop sent; from here on the port must stay silent.
    rig.takeMessages();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(rig.takeMessages(), QList<QByteArray>());
    QVERIFY(boxes.messages.isEmpty());
}

// Compare mode's send stopped elsewhere (another output port chosen, a host's project load or
// recall): its window closes at once and its modal loop ends, with no last progress to wait for.
void TestBulkDialogs::aStopElsewhereEndsTheCompareSendsWindow()
{
    FakeDialogs boxes;
    BulkRig rig;
    FakeClientServices services;
    rig.api()->MAPI_associate(&rig.rig.port, &rig.rig.prefs, 0, &services);
    // The compare send needs a voice loaded from the library, because the stored voice is what it
    // transmits.
    QVERIFY(voiceDataOf(rig.api())->loadToEditBuffer(0, 5, false));
    auto* progress = new TTransmitProgressExtensions<TransmittingDialog>(
        nullptr, nullptr, new MonitorVoiceAction, nullptr, "TransmittingDialog");
    progress->EX_postInitialize(rig.api());
    const QPointer<QDialog> guard(progress);
    bool waited = false;
    bool closedByTheStop = false;
    runModal(progress, [progress] { progress->EX_execute(); }, [&] {
        waited = guard && guard->isVisible();
        // Stops the request at the console, not through the dialog, so the window can learn of it
        // only from the console.
        rig.document()->stopBulkRequest();
        // Read straight after the stop with no events handled in between, so the window has to
        // close within that call. A dialog already gone counts as closed too.
        closedByTheStop = !guard || !guard->isVisible();
    });
    QVERIFY(waited);
    QVERIFY(closedByTheStop);
    QVERIFY(!guard);
}

// ---------------------------------------------------------------------------------------------
// TransmittingDialog

namespace {

// Records the console the transmission was started on.
class RecordingAction final : public ITransmitAction {
public:
    explicit RecordingAction(QList<IMemAPI*>& consoles) : m_consoles(consoles) {}
    // Reports success, as a real action would after starting, and sends nothing.
    bool Transmit(IMemAPI* console) override
    {
        m_consoles.append(console);
        return true;
    }

private:
    // A reference to the test's own list, which must therefore outlive the action.
    QList<IMemAPI*>& m_consoles;
};

} // namespace

// Without a console the dialogs are not shown and go at once.
void TestBulkDialogs::withoutConsoleNothingIsShown()
{
    // Stays empty only if the progress wrapper does not run its action when it has no console.
    QList<IMemAPI*> started;
    // Guarded pointers, so that the deletion of each dialog can be seen. The first four are given
    // a null console; the fifth never gets the EX_postInitialize call at all.
    const QList<QPointer<QDialog>> dialogs = {
        makeDialog<ReceiveDialog>(nullptr, "ReceiveDialog"),
        makeDialog<ReceivingDialog>(nullptr, "ReceivingDialog"),
        makeDialog<TransmitDialog>(nullptr, "TransmitDialog"),
        makeDialog<TransmittingDialog>(nullptr, "TransmittingDialog"),
        new TTransmitProgressExtensions<TransmittingDialog>(
            nullptr, nullptr, new RecordingAction(started), nullptr, "TransmittingDialog"),
    };
    // Run without runModal, so nothing would close a dialog that did open: the test would hang
    // here instead of going on.
    for (const QPointer<QDialog>& dialog : dialogs)
        dynamic_cast<IEditorExtensions*>(dialog.data())->EX_execute();
    // The dialogs are only scheduled for deletion; without this the guards below would still be
    // set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QDialog>& dialog : dialogs)
        QVERIFY(!dialog);
    QVERIFY(started.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The add-on's editors

void TestBulkDialogs::addOnMakesTheBulkEditors_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("progressWrapper");
    QTest::newRow("receive") << DialogsModule::kReceiveDialogEditor
                             << QStringLiteral("ReceiveDialog") << false;
    QTest::newRow("receiving") << DialogsModule::kReceivingDialogEditor
                               << QStringLiteral("ReceivingDialog") << false;
    QTest::newRow("transmit") << DialogsModule::kTransmitDialogEditor
                              << QStringLiteral("TransmitDialog") << false;
    QTest::newRow("transmitting") << DialogsModule::kTransmittingDialogEditor
                                  << QStringLiteral("TransmittingDialog") << false;
    // The two monitor editors show the same form as the plain transmitting one, so class and
    // object name cannot tell them apart; the last column does, by the wrapper's type.
    QTest::newRow("monitor edit voice")
        << DialogsModule::kSendEditBufferEditor << QStringLiteral("TransmittingDialog") << true;
    QTest::newRow("monitor voice")
        << DialogsModule::kSendStoredSourceEditor << QStringLiteral("TransmittingDialog") << true;
}

void TestBulkDialogs::addOnMakesTheBulkEditors()
{
    QFETCH(int, id);
    QFETCH(QString, form);
    QFETCH(bool, progressWrapper);
    auto* addOn = new DialogsAddOn;
    FakeClientServices services;
    addOn->GP_initialize(nullptr, &services);
    // Starts at a value other than 0, so that the 0 checked below must have been written by
    // GP_create.
    long err = -1;
    // Owned here because this editor is never run, and it is the run that schedules a dialog's
    // deletion.
    std::unique_ptr<QWidget> editor(addOn->GP_create(id, &err));
    QCOMPARE(err, 0L);
    QVERIFY(editor);
    // The wrappers are templates, which cannot have a meta-object of their own, so the class name
    // is that of the form they extend.
    QCOMPARE(editor->metaObject()->className(), form.toLatin1());
    QCOMPARE(editor->objectName(), form);
    QVERIFY(editor->isModal());
    IEditorExtensions* extensions = addOn->GP_extension(editor.get(), nullptr);
    QVERIFY(extensions);
    const bool isProgressWrapper =
        dynamic_cast<TTransmitProgressExtensions<TransmittingDialog>*>(editor.get()) != nullptr;
    QCOMPARE(isProgressWrapper, progressWrapper);
    // The editor goes before the add-on that made it is released.
    editor.reset();
    addOn->Release();
}

QTEST_MAIN(TestBulkDialogs)
#include "tst_bulkdialogs.moc"
