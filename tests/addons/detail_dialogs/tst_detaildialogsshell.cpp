// The detail windows through the shell: the voice edit window's portamento button opens editor
// 12, bound to the shell's console, and its effect buttons the effect windows; a close by the
// window's frame hides it and the next request shows the same bound window; a board window tells
// the console its board key when its frame closes it; the native-parameter button opens the
// fitted board's window, whose fields reach the instrument; every detail editor opens as a
// window of its form.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "appserver.h"
#include "detaildialogsaddon.h"
#include "detaildialogsextensions.h"
#include "detailform.h"
#include "fader.h"
#include "formbuilder.h"
#include "hostmidifakes.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"
#include "popup.h"
#include "portamentodetail.h"
#include "resultcodes.h"
#include "siminstrument.h"
#include "temporarysettings.h"
#include "textslider.h"
#include "uirig.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

// The host's MIDI output the console sends to.
const QUuid kOutC{QStringLiteral("{c3c3c3c3-0000-4000-8000-000000000007}")};

// Board B4's position in the board selector of the installed set.
constexpr int kBoardB4Position = 6;
constexpr short kBoardUser = 3;

// Every detail editor: its form class and window name.
struct TDetailWindow {
    int id;
    const char* formClass;
    const char* name;
};

const TDetailWindow kDetailWindows[] = {
    {1, "ELDetail", "Element 1 detail"},
    {2, "ELDetail", "Element 2 detail"},
    {3, "ELDetail", "Element 3 detail"},
    {4, "ELDetail", "Element 4 detail"},
    {5, "InsertionEFA", "Insertion Effect 1"},
    {6, "InsertionEFB", "Insertion Effect 2"},
    {7, "Reverb", "Reverb"},
    {8, "Arpeggio", "Arpeggio"},
    {9, "Chorus", "Chorus"},
    {10, "CtrlSet", "Controller Set"},
    {11, "CtrlSetComLFO", "Controller Set Common LFO"},
    {12, "PortamentoDetail", "Portamento"},
    {13, "InsertionEFA", "Insertion Effect 1"},
    {14, "InsertionEFB", "Insertion Effect 2"},
    {15, "Reverb", "Reverb"},
    {16, "Arpeggio", "Arpeggio"},
    {17, "Chorus", "Chorus"},
    {18, "CtrlSet", "Controller Set"},
    {19, "CtrlSetComLFO", "Controller Set Common LFO"},
    {20, "PluginElementDetail", "Plugin Element"},
    {21, "InsertionEFA", "Insertion Effect 1"},
    {22, "InsertionEFB", "Insertion Effect 2"},
    {23, "Reverb", "Reverb"},
    {24, "Arpeggio", "Arpeggio"},
    {25, "Chorus", "Chorus"},
    {26, "CtrlSet", "Controller Set"},
    {27, "CtrlSetComLFO", "Controller Set Common LFO"},
    {28, "DrumKeyDetail", "Drum Key"},
    {29, "XPB300B1", "XPB300-B1 Native Parameter"},
    {30, "XPB300B2", "XPB300-B2 Native Parameter"},
    {31, "XPB300B3", "XPB300-B3 Native Parameter"},
    {32, "XPB300B4", "XPB300-B4 Native Parameter"},
    {33, "XPB300B5", "XPB300-B5 Native Parameter"},
    {34, "XPB300B6", "XPB300-B6 Native Parameter"},
    {35, "XPB300B7", "XPB300-B7 Native Parameter"},
};

QMdiSubWindow* frameOf(QWidget* window)
{
    return qobject_cast<QMdiSubWindow*>(window->parentWidget());
}

int disabledWidgets(const QWidget* window)
{
    int count = 0;
    for (const QWidget* child : window->findChildren<QWidget*>())
        count += child->isEnabled() ? 0 : 1;
    return count;
}

} // namespace

class TestDetailDialogsShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }
    void portamentoOpenedFromTheVoiceEditWindow();
    void boardWindowReportsItsKeyWhenItsFrameClosesIt_data();
    void boardWindowReportsItsKeyWhenItsFrameClosesIt();
    void nativeParamButtonOpensTheFittedBoardsWindow();
    void everyDetailEditorOpensAndCloses_data();
    void everyDetailEditorOpensAndCloses();

private:
    // The voice edit add-on from the bundle, the detail dialogs add-on in-process; connected
    // (with the host's MIDI when a host and an output are given) and activated.
    bool start(UiRig& rig, FakeMidiHost* midiHost = nullptr, RecordingOutput* output = nullptr)
    {
        TAddOnDescriptor* voiceEdit =
            NS_Shell::loadAddOn(QString::fromLocal8Bit(KT_VOICEEDIT_ADDON_FILE));
        if (!voiceEdit)
            return false;
        rig.shell.component->modules().append(voiceEdit);
        rig.shell.component->modules().append(
            new TAddOnDescriptor(QDir(QStringLiteral("/addons/detail")), nullptr,
                                 new DetailDialogsAddOn));
        if (midiHost) {
            ULONG flags = 0;
            if (rig.shell.component->HXConnect(midiHost->unknown(), output, kHXInitialiseDocument,
                                               0, &flags) != KtResult::Ok)
                return false;
        } else if (rig.shell.connect() != KtResult::Ok) {
            return false;
        }
        rig.activate();
        return true;
    }

    TemporaryUserSettings m_settings;
};

