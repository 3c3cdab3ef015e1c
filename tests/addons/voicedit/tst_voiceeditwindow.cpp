// The voice edit window as the add-on builds it: its frame, the controls it leaves unbound, the
// editors it opens through the client services, the native-parameter editors of the expansion
// boards and a knob that writes to the console.

#include "appserver.h"
#include "consolerig.h"
#include "fakeclientservices.h"
#include "fakememapi.h"
#include "iquarnvoicedata.h"
#include "memproxybasic.h"
#include "moduleguids.h"
#include "voiceeditextensions.h"
#include "voiceeditpictures.h"

#include <QAbstractButton>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

namespace {

using TOpened = QPair<QUuid, int>;
namespace Detail = DetailDialogsModule;

// A console that counts how often a window tree is bound to it.
class TCountingMemAPI : public CFakeMemAPI {
public:
    // Counts first and then hands the call on, so the window is bound just as with the plain fake
    // and the count adds nothing to the behaviour under test.
    long MAPI_assignServer(QObject* root, int serverChannel) const override
    {
        ++assignments;
        return CFakeMemAPI::MAPI_assignServer(root, serverChannel);
    }
    // Mutable because the overridden call is const and still has to raise the count.
    mutable int assignments = 0;
};

// Reaches the voice data through the console's own object, since IMemAPI is not asked for it
// directly. The result is null when that object does not implement IQuarnVoiceData, so pass a rig
// whose console does.
IQuarnVoiceData* voiceData(const ConsoleRig& rig)
{
    return dynamic_cast<IQuarnVoiceData*>(rig.api()->MAPI_qself());
}

// The window, with client services, bound to the real console.
struct BoundWindow {
    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the services exist before the window receives their address, and the window goes
    // before the services, the console and the pictures.
    TVoiceEditPictures pictures;
    ConsoleRig rig;
    FakeClientServices services;
    VoiceEditIEditorExtensions window{nullptr, &services};

    // Binding happens here, so a test that holds a BoundWindow starts with connected controls.
    // Whatever the console sent while binding may already lie in the rig's port.
    BoundWindow() { window.EX_postInitialize(rig.api()); }
};

} // namespace

// Each test builds its own window and services, so no state passes from one test to the next and
// they can be run singly. Qt Test pairs a test with its rows through the _data suffix, so the two
// names must be changed together.
class TestVoiceEditWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so the server instance has been asked for before any window
    // is built.
    void initTestCase() { CAppServer::Instance(); }

    void objectName_data();
    void objectName();
    void fixedSizeAndCaption();
    void everyPageHasItsBackground();
    void lampTogglesItsRadioButton();
    void dormantControlsHiddenAndUnbound();
    void postInitializeTwiceBindsOnce();
    void moduleOfTheWindow();
    void appToolBar();

    void requestsOpenEditors_data();
    void requestsOpenEditors();
    void requestsWithoutServicesOpenNothing();
    void editorButtonsKeepTheirLookAtTheirClick_data();
    void editorButtonsKeepTheirLookAtTheirClick();

    void nativeParams_data();
    void nativeParams();
    void boardChangeClosesTheOtherBoardsEditor();

    void knobWritesToTheConsole();
};

void TestVoiceEditWindow::objectName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("expected");
    // A default QByteArray is null, not merely empty. The test turns null into a null name
    // pointer, which is the case where the window falls back to "VoiceEdit".
    QTest::newRow("no name") << QByteArray() << "VoiceEdit";
    QTest::newRow("named") << QByteArray("voiceEdit2") << "voiceEdit2";
}

void TestVoiceEditWindow::objectName()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);
    VoiceEdit window(nullptr, name.isNull() ? nullptr : name.constData());
    QCOMPARE(window.objectName(), expected);
    QVERIFY(window.form().unregistered.isEmpty());
}

void TestVoiceEditWindow::fixedSizeAndCaption()
{
    VoiceEdit window;
    // Equal minimum and maximum sizes are what keep the window from being resized. The check of
    // size() alone would also pass for a resizable window.
    QCOMPARE(window.minimumSize(), QSize(653, 416));
    QCOMPARE(window.maximumSize(), QSize(653, 416));
    QCOMPARE(window.size(), QSize(653, 416));
    QCOMPARE(window.windowTitle(), QStringLiteral("Form1"));
    QVERIFY(window.member<QFrame>(QStringLiteral("frame0")));
    // The lookup also checks the type: a name that exists but belongs to another widget class
    // gives null, as for a frame asked for as a button.
    QVERIFY(!window.member<QAbstractButton>(QStringLiteral("frame0")));
}

