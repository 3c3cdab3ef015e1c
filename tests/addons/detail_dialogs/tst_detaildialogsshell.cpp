// The detail windows through the shell: the voice edit window's portamento button opens editor
// 12, bound to the shell's console, and its effect buttons the effect windows; a close by the window's frame hides it and the next request
// shows the same bound window; a native-parameter window tells the console its board key when
// its frame closes it (a test form stands for the board dialogs, which are not built yet).

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "appserver.h"
#include "detaildialogsaddon.h"
#include "detaildialogsextensions.h"
#include "detailform.h"
#include "fader.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"
#include "portamentodetail.h"
#include "resultcodes.h"
#include "temporarysettings.h"
#include "textslider.h"
#include "uirig.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kBoardB3Editor = 31;

// Stands for a board's native-parameter dialog.
class TBoardTestForm : public CDetailForm {
    Q_OBJECT
public:
    TBoardTestForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
        : CDetailForm(parent, name, modal, flags, {"TBoardTestForm", QSize(200, 100), "Board", {}})
    {
        buildForm();
    }
};

// The detail dialogs add-on in-process, with a board window of the test form for editor 31.
class TBoardTestAddOn final : public TAddOnObject<TBoardTestAddOn> {
public:
    TBoardTestAddOn() : TAddOnObject("TBoardTestAddOn") {}

    HRESULT GP_initialize(IMemAPI* memapi, IClientServices* services) override
    {
        m_services = services;
        return m_addOn->GP_initialize(memapi, services);
    }
    HRESULT GP_terminate() override { return 0; }
    HRESULT GP_uiEvent(unsigned int code) override { return m_addOn->GP_uiEvent(code); }
    int GP_editorCount(long* err) override { return m_addOn->GP_editorCount(err); }
    TGP_Information* GP_inforamtion(int id, long* err) override
    {
        return m_addOn->GP_inforamtion(id, err);
    }
    QWidget* GP_create(int id, long* err) override
    {
        if (id != kBoardB3Editor)
            return m_addOn->GP_create(id, err);
        if (err)
            *err = 0;
        const QString name = DetailDialogsAddOn::windowNameOf(id);
        return new DetailDialogsIEditorExtensions<TBoardTestForm>(
            this, m_services, DetailDialogsAddOn::editorTypeOf(id), nullptr,
            name.toLatin1().constData(), name);
    }
    IEditorExtensions* GP_extension(QWidget* window, long* err) override
    {
        return m_addOn->GP_extension(window, err);
    }

private:
    ~TBoardTestAddOn() override { m_addOn->Release(); }

    DetailDialogsAddOn* m_addOn = new DetailDialogsAddOn;
    IClientServices* m_services = nullptr;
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
    void boardWindowReportsItsKeyWhenItsFrameClosesIt();

private:
    // The voice edit add-on from the bundle, the detail dialogs add-on in-process; connected and
    // activated.
    bool start(UiRig& rig)
    {
        TAddOnDescriptor* voiceEdit =
            NS_Shell::loadAddOn(QString::fromLocal8Bit(KT_VOICEEDIT_ADDON_FILE));
        if (!voiceEdit)
            return false;
        rig.shell.component->modules().append(voiceEdit);
        rig.shell.component->modules().append(
            new TAddOnDescriptor(QDir(QStringLiteral("/addons/detail")), nullptr,
                                 new TBoardTestAddOn));
        if (rig.shell.connect() != KtResult::Ok)
            return false;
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
    QWidget* voiceEdit = rig.open(VoiceEditModule::guid, 1);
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
    QCOMPARE(rig.open(DetailDialogsModule::guid, 12), portamento.data());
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

void TestDetailDialogsShell::boardWindowReportsItsKeyWhenItsFrameClosesIt()
{
    UiRig rig;
    QVERIFY(start(rig));
    IQuarnVoiceData* data = voiceDataOf(rig.shell.component->console());
    QVERIFY(data);

    QPointer<QWidget> board = rig.open(DetailDialogsModule::guid, kBoardB3Editor);
    QVERIFY(board);
    QCOMPARE(board->objectName(), QStringLiteral("XPB300-B3 Native Parameter"));
    data->NP_setCurrentNativeParamsEditor(QStringLiteral("XPB300-B3"), board);
    QVERIFY(data->NP_anyPluginNativeParamsDialogsOpen());

    // A normal voice's window closing says nothing.
    QPointer<QWidget> portamento = rig.open(DetailDialogsModule::guid, 12);
    QVERIFY(portamento);
    frameOf(portamento)->close();
    UiRig::flush();
    QVERIFY(data->NP_anyPluginNativeParamsDialogsOpen());

    frameOf(board)->close();
    UiRig::flush();
    QVERIFY(board && board->isHidden());
    QVERIFY(!data->NP_anyPluginNativeParamsDialogsOpen());
    QCOMPARE(rig.open(DetailDialogsModule::guid, kBoardB3Editor), board.data());
    rig.remove();
}

QTEST_MAIN(TestDetailDialogsShell)
#include "tst_detaildialogsshell.moc"
