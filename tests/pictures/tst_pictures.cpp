// The pictures the build draws: the voice edit add-on's embedded records (names, order, sizes,
// frame layouts, the record form the add-on's image factory decodes), the bundle's PNG files, and
// every strip of the picture table against what its frames mean to the controls.

#include "picturetable.h"
#include "voiceditimages.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QString>
#include <QTest>

using NS_Pictures::TEmbedImage;

namespace {

struct ExpectedPicture {
    const char* name;
    int width;
    int height;
    int frames;
    int frameHeight;
};

// Names, sizes and frame layouts the voice edit window relies on, in lookup order.
const ExpectedPicture kExpected[] = {
    {"quarn_knob1states.png", 26, 754, 29, 26},
    {"quarn_knob3states.png", 27, 841, 29, 29},
    {"quarn_QRN_CTRLSET.png", 32, 156, 3, 52},
    {"quarn_QRN_CTRLSETLFO.png", 32, 156, 3, 52},
    {"quarn_QRN_DETAIL.png", 40, 33, 3, 11},
    {"quarn_QRN_EF1.png", 35, 39, 3, 13},
    {"quarn_QRN_EF2.png", 35, 39, 3, 13},
    {"quarn_rack_QRN_EF1.png", 35, 39, 3, 13},
    {"quarn_rack_QRN_EF2.png", 35, 39, 3, 13},
    {"quarn_QRN_Ins1LED.png", 10, 30, 3, 10},
    {"quarn_QRN_Ins2LED.png", 10, 30, 3, 10},
    {"quarn_QRN_THRU.png", 35, 39, 3, 13},
    {"quarn_QRN_OFF.png", 22, 33, 3, 11},
    {"quarn_EL1Link.png", 33, 34, 3, 11},
    {"quarn_EL2Link.png", 33, 34, 3, 11},
    {"quarn_EL3Link.png", 33, 34, 3, 11},
    {"quarn_EL4Link.png", 33, 34, 3, 11},
    {"quarn_QRN_InsConnectDrum.png", 40, 255, 3, 85},
    {"quarn_QRN_InsConnectNorm.png", 33, 258, 3, 86},
    {"quarn_VoiceCategories.png", 32, 544, 17, 32},
    {"quarn_keybd.png", 520, 33, 1, 33},
    {"quarn_QRN_KEY.png", 32, 156, 3, 52},
    {"quarn_QRN_InsConnectPlugin.png", 33, 172, 2, 86},
    {"quarn_QRN_NativeParam.png", 73, 39, 3, 13},
    {"quarn_QRN-ZT_DrumlTop.png", 653, 416, 1, 416},
    {"quarn_QRN-ZT_NomalTop.png", 653, 416, 1, 416},
    {"quarn_QRN-ZT_PluginTop.png", 653, 416, 1, 416},
};
constexpr int kExpectedCount = int(std::size(kExpected));

int recordCount()
{
    int count = 0;
    for (const TEmbedImage* record = NS_Pictures::voiceditImages(); record->data; ++record)
        ++count;
    return count;
}

// The record's pixels as the add-on's factory builds them: a deep copy over the uncompressed words.
QImage decode(const TEmbedImage& record)
{
    const QByteArray words = qUncompress(record.data, qsizetype(record.compressed));
    if (words.size() != qsizetype(record.width) * record.height * 4)
        return {};
    return QImage(reinterpret_cast<const uchar*>(words.constData()), record.width, record.height,
                  QImage::Format_RGB32)
        .copy();
}

QImage frameOf(const QImage& strip, int frame, int frameHeight)
{
    return strip.copy(0, frame * frameHeight, strip.width(), frameHeight);
}

// The PNG the picture program wrote for a table entry (the same pixels as its embedded record).
QImage drawnPicture(const NS_Pictures::PictureEntry& entry)
{
    using NS_Pictures::Consumer;
    const char* folder = entry.consumer == Consumer::VoiceEditAddOn   ? "/voicedit/"
                       : entry.consumer == Consumer::DialogsAddOn     ? "/dialogs/"
                       : entry.consumer == Consumer::DrumKeyAddOn     ? "/voicedrumkey/"
                       : entry.consumer == Consumer::NormalElementAddOn ? "/normal_element/"
                       : entry.consumer == Consumer::VoiceLFOAddOn    ? "/voicelfo/"
                                                                        : nullptr;
    const QString path = folder ? QStringLiteral(KT_PICTURES_DIR) + QLatin1String(folder)
                                : QStringLiteral(KT_MODULE_DIR "/");
    return QImage(path + QString::fromUtf8(entry.name)).convertToFormat(QImage::Format_ARGB32);
}

// How lit a frame looks: the panel's cyan, weighted by how strong it is.
double glow(const QImage& frame)
{
    double sum = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor colour = QColor::fromRgba(frame.pixel(x, y));
            const int hue = colour.hsvHue();
            if (hue >= 170 && hue <= 200)
                sum += colour.hsvSaturationF() * colour.valueF() * colour.alphaF();
        }
    return sum;
}

