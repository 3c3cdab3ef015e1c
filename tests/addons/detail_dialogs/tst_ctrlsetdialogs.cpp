// The two controller-set detail dialogs (editors 10, 18, 26 and 11, 19, 27): which controls bind
// for each editor and to which parameter, every other one unbound, hidden and reported once by
// the console; the push buttons write nothing; an element's field edits that element only; the
// bound pop-ups show the console's value texts; the frame gives these forms no names, pairing
// or compare greying.

#include "detailwindowrig.h"
#include "popup.h"
#include "textslider.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

using TBindings = QMap<QString, QByteArray>; // control -> the parameter's three address bytes

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Controller sets first..last of a block ("4005": normal, "4c05": board, "4605": drum): depth
// field and destination pop-up; set n's depth is parameter 3 + 5 (n - 1), its destination 1 +
// 5 (n - 1). Field and pop-up names per form: CtrlSet numbers its sets 2375 and 2377, the other
// form 105 to 115.
TBindings controllerSets(const char* block, int first, int last, int number, int step)
{
    TBindings bindings;
    for (int n = first; n <= last; ++n) {
        const int name = number + step * (n - 1);
        bindings.insert(QStringLiteral("cTextSlider%1").arg(name), hex(block) + char(3 + 5 * (n - 1)));
        bindings.insert(QStringLiteral("cPullDownMenu%1").arg(name + 1),
                        hex(block) + char(1 + 5 * (n - 1)));
    }
    return bindings;
}

// CtrlSet's element controls as a board voice's: kPluginElement 4C 10 pp.
TBindings boardElementControls()
{
    TBindings bindings;
    const int parameters[] = {9, 11, 12, 13, 14, 15, 17, 18, 19, 21, 23, 24, 25};
    for (int k = 0; k < 13; ++k)
        bindings.insert(QStringLiteral("cTextSlider%1").arg(2379 + k), hex("4c10") + char(parameters[k]));
    bindings.insert(QStringLiteral("cPullDownMenu2392"), hex("4c10") + char(20));
    return bindings;
}

// CtrlSetComLFO's common LFO (40 06 pp) and element LFO (44 ee pp) controls of a normal voice.
TBindings lfoControls()
{
    TBindings bindings{
        {"cPullDownMenu117", hex("400601")}, {"cTextSlider118", hex("400602")},
        {"cPullDownMenu119", hex("400600")}, {"cPullDownMenu120", hex("400609")},
        {"cPullDownMenu121", hex("400604")}, {"cTextSlider122", hex("400603")},
        {"cTextSlider123", hex("400625")},
        {"cTextSlider128", hex("40060b")},   {"cPullDownMenu129", hex("40060a")},
        {"cTextSlider134", hex("40060e")},   {"cPullDownMenu135", hex("40060d")},
        {"cTextSlider140", hex("400611")},   {"cPullDownMenu141", hex("400610")},
    };
    for (int e = 0; e < 4; ++e) {
        bindings.insert(QStringLiteral("cTextSlider%1").arg(124 + e), addressBytes(0x44, e, 0x50));
        for (int m = 0; m < 3; ++m)
            bindings.insert(QStringLiteral("cTextSlider%1").arg(130 + 6 * m + e),
                            addressBytes(0x44, e, 0x51 + m));
    }
    return bindings;
}

// The value fields and pop-ups of the page by row name.
QMap<QString, QWidget*> boundControls(const DetailWindowRig& rig)
{
    QMap<QString, QWidget*> controls;
    for (auto it = rig.form->widgets().byName.cbegin(); it != rig.form->widgets().byName.cend(); ++it) {
        if (qobject_cast<CTextSlider*>(it.value()) || qobject_cast<CPopup*>(it.value()))
            controls.insert(it.key(), it.value());
    }
    return controls;
}

} // namespace

class TestCtrlSetDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void formsAsBuilt_data();
    void formsAsBuilt();
    void controlsBindOnlyToTheirOwnNames_data();
    void controlsBindOnlyToTheirOwnNames();
    void pushButtonsWriteNothing_data();
    void pushButtonsWriteNothing();
    void elementFieldEditsItsElementOnly();
    void boundPopupsShowTheConsolesTexts();
};

void TestCtrlSetDialogs::formsAsBuilt_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QList<int>>("counts"); // buttons, value fields, pop-ups
    QTest::newRow("CtrlSet") << DetailDialogsModule::kBoardVoice.controllerSet << "CtrlSet"
                             << "Controller Set"
                             << "CtrlSet" << QSize(565, 300) << "Sheet1" << QList<int>{35, 15, 3};
    QTest::newRow("CtrlSetComLFO")
        << DetailDialogsModule::kNormalVoice.controllerSetLFO << "CtrlSetComLFO"
        << "Controller Set Common LFO"
        << "CtrlSet/ComLFO" << QSize(585, 450) << "CTRL SET" << QList<int>{107, 28, 13};
}

