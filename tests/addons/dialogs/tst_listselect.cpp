// The arpeggio, phrase and wave selectors against the real console with its recording port:
// every highlighted entry goes to the instrument at once, Cancel sends the value found at
// opening back and OK (also by Return from the list) keeps the highlighted one. The arpeggio
// selectors follow the edit voice's type, the wave selectors the current drum key or their
// element. Rows keep their own values, so a list with a gap writes the value shown; a value
// that is not listed, an address that does not resolve and a console without the parameter
// write nothing the user did not pick.

#include "appserver.h"
#include "arpselectdialog.h"
#include "consolerig.h"
#include "dialogsaddon.h"
#include "dialogsextensions.h"
#include "fakeclientservices.h"
#include "fakedialogs.h"
#include "iquarnvoicedata.h"
#include "temporarysettings.h"
#include "waveselectdialog.h"
#include "zlistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// User banks of each voice type in the installed bank list.
constexpr short kDrumUser = 2;
// The bank constants are passed to AddOnRig as its bank argument. Loading entry 0 of such a bank
// is what gives the edit buffer a voice of that type.
constexpr short kBoardUser = 3;

const QString kNormalArpType = QStringLiteral("00kNormalCommonExtra/kNrmComARPType");
const QString kDrumArpType = QStringLiteral("00kDrumCommonExtra/kDrmComARPType");
const QString kBoardArpType = QStringLiteral("00kPluginCommonExtra/kPlgComARPType");
// The two addresses that start with FE cover many keys or elements, so wherever this file reads or
// sets them it passes the channel explicitly. The others use the channel of their own entry.
const QString kDrumKeyWave = QStringLiteral("FEkDrumKey/kDrmKeyWaveNumber");
const QString kElementWave = QStringLiteral("FEkNormalElement/kNrmElmWaveNumber");

// Element and parameter of an address's first entry, on the given channel or the entry's own.
struct Parameter {
    // The -1 defaults are what an address that does not resolve leaves behind.
    short element = -1;
    short param = -1;
    short channel = -1;
};

// Only the first entry of the parsed address is used. A channel of 0 or more replaces the entry's
// own; 0 is a real channel (element 1 or drum key 0), so -1 has to be the mark for "not given".
Parameter parameterOf(IMemAPI* console, const QString& address, int channel = -1)
{
    // Starting from a count of 0 and a null pointer means a parse that fills in nothing skips the
    // block below, and delete[] on null does nothing.
    IMemAPI::TCompleteAddress parsed{0, nullptr};
    console->MAPI_parse(parsed, &address);
    Parameter found;
    if (parsed.count > 0) {
        found = {parsed.entries[0].element, parsed.entries[0].param,
                 channel >= 0 ? short(channel) : parsed.entries[0].channel};
    }
    // The entry array from the parse is released here, so its fields must be copied into the
    // result before this line.
    delete[] parsed.entries;
    return found;
}

// Reads the console directly, past any dialog, so tests use it to check what a selector really
// left behind after it closed.
int valueOf(IMemAPI* console, const QString& address, int channel = -1)
{
    const Parameter p = parameterOf(console, address, channel);
    return console->MAPI_getIndParam(p.element, p.param, p.channel, false, nullptr);
}

// Sets the parameter before a selector opens; what that sends is not the selector's.
void preset(ConsoleRig& rig, const QString& address, int value, int channel = -1)
{
    const Parameter p = parameterOf(rig.api(), address, channel);
    // The set may itself put messages on the port. The read-back below proves that the console
    // took the value as given, so a test never opens its selector on a different one.
    rig.api()->MAPI_setIndParam(p.element, p.param, p.channel, value, 0,
                                IMemAPI::ePostMarkSendDirty);
    QCOMPARE(valueOf(rig.api(), address, channel), value);
    // Must come after the set: the tests compare the whole message list, and one leftover message
    // would shift every expected position.
    rig.port.messages.clear();
}

// Runs the editor as the shell does (EX_execute runs the modal dialog) and calls `whileOpen`
// with the dialog once it shows; `whileOpen` closes it. False when no dialog showed.
bool runModal(IEditorExtensions* editor, const std::function<void(QDialog&)>& whileOpen)
{
    bool shown = false;
    QTimer watcher;
    // An interval of 0 fires on each pass of the event loop, including the nested loop that the
    // modal dialog runs. That is how code gets to act while EX_execute is still blocking.
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // There is no active modal widget until the dialog opens, and it may exist before it is
        // visible, so the timer keeps polling until both hold.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the callback, because a callback may process events itself, as
        // arpeggioOpensTheBankOfItsValue does, and a running timer would then enter it a second
        // time.
        watcher.stop();
        shown = true;
        whileOpen(*dialog);
        // A callback that returns early, for example through a failed QVERIFY, leaves the dialog
        // open. Rejecting it here lets EX_execute return instead of blocking the test run for
        // good.
        if (dialog->isVisible())
            dialog->reject();
    });
    // The timer has to run before EX_execute is called, since that call returns only after the
    // dialog has closed.
    watcher.start();
    editor->EX_execute();
    // Needed when no dialog appeared: the callback branch was never reached and the timer is still
    // active.
    watcher.stop();
    // The dialog deletes itself after its run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return shown;
}

