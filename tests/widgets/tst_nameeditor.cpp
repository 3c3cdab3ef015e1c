// The voice name editor: the characters a voice name may hold, the four truncate modes of
// setText, and exactly one acceptEdit() or abortEdit() for every edit however it ends. Also the
// tab widget's tab bar.

#include "nameeditor.h"
#include "tabwidget.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QValidator>

namespace {

// A window with the name editor and a second field to click into, and beside it a window that
// takes no focus, nor does anything it is in (as the workspace's background); the editor's parent
// is the window, which takes the focus when an edit ends by key.
struct EditorWindow {
    // The order of the members matters: the window exists before its children, and the editor
    // before the spies that connect to its signals.
    QWidget window;
    CNameEditor* editor = new CNameEditor(&window, "voiceName");
    QLineEdit* elsewhere = new QLineEdit(&window);
    // Has no parent and is therefore a window of its own. At x = 200 it lies clear of the other
    // window, which is 140 wide.
    QWidget background;
    QSignalSpy accepted{editor, &CNameEditor::acceptEdit};
    QSignalSpy aborted{editor, &CNameEditor::abortEdit};

    EditorWindow()
    {
        // A plain QWidget starts with the policy NoFocus. editEndsWithExactlyOneSignal expects
        // this window itself to hold the focus after an edit ended by key.
        window.setFocusPolicy(Qt::StrongFocus);
        editor->setGeometry(10, 10, 120, 22);
        elsewhere->setGeometry(10, 40, 120, 22);
        window.resize(140, 70);
        background.setGeometry(200, 0, 100, 70);
        background.show();
        window.show();
        window.activateWindow();
    }
    bool beginEdit()
    {
        // Focus needs an active window. The result is returned because QVERIFY cannot be used in a
        // function that returns a value; the caller checks it.
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        editor->setFocus();
        // Getting the focus is what opens an edit, so both must be true before a test types
        // anything.
        return editor->hasFocus() && editor->isEditing();
    }
};

} // namespace

class TestNameEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void validatorHoldsTheVoiceNameCharacters_data();
    void validatorHoldsTheVoiceNameCharacters();
    void typedCharactersOutsideTheSetChangeNothing();
    void setTextTruncates_data();
    void setTextTruncates();
    void truncateModeIsAPropertySetByName();
    void editEndsWithExactlyOneSignal_data();
    void editEndsWithExactlyOneSignal();
    void endKeysWithoutAnOpenEditOnlyReachTheLineEdit_data();
    void endKeysWithoutAnOpenEditOnlyReachTheLineEdit();
    void forcedEndsEmitWithoutMovingTheFocus();
    void setTextEmitsNothingDuringAnEdit();
    void focusSelectsTheWholeName_data();
    void focusSelectsTheWholeName();
    void tabWidgetGivesItsTabBar();
};

void TestNameEditor::validatorHoldsTheVoiceNameCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("name") << QStringLiteral("Grand Piano 1") << true;
    // Empty has to be fully acceptable, not just a step on the way: QLineEdit sends returnPressed
    // only for acceptable input, and a later test presses Return in an empty editor and expects
    // that signal.
    QTest::newRow("empty") << QString() << true;
    // The refused printable characters are the four that follow "z" in ASCII: the two braces, the
    // bar and the tilde.
    QTest::newRow("open brace") << QStringLiteral("{") << false;
    QTest::newRow("bar") << QStringLiteral("|") << false;
    QTest::newRow("close brace") << QStringLiteral("}") << false;
    QTest::newRow("tilde") << QStringLiteral("~") << false;
    // One refused character makes the whole text invalid, wherever it stands.
    QTest::newRow("brace inside a name") << QStringLiteral("Str{ngs") << false;
    QTest::newRow("hash") << QStringLiteral("#") << true;
    QTest::newRow("double quote") << QStringLiteral("\"") << true;
    QTest::newRow("backslash") << QStringLiteral("\\") << true;
    // The range from plus to full stop holds the comma and the minus.
    QTest::newRow("plus comma minus stop") << QStringLiteral("+,-.") << true;
    QTest::newRow("punctuation") << QStringLiteral("/!$%&*:;<=>?@^_'`") << true;
    QTest::newRow("brackets") << QStringLiteral("()[]") << true;
    QTest::newRow("digits") << QStringLiteral("0123456789") << true;
    // The tab is the one control code in this table that is accepted; codes 4 and 0 and the delete
    // character are refused.
    QTest::newRow("tab") << QStringLiteral("A\tB") << true;
    // Control codes that a misread octal escape (\004 followed by a digit) would let in.
    QTest::newRow("control code 4") << QStringLiteral("\x04") << false;
    // A string of length one that holds the character 0, which is different from the empty string
    // accepted above.
    QTest::newRow("control code 0") << QString(QChar(0)) << false;
    QTest::newRow("no-break space") << QString(QChar(0xA0)) << false;
    QTest::newRow("accented letter") << QString(QChar(0xE9)) << false;
    QTest::newRow("delete") << QString(QChar(0x7F)) << false;
}

