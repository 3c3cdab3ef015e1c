// The store dialog against the console: the banks it offers for the edit buffer's kind of voice
// and the row it selects, the name rules ("Untitled" for a blank name, the yen sign typed as a
// backslash, nothing outside ASCII), and a store that fails: the user is told, the dialog stays
// open and the edit buffer keeps its name. Store and Compare after the library changed under the
// edited voice's stored version: they follow it where it moved and forget it where it was
// written over.

#include "appserver.h"
#include "comparemode.h"
#include "consolerig.h"
#include "dialogsextensions.h"
#include "fakeclientservices.h"
#include "fakedialogs.h"
#include "iquarnvoicedata.h"
#include "modalrun.h"
#include "quarnimemapiqobject.h"
#include "storedialog.h"
#include "synthmemory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

namespace {

using Dialog = DialogsIEditorExtensions<StoreDialog>;

// The first name character of the normal voice in the edit buffer (element 0x40, channel 0x70).
constexpr short kEditNameElement = 0x40;
constexpr short kEditNameChannel = 0x70;

struct StoreRig : ConsoleRig {
    FakeClientServices services;
    FakeDialogs dialogs;
    IQuarnVoiceData* data = voiceDataOf(console);
    StoreRig() { console->MAPI_associate(&port, &prefs, 0, &services); }

    // Loads a stored voice into the edit buffer and names the edit buffer.
    void editVoice(short bank, short voice, const QString& name)
    {
        QVERIFY(data->loadToEditBuffer(bank, voice, false));
        data->ObserveEditVoiceName();
        int type = 0;
        QString typeName;
        data->getEditVoiceType(type, typeName);
        data->setEditVoiceName(name, type);
        port.messages.clear();
    }
    QString storedName(short bank, short voice) const
    {
        QString category;
        return data->voiceNameCategory(bank, voice, category);
    }
};

Dialog* newDialog(StoreRig& rig)
{
    auto* dialog = new Dialog(nullptr, nullptr, nullptr, nullptr);
    dialog->EX_postInitialize(rig.api());
    return dialog;
}

QStringList entries(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts.append(box.itemText(i));
    return texts;
}

QString selectedNumber(const QTreeWidget& list)
{
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    return selected.size() == 1 ? selected.first()->text(0) : QString();
}

void choose(QComboBox* box, int entry)
{
    box->setCurrentIndex(entry);
    emit box->activated(entry);
}

// What the library goes through after the edited voice was opened from voice 5 of the first
// normal bank.
enum class LibraryChange {
    MoveIt,             // moveVoices of bank 0: first, last, target
    MoveInAnotherBank,  // the same in bank 1
    PasteOverIt,        // voices first..last of bank 0 pasted from the target on
    PasteInAnotherBank, // the same into bank 1
    ImportOverIt,       // voice `first` of an import file copied onto the target
    CopyImportVoices,   // voices first..last of an import file copied to the clipboard
};

} // namespace

Q_DECLARE_METATYPE(LibraryChange)

class TestStoreDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void offersTheBanksOfTheEditVoicesKind_data();
    void offersTheBanksOfTheEditVoicesKind();
    void nameRules_data();
    void nameRules();
    void yenSignBecomesABackslashAsTyped();
    void nameTypedAfterOneClickIsWrittenAndStored();
    void nonAsciiNameIsRefused();
    void failingStoreTellsTheUserAndStaysOpen();
    void withoutConsoleNothingShows();
    void storeAndCompareFollowTheOpenedVoice_data();
    void storeAndCompareFollowTheOpenedVoice();
};

// Editable banks whose name holds the edit buffer's bank prefix, none with "Current"; the edit
// buffer's own bank and voice are selected, and another bank keeps the row number.
void TestStoreDialog::offersTheBanksOfTheEditVoicesKind_data()
{
    QTest::addColumn<short>("bank");
    QTest::addColumn<QStringList>("banks");
    QTest::addColumn<int>("rows");
    QTest::newRow("normal")
        << short(1) << QStringList{"Normal User 1", "Normal User 2"} << 128;
    QTest::newRow("drum") << short(2) << QStringList{"Drum User"} << 32;
    QTest::newRow("expansion board")
        << short(4) << QStringList{"Plug-in User 1", "Plug-in User 2", "Plug-in User 3"} << 64;
    // A preset bank: its kind's user banks are offered, the first of them selected.
    QTest::newRow("normal preset")
        << short(6) << QStringList{"Normal User 1", "Normal User 2"} << 128;
}