// The add-on on a console whose edit buffer holds a voice of the given user bank (-1: the
// fresh buffer, a normal voice).
struct AddOnRig {
    // Each test builds its own AddOnRig, so values and recorded messages do not carry over from
    // one test or data row to the next.
    ConsoleRig rig;
    FakeClientServices services;
    DialogsAddOn* addOn = new DialogsAddOn;

    // The editSet callback is handed to the console rig and can change the installed definition
    // files, as the gap test does. With Set::Missing the console has no definitions at all.
    explicit AddOnRig(int bank = -1,
                      const std::function<void(const TInstalledBundle&)>& editSet = {},
                      ConsoleRig::Set set = ConsoleRig::Set::Installed)
        : rig(set, editSet)
    {
        // The recording port is attached first, so the voice load and the add-on's start below
        // already work on a connected console.
        rig.api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
        // The voice is loaded before the add-on starts, so the add-on finds the wanted voice type
        // from the beginning. Any negative bank keeps the fresh normal buffer.
        if (bank >= 0)
            voiceDataOf(rig.api())->loadToEditBuffer(short(bank), 0, false);
        addOn->GP_initialize(rig.api(), nullptr);
        // Lets work that was queued during start-up run now, so that it does not end up in the
        // messages a test records later.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        // The port has to be quiet when the constructor ends: nothingWrittenWithoutTheParameter
        // expects an empty message list without calling preset, which would have cleared it.
        rig.instrumentTakesTheEditBuffer();
    }
    // The destructor body runs before the members are destroyed, so the add-on is released while
    // the console and the client services it was started with still exist.
    ~AddOnRig() { addOn->Release(); }
    AddOnRig(const AddOnRig&) = delete;
    AddOnRig& operator=(const AddOnRig&) = delete;

    // Makes editor `id` as the shell does: created, then given the console.
    IEditorExtensions* open(int id)
    {
        // GP_create hands back a plain widget. The cast across to the editor interface gives null
        // both for a null widget and for one that is no editor, and then no console is passed on.
        QWidget* made = addOn->GP_create(id, nullptr);
        auto* editor = dynamic_cast<IEditorExtensions*>(made);
        if (editor)
            editor->EX_postInitialize(rig.api());
        return editor;
    }
};

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// The selectors are driven inside the runModal callback, and results are mostly stored there and
// compared after the dialog has closed, because a failing check inside the callback would leave
// only the callback.
class TestListSelect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        // If this check fails, Qt Test skips all the other tests, so none of them runs without the
        // redirected settings.
        QVERIFY(m_settings.redirect());
    }

    void arpeggioSelectorFollowsTheVoiceType_data();
    void arpeggioSelectorFollowsTheVoiceType();
    void arpeggioOpensTheBankOfItsValue_data();
    void arpeggioOpensTheBankOfItsValue();
    void bankChoiceWritesItsFirstEntry();
    void phraseSelectors_data();
    void phraseSelectors();
    void waveSelectorsServeTheirChannel_data();
    void waveSelectorsServeTheirChannel();
    void drumWaveMaximumOf1024();
    void listWithAGapWritesTheValueShown_data();
    void listWithAGapWritesTheValueShown();
    void returnReachesOk_data();
    void returnReachesOk();
    void nothingWrittenWithoutTheParameter_data();
    void nothingWrittenWithoutTheParameter();
    void screenshots();

private:
    // Kept as a member so that it outlives the single test functions and the redirection serves
    // all of them.
    TemporaryUserSettings m_settings;
    FakeDialogs m_dialogs; // no message box waits for an answer
};

