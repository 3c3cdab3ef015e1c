// The section frames, titles and captions of the controller-set backgrounds against the windows
// as they are built: the panels name only controls of their forms, every control of a section
// lies inside its frame, no title or caption cuts into a control or into another text, and the
// source names stand over their button columns (the buttons show no text of their own).

#include "ctrlsetrig.h"
#include "ctrlsetrows.h"
#include "drumctrlsetrows.h"
#include "pluginctrlsetrows.h"
#include "voicelfopanel.h"

#include <QTest>

#include <algorithm>
#include <memory>

using namespace NS_Pictures;

namespace {

// The header band with the window's title.
constexpr int kHeaderHeight = 12;

std::unique_ptr<CCtrlSetForm> makeForm(int id)
{
    if (id == LFOModule::kDrumControlSetEditor)
        return std::make_unique<Drum_CtrlSet>();
    return std::make_unique<Plugin_CtrlSet>();
}

// Every control of the form by row name, in the form's coordinates.
QList<QPair<QString, QRect>> controlRects(const CCtrlSetForm& form)
{
    QList<QPair<QString, QRect>> rects;
    for (auto it = form.formWidgets().byName.cbegin(); it != form.formWidgets().byName.cend(); ++it) {
        if (QLatin1String(it.value()->metaObject()->className()) == QLatin1String("QFrame"))
            continue; // the strips: their buttons stand for them
        const QWidget* widget = it.value();
        rects.append({it.key(), QRect(widget->mapTo(&form, QPoint(0, 0)), widget->size())});
    }
    return rects;
}

} // namespace

class TestCtrlSetPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    void panelFollowsTheForm_data();
    void panelFollowsTheForm();
};

void TestCtrlSetPanel::panelFollowsTheForm_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("drum") << LFOModule::kDrumControlSetEditor
                          << QString::fromLatin1(NS_DrumCtrlSetForm::kBackground)
                          << QStringList{"SOURCE", "DEPTH", "DESTINATION"};
    QTest::newRow("board") << LFOModule::kBoardControlSetEditor
                           << QString::fromLatin1(NS_PluginCtrlSetForm::kBackground)
                           << QStringList{"SOURCE", "DEPTH", "DESTINATION", "BOARD ELEMENT"};
}

void TestCtrlSetPanel::panelFollowsTheForm()
{
    QFETCH(int, id);
    QFETCH(QString, background);
    QFETCH(QStringList, titles);
    TLFOPictures pictures;
    const std::unique_ptr<CCtrlSetForm> form = makeForm(id);
    const PanelDrawing drawing = voiceLFOPanelDrawing(background.toLatin1().constData());
    QCOMPARE(drawing.unknownControls, QStringList());
    QStringList shownTitles;
    for (const PanelFrame& frame : drawing.frames) {
        shownTitles << frame.title;
        QVERIFY2(form->rect().contains(frame.rect), qPrintable(frame.title));
        QVERIFY2(frame.titleBand().top() >= kHeaderHeight, qPrintable(frame.title));
        for (const PanelFrame& other : drawing.frames)
            QVERIFY2(&other == &frame || !other.rect.intersects(frame.rect),
                     qPrintable(frame.title + QLatin1String(" and ") + other.title));
    }
    QCOMPARE(shownTitles, titles);

    // Each control inside the frame of its section, clear of every title and caption.
    const QList<QPair<QString, QRect>> controls = controlRects(*form);
    QStringList cut;
    for (const auto& [name, rect] : controls) {
        int frames = 0;
        for (const PanelFrame& frame : drawing.frames) {
            frames += frame.rect.contains(rect) ? 1 : 0;
            if (frame.titleBand().intersects(rect))
                cut << frame.title + QLatin1String(" over ") + name;
        }
        QVERIFY2(frames == 1, qPrintable(name));
        for (const PanelText& caption : drawing.captions)
            if (caption.rect.intersects(rect))
                cut << caption.text + QLatin1String(" over ") + name;
    }
    // Titles and captions stand apart from each other.
    for (const PanelText& caption : drawing.captions) {
        for (const PanelFrame& frame : drawing.frames)
            if (frame.titleBand().intersects(caption.rect))
                cut << frame.title + QLatin1String(" over ") + caption.text;
        for (const PanelText& other : drawing.captions)
            if (&other != &caption && other.rect.intersects(caption.rect))
                cut << other.text + QLatin1String(" over ") + caption.text;
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));

    // The source names over set 1's buttons, left to right.
    int column = 0;
    for (const NS_CtrlSetForm::TSourceButton& source : NS_CtrlSetForm::kSourceButtons) {
        const QString button = NS_CtrlSetForm::sourceButtonName(source.kind, 1);
        QWidget* widget = form->member(button);
        const QRect rect(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
        const auto over = std::find_if(drawing.captions.cbegin(), drawing.captions.cend(),
                                       [&](const PanelText& caption) { return caption.control == button; });
        QVERIFY2(over != drawing.captions.cend(), qPrintable(button));
        QCOMPARE(over->text, QString::fromLatin1(source.kind));
        QCOMPARE(over->rect.left(), rect.left());
        QCOMPARE(over->rect.right(), rect.right());
        QVERIFY(over->rect.bottom() < rect.top());
        ++column;
    }
    QCOMPARE(column, 10);
}

QTEST_MAIN(TestCtrlSetPanel)
#include "tst_ctrlsetpanel.moc"
