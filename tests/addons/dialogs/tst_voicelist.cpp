// The voice select dialog of a drum key against the console with its recording port: where it
// opens for a voice number (and its fallback to the first bank), the write of every highlighted
// voice, Cancel putting back the voice and the edit-buffer voice found at opening, the category
// lists, Return reaching OK through the list, the saved search mode. Also the fixed voice list
// by category form and the editors the add-on makes for ids 8, 17 to 32 and 37.

#include "appserver.h"
#include "consolerig.h"
#include "dialogsaddon.h"
#include "dialogsextensions.h"
#include "fakeclientservices.h"
#include "iquarnvoicedata.h"
#include "modalrun.h"
#include "settingsstore.h"
#include "storedialog.h"
#include "temporarysettings.h"
#include "voicelist.h"
#include "voicelistcategory.h"
#include "zlistbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace {

// The drum key's voice number: element 0x47, param 8, channel = the current drum key (0).
constexpr short kDrumKeyElement = 0x47;
constexpr short kVoiceNumberParam = 8;
// The first name character of the normal voice in the edit buffer.
constexpr short kEditNameElement = 0x40;
constexpr short kEditNameChannel = 0x70;
// The main category of the normal voice in the edit buffer.
constexpr short kEditCategoryParam = 12;

int voiceNumber(int msb, int lsb, int program) { return msb << 16 | lsb << 8 | program; }

// The instrument's message for a drum key voice number write.
QByteArray voiceMessage(const char* hex) { return QByteArray::fromHex(hex); }

using Dialog = DialogsIEditorExtensions<VoiceList>;

struct VoiceRig : ConsoleRig {
    IQuarnVoiceData* data = voiceDataOf(console);

    void setDrumKeyVoice(int value)
    {
        console->MAPI_setIndParam(kDrumKeyElement, kVoiceNumberParam, 0, value, 0,
                                  IMemAPI::ePostMarkSendDirty);
        port.messages.clear();
    }
    int drumKeyVoice() const
    {
        return console->MAPI_getIndParam(kDrumKeyElement, kVoiceNumberParam, 0, false, nullptr);
    }
    int editNameCharacter() const
    {
        return console->MAPI_getIndParam(kEditNameElement, 0, kEditNameChannel, false, nullptr);
    }
    // Gives voice `voice` of user bank 0 the category of that row of the category table.
    void storeVoiceOfCategory(short voice, int categoryRow)
    {
        console->MAPI_setIndParam(kEditNameElement, kEditCategoryParam, kEditNameChannel,
                                  categoryRow, ~0u, IMemAPI::ePostMarkSendDirty);
        data->storeEditBuffer(0, voice);
        port.messages.clear();
    }
    // The drum key voice messages that reached the instrument.
    QList<QByteArray> voiceWrites() const
    {
        QList<QByteArray> writes;
        for (const QByteArray& message : port.messages) {
            if (message.startsWith(QByteArray::fromHex("f0 43 10 7f 00 47 00 08")))
                writes.append(message);
        }
        return writes;
    }
};

Dialog* newDialog(VoiceRig& rig, int channel = 0)
{
    auto* dialog = new Dialog(nullptr, nullptr, nullptr, nullptr);
    dialog->EX_postInitialize(rig.api());
    dialog->setChannel(channel);
    return dialog;
}

void saveSearchMode(const QVariant& mode)
{
    QSettings settings(SettingsStore::kFormat, SettingsStore::kScope,
                       SettingsStore::kOrganisationDomain, SettingsStore::kProduct);
    if (mode.isValid())
        settings.setValue(SettingsStore::kVoiceSeachMode, mode);
    else
        settings.remove(SettingsStore::kVoiceSeachMode);
}

int savedSearchMode()
{
    const QSettings settings(SettingsStore::kFormat, SettingsStore::kScope,
                             SettingsStore::kOrganisationDomain, SettingsStore::kProduct);
    return settings.value(SettingsStore::kVoiceSeachMode, -1).toInt();
}

// What a user's choice of a combo box entry does.
void choose(QComboBox* box, int entry)
{
    box->setCurrentIndex(entry);
    emit box->activated(entry);
}

