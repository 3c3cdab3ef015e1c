// A picture of the value label and the text slider, bound to the console, in their states
// (enabled, label focused, slider focused, disabled), enlarged three times, written to
// <build>/screenshots/valuefields.png for people to look at.

#include "appserver.h"
#include "consolerig.h"
#include "controltestsupport.h"
#include "labeldisplay.h"
#include "textslider.h"
#include "textsliderforms.h"

#include <QPainter>
#include <QTest>

namespace {

using NS_ControlTests::kVeloShift;

// One row: a caption label, a value label with a strip image and the forms' focus colour, and
// a text slider with the forms' settings, on the editor's black panel.
struct Row {
    QWidget window;
    CLabelDisplay* caption = new CLabelDisplay(&window, "caption");
    CLabelDisplay* value = new CLabelDisplay(&window, "value");
    CTextSlider* slider = new CTextSlider(&window, "field", 0);

    Row(IMemAPI* api, const QString& state)
    {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, QColor(0, 255, 255));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0, 128, 128));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(10);
        window.setFont(font);

        caption->setGeometry(4, 4, 70, 14);
        caption->setText(state);
        // The value label on a two-frame strip: a framed field, and its disabled frame.
        QPixmap strip(50, 28);
        strip.fill(Qt::black);
        {
            QPainter painter(&strip);
            painter.setPen(QColor(0, 160, 160));
            painter.drawRect(0, 0, 49, 13);
            painter.setPen(QColor(70, 70, 80));
            painter.drawRect(0, 14, 49, 13);
        }
        caption->setGreyOnDisable(true);
        value->setInverseColorOnFocus(true);
        value->setGreyOnDisable(true);
        value->setFocusColor(QColor(155, 255, 255));
        value->setGeometry(80, 4, 50, 14);
        value->setcombinedImage(strip);
        value->setnSubImages(2);
        value->setText(QStringLiteral("12.5dB"));

        slider->setGeometry(140, 4, 33, 14);
        setUpAsTheFormsDo(slider);
        slider->setNamedAddress(kVeloShift);
        window.resize(180, 22);
        window.show();
        api->MAPI_assignServer(&window, 40);
    }
};

} // namespace

class TestValueFieldScreenshot : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void states()
    {
        ConsoleRig rig;
        const QStringList states{QStringLiteral("enabled"), QStringLiteral("label focused"),
                                 QStringLiteral("slider focused"), QStringLiteral("disabled")};
        QList<QImage> rows;
        for (const QString& state : states) {
            Row row(rig.api(), state);
            QVERIFY(QTest::qWaitForWindowActive(&row.window));
            if (QWidget* focused = row.window.focusWidget())
                focused->clearFocus();
            if (state == QLatin1String("label focused")) {
                row.value->setFocus();
                QVERIFY(row.value->hasFocus());
            } else if (state == QLatin1String("slider focused")) {
                row.slider->setFocus();
                QVERIFY(row.slider->hasFocus());
                QTest::keyClick(row.slider, Qt::Key_Up);
            } else if (state == QLatin1String("disabled")) {
                row.caption->setEnabled(false);
                row.value->setEnabled(false);
                row.slider->setEnabled(false);
            }
            rows.append(row.window.grab().toImage());
        }
        const int scale = 3;
        QImage sheet(180 * scale, 22 * scale * int(rows.size()), QImage::Format_RGB32);
        sheet.fill(Qt::darkGray);
        {
            QPainter painter(&sheet);
            for (int i = 0; i < rows.size(); ++i)
                painter.drawImage(QRect(0, 22 * scale * i, 180 * scale, 22 * scale - 2),
                                  rows.at(i));
        }
        QVERIFY(NS_ControlTests::saveScreenshot(QPixmap::fromImage(sheet), "valuefields"));
    }
};

QTEST_MAIN(TestValueFieldScreenshot)
#include "tst_valuefieldscreenshot.moc"
