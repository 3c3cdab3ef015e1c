// The host's script language: every step's form, the module table of "open", and the errors of
// bad lines with their line numbers; and the main loop's waits, which a modal loop of the
// plug-in must not hold past their limit or an interrupt.

#include "eventloop.h"
#include "hostscript.h"
#include "hostthreadcall.h"

#include <QRect>
#include <QTest>

#include <optional>
#include <thread>

using KtHost::ScriptStep;

namespace {

// State shared by the test body, the two callbacks handed to setModalEscape and modalLoop, which
// gets it through the timer's data pointer. It has no locking, so it relies on all of them running
// on the thread that runs the main loop.
struct ModalRig {
    // Copied from the row before the wait starts and not changed afterwards; the first callback
    // only reports it.
    bool interrupted = false;
    // Counts the calls of the second callback. The first call ends both modalLoop and the wait
    // around it, since each tests this number.
    int escapes = 0;
    // Holds the clock's epoch until an escape is asked, so it has a meaning only once escapes is
    // above 0.
    std::chrono::steady_clock::time_point escaped{};   // when the escape was first asked
};

// A plug-in's modal loop: it services the host's main loop, as the plug-in does while its own
// loop waits, until something ends it (bounded, so that a fault fails instead of hanging).
void modalLoop(EventLoopTimerRef, void* data)
{
    auto* rig = static_cast<ModalRig*>(data);
    const auto start = std::chrono::steady_clock::now();
    // If the 20 seconds run out, escapes is still 0, so a row that expects an escape fails at its
    // comparison.
    while (rig->escapes == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        // This round is nested: the wait that started the loop is suspended further down the stack
        // and cannot test its own condition until modalLoop returns. Servicing the main loop here
        // is what lets the host's code run meanwhile.
        KtPlatform::HostMainLoop::main().runOnce();
        // Keeps the loop from using a whole core when a round finds nothing to do.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

// Qt Test runs each slot once for every row of the _data slot named after it. All slots but the
// last pair only hand text to KtHost::parseScript and look at the returned steps and errors,
// without plug-in or session. The last pair runs the real main loop and sets the modal escape,
// which outlives a test unless it is cleared.
class TestHostScript : public QObject {
    Q_OBJECT
private slots:
    void stepsParsed_data();
    void stepsParsed();
    void editorsOpened_data();
    void editorsOpened();
    void badLinesNamed_data();
    void badLinesNamed();
    void everyBadLineIsNamed();
    void quotedWordsKeepTheirBlanks_data();
    void quotedWordsKeepTheirBlanks();
    void modalLoopHoldingAWaitIsEnded_data();
    void modalLoopHoldingAWaitIsEnded();
};

// Fields that a step does not use are expected at their empty values, "" and 0. A limit of 10000
// is the default of a line without "within"; "within 2500" replaces it.
void TestHostScript::stepsParsed_data()
{
    // Every row must stream its values in the order and with the types of these columns, as QFETCH
    // finds them by name and checks the type.
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    // The signed number of steps for turn and the milliseconds for wait; 0 for the other steps.
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("limit");

    const int open = int(ScriptStep::Kind::Open), receive = int(ScriptStep::Kind::Receive),
              turn = int(ScriptStep::Kind::Turn), play = int(ScriptStep::Kind::Play),
              click = int(ScriptStep::Kind::Click), set = int(ScriptStep::Kind::Set),
              resize = int(ScriptStep::Kind::Resize),
              shot = int(ScriptStep::Kind::Screenshot), wait = int(ScriptStep::Kind::Wait),
              quit = int(ScriptStep::Kind::Quit);
    QTest::newRow("open") << "open voiceedit" << open << "" << 0 << 10000;
    QTest::newRow("open within") << "open voiceedit within 2500" << open << "" << 0 << 2500;
    // Blanks before, between and after the words make no difference.
    QTest::newRow("receive") << "  receive   editbuffer  " << receive << "" << 0 << 10000;
    QTest::newRow("turn up") << "turn AmpVolumeNormal 3" << turn << "AmpVolumeNormal" << 3 << 10000;
    // -127 is the lowest number of steps; badLinesNamed covers 128, one above the highest.
    QTest::newRow("turn down within") << "turn FilterCutoffNormal -127 within 50" << turn
                                      << "FilterCutoffNormal" << -127 << 50;
    QTest::newRow("turn plus sign") << "turn AmpPanNormal +1" << turn << "AmpPanNormal" << 1 << 10000;
    QTest::newRow("play") << "play key within 4000" << play << "" << 0 << 4000;
    QTest::newRow("click") << "click closeButton" << click << "closeButton" << 0 << 10000;
    QTest::newRow("click within") << "click voiceNameLink within 700" << click << "voiceNameLink"
                                  << 0 << 700;
    // The value has no column: stepsParsed compares that of every set step with "16", so another
    // set row here needs the same value.
    QTest::newRow("set") << "set channelBox 16 within 900" << set << "channelBox" << 0 << 900;
    // As with set, the size is compared with fixed numbers in stepsParsed, so a further resize row
    // must also say 800 600.
    QTest::newRow("resize") << "resize 800 600" << resize << "" << 0 << 10000;
    QTest::newRow("screenshot") << "screenshot host-script.png" << shot << "host-script.png" << 0
                                << 10000;
    // Zero is a valid wait, although "within 0" is refused.
    QTest::newRow("wait zero") << "wait 0" << wait << "" << 0 << 10000;
    // The longest wait allowed; 600001 is refused. The duration goes into amount and leaves limit
    // at its default, so the two must not be mixed up.
    QTest::newRow("wait") << "wait 600000" << wait << "" << 600000 << 10000;
    QTest::newRow("quit, comment after") << "quit # the end" << quit << "" << 0 << 10000;
}

void TestHostScript::stepsParsed()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(int, amount);
    QFETCH(int, limit);
    std::vector<std::string> errors;
    // The comment and the empty line before the tested one give no step but still count as lines,
    // so one step comes back and its line is 3.
    const std::vector<ScriptStep> steps =
        KtHost::parseScript("# a session\n\n" + line.toStdString() + "\n", &errors);
    // The message is chosen by a test because front() of an empty vector is undefined.
    QVERIFY2(errors.empty(), errors.empty() ? "" : errors.front().c_str());
    // QCOMPARE leaves the function when it fails, so this check must come before front() is used.
    QCOMPARE(steps.size(), size_t(1));
    const ScriptStep& step = steps.front();
    QCOMPARE(step.line, 3);
    QCOMPARE(int(step.kind), kind);
    QCOMPARE(QString::fromStdString(step.name), name);
    QCOMPARE(step.amount, amount);
    QCOMPARE(int(step.limit.count()), limit);
    // Only the kinds that carry a value or a size are checked for it; the expected ones are
    // written here, not in the table.
    if (step.kind == ScriptStep::Kind::Set)
        QCOMPARE(step.value, std::string("16"));
    if (step.kind == ScriptStep::Kind::Resize) {
        QCOMPARE(step.width, 800);
        QCOMPARE(step.height, 600);
    }
}

// The module words are expected to become braced GUIDs in small letters, and each window gets a
// readable title that later messages can use.
void TestHostScript::editorsOpened_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("module");
    QTest::addColumn<int>("editorId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QRect>("place");   // x, y, width, height; -1: not given
    const QString voiceEdit = "{b40856e5-71f8-40a5-8b70-9191dd69d0dc}";
    const QString element = "{2ff2debb-c7ad-4ffb-badc-c349ec4078a9}";
    // No place and no size: x of -1 stands for "not placed", while a width and height of 0 are
    // what the step itself holds when no size is given.
    const QRect none(-1, -1, 0, 0);
    // With voiceedit the id may be left out and is then 1. Element, dialogs and a GUID without an
    // id are errors in badLinesNamed.
    QTest::newRow("voice edit, its id left out")
        << "open voiceedit" << voiceEdit << 1 << "the voice edit window" << none;
    QTest::newRow("voice edit within") << "open voiceedit 1 within 2500" << voiceEdit << 1
                                       << "the voice edit window" << none;
    QTest::newRow("element 1") << "open element 1" << element << 1 << "the normal element 1 window"
                               << none;
    // The script gives the size first and the place second, QRect the other way round: "500 380 at
    // 120 40" becomes QRect(120, 40, 500, 380).
    QTest::newRow("element 4, sized and placed")
        << "open element 4 500 380 at 120 40 within 3000" << element << 4
        << "the normal element 4 window" << QRect(120, 40, 500, 380);
    // The corner 0 0 is a real place. The step must be marked as placed, which its coordinates
    // alone could not tell from a step without "at".
    QTest::newRow("element 2 placed") << "open element 2 at 0 0" << element << 2
                                      << "the normal element 2 window" << QRect(0, 0, 0, 0);
    QTest::newRow("drum key") << "open drumkey 1" << "{e3d3ad7b-79ea-49dc-8d0f-5ea17650c19c}" << 1
                              << "the drum key window 1" << none;
    QTest::newRow("library") << "open library 2" << "{c982c1c9-df7d-456e-9147-e7b66a941757}" << 2
                             << "the voice library window 2" << none;
    QTest::newRow("dialogs") << "open dialogs 7" << "{1aca2154-5efa-4154-8cf4-10a8b1b8720f}" << 7
                             << "the dialogs window 7" << none;
    QTest::newRow("detail") << "open detail 3" << "{cd38dc80-836e-4644-93c8-61fc10c5f9c0}" << 3
                            << "the detail window 3" << none;
    // The next row opens this same module by its GUID in capitals. Its title is then built from
    // the id and the GUID, so it depends on how the module was written, not only on which module
    // it is.
    QTest::newRow("lfo") << "open lfo 2" << "{6e9fae4d-0cee-41e7-9dae-eb76550b2aa6}" << 2
                         << "the LFO window 2" << none;
    // The documented form for any editor: module, id, width and height; the GUID in any case.
    QTest::newRow("any module by GUID")
        << "open {6E9FAE4D-0CEE-41E7-9DAE-EB76550B2AA6} 3 300 200"
        << "{6e9fae4d-0cee-41e7-9dae-eb76550b2aa6}" << 3
        << "window 3;{6e9fae4d-0cee-41e7-9dae-eb76550b2aa6}" << QRect(-1, -1, 300, 200);
}

void TestHostScript::editorsOpened()
{
    QFETCH(QString, line);
    QFETCH(QString, module);
    QFETCH(int, editorId);
    QFETCH(QString, title);
    QFETCH(QRect, place);
    std::vector<std::string> errors;
    const std::vector<ScriptStep> steps = KtHost::parseScript(line.toStdString() + "\n", &errors);
    QVERIFY2(errors.empty(), errors.empty() ? "" : errors.front().c_str());
    QCOMPARE(steps.size(), size_t(1));
    const ScriptStep& step = steps.front();
    QCOMPARE(int(step.kind), int(ScriptStep::Kind::Open));
    QCOMPARE(QString::fromStdString(step.module), module);
    QCOMPARE(step.editorId, editorId);
    QCOMPARE(QString::fromStdString(step.windowTitle), title);
    // The expectation is derived from the row: x of -1 gives false, x of 0 or more gives true.
    QCOMPARE(step.placed, place.x() >= 0);
    // An unplaced step's coordinates are not compared, since -1 is only this table's mark.
    if (step.placed)
        QCOMPARE(QPoint(step.x, step.y), place.topLeft());
    // Compared for every row, so a step without a size must hold exactly 0 and 0.
    QCOMPARE(QSize(step.width, step.height), place.size());
}

void TestHostScript::badLinesNamed_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown step") << "press OK"
                                  << "line 2: unknown step \"press\" (open, receive, turn, click, "
                                     "set, resize, play, screenshot, wait, quit)";
    // The answer to an open whose words are missing, too many or in the wrong form. Words in the
    // right form with a bad value get a message of their own, as "open element 5" does.
    const QString openForm = "line 2: open takes a module (voiceedit, element, drumkey, library, "
                             "dialogs, detail, lfo or a braced GUID), its editor id, optionally the window's "
                             "width and height and \"at X Y\"";
    QTest::newRow("open what") << "open" << openForm;
    QTest::newRow("open unknown module")
        << "open mixer 1"
        << "line 2: open: unknown module \"mixer\" (voiceedit, element, drumkey, library, dialogs,"
           " detail, lfo or a braced GUID)";
    // The last group has 11 digits instead of 12. Such a word is reported as an unknown module,
    // just as "mixer" is.
    QTest::newRow("open malformed GUID")
        << "open {b40856e5-71f8-40a5-8b70-9191dd69d0d} 1"
        << "line 2: open: unknown module \"{b40856e5-71f8-40a5-8b70-9191dd69d0d}\" (voiceedit, "
           "element, drumkey, library, dialogs, detail, lfo or a braced GUID)";
    QTest::newRow("open dialogs without id") << "open dialogs" << openForm;
    QTest::newRow("open GUID without id")
        << "open {b40856e5-71f8-40a5-8b70-9191dd69d0dc}" << openForm;
    QTest::newRow("open element without number") << "open element" << openForm;
    // 0 and 5 lie just outside the allowed ids on either side.
    QTest::newRow("open element 0") << "open element 0" << "line 2: open element: the editor id is 1 to 4";
    QTest::newRow("open element 5") << "open element 5" << "line 2: open element: the editor id is 1 to 4";
    QTest::newRow("open with a width only") << "open element 2 300" << openForm;
    // 99 is one below the smallest width; the height is valid, so one bad number is enough.
    QTest::newRow("open size too small")
        << "open element 2 99 300" << "line 2: open: a window's width and height are 100..4000";
    QTest::newRow("open place without Y")
        << "open element 2 at 10"
        << "line 2: \"at\" takes the frame's place in the workspace, X and Y (0..4000), after the size";
    // "at" must be followed by two numbers and nothing more, so a size written after it is
    // reported as an error of the place.
    QTest::newRow("open place before the size")
        << "open element 2 at 10 10 300 300"
        << "line 2: \"at\" takes the frame's place in the workspace, X and Y (0..4000), after the size";
    QTest::newRow("click what") << "click" << "line 2: click takes the name of a button, hot-spot "
                                              "label or menu item";
    QTest::newRow("click two names") << "click OK Cancel" << "line 2: click takes the name of a "
                                                             "button, hot-spot label or menu item";
    const QString setForm = "line 2: set takes a value field's name and the value (in double "
                            "quotes when it holds blanks)";
    QTest::newRow("set without value") << "set channelBox" << setForm;
    // Without quotes the blank splits the value into two words, which is one word too many for
    // set.
    QTest::newRow("set a value with a blank, unquoted") << "set cNameEditorNormal Big Pad" << setForm;
    // An open quote swallows the rest of the line, "within 500" included, and the message shows it
    // from the quote on.
    QTest::newRow("set a quote not closed")
        << "set cNameEditorNormal \"Big Pad within 500"
        << "line 2: a quote is not closed: \"Big Pad within 500";
    QTest::newRow("set a quote closed inside a word")
        << "set cNameEditorNormal \"Big\"Pad" << "line 2: a blank must follow the closing quote of \"Big\"";
    // A quoted word is never a keyword: neither the place of open nor a step's name.
    QTest::newRow("open place quoted") << "open element 2 \"at\" 10 10" << openForm;
    // The message puts its own quotes around the word as written, hence the doubled ones. They
    // show why a familiar name was not recognised.
    QTest::newRow("a step's name quoted")
        << "\"quit\"" << "line 2: unknown step \"\"quit\"\" (open, receive, turn, click, set, resize, "
                         "play, screenshot, wait, quit)";
    QTest::newRow("resize one number") << "resize 800"
                                       << "line 2: resize takes the window's width and height (100..4000)";
    QTest::newRow("resize too large") << "resize 800 4001"
                                      << "line 2: resize takes the window's width and height (100..4000)";
    QTest::newRow("receive what") << "receive bank"
                                  << "line 2: receive takes what to receive: \"receive editbuffer\"";
    QTest::newRow("turn without steps")
        << "turn AmpVolumeNormal"
        << "line 2: turn takes a control's object name and a number of steps (-127..127, not 0)";
    QTest::newRow("turn zero")
        << "turn AmpVolumeNormal 0"
        << "line 2: turn takes a control's object name and a number of steps (-127..127, not 0)";
    // One step above the highest allowed, 127.
    QTest::newRow("turn too far")
        << "turn AmpVolumeNormal 128"
        << "line 2: turn takes a control's object name and a number of steps (-127..127, not 0)";
    // The whole word must be a number; the leading 3 is not taken by itself.
    QTest::newRow("turn not a number")
        << "turn AmpVolumeNormal 3x"
        << "line 2: turn takes a control's object name and a number of steps (-127..127, not 0)";
    QTest::newRow("within without number")
        << "turn AmpVolumeNormal 3 within"
        << "line 2: \"within\" takes one number of milliseconds above 0, at the end of the step";
    QTest::newRow("within zero")
        << "play key within 0"
        << "line 2: \"within\" takes one number of milliseconds above 0, at the end of the step";
    // The number is valid, but the word after it means that "within" does not end the step.
    QTest::newRow("within not at the end")
        << "open voiceedit within 100 1"
        << "line 2: \"within\" takes one number of milliseconds above 0, at the end of the step";
    // For this step "within 100" is not a limit but two words too many, so the message is about
    // the file name and not about "within".
    QTest::newRow("within on a step that does not wait")
        << "screenshot a.png within 100" << "line 2: screenshot takes one file name ending in .png";
    QTest::newRow("screenshot not png")
        << "screenshot shot.jpg" << "line 2: screenshot takes one file name ending in .png";
    QTest::newRow("wait negative")
        << "wait -5" << "line 2: wait takes a number of milliseconds (0..600000)";
    QTest::newRow("wait too long")
        << "wait 600001" << "line 2: wait takes a number of milliseconds (0..600000)";
    QTest::newRow("quit with words") << "quit now" << "line 2: quit takes nothing";
}

void TestHostScript::badLinesNamed()
{
    QFETCH(QString, line);
    QFETCH(QString, error);
    std::vector<std::string> errors;
    // The good lines on both sides must stay without errors, so a single error also shows that a
    // bad line does not upset the parsing of the next one.
    KtHost::parseScript("open voiceedit\n" + line.toStdString() + "\nquit\n", &errors);
    // Must pass before front() is read.
    QCOMPARE(errors.size(), size_t(1));
    QCOMPARE(QString::fromStdString(errors.front()), error);
}

// A script is checked whole: each bad line is named, the good ones between do not hide them.
void TestHostScript::everyBadLineIsNamed()
{
    std::vector<std::string> errors;
    // Seven lines: 1 open with a carriage return before its newline, 2 a bad turn, 3 receive, 4
    // empty, 5 an indented comment, 6 a bad play, 7 quit.
    const std::vector<ScriptStep> steps = KtHost::parseScript(
        "open voiceedit\r\nturn\nreceive editbuffer\n\n   # comment\nplay piano\nquit\n", &errors);
    QCOMPARE(errors.size(), size_t(2));
    // rfind with position 0 tests only the beginning of the text; the full wording of turn's
    // message is checked in badLinesNamed.
    QVERIFY(errors[0].rfind("line 2: turn takes", 0) == 0);
    QVERIFY(errors[1].rfind("line 6: play takes", 0) == 0);
    // Bad lines leave no step behind: of the seven lines only 1, 3 and 7 give one, each with its
    // own line number.
    QCOMPARE(steps.size(), size_t(3));
    QCOMPARE(steps[0].line, 1);
    QCOMPARE(steps[1].line, 3);
    QCOMPARE(steps[2].line, 7);
}

// A word in double quotes keeps its blanks and a "#", and is never taken for "within"; the
// unquoted forms of every script written before stay as they were.
void TestHostScript::quotedWordsKeepTheirBlanks_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("limit");
    QTest::newRow("a name with a blank") << "set cNameEditorNormal \"Big Pad\"" << "cNameEditorNormal"
                                         << "Big Pad" << 10000;
    QTest::newRow("and a limit") << "set cNameEditorNormal \"Big Pad\" within 900"
                                 << "cNameEditorNormal" << "Big Pad" << 900;
    // Tabs separate words as blanks do, and the tab after the closing quote is dropped, while the
    // blanks inside the quotes stay.
    QTest::newRow("blanks kept at both ends, tabs between words")
        << "set\tname\t\"  Pad  \"\t" << "name" << "  Pad  " << 10000;
    QTest::newRow("\"within\" quoted is the value") << "set name \"within 500\"" << "name"
                                                   << "within 500" << 10000;
    // The first "#" is inside the quotes and stays in the value; the second, outside them, starts
    // a comment.
    QTest::newRow("a \"#\" quoted is no comment") << "set name \"A#1\" # the name" << "name"
                                                 << "A#1" << 10000;
    QTest::newRow("a quote and a backslash inside") << R"(set name "say \"hi\" \\ C:\x")" << "name"
                                                    << R"(say "hi" \ C:\x)" << 10000;
    // An empty pair of quotes counts as a word, so this sets an empty value instead of failing for
    // a missing one.
    QTest::newRow("empty") << "set name \"\"" << "name" << "" << 10000;
    QTest::newRow("a quoted name") << "set \"cNameEditorNormal\" Foo" << "cNameEditorNormal"
                                   << "Foo" << 10000;
    // A quote opens a quoted word only at the word's start, so 12" is complete and no closing
    // quote is looked for.
    QTest::newRow("a quote inside an unquoted word is its own character")
        << "set name 12\"" << "name" << "12\"" << 10000;
}