void TestNameEditor::validatorHoldsTheVoiceNameCharacters()
{
    QFETCH(QString, text);
    QFETCH(bool, acceptable);
    CNameEditor editor;
    QVERIFY(editor.validator());
    // validate takes the position by reference and so needs a variable, though the test does not
    // look at it afterwards.
    int position = 0;
    const QValidator::State state = editor.validator()->validate(text, position);
    // A refused text must be Invalid, not Intermediate, because QLineEdit lets intermediate input
    // into the field. This is what makes the refused keys in the next test have no effect.
    QCOMPARE(state, acceptable ? QValidator::Acceptable : QValidator::Invalid);
}

void TestNameEditor::typedCharactersOutsideTheSetChangeNothing()
{
    EditorWindow w;
    QVERIFY(w.beginEdit());
    // Each key is judged by itself: after "A" the four refused ones are dropped, and typing goes
    // on with the hash, the quote, the backslash and "b".
    QTest::keyClicks(w.editor, QStringLiteral("A{|}~#\"\\b"));
    QCOMPARE(w.editor->text(), QStringLiteral("A#\"\\b"));
}

void TestNameEditor::setTextTruncates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Two blanks at each end, so a mode that removes only one blank would be noticed.
    const QString name = QStringLiteral("  Brass 2  ");
    const QString blanks = QStringLiteral("   ");
    QTest::newRow("none") << int(CNameEditor::TrancateNone) << name << name;
    QTest::newRow("leading") << int(CNameEditor::TrancateLeading) << name
                             << QStringLiteral("Brass 2  ");
    QTest::newRow("trailing") << int(CNameEditor::TrancateTrailing) << name
                              << QStringLiteral("  Brass 2");
    QTest::newRow("both") << int(CNameEditor::TrancateBoth) << name << QStringLiteral("Brass 2");
    QTest::newRow("trailing, two blanks") << int(CNameEditor::TrancateTrailing)
                                          << QStringLiteral("Pad  ") << QStringLiteral("Pad");
    QTest::newRow("both, tab and blank") << int(CNameEditor::TrancateBoth)
                                         << QStringLiteral("\t Lead \t") << QStringLiteral("Lead");
    QTest::newRow("none, blanks only") << int(CNameEditor::TrancateNone) << blanks << blanks;
    // With nothing but blanks the one-sided modes keep the text whole, while the two-sided mode
    // empties it. The two-sided mode is therefore not simply one after the other.
    QTest::newRow("leading, blanks only") << int(CNameEditor::TrancateLeading) << blanks << blanks;
    QTest::newRow("trailing, blanks only") << int(CNameEditor::TrancateTrailing) << blanks << blanks;
    QTest::newRow("both, blanks only") << int(CNameEditor::TrancateBoth) << blanks << QString();
    QTest::newRow("both, empty") << int(CNameEditor::TrancateBoth) << QString() << QString();
    QTest::newRow("inner blanks kept") << int(CNameEditor::TrancateBoth)
                                       << QStringLiteral(" A  B ") << QStringLiteral("A  B");
}

void TestNameEditor::setTextTruncates()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    CNameEditor editor;
    // The mode travels through the table as an int and is turned back here. It is set before
    // setText, since the trimming is done on the text as it is handed over.
    editor.setTrancateMode(CNameEditor::TrancateMode(mode));
    editor.setText(text);
    QCOMPARE(editor.text(), shown);
}

void TestNameEditor::truncateModeIsAPropertySetByName()
{
    CNameEditor editor;
    QCOMPARE(editor.trancateMode(), CNameEditor::TrancateNone);
    // setProperty returns true only for a declared property that can take the value. Passing the
    // name of the enum value as text also shows that the meta-object knows the enum by its names.
    QVERIFY(editor.setProperty("trancateMode", QStringLiteral("TrancateBoth")));
    QCOMPARE(editor.trancateMode(), CNameEditor::TrancateBoth);
    editor.setText(QStringLiteral(" Bell "));
    QCOMPARE(editor.text(), QStringLiteral("Bell"));
}

