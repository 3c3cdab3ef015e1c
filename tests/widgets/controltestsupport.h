#pragma once
// What the tests of the controls share: the velocity shift as the parameter of a bound control
// with the message that writes it and a thread that writes it, an editor window that takes the focus a control hands over,
// strips of frames of one colour each with the colour a control shows at its centre, and (in the
// screenshot tests) saving a screenshot.

#include "genericeditorplugin.h"
#include "imemapi.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <thread>

namespace NS_ControlTests {

// "00kNormalAudition/kNrmAudVeloShift" in server channel 40: element 0x40, channel 7, param 3,
// range 0 to 127, shown as the value less 64. The note shift beside it is param 2.
inline const QString kVeloShift = QStringLiteral("00kNormalAudition/kNrmAudVeloShift");
constexpr int kServerChannel = 40;
constexpr short kElement = 0x40, kChannel = 0x07, kParam = 0x03, kNoteShiftParam = 0x02;

// The parameter change message of a parameter of element 0x40, channel 7.
inline QByteArray auditionMessage(int param, int value)
{
    QByteArray message = QByteArray::fromHex("f043107f004007");
    message.append(char(param)).append(char(value)).append(char(0xF7));
    return message;
}

// The parameter change message of the velocity shift.
inline QByteArray veloShiftMessage(int value) { return auditionMessage(kParam, value); }

// Writes the velocity shift over and over on a thread of its own (values 0x30 to 0x3F, each
// write alerting the bound controls' observer on that thread) until stopped.
class TVeloShiftWriter {
public:
    explicit TVeloShiftWriter(IMemAPI* api)
        : m_thread([this, api] {
              for (int i = 0; !m_stop.load(); ++i) {
                  api->MAPI_setIndParam(kElement, kParam, kChannel, 0x30 + (i & 15), ~0u,
                                        IMemAPI::ePostNothing);
                  ++m_written;
              }
          })
    {
    }
    ~TVeloShiftWriter() { stop(); }

    // Stops once at least minimum writes were made; answers how many there were.
    int stopAfter(int minimum)
    {
        while (m_written.load() < minimum)
            std::this_thread::yield();
        stop();
        return m_written.load();
    }

private:
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_written{0};
    std::thread m_thread;
};

class TEditorWindow : public QWidget, public IEditorExtensions {
public:
    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }
    HRESULT EX_postInitialize(IMemAPI*) override { return 0; }
    HRESULT EX_module(IGenericEditorPluginInterface**) override { return 0; }
};

// Frames of the given size stacked top to bottom, each filled with its colour by row; further
// columns are the same rows a little bluer, so that a column can be told apart.
inline QPixmap colouredStrip(const QSize& frame, const QList<QColor>& rows, int columns = 1)
{
    QPixmap strip(frame.width() * columns, frame.height() * int(rows.size()));
    QPainter painter(&strip);
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows.size(); ++row) {
            QColor colour = rows.at(row);
            if (column > 0)
                colour = QColor(colour.red(), colour.green(),
                                std::min(255, colour.blue() + 40 * column));
            painter.fillRect(QRect(QPoint(column * frame.width(), row * frame.height()), frame),
                             colour);
        }
    }
    return strip;
}

inline QColor centreColour(const QPixmap& picture)
{
    if (picture.isNull())
        return {};
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// What the widget shows at its centre, as a person would see it.
inline QColor shownColour(QWidget* widget) { return centreColour(widget->grab()); }

#ifdef KT_SCREENSHOT_DIR
// Saves the picture as <name>.png in the screenshot folder, enlarged scale times pixel for pixel
// so that small pictures can be judged. Answers whether it was saved.
inline bool saveScreenshot(const QPixmap& picture, const char* name, int scale = 1)
{
    const QString file = QStringLiteral(KT_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name));
    const QPixmap saved = scale == 1 ? picture : picture.scaled(picture.size() * scale);
    if (QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)) && saved.save(file))
        return true;
    qWarning("could not save %s", qPrintable(file));
    return false;
}
#endif

} // namespace NS_ControlTests