void TestListSelect::arpeggioSelectorFollowsTheVoiceType_data()
{
    QTest::addColumn<int>("bank"); // a user bank of the voice type; -1: the fresh normal buffer
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("browsed"); // the value 6, one down from the opening 5
    QTest::addColumn<QByteArray>("restored"); // the value 5 again
    // The messages are MIDI system exclusive, from f0 to f7. The two bytes before f7 are the value
    // in 7-bit halves, high half first, so 00 06 is 0 * 128 + 6 = 6. The three bytes before them
    // select the parameter; the first of these differs by voice type: 40 normal, 46 drum, 4c
    // board.
    QTest::newRow("normal type") << -1 << DialogsModule::kArpeggioTypeEditor << kNormalArpType
                                 << QByteArray::fromHex("f043107f004070140006f7")
                                 << QByteArray::fromHex("f043107f004070140005f7");
    // The sub functions lie two bytes apart from 2a on. Number 5 is therefore at 2a + 8 = 32 and
    // number 3 at 2a + 4 = 2e, as the drum and board rows below expect.
    QTest::newRow("normal 1") << -1 << DialogsModule::arpeggioSubFunctionEditor(1)
                              << QStringLiteral("00kNormalCommonExtra/kNrmComARPSF1")
                              << QByteArray::fromHex("f043107f0040702a0006f7")
                              << QByteArray::fromHex("f043107f0040702a0005f7");
    QTest::newRow("drum type") << int(kDrumUser) << DialogsModule::kArpeggioTypeEditor
                               << kDrumArpType << QByteArray::fromHex("f043107f004670140006f7")
                               << QByteArray::fromHex("f043107f004670140005f7");
    QTest::newRow("drum 5") << int(kDrumUser) << DialogsModule::arpeggioSubFunctionEditor(5)
                            << QStringLiteral("00kDrumCommonExtra/kDrmComARPSF5")
                            << QByteArray::fromHex("f043107f004670320006f7")
                            << QByteArray::fromHex("f043107f004670320005f7");
    QTest::newRow("board type") << int(kBoardUser) << DialogsModule::kArpeggioTypeEditor
                                << kBoardArpType << QByteArray::fromHex("f043107f004c70140006f7")
                                << QByteArray::fromHex("f043107f004c70140005f7");
    QTest::newRow("board 3") << int(kBoardUser) << DialogsModule::arpeggioSubFunctionEditor(3)
                             << QStringLiteral("00kPluginCommonExtra/kPlgComARPSF3")
                             << QByteArray::fromHex("f043107f004c702e0006f7")
                             << QByteArray::fromHex("f043107f004c702e0005f7");
}

// The selector edits the parameter of the edit voice's type; opening on the current value
// sends nothing, each highlight sends at once, Cancel sends the opening value back.
void TestListSelect::arpeggioSelectorFollowsTheVoiceType()
{
    QFETCH(int, bank);
    QFETCH(int, id);
    QFETCH(QString, address);
    QFETCH(QByteArray, browsed);
    QFETCH(QByteArray, restored);
    AddOnRig r(bank);
    // Must happen before the dialog runs, because the value found at opening is both the entry
    // highlighted first and the one Cancel sends back.
    preset(r.rig, address, 5);
    IEditorExtensions* editor = r.open(id);
    QVERIFY(editor);
    QString caption, bankShown, entryShown;
    QList<QByteArray> atOpening, whileBrowsing;
    QVERIFY(runModal(editor, [&](QDialog& dialog) {
        // A cast to a reference throws if another kind of dialog came up, so a wrong editor id
        // cannot pass unnoticed.
        auto& arp = dynamic_cast<ArpSelectDialog&>(dialog);
        caption = arp.windowTitle();
        bankShown = arp.BankCombo->currentText();
        entryShown = arp.ArpListBox->currentItem() ? arp.ArpListBox->currentItem()->text() : QString();
        // A copy of the list at this moment; the port goes on recording, so later messages do not
        // change it.
        atOpening = r.rig.port.messages;
        QTest::keyClick(arp.ArpListBox, Qt::Key_Down);
        // keyClick delivers the key before it returns, so a message sent at once is already in the
        // list. One that was delayed would be missing here.
        whileBrowsing = r.rig.port.messages;
        arp.CancelButton->click();
    }));
    QCOMPARE(caption, QStringLiteral("Arp Select Dialog"));
    QCOMPARE(bankShown, QStringLiteral("Preset"));
    // Entry names count from 1 while values count from 0, so value 5 shows as "Ap 006".
    QCOMPARE(entryShown, QStringLiteral("Ap 006"));
    QCOMPARE(atOpening, QList<QByteArray>());
    QCOMPARE(whileBrowsing, QList<QByteArray>{browsed});
    // The list is compared as a whole, so a second send of either value would fail as much as a
    // missing one.
    QCOMPARE(r.rig.port.messages, (QList<QByteArray>{browsed, restored}));
    QCOMPARE(valueOf(r.rig.api(), address), 5);
}

void TestListSelect::arpeggioOpensTheBankOfItsValue_data()
{
    // The banks start at values 0, 8192 and 16383. An opening value of 8200 is thus row 8200 -
    // 8192 = 8 of the user bank, shown as "User 9", and one step down sends 8201, which is 64 *
    // 128 + 9 or 40 09.
    QTest::addColumn<int>("opening");
    QTest::addColumn<QString>("bankShown");
    QTest::addColumn<QString>("entryShown"); // empty: no entry highlighted
    // The number of rows in the bank shown. Preset has 1787, user 256 and the last bank a single
    // row, from which Key_Down cannot move, so that case sends nothing even on Cancel.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<QByteArray>>("browsed"); // after one step down
    // For the opening value 2000 no row is highlighted, so the first step down picks row 0. Cancel
    // must still send back 2000 itself, 15 * 128 + 80 or 0f 50, although no row stands for it.
    QTest::addColumn<QList<QByteArray>>("cancelled"); // everything, after Cancel
    QTest::newRow("user 9") << 8200 << "User" << "User 9" << 256
                            << QList<QByteArray>{QByteArray::fromHex("f043107f004070144009f7")}
                            << QList<QByteArray>{QByteArray::fromHex("f043107f004070144009f7"),
                                                 QByteArray::fromHex("f043107f004070144008f7")};
    QTest::newRow("no type") << 16383 << "No Type" << "No Type" << 1 << QList<QByteArray>()
                             << QList<QByteArray>();
    // Between the banks: nothing is highlighted or sent until the user picks an entry.
    QTest::newRow("outside") << 2000 << "Preset" << "" << 1787
                             << QList<QByteArray>{QByteArray::fromHex("f043107f004070140000f7")}
                             << QList<QByteArray>{QByteArray::fromHex("f043107f004070140000f7"),
                                                  QByteArray::fromHex("f043107f004070140f50f7")};
}