void TestNameEditor::editEndsWithExactlyOneSignal_data()
{
    // The word in this column selects the branch in the test that ends the edit; the other two
    // hold how often each signal must have come by then.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("accepts");
    QTest::addColumn<int>("aborts");
    QTest::newRow("escape") << QStringLiteral("escape") << 0 << 1;
    QTest::newRow("return") << QStringLiteral("return") << 1 << 0;
    QTest::newRow("enter") << QStringLiteral("enter") << 1 << 0;
    QTest::newRow("click elsewhere") << QStringLiteral("click") << 1 << 0;
    // The click moves no focus; the name typed still ends its edit.
    QTest::newRow("click on what takes no focus") << QStringLiteral("background") << 1 << 0;
}

void TestNameEditor::editEndsWithExactlyOneSignal()
{
    QFETCH(QString, ending);
    QFETCH(int, accepts);
    QFETCH(int, aborts);
    EditorWindow w;
    QVERIFY(w.beginEdit());
    QTest::keyClicks(w.editor, QStringLiteral("Organ"));
    // Typing alone must not send either signal; they belong to the end of the edit.
    QCOMPARE(w.accepted.count() + w.aborted.count(), 0);

    // Return and the keypad's Enter are different keys in Qt, so each has its own branch, the
    // latter with the keypad modifier.
    if (ending == QLatin1String("escape"))
        QTest::keyClick(w.editor, Qt::Key_Escape);
    else if (ending == QLatin1String("return"))
        QTest::keyClick(w.editor, Qt::Key_Return);
    else if (ending == QLatin1String("enter"))
        QTest::keyClick(w.editor, Qt::Key_Enter, Qt::KeypadModifier);
    else if (ending == QLatin1String("background"))
        QTest::mouseClick(&w.background, Qt::LeftButton);
    else
        QTest::mouseClick(w.elsewhere, Qt::LeftButton);

    // A key ends the edit and then the focus leaves the field, which would by itself accept an
    // open edit. A count of exactly 1, or 0 accepts after Escape, shows that the second step adds
    // nothing.
    QCOMPARE(w.accepted.count(), accepts);
    QCOMPARE(w.aborted.count(), aborts);
    QVERIFY(!w.editor->hasFocus());
    QVERIFY(!w.editor->isEditing());
    // A key or a click on what takes no focus ends the edit by handing the focus to the parent;
    // a click on the field hands it to the field.
    QCOMPARE(w.window.hasFocus(), ending != QLatin1String("click"));
    // Together with the check of the window this says where the focus went, not just that it left
    // the editor.
    QCOMPARE(w.elsewhere->hasFocus(), ending == QLatin1String("click"));

    // Leaving the parent afterwards ends nothing more.
    w.elsewhere->setFocus();
    // The same totals as before: moving the focus from the parent to the field finds no open edit
    // to end.
    QCOMPARE(w.accepted.count(), accepts);
    QCOMPARE(w.aborted.count(), aborts);
}

void TestNameEditor::endKeysWithoutAnOpenEditOnlyReachTheLineEdit_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("escape") << int(Qt::Key_Escape);
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void TestNameEditor::endKeysWithoutAnOpenEditOnlyReachTheLineEdit()
{
    QFETCH(int, key);
    // This editor is neither shown nor focused, so no edit has been opened in it.
    CNameEditor editor;
    QSignalSpy accepted(&editor, &CNameEditor::acceptEdit);
    QSignalSpy aborted(&editor, &CNameEditor::abortEdit);
    QSignalSpy returned(&editor, &QLineEdit::returnPressed);
    // The event is sent straight to the editor, since without the focus it would not receive keys
    // from a window.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&editor, &press);
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(aborted.count(), 0);
    // The line edit's own handling must still run: Return and Enter give one returnPressed, Escape
    // gives none, although neither of the editor's signals is sent.
    QCOMPARE(returned.count(), key == Qt::Key_Escape ? 0 : 1);
}

void TestNameEditor::forcedEndsEmitWithoutMovingTheFocus()
{
    EditorWindow w;
    QVERIFY(w.beginEdit());
    // Closes the edit but leaves the focus where it is, so hasFocus() and isEditing() can differ.
    // Code that needs to know about an open edit has to ask isEditing().
    w.editor->forceAbort();
    QCOMPARE(w.aborted.count(), 1);
    QVERIFY(w.editor->hasFocus());
    QVERIFY(!w.editor->isEditing());
    // The edit is closed: leaving the field now accepts nothing.
    w.elsewhere->setFocus();
    QCOMPARE(w.accepted.count(), 0);

    // Both emit even without an open edit.
    w.editor->finishEditing();
    // Called while the focus is in the other field. The accepts go from 0 to 1 and the aborts from
    // 1 to 2, and the focus stays there.
    w.editor->forceAbort();
    QCOMPARE(w.accepted.count(), 1);
    QCOMPARE(w.aborted.count(), 2);
    QVERIFY(w.elsewhere->hasFocus());
}

