/*
 * Tests the utility functions: atomic adds, string and id conversion, thread and key queries,
 * bundle lookup, file listing, help documents, plug-in creation, pop-ups, dialogs and the
 * session's end. Many tests replace a source of the platform layer through KtPlatform, call the
 * function and compare the outcome; cleanup() takes three of these replacements back. Bundles and
 * factories are registered under ids, and the tests that add them also remove them. Messages are
 * caught by FakeDialogs, which is created before the call that may show one.
 */
#include "utilities.h"

#include "carbonservices.h"
#include "corefoundation.h"
#include "fakedialogs.h"
#include "testinstance.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <vector>

namespace {

// Creates the file, or empties an existing one. The folder has to exist already, as open() makes
// none.
void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A bundle with the manual's place and a folder of the test's own as the whole PATH, holding a
// stand-in for xdg-open when `handler` says how it ends ("exit N", "crash", "later exit N"; see
// TestUtilities::helpDocumentIsShownOrReportedByItsCause). Registered while it lives.
struct HelpHandlerFolder {
    // Members are initialised in the order of their declaration, so dir comes first and the paths
    // can be built from it. PATH is saved here, before showHelp() changes it.
    explicit HelpHandlerFolder(const QString& handler)
        : root(QDir(dir.path()).absolutePath()),
          bundle(root + QStringLiteral("/Help Test.bundle")),
          document(bundle + QStringLiteral("/Contents/Manual.pdf")),
          noted(root + QStringLiteral("/opened")),
          pid(root + QStringLiteral("/pid")),
          closed(root + QStringLiteral("/viewer-closed")),
          path(qgetenv("PATH"))
    {
        QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
        QDir().mkpath(root + QStringLiteral("/bin"));
        if (!handler.isEmpty()) {
            QString end = handler;
            QString wait;
            if (end.startsWith(QLatin1String("later "))) {
                // The prefix has six characters, so "later exit 1" leaves "exit 1" as the last
                // command, with the wait put before it.
                end = end.mid(6);
                // The loop looks every 0.05 seconds for the file that closeViewer() creates.
                wait = QStringLiteral("while [ ! -e '%1' ]; do /bin/sleep 0.05; done\n").arg(closed);
            }
            // The shell kills itself, so that the process ends by a signal and leaves no exit
            // code.
            if (end == QLatin1String("crash"))
                end = QStringLiteral("kill -KILL $$");
            QFile script(root + QStringLiteral("/bin/xdg-open"));
            script.open(QIODevice::WriteOnly);
            // The process id is written first, so it is there once the note is seen. The note is
            // written under another name and then moved, so the test never reads half a path. mv
            // and sleep are called by their full path because PATH holds just the test's folder.
            // All four texts go into one arg() call, which leaves a percent sign inside an
            // inserted path alone.
            script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\n"
                                        "printf '%s' \"$1\" > '%2.part' && /bin/mv '%2.part' '%2'\n"
                                        "%3%4\n")
                             .arg(pid, noted, wait, end)
                             .toUtf8());
            // Closing writes out the buffered text; the script has to be complete and executable
            // before showHelp() lets it be started.
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        KtPlatform::registerBundleFolder(id, bundle);
        KtPlatform::setDocumentOpener({});
    }
    ~HelpHandlerFolder() { KtPlatform::unregisterBundle(id); }

    // Help > Manual with the test's folder as the whole PATH.
    void showHelp() const
    {
        // PATH is changed just around the call, so the handler has to be looked up within it, and
        // the rest of the test runs with the normal PATH.
        qputenv("PATH", QFile::encodeName(root + QStringLiteral("/bin")));
        NS_Utilities::ShowHelpDocumentation(QStringLiteral("Manual"), nullptr,
                                            QStringLiteral("Manual.pdf"), &id);
        qputenv("PATH", path);
    }
    // Whether the stand-in has started and not yet ended.
    bool handlerRunning() const
    {
        QFile file(pid);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // An empty file gives 0 and thus false. The check for a positive number matters, since
        // kill() with process 0 addresses the caller's own process group and would succeed. Signal
        // 0 sends nothing and just asks whether the process exists; one that has ended still
        // counts until its parent has collected it.
        const pid_t process = pid_t(file.readAll().trimmed().toInt());
        return process > 0 && ::kill(process, 0) == 0;
    }
    void closeViewer() const { touch(closed); }