void TestCtrlSetDialogs::formsAsBuilt()
{
    QFETCH(int, id);
    QFETCH(QString, className);
    QFETCH(QString, windowName);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(QString, tab);
    QFETCH(QList<int>, counts);
    std::unique_ptr<CDetailForm> bare;
    if (id == 18)
        bare = std::make_unique<CtrlSet>();
    else
        bare = std::make_unique<CtrlSetComLFO>();
    QCOMPARE(bare->objectName(), className);
    QCOMPARE(bare->widgets().faults, QStringList());
    QCOMPARE(bare->widgets().unregistered, QStringList());

    DetailWindowRig rig(id, false);
    QCOMPARE(rig.window->objectName(), windowName);
    QCOMPARE(rig.window->windowTitle(), caption);
    QCOMPARE(rig.window->minimumSize(), size);
    QCOMPARE(rig.window->maximumSize(), size);
    auto* tabs = rig.form->findChild<QTabWidget*>(QStringLiteral("tabWidget2"));
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), tab);
    QWidget* page = rig.page("tab0");
    const QList<QWidget*> children = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    int buttons = 0, fields = 0, popups = 0;
    for (QWidget* child : children) {
        // The pop-ups are push buttons too.
        buttons += child->metaObject() == &QPushButton::staticMetaObject ? 1 : 0;
        fields += qobject_cast<CTextSlider*>(child) ? 1 : 0;
        popups += qobject_cast<CPopup*>(child) ? 1 : 0;
    }
    QCOMPARE(int(children.size()), counts[0] + counts[1] + counts[2]);
    QCOMPARE((QList<int>{buttons, fields, popups}), counts);
    // No labels, so nothing to look up; none of the frame's signals.
    QVERIFY(rig.form->addressLookupTable.empty());
    rig.bind();
    QVERIFY(!rig.helper()->initialised());
    // The window cannot be resized.
    rig.window->resize(size + QSize(40, 40));
    QCOMPARE(rig.window->size(), size);
}

void TestCtrlSetDialogs::controlsBindOnlyToTheirOwnNames_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<TBindings>("bound");
    QTest::newRow("normal") << DetailDialogsModule::kNormalVoice.controllerSet
                            << controllerSets("4005", 1, 2, 2375, 2);
    TBindings board = controllerSets("4c05", 1, 2, 2375, 2);
    board.insert(boardElementControls());
    QTest::newRow("board") << DetailDialogsModule::kBoardVoice.controllerSet << board;
    QTest::newRow("drum") << DetailDialogsModule::kDrumVoice.controllerSet
                          << controllerSets("4605", 1, 2, 2375, 2);
    TBindings normal = controllerSets("4005", 1, 6, 105, 2);
    normal.insert(lfoControls());
    QTest::newRow("normal, common LFO")
        << DetailDialogsModule::kNormalVoice.controllerSetLFO << normal;
    QTest::newRow("board, common LFO") << DetailDialogsModule::kBoardVoice.controllerSetLFO
                                       << controllerSets("4c05", 1, 2, 105, 2);
    QTest::newRow("drum, common LFO")
        << DetailDialogsModule::kDrumVoice.controllerSetLFO << controllerSets("4605", 1, 6, 105, 2);
}

// A bound control shows as the console's edit state says (tempo sync hides one of the common
// LFO's two speeds).
bool shownByConsole(QWidget* control)
{
    auto* proxy = dynamic_cast<TMemProxy*>(control);
    bool visible = true;
    bool enabled = true;
    return !proxy || !proxy->memAPI()
        || proxy->memAPI()->MAPI_getIndParamEditState(proxy->element, proxy->param,
                                                      proxy->channel, visible, enabled)
               != KtResult::Ok
        || visible;
}

void TestCtrlSetDialogs::controlsBindOnlyToTheirOwnNames()
{
    QFETCH(int, id);
    QFETCH(TBindings, bound);
    DetailWindowRig rig(id, false);
    const QMap<QString, QWidget*> controls = boundControls(rig);
    // The console says once, as it binds, which rewritten names it does not know.
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        if (bound.contains(it.key()))
            continue;
        const QString address = dynamic_cast<TMemProxy*>(it.value())->namedAddress();
        QString rewritten = address;
        if (id >= 13 && id <= 20)
            rewritten.replace("Normal", "Plugin").replace("Nrm", "Plg");
        else if (id >= 21)
            rewritten.replace("Normal", "Drum").replace("Nrm", "Drm");
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Named address \"%1\" names an unknown group "
                                                       "or parameter; that entry is bound to nothing")
                                            .arg(rewritten)));
    }
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    rig.bind();
    rig.window->show();
    int boundCount = 0;
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        const QByteArray expected = bound.value(it.key(), QByteArray("unbound"));
        QVERIFY2(boundTo(it.value()) == expected, qPrintable(it.key()));
        QCOMPARE(it.value()->isHidden(), expected == "unbound" || !shownByConsole(it.value()));
        boundCount += expected == "unbound" ? 0 : 1;
    }
    QCOMPARE(boundCount, int(bound.size()));
    // An unbound pop-up asks the console for no other parameter's texts.
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        if (auto* popup = qobject_cast<CPopup*>(it.value()); popup && !bound.contains(it.key()))
            QCOMPARE(popup->labels(), QStringLiteral("0"));
    }
    // The frame's compare greying does not reach these forms: the value fields keep their
    // colour.
    rig.data().setCompareMode(true);
    for (QWidget* control : controls) {
        if (qobject_cast<CTextSlider*>(control))
            QCOMPARE(control->palette().color(control->foregroundRole()), QColor(0, 255, 255));
    }
    rig.data().setCompareMode(false);
    // Binding wrote nothing.
    QVERIFY(rig.port.messages.isEmpty());
}