void TestStoreDialog::offersTheBanksOfTheEditVoicesKind()
{
    QFETCH(short, bank);
    QFETCH(QStringList, banks);
    QFETCH(int, rows);
    StoreRig rig;
    rig.editVoice(bank, 5, QStringLiteral("Kept"));
    QVERIFY(runModal<StoreDialog>(newDialog(rig), [&](StoreDialog& dialog) {
        QCOMPARE(entries(*dialog.MemBankComboBox), banks);
        const QString bankName = rig.data->bankName(bank);
        QCOMPARE(dialog.MemBankComboBox->currentText(),
                 banks.contains(bankName) ? bankName : banks.first());
        QCOMPARE(dialog.cVoiceList->topLevelItemCount(), rows);
        QCOMPARE(dialog.cVoiceList->topLevelItem(0)->text(0), QStringLiteral("  1"));
        QCOMPARE(dialog.cVoiceList->topLevelItem(rows - 1)->text(0),
                 QString::asprintf("%3d", rows));
        QCOMPARE(selectedNumber(*dialog.cVoiceList), QStringLiteral("  6"));
        QCOMPARE(dialog.cVoiceNameEdit->text(), QStringLiteral("Kept      "));
        choose(dialog.MemBankComboBox, banks.size() - 1);
        QCOMPARE(selectedNumber(*dialog.cVoiceList), QStringLiteral("  6"));
        dialog.CancelButton->click();
        QVERIFY(!dialog.isVisible());
    }));
    QVERIFY(!rig.data->isVoiceLibraryDirty());
}

void TestStoreDialog::nameRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written"); // into the edit buffer
    QTest::addColumn<QString>("stored");  // as the library lists it
    // The edit buffer's name is padded with blanks to its ten characters.
    QTest::newRow("a name") << "Piano" << "Piano     " << "Piano";
    QTest::newRow("ten characters") << "Grand Pno1" << "Grand Pno1" << "Grand Pno1";
    QTest::newRow("empty") << "" << "Untitled  " << "Untitled";
    QTest::newRow("spaces only") << "     " << "Untitled  " << "Untitled";
    QTest::newRow("inner spaces") << " A B " << " A B      " << " A B";
    QTest::newRow("yen signs") << QString::fromUtf8("Y\u00A5e\u00A5n") << "Y\\e\\n     "
                               << "Y\\e\\n";
}

// Store writes the name into the edit buffer and stores it into the selected voice.
void TestStoreDialog::nameRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, stored);
    StoreRig rig;
    rig.editVoice(0, 5, QStringLiteral("Before"));
    QSignalSpy storedSignal(rig.console->qself(), &QuarnIMemAPIQObject::voiceStored);
    QVERIFY(runModal<StoreDialog>(newDialog(rig), [&](StoreDialog& dialog) {
        choose(dialog.MemBankComboBox, 1);
        dialog.cVoiceList->setCurrentItem(dialog.cVoiceList->topLevelItem(9));
        dialog.cVoiceNameEdit->setText(typed);
        dialog.StoreButton->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }));
    QCOMPARE(storedSignal.size(), 1);
    QCOMPARE(storedSignal.first(), (QList<QVariant>{1, 9}));
    QCOMPARE(rig.data->getEditVoiceName(), written);
    QCOMPARE(rig.storedName(1, 9), stored);
    QVERIFY(rig.dialogs.messages.isEmpty());
}

void TestStoreDialog::yenSignBecomesABackslashAsTyped()
{
    StoreRig rig;
    rig.editVoice(0, 0, QStringLiteral("Name"));
    QVERIFY(runModal<StoreDialog>(newDialog(rig), [&](StoreDialog& dialog) {
        dialog.cVoiceNameEdit->clear();
        dialog.cVoiceNameEdit->setFocus();
        QTest::keyClicks(dialog.cVoiceNameEdit, QString::fromUtf8("C:\u00A5"));
        QCOMPARE(dialog.cVoiceNameEdit->text(), QStringLiteral("C:\\"));
        dialog.cVoiceNameEdit->setText(QString::fromUtf8("\u00A5\u00A5x"));
        QCOMPARE(dialog.cVoiceNameEdit->text(), QStringLiteral("\\\\x"));
    }));
}