    // Declared first and so destroyed last: the folder with the script and its notes is removed
    // after the destructor's body has unregistered the bundle.
    QTemporaryDir dir;
    const QString id = QStringLiteral("org.example.test.handler");
    const QString root, bundle, document, noted, pid, closed;
    const QByteArray path;
};

// inProcessFactory() hands this to the instance it makes, so a test sets it before it calls
// CreateIUnknown().
TestInstanceBehaviour g_behaviour;
// The newest instance made by inProcessFactory(), for comparison with the pointer a test gets
// back. It takes no reference of its own, so it must not be used after the last Release().
TestInstance* g_lastInstance = nullptr;

void* inProcessFactory(CFAllocatorRef, CFUUIDRef)
{
    g_lastInstance = new TestInstance(g_behaviour);
    // The cast fixes which base the void pointer stands for. A receiver has to cast it back to
    // IUnknown* first, because void* keeps no type to adjust the address from.
    return static_cast<IUnknown*>(g_lastInstance);
}

// The two ids differ in every field, so a mix-up of type and factory would show in the comparisons
// below.
const Z_GUID kFactory(0x11111111, 0x2222, 0x3333, 1, 2, 3, 4, 5, 6, 7, 8);
const Z_GUID kType(0x44444444, 0x5555, 0x6666, 8, 7, 6, 5, 4, 3, 2, 1);

// Copies the raw bytes without reordering a field, so that a factory registered with the result is
// found when CreateIUnknown() is given the same Z_GUID.
CFUUIDBytes bytesOf(const Z_GUID& guid)
{
    CFUUIDBytes bytes;
    std::memcpy(&bytes, &guid, sizeof bytes);
    return bytes;
}

// Takes over the string: it is copied first and then released with free(), so the pointer must not
// be used afterwards.
QString fromOle(char16_t* text)
{
    const QString copy = QString::fromUtf16(text);
    std::free(text);
    return copy;
}

} // namespace