void TestVoiceEditWindow::everyPageHasItsBackground()
{
    // Made before the window and destroyed after it, so the pictures object is there for as long
    // as the window's frames draw their backgrounds.
    TVoiceEditPictures pictures;
    VoiceEdit window;
    // Reads the picture back from the frame's background brush. A frame that is not found gives a
    // null pixmap, whose size is 0 x 0, so the comparison below fails instead of the test
    // crashing.
    const auto texture = [&](const char* frame) {
        QFrame* widget = window.member<QFrame>(QString::fromLatin1(frame));
        return widget ? widget->palette().brush(widget->backgroundRole()).texture()
                      : QPixmap();
    };
    QCOMPARE(texture("frame0").size(), QSize(653, 416));
    QCOMPARE(texture("frame1").size(), QSize(653, 416));
    QCOMPARE(texture("frame2").size(), QSize(653, 416));
    QCOMPARE(window.form().missingImages, QStringList());
}

void TestVoiceEditWindow::lampTogglesItsRadioButton()
{
    VoiceEdit window;
    // The two names are spelled differently, efa for the lamp and efA for the button; keep each as
    // it is.
    auto* lamp = window.member<QAbstractButton>(QStringLiteral("el2_efa_lightNormal"));
    auto* button = window.member<QAbstractButton>(QStringLiteral("el2_efA_btnNormal"));
    QVERIFY(lamp && button);
    // Without a focus policy a click on the lamp leaves the keyboard focus where it was.
    QCOMPARE(lamp->focusPolicy(), Qt::NoFocus);
    QVERIFY(!button->isChecked());
    // Only the lamp is clicked. The button's state must follow through the window's own wiring,
    // and the lamp must end up checked along with it.
    lamp->click();
    QVERIFY(button->isChecked());
    QVERIFY(lamp->isChecked());
}

void TestVoiceEditWindow::dormantControlsHiddenAndUnbound()
{
    BoundWindow bound;
    const QStringList dormant = {
        "cTextSliderAuditionNoteShiftNormal", "cTextSliderAuditionVelShiftDrum",
        "cTextSliderAuditionVelShiftPlugin",  "cHotspotLabelAuditionPhraseNormal",
        "cHotspotLabelAuditionPhrasePlugin",  "cPullDownMenuNrmComARPBank",
        "cPullDownMenuDrmComARPBank",         "cPullDownMenuPlgComARPBank",
        "cPullDownMenuNrmComQEDPortamentoMode"};
    for (const QString& name : dormant) {
        QWidget* control = bound.window.member(name);
        QVERIFY2(control, qPrintable(name));
        // isHidden() asks whether the control itself was hidden. The window is never shown here,
        // so isVisible() would be false for its neighbours as well and prove nothing.
        QVERIFY2(control->isHidden(), qPrintable(name));
        // A control that is no TMemProxyBasic has no connection to ask about, so for it only the
        // hiding is checked.
        if (auto* proxy = dynamic_cast<TMemProxyBasic*>(control))
            QVERIFY2(!proxy->isConnected(), qPrintable(name));
    }
    // Their neighbours on the pages are bound.
    for (const char* name : {"cTextSliderArpTempoNormal", "FilterCutoffPlugin", "AmpVolumeDrum"}) {
        // Here the cast must succeed and the proxy be connected. Otherwise a window that had bound
        // nothing would pass the loop above.
        auto* proxy = dynamic_cast<TMemProxyBasic*>(bound.window.member(QString::fromLatin1(name)));
        QVERIFY2(proxy && proxy->isConnected(), name);
    }
}

void TestVoiceEditWindow::postInitializeTwiceBindsOnce()
{
    // Both consoles are declared before the window and so outlive it.
    TCountingMemAPI console;
    TCountingMemAPI other;
    VoiceEditIEditorExtensions window(nullptr, nullptr);
    QCOMPARE(window.EX_postInitialize(&console), HRESULT(0));
    QCOMPARE(window.EX_postInitialize(&console), HRESULT(0));
    // The second call with the same console returned success but did not assign again, so the
    // count stays at 1.
    QCOMPARE(console.assignments, 1);
    QCOMPARE(window.memapi(), static_cast<IMemAPI*>(&console));
    // A different console is not a repeat: the window is assigned to it once.
    window.EX_postInitialize(&other);
    QCOMPARE(other.assignments, 1);
}