// The value names of a display list of the installed definition set ("[Category]" and the like:
// lines "n=code,text"), in value order.
QStringList definitionList(const QByteArray& list)
{
    QFile file(QStringLiteral(KT_INSTALLATION_ROOT "/KPEDITOR/KT5_7/VEKT5_7.tpm"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    QStringList names;
    bool inList = false;
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            if (inList)
                break;
            inList = line == '[' + list + ']';
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        bool isValue = false;
        const int value = line.left(equals).toInt(&isValue);
        if (inList && isValue && value == names.size())
            names << QString::fromLatin1(line.mid(line.indexOf(',') + 1));
    }
    return names;
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void recordHasTheLayoutTheWindowUses_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < kExpectedCount; ++i)
            QTest::newRow(kExpected[i].name) << i;
    }

    void recordHasTheLayoutTheWindowUses()
    {
        QFETCH(int, index);
        QVERIFY(index < recordCount());
        const ExpectedPicture& expected = kExpected[index];
        const TEmbedImage& record = NS_Pictures::voiceditImages()[index];
        QCOMPARE(QByteArray(record.name), QByteArray(expected.name));
        QCOMPARE(record.width, expected.width);
        QCOMPARE(record.height, expected.height);
        QCOMPARE(record.depth, 32);
        QCOMPARE(record.numColors, 0);
        QVERIFY(record.colorTable == nullptr);
        QCOMPARE(record.alpha, false);
        QCOMPARE(expected.height / expected.frames, expected.frameHeight);

        // The leading word is the big-endian length qUncompress checks against.
        QVERIFY(record.compressed > 4);
        const quint32 length = quint32(record.data[0]) << 24 | quint32(record.data[1]) << 16 |
                               quint32(record.data[2]) << 8 | quint32(record.data[3]);
        QCOMPARE(length, quint32(expected.width * expected.height * 4));
        const QImage image = decode(record);
        QVERIFY2(!image.isNull(), "the data does not uncompress to width x height x 4 bytes");

        // No alpha channel: every pixel word is opaque.
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(qAlpha(row[x]) == 255, qPrintable(QStringLiteral("transparent at %1, %2").arg(x).arg(y)));
        }

        // A drawn strip: the frame index a control picks is visible in every step.
        for (int frame = 1; frame < expected.frames; ++frame)
            QVERIFY2(frameOf(image, frame, expected.frameHeight) != frameOf(image, frame - 1, expected.frameHeight),
                     qPrintable(QStringLiteral("frames %1 and %2 are the same").arg(frame - 1).arg(frame)));
        // Not a blank: a frame holds more than one colour.
        const QImage first = frameOf(image, 0, expected.frameHeight);
        QSet<QRgb> colours;
        for (int y = 0; y < first.height() && colours.size() < 3; ++y)
            for (int x = 0; x < first.width(); ++x)
                colours.insert(first.pixel(x, y));
        QVERIFY(colours.size() >= 3);

        // The PNG beside the records shows the same pixels.
        const QImage png(QStringLiteral(KT_PICTURES_DIR "/voicedit/") + QString::fromUtf8(expected.name));
        QVERIFY(!png.isNull());
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32), image);
    }

    void tableHoldsNoOtherPictures()
    {
        QCOMPARE(recordCount(), kExpectedCount);
        const TEmbedImage& end = NS_Pictures::voiceditImages()[kExpectedCount];
        QVERIFY(end.data == nullptr);
        QVERIFY(end.name == nullptr);
    }

    // Every strip of the table as its controls use it. A two-state strip (buttons, lamps) is cut
    // with row 0 for on and row 1 for off: its first frame must be the lit one. A strip chosen by
    // a parameter's value shows value n in frame n: its frames name the values of the definition
    // set's display list, in order.
    void stripShowsWhatItsFramesMean_data()
    {
        QTest::addColumn<int>("index");
        const auto table = NS_Pictures::pictures();
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i].frames > 1)
                QTest::addRow("%s %d", table[i].name, int(table[i].consumer)) << int(i);
        }
    }

    void stripShowsWhatItsFramesMean()
    {
        QFETCH(int, index);
        using NS_Pictures::Kind;
        const NS_Pictures::PictureEntry& entry = NS_Pictures::pictures()[size_t(index)];
        const QImage strip = drawnPicture(entry);
        QVERIFY2(!strip.isNull(), entry.name);
        const int frameHeight = entry.height / entry.frames;
        switch (entry.kind) {
        case Kind::Button:
        case Kind::Lamp: {
            const double lit = glow(frameOf(strip, 0, frameHeight));
            const double off = glow(frameOf(strip, 1, frameHeight));
            QVERIFY2(lit > 2 * off + 1, qPrintable(QStringLiteral("on frame %1, off frame %2").arg(lit).arg(off)));
            if (entry.frames > 2)
                QVERIFY(frameOf(strip, 2, frameHeight) != frameOf(strip, 0, frameHeight));
            break;
        }
        case Kind::Routing:
        case Kind::Category: {
            const QStringList names = QString::fromUtf8(entry.label).split(QLatin1Char(';'));
            QCOMPARE(names.size(), entry.frames);
            const QStringList list = definitionList(entry.kind == Kind::Category ? "Category" : "InsConnect");
            QVERIFY(list.size() >= entry.frames);
            QCOMPARE(names, list.mid(0, entry.frames));
            break;
        }
        case Kind::Knob: {
            // The value arc grows with the frame.
            const double first = glow(frameOf(strip, 0, frameHeight));
            const double last = glow(frameOf(strip, entry.frames - 1, frameHeight));
            QVERIFY2(last > first, qPrintable(QStringLiteral("%1 then %2").arg(first).arg(last)));
            break;
        }
        default:
            QFAIL("a kind of picture without a meaning for its frames");
        }
    }

    void knobTurnsFromMinimumToMaximum()
    {
        // The value arc grows with the frame: the lit (cyan) pixels of the last frame outnumber
        // those of the first by far.
        const QImage strip = decode(NS_Pictures::voiceditImages()[0]);
        auto cyanPixels = [](const QImage& frame) {
            int count = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                    const QRgb pixel = frame.pixel(x, y);
                    count += qRed(pixel) < 80 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
                }
            return count;
        };
        const int first = cyanPixels(frameOf(strip, 0, 26));
        const int last = cyanPixels(frameOf(strip, 28, 26));
        QVERIFY2(last > first + 40, qPrintable(QStringLiteral("%1 then %2").arg(first).arg(last)));
    }

    void moduleFolderCarriesTheIcons()
    {
        const QImage on(QStringLiteral(KT_MODULE_DIR "/image_on.png"));
        const QImage off(QStringLiteral(KT_MODULE_DIR "/image_off.png"));
        QCOMPARE(on.size(), QSize(64, 64));
        QCOMPARE(off.size(), QSize(64, 64));
        QVERIFY(on.convertToFormat(QImage::Format_RGB32) != off.convertToFormat(QImage::Format_RGB32));
    }
};

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