void TestListSelect::arpeggioOpensTheBankOfItsValue()
{
    QFETCH(int, opening);
    QFETCH(QString, bankShown);
    QFETCH(QString, entryShown);
    QFETCH(int, rows);
    QFETCH(QList<QByteArray>, browsed);
    QFETCH(QList<QByteArray>, cancelled);
    AddOnRig r;
    preset(r.rig, kNormalArpType, opening);
    QStringList banks;
    QString bank, entry;
    int listed = 0;
    QList<QByteArray> focused, afterStep;
    QVERIFY(runModal(r.open(DialogsModule::kArpeggioTypeEditor), [&](QDialog& dialog) {
        auto& arp = dynamic_cast<ArpSelectDialog&>(dialog);
        for (int i = 0; i < arp.BankCombo->count(); ++i)
            banks << arp.BankCombo->itemText(i);
        bank = arp.BankCombo->currentText();
        entry = arp.ArpListBox->currentItem() ? arp.ArpListBox->currentItem()->text() : QString();
        listed = arp.ArpListBox->count();
        // Taking the focus does not pick an entry by itself.
        arp.ArpListBox->setFocus(Qt::TabFocusReason);
        // Lets pending focus handling finish, so that a write caused by it would show up in the
        // snapshot below.
        QCoreApplication::processEvents();
        focused = r.rig.port.messages;
        QTest::keyClick(arp.ArpListBox, Qt::Key_Down);
        afterStep = r.rig.port.messages;
        arp.CancelButton->click();
    }));
    // The parameter reaches 16383, so the third bank is offered.
    QCOMPARE(banks, (QStringList{"Preset", "User", "No Type"}));
    QCOMPARE(bank, bankShown);
    QCOMPARE(entry, entryShown);
    QCOMPARE(listed, rows);
    QCOMPARE(focused, QList<QByteArray>());
    QCOMPARE(afterStep, browsed);
    QCOMPARE(r.rig.port.messages, cancelled);
    // Holds for all rows, also for the value that lies outside the banks: Cancel leaves the
    // parameter exactly as it was found.
    QCOMPARE(valueOf(r.rig.api(), kNormalArpType), opening);
}

// Choosing a bank shows it and sends its first entry; OK keeps the last one.
void TestListSelect::bankChoiceWritesItsFirstEntry()
{
    AddOnRig r;
    preset(r.rig, kNormalArpType, 5);
    QStringList firstEntries;
    QList<QByteArray> written;
    QVERIFY(runModal(r.open(DialogsModule::kArpeggioTypeEditor), [&](QDialog& dialog) {
        auto& arp = dynamic_cast<ArpSelectDialog&>(dialog);
        // The order visits every bank and comes back to the user bank, so a bank's first entry is
        // also checked when that bank was shown before.
        for (int bank : {1, 2, 0, 1}) {
            arp.BankCombo->setCurrentIndex(bank);
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user. The signal is therefore emitted by hand, after the index has changed.
            emit arp.BankCombo->activated(bank);
            firstEntries << arp.ArpListBox->currentItem()->text();
        }
        written = r.rig.port.messages;
        arp.OKButton->click();
    }));
    QCOMPARE(firstEntries, (QStringList{"User 1", "No Type", "Ap 001", "User 1"}));
    // The first entries are 8192 = 64 * 128 (40 00), 16383 = 127 * 128 + 127 (7f 7f) and 0 (00
    // 00), then 8192 again.
    const QList<QByteArray> expected = {QByteArray::fromHex("f043107f004070144000f7"),
                                        QByteArray::fromHex("f043107f004070147f7ff7"),
                                        QByteArray::fromHex("f043107f004070140000f7"),
                                        QByteArray::fromHex("f043107f004070144000f7")};
    QCOMPARE(written, expected);
    // Equal to the list taken before the click, so OK itself sends nothing; the value was already
    // on the instrument.
    QCOMPARE(r.rig.port.messages, expected);
    QCOMPARE(valueOf(r.rig.api(), kNormalArpType), 8192);
}

