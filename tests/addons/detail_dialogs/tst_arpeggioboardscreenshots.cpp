// The arpeggio dialog (both pages, a preset and user types shown) and every page of the seven
// board dialogs, bound to a console, saved for people to look at.

#include "arpeggio.h"
#include "detailwindowrig.h"

#include <QDir>
#include <QTabWidget>
#include <QTest>

namespace {

// The board selector's positions in the installed set (0 is no board).
constexpr int kBoardPositions[] = {0, 7, 1, 3, 6, 4, 2, 5};

// Saves every page of the window as <name>-<page>.png.
void savePages(QWidget* window, const QString& name)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tabWidget2"));
    QVERIFY(tabs);
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        const QImage image = window->grab().toImage();
        QCOMPARE(image.size(), window->maximumSize());
        QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR "/%1-%2.png").arg(name).arg(page + 1)));
    }
}

void boardPages(int board)
{
    DetailWindowRig bound(Detail::boardNativeEditor(board), false);
    IMemAPI* console = bound.rig.api();
    console->MAPI_setIndParam(0x4C, 0x40, 0x20, kBoardPositions[board], 0, IMemAPI::ePostNothing);
    // Values spread over their ranges, as a voice of the board would have them.
    for (int param = 0; param < 48; ++param)
        console->MAPI_setIndParam(0x4C, short(param), 0x20, (param * 37) % 128, 0,
                                  IMemAPI::ePostNothing);
    bound.bind();
    savePages(bound.window.get(), QStringLiteral("detail-board-b%1").arg(board));
}

} // namespace

class TestArpeggioBoardScreenshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void arpeggio();
    void boards();
};

void TestArpeggioBoardScreenshots::arpeggio()
{
    DetailWindowRig bound(Detail::kNormalVoice.arpeggio, false);
    QVERIFY(bound.data().loadToEditBuffer(0, 0, false));
    bound.bind();
    IMemAPI* console = bound.rig.api();
    const auto set = [&](int param, int value) {
        console->MAPI_setIndParam(0x40, short(param), 0x70, value, 0, IMemAPI::ePostNothing);
    };
    set(20, 120);      // the type: a preset
    set(42, 8192);     // SF1: user 1
    set(44, 5);        // SF2: a preset
    set(46, 8200);     // SF3: user 9
    set(48, 1786);     // SF4: the last preset
    set(50, 16383);    // SF5: none
    set(40, 120);      // tempo
    bound.helper()->slotOnEditBufferLoaded(0, 0);
    savePages(bound.window.get(), QStringLiteral("detail-arpeggio"));
}

void TestArpeggioBoardScreenshots::boards()
{
    boardPages(1);
    boardPages(2);
    boardPages(3);
    boardPages(4);
    boardPages(5);
    boardPages(6);
    boardPages(7);
}

QTEST_MAIN(TestArpeggioBoardScreenshots)
#include "tst_arpeggioboardscreenshots.moc"