QString currentText(const ZListBox& list)
{
    return list.currentItem() ? list.currentItem()->text() : QString();
}

} // namespace

class TestVoiceList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }
    void init() { saveSearchMode(QVariant()); }

    void opensOnTheDrumKeysVoice_data();
    void opensOnTheDrumKeysVoice();
    void everyHighlightIsWrittenAndCancelPutsBackTheOpeningVoice();
    void okKeepsTheChoiceAndTheEditBuffer();
    void categoryListsFollowTheHighlightedVoice();
    void emptyCategoryLeavesOkWithoutEffect();
    void returnInTheListReachesOk();
    void searchModeOfTheNextOpening_data();
    void searchModeOfTheNextOpening();
    void withoutConsoleNothingShowsOrIsWritten();
    void fixedVoiceListByCategoryForm();
    void addOnMakesTheseEditors();

private:
    TemporaryUserSettings m_settings;
};

void TestVoiceList::opensOnTheDrumKeysVoice_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("voice");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QList<QByteArray>>("writes");
    const QList<QByteArray> none;
    // The bank of MSB 63, LSB 1 with entry 5: written again unchanged, so nothing is sent.
    QTest::newRow("bank mode") << 0 << voiceNumber(63, 1, 5) << "Normal User 2" << 5
                               << "  6 -- Init Voice " << none;
    QTest::newRow("bank mode, last program") << 0 << voiceNumber(63, 1, 127) << "Normal User 2"
                                             << 127 << "128 -- Init Voice " << none;
    // A bank that is not among the display banks: the first bank's first voice, written at once.
    QTest::newRow("unknown bank") << 0 << voiceNumber(63, 5, 5) << "Normal User 1" << 0
                                  << "  1 -- Init Voice "
                                  << QList<QByteArray>{voiceMessage("f0 43 10 7f 00 47 00 08 3f 00 00 f7")};
    // The drum user bank names 32 voices: program 40 falls back the same way.
    QTest::newRow("program past the bank") << 0 << voiceNumber(63, 2, 40) << "Normal User 1" << 0
                                           << "  1 -- Init Voice "
                                           << QList<QByteArray>{voiceMessage("f0 43 10 7f 00 47 00 08 3f 00 00 f7")};
    // In category mode the voice is found among all voices of its category ("--": the 128 of
    // the first bank come before it).
    QTest::newRow("category mode") << 1 << voiceNumber(63, 1, 5) << "-------" << 133
                                   << "NU2-  6 -- Init Voice " << none;
    // An unknown bank in category mode: voice id 0, the first bank's first voice.
    QTest::newRow("category mode, unknown bank")
        << 1 << voiceNumber(63, 5, 5) << "-------" << 0 << "NU1-  1 -- Init Voice "
        << QList<QByteArray>{voiceMessage("f0 43 10 7f 00 47 00 08 3f 00 00 f7")};
}

void TestVoiceList::opensOnTheDrumKeysVoice()
{
    QFETCH(int, mode);
    QFETCH(int, voice);
    QFETCH(QString, bank);
    QFETCH(int, row);
    QFETCH(QString, entry);
    QFETCH(QList<QByteArray>, writes);
    VoiceRig rig;
    saveSearchMode(mode);
    rig.setDrumKeyVoice(voice);
    bool monitorShown = true;
    QVERIFY(runModal<VoiceList>(newDialog(rig), [&](VoiceList& dialog) {
        QCOMPARE(dialog.searchMode(), mode);
        QCOMPARE(dialog.BankComboBox->currentText(), bank);
        QCOMPARE(dialog.VoiceListBox->currentRow(), row);
        QCOMPARE(currentText(*dialog.VoiceListBox), entry);
        QVERIFY(dialog.OKButton->isEnabled());
        monitorShown = dialog.AuditionCheckBox->isVisible();
        QCOMPARE(rig.voiceWrites(), writes);
        dialog.OKButton->click();
    }));
    QVERIFY(!monitorShown); // auditioning cannot be switched off
}