void TestVoiceEditWindow::moduleOfTheWindow()
{
    VoiceEditIEditorExtensions window(nullptr, nullptr);
    // A null out pointer must be answered with the error code and not written through.
    QCOMPARE(window.EX_module(nullptr), HRESULT(0x80000008u));
    IGenericEditorPluginInterface* addOn = nullptr;
    QCOMPARE(window.EX_module(&addOn), HRESULT(0x80000008u)); // made without an add-on
    // The failed call leaves the caller's pointer null.
    QCOMPARE(addOn, nullptr);
    QCOMPARE(window.EX_execute(), HRESULT(0x80000001u));
}

void TestVoiceEditWindow::appToolBar()
{
    // The tool bar is looked up among the editors the services hold open, by module and editor
    // number. Three states are tried: nothing open, a widget that is not a QToolBar, and a real
    // one. Only the last is returned.
    FakeClientServices services;
    VoiceEditIEditorExtensions window(nullptr, &services);
    QCOMPARE(window.GetAppToolBar(), nullptr);
    QWidget notABar;
    services.openEditors[{DialogsModule::guid, DialogsModule::kToolbarEditor}] = &notABar;
    QCOMPARE(window.GetAppToolBar(), nullptr);
    QToolBar bar;
    // Replaces the plain widget under the same key, so the type of the widget is the only thing
    // that differs from the step before.
    services.openEditors[{DialogsModule::guid, DialogsModule::kToolbarEditor}] = &bar;
    QCOMPARE(window.GetAppToolBar(), &bar);
}

void TestVoiceEditWindow::requestsOpenEditors_data()
{
    // Each row fills either the button or the slot and leaves the other empty; the test clicks or
    // invokes accordingly.
    QTest::addColumn<QString>("button");  // clicked, when given
    QTest::addColumn<QByteArray>("slot"); // invoked on the window otherwise
    QTest::addColumn<QList<TOpened>>("opened");
    QTest::newRow("element 3") << QString("butt_normal_elt_3") << QByteArray()
                               << QList<TOpened>{{NormalElementModule::guid,
                                                  NormalElementModule::elementEditor(3)}};
    // Takes the path without a button: the slot is invoked by its name, so it must stay callable
    // through the meta-object and without arguments.
    QTest::newRow("element 1 by its slot")
        << QString() << QByteArray("butt_normal_elt_1_clicked")
        << QList<TOpened>{{NormalElementModule::guid, NormalElementModule::elementEditor(1)}};
    QTest::newRow("arpeggio bank")
        << QString() << QByteArray("cHotspotLabelArpeggioBankType_hotspotClicked")
        << QList<TOpened>{{DialogsModule::guid, DialogsModule::kArpeggioTypeEditor}};
    QTest::newRow("drum phrase") << QString()
                                 << QByteArray("cHotspotLabelAuditionPhraseDrum_hotspotClicked")
                                 << QList<TOpened>{
                                        {DialogsModule::guid, DialogsModule::kDrumPhraseEditor}};
    QTest::newRow("drum key") << QString("cOnOffButtonKeyDrum") << QByteArray()
                              << QList<TOpened>{
                                     {DrumKeyModule::guid, DrumKeyModule::kDrumKeyEditor}};
    QTest::newRow("drum controller sets")
        << QString("cOnOffButtonCtrlDrum") << QByteArray()
        << QList<TOpened>{{LFOModule::guid, LFOModule::kDrumControlSetEditor}};
    // The normal and the drum page use the same module here but different editors: the common one
    // for the normal voice, the control sets for the drum voice.
    QTest::newRow("normal controller sets")
        << QString("cOnOffButtonCtrlNormal") << QByteArray()
        << QList<TOpened>{{LFOModule::guid, LFOModule::kCommonLFOEditor}};
    QTest::newRow("normal portamento")
        << QString("cOnOffButtonPortaDetailNormal") << QByteArray()
        << QList<TOpened>{{DetailDialogsModule::guid, Detail::kNormalVoice.own}};
    QTest::newRow("board insertion B")
        << QString("cOnOffButtonInsEffBDetailPlugin") << QByteArray()
        << QList<TOpened>{{DetailDialogsModule::guid, Detail::kBoardVoice.insertionEffect2}};
    QTest::newRow("drum chorus") << QString("cOnOffButtonChorusDetailDrum") << QByteArray()
                                 << QList<TOpened>{
                                        {DetailDialogsModule::guid, Detail::kDrumVoice.chorus}};
    // Like the normal portamento row, this expects the "own" editor, but the one of the board
    // voice; the voice kind picks the set and the member picks the editor in it.
    QTest::newRow("board element details")
        << QString("cOnOffButtonElmDetailPlugin") << QByteArray()
        << QList<TOpened>{{DetailDialogsModule::guid, Detail::kBoardVoice.own}};
    QTest::newRow("store") << QString() << QByteArray("launchStoreDialog")
                           << QList<TOpened>{{DialogsModule::guid, DialogsModule::kStoreDialogEditor}};
}

