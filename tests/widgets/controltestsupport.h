#pragma once
// What the tests of the controls share: the velocity shift as the parameter of a bound control
// with the message that writes it, an editor window that takes the focus a control hands over,
// and strips of frames of one colour each.

#include "genericeditorplugin.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace NS_ControlTests {

// "00kNormalAudition/kNrmAudVeloShift" in server channel 40: element 0x40, channel 7, param 3,
// range 0 to 127, shown as the value less 64.
inline const QString kVeloShift = QStringLiteral("00kNormalAudition/kNrmAudVeloShift");
constexpr int kServerChannel = 40;
constexpr short kElement = 0x40, kChannel = 0x07, kParam = 0x03;

// The parameter change message of the velocity shift.
inline QByteArray veloShiftMessage(int value)
{
    QByteArray message = QByteArray::fromHex("f043107f00400703");
    message.append(char(value)).append(char(0xF7));
    return message;
}

class TEditorWindow : public QWidget, public IEditorExtensions {
public:
    HRESULT ppd_save(QVariant*) override { return 0; }
    HRESULT ppd_load(const QVariant*) override { return 0; }
    HRESULT EX_postInitialize(IMemAPI*) override { return 0; }
    HRESULT EX_module(IGenericEditorPluginInterface**) override { return 0; }
};

// Frames of width x frameHeight stacked top to bottom, each filled with its colour.
inline QPixmap colouredStrip(const QList<QColor>& colours, int width, int frameHeight)
{
    QPixmap strip(width, frameHeight * int(colours.size()));
    QPainter painter(&strip);
    for (int i = 0; i < colours.size(); ++i)
        painter.fillRect(0, i * frameHeight, width, frameHeight, colours.at(i));
    return strip;
}

} // namespace NS_ControlTests
