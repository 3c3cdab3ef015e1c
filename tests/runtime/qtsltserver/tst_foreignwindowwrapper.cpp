// The main window inside the host's window: attaching, detaching, geometry, keys, hiding.
// Offscreen, a host handle that is no Qt widget gives a plain top-level inner window.

#include "foreignwindowwrapper.h"

#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Stands for a native window of the host (never a Qt window id in these tests).
constexpr WindowRef kHostWindow = 0x7A000001;
// Differs from the first handle, because a repeated handle would be taken as no change.
constexpr WindowRef kOtherHostWindow = 0x7A000002;

// A parent that records the key events that reach it.
class KeyRecorder : public QWidget {
public:
    QList<QEvent::Type> keys;

protected:
    // Does not call the base handler, which would ignore the event and let it travel on to a
    // further parent.
    void keyPressEvent(QKeyEvent* event) override { keys << event->type(); }
    void keyReleaseEvent(QKeyEvent* event) override { keys << event->type(); }
};

} // namespace

class TestForeignWindowWrapper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void attachesInsideAnInnerWindowAtPositionAndSize_data();
    void attachesInsideAnInnerWindowAtPositionAndSize();
    void sameHandleChangesNothing();
    void detachDeletesTheInnerWindowAndLeavesTheWrapperHidden();
    void switchingHostWindowsKeepsTheWrapper();
    void handleOfAQtWidgetPutsTheWrapperIntoThatWidget();
    void resizeTakesTheInnerWindowAlongKeepingItsCorner();
    void keyEventsGoOnToTheParent();
    void hideAnnouncesItselfWhileStillVisible();
};

void TestForeignWindowWrapper::attachesInsideAnInnerWindowAtPositionAndSize_data()
{
    QTest::addColumn<bool>("given");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("position and size") << true << QRect(10, 20, 300, 200);
    QTest::newRow("null position and size") << false << QRect(0, 0, 0, 0);
}

