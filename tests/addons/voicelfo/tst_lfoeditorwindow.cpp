// The LFO add-on's editor window template over a form: which console the form sees and when the
// window is bound (server channel 0 before the form's own connection), what it tells the shell
// of its module and state, and the request for the user LFO editor.

#include "commonlfoieditorextensions.h"
#include "fakeclientservices.h"
#include "fakememapi.h"
#include "moduleguids.h"
#include "resultcodes.h"

#include <QTest>

namespace {

// A console that counts the bindings it makes.
class TCountingMemAPI : public CFakeMemAPI {
public:
    struct TAssign {
        QObject* root;
        int channel;
    };
    mutable QList<TAssign> assigns;

    long MAPI_assignServer(QObject* root, int channel) const override
    {
        assigns.append({root, channel});
        return CFakeMemAPI::MAPI_assignServer(root, channel);
    }
};

// A form as the template expects one: it reaches the console only through memapi() and records
// what it saw when its own connection ran.
class TRecordingForm : public QWidget {
    Q_OBJECT
public:
    TRecordingForm(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags)
    {
        setObjectName(QString::fromLatin1(name ? name : "TRecordingForm"));
    }
    virtual IMemAPI* memapi() const { return nullptr; }

    struct TConnection {
        IMemAPI* console;
        int assignsBefore;
    };
    QList<TConnection> connections;

public Q_SLOTS:
    virtual void connectMemAPI()
    {
        auto* counting = static_cast<TCountingMemAPI*>(memapi());
        connections.append({memapi(), counting ? int(counting->assigns.size()) : -1});
    }
};

// A form that overrides the template's request, as the common LFO form's button calls it.
class TUserLFOButtonForm : public TRecordingForm {
    Q_OBJECT
public:
    using TRecordingForm::TRecordingForm;
    virtual void openUserLFOEditor() {}
    void pressUserLFOButton() { openUserLFOEditor(); }
};

using TWindow = CommonLFOIEditorExtensions<TRecordingForm>;

} // namespace

class TestLFOEditorWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bindsOnChannelZeroBeforeTheFormConnects();
    void sameConsoleOrNoneBindsNothing();
    void anotherConsoleRebinds();
    void interfaceAnswersForTheShell();
    void userLFOEditorRequestedThroughTheServices();
};

void TestLFOEditorWindow::bindsOnChannelZeroBeforeTheFormConnects()
{
    auto* addOn = new LFOAddOn;
    TCountingMemAPI console;
    TWindow window(addOn, nullptr, nullptr, {}, nullptr);
    QCOMPARE(window.objectName(), QStringLiteral("TRecordingForm"));
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!window.memapi());
    QCOMPARE(window.EX_postInitialize(&console), HRESULT(0));
    QCOMPARE(window.memapi(), static_cast<IMemAPI*>(&console));
    QCOMPARE(console.assigns.size(), 1);
    QCOMPARE(console.assigns[0].root, static_cast<QObject*>(&window));
    QCOMPARE(console.assigns[0].channel, 0);
    // The form's connection saw the console and the binding made.
    QCOMPARE(window.connections.size(), 1);
    QCOMPARE(window.connections[0].console, static_cast<IMemAPI*>(&console));
    QCOMPARE(window.connections[0].assignsBefore, 1);
    addOn->Release();
}

void TestLFOEditorWindow::sameConsoleOrNoneBindsNothing()
{
    TCountingMemAPI console;
    TWindow window(nullptr, nullptr, "named", {}, nullptr);
    QCOMPARE(window.objectName(), QStringLiteral("named"));
    // None on a new window: nothing.
    QCOMPARE(window.EX_postInitialize(nullptr), HRESULT(0));
    QVERIFY(window.connections.isEmpty());
    QVERIFY(!window.memapi());
    QCOMPARE(window.EX_postInitialize(&console), HRESULT(0));
    QCOMPARE(window.EX_postInitialize(&console), HRESULT(0));
    QCOMPARE(console.assigns.size(), 1);
    QCOMPARE(window.connections.size(), 1);
    // None on a bound window keeps it bound to its console.
    QCOMPARE(window.EX_postInitialize(nullptr), HRESULT(0));
    QCOMPARE(window.memapi(), static_cast<IMemAPI*>(&console));
    QCOMPARE(console.assigns.size(), 1);
    QCOMPARE(window.connections.size(), 1);
}

void TestLFOEditorWindow::anotherConsoleRebinds()
{
    TCountingMemAPI first;
    TCountingMemAPI second;
    TWindow window(nullptr, nullptr, nullptr, {}, nullptr);
    window.EX_postInitialize(&first);
    QCOMPARE(window.EX_postInitialize(&second), HRESULT(0));
    QCOMPARE(window.memapi(), static_cast<IMemAPI*>(&second));
    QCOMPARE(first.assigns.size(), 1);
    QCOMPARE(second.assigns.size(), 1);
    QCOMPARE(window.connections.size(), 2);
    QCOMPARE(window.connections[1].console, static_cast<IMemAPI*>(&second));
}

void TestLFOEditorWindow::interfaceAnswersForTheShell()
{
    auto* addOn = new LFOAddOn;
    TWindow window(addOn, nullptr, nullptr, {}, nullptr);
    IEditorExtensions* extensions = &window;
    QCOMPARE(extensions->EX_execute(), HRESULT(0x80000001u));
    IGenericEditorPluginInterface* module = nullptr;
    QCOMPARE(extensions->EX_module(&module), HRESULT(0));
    QCOMPARE(module, static_cast<IGenericEditorPluginInterface*>(addOn));
    QCOMPARE(extensions->EX_module(nullptr), HRESULT(0x80000008u));
    // Nothing kept for the saved layout: the state stays invalid.
    QVariant state;
    QCOMPARE(extensions->ppd_save(&state), HRESULT(0));
    QVERIFY(!state.isValid());
    const QVariant saved(42);
    QCOMPARE(extensions->ppd_load(&saved), HRESULT(0));

    TWindow orphan(nullptr, nullptr, nullptr, {}, nullptr);
    module = addOn;
    QCOMPARE(orphan.EX_module(&module), HRESULT(0x80000008u));
    QVERIFY(!module);
    addOn->Release();
}

void TestLFOEditorWindow::userLFOEditorRequestedThroughTheServices()
{
    FakeClientServices services;
    CommonLFOIEditorExtensions<TUserLFOButtonForm> window(nullptr, nullptr, nullptr, {}, &services);
    // The form's own call reaches the template's request.
    window.pressUserLFOButton();
    window.openUserLFOEditor();
    QCOMPARE(services.opened.size(), 2);
    for (const FakeClientServices::Opened& opened : services.opened) {
        QCOMPARE(opened.module, LFOModule::guid);
        QCOMPARE(opened.id, LFOModule::kUserLFOEditor);
        QVERIFY(opened.show);
    }
    // Without services nothing is asked.
    TWindow alone(nullptr, nullptr, nullptr, {}, nullptr);
    alone.openUserLFOEditor();
}

QTEST_MAIN(TestLFOEditorWindow)
#include "tst_lfoeditorwindow.moc"