void TestHostScript::quotedWordsKeepTheirBlanks()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(int, limit);
    std::vector<std::string> errors;
    const std::vector<ScriptStep> steps =
        KtHost::parseScript("open voiceedit\n" + line.toStdString() + "\nquit\n", &errors);
    QVERIFY2(errors.empty(), errors.empty() ? "" : errors.front().c_str());
    QCOMPARE(steps.size(), size_t(3));
    const ScriptStep& step = steps[1];
    QCOMPARE(int(step.kind), int(ScriptStep::Kind::Set));
    QCOMPARE(step.line, 2);
    QCOMPARE(QString::fromStdString(step.name), name);
    QCOMPARE(QString::fromStdString(step.value), value);
    QCOMPARE(int(step.limit.count()), limit);
}

void TestHostScript::modalLoopHoldingAWaitIsEnded_data()
{
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("interrupted");
    // The limit in milliseconds handed to runMainLoopUntil itself; stepLimit is that of the step
    // around it.
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("stepLimit");   // 0: the wait is no script step's
    QTest::addColumn<bool>("escaped");
    QTest::newRow("the wait's limit passes in the modal loop") << true << false << 200 << 0 << true;
    // With a limit of ten minutes, far beyond the 20 seconds of modalLoop, only the interrupt can
    // bring the escape in time.
    QTest::newRow("an interrupt in the modal loop") << true << true << 600000 << 0 << true;
    // A wait that nothing holds ends by itself: the escape is not asked.
    QTest::newRow("an interrupt, no modal loop") << false << true << 300 << 0 << false;
    // A short wait of a step (the settling after a click) lends its limit to no dialog: the
    // modal loop lives until the step's own limit.
    QTest::newRow("a step's short wait in the modal loop") << true << false << 20 << 1500 << true;
    // Neither the step's ten minutes nor the short wait's 20 ms is what ends this loop: an
    // interrupt does not wait for the step's limit.
    QTest::newRow("an interrupt in a step's modal loop") << true << true << 20 << 600000 << true;
}