// The null row passes null pointers but still compares with its rectangle: QRect(0, 0, 0, 0) has
// corner 0,0 and size 0x0, which are the values the wrapper must fall back to.
void TestForeignWindowWrapper::attachesInsideAnInnerWindowAtPositionAndSize()
{
    QFETCH(bool, given);
    QFETCH(QRect, geometry);
    const QPoint position = geometry.topLeft();
    const QSize size = geometry.size();

    CForeignWindowWrapper wrapper(kHostWindow, given ? &position : nullptr,
                                  given ? &size : nullptr);
    QCOMPARE(wrapper.hostWindow(), kHostWindow);
    QMainWindow* inner = wrapper.innerWindow();
    QVERIFY(inner);
    QVERIFY(inner->isWindow());
    QVERIFY(inner->isVisible());
    // Only the size is shared. The position belongs to the wrapper inside the inner window, so in
    // the first row the wrapper sits at 10,20 and both are 300x200.
    QCOMPARE(inner->size(), size);
    QCOMPARE(wrapper.parentWidget(), inner);
    QVERIFY(!wrapper.isWindow());
    QVERIFY(wrapper.isVisible());
    QCOMPARE(wrapper.geometry(), geometry);
    // With this attribute close() would delete the wrapper. It is a stack object here, so the test
    // detaches it instead of closing it.
    QVERIFY(wrapper.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(wrapper.acceptDrops());

    // Detaching deletes the inner window here, so it is not left to the wrapper's destructor.
    wrapper.mySetParent(0, nullptr, nullptr, false);
}

void TestForeignWindowWrapper::sameHandleChangesNothing()
{
    const QPoint position(5, 6);
    const QSize size(120, 80);
    CForeignWindowWrapper wrapper(kHostWindow, &position, &size);
    QMainWindow* inner = wrapper.innerWindow();

    const QPoint otherPosition(50, 60);
    const QSize otherSize(400, 300);
    // The handle equals the current one, so the position and size that come with it are ignored
    // too: the wrapper stays at 5,6 with 120x80 and does not go to 50,60 with 400x300.
    wrapper.mySetParent(kHostWindow, &otherPosition, &otherSize, true);
    QCOMPARE(wrapper.innerWindow(), inner);
    QCOMPARE(wrapper.geometry(), QRect(position, size));
    QCOMPARE(inner->size(), size);

    wrapper.mySetParent(0, nullptr, nullptr, false);
}

void TestForeignWindowWrapper::detachDeletesTheInnerWindowAndLeavesTheWrapperHidden()
{
    const QSize size(100, 100);
    CForeignWindowWrapper wrapper(kHostWindow, nullptr, &size);
    // The pointer turns null when the inner window is deleted. The wrapper is a child of that
    // window and must leave it first, or Qt would delete this stack object together with its
    // parent.
    QPointer<QMainWindow> inner = wrapper.innerWindow();
    QSignalSpy hidden(&wrapper, &CForeignWindowWrapper::aboutToHide);

    wrapper.mySetParent(0, nullptr, nullptr, false);
    QVERIFY(!inner);
    QVERIFY(!wrapper.innerWindow());
    QCOMPARE(wrapper.hostWindow(), WindowRef(0));
    QVERIFY(!wrapper.parentWidget());
    QVERIFY(wrapper.isWindow());
    QVERIFY(!wrapper.isVisible());
    QCOMPARE(wrapper.pos(), QPoint(0, 0));
    QCOMPARE(hidden.count(), 0); // moving out is no hide() of the wrapper
}

void TestForeignWindowWrapper::switchingHostWindowsKeepsTheWrapper()
{
    // Kept on the heap and watched by a QPointer, so that a wrapper deleted along with its first
    // inner window would show up as a null pointer in the check below.
    auto* wrapper = new CForeignWindowWrapper(kHostWindow, nullptr, nullptr);
    QPointer<CForeignWindowWrapper> alive = wrapper;
    QPointer<QMainWindow> firstInner = wrapper->innerWindow();
    const QSize size(64, 48);

    // Switching replaces the inner window: the first one is gone afterwards, and the wrapper sits
    // in a new one made for the second handle, with the new size 64x48.
    wrapper->mySetParent(kOtherHostWindow, nullptr, &size, false);
    QVERIFY(alive);
    QVERIFY(!firstInner);
    QCOMPARE(wrapper->hostWindow(), kOtherHostWindow);
    QCOMPARE(wrapper->parentWidget(), wrapper->innerWindow());
    QCOMPARE(wrapper->size(), size);

    wrapper->mySetParent(0, nullptr, nullptr, false);
    delete wrapper;
}

void TestForeignWindowWrapper::handleOfAQtWidgetPutsTheWrapperIntoThatWidget()
{
    QWidget qtWindow;
    // A size unlike the one handed over later, so the two cannot be mixed up.
    qtWindow.resize(200, 200);
    const QPoint position(30, 40);
    const QSize size(90, 70);
    CForeignWindowWrapper wrapper(0, nullptr, nullptr);

    // winId() gives the widget a native handle that Qt can trace back to the widget, which is what
    // separates this case from the foreign handles above.
    wrapper.mySetParent(WindowRef(qtWindow.winId()), &position, &size, false);
    QCOMPARE(wrapper.parentWidget(), &qtWindow);
    // The widget's handle is not kept as a host window. The stored value stays 0, and so the later
    // call with 0 counts as the same handle and changes nothing.
    QCOMPARE(wrapper.hostWindow(), WindowRef(0));
    QVERIFY(!wrapper.innerWindow());
    QCOMPARE(wrapper.pos(), QPoint(0, 0)); // position and size are not applied
    QVERIFY(wrapper.isHidden());

    wrapper.mySetParent(0, nullptr, nullptr, false); // already 0: stays in the widget
    QCOMPARE(wrapper.parentWidget(), &qtWindow);
    // mySetParent(0) does not take the wrapper out of a Qt widget, so the parent link is cut
    // directly before both objects go out of scope.
    wrapper.setParent(nullptr);
}

void TestForeignWindowWrapper::resizeTakesTheInnerWindowAlongKeepingItsCorner()
{
    const QSize size(100, 80);
    CForeignWindowWrapper wrapper(kHostWindow, nullptr, &size);
    QMainWindow* inner = wrapper.innerWindow();
    // Moves the inner window off its first place, so that keeping the corner 50,60 can be told
    // from falling back to 0,0.
    inner->setGeometry(50, 60, 100, 80);

    wrapper.resize(QSize(400, 300));
    QCOMPARE(inner->geometry(), QRect(50, 60, 400, 300));
    QCOMPARE(wrapper.size(), QSize(400, 300));

    wrapper.mySetParent(0, nullptr, nullptr, false);
    // No inner window exists any more, so this also covers a resize that has nothing to take
    // along.
    wrapper.resize(30, 20); // detached: only the wrapper
    QCOMPARE(wrapper.size(), QSize(30, 20));
}

void TestForeignWindowWrapper::keyEventsGoOnToTheParent()
{
    KeyRecorder parent;
    // The constructor treats the handle of a Qt widget as mySetParent() does: the wrapper becomes
    // a child of that widget without an inner window.
    CForeignWindowWrapper wrapper(WindowRef(parent.winId()), nullptr, nullptr);
    QCOMPARE(wrapper.parentWidget(), &parent);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // sendEvent() delivers before it returns and leaves ownership with the caller, so events on
    // the stack are fine here, unlike with postEvent().
    QCoreApplication::sendEvent(&wrapper, &press);
    QCoreApplication::sendEvent(&wrapper, &release);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    QCOMPARE(parent.keys, (QList<QEvent::Type>{QEvent::KeyPress, QEvent::KeyRelease}));
    wrapper.setParent(nullptr);
}

void TestForeignWindowWrapper::hideAnnouncesItselfWhileStillVisible()
{
    const QSize size(100, 100);
    CForeignWindowWrapper wrapper(kHostWindow, nullptr, &size);
    // A list rather than a single flag, so a signal that is missing and one that is sent twice
    // both fail the comparison.
    QList<bool> visibleAtSignal;
    // Sender and receiver live in the same thread, so the lambda runs inside hide() and reads the
    // visibility of that very moment. A queued call would see the wrapper already hidden.
    connect(&wrapper, &CForeignWindowWrapper::aboutToHide, this,
            [&] { visibleAtSignal << wrapper.isVisible(); });

    wrapper.hide();
    QCOMPARE(visibleAtSignal, QList<bool>{true});
    QVERIFY(!wrapper.isVisible());

    wrapper.mySetParent(0, nullptr, nullptr, false);
}

QTEST_MAIN(TestForeignWindowWrapper)
#include "tst_foreignwindowwrapper.moc"
