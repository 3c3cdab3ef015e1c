// The normal element add-on as the product uses it: its library and the voice edit add-on's,
// found by the shell's loader in the bundle, and the element editor opened through the shell
// when the voice edit window asks for an element; one window per element, bound to the
// element's parameters in the shell's console.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "appserver.h"
#include "imemapi.h"
#include "moduleguids.h"
#include "resultcodes.h"
#include "temporarysettings.h"
#include "uirig.h"

#include <QPointer>
#include <QTest>

namespace {

QWidget* elementWindow(const UiRig& rig, const QString& caption)
{
    for (QWidget* window : rig.windows())
        if (window->inherits("NormalElement") && window->windowTitle() == caption)
            return window;
    return nullptr;
}

int elementWindows(const UiRig& rig)
{
    int count = 0;
    for (QWidget* window : rig.windows())
        count += window->inherits("NormalElement") ? 1 : 0;
    return count;
}

} // namespace

class TestNormalElementShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }
    void openedFromTheVoiceEditWindow();

private:
    TemporaryUserSettings m_settings;
};

void TestNormalElementShell::openedFromTheVoiceEditWindow()
{
    UiRig rig;
    // In the list before the connection, which initialises the add-ons with the console.
    for (const char* file : {KT_VOICEEDIT_ADDON_FILE, KT_NORMAL_ELEMENT_ADDON_FILE}) {
        TAddOnDescriptor* descriptor = NS_Shell::loadAddOn(QString::fromLocal8Bit(file));
        QVERIFY2(descriptor, file);
        rig.shell.component->modules().append(descriptor);
    }
    QVERIFY(rig.shell.connect() == KtResult::Ok);
    rig.activate();
    QWidget* voiceEdit = rig.open(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor);
    QVERIFY(voiceEdit);

    // The voice edit window's request for element 3.
    QVERIFY(QMetaObject::invokeMethod(voiceEdit, "detailClick", Q_ARG(int, 3)));
    QPointer<QWidget> element3 = elementWindow(rig, QStringLiteral("Normal Element 3"));
    QVERIFY(element3);
    QCOMPARE(element3->metaObject()->className(), "NormalElementIEditorExtensions");
    QVERIFY(element3->isVisible());

    // A knob of the window writes element 3's parameter in the shell's console.
    IMemAPI* console = rig.shell.component->console();
    QVERIFY(console);
    QWidget* knob = element3->findChild<QWidget*>(QStringLiteral("filterDial"));
    QVERIFY(knob);
    QTest::keyClick(knob, Qt::Key_End);
    QCOMPARE(console->MAPI_getIndParam(0x44, 0x46, 2, false, nullptr), 127);
    QTest::keyClick(knob, Qt::Key_Home);
    QCOMPARE(console->MAPI_getIndParam(0x44, 0x46, 2, false, nullptr), 0);

    // Asked again, the one window of element 3 is raised; element 1 gets a window of its own.
    QVERIFY(QMetaObject::invokeMethod(voiceEdit, "detailClick", Q_ARG(int, 3)));
    QCOMPARE(elementWindows(rig), 1);
    QVERIFY(QMetaObject::invokeMethod(voiceEdit, "detailClick", Q_ARG(int, 1)));
    QCOMPARE(elementWindows(rig), 2);
    QVERIFY(elementWindow(rig, QStringLiteral("Normal Element 1")));

    // Closing destroys the window.
    element3->close();
    UiRig::flush();
    QVERIFY(element3.isNull());
    QCOMPARE(elementWindows(rig), 1);
    rig.remove();
}

QTEST_MAIN(TestNormalElementShell)
#include "tst_normalelementshell.moc"
