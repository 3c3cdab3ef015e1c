// The wrappers that make the add-on's dialog forms editors, over small forms of the same shape
// as the add-on's, and the monitor actions of compare mode against the console with its
// recording port: entering and leaving compare mode sends a voice only when the edit buffer has
// a stored source voice.

#include "appserver.h"
#include "consolerig.h"
#include "dialogsaddon.h"
#include "dialogsextensions.h"
#include "fakeclientservices.h"
#include "iquarnvoicedata.h"
#include "monitoractions.h"
#include "temporarysettings.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

// A form as the add-on's forms are made: (parent, name, modal, flags), with its own execute().
class PlainForm : public CDialogForm {
public:
    PlainForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
        : CDialogForm(parent, name, modal, flags)
    {
    }
    int executed = 0;
    void execute() { ++executed; }
};

class SelectorForm : public PlainForm {
public:
    using PlainForm::PlainForm;
    virtual QString memAddr() { return {}; }
    virtual bool queryRange() { return false; }
    virtual QString caption() { return {}; }
};

class WaveForm : public PlainForm {
public:
    using PlainForm::PlainForm;
    virtual QString memAddr() const { return {}; }
};

// The progress form's part: transmit() starts the transmission only with a console.
class ProgressForm : public PlainForm {
public:
    using PlainForm::PlainForm;
    int transmits = 0;
    virtual void transmit()
    {
        ++transmits;
        if (memapi())
            startTransmit();
    }
    virtual bool startTransmit() { return false; }
};

// What the action saw, kept outside it: the wrapper deletes the action.
struct ActionRecord {
    QList<IMemAPI*> consoles;
    bool deleted = false;
};

class RecordingAction final : public ITransmitAction {
public:
    explicit RecordingAction(ActionRecord& record) : m_record(record) {}
    ~RecordingAction() override { m_record.deleted = true; }
    bool Transmit(IMemAPI* console) override
    {
        m_record.consoles.append(console);
        return true;
    }

private:
    ActionRecord& m_record;
};

// User banks of each voice type in the installed bank list.
constexpr short kNormalUser = 0;
constexpr short kDrumUser = 2;
constexpr short kBoardUser = 3;

// A stand-in add-on pointer: the wrappers only hand it back.
IGenericEditorPluginInterface* const kAddOn = reinterpret_cast<IGenericEditorPluginInterface*>(0x1000);

IQuarnVoiceData* voiceDataOf(ConsoleRig& rig)
{
    return dynamic_cast<IQuarnVoiceData*>(rig.console->MAPI_qself());
}

// Lets the console's send timer run as often as a queued transmission would need it.
void runPendingSends()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestDialogsWrappers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }

    void wrapperKeepsTheConsole();
    void wrapperAnswersTheShell();
    void setupDialogOpensEditorFive();
    void selectorsAnswerTheirParameter();
    void progressRunsItsAction();
    void compareSendsTheSourceVoice_data();
    void compareSendsTheSourceVoice();
    void compareWithoutStoredVoice_data();
    void compareWithoutStoredVoice();
    void arpeggioAddressOfTheEditVoice_data();
    void arpeggioAddressOfTheEditVoice();

private:
    TemporaryUserSettings m_settings;
};

void TestDialogsWrappers::wrapperKeepsTheConsole()
{
    ConsoleRig rig;
    DialogsIEditorExtensions<PlainForm> wrapper(kAddOn, nullptr, nullptr, nullptr);
    QCOMPARE(wrapper.memapi(), nullptr);
    QCOMPARE(wrapper.EX_postInitialize(rig.api()), HRESULT(0));
    QCOMPARE(wrapper.memapi(), rig.api());
    // The form reaches the console through its own declaration.
    const CDialogForm& form = wrapper;
    QCOMPARE(form.memapi(), rig.api());
    QCOMPARE(wrapper.EX_postInitialize(rig.api()), HRESULT(0));
    QCOMPARE(wrapper.memapi(), rig.api());
}

