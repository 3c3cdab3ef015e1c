// The element and drum key detail windows through the shell, every add-on loaded from the
// bundle: the DETAIL button of element editor 2 opens detail editor 2, bound to element 2 of the
// shell's console; the drum key editor's opens editor 28; a close by the window's frame hides a
// window and the next request shows the same, still bound window.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "appserver.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"
#include "resultcodes.h"
#include "temporarysettings.h"
#include "uirig.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace {

QWidget* windowOf(const UiRig& rig, const char* formClass)
{
    for (QWidget* window : rig.windows())
        if (window->inherits(formClass))
            return window;
    return nullptr;
}

// A row of a detail window by its name, as a script reaches it.
QWidget* row(QWidget* window, const char* name)
{
    QWidget* widget = nullptr;
    QMetaObject::invokeMethod(window, "widget", Q_RETURN_ARG(QWidget*, widget),
                              Q_ARG(QString, QString::fromLatin1(name)));
    return widget;
}

} // namespace

class TestElementDetailsShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }
    void detailButtonsOpenTheirDetailWindows_data();
    void detailButtonsOpenTheirDetailWindows();

private:
    TemporaryUserSettings m_settings;
};

void TestElementDetailsShell::detailButtonsOpenTheirDetailWindows_data()
{
    QTest::addColumn<QUuid>("opener");
    QTest::addColumn<int>("openerId");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("detailId");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    // Where a step of the field lands: block, parameter, channel.
    QTest::addColumn<QList<int>>("parameter");
    QTest::newRow("element 2") << NormalElementModule::guid << 2 << "detailButtonClicked"
                               << "ELDetail" << 2 << "Element 2 Detail" << "cTextSlider466"
                               << QList<int>{0x41, 0x20, 1};
    QTest::newRow("drum key") << DrumKeyModule::guid << 1 << "slotDetailButtonClicked"
                              << "DrumKeyDetail" << 28 << "DrumKey Detail" << "cTextSlider2266"
                              << QList<int>{0x47, 0x20, 0};
}

void TestElementDetailsShell::detailButtonsOpenTheirDetailWindows()
{
    QFETCH(QUuid, opener);
    QFETCH(int, openerId);
    QFETCH(QString, button);
    QFETCH(QString, form);
    QFETCH(int, detailId);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QFETCH(QList<int>, parameter);
    UiRig rig;
    for (const char* file : {KT_DETAIL_DIALOGS_ADDON_FILE, KT_NORMAL_ELEMENT_ADDON_FILE,
                             KT_DRUMKEY_ADDON_FILE}) {
        TAddOnDescriptor* descriptor = NS_Shell::loadAddOn(QString::fromLocal8Bit(file));
        QVERIFY2(descriptor, file);
        rig.shell.component->modules().append(descriptor);
    }
    QVERIFY(rig.shell.connect() == KtResult::Ok);
    rig.activate();
    IMemAPI* console = rig.shell.component->console();
    // The drum key editor edits a drum voice.
    if (opener == DrumKeyModule::guid)
        voiceDataOf(console)->loadToEditBuffer(2, 0, false);
    QWidget* editor = rig.open(opener, openerId);
    QVERIFY(editor);

    QVERIFY(QMetaObject::invokeMethod(editor, button.toLatin1().constData()));
    QPointer<QWidget> detail = windowOf(rig, form.toLatin1().constData());
    QVERIFY(detail);
    QVERIFY(detail->isVisible());
    QCOMPARE(detail->windowTitle(), caption);

    // Bound to the shell's console.
    QWidget* control = row(detail, field.toLatin1().constData());
    QVERIFY(control);
    QTest::keyClick(control, Qt::Key_End);
    QCOMPARE(console->MAPI_getIndParam(short(parameter[0]), short(parameter[1]),
                                       short(parameter[2]), false, nullptr),
             127);

    // The frame's close hides it; the editor's button shows the same window again.
    auto* frame = qobject_cast<QMdiSubWindow*>(detail->parentWidget());
    QVERIFY(frame);
    frame->close();
    UiRig::flush();
    QVERIFY(detail);
    QVERIFY(detail->isHidden());
    QVERIFY(QMetaObject::invokeMethod(editor, button.toLatin1().constData()));
    QCOMPARE(windowOf(rig, form.toLatin1().constData()), detail.data());
    QVERIFY(detail->isVisible());
    QCOMPARE(rig.open(DetailDialogsModule::guid, detailId), detail.data());
    QTest::keyClick(control, Qt::Key_Home);
    QCOMPARE(console->MAPI_getIndParam(short(parameter[0]), short(parameter[1]),
                                       short(parameter[2]), false, nullptr),
             0);
    rig.remove();
}

QTEST_MAIN(TestElementDetailsShell)
#include "tst_elementdetailsshell.moc"