void TestListSelect::phraseSelectors_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("browsed"); // phrase 4, one down from the opening 3
    QTest::addColumn<QByteArray>("first");   // phrase 0, the first of the list
    // Value 3 opens on "Phrase 004", one step down sends 4, and the later bank choice sends 0. The
    // first parameter byte is again 40, 46 or 4c for the three voice types.
    QTest::newRow("normal") << DialogsModule::kNormalPhraseEditor
                            << QStringLiteral("00kNormalAudition/kNrmAudPhraseNumber")
                            << QByteArray::fromHex("f043107f004007000004f7")
                            << QByteArray::fromHex("f043107f004007000000f7");
    QTest::newRow("drum") << DialogsModule::kDrumPhraseEditor
                          << QStringLiteral("00kDrumAudition/kDrmAudPhraseNumber")
                          << QByteArray::fromHex("f043107f004606000004f7")
                          << QByteArray::fromHex("f043107f004606000000f7");
    QTest::newRow("board") << DialogsModule::kBoardPhraseEditor
                           << QStringLiteral("00kPluginAudition/kPlgAudPhraseNumber")
                           << QByteArray::fromHex("f043107f004c06000004f7")
                           << QByteArray::fromHex("f043107f004c06000000f7");
}

// The phrase lists span the parameter's own range under "Preset"; choosing "User" shows the
// same list under "Preset" again, from its first phrase.
void TestListSelect::phraseSelectors()
{
    QFETCH(int, id);
    QFETCH(QString, address);
    QFETCH(QByteArray, browsed);
    QFETCH(QByteArray, first);
    // All three phrase selectors run on the fresh normal buffer: each serves the parameter of its
    // own editor id and does not follow the type of the edit voice, unlike the arpeggio selectors.
    AddOnRig r;
    preset(r.rig, address, 3);
    QString caption, opened, afterUser;
    int rows = 0, rowsAfterUser = 0;
    QList<QByteArray> whileBrowsing;
    QVERIFY(runModal(r.open(id), [&](QDialog& dialog) {
        auto& arp = dynamic_cast<ArpSelectDialog&>(dialog);
        caption = arp.windowTitle();
        opened = arp.ArpListBox->currentItem()->text();
        rows = arp.ArpListBox->count();
        QTest::keyClick(arp.ArpListBox, Qt::Key_Down);
        whileBrowsing = r.rig.port.messages;
        // Index 1 is the entry "User". The text is read after the signal, when the selector has
        // already switched the combo box back to "Preset".
        arp.BankCombo->setCurrentIndex(1);
        emit arp.BankCombo->activated(1);
        afterUser = arp.BankCombo->currentText();
        rowsAfterUser = arp.ArpListBox->count();
        arp.CancelButton->click();
    }));
    QCOMPARE(caption, QStringLiteral("Audition Phrase List"));
    QCOMPARE(opened, QStringLiteral("Phrase 004"));
    QCOMPARE(rows, 256);
    QCOMPARE(whileBrowsing, QList<QByteArray>{browsed});
    QCOMPARE(afterUser, QStringLiteral("Preset"));
    QCOMPARE(rowsAfterUser, 256);
    // The second message is the one the bank choice sent: the first came from Key_Down. What
    // Cancel sent follows after it and is covered by the value check below.
    QCOMPARE(r.rig.port.messages.mid(1, 1), QList<QByteArray>{first});
    QCOMPARE(valueOf(r.rig.api(), address), 3);
}

void TestListSelect::waveSelectorsServeTheirChannel_data()
{
    // The channel picks the drum key or element and is visible in the messages as the middle
    // parameter byte: key 10 is 0a, key 72 is 48. Element editors count from 1 but channels from
    // 0, so element 3 is served on channel 2.
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("opening");
    // The row follows from the lowest wave of each list: value 5 is row 5 for a drum key, but row
    // 5 - 1 = 4 for an element.
    QTest::addColumn<int>("openingRow");
    QTest::addColumn<QByteArray>("browsed"); // one wave down
    QTest::addColumn<QByteArray>("restored");
    // The drum key's waves are listed from 0, an element's from 1.
    QTest::newRow("drum key 10") << DialogsModule::kDrumKeyWaveEditor << 10 << 5 << 5
                                 << QByteArray::fromHex("f043107f00470a060006f7")
                                 << QByteArray::fromHex("f043107f00470a060005f7");
    QTest::newRow("drum key 72") << DialogsModule::kDrumKeyWaveEditor << 72 << 0 << 0
                                 << QByteArray::fromHex("f043107f004748060001f7")
                                 << QByteArray::fromHex("f043107f004748060000f7");
    QTest::newRow("element 1") << DialogsModule::elementWaveEditor(1) << 0 << 1 << 0
                               << QByteArray::fromHex("f043107f004100030002f7")
                               << QByteArray::fromHex("f043107f004100030001f7");
    QTest::newRow("element 2") << DialogsModule::elementWaveEditor(2) << 1 << 5 << 4
                               << QByteArray::fromHex("f043107f004101030006f7")
                               << QByteArray::fromHex("f043107f004101030005f7");
    QTest::newRow("element 3") << DialogsModule::elementWaveEditor(3) << 2 << 5 << 4
                               << QByteArray::fromHex("f043107f004102030006f7")
                               << QByteArray::fromHex("f043107f004102030005f7");
    QTest::newRow("element 4") << DialogsModule::elementWaveEditor(4) << 3 << 5 << 4
                               << QByteArray::fromHex("f043107f004103030006f7")
                               << QByteArray::fromHex("f043107f004103030005f7");
}