void TestVoiceEditWindow::requestsOpenEditors()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, slot);
    QFETCH(QList<TOpened>, opened);
    FakeClientServices services;
    VoiceEditIEditorExtensions window(nullptr, &services);
    if (!button.isEmpty()) {
        auto* widget = window.member<QAbstractButton>(button);
        QVERIFY(widget);
        // Taken before the click, because a checkable button would otherwise flip its state and
        // the change would go unseen.
        const bool lit = widget->isChecked();
        widget->click();
        // An opener looks after its click as it did before.
        QCOMPARE(widget->isChecked(), lit);
    } else {
        // invokeMethod returns false when the window has no such slot, so a misspelled or renamed
        // slot fails here.
        QVERIFY(QMetaObject::invokeMethod(&window, slot.constData()));
    }
    // Compares the whole list, so a second editor opened by the same request fails too. It also
    // guards the next line: on a mismatch the test returns, and as each row expects one editor,
    // first() is never called on an empty list.
    QCOMPARE(services.openedIds(), opened);
    QVERIFY(services.opened.first().show);
}

void TestVoiceEditWindow::requestsWithoutServicesOpenNothing()
{
    // With no services the click must still emit detailClick with the element's number, 4 for the
    // fourth button, and the missing services must not bring the window down.
    VoiceEditIEditorExtensions window(nullptr, nullptr);
    QSignalSpy details(&window, &VoiceEdit::detailClick);
    window.member<QAbstractButton>(QStringLiteral("butt_normal_elt_4"))->click();
    QCOMPARE(details.size(), 1);
    QCOMPARE(details.at(0).at(0).toInt(), 4);
    QCOMPARE(window.GetAppToolBar(), nullptr);
}

void TestVoiceEditWindow::editorButtonsKeepTheirLookAtTheirClick_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("element 2") << QString("butt_normal_elt_2");
    QTest::newRow("drum key") << QString("cOnOffButtonKeyDrum");
}

// The buttons that open an element's or a key's editor are dark at rest and stay so at the click
// that opens the editor, as every button that opens a window keeps its look.
void TestVoiceEditWindow::editorButtonsKeepTheirLookAtTheirClick()
{
    QFETCH(QString, button);
    FakeClientServices services;
    VoiceEditIEditorExtensions window(nullptr, &services);
    auto* widget = window.member<QAbstractButton>(button);
    // The button has to be checkable for this test to mean anything, since a plain button could
    // never light up at a click.
    QVERIFY(widget && widget->isCheckable());
    QVERIFY(!widget->isChecked());
    widget->click();
    // Shows that the click did its work, so the dark button below is not simply one that ignored
    // it.
    QCOMPARE(services.opened.size(), 1);
    QVERIFY(!widget->isChecked());
}

void TestVoiceEditWindow::nativeParams_data()
{
    QTest::addColumn<bool>("click"); // a click; otherwise a change of board
    QTest::addColumn<bool>("dialogOpen");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QList<TOpened>>("opened");
    QTest::newRow("click B1") << true << false << "XPB300-B1"
                              << QList<TOpened>{
                                     {DetailDialogsModule::guid, Detail::boardNativeEditor(1)}};
    QTest::newRow("click B7") << true << false << "XPB300-B7"
                              << QList<TOpened>{
                                     {DetailDialogsModule::guid, Detail::boardNativeEditor(7)}};
    // A well-formed name is not enough: B8 has no editor, and the click opens nothing. The dashes
    // stand for "no board" and give the same result.
    QTest::newRow("click, unknown board") << true << false << "XPB300-B8" << QList<TOpened>{};
    QTest::newRow("click, no board") << true << false << "----------" << QList<TOpened>{};
    // This row and the next differ in whether an editor is already open. A change of board brings
    // up the new board's editor only in that case, while a click opens it regardless.
    QTest::newRow("change, nothing open") << false << false << "XPB300-B4" << QList<TOpened>{};
    QTest::newRow("change, one open")
        << false << true << "XPB300-B4"
        << QList<TOpened>{{DetailDialogsModule::guid, Detail::boardNativeEditor(4)}};
}

