// The section frames, titles and captions of the drum key editor's background against the
// window as it is built and bound: the panel names only controls of the form, every shown
// control of a section lies inside its frame, and no title or caption cuts into a control.

#include "appserver.h"
#include "drumkeypanel.h"
#include "drumkeyrig.h"
#include "drumkeyrows.h"
#include "envelopeedit.h"
#include "eqedit.h"
#include "filteredit.h"
#include "keyboard.h"

#include <QTest>

using namespace NS_Pictures;

namespace {

struct ShownControl {
    QString name;
    QRect rect;
};

// What the window shows over its background: the frame's visible controls by their rows'
// names, the graphs and the keyboard (the frame fills the window, so the rectangles agree).
QList<ShownControl> shownControls(DrumKeyRig& bound)
{
    QList<ShownControl> shown;
    QWidget* frame = bound.member("frame");
    const auto& byName = bound.window.formWidgets().byName;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        if (it.value()->parentWidget() == frame && it.value()->isVisibleTo(&bound.window))
            shown.append({it.key(), it.value()->geometry()});
    }
    for (QWidget* own : {static_cast<QWidget*>(bound.window.filterGraph),
                         static_cast<QWidget*>(bound.window.eqGraph),
                         static_cast<QWidget*>(bound.window.ampEGGraph),
                         static_cast<QWidget*>(bound.window.findChild<CKeyboard*>())})
        shown.append({own->objectName().isEmpty() ? QStringLiteral("keyboard") : own->objectName(),
                      own->geometry()});
    return shown;
}

} // namespace

class TestDrumKeyPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void panelNamesControlsOfTheForm();
    void controlsLieInTheirOwnSection();
    void titlesAndCaptionsLeaveControlsFree();
};

void TestDrumKeyPanel::panelNamesControlsOfTheForm()
{
    const PanelDrawing drawing = drumKeyPanelDrawing();
    QCOMPARE(drawing.unknownControls, QStringList());
    QCOMPARE(drawing.frames.size(), qsizetype(12));
    const QRect window(QPoint(0, 0), NS_DrumKeyForm::kWindowSize);
    for (const PanelFrame& frame : drawing.frames)
        QVERIFY2(window.contains(frame.rect), qPrintable(frame.title));
}

void TestDrumKeyPanel::controlsLieInTheirOwnSection()
{
    DrumKeyRig bound;
    const PanelLayout& layout = drumKeyPanelLayout();
    const PanelDrawing drawing = drumKeyPanelDrawing();
    const QList<ShownControl> shown = shownControls(bound);
    for (qsizetype g = 0; g < qsizetype(layout.groups.size()); ++g) {
        for (const char* name : layout.groups[size_t(g)].controls) {
            for (const ShownControl& control : shown) {
                if (control.name == QLatin1String(name))
                    QVERIFY2(drawing.frames.at(g).rect.contains(control.rect), name);
            }
        }
    }
}

void TestDrumKeyPanel::titlesAndCaptionsLeaveControlsFree()
{
    DrumKeyRig bound;
    const PanelDrawing drawing = drumKeyPanelDrawing();
    QStringList cut;
    for (const ShownControl& control : shownControls(bound)) {
        for (const PanelFrame& frame : drawing.frames) {
            if (!frame.title.isEmpty() && frame.titleBand().intersects(control.rect))
                cut << frame.title + QLatin1String(" over ") + control.name;
        }
        for (const PanelText& caption : drawing.captions) {
            if (caption.rect.intersects(control.rect))
                cut << caption.text + QLatin1String(" over ") + control.name;
        }
    }
    QCOMPARE(cut, QStringList());
}

QTEST_MAIN(TestDrumKeyPanel)
#include "tst_drumkeypanel.moc"