void TestListSelect::waveSelectorsServeTheirChannel()
{
    QFETCH(int, id);
    QFETCH(int, channel);
    QFETCH(int, opening);
    QFETCH(int, openingRow);
    QFETCH(QByteArray, browsed);
    QFETCH(QByteArray, restored);
    const bool drumKey = id == DialogsModule::kDrumKeyWaveEditor;
    AddOnRig r(drumKey ? kDrumUser : -1);
    // The current drum key is set before the selector is opened, since it decides which channel
    // the selector serves. An element's channel needs no such step, as it comes from the editor
    // id.
    const QString address = drumKey ? kDrumKeyWave : kElementWave;
    if (drumKey)
        voiceDataOf(r.rig.api())->setCurrDrumKeyChannel(channel);
    preset(r.rig, address, opening, channel);
    // No expected row or channel is -1, so a value that was never filled in cannot match.
    int row = -1, served = -1;
    bool bankHidden = false;
    QList<QByteArray> atOpening, whileBrowsing;
    QVERIFY(runModal(r.open(id), [&](QDialog& dialog) {
        auto& wave = dynamic_cast<WaveSelectDialog&>(dialog);
        row = wave.WaveListBox->currentRow();
        served = wave.channel();
        // isHidden is used and not the opposite of isVisible, because it tells that the widget
        // itself was hidden and does not depend on its parent's state.
        bankHidden = wave.BankCombo->isHidden() && wave.textLabel1->isHidden()
            && wave.MonitorCheck->isHidden();
        atOpening = r.rig.port.messages;
        QTest::keyClick(wave.WaveListBox, Qt::Key_Down);
        whileBrowsing = r.rig.port.messages;
        wave.CancelButton->click();
    }));
    QCOMPARE(served, channel);
    QCOMPARE(row, openingRow);
    QVERIFY(bankHidden);
    QCOMPARE(atOpening, QList<QByteArray>());
    QCOMPARE(whileBrowsing, QList<QByteArray>{browsed});
    QCOMPARE(r.rig.port.messages, (QList<QByteArray>{browsed, restored}));
    QCOMPARE(valueOf(r.rig.api(), address, channel), opening);
}

// The drum key's wave selector on a parameter that reports 1024 as its maximum (the installed
// set reports 1023): the top value is not a wave, so waves 0 to 1023 are listed.
class WaveSelectorUpTo1024 : public TWaveListExtensions<WaveSelectDialog> {
public:
    using TWaveListExtensions<WaveSelectDialog>::TWaveListExtensions;
    void getWaveValue(int& value, int& minVal, int& maxVal) override
    {
        // The base call fills in all three values, so the maximum has to be replaced after it; the
        // current value and the minimum stay the real ones.
        TWaveListExtensions<WaveSelectDialog>::getWaveValue(value, minVal, maxVal);
        maxVal = 1024;
    }
};

// Every row stands for its own wave, from wave 0 on.
void TestListSelect::drumWaveMaximumOf1024()
{
    AddOnRig r(kDrumUser);
    voiceDataOf(r.rig.api())->setCurrDrumKeyChannel(0);
    preset(r.rig, kDrumKeyWave, 1023, 0);
    // Built directly and not through AddOnRig::open, which could only make the installed kind. The
    // console therefore has to be given by hand in the next statement, before the dialog runs.
    auto* selector = new WaveSelectorUpTo1024(r.addOn, nullptr, kDrumKeyWave, nullptr, nullptr);
    selector->EX_postInitialize(r.rig.api());
    // The row starts at -2 because -1 is what Qt reports when no row is current.
    int rows = 0, row = -2;
    QString first, last;
    QList<QByteArray> afterStep;
    QVERIFY(runModal(selector, [&](QDialog& dialog) {
        auto& wave = dynamic_cast<WaveSelectDialog&>(dialog);
        rows = wave.WaveListBox->count();
        row = wave.WaveListBox->currentRow();
        first = wave.WaveListBox->item(0)->text();
        last = wave.WaveListBox->item(rows - 1)->text();
        QTest::keyClick(wave.WaveListBox, Qt::Key_Up);
        afterStep = r.rig.port.messages;
        wave.OKButton->click();
    }));
    QCOMPARE(rows, 1024);
    QCOMPARE(first, QStringLiteral("BD 001"));
    QCOMPARE(last, QStringLiteral("FX 124"));
    QCOMPARE(row, 1023);
    // One step up from 1023 is 1022, which is 7 * 128 + 126 or 07 7e. A list shifted by one row
    // would send a different value here.
    QCOMPARE(afterStep, QList<QByteArray>{QByteArray::fromHex("f043107f00470006077ef7")});
    QCOMPARE(r.rig.port.messages, afterStep);
}

