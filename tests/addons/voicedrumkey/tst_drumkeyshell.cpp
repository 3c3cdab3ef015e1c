// The drum key add-on as the product uses it: its library and the voice edit add-on's loaded by
// the shell's loader from the build's bundle, the drum key editor opened through the shell by
// the voice edit window's key edit button, kept by the shell when closed and shown again, bound
// once.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "appserver.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"
#include "resultcodes.h"
#include "temporarysettings.h"
#include "uirig.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTest>

namespace {

constexpr short kDrumUserBank = 2;

// The children of root whose class (by name: the add-ons bring their own copies of the
// classes) is className.
QList<QObject*> childrenOfClass(QObject* root, const char* className)
{
    QList<QObject*> found;
    for (QObject* object : root->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly))
        if (qstrcmp(object->metaObject()->className(), className) == 0)
            found << object;
    return found;
}

} // namespace

class TestDrumKeyShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }
    void keyEditButtonOpensTheKeptEditor();

private:
    TemporaryUserSettings m_settings;
};

void TestDrumKeyShell::keyEditButtonOpensTheKeptEditor()
{
    UiRig rig;
    // In the list before the connection, which initialises the add-ons with the console.
    for (const char* library : {KT_VOICEEDIT_ADDON_FILE, KT_DRUMKEY_ADDON_FILE}) {
        TAddOnDescriptor* descriptor = NS_Shell::loadAddOn(QString::fromUtf8(library));
        QVERIFY2(descriptor, library);
        rig.shell.component->modules().append(descriptor);
    }
    QVERIFY(rig.shell.connect() == KtResult::Ok);
    rig.activate();
    IMemAPI* console = rig.shell.component->console();
    QVERIFY(console);
    IQuarnVoiceData* data = voiceDataOf(console);
    QVERIFY(data);
    QVERIFY(data->loadToEditBuffer(kDrumUserBank, 0, false));
    data->setCurrDrumKeyChannel(12);

    QWidget* voiceEdit = rig.open(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor);
    QVERIFY(voiceEdit);
    auto* keyEdit = voiceEdit->findChild<QAbstractButton*>(QStringLiteral("cOnOffButtonKeyDrum"));
    QVERIFY(keyEdit);
    keyEdit->click();
    QWidget* drumKey = nullptr;
    QCOMPARE(rig.server()->CS_isEditorOpened(DrumKeyModule::guid, DrumKeyModule::kDrumKeyEditor,
                                             &drumKey),
             HRESULT(0));
    QVERIFY(drumKey);
    QCOMPARE(drumKey->metaObject()->className(), "DrumKeyIEditorExtensions");
    QVERIFY(drumKey->isVisible());
    QCOMPARE(drumKey->findChild<QLabel*>(QStringLiteral("DrumKeyNoteLabel"))->text(),
             QStringLiteral("C 1"));
    QCOMPARE(childrenOfClass(drumKey, "CKeyboard").size(), qsizetype(1));
    QVERIFY(drumKey->findChild<QWidget*>(QStringLiteral("frame"))->isEnabled());

    // Closing hides the kept window; the button shows the same window again, bound once.
    auto* frame = qobject_cast<QMdiSubWindow*>(drumKey->parentWidget());
    QVERIFY(frame);
    frame->close();
    UiRig::flush();
    QVERIFY(!drumKey->isVisible());
    keyEdit->click();
    QWidget* again = nullptr;
    QCOMPARE(
        rig.server()->CS_isEditorOpened(DrumKeyModule::guid, DrumKeyModule::kDrumKeyEditor, &again),
        HRESULT(0));
    QCOMPARE(again, drumKey);
    QVERIFY(drumKey->isVisible());
    QCOMPARE(childrenOfClass(drumKey, "CKeyboard").size(), qsizetype(1));
    QCOMPARE(childrenOfClass(drumKey, "CSimpleNotifier").size(), qsizetype(6));
    rig.remove();
}

QTEST_MAIN(TestDrumKeyShell)
#include "tst_drumkeyshell.moc"
