// Store while comparing, over every way to the store dialog: the add-ons as the product loads
// them (dialogs, voice library and voice edit window from the bundle) in the shell, connected to
// a host MIDI output. In compare mode the edit buffer holds the compared (stored) voice, so
// storing it would write the old voice over the stored one and mark the library saved: the tool
// bar's Store button and the library's Edit > Store are greyed, and stay in step with compare
// mode however it changes; every way that cannot be greyed gets a notice; a script's click finds
// nothing to click. Nothing is stored on any of them. Outside compare mode Store stores.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "appserver.h"
#include "fakedialogs.h"
#include "hostmidifakes.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"
#include "resultcodes.h"
#include "scriptagent.h"
#include "temporarysettings.h"
#include "uirig.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The host's MIDI output the console sends to.
const QUuid kOutC{QStringLiteral("{c3c3c3c3-0000-4000-8000-000000000007}")};
constexpr short kNormalUser = 0;
constexpr short kStoredVoice = 1;

// Presses Store in any store dialog that comes up, as a person who trusts it would, and
// records it; a dialog that stays up is closed, so that no way of reaching it can hang the test.
class StoreDialogWatch : public QObject {
public:
    StoreDialogWatch()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->inherits("StoreDialog"))
                return;
            ++opened;
            if (auto* store = modal->findChild<QPushButton*>(QStringLiteral("StoreButton")))
                store->click();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_timer.start(20);
    }
    int opened = 0;

private:
    QTimer m_timer;
};

} // namespace

// The shell rig with a host MIDI port pair of fakes; disconnected and released when it goes.
struct ConnectedRig : UiRig {
    FakeMidiHost* midiHost = new FakeMidiHost;
    RecordingOutput* output = new RecordingOutput;
    ~ConnectedRig()
    {
        remove();
        if (shell.component && shell.component->host())
            shell.component->HXDisconnect();
        midiHost->Release();
        output->Release();
    }
};

class TestStoreWhileComparing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
        m_agentLibrary.setFileName(QStringLiteral(KT_SCRIPT_AGENT_FILE));
        const auto entry = reinterpret_cast<KtHost::ScriptAgentEntry>(
            m_agentLibrary.resolve(KtHost::kScriptAgentEntryName));
        QVERIFY2(entry, qPrintable(m_agentLibrary.errorString()));
        m_agent = entry();
        QVERIFY(m_agent);
    }
    void everyWayToStore_data();
    void everyWayToStore();
    void greyedStoreFollowsCompareMode();

private:
    // The three add-ons from the bundle, connected to a host with one MIDI output that the
    // console sends to, the page activated; a stored voice of the library edited in the edit
    // buffer, the library saved.
    bool start(UiRig& rig, FakeMidiHost* midiHost, RecordingOutput* output)
    {
        for (const char* library :
             {KT_DIALOGS_ADDON_FILE, KT_VOICELIBRARY_ADDON_FILE, KT_VOICEEDIT_ADDON_FILE}) {
            TAddOnDescriptor* descriptor = NS_Shell::loadAddOn(QString::fromUtf8(library));
            if (!descriptor)
                return false;
            rig.shell.component->modules().append(descriptor);
        }
        midiHost->outputs = {{7, kOutC, QStringLiteral("Out C")}};
        ULONG flags = 0;
        if (rig.shell.component->HXConnect(midiHost->unknown(), output, kHXInitialiseDocument, 0,
                                           &flags)
            != KtResult::Ok)
            return false;
        rig.activate();
        rig.shell.selectPorts(QUuid(), kOutC);
        IMemAPI* console = rig.shell.component->console();
        IQuarnVoiceData* data = voiceDataOf(console);
        if (!data)
            return false;
        data->setVoiceName(kNormalUser, kStoredVoice, QStringLiteral("Brass Lead"));
        if (!data->loadToEditBuffer(kNormalUser, kStoredVoice, false))
            return false;
        int type = 0;
        QString typeName;
        data->getEditVoiceType(type, typeName);
        data->ObserveEditVoiceName();
        data->setEditVoiceName(QStringLiteral("Edited"), type);
        data->setVoiceLibraryDirty(false);
        UiRig::flush();
        return true;
    }
    static void saveScreenshots(const UiRig& rig);
    static QToolButton* toolBarStore(const UiRig& rig)
    {
        return rig.page ? rig.page->findChild<QToolButton*>(QStringLiteral("StoreButton"))
                        : nullptr;
    }
    static QAction* editMenuStore(const UiRig& rig)
    {
        if (QMenu* edit = rig.popup(QStringLiteral("&Edit"))) {
            for (QAction* item : edit->actions())
                if (item->text() == QLatin1String("Store"))
                    return item;
        }
        return nullptr;
    }
    // Switches compare mode as the tool bar's Compare button does, and waits for the send.
    static void switchCompare(const UiRig& rig)
    {
        auto* compare = rig.page->findChild<QToolButton*>(QStringLiteral("CompareButton"));
        QVERIFY(compare);
        compare->click();
        UiRig::flush();
    }

    TemporaryUserSettings m_settings;
    QLibrary m_agentLibrary;
    const KtHost::ScriptAgent* m_agent = nullptr;
};