void TestListSelect::listWithAGapWritesTheValueShown_data()
{
    QTest::addColumn<bool>("wave"); // the drum key's wave selector, or the arpeggio type's
    // Opening on value 5 and going up twice must show and send 4 and then 2, since value 3 has no
    // row.
    QTest::addColumn<QStringList>("shown"); // the entries highlighted, from the opening on
    QTest::addColumn<QList<QByteArray>>("written");
    // Value 3 has no text, so it is left out of the list: the rows after it are one place
    // ahead of their values.
    QTest::newRow("arpeggio") << false << QStringList{"Ap 006", "Ap 005", "Ap 003"}
                              << QList<QByteArray>{QByteArray::fromHex("f043107f004070140004f7"),
                                                   QByteArray::fromHex("f043107f004070140002f7")};
    QTest::newRow("wave") << true << QStringList{"BD 006", "BD 005", "BD 003"}
                          << QList<QByteArray>{QByteArray::fromHex("f043107f004700060004f7"),
                                               QByteArray::fromHex("f043107f004700060002f7")};
}

void TestListSelect::listWithAGapWritesTheValueShown()
{
    QFETCH(bool, wave);
    QFETCH(QStringList, shown);
    QFETCH(QList<QByteArray>, written);
    // Both texts are blanked for either data row, the arpeggio's and the wave's. The entry keeps
    // its number 3 and loses only its name.
    AddOnRig r(wave ? kDrumUser : -1, [](const TInstalledBundle& set) {
        const QString main = QStringLiteral("VEKT5_7.tpm");
        set.replace(main, "3=0003,Ap 004\r\n", "3=0003,\r\n");
        set.replace(main, "3=0003,BD 004\r\n", "3=0003,\r\n");
    });
    const QString address = wave ? kDrumKeyWave : kNormalArpType;
    if (wave)
        voiceDataOf(r.rig.api())->setCurrDrumKeyChannel(0);
    preset(r.rig, address, 5, wave ? 0 : -1);
    QStringList highlighted;
    QVERIFY(runModal(
        r.open(wave ? DialogsModule::kDrumKeyWaveEditor : DialogsModule::kArpeggioTypeEditor),
        [&](QDialog& dialog) {
            // The list and the button are looked up by type and by object name, which both dialogs
            // share, so one callback serves the two selectors.
            auto* list = dialog.findChild<ZListBox*>();
            highlighted << list->currentItem()->text();
            // With value 3 left out, value 5 sits on row 4. The first step goes to row 3, which is
            // value 4, and the second to row 2, which is value 2. Sending the row number would
            // give 3 instead of 4 on the first step.
            for (int step = 0; step < 2; ++step) {
                QTest::keyClick(list, Qt::Key_Up);
                highlighted << list->currentItem()->text();
            }
            dialog.findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        }));
    QCOMPARE(highlighted, shown);
    QCOMPARE(r.rig.port.messages, written);
    QCOMPARE(valueOf(r.rig.api(), address, wave ? 0 : -1), 2);
}

void TestListSelect::returnReachesOk_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("browsed"); // one step down from the opening 5
    QTest::newRow("arpeggio") << DialogsModule::kArpeggioTypeEditor
                              << QByteArray::fromHex("f043107f004070140006f7");
    QTest::newRow("wave") << DialogsModule::elementWaveEditor(1)
                          << QByteArray::fromHex("f043107f004100030006f7");
}

// Return in the list reaches the default button: the dialog closes as by OK and keeps the
// highlighted value.
void TestListSelect::returnReachesOk()
{
    QFETCH(int, id);
    QFETCH(QByteArray, browsed);
    AddOnRig r;
    // The literal 10 has to match the id of the arpeggio type editor in the data table; every
    // other id is treated as the wave of element 1, on channel 0.
    const QString address = id == 10 ? kNormalArpType : kElementWave;
    preset(r.rig, address, 5, id == 10 ? -1 : 0);
    int result = -1;
    QVERIFY(runModal(r.open(id), [&](QDialog& dialog) {
        auto* list = dialog.findChild<ZListBox*>();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        // The result is read only if Return really closed the dialog. If it is still open, -1
        // stays as the mark of failure and runModal rejects the dialog afterwards.
        result = dialog.isVisible() ? -1 : dialog.result();
    }));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(r.rig.port.messages, QList<QByteArray>{browsed});
    QCOMPARE(valueOf(r.rig.api(), address, id == 10 ? -1 : 0), 6);
}

