// The about box as the Help menu opens it: through the shell's client services, run once as a
// modal dialog over the host window and deleted afterwards; the menus the add-on's table gives
// the host window; and a screenshot of the box for people to look at.

#include "aboutdialog.h"
#include "addondescriptor.h"
#include "appserver.h"
#include "dialogsaddon.h"
#include "resultcodes.h"
#include "temporarysettings.h"
#include "uirig.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

QStringList shortcutTexts(const QMenu* popup)
{
    QStringList texts;
    for (QAction* action : popup->actions())
        if (!action->isSeparator())
            texts << action->shortcut().toString();
    return texts;
}

// What the running box showed.
struct SeenBox {
    QPointer<AboutDialog> box;
    QString objectName;
    QString caption;
    QString version;
    QWidget* parent = nullptr;
    bool modal = false;
    bool resizable = true;
    QSize icon;
    QSize windowIcon;
    QSize logos[3];
};

} // namespace

class TestAboutBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }
    void menusOfTheTable();
    void aboutBoxRunsOnceFromTheHelpMenu();

private:
    // A connected shell with the dialogs add-on in its list and its user interface built.
    static void addDialogsAddOn(UiRig& rig)
    {
        rig.shell.component->modules().append(
            new TAddOnDescriptor(QDir(QStringLiteral("/addons/dialogs")), nullptr, new DialogsAddOn));
    }

    TemporaryUserSettings m_settings;
};

void TestAboutBox::menusOfTheTable()
{
    UiRig rig;
    // In the list before the connection, which initialises the add-ons with the console.
    addDialogsAddOn(rig);
    QVERIFY(rig.shell.connect() == KtResult::Ok);
    rig.activate();
    QMenu* help = rig.popup(QStringLiteral("&Help"));
    QVERIFY(help);
    QCOMPARE(itemTexts(help), (QStringList{"&Manual...", "-", "&About..."}));
    QCOMPARE(shortcutTexts(help), (QStringList{"F1", ""}));
    QMenu* file = rig.popup(QStringLiteral("&File"));
    QVERIFY(file);
    QCOMPARE(itemTexts(file),
             (QStringList{"&New", "&Open Library...", "&Save Library", "Save Library &As..."}));
    QCOMPARE(shortcutTexts(file), (QStringList{"Ctrl+N", "Ctrl+O", "Ctrl+S", ""}));
    QMenu* setup = rig.popup(QStringLiteral("&Setup"));
    QVERIFY(setup);
    QCOMPARE(itemTexts(setup),
             (QStringList{"Set&up...", "Transmit Voice Bulk...", "Receive Voice Bulk"}));
    QCOMPARE(shortcutTexts(setup), (QStringList{"", "Ctrl+T", "Ctrl+R"}));
}

void TestAboutBox::aboutBoxRunsOnceFromTheHelpMenu()
{
    UiRig rig;
    // In the list before the connection, which initialises the add-ons with the console.
    addDialogsAddOn(rig);
    QVERIFY(rig.shell.connect() == KtResult::Ok);
    rig.activate();

    // The box runs modally inside the shell's call: look at it from there, then press OK.
    SeenBox seen;
    QTimer watcher;
    watcher.setInterval(0);
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        watcher.stop();
        seen.box = box;
        seen.objectName = box->objectName();
        seen.caption = box->windowTitle();
        seen.version = box->VersionTextLabel->text();
        seen.parent = box->parentWidget();
        seen.modal = box->isModal();
        seen.resizable = box->minimumSize() != box->maximumSize();
        seen.icon = box->IconPixmapLabel->pixmap().size();
        seen.windowIcon = box->windowIcon().pixmap(16, 16).size();
        seen.logos[0] = box->SLTPixmapLabel->pixmap().size();
        seen.logos[1] = box->SLTPixmapLabel_2->pixmap().size();
        seen.logos[2] = box->GSLabel->pixmap().size();
        QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR));
        box->grab().save(QStringLiteral(KT_SCREENSHOT_DIR "/aboutbox.png"));
        box->OKButton->click();
    });
    watcher.start();

    QWidget* window = reinterpret_cast<QWidget*>(0x1);
    rig.server()->CS_openEditor(DialogsAddOn::guid, DialogsModule::kAboutEditor, &window, nullptr,
                                true);
    watcher.stop();
    // A run-once editor leaves no window behind.
    QCOMPARE(window, nullptr);
    QVERIFY(seen.box);
    QCOMPARE(seen.objectName, QStringLiteral("About box"));
    QCOMPARE(seen.caption, QStringLiteral("About"));
    QCOMPARE(seen.version, QStringLiteral("KT5/KT7 Voice Editor Ver: 2.2.2"));
    QCOMPARE(seen.parent, rig.page);
    QVERIFY(seen.modal);
    QVERIFY(!seen.resizable);
    QCOMPARE(seen.icon, QSize(32, 32));
    QCOMPARE(seen.windowIcon, QSize(16, 16));
    QCOMPARE(seen.logos[0], QSize(64, 39));
    QCOMPARE(seen.logos[1], QSize(64, 39));
    QCOMPARE(seen.logos[2], QSize(64, 37));
    rig.flush();
    QVERIFY(!seen.box);
    QVERIFY(rig.workspace()->subWindowList().isEmpty());
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