void TestDetailDialogsShell::portamentoOpenedFromTheVoiceEditWindow()
{
    UiRig rig;
    QVERIFY(start(rig));
    // The add-on makes no menu item.
    for (QAction* menu : rig.menuBar()->actions())
        for (const QString& item : itemTexts(menu->menu()))
            QVERIFY2(!item.contains(QLatin1String("Portamento")), qPrintable(item));
    QWidget* voiceEdit = rig.open(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor);
    QVERIFY(voiceEdit);
    const int disabledBefore = disabledWidgets(voiceEdit);

    QVERIFY(QMetaObject::invokeMethod(voiceEdit, "normalDetailPortaClick"));
    QPointer<QWidget> portamento;
    for (QWidget* window : rig.windows())
        if (window->inherits("PortamentoDetail"))
            portamento = window;
    QVERIFY(portamento);
    QCOMPARE(portamento->objectName(), QStringLiteral("Portamento"));
    QVERIFY(portamento->isVisible());
    // Opening it left the voice edit window as it was.
    QCOMPARE(disabledWidgets(voiceEdit), disabledBefore);

    // Bound to the shell's console: a step of the time field changes the parameter, and the
    // row's fader follows.
    auto* form = qobject_cast<PortamentoDetail*>(portamento);
    IMemAPI* console = rig.shell.component->console();
    QCOMPARE(form->memapi(), console);
    auto* field = qobject_cast<CTextSlider*>(form->widget(QStringLiteral("cTextSlider1864")));
    auto* fader = qobject_cast<CFader*>(form->widget(QStringLiteral("cFader1865")));
    QTest::keyClick(field, Qt::Key_Home);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, 2));
    QCOMPARE(console->MAPI_getIndParam(0x40, 9, 0, false, nullptr), 1);
    QCOMPARE(fader->value(), 1);

    // The frame's close button hides the window; the next request shows the same window,
    // without setting it up again.
    QSignalSpy setUp(form, &PortamentoDetail::signalInitialise);
    QVERIFY(frameOf(portamento));
    frameOf(portamento)->close();
    UiRig::flush();
    QVERIFY(portamento);
    QVERIFY(portamento->isHidden());
    QCOMPARE(rig.open(DetailDialogsModule::guid, DetailDialogsModule::kNormalVoice.own),
             portamento.data());
    QVERIFY(portamento->isVisible());
    QCOMPARE(setUp.size(), 0);
    QTest::keyClick(field, Qt::Key_End);
    QCOMPARE(console->MAPI_getIndParam(0x40, 9, 0, false, nullptr), 127);

    // The effect detail buttons open the four effect windows, bound to the same console.
    const std::pair<const char*, const char*> effects[] = {
        {"normalDetailInsEffAClick", "InsertionEFA"}, {"normalDetailInsEffBClick", "InsertionEFB"},
        {"normalDetailReverbClick", "Reverb"}, {"normalDetailChorusClick", "Chorus"}};
    for (const auto& [click, formClass] : effects) {
        QVERIFY(QMetaObject::invokeMethod(voiceEdit, click));
        QWidget* opened = nullptr;
        for (QWidget* window : rig.windows())
            opened = window->inherits(formClass) ? window : opened;
        QVERIFY2(opened && opened->isVisible(), formClass);
        QCOMPARE(qobject_cast<CDetailForm*>(opened)->memapi(), console);
    }
    rig.remove();
}

void TestDetailDialogsShell::boardWindowReportsItsKeyWhenItsFrameClosesIt_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("key");
    for (int board = 1; board <= 7; ++board)
        QTest::addRow("B%d", board) << DetailDialogsModule::boardNativeEditor(board)
                                    << QStringLiteral("XPB300-B%1").arg(board);
}

void TestDetailDialogsShell::boardWindowReportsItsKeyWhenItsFrameClosesIt()
{
    QFETCH(int, id);
    QFETCH(QString, key);
    UiRig rig;
    QVERIFY(start(rig));
    IQuarnVoiceData* data = voiceDataOf(rig.shell.component->console());
    QVERIFY(data);

    QPointer<QWidget> board = rig.open(DetailDialogsModule::guid, id);
    QVERIFY(board);
    QCOMPARE(board->objectName().left(9), key);
    data->NP_setCurrentNativeParamsEditor(key, board);
    QVERIFY(data->NP_anyPluginNativeParamsDialogsOpen());

    // A normal voice's window closing says nothing.
    QPointer<QWidget> portamento =
        rig.open(DetailDialogsModule::guid, DetailDialogsModule::kNormalVoice.own);
    QVERIFY(portamento);
    frameOf(portamento)->close();
    UiRig::flush();
    QVERIFY(data->NP_anyPluginNativeParamsDialogsOpen());

    frameOf(board)->close();
    UiRig::flush();
    QVERIFY(board && board->isHidden());
    QVERIFY(!data->NP_anyPluginNativeParamsDialogsOpen());
    QCOMPARE(rig.open(DetailDialogsModule::guid, id), board.data());
    rig.remove();
}