void TestStoreWhileComparing::everyWayToStore_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("comparing");
    QTest::addColumn<bool>("notice"); // the way cannot be greyed: a notice says why
    for (const bool comparing : {true, false}) {
        const char* mode = comparing ? "comparing" : "not comparing";
        QTest::addRow("%s: tool bar's Store", mode) << "tool bar" << comparing << false;
        QTest::addRow("%s: Edit > Store", mode) << "edit menu" << comparing << false;
        QTest::addRow("%s: script's click Store", mode) << "script menu" << comparing << false;
        QTest::addRow("%s: script's click StoreButton", mode)
            << "script button" << comparing << false;
        QTest::addRow("%s: voice edit window's store", mode) << "voice edit" << comparing
                                                              << comparing;
        QTest::addRow("%s: library's Store command", mode) << "command" << comparing << comparing;
        QTest::addRow("%s: store dialog opened by another window", mode)
            << "dialog" << comparing << comparing;
    }
}

void TestStoreWhileComparing::everyWayToStore()
{
    QFETCH(QString, way);
    QFETCH(bool, comparing);
    QFETCH(bool, notice);
    ConnectedRig rig;
    QVERIFY(start(rig, rig.midiHost, rig.output));
    IMemAPI* console = rig.shell.component->console();
    IQuarnVoiceData* data = voiceDataOf(console);
    QWidget* voiceEdit = rig.open(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor);
    QVERIFY(voiceEdit);
    if (comparing)
        switchCompare(rig);
    QCOMPARE(data->compareMode(), comparing);
    QByteArray library;
    QVERIFY(data->getVoiceData(kNormalUser, kStoredVoice, kStoredVoice, library));
    QSignalSpy stored(console->MAPI_qself(), SIGNAL(voiceStored(int,int)));
    FakeDialogs boxes;
    StoreDialogWatch watch;

    QToolButton* button = toolBarStore(rig);
    QAction* item = editMenuStore(rig);
    QVERIFY(button && item);
    // Greyed while comparing, without the menu being shown first.
    QCOMPARE(button->isEnabled(), !comparing);
    QCOMPARE(item->isEnabled(), !comparing);
    std::string said;
    if (way == QLatin1String("tool bar")) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (way == QLatin1String("edit menu")) {
        item->trigger();
    } else if (way == QLatin1String("script menu")) {
        QCOMPARE(m_agent->click("Store", &said), !comparing);
    } else if (way == QLatin1String("script button")) {
        QCOMPARE(m_agent->click("StoreButton", &said), !comparing);
    } else if (way == QLatin1String("voice edit")) {
        QVERIFY(QMetaObject::invokeMethod(voiceEdit, "launchStoreDialog"));
    } else if (way == QLatin1String("command")) {
        rig.open(VoiceLibraryModule::guid, VoiceLibraryModule::kStoreEditor);
    } else {
        rig.open(DialogsModule::guid, DialogsModule::kStoreDialogEditor);
    }
    // Every way runs the dialog (and the watch) before it returns.
    UiRig::flush();

    QCOMPARE(watch.opened, comparing ? 0 : 1);
    QCOMPARE(stored.size(), comparing ? 0 : 1);
    QCOMPARE(data->isVoiceLibraryDirty(), !comparing);
    if (comparing) {
        QByteArray after;
        QVERIFY(data->getVoiceData(kNormalUser, kStoredVoice, kStoredVoice, after));
        QCOMPARE(after, library);
        QVERIFY(data->compareMode());
    }
    QCOMPARE(boxes.notices.size(), notice ? 1 : 0);
    if (notice) {
        QCOMPARE(boxes.notices.first().text,
                 QStringLiteral(
                     "Store is not available while comparing: switch Compare off first."));
    }
    QCOMPARE(boxes.messages.size(), 0);
}

// The greyed Store follows every switch of compare mode: by the tool bar and by the library's
// Edit > Compare, with no menu shown in between.
void TestStoreWhileComparing::greyedStoreFollowsCompareMode()
{
    ConnectedRig rig;
    QVERIFY(start(rig, rig.midiHost, rig.output));
    IQuarnVoiceData* data = voiceDataOf(rig.shell.component->console());
    QVERIFY(rig.open(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor));
    QToolButton* button = toolBarStore(rig);
    QAction* item = editMenuStore(rig);
    QVERIFY(button && item);
    QAction* compareItem = nullptr;
    for (QAction* action : rig.popup(QStringLiteral("&Edit"))->actions())
        if (action->text() == QLatin1String("Compare"))
            compareItem = action;
    QVERIFY(compareItem);
    for (int round = 0; round < 4; ++round) {
        if (round % 2 == 0) {
            switchCompare(rig);
        } else {
            compareItem->trigger();
            UiRig::flush();
        }
        const bool comparing = round % 2 == 0;
        QCOMPARE(data->compareMode(), comparing);
        QCOMPARE(button->isEnabled(), !comparing);
        QCOMPARE(item->isEnabled(), !comparing);
        if (round == 0)
            saveScreenshots(rig);
    }
}

// The page with its tool bar and the Edit menu opened, while comparing.
void TestStoreWhileComparing::saveScreenshots(const UiRig& rig)
{
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    QVERIFY(rig.page->grab().save(QStringLiteral(KT_SCREENSHOT_DIR "/store-comparing-page.png")));
    QMenu* edit = rig.popup(QStringLiteral("&Edit"));
    edit->popup(rig.page->mapToGlobal(QPoint(40, 30)));
    QVERIFY(QTest::qWaitForWindowExposed(edit));
    QVERIFY(edit->grab().save(QStringLiteral(KT_SCREENSHOT_DIR "/store-comparing-editmenu.png")));
    edit->hide();
}

QTEST_MAIN(TestStoreWhileComparing)
#include "tst_storewhilecomparing.moc"
