/*
 * Tests that CNumEdit lays a line edit over a control, fills it with a formatted number and
 * proposes the number typed there. Each test that needs a control builds its own Window, calls
 * doEdit() and then reads the box through editBox(). Values come back as numberProposed signals,
 * recorded by a QSignalSpy that has to exist before the key press, focus change or call it
 * watches.
 */
#include "numedit.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using NS_Utilities::CNumEdit;

// A window with the control whose number is edited and a second widget to move the focus to.
struct Window {
    Window()
    {
        control.setGeometry(10, 10, 60, 20);
        other.setGeometry(10, 40, 60, 20);
        other.setFocusPolicy(Qt::StrongFocus);
        top.resize(100, 80);
        top.show();
        top.activateWindow();
    }
    // Members are built from top to bottom, so top exists before the two children take its
    // address. They are destroyed in reverse, which takes each child off top before top would
    // delete it.
    QWidget top;
    QWidget control{&top};
    QLineEdit other{&top};
};

class TestNumEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheFormattedValueAllSelected_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unit dropped") << "12.5 dB" << "%.1f" << "12.5";
        QTest::newRow("reformatted") << "3" << "%.2f" << "3.00";
        QTest::newRow("negative") << "-7ms" << "%.0f" << "-7";
        QTest::newRow("no number") << "Off" << "%.1f" << "0.0";
        // Formatting would turn this text into 1.5, so the row tells an unchanged text from a
        // reformatted one.
        QTest::newRow("euro shown unchanged") << QString::fromUtf8("1.5\u20AC") << "%.1f" << QString::fromUtf8("1.5\u20AC");
        // The format yields 123456, and the box's limit of five characters drops the 6.
        QTest::newRow("at most five characters") << "123456" << "%.0f" << "12345";
    }
    void showsTheFormattedValueAllSelected()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        Window window;
        CNumEdit editor(&window.control, "editor");
        editor.doEdit(text, format.toLatin1().constData());
        QLineEdit* box = editor.editBox();
        QVERIFY(box);
        QCOMPARE(box->text(), shown);
        QCOMPARE(box->selectedText(), shown);
        QVERIFY(box->isVisible());
        // The box lies inside the control, so it is compared with rect(), here (0, 0, 60, 20), and
        // not with the control's place in the window.
        QCOMPARE(box->geometry(), window.control.rect());
        QCOMPARE(box->alignment(), Qt::AlignCenter);
        QVERIFY(!box->hasFrame());
    }

    void editBoxIsCreatedOnceAndFoundByName()
    {
        Window window;
        CNumEdit first(&window.control, "first");
        first.doEdit(QStringLiteral("1"), "%.0f");
        QLineEdit* box = first.editBox();
        QCOMPARE(box->objectName(), QStringLiteral("private.korvex/fw/dynamic_edit_control"));
        first.doEdit(QStringLiteral("2"), "%.0f");
        CNumEdit second(&window.control, "second");
        // A second editor on the same control has to find the existing box, or the control would
        // gather one box per editor.
        QCOMPARE(second.editBox(), box);
        QCOMPARE(window.control.findChildren<QLineEdit*>().size(), 1);
        QCOMPARE(box->maxLength(), 5);
        auto* validator = qobject_cast<const QDoubleValidator*>(box->validator());
        QVERIFY(validator);
        QCOMPARE(validator->bottom(), -99999.9);
        QCOMPARE(validator->top(), 99999.9);
        QCOMPARE(validator->decimals(), 5);
    }

    void returnProposesTheNumberBeforeHiding()
    {
        Window window;
        CNumEdit editor(&window.control, "editor");
        editor.doEdit(QStringLiteral("1.0"), "%.1f");
        QLineEdit* box = editor.editBox();
        // doEdit() left 1.0 selected, so the typed characters replace it. -4.5 lies in the
        // validator's range, which QLineEdit requires before it reports Return.
        QTest::keyClicks(box, QStringLiteral("-4.5"));
        QList<bool> visibleAtSignal;
        connect(&editor, &CNumEdit::numberProposed, this, [&] { visibleAtSignal << box->isVisible(); });
        QSignalSpy proposed(&editor, &CNumEdit::numberProposed);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(proposed.size(), 1);
        QCOMPARE(proposed.first().first().toDouble(), -4.5);
        // One entry shows a single signal, and true shows that the box was still visible when it
        // came.
        QCOMPARE(visibleAtSignal, QList<bool>{true});
        QVERIFY(!box->isVisible());
    }

    void losingTheFocusHidesWithoutProposing()
    {
        Window window;
        // Only a widget in the active window can have the focus, so the check of hasFocus() below
        // needs this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window.top));
        CNumEdit editor(&window.control, "editor");
        QSignalSpy proposed(&editor, &CNumEdit::numberProposed);
        editor.doEdit(QStringLiteral("7"), "%.0f");
        QLineEdit* box = editor.editBox();
        QVERIFY(box->hasFocus());
        window.other.setFocus();
        QVERIFY(!box->isVisible());
        QCOMPARE(proposed.size(), 0);
    }

    void editorWithoutWidgetParentDoesNothing()
    {
        CNumEdit editor(nullptr, "editor");
        QVERIFY(!editor.editBox());
        editor.doEdit(QStringLiteral("1"), "%.0f");
        QSignalSpy proposed(&editor, &CNumEdit::numberProposed);
        editor.acceptInput();
        QCOMPARE(proposed.size(), 0);
    }
};

QTEST_MAIN(TestNumEdit)
#include "tst_numedit.moc"
