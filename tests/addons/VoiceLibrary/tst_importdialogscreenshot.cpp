// The import dialog with a file of an earlier model open, its second bank shown and a voice
// selected, saved for people to look at.

#include "appserver.h"
#include "fakedialogs.h"
#include "importfixture.h"

#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// One test writes an import file, opens it through the dialog's own button with a prepared file
// name, switches bank and row, then grabs the window. The file must be written and the name queued
// before the click.
class TestImportDialogScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QApplication::setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    }
    void dialog();
};

void TestImportDialogScreenshot::dialog()
{
    QTemporaryDir dir;
    const ImportFiles::Form& form = ImportFiles::kForms[3];
    const QString path = dir.filePath(QLatin1String(form.fileName));
    QVERIFY(ImportFiles::write(path, ImportFiles::build(form)));
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));

    ImportRig rig;
    FakeDialogs dialogs;
    // Queued before the click, because a file dialog that finds no answer counts as cancelled and
    // no file would be opened.
    dialogs.fileNames << path;
    QPointer<ImportIEditorExtensions> dialog = rig.openDialog();
    QTest::mouseClick(dialog->OpenButton, Qt::LeftButton);
    dialog->ImportBankList->setCurrentIndex(1);
    // Called directly, so the list is filled without relying on the combo box to signal an index
    // set in code. The 1 is a position in the box, not a bank number: with a bank map of 0, 2 it
    // would show bank 2.
    dialog->bankChanged(1);
    ZListView& list = *dialog->voiceList();
    list.setCurrentItem(list.topLevelItem(2));
    list.setColumnWidth(0, 40);

    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QImage image = dialog->grab().toImage();
    QCOMPARE(image.size(), dialog->size());
    QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR) + "/voicelibrary-importdialog.png"));
    // The QPointer does not own the dialog, and delete-on-close acts only on a close, which never
    // happens here.
    delete dialog;
}

QTEST_MAIN(TestImportDialogScreenshot)
#include "tst_importdialogscreenshot.moc"