// Every highlight writes its voice at once; Cancel writes back the voice read at opening and the
// console restores the edit-buffer voice it kept when the dialog opened.
void TestVoiceList::everyHighlightIsWrittenAndCancelPutsBackTheOpeningVoice()
{
    VoiceRig rig;
    saveSearchMode(0);
    rig.setDrumKeyVoice(voiceNumber(63, 1, 5));
    rig.console->MAPI_setIndParam(kEditNameElement, 0, kEditNameChannel, 'A', ~0u,
                                  IMemAPI::ePostMarkSendDirty);
    QVERIFY(runModal<VoiceList>(newDialog(rig), [&](VoiceList& dialog) {
        dialog.VoiceListBox->setFocus();
        QTest::keyClick(dialog.VoiceListBox, Qt::Key_Down);
        QCOMPARE(rig.voiceWrites(),
                 QList<QByteArray>{voiceMessage("f0 43 10 7f 00 47 00 08 3f 01 06 f7")});
        // Another bank: its first voice.
        choose(dialog.BankComboBox, 2);
        QCOMPARE(dialog.BankComboBox->currentText(), QStringLiteral("Drum User"));
        QCOMPARE(dialog.VoiceListBox->count(), 32);
        QCOMPARE(rig.voiceWrites().size(), 2);
        QCOMPARE(rig.voiceWrites().last(), voiceMessage("f0 43 10 7f 00 47 00 08 3f 02 00 f7"));
        QTest::keyClick(dialog.VoiceListBox, Qt::Key_End);
        QCOMPARE(rig.voiceWrites().last(), voiceMessage("f0 43 10 7f 00 47 00 08 3f 02 1f f7"));
        // The edit-buffer voice changes while the user browses.
        rig.console->MAPI_setIndParam(kEditNameElement, 0, kEditNameChannel, 'Z', ~0u,
                                      IMemAPI::ePostMarkSendDirty);
        rig.port.messages.clear();
        dialog.CancelButton->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(rig.voiceWrites(),
                 QList<QByteArray>{voiceMessage("f0 43 10 7f 00 47 00 08 3f 01 05 f7")});
    }));
    QCOMPARE(rig.drumKeyVoice(), voiceNumber(63, 1, 5));
    QCOMPARE(rig.editNameCharacter(), int('A'));
    QCOMPARE(savedSearchMode(), 0); // Cancel does not save the mode
}

void TestVoiceList::okKeepsTheChoiceAndTheEditBuffer()
{
    VoiceRig rig;
    saveSearchMode(0);
    rig.setDrumKeyVoice(voiceNumber(63, 1, 5));
    rig.console->MAPI_setIndParam(kEditNameElement, 0, kEditNameChannel, 'A', ~0u,
                                  IMemAPI::ePostMarkSendDirty);
    QVERIFY(runModal<VoiceList>(newDialog(rig), [&](VoiceList& dialog) {
        dialog.VoiceListBox->setCurrentRow(9);
        rig.console->MAPI_setIndParam(kEditNameElement, 0, kEditNameChannel, 'Z', ~0u,
                                      IMemAPI::ePostMarkSendDirty);
        dialog.OKButton->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }));
    QCOMPARE(rig.drumKeyVoice(), voiceNumber(63, 1, 9));
    QCOMPARE(rig.editNameCharacter(), int('Z'));
}