// Sets the escape, queues modalLoop as a timer, opens the step's deadline if the row has one, then
// waits. The timer fires inside the wait, so modalLoop holds it until the escape is asked. The
// checks come last, after the timer and the callbacks are removed.
void TestHostScript::modalLoopHoldingAWaitIsEnded()
{
    QFETCH(bool, modal);
    QFETCH(bool, interrupted);
    QFETCH(int, limit);
    QFETCH(int, stepLimit);
    QFETCH(bool, escaped);
    ModalRig rig;
    rig.interrupted = interrupted;
    // Both callbacks refer to the local rig, so they must be cleared before it goes out of scope.
    // For that reason no check that could return early stands between this call and the clearing
    // one.
    KtHost::setModalEscape([&rig] { return rig.interrupted; },
                           [&rig] {
                               // Only the first call is timed, but every call is counted: an
                               // escape asked twice for one loop fails the comparison with 1.
                               if (rig.escapes++ == 0)
                                   rig.escaped = std::chrono::steady_clock::now();
                           });
    KtPlatform::HostMainLoop& loop = KtPlatform::HostMainLoop::main();
    // Due at once, so the modal loop starts from within the wait's own rounds. Rows without a
    // modal loop have no timer and nothing to remove later.
    EventLoopTimerRef held =
        modal ? loop.installTimer(std::chrono::milliseconds(0), std::chrono::nanoseconds(0),
                                  &modalLoop, &rig)
              : nullptr;
    // Taken before the deadline is made, so the time measured from here cannot come out shorter
    // than the step's limit through the order of these lines.
    const auto start = std::chrono::steady_clock::now();
    // Making the object is what puts a step's limit around the wait, so it stays empty for rows
    // with a stepLimit of 0. It lives past the wait because its own count is read below.
    std::optional<KtHost::ModalDeadline> step;
    if (stepLimit > 0)
        step.emplace(std::chrono::milliseconds(stepLimit));
    // -1 is no possible count, so a wait that never writes it fails the comparison even when no
    // escape was asked.
    int counted = -1;
    // The condition becomes true through the escape, which also makes modalLoop return. Without a
    // modal loop it stays false and the wait runs to its limit.
    KtHost::runMainLoopUntil([&rig] { return rig.escapes > 0; }, std::chrono::milliseconds(limit),
                             &counted);
    if (held)
        loop.removeTimer(held);
    KtHost::setModalEscape({}, {});
    QCOMPARE(rig.escapes, escaped ? 1 : 0);
    // The wait tells its caller that it asked the escape, and so does the step.
    QCOMPARE(counted, rig.escapes);
    if (step)
        QCOMPARE(step->escapes(), rig.escapes);
    // Not before the step's limit, unless an interrupt came.
    if (step && !interrupted)
        QVERIFY(rig.escaped - start >= std::chrono::milliseconds(stepLimit));
}

// Gives the tests a QCoreApplication only, so they need no display.
QTEST_GUILESS_MAIN(TestHostScript)
#include "tst_hostscript.moc"