// One click in the name field selects the name the dialog shows, so typing replaces it; Store
// writes the name characters (a shorter name padded with blanks) and stores the voice.
void TestStoreDialog::nameTypedAfterOneClickIsWrittenAndStored()
{
    StoreRig rig;
    rig.editVoice(0, 5, QStringLiteral("Before"));
    QVERIFY(runModal<StoreDialog>(newDialog(rig), [&](StoreDialog& dialog) {
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QLineEdit* field = dialog.cVoiceNameEdit;
        QCOMPARE(field->text(), QStringLiteral("Before    "));
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, 10));
        QCOMPARE(field->selectedText(), QStringLiteral("Before    "));
        QTest::keyClicks(field, QStringLiteral("Pad"));
        QCOMPARE(field->text(), QStringLiteral("Pad"));
        dialog.StoreButton->click();
        QVERIFY(!dialog.isVisible());
    }));
    QList<QByteArray> names;
    for (const QByteArray& message : std::as_const(rig.port.messages)) {
        if (message.startsWith(QByteArray::fromHex("f043107f004070")))
            names.append(message);
    }
    // Characters that change are sent: "Before    " becomes "Pad       ".
    QCOMPARE(names, (QList<QByteArray>{
        QByteArray::fromHex("f043107f0040700050f7"), QByteArray::fromHex("f043107f0040700161f7"),
        QByteArray::fromHex("f043107f0040700264f7"), QByteArray::fromHex("f043107f0040700320f7"),
        QByteArray::fromHex("f043107f0040700420f7"), QByteArray::fromHex("f043107f0040700520f7")}));
    QCOMPARE(rig.storedName(0, 5), QStringLiteral("Pad"));
}

// A character above code 127: "Use the ASCII characters only", the field shows the name it had
// at opening, nothing is written or stored and the dialog stays open.
void TestStoreDialog::nonAsciiNameIsRefused()
{
    StoreRig rig;
    rig.editVoice(0, 5, QStringLiteral("Before"));
    bool stillOpen = false;
    QVERIFY(runModal<StoreDialog>(newDialog(rig), [&](StoreDialog& dialog) {
        dialog.cVoiceNameEdit->setText(QString::fromUtf8("Caf\u00E9"));
        dialog.StoreButton->click();
        stillOpen = dialog.isVisible();
        QCOMPARE(dialog.cVoiceNameEdit->text(), QStringLiteral("Before    "));
        QCOMPARE(rig.dialogs.messages.size(), 1);
        QCOMPARE(rig.dialogs.messages.first().icon, QMessageBox::Warning);
        QCOMPARE(rig.dialogs.messages.first().caption, QStringLiteral("KT5/KT7 Editor"));
        QCOMPARE(rig.dialogs.messages.first().text,
                 QStringLiteral("Use the ASCII characters only"));
        QCOMPARE(rig.dialogs.messages.first().buttons, QMessageBox::Ok);
    }));
    QVERIFY(stillOpen);
    QVERIFY(rig.port.messages.isEmpty());
    QCOMPARE(rig.data->getEditVoiceName(), QStringLiteral("Before    "));
    QVERIFY(!rig.data->isVoiceLibraryDirty());
}