// Switching to "Category" keeps the highlighted voice highlighted inside its category; switching
// back shows its bank with it highlighted. The voice does not change, so nothing is sent.
void TestVoiceList::categoryListsFollowTheHighlightedVoice()
{
    VoiceRig rig;
    rig.storeVoiceOfCategory(3, 3);  // "Or"
    rig.storeVoiceOfCategory(10, 3); // "Or"
    rig.storeVoiceOfCategory(11, 17); // a category the table does not know
    saveSearchMode(0);
    rig.setDrumKeyVoice(voiceNumber(63, 0, 10));
    QVERIFY(runModal<VoiceList>(newDialog(rig), [&](VoiceList& dialog) {
        QCOMPARE(currentText(*dialog.VoiceListBox), QStringLiteral(" 11 Or Init Voice "));
        choose(dialog.SearchModeComboBox, 1);
        QCOMPARE(dialog.BankComboBox->count(), 17);
        QCOMPARE(dialog.BankComboBox->currentText(), QStringLiteral("Organ"));
        QCOMPARE(dialog.VoiceListBox->count(), 2);
        QCOMPARE(dialog.VoiceListBox->item(0)->text(), QStringLiteral("NU1-  4 Or Init Voice "));
        QCOMPARE(currentText(*dialog.VoiceListBox), QStringLiteral("NU1- 11 Or Init Voice "));
        QVERIFY(rig.voiceWrites().isEmpty());

        // Choosing a category highlights its first voice, which is written.
        dialog.VoiceListBox->setCurrentRow(0);
        QCOMPARE(rig.voiceWrites(),
                 QList<QByteArray>{voiceMessage("f0 43 10 7f 00 47 00 08 3f 00 03 f7")});
        choose(dialog.SearchModeComboBox, 0);
        QCOMPARE(dialog.BankComboBox->currentText(), QStringLiteral("Normal User 1"));
        QCOMPARE(dialog.VoiceListBox->currentRow(), 3);
        QCOMPARE(rig.voiceWrites().size(), 1);

        // A voice whose category is not in the table is not listed under any category.
        choose(dialog.SearchModeComboBox, 1);
        for (int row = 0; row < dialog.BankComboBox->count(); ++row) {
            choose(dialog.BankComboBox, row);
            const QList<QListWidgetItem*> found =
                dialog.VoiceListBox->findItems(QStringLiteral("NU1- 12 "), Qt::MatchStartsWith);
            QVERIFY2(found.isEmpty(), qPrintable(dialog.BankComboBox->currentText()));
        }
    }));
}

// A category without voices: the list is empty, OK is disabled and OK does nothing.
void TestVoiceList::emptyCategoryLeavesOkWithoutEffect()
{
    VoiceRig rig;
    saveSearchMode(1);
    rig.setDrumKeyVoice(voiceNumber(63, 1, 5));
    QVERIFY(runModal<VoiceList>(newDialog(rig), [&](VoiceList& dialog) {
        choose(dialog.BankComboBox, 7); // "Brass": no voice has it
        QCOMPARE(dialog.BankComboBox->currentText(), QStringLiteral("Brass"));
        QCOMPARE(dialog.VoiceListBox->count(), 0);
        QVERIFY(!dialog.OKButton->isEnabled());
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QVERIFY(rig.voiceWrites().isEmpty());
    }));
    QCOMPARE(rig.drumKeyVoice(), voiceNumber(63, 1, 5));
    QCOMPARE(savedSearchMode(), 1);
}