// The voice edit window with board B4 fitted: its native-parameter button opens editor 32,
// registered with the console; a step of a field reaches the host's MIDI output and the
// instrument stores it.
void TestDetailDialogsShell::nativeParamButtonOpensTheFittedBoardsWindow()
{
    UiRig rig;
    auto* midiHost = new FakeMidiHost;
    auto* output = new RecordingOutput;
    const auto release = qScopeGuard([&] {
        rig.remove();
        if (rig.shell.component && rig.shell.component->host())
            rig.shell.component->HXDisconnect();
        midiHost->Release();
        output->Release();
    });
    midiHost->outputs = {{7, kOutC, QStringLiteral("Out C")}};
    QVERIFY(start(rig, midiHost, output));
    rig.shell.selectPorts(QUuid(), kOutC);
    IMemAPI* console = rig.shell.component->console();
    IQuarnVoiceData* data = voiceDataOf(console);
    QVERIFY(data->loadToEditBuffer(kBoardUser, 0, false));
    SimInstrument sim;
    QVERIFY2(sim.Load(rig.shell.bundle.folder), qPrintable(sim.Error()));

    QWidget* voiceEdit = rig.open(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor);
    QVERIFY(voiceEdit);
    CPopup* boards = nullptr;
    for (CPopup* popup : voiceEdit->findChildren<CPopup*>())
        if (popup->property(NS_Forms::kFormRowProperty).toString() == QLatin1String("cPluginBoardName"))
            boards = popup;
    QVERIFY(boards);
    boards->setSelection(kBoardB4Position);
    QVERIFY(QMetaObject::invokeMethod(voiceEdit, "butt_native_param_clicked"));
    QPointer<QWidget> board;
    for (QWidget* window : rig.windows())
        if (window->inherits("XPB300B4"))
            board = window;
    QVERIFY(board);
    QCOMPARE(board->objectName(), QStringLiteral("XPB300-B4 Native Parameter"));
    QVERIFY(board->isVisible());
    QVERIFY(data->NP_anyPluginNativeParamsDialogsOpen());

    auto* form = qobject_cast<CDetailForm*>(board);
    auto* field = qobject_cast<CTextSlider*>(form->widget(QStringLiteral("cTextSlider2")));
    QVERIFY(field && field->isVisible());
    QTest::keyClick(field, Qt::Key_Home);
    output->take();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() / 2, 2));
    // Carrier level 2: 4C 20 01, one up from its minimum.
    const std::vector<RecordingOutput::Sent> sent = output->take();
    QCOMPARE(sent.size(), size_t(1));
    QCOMPARE(int(sent[0].event.port), 7);
    QCOMPARE(sent[0].sysEx, QByteArray::fromHex("43107f004c200101f7"));
    sim.Write(QByteArray(1, char(0xF0)) + sent[0].sysEx);
    QCOMPARE(sim.ParameterBytes(0, QByteArray::fromHex("4c2001")), QByteArray::fromHex("01"));
    QCOMPARE(console->MAPI_getIndParam(0x4C, 1, 0x20, false, nullptr), 1);

    // Closing it by its frame forgets it in the console.
    frameOf(board)->close();
    UiRig::flush();
    QVERIFY(!data->NP_anyPluginNativeParamsDialogsOpen());
}

void TestDetailDialogsShell::everyDetailEditorOpensAndCloses_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("formClass");
    QTest::addColumn<QString>("name");
    for (const TDetailWindow& window : kDetailWindows)
        QTest::addRow("%d %s", window.id, window.formClass)
            << window.id << QString::fromLatin1(window.formClass) << QString::fromLatin1(window.name);
}

void TestDetailDialogsShell::everyDetailEditorOpensAndCloses()
{
    QFETCH(int, id);
    QFETCH(QString, formClass);
    QFETCH(QString, name);
    UiRig rig;
    QVERIFY(start(rig));
    QPointer<QWidget> window = rig.open(DetailDialogsModule::guid, id);
    QVERIFY(window);
    QVERIFY2(window->inherits(formClass.toLatin1().constData()), window->metaObject()->className());
    QCOMPARE(window->objectName(), name);
    QVERIFY(window->isVisible());
    QCOMPARE(qobject_cast<CDetailForm*>(window)->memapi(), rig.shell.component->console());
    frameOf(window)->close();
    UiRig::flush();
    QVERIFY(window && window->isHidden());
    rig.remove();
}

QTEST_MAIN(TestDetailDialogsShell)
#include "tst_detaildialogsshell.moc"