// The selected row names a voice the bank does not have (the list is stale): the console refuses
// the store. The user is told, the dialog stays open with the typed name, the edit buffer keeps
// its name and the library is unchanged.
void TestStoreDialog::failingStoreTellsTheUserAndStaysOpen()
{
    StoreRig rig;
    rig.editVoice(0, 5, QStringLiteral("Before"));
    const QString voice127 = rig.storedName(0, 127);
    QSignalSpy storedSignal(rig.console->qself(), &QuarnIMemAPIQObject::voiceStored);
    bool stillOpen = false;
    QVERIFY(runModal<StoreDialog>(newDialog(rig), [&](StoreDialog& dialog) {
        auto* stale = new QTreeWidgetItem(QStringList{QStringLiteral("129"), QStringLiteral("Gone")});
        dialog.cVoiceList->addTopLevelItem(stale);
        QCOMPARE(dialog.cVoiceList->indexOfTopLevelItem(stale), 128);
        dialog.cVoiceList->setCurrentItem(stale);
        dialog.cVoiceNameEdit->setText(QStringLiteral("Typed"));
        dialog.StoreButton->click();
        stillOpen = dialog.isVisible();
        QCOMPARE(dialog.cVoiceNameEdit->text(), QStringLiteral("Typed"));
        QCOMPARE(rig.dialogs.messages.size(), 1);
        QCOMPARE(rig.dialogs.messages.first().icon, QMessageBox::Warning);
        QCOMPARE(rig.dialogs.messages.first().caption, QStringLiteral("KT5/KT7 Editor"));
        QCOMPARE(rig.dialogs.messages.first().text,
                 QStringLiteral("The voice could not be stored."));
        QCOMPARE(rig.data->getEditVoiceName(), QStringLiteral("Before    "));
        QVERIFY(!rig.data->isVoiceLibraryDirty());
        // Another choice still stores.
        dialog.cVoiceList->setCurrentItem(dialog.cVoiceList->topLevelItem(127));
        dialog.StoreButton->click();
        QVERIFY(!dialog.isVisible());
    }));
    QVERIFY(stillOpen);
    QCOMPARE(storedSignal.size(), 1);
    QCOMPARE(storedSignal.first(), (QList<QVariant>{0, 127}));
    QCOMPARE(rig.storedName(0, 127), QStringLiteral("Typed"));
    QVERIFY(voice127 != QStringLiteral("Typed"));
}

void TestStoreDialog::withoutConsoleNothingShows()
{
    QPointer<Dialog> dialog = new Dialog(nullptr, nullptr, nullptr, nullptr);
    QVERIFY(!runModal<StoreDialog>(dialog.data(), [](StoreDialog&) {}));
    QVERIFY(dialog.isNull());
}

void TestStoreDialog::storeAndCompareFollowTheOpenedVoice_data()
{
    QTest::addColumn<LibraryChange>("change");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("place"); // the opened voice's place afterwards; -1: written over
    QTest::newRow("dragged down") << LibraryChange::MoveIt << 5 << 5 << 10 << 9;
    QTest::newRow("dragged to the top") << LibraryChange::MoveIt << 5 << 5 << 0 << 0;
    QTest::newRow("dragged with its neighbours") << LibraryChange::MoveIt << 4 << 6 << 12 << 10;
    QTest::newRow("voices above it dragged below") << LibraryChange::MoveIt << 0 << 1 << 8 << 3;
    QTest::newRow("voices below it dragged above") << LibraryChange::MoveIt << 8 << 9 << 2 << 7;
    QTest::newRow("voices after it moved") << LibraryChange::MoveIt << 10 << 11 << 20 << 5;
    QTest::newRow("dropped onto itself") << LibraryChange::MoveIt << 5 << 5 << 5 << 5;
    QTest::newRow("a move in another bank") << LibraryChange::MoveInAnotherBank << 5 << 5 << 10 << 5;
    QTest::newRow("pasted over") << LibraryChange::PasteOverIt << 9 << 9 << 5 << -1;
    QTest::newRow("pasted over with others") << LibraryChange::PasteOverIt << 9 << 11 << 4 << -1;
    QTest::newRow("pasted beside") << LibraryChange::PasteOverIt << 9 << 10 << 6 << 5;
    QTest::newRow("pasted into another bank") << LibraryChange::PasteInAnotherBank << 9 << 9 << 5 << 5;
    QTest::newRow("an import file's voice dropped over")
        << LibraryChange::ImportOverIt << 9 << 9 << 5 << -1;
    // The copy passes the file's voices through the console's and puts these back.
    QTest::newRow("an import file's voices copied")
        << LibraryChange::CopyImportVoices << 4 << 6 << 0 << 5;
}

