// The installation folder rules and right trimming.

#include "corefoundation.h"
#include "deffixture.h"
#include "inifilejob.h"
#include "modulepath.h"
#include "utilities.h"

#include <QStandardPaths>
#include <QTest>

// Checks how the installation paths are derived from one another and how trailing white space is
// cut. The slots ending in _data fill a table, and the slot of the same name without that ending
// runs once for each row, so the column names and the QFETCH names must agree. One test goes
// beyond string rules: it builds a bundle in a temporary folder, registers it and reads the
// definition through the derived path. The registration is not tied to a local object, so that
// test takes it back as its last step.
class TestModulePath : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cutsResourcesFolderToModuleFolder_data();
    void cutsResourcesFolderToModuleFolder();
    void buildsDefinitionFolder();
    void findsMainDefinitionInRegisteredBundle();
    void trimsWhiteSpaceAtTheEnd_data();
    void trimsWhiteSpaceAtTheEnd();
};

void TestModulePath::cutsResourcesFolderToModuleFolder_data()
{
    QTest::addColumn<QString>("resources");
    QTest::addColumn<QString>("module");

    QTest::newRow("bundle") << "/opt/KT5_7_PTE.bundle/Contents/Resources"
                            << "/opt/KT5_7_PTE.bundle/Contents";
    // The root slash has to survive: cutting everything from the last slash on would leave an
    // empty path here.
    QTest::newRow("only the first character is a slash") << "/Resources" << "/";
    QTest::newRow("no slash") << "Resources" << "Resources";
}

void TestModulePath::cutsResourcesFolderToModuleFolder()
{
    QFETCH(QString, resources);
    QFETCH(QString, module);
    QCOMPARE(ModuleFolderOf(resources), module);
}

void TestModulePath::buildsDefinitionFolder()
{
    // The result ends in a slash, so a file name can be appended directly, as the next test does.
    QCOMPARE(DefinitionFolderOf(QStringLiteral("/m")), QStringLiteral("/m/KPEDITOR/KT5_7/"));
}

void TestModulePath::findsMainDefinitionInRegisteredBundle()
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("KT5_7_PTE.bundle"));
    const QString module = bundle + QStringLiteral("/Contents");
    QVERIFY(QDir().mkpath(module + QStringLiteral("/Resources")));
    // QFile::copy creates no folders, so the definition folder must exist before the copy below.
    QVERIFY(QDir().mkpath(DefinitionFolderOf(module)));
    QVERIFY(QFile::copy(DefFixture::path("model.tpm"),
                        DefinitionFolderOf(module) + kDefinitionName + kDefinitionExtension));
    KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier, bundle);

    QCOMPARE(GetModulePath(), module);
    CIniFileJob job(DefinitionFolderOf(GetModulePath()) + kDefinitionName + kDefinitionExtension);
    QVERIFY(job.GetSection("midi_format"));
    KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier);
}

void TestModulePath::trimsWhiteSpaceAtTheEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("line end") << "Sub\r\n" << "Sub";
    QTest::newRow("blanks and tabs") << " a b \t " << " a b";
    QTest::newRow("only white space") << " \n" << "";
    QTest::newRow("nothing to trim") << "x" << "x";
}

void TestModulePath::trimsWhiteSpaceAtTheEnd()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Trims in place; text is the local variable made by QFETCH, so the row's own data stays
    // unchanged.
    StringTrimRight(text);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestModulePath)
#include "tst_modulepath.moc"