void TestNameEditor::setTextEmitsNothingDuringAnEdit()
{
    EditorWindow w;
    QVERIFY(w.beginEdit());
    // A text set by the program replaces what is shown but does not end the edit, so the user's
    // own ending still gives its one signal.
    w.editor->setText(QStringLiteral("Choir"));
    QCOMPARE(w.editor->text(), QStringLiteral("Choir"));
    QCOMPARE(w.accepted.count(), 0);
    QCOMPARE(w.aborted.count(), 0);
    QVERIFY(w.editor->isEditing());
}

// However the focus comes, the whole name is selected and the text stays as shown, so typing
// replaces the name; a click in a field that has the focus places the cursor. The same for the
// name editor and for a plain field that asks for it.
void TestNameEditor::focusSelectsTheWholeName_data()
{
    QTest::addColumn<bool>("nameEditor");
    QTest::addColumn<int>("reason");
    // Two kinds of field with three reasons each give six rows. The reason is stored as an int and
    // turned back into Qt::FocusReason in the test.
    for (const bool nameEditor : {true, false}) {
        const char* field = nameEditor ? "name editor" : "plain field";
        QTest::addRow("%s, click", field) << nameEditor << int(Qt::MouseFocusReason);
        QTest::addRow("%s, tab", field) << nameEditor << int(Qt::TabFocusReason);
        QTest::addRow("%s, other", field) << nameEditor << int(Qt::OtherFocusReason);
    }
}

void TestNameEditor::focusSelectsTheWholeName()
{
    QFETCH(bool, nameEditor);
    QFETCH(int, reason);
    EditorWindow w;
    // Held as a QLineEdit so that the same steps run for both kinds of field. Only the plain one
    // is replaced and prepared below.
    QLineEdit* field = w.editor;
    if (!nameEditor) {
        field = new QLineEdit(&w.window);
        field->setGeometry(10, 70, 120, 22);
        selectWholeNameOnFocus(field);
        // The window has been shown already, and a child added after that stays hidden until it is
        // shown itself.
        field->show();
    }
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // The focus starts in another field, so that the step below is a real change of focus and
    // carries the reason under test.
    w.elsewhere->setFocus();
    const QString shown = QStringLiteral("Warm Pad 2");   // ten characters, as received
    field->setText(shown);
    // Placing the cursor also clears a selection, so the full selection found later can only come
    // from the focus.
    field->setCursorPosition(3);
    // A point near the right edge. A click there has a press and a release, and the selection must
    // outlast both instead of giving way to the cursor that a click normally places.
    const QPoint inside(field->width() - 8, field->height() / 2);
    if (reason == Qt::MouseFocusReason)
        QTest::mouseClick(field, Qt::LeftButton, {}, inside);
    else
        field->setFocus(Qt::FocusReason(reason));
    QVERIFY(field->hasFocus());
    QCOMPARE(field->text(), shown);
    QCOMPARE(field->selectedText(), shown);

    // Now the field already has the focus, so this click acts normally. Two pixels from the left
    // edge it puts the cursor before the first character, at position 0.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, field->height() / 2));
    QVERIFY(!field->hasSelectedText());
    QCOMPARE(field->cursorPosition(), 0);
    // Selected again because the click has just cleared the selection; typing then replaces all
    // ten characters with the new name.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Bass"));
    QCOMPARE(field->text(), QStringLiteral("Bass"));
}

void TestNameEditor::tabWidgetGivesItsTabBar()
{
    CTabWidget tabs(nullptr, "detailTabs");
    tabs.addTab(new QWidget, QStringLiteral("Common"));
    tabs.addTab(new QWidget, QStringLiteral("Element"));
    QCOMPARE(tabs.objectName(), QStringLiteral("detailTabs"));
    QTabBar* bar = tabs.getTabBar();
    QVERIFY(bar);
    // Two tabs and the text of the second one show that this is the bar the widget really uses,
    // not an empty one.
    QCOMPARE(bar->count(), 2);
    QCOMPARE(bar->tabText(1), QStringLiteral("Element"));
}

QTEST_MAIN(TestNameEditor)
#include "tst_nameeditor.moc"
