// The simulated instrument's own voices received into the library: every voice of every bank
// is listed by its name in the library's bank views (details and list), in the drum key's voice
// select list and in the store dialog's voice list, and the voice edit window shows a received
// voice. Screenshots of the library window after the receive, in both views, and of the voice
// edit window with a received normal voice and drum kit.

#include "appserver.h"
#include "dialogsextensions.h"
#include "modalrun.h"
#include "nameeditor.h"
#include "quarnimemapiqobject.h"
#include "settingsstore.h"
#include "siminstrument.h"
#include "simport.h"
#include "storedialog.h"
#include "temporarysettings.h"
#include "voiceeditextensions.h"
#include "voiceeditpictures.h"
#include "voicelist.h"
#include "windowfixture.h"
#include "zlistbox.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

namespace {

// Key into the rig's preference values; ReceivedRig sets it to 0 before the console is given the
// preferences.
constexpr int kPrefTransmitInterval = 516;
constexpr int kUserBanks = 6;   // received bank by bank; the preset banks come in one receive

// The library window on a console whose port pair reaches the simulated instrument with its
// own voices, everything received.
struct ReceivedRig : WindowRig, SimInstrumentLink {
    // WindowRig stands first in the base list because bases are built in that order, and
    // SimInstrumentLink is constructed from bundle.folder. The receive then runs to its end inside
    // the constructor, so a test can read voices as soon as it has a rig.
    ReceivedRig() : SimInstrumentLink(bundle.folder)
    {
        prefs.values[kPrefTransmitInterval] = 0;
        console->MAPI_associate(&simPort, &prefs, 0, &services);
        QuarnIMemAPIQObject* document = console->qself();
        // Each request has its replies delivered before the next one goes out, so the banks arrive
        // strictly one after another. Banks 0 to 5 are all fetched, although the library window
        // has tabs for 0, 1 and 2 alone among them.
        for (int bank = 0; bank < kUserBanks; ++bank) {
            document->requestUserVoiceBulk(bank);
            deliverRepliesTo(console);
        }
        document->requestPresetVoiceBulk();
        deliverRepliesTo(console);
    }
    // The names the instrument holds in a bank, without their padding.
    QStringList instrumentNames(int bank) const
    {
        // The expected names come from the simulator's own voice data, not from the console's
        // memory, so a comparison with them covers the whole way through the receive. The first
        // ten bytes of a voice are its name, read as Latin-1.
        QStringList names;
        for (int voice = 0; voice < sim.Map().Banks().at(bank).voices; ++voice)
            names.append(QString::fromLatin1(sim.VoiceData(bank, voice).left(10)).trimmed());
        return names;
    }
};

// A failing QVERIFY returns from this helper alone: the test is marked as failed, but its caller
// carries on with the next step.
void saveScreenshot(QWidget& window, const char* name)
{
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    QVERIFY(window.grab().save(QStringLiteral(KT_SCREENSHOT_DIR "/%1.png")
                                   .arg(QLatin1String(name))));
}

// Qt emits activated only when a user picks an entry, not for setCurrentIndex, so it is emitted by
// hand to reach handlers connected to it. It also fires when the entry is already current, as
// entry 0 may be at the start of a loop.
void choose(QComboBox* box, int entry)
{
    box->setCurrentIndex(entry);
    emit box->activated(entry);
}

} // namespace

class TestReceivedVoices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. The redirect has to come first because
    // voiceSelectListsEveryVoice writes a search mode into the settings; if it fails, Qt Test
    // skips the test functions.
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }

    void libraryViewsListEveryVoice();
    void voiceSelectListsEveryVoice();
    void storeListsEveryVoice_data();
    void storeListsEveryVoice();
    void voiceEditWindowShowsAReceivedVoice_data();
    void voiceEditWindowShowsAReceivedVoice();

private:
    TemporaryUserSettings m_settings;
};

void TestReceivedVoices::libraryViewsListEveryVoice()
{
    ReceivedRig rig;
    QCOMPARE(rig.tabTexts(),
             (QStringList{"Normal User 1", "Normal User 2", "Drum User", "Normal Preset 1",
                          "Normal Preset 2", "Normal Preset 3", "Normal Preset 4", "Normal GM",
                          "Drum Preset", "Drum GM"}));
    // Bank numbers in the order of the ten tabs above. They are not the tab positions: the fourth
    // tab, Normal Preset 1, is bank 6, since banks 3 to 5 have no tab.
    const QList<int> banks = {0, 1, 2, 6, 7, 8, 9, 10, 11, 12};
    rig.window->resize(rig.window->sizeHint().expandedTo(QSize(520, 420)));
    // The details pass comes first because it uses the view the window starts in; the second pass
    // switches to the list.
    for (const bool details : {true, false}) {
        if (!details)
            rig.window->OnViewModeList();
        for (const int bank : banks) {
            const QStringList names = rig.instrumentNames(bank);
            QCOMPARE(names.size(), rig.sim.Map().Banks().at(bank).voices);
            // An empty QString equals a null one, so this catches a voice whose name is all
            // padding. Without it, blank names on both sides would compare as equal below.
            QVERIFY(!names.contains(QString()));
            QCOMPARE(rig.shownNames(bank), names);
        }
        rig.showBank(0);
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        saveScreenshot(*rig.window, details ? "library-received-details" : "library-received-list");
    }
}