void TestVoiceEditWindow::nativeParams()
{
    QFETCH(bool, click);
    QFETCH(bool, dialogOpen);
    QFETCH(QString, board);
    QFETCH(QList<TOpened>, opened);
    BoundWindow bound;
    QWidget otherBoardsEditor;
    // Files the widget as an open editor under XPB300-B4, the same board that the rows with a
    // change of board name.
    if (dialogOpen)
        voiceData(bound.rig)->NP_setCurrentNativeParamsEditor(QStringLiteral("XPB300-B4"),
                                                              &otherBoardsEditor);
    // The window's own signals are emitted, so the connections to its handlers are tested as well.
    // The expected editor follows the board's name and not the number beside it: B1 and B7 both
    // come with 0 and open editors 1 and 7.
    if (click)
        emit bound.window.pluginNativeParamClick(board, 0);
    else
        emit bound.window.pluginBoardChanged(board, 3);
    QCOMPARE(bound.services.openedIds(), opened);
}

void TestVoiceEditWindow::boardChangeClosesTheOtherBoardsEditor()
{
    BoundWindow bound;
    QWidget firstBoardsEditor;
    IQuarnVoiceData* data = voiceData(bound.rig);
    // Makes B1's editor count as open; without it the change to B2 would open nothing.
    data->NP_setCurrentNativeParamsEditor(QStringLiteral("XPB300-B1"), &firstBoardsEditor);
    // Calls the handler directly, unlike the test above, which goes through the signals.
    bound.window.OnPluginBoardChanged(QStringLiteral("XPB300-B2"), 1);
    QCOMPARE(bound.services.closed, QList<QWidget*>{&firstBoardsEditor});
    QCOMPARE(bound.services.openedIds(),
             (QList<TOpened>{{DetailDialogsModule::guid, Detail::boardNativeEditor(2)}}));
    // "No board" closes every board's editor and opens none.
    bound.services.opened.clear();
    // A fresh widget for B2, so that its closing can be told apart from the first one's.
    QWidget secondBoardsEditor;
    data->NP_setCurrentNativeParamsEditor(QStringLiteral("XPB300-B2"), &secondBoardsEditor);
    bound.window.OnPluginNativeParam(QStringLiteral("----------"), -1);
    // The list of closed editors was not cleared and still holds the first widget, hence last().
    QCOMPARE(bound.services.closed.last(), &secondBoardsEditor);
    QVERIFY(bound.services.opened.isEmpty());
    // The voice data must have forgotten the editors too, or a later change of board would still
    // find one open.
    QVERIFY(!data->NP_anyPluginNativeParamsDialogsOpen());
}

void TestVoiceEditWindow::knobWritesToTheConsole()
{
    BoundWindow bound;
    auto* knob = bound.window.member(QStringLiteral("AmpVolumeNormal"));
    QVERIFY(knob);
    auto* proxy = dynamic_cast<TMemProxyBasic*>(knob);
    QVERIFY(proxy && proxy->isConnected());
    // Drops what the binding sent, so that the messages compared below come from the key presses
    // alone.
    bound.rig.port.messages.clear();
    // Home takes the knob to its lowest value, which gives a known start whatever value the
    // console held; Up then adds one step. The two expected messages differ only in the byte
    // before the closing f7, 00 and then 01.
    QTest::keyClick(knob, Qt::Key_Home);
    QTest::keyClick(knob, Qt::Key_Up);
    // The normal voice's volume: 0, then 1, each written once.
    QCOMPARE(bound.rig.port.messages,
             (QList<QByteArray>{QByteArray::fromHex("f043107f0040000100f7"),
                                QByteArray::fromHex("f043107f0040000101f7")}));
    // Going from 1 back to 0 is a change again and is written once, so the two earlier messages
    // become three.
    QTest::keyClick(knob, Qt::Key_Home);
    QCOMPARE(bound.rig.port.messages.size(), 3);
}

QTEST_MAIN(TestVoiceEditWindow)
#include "tst_voiceeditwindow.moc"