void TestListSelect::nothingWrittenWithoutTheParameter_data()
{
    QTest::addColumn<QString>("address"); // the address the selector is made with
    QTest::addColumn<bool>("wave");
    QTest::addColumn<bool>("withConsole");
    // This differs from withConsole: here the selector is given a console, but one that does not
    // know the parameter.
    QTest::addColumn<bool>("withoutSet"); // a console without a definition set lacks it
    QTest::newRow("arpeggio address that does not resolve")
        << QStringLiteral("00kNormalCommonExtra/kNrmComNoSuchParameter") << false << true << false;
    QTest::newRow("malformed arpeggio address") << QStringLiteral("kNrmComARPType") << false << true
                                                << false;
    QTest::newRow("arpeggio without a console") << kNormalArpType << false << false << false;
    QTest::newRow("arpeggio missing from the console") << kNormalArpType << false << true << true;
    QTest::newRow("wave missing from the console") << kElementWave << true << true << true;
    QTest::newRow("wave address that does not resolve")
        << QStringLiteral("FEkNormalElement/kNrmElmNoSuchWave") << true << true << false;
    QTest::newRow("wave without a console") << kElementWave << true << false << false;
}

// The selector shows an empty list and sends nothing, whatever the user does.
void TestListSelect::nothingWrittenWithoutTheParameter()
{
    QFETCH(QString, address);
    QFETCH(bool, wave);
    QFETCH(bool, withConsole);
    QFETCH(bool, withoutSet);
    // One rig serves both passes and its messages are not cleared between them, so the check in
    // the second pass also covers the first. preset is not used, as it needs a parameter that
    // exists.
    AddOnRig r(-1, {}, withoutSet ? ConsoleRig::Set::Missing : ConsoleRig::Set::Installed);
    // Each pass needs a new selector, because the dialog deletes itself after its run.
    for (bool cancel : {false, true}) {
        IEditorExtensions* editor = nullptr;
        if (wave) {
            auto* selector = new TWaveListExtensions<WaveSelectDialog>(r.addOn, nullptr, address,
                                                                       nullptr, nullptr);
            // Chooses the element before the console is given, as the address alone does not say
            // which one is meant.
            selector->setNormalElement(2);
            editor = selector;
        } else {
            editor = new TListSelectExtensions<ArpSelectDialog>(r.addOn, nullptr, address, false,
                                                                 nullptr, nullptr,
                                                                 QStringLiteral("Arp Select Dialog"));
        }
        // Without a console this call is left out altogether, and the dialog must still open and
        // close normally.
        if (withConsole)
            editor->EX_postInitialize(r.rig.api());
        int rows = -1;
        QVERIFY(runModal(editor, [&](QDialog& dialog) {
            auto* list = dialog.findChild<ZListBox*>();
            rows = list->count();
            QTest::keyClick(list, Qt::Key_Down);
            // The wave dialog hides its bank choice, so the signal is emitted only where a user
            // could cause it, which is in the arpeggio dialog.
            if (auto* banks = dialog.findChild<QComboBox*>(); banks && !banks->isHidden())
                emit banks->activated(1);
            dialog.findChild<QPushButton*>(cancel ? QStringLiteral("CancelButton")
                                                  : QStringLiteral("OKButton"))
                ->click();
        }));
        // The row count starts at -1, so 0 proves that the list was really looked at and was
        // empty.
        QCOMPARE(rows, 0);
        QCOMPARE(r.rig.port.messages, QList<QByteArray>());
    }
}

void TestListSelect::screenshots()
{
    AddOnRig r;
    preset(r.rig, kNormalArpType, 5);
    preset(r.rig, kElementWave, 5, 0);
    // KT_SCREENSHOT_DIR must be a string literal from the build, because below it is joined to "/"
    // at compile time. The folder is made first, as saving an image does not create it.
    QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR));
    const QList<QPair<int, QString>> shots = {{10, QStringLiteral("arpselectdialog.png")},
                                              {42, QStringLiteral("waveselectdialog.png")}};
    for (const auto& shot : shots) {
        const int id = shot.first;
        const QString path = QStringLiteral(KT_SCREENSHOT_DIR "/") + shot.second;
        QSize size;
        QVERIFY(runModal(r.open(id), [&](QDialog& dialog) {
            size = dialog.size();
            // A failure here leaves only the callback, before OK is clicked; runModal then rejects
            // the dialog, so the run still goes on.
            QVERIFY(dialog.grab().save(path));
            dialog.findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
        }));
        // Lower limits and not exact sizes, since fonts and styles can make a dialog larger: at
        // least 274 by 328 for the arpeggio dialog and 263 by 344 for the wave dialog.
        QVERIFY(size.width() >= (id == 10 ? 274 : 263));
        QVERIFY(size.height() >= (id == 10 ? 328 : 344));
    }
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestListSelect)
#include "tst_listselect.moc"
