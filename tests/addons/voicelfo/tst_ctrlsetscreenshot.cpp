// The controller-set windows as the add-on builds them, bound to a console with a voice of
// their kind in the edit buffer, saved for people to look at: the drum window on a drum voice,
// the board window on a board voice.

#include "ctrlsetrig.h"

#include <QDir>
#include <QTest>

namespace {

// Banks of the installed set's voice list.
constexpr short kDrumUserBank = 2;
constexpr short kBoardUserBank = 3;

// A few sources and depths set as a person would, each set on another source.
template <class Form>
void setUpSets(CtrlSetRig<Form>& bound, short element, short channel, int sets)
{
    const int sources[] = {1, 4, 3, 12, 8, 0};
    const int depths[] = {96, 40, 64, 100, 20, 80};
    for (int set = 0; set < sets; ++set) {
        bound.rig.api()->MAPI_setIndParam(element, short(5 * set), channel, sources[set], 0,
                                          IMemAPI::ePostNothing);
        bound.rig.api()->MAPI_setIndParam(element, short(5 * set + 3), channel, depths[set], 0,
                                          IMemAPI::ePostNothing);
        bound.rig.api()->MAPI_setIndParam(element, short(5 * set + 1), channel, 1 + 3 * set, 0,
                                          IMemAPI::ePostNothing);
    }
}

template <class Form>
void save(CtrlSetRig<Form>& bound, QSize size, const char* file)
{
    // The window's controls show what the console holds now.
    bound.rig.api()->MAPI_assignServer(bound.window.get(), 0);
    bound.window->initComboBoxesFromMemAPI();
    bound.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    const QImage image = bound.window->grab().toImage();
    QCOMPARE(image.size(), size);
    QVERIFY(image.save(QStringLiteral(KT_SCREENSHOT_DIR "/") + QLatin1String(file)));
}

} // namespace

class TestCtrlSetScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void drumVoice();
    void boardVoice();
};

void TestCtrlSetScreenshot::drumVoice()
{
    CtrlSetRig<Drum_CtrlSet> bound(
        [](CtrlSetRig<Drum_CtrlSet>& rig) { QVERIFY(rig.data().loadToEditBuffer(kDrumUserBank, 0, false)); });
    setUpSets(bound, 0x46, 0x05, 6);
    save(bound, QSize(431, 223), "lfo-drum-ctrlset.png");
}

void TestCtrlSetScreenshot::boardVoice()
{
    CtrlSetRig<Plugin_CtrlSet> bound(
        [](CtrlSetRig<Plugin_CtrlSet>& rig) { QVERIFY(rig.data().loadToEditBuffer(kBoardUserBank, 0, false)); });
    setUpSets(bound, 0x4C, 0x05, 2);
    // The board element's depths, a few away from the middle.
    const QList<QPair<short, int>> depths = {{9, 90}, {11, 40}, {14, 70}, {17, 30}, {21, 100}, {25, 50}};
    for (const auto& [param, value] : depths)
        bound.rig.api()->MAPI_setIndParam(0x4C, param, 0x10, value, 0, IMemAPI::ePostNothing);
    save(bound, QSize(565, 249), "lfo-plugin-ctrlset.png");
}

QTEST_MAIN(TestCtrlSetScreenshot)
#include "tst_ctrlsetscreenshot.moc"