void TestDialogsWrappers::wrapperAnswersTheShell()
{
    QWidget parent;
    DialogsIEditorExtensions<PlainForm> wrapper(kAddOn, nullptr, &parent, "named");
    QCOMPARE(wrapper.objectName(), QStringLiteral("named"));
    QCOMPARE(wrapper.parentWidget(), &parent);
    QVERIFY(wrapper.isModal());
    QCOMPARE(wrapper.windowFlags(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    QVariant state(42);
    QCOMPARE(wrapper.ppd_save(&state), HRESULT(0));
    QCOMPARE(state, QVariant(42));
    QCOMPARE(wrapper.ppd_load(&state), HRESULT(0));

    QCOMPARE(wrapper.EX_module(nullptr), HRESULT(0x80000008u));
    IGenericEditorPluginInterface* module = nullptr;
    QCOMPARE(wrapper.EX_module(&module), HRESULT(0));
    QCOMPARE(module, kAddOn);
    DialogsIEditorExtensions<PlainForm> orphan(nullptr, nullptr, nullptr, nullptr);
    QCOMPARE(orphan.EX_module(&module), HRESULT(0x80000008u));

    QCOMPARE(wrapper.EX_execute(), HRESULT(0));
    QCOMPARE(wrapper.executed, 1);
}

void TestDialogsWrappers::setupDialogOpensEditorFive()
{
    FakeClientServices services;
    DialogsIEditorExtensions<PlainForm> wrapper(kAddOn, &services, nullptr, nullptr);
    CDialogForm& form = wrapper;
    form.setupDialog();
    QCOMPARE(services.openedIds(),
             (QList<QPair<QUuid, int>>{{DialogsModule::guid, DialogsModule::kSetupDialogEditor}}));
    QVERIFY(services.opened.first().show);
    DialogsIEditorExtensions<PlainForm> alone(kAddOn, nullptr, nullptr, nullptr);
    static_cast<CDialogForm&>(alone).setupDialog();
    QCOMPARE(services.opened.size(), 1);
}

void TestDialogsWrappers::selectorsAnswerTheirParameter()
{
    TListSelectExtensions<SelectorForm> phrases(kAddOn, nullptr,
                                                QStringLiteral("00kDrumAudition/kDrmAudPhraseNumber"),
                                                true, nullptr, nullptr,
                                                QStringLiteral("Audition Phrase List"));
    SelectorForm& selector = phrases;
    QCOMPARE(selector.memAddr(), QStringLiteral("00kDrumAudition/kDrmAudPhraseNumber"));
    QVERIFY(selector.queryRange());
    QCOMPARE(selector.caption(), QStringLiteral("Audition Phrase List"));

    TWaveListExtensions<WaveForm> waves(kAddOn, nullptr,
                                        QStringLiteral("FEkDrumKey/kDrmKeyWaveNumber"), nullptr, nullptr);
    const WaveForm& wave = waves;
    QCOMPARE(wave.memAddr(), QStringLiteral("FEkDrumKey/kDrmKeyWaveNumber"));
}

void TestDialogsWrappers::progressRunsItsAction()
{
    ActionRecord record;
    ConsoleRig rig;
    {
        TTransmitProgressExtensions<ProgressForm> progress(
            kAddOn, nullptr, new RecordingAction(record), nullptr, nullptr);
        // Without a console the form starts nothing.
        QCOMPARE(progress.EX_execute(), HRESULT(0));
        QCOMPARE(progress.transmits, 1);
        QCOMPARE(progress.executed, 0);
        QVERIFY(record.consoles.isEmpty());
        progress.EX_postInitialize(rig.api());
        QCOMPARE(progress.EX_execute(), HRESULT(0));
        QCOMPARE(record.consoles, (QList<IMemAPI*>{rig.api()}));
        QVERIFY(!record.deleted);
    }
    QVERIFY(record.deleted);
}

void TestDialogsWrappers::compareSendsTheSourceVoice_data()
{
    QTest::addColumn<bool>("entering"); // entering compare mode (the stored voice), or leaving it
    QTest::newRow("entering") << true;
    QTest::newRow("leaving") << false;
}

// With the edit buffer loaded from a stored voice, starting compare sends that stored voice and
// leaving it sends the edit buffer: a whole voice goes out either way, named as the source.
void TestDialogsWrappers::compareSendsTheSourceVoice()
{
    QFETCH(bool, entering);
    ConsoleRig rig;
    FakeClientServices services;
    rig.api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    IQuarnVoiceData* data = voiceDataOf(rig);
    QVERIFY(data);
    data->setVoiceName(kNormalUser, 5, QStringLiteral("Source 6"));
    QVERIFY(data->loadToEditBuffer(kNormalUser, 5, false));
    runPendingSends();
    rig.port.messages.clear();
    // The action answers that a transmission started: its progress window waits for the end.
    if (entering)
        QVERIFY(MonitorVoiceAction().Transmit(rig.api()));
    else
        QVERIFY(MonitorEditVoiceAction().Transmit(rig.api()));
    runPendingSends();
    const QByteArray sent = rig.port.messages.join();
    QVERIFY(!sent.isEmpty());
    QVERIFY(sent.contains(QByteArrayLiteral("Source 6  ")));
    // The common block opens the voice: its header carries the edit buffer's address.
    QVERIFY(rig.port.messages.size() > 1);
    QVERIFY(rig.port.messages.at(1).startsWith(QByteArray::fromHex("f043007f0000524070")));
}

void TestDialogsWrappers::compareWithoutStoredVoice_data()
{
    QTest::addColumn<bool>("entering"); // entering compare mode, or leaving it
    QTest::newRow("entering") << true;
    QTest::newRow("leaving") << false;
}

// A fresh edit buffer holds no stored voice: the console reports bank 0, voice 0. Entering
// compare mode may not send that (unrelated) voice to the instrument, and answers that it
// started nothing, so that no progress window waits for it. Leaving it (the stored voice was
// written over while comparing) sends the edit buffer itself, never voice 0 of bank 0.
void TestDialogsWrappers::compareWithoutStoredVoice()
{
    QFETCH(bool, entering);
    ConsoleRig rig;
    IQuarnVoiceData* data = voiceDataOf(rig);
    QVERIFY(data);
    short bank = -1, voice = -1;
    bool noSource = false;
    data->getEditBufferVoice(bank, voice, noSource);
    QVERIFY(noSource);
    data->setVoiceName(0, 0, QStringLiteral("Unrelated"));
    runPendingSends();
    rig.port.messages.clear();
    const auto transmit = [&rig, entering](ITransmitAction&& action) {
        QCOMPARE(action.Transmit(rig.api()), !entering);
        QVERIFY(!action.Transmit(nullptr));
    };
    if (entering)
        transmit(MonitorVoiceAction());
    else
        transmit(MonitorEditVoiceAction());
    runPendingSends();
    if (entering) {
        QCOMPARE(rig.port.messages, QList<QByteArray>());
        return;
    }
    // The edit buffer's dump: its name, not the unrelated voice's.
    const QByteArray sent = rig.port.messages.join();
    QVERIFY(!rig.port.messages.isEmpty());
    QVERIFY(!sent.contains("Unrelated"));
    QVERIFY(sent.contains("Init Voice"));
}

void TestDialogsWrappers::arpeggioAddressOfTheEditVoice_data()
{
    QTest::addColumn<int>("bank"); // a user bank of the voice type; -1: the fresh buffer
    QTest::addColumn<int>("subFunction");
    QTest::addColumn<QString>("address");
    QTest::newRow("normal type") << -1 << 0 << "00kNormalCommonExtra/kNrmComARPType";
    QTest::newRow("normal 1") << -1 << 1 << "00kNormalCommonExtra/kNrmComARPSF1";
    QTest::newRow("drum type") << int(kDrumUser) << 0 << "00kDrumCommonExtra/kDrmComARPType";
    QTest::newRow("drum 5") << int(kDrumUser) << 5 << "00kDrumCommonExtra/kDrmComARPSF5";
    QTest::newRow("board type") << int(kBoardUser) << 0 << "00kPluginCommonExtra/kPlgComARPType";
    QTest::newRow("board 3") << int(kBoardUser) << 3 << "00kPluginCommonExtra/kPlgComARPSF3";
}

void TestDialogsWrappers::arpeggioAddressOfTheEditVoice()
{
    QFETCH(int, bank);
    QFETCH(int, subFunction);
    QFETCH(QString, address);
    ConsoleRig rig;
    FakeClientServices services;
    rig.api()->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    IQuarnVoiceData* data = voiceDataOf(rig);
    if (bank >= 0)
        QVERIFY(data->loadToEditBuffer(short(bank), 0, false));
    DialogsAddOn* addOn = new DialogsAddOn;
    QCOMPARE(addOn->arpeggioAddress(subFunction), QString());
    addOn->GP_initialize(rig.api(), nullptr);
    QCOMPARE(addOn->arpeggioAddress(subFunction), address);
    addOn->Release();
}

QTEST_MAIN(TestDialogsWrappers)
#include "tst_dialogswrappers.moc"
