// The section frames, titles and captions the page backgrounds draw, against the window as it is
// built: every shown control lies inside its own section's frame and no frame, title or caption
// cuts into a control.

#include "appserver.h"
#include "keyboard.h"
#include "panellayout.h"
#include "voiceeditextensions.h"
#include "voiceeditrows.h"

#include <QFrame>
#include <QTest>

#include <memory>

using namespace NS_Pictures;

namespace {

struct ShownControl {
    QString name;
    QRect rect;
};

QString describe(const QRect& r)
{
    return QStringLiteral("%1, %2, %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The row a widget was built from. Some control classes keep no object name, so the window's
// member lookup is asked.
QString rowNameOf(const VoiceEdit& window, const QWidget* widget)
{
    for (const NS_Forms::TFormRow& row : NS_VoiceEditForm::rows())
        if (window.member<QWidget>(row.name) == widget)
            return row.name;
    return {};
}

// What the page shows on its frame: the frame's visible children (a button group counts as one
// control, with its radio buttons), the keyboard among them, named "CKeyboard".
QList<ShownControl> shownControls(const VoiceEdit& window, const QFrame& frame)
{
    QList<ShownControl> shown;
    for (QWidget* child : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisibleTo(&frame))
            continue;
        const QString name = qobject_cast<CKeyboard*>(child) ? QStringLiteral("CKeyboard")
                                                             : rowNameOf(window, child);
        shown.append({name.isEmpty() ? child->objectName() : name, child->geometry()});
    }
    return shown;
}

} // namespace

class TestVoiceEditPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void panelNamesControlsOfItsPage_data();
    void panelNamesControlsOfItsPage();
    void controlsLieInTheirOwnSection_data() { panelNamesControlsOfItsPage_data(); }
    void controlsLieInTheirOwnSection();
    void framesTitlesAndCaptionsLeaveControlsFree_data() { panelNamesControlsOfItsPage_data(); }
    void framesTitlesAndCaptionsLeaveControlsFree();
    void framesFollowTheRows();

private:
    std::unique_ptr<VoiceEditIEditorExtensions> m_window;
    QList<ShownControl> shownOn(const PanelLayout& layout);
};

QList<ShownControl> TestVoiceEditPanel::shownOn(const PanelLayout& layout)
{
    if (!m_window)
        m_window = std::make_unique<VoiceEditIEditorExtensions>(nullptr, nullptr);
    const auto* frame = m_window->member<QFrame>(QString::fromLatin1(layout.frame));
    return frame ? shownControls(*m_window, *frame) : QList<ShownControl>();
}

void TestVoiceEditPanel::panelNamesControlsOfItsPage_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(panelLayouts().size()); ++i)
        QTest::newRow(panelLayouts()[i].background) << i;
}

void TestVoiceEditPanel::panelNamesControlsOfItsPage()
{
    QFETCH(int, index);
    const PanelLayout& layout = panelLayouts()[index];
    const PanelDrawing drawing = panelDrawing(layout, NS_VoiceEditForm::rows());
    QCOMPARE(drawing.unknownControls, QStringList());
    // One frame per section: none is empty.
    QCOMPARE(drawing.frames.size(), qsizetype(layout.groups.size()));
    QCOMPARE(drawing.captions.size(), qsizetype(layout.captions.size()));
}

// Every shown control lies wholly inside one frame, the frame of the section that names it (the
// keyboard inside the well), and touches no other frame.
void TestVoiceEditPanel::controlsLieInTheirOwnSection()
{
    QFETCH(int, index);
    const PanelLayout& layout = panelLayouts()[index];
    const PanelDrawing drawing = panelDrawing(layout, NS_VoiceEditForm::rows());
    const QList<ShownControl> shown = shownOn(layout);
    QVERIFY(shown.size() > 20);
    int keyboards = 0;
    for (const ShownControl& control : shown) {
        int owner = -1;
        for (int g = 0; g < int(layout.groups.size()); ++g) {
            const PanelGroup& group = layout.groups[g];
            const bool named = std::any_of(group.controls.begin(), group.controls.end(),
                                           [&](const char* n) { return control.name == QLatin1String(n); });
            if (named || (group.region.isValid() && control.name == QLatin1String("CKeyboard")))
                owner = g;
        }
        QVERIFY2(owner >= 0, qPrintable(control.name + QStringLiteral(" belongs to no section")));
        keyboards += control.name == QLatin1String("CKeyboard");
        for (int f = 0; f < drawing.frames.size(); ++f) {
            const QRect& frame = drawing.frames[f].rect;
            if (f == owner)
                QVERIFY2(frame.contains(control.rect),
                         qPrintable(QStringLiteral("%1 at %2 sticks out of its frame %3")
                                        .arg(control.name, describe(control.rect), describe(frame))));
            else
                QVERIFY2(!frame.intersects(control.rect),
                         qPrintable(QStringLiteral("the frame %1 of \"%2\" cuts %3 at %4")
                                        .arg(describe(frame), drawing.frames[f].title, control.name,
                                             describe(control.rect))));
        }
    }
    // The window's on-screen keyboard, once it has one, sits in the well.
    QVERIFY(keyboards <= 1);
}