void TestCtrlSetDialogs::pushButtonsWriteNothing_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("board") << DetailDialogsModule::kBoardVoice.controllerSet;
    QTest::newRow("normal, common LFO") << DetailDialogsModule::kNormalVoice.controllerSetLFO;
}

void TestCtrlSetDialogs::pushButtonsWriteNothing()
{
    QFETCH(int, id);
    DetailWindowRig rig(id);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    int clicked = 0;
    for (QPushButton* button : rig.page("tab0")->findChildren<QPushButton*>()) {
        if (button->metaObject() != &QPushButton::staticMetaObject || !button->isVisible())
            continue;
        QTest::mouseClick(button, Qt::LeftButton);
        ++clicked;
    }
    QCOMPARE(clicked, id == 18 ? 35 : 106);
    QVERIFY(rig.port.messages.isEmpty());
    // The zero-size button is never seen.
    if (id == 11) {
        QWidget* hidden = rig.member(QStringLiteral("pushButton146"));
        QCOMPARE(hidden->size(), QSize(0, 0));
        QVERIFY(!hidden->isVisible());
    }
}

void TestCtrlSetDialogs::elementFieldEditsItsElementOnly()
{
    DetailWindowRig rig(DetailDialogsModule::kNormalVoice.controllerSetLFO);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    // Element 3's phase offset (44 02 50) and its first LFO destination depth (44 02 51).
    const QByteArray before[4] = {rig.sim.ParameterBytes(0, hex("440050")),
                                  rig.sim.ParameterBytes(0, hex("440150")),
                                  rig.sim.ParameterBytes(0, hex("440250")),
                                  rig.sim.ParameterBytes(0, hex("440350"))};
    auto* phase = rig.member<CTextSlider>(QStringLiteral("cTextSlider126"));
    QTest::keyClick(phase, Qt::Key_Home);
    rig.port.messages.clear();
    QTest::mouseClick(phase, Qt::LeftButton, {}, QPoint(phase->width() / 2, 2));
    QCOMPARE(rig.port.messages, QList<QByteArray>{hex("f043107f0044025001f7")});
    QCOMPARE(rig.sim.ParameterBytes(0, hex("440250")), hex("01"));
    QCOMPARE(rig.sim.ParameterBytes(0, hex("440050")), before[0]);
    QCOMPARE(rig.sim.ParameterBytes(0, hex("440150")), before[1]);
    QCOMPARE(rig.sim.ParameterBytes(0, hex("440350")), before[3]);
    // Only element 3's field shows the change.
    QCOMPARE(phase->value(), 1);
    for (int other : {124, 125, 127})
        QCOMPARE(rig.member<CTextSlider>(QStringLiteral("cTextSlider%1").arg(other))->value(),
                 int(uchar(before[other - 124].at(0))));

    rig.port.messages.clear();
    auto* depth = rig.member<CTextSlider>(QStringLiteral("cTextSlider132"));
    QTest::keyClick(depth, Qt::Key_End);
    QCOMPARE(rig.port.messages.size(), 1);
    QVERIFY(rig.port.messages[0].startsWith(hex("f043107f00440251")));
}

void TestCtrlSetDialogs::boundPopupsShowTheConsolesTexts()
{
    DetailWindowRig rig(DetailDialogsModule::kNormalVoice.controllerSetLFO);
    IMemAPI* console = rig.api();
    // The destination of set 1 (40 05 01) and the common LFO's wave (40 06 01).
    for (const char* name : {"cPullDownMenu106", "cPullDownMenu117"}) {
        auto* popup = rig.member<CPopup>(QString::fromLatin1(name));
        auto* proxy = static_cast<TMemProxy*>(popup);
        double value = 0, low = 0, high = 0;
        bool ok = false;
        QVERIFY(proxy->getInformation(value, low, high, ok));
        QStringList texts;
        for (int v = int(low); v <= int(high); ++v) {
            QString text;
            console->MAPI_getDisplayStringForValue(proxy->channel, 0, &text, nullptr, v, 0,
                                                   proxy->element, proxy->param);
            texts << text;
        }
        QVERIFY(texts.size() > 1);
        QCOMPARE(popup->labels(), texts.join(QLatin1Char(';')));
        QCOMPARE(popup->buttonText(), texts.at(int(value - low)));
    }
}

QTEST_MAIN(TestCtrlSetDialogs)
#include "tst_ctrlsetdialogs.moc"