// Store selects the opened voice's place and stores there; Compare shows the opened voice. A voice
// written over is no stored version any more: Store chooses no place, as for a received voice
// (Store, and Return, wait until the person chooses one), and Compare says there is nothing to
// compare with.
void TestStoreDialog::storeAndCompareFollowTheOpenedVoice()
{
    QFETCH(LibraryChange, change);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, target);
    QFETCH(int, place);
    StoreRig rig;
    for (short voice = 0; voice < 20; ++voice) {
        rig.data->setVoiceName(0, voice, QStringLiteral("V%1").arg(voice));
        rig.data->setVoiceName(1, voice, QStringLiteral("W%1").arg(voice));
    }
    rig.editVoice(0, 5, QStringLiteral("Edited"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("import.vxa"));
    void* handle = nullptr;
    if (change == LibraryChange::ImportOverIt || change == LibraryChange::CopyImportVoices) {
        QVERIFY(rig.console->synthMemory()->saveFile(file));
        handle = rig.data->loadImportFile(file);
        QVERIFY(handle);
    }
    switch (change) {
    case LibraryChange::MoveIt:
    case LibraryChange::MoveInAnotherBank:
        QVERIFY(rig.data->moveVoices(change == LibraryChange::MoveIt ? 0 : 1, short(first),
                                     short(last), short(target)));
        break;
    case LibraryChange::PasteOverIt:
    case LibraryChange::PasteInAnotherBank:
        QVERIFY(rig.data->copyToClipboard(0, short(first), short(last), nullptr));
        QVERIFY(rig.data->pasteFromClipboard(change == LibraryChange::PasteOverIt ? 0 : 1,
                                             short(target)));
        break;
    case LibraryChange::ImportOverIt:
        QVERIFY(rig.data->copyToMainVoices(handle, 0, short(first), 0, short(target), true));
        break;
    case LibraryChange::CopyImportVoices:
        QVERIFY(rig.data->copyToClipboard(0, short(first), short(last), handle));
        break;
    }
    if (handle)
        rig.data->closeImportFile(handle);
    if (place >= 0)
        QCOMPARE(rig.storedName(0, short(place)), QStringLiteral("V5"));

    switchCompareMode(*rig.data, nullptr);
    if (place >= 0) {
        QVERIFY(rig.data->compareMode());
        QVERIFY(rig.dialogs.notices.isEmpty());
        QCOMPARE(editVoiceTitleName(*rig.data), QStringLiteral("V5"));
        switchCompareMode(*rig.data, nullptr);
        QVERIFY(!rig.data->compareMode());
    } else {
        QVERIFY(!rig.data->compareMode());
        QCOMPARE(rig.dialogs.notices.size(), 1);
        QCOMPARE(rig.dialogs.notices.first().text,
                 QStringLiteral("Nothing to compare with: this voice is not stored in the library."));
    }
    QCOMPARE(editVoiceTitleName(*rig.data), QStringLiteral("Edited"));

    QVERIFY(runModal<StoreDialog>(newDialog(rig), [&](StoreDialog& dialog) {
        QCOMPARE(dialog.MemBankComboBox->currentText(), QStringLiteral("Normal User 1"));
        QCOMPARE(dialog.cVoiceNameEdit->text(), QStringLiteral("Edited    "));
        QCOMPARE(selectedNumber(*dialog.cVoiceList),
                 place >= 0 ? QString::asprintf("%3d", place + 1) : QString());
        QCOMPARE(dialog.StoreButton->isEnabled(), place >= 0);
        if (place >= 0) {
            dialog.StoreButton->click();
        } else {
            // Return stores nothing; a voice chosen, Store can store there.
            QTest::keyClick(dialog.cVoiceNameEdit, Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            dialog.cVoiceList->setCurrentItem(dialog.cVoiceList->topLevelItem(7));
            QVERIFY(dialog.StoreButton->isEnabled());
            dialog.CancelButton->click();
        }
        QVERIFY(!dialog.isVisible());
    }));
    if (place >= 0)
        QCOMPARE(rig.storedName(0, short(place)), QStringLiteral("Edited"));
}

QTEST_MAIN(TestStoreDialog)
#include "tst_storedialog.moc"