void TestVoiceEditPanel::framesTitlesAndCaptionsLeaveControlsFree()
{
    QFETCH(int, index);
    const PanelLayout& layout = panelLayouts()[index];
    const PanelDrawing drawing = panelDrawing(layout, NS_VoiceEditForm::rows());
    const QList<ShownControl> shown = shownOn(layout);
    const QRect page(QPoint(0, 0), NS_VoiceEditForm::kWindowSize);
    // The header band with the page's title stays above every frame.
    const QRect header(0, 0, page.width(), 13);

    for (int f = 0; f < drawing.frames.size(); ++f) {
        const PanelFrame& frame = drawing.frames[f];
        QVERIFY2(page.contains(frame.rect), qPrintable(describe(frame.rect)));
        QVERIFY(!header.intersects(frame.rect));
        if (!frame.title.isEmpty()) {
            QVERIFY(!header.intersects(frame.titleBand()));
            for (const ShownControl& control : shown)
                QVERIFY2(!frame.titleBand().intersects(control.rect),
                         qPrintable(frame.title + QStringLiteral(" covers ") + control.name));
        }
        for (int other = 0; other < drawing.frames.size(); ++other) {
            if (other == f)
                continue;
            QVERIFY2(!frame.rect.intersects(drawing.frames[other].rect),
                     qPrintable(QStringLiteral("\"%1\" %2 overlaps \"%3\" %4")
                                    .arg(frame.title, describe(frame.rect), drawing.frames[other].title,
                                         describe(drawing.frames[other].rect))));
            if (!frame.title.isEmpty())
                QVERIFY2(!frame.titleBand().intersects(drawing.frames[other].rect),
                         qPrintable(frame.title + QStringLiteral(" runs into ") + drawing.frames[other].title));
        }
    }
    for (int c = 0; c < drawing.captions.size(); ++c) {
        const PanelText& caption = drawing.captions[c];
        QVERIFY2(std::any_of(drawing.frames.begin(), drawing.frames.end(),
                             [&](const PanelFrame& frame) { return frame.rect.contains(caption.rect); }),
                 qPrintable(caption.text + QStringLiteral(" lies outside the frames")));
        for (const ShownControl& control : shown)
            QVERIFY2(!caption.rect.intersects(control.rect),
                     qPrintable(QStringLiteral("caption %1 %2 covers %3 %4")
                                    .arg(caption.text, describe(caption.rect), control.name,
                                         describe(control.rect))));
        for (int other = c + 1; other < drawing.captions.size(); ++other)
            QVERIFY2(!caption.rect.intersects(drawing.captions[other].rect),
                     qPrintable(caption.text + QStringLiteral(" overlaps ") + drawing.captions[other].text));
    }
}

// The frames come from the rows' geometry: a section's frame is the box around its controls and
// their captions with the section's margin, the title's room above.
void TestVoiceEditPanel::framesFollowTheRows()
{
    const PanelLayout* normal = panelLayoutOf("quarn_QRN-ZT_NomalTop.png");
    const PanelLayout* drum = panelLayoutOf("quarn_QRN-ZT_DrumlTop.png");
    QVERIFY(normal && drum && panelLayoutOf("quarn_QRN-ZT_PluginTop.png"));
    const auto rows = NS_VoiceEditForm::rows();

    // Radio buttons are placed through their button group: 118, 233 plus 35, 0.
    QCOMPARE(controlRect(rows, QStringLiteral("el2_efB_btnNormal"), QStringLiteral("frame0")),
             QRect(153, 233, 35, 13));
    QCOMPARE(controlRect(rows, QStringLiteral("AmpAttNormal"), QStringLiteral("frame1")), QRect());

    const PanelDrawing drawing = panelDrawing(*normal, rows);
    const auto frameTitled = [&](const QString& title) {
        for (const PanelFrame& frame : drawing.frames)
            if (frame.title == title)
                return frame.rect;
        return QRect();
    };
    // Pitch bend: knobs 26 x 26 at 390, 64 and 437, 64, captions 44 wide below them (x 381 to
    // 471, down to y 98); margin 5, the title's 10 above.
    QCOMPARE(frameTitled(QStringLiteral("PITCH BEND")), QRect(376, 54, 101, 50));
    // Equaliser: knobs 27 x 29 from 227, 327 to 374, 326; captions below them from x 226 to 400,
    // down to y 364.
    QCOMPARE(frameTitled(QStringLiteral("EQUALIZER")), QRect(221, 316, 185, 54));
    // The keyboard's well: 520 x 33 at 8, 375 with a margin of 2.
    QCOMPARE(drawing.frames.last().rect, QRect(6, 373, 524, 37));
    QVERIFY(drawing.frames.last().isWell);
}

QTEST_MAIN(TestVoiceEditPanel)
#include "tst_voiceeditpanel.moc"