// Bank by bank, the list shows every voice of the bank with its name.
void TestReceivedVoices::voiceSelectListsEveryVoice()
{
    ReceivedRig rig;
    // The search mode is stored before the dialog is made, so that the dialog opens in bank mode.
    // The temporary QSettings writes its change out when it is destroyed at the end of the
    // statement.
    QSettings(SettingsStore::kFormat, SettingsStore::kScope, SettingsStore::kOrganisationDomain,
              SettingsStore::kProduct)
        .setValue(SettingsStore::kVoiceSeachMode, int(VoiceList::BankMode));
    auto* dialog = new DialogsIEditorExtensions<VoiceList>(nullptr, nullptr, nullptr, nullptr);
    dialog->EX_postInitialize(rig.api());
    int banks = 0;
    QVERIFY(runModal<VoiceList>(dialog, [&](VoiceList& list) {
        QCOMPARE(list.searchMode(), int(VoiceList::BankMode));
        banks = list.BankComboBox->count();
        for (int entry = 0; entry < banks; ++entry) {
            // The combo box position is translated to the bank number through nthDisplayBank,
            // which fills tableId by reference; the instrument's names are looked up by that
            // number, not by the entry.
            short tableId = -1, msb = 0, lsb = 0;
            QCOMPARE(rig.data->nthDisplayBank(short(entry), tableId, msb, lsb),
                     list.BankComboBox->itemText(entry));
            choose(list.BankComboBox, entry);
            const QStringList names = rig.instrumentNames(tableId);
            QCOMPARE(list.VoiceListBox->count(), names.size());
            // Only the end of the row is compared, which leaves room for other text in front of
            // the name.
            for (int row = 0; row < names.size(); ++row)
                QVERIFY2(list.VoiceListBox->item(row)->text().trimmed().endsWith(names.at(row)),
                         qPrintable(list.VoiceListBox->item(row)->text()));
        }
        list.CancelButton->click();
    }));
    // The count is taken inside the dialog run and checked here, because an empty combo box would
    // let the loop pass without comparing anything.
    QVERIFY(banks >= 10);
}

void TestReceivedVoices::storeListsEveryVoice_data()
{
    QTest::addColumn<short>("editBank");
    QTest::addColumn<QList<int>>("banks");
    // A normal voice may be stored to either normal user bank, a drum voice to the drum user bank
    // alone. The order of the banks is also the expected order of the combo box entries.
    QTest::newRow("normal voice") << short(0) << QList<int>{0, 1};
    QTest::newRow("drum voice") << short(2) << QList<int>{2};
}

void TestReceivedVoices::storeListsEveryVoice()
{
    QFETCH(short, editBank);
    QFETCH(QList<int>, banks);
    ReceivedRig rig;
    // Voice 3 goes into the edit buffer before the dialog is set up, since the dialog's name field
    // is expected to show that voice's name.
    QVERIFY(rig.data->loadToEditBuffer(editBank, 3, false));
    auto* dialog = new DialogsIEditorExtensions<StoreDialog>(nullptr, nullptr, nullptr, nullptr);
    dialog->EX_postInitialize(rig.api());
    QVERIFY(runModal<StoreDialog>(dialog, [&](StoreDialog& store) {
        QCOMPARE(store.MemBankComboBox->count(), banks.size());
        QCOMPARE(store.cVoiceNameEdit->text().trimmed(), rig.instrumentNames(editBank).at(3));
        for (int entry = 0; entry < banks.size(); ++entry) {
            choose(store.MemBankComboBox, entry);
            const QStringList names = rig.instrumentNames(banks.at(entry));
            QCOMPARE(store.cVoiceList->topLevelItemCount(), names.size());
            for (int row = 0; row < names.size(); ++row)
                QCOMPARE(store.cVoiceList->topLevelItem(row)->text(1), names.at(row));
        }
        store.CancelButton->click();
    }));
}

void TestReceivedVoices::voiceEditWindowShowsAReceivedVoice_data()
{
    QTest::addColumn<short>("bank");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("screenshot");
    QTest::newRow("normal voice") << short(0) << "cNameEditorNormal" << "voiceedit-received-normal";
    QTest::newRow("drum kit") << short(2) << "cNameEditorDrum" << "voiceedit-received-drum";
}

void TestReceivedVoices::voiceEditWindowShowsAReceivedVoice()
{
    QFETCH(short, bank);
    QFETCH(QString, editor);
    QFETCH(QString, screenshot);
    // Declared before the rig and the window, so it is destroyed after both.
    TVoiceEditPictures pictures;
    ReceivedRig rig;
    VoiceEditIEditorExtensions window(nullptr, &rig.services);
    window.EX_postInitialize(rig.api());
    // The voice is loaded after the window was initialised, so the name appears only if the open
    // window follows the edit buffer.
    QVERIFY(rig.data->loadToEditBuffer(bank, 0, false));
    // The instrument's name at its full ten characters.
    const QString name = QString::fromLatin1(rig.sim.VoiceData(bank, 0).left(10));
    // Compared without trimming, unlike the lists: the name editor keeps the padding. The row
    // names the editor, as normal voices and drum kits each have their own.
    QCOMPARE(window.member<CNameEditor>(editor)->text(), name);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    saveScreenshot(window, qPrintable(screenshot));
}

QTEST_MAIN(TestReceivedVoices)
#include "tst_receivedvoices.moc"