// Return in the list is left to the dialog: OK acts and keeps the highlighted voice; the search
// mode in force is saved.
void TestVoiceList::returnInTheListReachesOk()
{
    VoiceRig rig;
    saveSearchMode(1);
    rig.setDrumKeyVoice(voiceNumber(63, 0, 0));
    QVERIFY(runModal<VoiceList>(newDialog(rig), [&](VoiceList& dialog) {
        dialog.activateWindow();
        dialog.VoiceListBox->setFocus();
        choose(dialog.SearchModeComboBox, 0);
        QTest::keyClick(dialog.VoiceListBox, Qt::Key_Down);
        QTest::keyClick(dialog.VoiceListBox, Qt::Key_Down);
        QTest::keyClick(dialog.VoiceListBox, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }));
    QCOMPARE(rig.drumKeyVoice(), voiceNumber(63, 0, 2));
    QCOMPARE(savedSearchMode(), 0);
}

void TestVoiceList::searchModeOfTheNextOpening_data()
{
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<int>("mode");
    QTest::newRow("not saved") << QVariant() << 1;
    QTest::newRow("bank") << QVariant(0) << 0;
    QTest::newRow("category") << QVariant(1) << 1;
    QTest::newRow("no such mode") << QVariant(7) << 1;
    QTest::newRow("negative") << QVariant(-1) << 1;
}

void TestVoiceList::searchModeOfTheNextOpening()
{
    QFETCH(QVariant, saved);
    QFETCH(int, mode);
    VoiceRig rig;
    saveSearchMode(saved);
    rig.setDrumKeyVoice(voiceNumber(63, 0, 0));
    QVERIFY(runModal<VoiceList>(newDialog(rig), [&](VoiceList& dialog) {
        QCOMPARE(dialog.searchMode(), mode);
        QCOMPARE(dialog.SearchModeComboBox->count(), 2);
        QCOMPARE(dialog.SearchModeComboBox->itemText(0), QStringLiteral("Bank"));
        QCOMPARE(dialog.SearchModeComboBox->itemText(1), QStringLiteral("Category"));
        QCOMPARE(dialog.BankComboBox->count(), mode == 0 ? 13 : 17);
    }));
}

void TestVoiceList::withoutConsoleNothingShowsOrIsWritten()
{
    QPointer<Dialog> dialog = new Dialog(nullptr, nullptr, nullptr, nullptr);
    QVERIFY(!runModal<VoiceList>(dialog.data(), [](VoiceList&) {}));
    QVERIFY(dialog.isNull());
}

// Fixed contents; OK and Cancel just close it; a language change does not duplicate entries.
void TestVoiceList::fixedVoiceListByCategoryForm()
{
    for (const char* button : {"OKButton", "CancelButton"}) {
        auto* form = new DialogsIEditorExtensions<VoiceListCategory>(nullptr, nullptr, nullptr,
                                                                     nullptr);
        QPointer<VoiceListCategory> guard(form);
        QVERIFY(runModal<VoiceListCategory>(form, [&](VoiceListCategory& dialog) {
            QCOMPARE(dialog.objectName(), QStringLiteral("VoiceListCategory"));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Voice List"));
            QCOMPARE(dialog.CategoryComboBox->count(), 2);
            QCOMPARE(dialog.listBox2->count(), 11);
            QCOMPARE(dialog.listBox2->item(10)->text(), QStringLiteral("DRUM USER"));
            QCOMPARE(dialog.listBox3->count(), 8);
            QCOMPARE(dialog.listBox3->item(7)->text(), QStringLiteral("BANK H"));
            QCOMPARE(dialog.listBox4->count(), 3);
            QMetaObject::invokeMethod(&dialog, "languageChange");
            QCOMPARE(dialog.listBox2->count(), 11);
            QCOMPARE(dialog.CategoryComboBox->count(), 2);
            dialog.listBox4->setCurrentRow(1);
            dialog.findChild<QPushButton*>(QLatin1String(button))->click();
            QVERIFY(!dialog.isVisible());
        }));
        QVERIFY(guard.isNull());
    }
}

// Ids 17 to 32 are the voice select dialog, 8 the voice list by category form, 37 the store
// dialog; each runs modally as a dialog of its own.
void TestVoiceList::addOnMakesTheseEditors()
{
    auto* addOn = new DialogsAddOn;
    FakeClientServices services;
    addOn->GP_initialize(nullptr, &services);
    for (int id : {8, 17, 24, 32, 37}) {
        std::unique_ptr<QWidget> editor(addOn->GP_create(id, nullptr));
        QVERIFY2(editor, qPrintable(QString::number(id)));
        QVERIFY(editor->isModal());
        QVERIFY(addOn->GP_extension(editor.get(), nullptr));
        if (id == 8)
            QVERIFY(qobject_cast<VoiceListCategory*>(editor.get()));
        else if (id == 37)
            QVERIFY(qobject_cast<StoreDialog*>(editor.get()));
        else
            QVERIFY(qobject_cast<VoiceList*>(editor.get()));
    }
    // Compare mode's stored voice transmission shares the row with the store dialog and stays
    // itself.
    std::unique_ptr<QWidget> transmission(
        addOn->GP_create(DialogsModule::kSendStoredSourceEditor, nullptr));
    QVERIFY(transmission);
    QVERIFY(!qobject_cast<StoreDialog*>(transmission.get()));
    addOn->Release();
}

QTEST_MAIN(TestVoiceList)
#include "tst_voicelist.moc"