class TestUtilities : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when one has failed.
    // That matters for replacements that capture a test's local variables by reference, which are
    // gone by then.
    void cleanup()
    {
        KtPlatform::setKeyModifiersSource({});
        KtPlatform::setSystemVersionForTesting(-1);
        KtPlatform::setDocumentOpener({});
    }

    // --- atomic add ---

    void atomicAddReturnsValueBeforeTheAdd_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("after");
        QTest::newRow("increment") << 0 << 1 << 1;
        QTest::newRow("decrement") << 1 << -1 << 0;
        // Adding 0 changes nothing and returns the current value, which makes it an atomic read.
        QTest::newRow("read") << 42 << 0 << 42;
        QTest::newRow("reset") << 17 << -17 << 0;
    }
    void atomicAddReturnsValueBeforeTheAdd()
    {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, after);
        int32_t value = start;
        QCOMPARE(InterlockedExchangeAdd(&value, delta), start);
        QCOMPARE(value, after);
    }

    // Eight threads add 1 for 20000 times each, so the values before the add must be 0 to 159999,
    // each seen once. A lost update would hand the same value to two threads and leave the counter
    // short.
    void atomicAddUnderContentionHandsOutEveryValueOnce()
    {
        constexpr int kThreads = 8;
        constexpr int kAdds = 20000;
        int32_t counter = 0;
        // The outer vector gets its full size here, because each thread keeps a reference to its
        // own element and later growth would move the elements.
        std::vector<std::vector<int32_t>> seen(kThreads);
        std::vector<QThread*> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.push_back(QThread::create([&counter, &mine = seen[t]] {
                // Reserving first keeps memory allocation out of the loop, so that the adds follow
                // each other closely.
                mine.reserve(kAdds);
                for (int i = 0; i < kAdds; ++i)
                    mine.push_back(InterlockedExchangeAdd(&counter, 1));
            }));
        }
        for (QThread* thread : threads)
            thread->start();
        // The counter is a plain integer, so the test reads it only after every thread has been
        // waited for.
        for (QThread* thread : threads) {
            QVERIFY(thread->wait());
            delete thread;
        }
        QCOMPARE(counter, kThreads * kAdds);
        std::vector<bool> handedOut(kThreads * kAdds, false);
        for (const auto& values : seen)
            for (int32_t before : values) {
                // The range is checked first, since the value is then used as an index.
                QVERIFY(before >= 0 && before < kThreads * kAdds);
                QVERIFY2(!handedOut[before], "a value before the add came back twice");
                handedOut[before] = true;
            }
    }

    // --- GUID and UTF-16 strings ---

    void guidHoldsTheTextFormsByteOrder()
    {
        // The first three fields are written with their bytes swapped: on a little-endian machine
        // 0xE55608B4 lies in memory as B4 08 56 E5, the start of the text form b40856e5. Likewise
        // 0xF871 becomes 71 F8 and 0xA540 becomes 40 A5, while the last eight bytes stand as they
        // are.
        const Z_GUID module(0xE55608B4, 0xF871, 0xA540, 0x8B, 0x70, 0x91, 0x91, 0xDD, 0x69, 0xD0, 0xDC);
        const QByteArray expected = QUuid(QStringLiteral("{b40856e5-71f8-40a5-8b70-9191dd69d0dc}")).toRfc4122();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&module), sizeof module), expected);
    }

    void oleStringCopiesUnitsWithTerminator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("Port 1");
        // This text is four UTF-16 units long: the euro sign, the blank and the two halves of one
        // character beyond 16 bits. Lengths are therefore counted in units, not in characters.
        QTest::newRow("surrogate pair and euro") << QStringLiteral("\u20AC \U0001D11E");
    }
    void oleStringCopiesUnitsWithTerminator()
    {
        QFETCH(QString, text);
        char16_t* copy = CreateOLEString(text);
        QVERIFY(copy);
        QCOMPARE(NS_Utilities::wideStrLen(copy), int(text.size()));
        QCOMPARE(copy[text.size()], u'\0');
        // The overload for raw strings must also make a string of its own, since both copies are
        // freed separately below.
        char16_t* again = CreateOLEString(copy);
        QVERIFY(again != copy);
        QCOMPARE(fromOle(again), text);
        QCOMPARE(fromOle(copy), text);
    }

    void oleStringOfNullRawStringIsEmpty()
    {
        // The cast picks the overload for raw strings. Null gives a real, empty string that the
        // caller has to free like any other.
        char16_t* copy = CreateOLEString(static_cast<const char16_t*>(nullptr));
        QVERIFY(copy);
        QCOMPARE(copy[0], u'\0');
        std::free(copy);
        QCOMPARE(NS_Utilities::wideStrLen(nullptr), 0);
    }

    // --- threads and keys ---

    void recognisesTheApplicationThread()
    {
        QVERIFY(NS_Utilities::mainThreadRunning());
        // Starts as true, so the last check would also fail if the thread's function had not run.
        bool elsewhere = true;
        QThread* other = QThread::create([&elsewhere] { elsewhere = NS_Utilities::mainThreadRunning(); });
        other->start();
        QVERIFY(other->wait());
        delete other;
        QVERIFY(!elsewhere);
    }

    void modifierStateMapsKeysToButtonBits_data()
    {
        QTest::addColumn<uint>("keys");
        QTest::addColumn<int>("state");
        QTest::newRow("none") << 0u << 0;
        QTest::newRow("command and shift") << uint(cmdKey | shiftKey) << 0x100;
        QTest::newRow("control") << uint(controlKey) << 0x200;
        QTest::newRow("option") << uint(optionKey) << 0x400;
        QTest::newRow("caps lock") << uint(alphaLock) << 0;
        // Command and shift together set one bit, 0x100, and caps lock sets none, so all five keys
        // give 0x100 + 0x200 + 0x400 = 0x700.
        QTest::newRow("all") << uint(cmdKey | shiftKey | alphaLock | optionKey | controlKey) << 0x700;
    }
    void modifierStateMapsKeysToButtonBits()
    {
        QFETCH(uint, keys);
        QFETCH(int, state);
        KtPlatform::setKeyModifiersSource([keys] { return UInt32(keys); });
        QCOMPARE(NS_Utilities::modifierState(), state);
    }

    // --- bundles ---

    void moduleLocationOfRegisteredBundle_data()
    {
        QTest::addColumn<int>("depth"); // extra folder levels below the temporary folder
        QTest::newRow("shallow") << 0;
        // Thirty levels of nine characters each, such as /level007, make 270 and pass 256 before
        // the bundle's name is added.
        QTest::newRow("deeper than 256 characters") << 30;
    }
    void moduleLocationOfRegisteredBundle()
    {
        QFETCH(int, depth);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString bundle = dir.path();
        for (int i = 0; i < depth; ++i)
            bundle += QStringLiteral("/level%1").arg(i, 3, 10, QLatin1Char('0'));
        bundle += QStringLiteral("/Test Editor.bundle");
        const QString resources = bundle + QStringLiteral("/Contents/Resources");
        QVERIFY(QDir().mkpath(resources));
        if (depth)
            QVERIFY(resources.size() > 256);

        const QString id = QStringLiteral("org.example.test.registered");
        KtPlatform::registerBundleFolder(id, bundle);
        QCOMPARE(NS_Utilities::moduleLocation(&id), resources);
        KtPlatform::unregisterBundle(id);
    }

    void moduleLocationFallsBackToTheMainBundle()
    {
        // An unknown id and a null pointer are both answered with the Resources folder of the
        // running program. The expected path relies on mainBundleFolderForExecutable(), which the
        // next test covers on its own.
        const QString expected = KtPlatform::mainBundleFolderForExecutable(QCoreApplication::applicationFilePath())
            + QStringLiteral("/Resources");
        const QString unknown = QStringLiteral("org.example.test.unknown");
        QCOMPARE(NS_Utilities::moduleLocation(&unknown), expected);
        QCOMPARE(NS_Utilities::moduleLocation(nullptr), expected);
    }

    // A last folder named bin or MacOS is dropped, while /opt/tools stays as it is. The test
    // creates none of these paths, so the answer has to come from the names alone.
    void mainBundleFolderOfAnExecutable_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("folder");
        QTest::newRow("bin folder") << "/opt/host/bin/host" << "/opt/host";
        QTest::newRow("MacOS folder") << "/Apps/Host.app/Contents/MacOS/Host" << "/Apps/Host.app/Contents";
        QTest::newRow("other folder") << "/opt/tools/host" << "/opt/tools";
    }
    void mainBundleFolderOfAnExecutable()
    {
        QFETCH(QString, executable);
        QFETCH(QString, folder);
        QCOMPARE(KtPlatform::mainBundleFolderForExecutable(executable), folder);
    }

    void libraryRegistersTheBundleItLiesIn()
    {
        const QString id = QStringLiteral("org.example.test.library");
        // The utilities library lies in the build's bundle, <bundle>/Contents/lib.
        QVERIFY(KtPlatform::registerBundleOfLibrary(id, reinterpret_cast<const void*>(&NS_Utilities::wideStrLen)));
        // The expected path has its links resolved, so the registered folder has to be the
        // library's real location.
        QCOMPARE(NS_Utilities::moduleLocation(&id),
                 QDir(QStringLiteral(KT_TEST_BUNDLE_DIR)).canonicalPath() + QStringLiteral("/Contents/Resources"));
        KtPlatform::unregisterBundle(id);
        // The test program lies in no bundle.
        static const int notInABundle = 0;
        // A static object lies in the program's own image, while the address of a local variable
        // would belong to no loaded file at all.
        QVERIFY(!KtPlatform::registerBundleOfLibrary(id, &notInABundle));
    }

    // --- listing ---

    void enumDirectoryListsFilesDepthFirstWithoutLinksOrFolders_data()
    {
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<QStringList>("expected");
        // Names are ordered without regard to case, and a folder is entered at its place in that
        // order: A.so, b.so, then c, and inside c first d, then Y.so and z.so. If case counted,
        // Y.so would come before d.
        QTest::newRow("recursive") << true
                                   << QStringList{"A.so", "b.so", "c/d/e.so", "c/Y.so", "c/z.so"};
        QTest::newRow("flat") << false << QStringList{"A.so", "b.so"};
    }
    void enumDirectoryListsFilesDepthFirstWithoutLinksOrFolders()
    {
        QFETCH(bool, recursive);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QDir(dir.path()).canonicalPath();
        QVERIFY(QDir().mkpath(root + "/c/d"));
        // The files are created out of order, so the expected order has to come from the listing.
        for (const char* name : {"A.so", "b.so", "c/z.so", "c/Y.so", "c/d/e.so"})
            touch(root + '/' + name);
        // Following these two links would list b.so a second time and the files of c again under
        // linked.
        QVERIFY(QFile::link(root + "/b.so", root + "/link.so"));
        QVERIFY(QFile::link(root + "/c", root + "/linked"));

        QDir folder(root);
        // The entry already in the list must survive, which shows that the listing appends to it.
        QStringList files{QStringLiteral("kept")};
        NS_Utilities::enumDirectory(folder, files, recursive);
        QStringList want{QStringLiteral("kept")};
        for (const QString& name : expected)
            want << root + '/' + name;
        QCOMPARE(files, want);
    }

    // --- help documents ---

    void helpDocumentOfTheModuleFolderIsOpened()
    {
        QTemporaryDir dir;
        const QString bundle = dir.path() + QStringLiteral("/Help Test.bundle");
        QVERIFY(QDir().mkpath(bundle + "/Contents/Resources"));
        // The document lies in Contents, one level above the Resources folder that
        // moduleLocation() returns.
        touch(bundle + "/Contents/Manual.pdf");
        const QString id = QStringLiteral("org.example.test.help");
        KtPlatform::registerBundleFolder(id, bundle);

        QStringList opened;
        // The answer true says that the document was shown, so no message may follow.
        KtPlatform::setDocumentOpener([&opened](const QString& path) {
            opened << path;
            return true;
        });
        FakeDialogs dialogs;
        NS_Utilities::ShowHelpDocumentation(QStringLiteral("Help"), nullptr, QStringLiteral("Manual.pdf"), &id);
        QCOMPARE(opened, QStringList{QFileInfo(bundle + "/Contents/Manual.pdf").absoluteFilePath()});
        QVERIFY(dialogs.messages.isEmpty());
        KtPlatform::unregisterBundle(id);
    }

    void missingHelpDocumentIsReportedWithItsUrl()
    {
        QTemporaryDir dir;
        const QString bundle = dir.path() + QStringLiteral("/Help Test.bundle");
        QVERIFY(QDir().mkpath(bundle + "/Contents/Resources"));
        const QString id = QStringLiteral("org.example.test.nohelp");
        KtPlatform::registerBundleFolder(id, bundle);
        bool openerCalled = false;
        KtPlatform::setDocumentOpener([&openerCalled](const QString&) { return openerCalled = true; });

        FakeDialogs dialogs;
        NS_Utilities::ShowHelpDocumentation(QStringLiteral("Manual"), nullptr, QStringLiteral("Missing.pdf"), &id);
        // A document that does not exist has to be noticed before the opener is asked. This opener
        // would answer true, so the message below cannot stem from a refusal.
        QVERIFY(!openerCalled);
        QCOMPARE(dialogs.messages.size(), 1);
        const ShownMessage& shown = dialogs.messages.first();
        QCOMPARE(shown.icon, QMessageBox::Warning);
        QCOMPARE(shown.caption, QStringLiteral("Manual"));
        QCOMPARE(shown.text, QStringLiteral("Failed to load \"%1/Contents/Missing.pdf\" help document.\r\n"
                                            "Please try re-installing the package.")
                                 .arg(QDir::cleanPath(QDir(bundle).absolutePath())));
        KtPlatform::unregisterBundle(id);
    }

    // Without the test's opener the platform's own handler is asked: xdg-open, found on a PATH
    // that holds only a folder of the test's own, where the test may put one that notes its
    // argument and its process id, and ends as the row says: "exit N" (xdg-open ends with 3 when
    // it finds no program for the document, 2 when the file is missing, 4 when the action
    // failed), "crash" (killed by a signal), or "later exit N": it first waits, as xdg-open waits
    // for the viewer it started, until the test says the viewer is closed.
    void helpDocumentIsShownOrReportedByItsCause_data()
    {
        QTest::addColumn<QString>("handler");   // empty: no xdg-open
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");   // empty: no message
        const QString noApplication = QStringLiteral("No application to show PDF files was found.\r\n"
                                                     "The document is \"%1\".");
        // The two markers are filled in two steps. The first arg() in the rows below puts the
        // cause into %1, the lowest marker; the %2 that is left is then the lowest and takes the
        // document's path in the test itself.
        const QString notShown = QStringLiteral("The manual could not be shown: %1.\r\n"
                                                "The document is \"%2\".");
        QTest::newRow("present, shown by xdg-open") << "exit 0" << true << QString();
        QTest::newRow("present, no xdg-open") << QString() << true << noApplication;
        // Exit code 3 gets the same text as an absent xdg-open, while the other failing codes in
        // the table are named in the message.
        QTest::newRow("present, xdg-open finds no program") << "exit 3" << true << noApplication;
        QTest::newRow("present, xdg-open finds no file")
            << "exit 2" << true << notShown.arg(QStringLiteral("xdg-open ended with exit code 2"));
        QTest::newRow("present, xdg-open's action fails")
            << "exit 4" << true << notShown.arg(QStringLiteral("xdg-open ended with exit code 4"));
        QTest::newRow("present, xdg-open crashes")
            << "crash" << true << notShown.arg(QStringLiteral("xdg-open ended abnormally"));
        QTest::newRow("present, the viewer closes later with an error")
            << "later exit 1" << true << notShown.arg(QStringLiteral("xdg-open ended with exit code 1"));
        QTest::newRow("present, the viewer closes later") << "later exit 0" << true << QString();
        // The handler is there and would succeed, so this row shows that the file is checked
        // before a handler is started.
        QTest::newRow("missing") << "exit 0" << false
                                 << QStringLiteral("Failed to load \"%1\" help document.\r\n"
                                                   "Please try re-installing the package.");
    }
    void helpDocumentIsShownOrReportedByItsCause()
    {
        QFETCH(QString, handler);
        QFETCH(bool, present);
        QFETCH(QString, text);
        const HelpHandlerFolder folder(handler);
        if (present)
            touch(folder.document);

        FakeDialogs dialogs;
        folder.showHelp();
        // xdg-open is not waited for: its note comes when it has run, its failure is reported
        // when it has ended.
        if (present && !handler.isEmpty()) {
            // Reading the note also shows that the path came as one argument, although the
            // bundle's name holds a blank: the script writes down just its first argument.
            QTRY_VERIFY(QFile::exists(folder.noted));
            QFile note(folder.noted);
            QVERIFY(note.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(note.readAll()), folder.document);
        } else {
            QVERIFY(!QFile::exists(folder.noted));
        }
        // Its watcher is no child of the application, which may outlive the plug-in.
        QCOMPARE(qApp->findChildren<QProcess*>().size(), 0);
        if (handler.startsWith(QLatin1String("later"))) {
            // The viewer is still open, so nothing may have been reported yet. closeViewer() then
            // lets the script go on to its exit code.
            QCOMPARE(dialogs.messages.size(), 0);
            folder.closeViewer();
        }
        if (text.isEmpty()) {
            // An empty list proves something only when the handler has ended, so the test waits
            // for that and then delivers posted events that might still bring a report.
            QTRY_VERIFY(!folder.handlerRunning());
            QCoreApplication::sendPostedEvents();
            QVERIFY(dialogs.messages.isEmpty());
            return;
        }
        // Events are processed while waiting, which lets the report on the ended process arrive.
        QTRY_COMPARE(dialogs.messages.size(), 1);
        const ShownMessage& shown = dialogs.messages.first();
        QCOMPARE(shown.icon, QMessageBox::Warning);
        QCOMPARE(shown.caption, QStringLiteral("Manual"));
        QCOMPARE(shown.text, text.arg(folder.document));
    }

    // The plug-in ends while xdg-open still waits for the viewer: xdg-open is ended with it, and
    // nothing is reported later into the plug-in's code.
    void helpHandlerEndsWithThePlugIn()
    {
        // Exit code 1 leads to a message in the table above, so the empty list at the end shows
        // that the report was really dropped.
        const HelpHandlerFolder folder(QStringLiteral("later exit 1"));
        touch(folder.document);
        FakeDialogs dialogs;
        folder.showHelp();
        QTRY_VERIFY(folder.handlerRunning());
        KtPlatform::endDocumentHandlers();
        // Checked without waiting: the handler has to be gone by the time endDocumentHandlers()
        // returns.
        QVERIFY(!folder.handlerRunning());
        folder.closeViewer();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.messages.size(), 0);
    }

    void helpLaunchOnOldSystemsReportsAndSucceeds_data()
    {
        QTest::addColumn<SInt32>("version");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("jaguarMessage");
        // The message needs both the version 0x1028 and a blank in the path. Each of the two rows
        // that follow takes one of them away.
        QTest::newRow("old system, blank in the path") << SInt32(0x1028) << "/no such/Manual.pdf" << true;
        QTest::newRow("old system, no blank") << SInt32(0x1028) << "/nosuch/Manual.pdf" << false;
        QTest::newRow("newer system, blank") << SInt32(0x1030) << "/no such/Manual.pdf" << false;
    }
    void helpLaunchOnOldSystemsReportsAndSucceeds()
    {
        QFETCH(SInt32, version);
        QFETCH(QString, url);
        QFETCH(bool, jaguarMessage);
        KtPlatform::setSystemVersionForTesting(version);
        FakeDialogs dialogs;
        // The document does not exist: only the old-system branch reports success.
        QCOMPARE(NS_Utilities::LaunchHelpSystem(url, nullptr), jaguarMessage);
        QCOMPARE(dialogs.messages.size(), jaguarMessage ? 1 : 0);
        if (jaguarMessage)
            QCOMPARE(dialogs.messages.first().caption, QStringLiteral("Jaguar"));
    }

    // --- plug-in instances ---

    void createsAndInitialisesPlugInInstances_data()
    {
        QTest::addColumn<int>("queryResult");
        QTest::addColumn<bool>("giveInterface");
        QTest::addColumn<int>("initialiseResult");
        QTest::addColumn<bool>("created");
        QTest::newRow("initialised") << 0 << true << 0 << true;
        // Without the interface the instance cannot be initialised and is handed out as it is. A
        // query that reports success but gives no pointer, as in the next row, yields null
        // instead.
        QTest::newRow("query fails: instance as it is") << int(0x80000004u) << false << 0 << true;
        QTest::newRow("query gives nothing") << 0 << false << 0 << false;
        QTest::newRow("initialising fails") << 0 << true << int(0x80000008u) << false;
    }
    void createsAndInitialisesPlugInInstances()
    {
        QFETCH(int, queryResult);
        QFETCH(bool, giveInterface);
        QFETCH(int, initialiseResult);
        QFETCH(bool, created);
        g_behaviour = TestInstanceBehaviour{queryResult, giveInterface, initialiseResult};
        KtPlatform::registerPlugInFactoryFunction(bytesOf(kFactory), &inProcessFactory);
        auto* instance = static_cast<IUnknown*>(CreateIUnknown(kType, kFactory));
        KtPlatform::unregisterPlugInFactory(bytesOf(kFactory));
        QCOMPARE(instance != nullptr, created);
        if (instance) {
            QCOMPARE(instance, static_cast<IUnknown*>(g_lastInstance));
            // The factory's id reaches the instance through the queried interface, so it is
            // compared just where one was given.
            if (giveInterface)
                QVERIFY(std::memcmp(&g_lastInstance->factoryId, &kFactory, sizeof kFactory) == 0);
            QCOMPARE(instance->Release(), ULONG(0)); // the queried interface was released
        }
    }

    void plugInInstanceFromALoadableModule()
    {
        // Null is expected here because the test before took its factory out again; a registration
        // left behind under this id would break the check.
        QVERIFY(!CreateIUnknown(kType, kFactory)); // no factory registered
        KtPlatform::registerPlugInFactory(bytesOf(kFactory), QStringLiteral(KT_TEST_PLUGIN), QStringLiteral("kt_test_factory"));
        // The void pointer stands for an IUnknown*, so that cast comes first. The way down to
        // TestInstance then goes through a named interface.
        auto* instance = static_cast<TestInstance*>(static_cast<IInstanceInitialise*>(
            static_cast<IUnknown*>(CreateIUnknown(kType, kFactory))));
        QVERIFY(instance);
        QVERIFY(std::memcmp(&instance->typeId, &kType, sizeof kType) == 0);
        QCOMPARE(instance->Release(), ULONG(0));
        // The same factory id is registered again, now with a symbol the module does not have. A
        // factory function that cannot be found has to give null.
        KtPlatform::registerPlugInFactory(bytesOf(kFactory), QStringLiteral(KT_TEST_PLUGIN), QStringLiteral("no_such_symbol"));
        QVERIFY(!CreateIUnknown(kType, kFactory));
        KtPlatform::unregisterPlugInFactory(bytesOf(kFactory));
    }

    // --- pop-ups and modal dialogs ---

    void cancelPopupWidgetsClosesOnlyTheTopmost()
    {
        // The expected answers are true with no pop-up open, false when closing inner leaves outer
        // open, and true again when outer was the last one.
        QVERIFY(NS_Utilities::cancelPopupWidgets());
        QWidget outer(nullptr, Qt::Popup);
        outer.show();
        QWidget inner(nullptr, Qt::Popup);
        inner.show();
        QCOMPARE(QApplication::activePopupWidget(), &inner);
        QVERIFY(!NS_Utilities::cancelPopupWidgets());
        QVERIFY(!inner.isVisible());
        QVERIFY(outer.isVisible());
        QVERIFY(NS_Utilities::cancelPopupWidgets());
    }

    // At a session's end the shell cancels a modal dialog, and a window shown taking no input
    // (a voice's progress) as well: each loop ends before the page goes.
    void modalDialogObserverRejectsTheActiveDialog_data()
    {
        QTest::addColumn<bool>("takingNoInput");
        QTest::newRow("a modal dialog") << false;
        QTest::newRow("a dialog shown taking no input") << true;
    }
    void modalDialogObserverRejectsTheActiveDialog()
    {
        QFETCH(bool, takingNoInput);
        TModalDialogObserver observer(nullptr);
        QVERIFY(!observer.moreProcessingNeeded());
        QDialog dialog;
        bool neededWhileOpen = false;
        // The timer fires inside the loop that runs for the dialog below, as neither call returns
        // before the dialog has ended. The flag starts as false, so it also shows that this
        // function ran.
        QTimer::singleShot(0, &observer, [&] {
            neededWhileOpen = observer.moreProcessingNeeded();
            observer.cancelAllDialogs();
            // A dialog the observer missed is accepted, so that the test ends.
            QTimer::singleShot(0, &dialog, [&dialog] {
                if (dialog.isVisible())
                    dialog.done(QDialog::Accepted);
            });
        });
        if (takingNoInput)
            NS_Utilities::showTakingNoInput(&dialog);
        else
            dialog.exec();
        // Rejected is also the result of a new dialog, so it is the Accepted set by the second
        // timer that would give away a dialog the observer missed.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(neededWhileOpen);
        QVERIFY(!observer.moreProcessingNeeded());
    }

    // The loop of a window shown taking no input ends when the window goes (the page it belonged
    // to went), as when it closes.
    void aDialogShownTakingNoInputEndsWhenItGoes()
    {
        // Made on the heap, because it is deleted from within its own loop. Returning from the
        // call is the whole test: a loop that missed the deletion would not end, and the dialog
        // must not be touched after it.
        auto* dialog = new QDialog;
        QTimer::singleShot(0, dialog, [dialog] { delete dialog; });
        NS_Utilities::showTakingNoInput(dialog);
    }

    // The session's end: a person's input (a click, a key) reaches no window from then on, also
    // what the window system held during a send; what was registered for the end runs once
    // while its owner lives, and a loop taking no input ends. A new session takes input again,
    // and its end runs the registered work again.
    void aSessionsEndDropsInputAndRunsItsWorkOnce()
    {
        QPushButton button(QStringLiteral("press"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        int clicked = 0;
        connect(&button, &QPushButton::clicked, this, [&] { ++clicked; });
        int ended = 0;
        auto* owner = new QObject;
        auto* gone = new QObject;
        int endedForGone = 0;
        // Both pieces of work are registered, but gone is deleted before the session ends, so its
        // counter has to stay 0.
        NS_Utilities::whenSessionEnds(owner, [&] { ++ended; });
        NS_Utilities::whenSessionEnds(gone, [&] { ++endedForGone; });
        delete gone;

        QDialog progress;
        QTimer::singleShot(0, &progress, [&] {
            // A click while the send runs reaches its button; the session then ends.
            QTest::mouseClick(&button, Qt::LeftButton);
            NS_Utilities::endSession();
        });
        NS_Utilities::showTakingNoInput(&progress);
        QVERIFY(!progress.isVisible());
        QVERIFY(NS_Utilities::sessionEnded());
        // Input after the end must not reach the button, and a second endSession() without a new
        // session must not run the work again. The counts stay at one click, made inside the loop,
        // and one end.
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&button, Qt::Key_Space);
        NS_Utilities::endSession();
        QCOMPARE(ended, 1);
        QCOMPARE(endedForGone, 0);
        QCOMPARE(clicked, 1);

        // The new session lets one more click through, which makes 2, and its end runs the same
        // registered work a second time.
        NS_Utilities::beginSession();
        QVERIFY(!NS_Utilities::sessionEnded());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked, 2);
        NS_Utilities::endSession();
        QCOMPARE(ended, 2);
        // The session's state outlasts this function, so a started session is left for the tests
        // that follow. Deleting owner then drops its work, which refers to a local counter.
        NS_Utilities::beginSession();
        delete owner;
    }

    void abortedRecognisesCancelCodes_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("1223") << 1223 << true;
        QTest::newRow("cancelled") << int(0x80000007u) << true;
        // This code is as negative as the cancel code above once it is an int, so a check of the
        // sign alone would not do.
        QTest::newRow("failure") << int(0x80000008u) << false;
        QTest::newRow("success") << 0 << false;
    }
    void abortedRecognisesCancelCodes()
    {
        QFETCH(int, result);
        QFETCH(bool, cancelled);
        QCOMPARE(NS_Utilities::aborted(result), cancelled);
    }
};

// The class is declared in a source file, so the code that moc generates for it is included below,
// where the class is complete.
QTEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
