#pragma once
// What the tests of the grid pop-up and the pull-down menu label share: two parameters of the
// installed definition set, the value-list texts without entries, and strip images.

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QTest>

namespace ListControlCases {

// 40 70 1D, values 0 to 4.
inline const QString kKeyMode = QStringLiteral("00kNormalCommonExtra/kNrmComARPKeyMode");
// 40 70 41, values 0x34 to 0x4C.
inline const QString kEqLowGain = QStringLiteral("00kNormalCommonExtra/kNrmComEQLowGain");
constexpr int kServerChannel = 40;
constexpr short kElement = 0x40, kChannel = 0x70;
constexpr short kKeyModeParam = 0x1D, kEqLowGainParam = 0x41;

// Columns "list" and "sorted": texts that hold no entry.
inline void addEmptyListRows()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("sorted");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("separator alone") << ";" << false;
    QTest::newRow("separators, sorted") << ";;;" << true;
}

// Frames of distinct colours stacked from the top; height / frames pixels each.
inline QPixmap strip(int width, int height, int frames)
{
    QPixmap image(width, height);
    image.fill(Qt::black);
    QPainter painter(&image);
    const int frame = frames > 0 ? height / frames : height;
    for (int i = 0; i < frames && frame > 0; ++i)
        painter.fillRect(0, i * frame, width, frame, QColor::fromHsv(i * 60, 255, 255));
    return image;
}

} // namespace ListControlCases
