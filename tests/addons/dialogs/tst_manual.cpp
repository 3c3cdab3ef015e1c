// Help > Manual... (F1) as a person uses it: the shell's Help menu item with the F1 key opens the
// manual that the build placed in the plug-in bundle's module folder through the desktop's help
// system (QDesktopServices::openUrl, recorded here), and what opens is a PDF of several pages.

#include "addondescriptor.h"
#include "appserver.h"
#include "carbonservices.h"
#include "corefoundation.h"
#include "dialogsaddon.h"
#include "resultcodes.h"
#include "temporarysettings.h"
#include "uirig.h"
#include "utilities.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

namespace {

// Records the URLs the help system is asked to open, in place of the desktop's handler.
QAction* actionWithShortcut(const QMenu* popup, const QKeySequence& key)
{
    for (QAction* action : popup->actions())
        if (action->shortcut() == key)
            return action;
    return nullptr;
}

} // namespace

class TestManual : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }

    void f1OpensTheBundlesManualAPdfOfSeveralPages()
    {
        UiRig rig;
        rig.shell.component->modules().append(new TAddOnDescriptor(
            QDir(QStringLiteral("/addons/dialogs")), nullptr, new DialogsAddOn));
        QVERIFY(rig.shell.connect() == KtResult::Ok);
        rig.activate();
        // The built bundle is the plug-in's, as the shell library finds it when the host loads it.
        KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier,
                                         QStringLiteral(KT_BUNDLE_DIR));
        // The platform's opener stands in for the desktop's handler, which would start a viewer.
        QStringList opened;
        KtPlatform::setDocumentOpener([&opened](const QString& path) {
            opened << path;
            return true;
        });

        QMenu* help = rig.popup(QStringLiteral("&Help"));
        QVERIFY(help);
        QAction* manual = actionWithShortcut(help, QKeySequence(Qt::Key_F1));
        QVERIFY(manual);
        QCOMPARE(manual->text(), QStringLiteral("&Manual..."));
        manual->trigger();
        KtPlatform::setDocumentOpener({});

        const QString expected = QDir(QStringLiteral(KT_BUNDLE_DIR "/Contents"))
                                     .absoluteFilePath(QStringLiteral("Manual.pdf"));
        QCOMPARE(opened, QStringList{expected});
        QFile pdf(expected);
        QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(expected));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-1."));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b(?!s)"));
        const qsizetype pages = QString::fromLatin1(bytes).count(page);
        QVERIFY2(pages >= 6, qPrintable(QStringLiteral("%1 pages").arg(pages)));
    }

private:
    TemporaryUserSettings m_settings;
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
