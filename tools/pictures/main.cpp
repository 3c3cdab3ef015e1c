// Draws every picture of the table and writes each in the form its taker needs:
//   <generated>/<table>.h, .cpp          an add-on's embedded image records (voiceditimages,
//                                        dialogsimages), of the record type the utilities
//                                        library declares (embedimage.h)
//   <generated>/<folder>/<name>          the same pictures as PNG files, for people to look at
//   <module folder>/<name>               PNG files that the bundle carries
// Usage: kt_pictures <generated folder> <module folder>
// Files whose content is unchanged are left untouched, so that a rerun rebuilds nothing.

#include "painting.h"
#include "picturetable.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QString>

#include <cstdio>

using namespace NS_Pictures;

namespace {

bool writeIfChanged(const QString& path, const QByteArray& content)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    existing.close();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        std::fprintf(stderr, "kt_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Rows of 32-bit pixel words, as the records hold them: width x height x 4 bytes.
QByteArray pixelWords(const QImage& image)
{
    QByteArray words;
    words.reserve(qsizetype(image.width()) * image.height() * 4);
    for (int y = 0; y < image.height(); ++y)
        words.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return words;
}

// One record's pixels as the table stores them: compressed rows and, for 8-bit records, the
// colour table.
struct RecordPixels {
    QByteArray compressed;
    QList<QRgb> colours; // empty for 32-bit records; else 256 opaque entries
};

// An 8-bit record: one colour index per pixel, each row padded to a multiple of 4 bytes, and
// the picture's own colours padded to 256 entries with opaque black. False when the picture
// has more than 256 colours.
bool indexedPixels(const QImage& image, RecordPixels& out)
{
    QList<QRgb> colours;
    QHash<QRgb, int> indexOf;
    const int stride = (image.width() + 3) / 4 * 4;
    QByteArray bytes(qsizetype(stride) * image.height(), '\0');
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y) | 0xff000000u;
            auto found = indexOf.constFind(colour);
            if (found == indexOf.constEnd()) {
                if (colours.size() == 256)
                    return false;
                found = indexOf.insert(colour, int(colours.size()));
                colours << colour;
            }
            bytes[qsizetype(y) * stride + x] = char(*found);
        }
    }
    while (colours.size() < 256)
        colours << 0xff000000u;
    out = {qCompress(bytes), colours};
    return true;
}

// One add-on's embedded table: the pictures of its consumer, in table order.
struct EmbeddedTable {
    Consumer consumer;
    const char* file;     // <generated>/<file>.h and .cpp
    const char* function; // NS_Pictures::<function>() answers the records
    const char* owner;    // whose pictures, for the header's comment
    const char* pngFolder;
};

const EmbeddedTable kEmbeddedTables[] = {
    {Consumer::VoiceEditAddOn, "voiceditimages", "voiceditImages", "voice edit", "voicedit"},
    {Consumer::DialogsAddOn, "dialogsimages", "dialogsImages", "dialogs", "dialogs"},
    {Consumer::DrumKeyAddOn, "drumkeyimagetable", "drumKeyImages", "drum key", "voicedrumkey"},
    {Consumer::NormalElementAddOn, "normalelementimagetable", "normalElementImages",
     "normal element", "normal_element"},
    {Consumer::DetailDialogsAddOn, "detaildialogsimagetable", "detailDialogsImages",
     "detail dialogs", "detail_dialogs"},
    {Consumer::VoiceLFOAddOn, "voicelfoimagetable", "voiceLFOImages", "LFO", "voicelfo"},
};

QByteArray tableHeader(const EmbeddedTable& table)
{
    return QByteArray("#pragma once\n"
                      "// Written by tools/pictures from its table of pictures; edit the table, not this file.\n\n"
                      "#include \"embedimage.h\"\n\nnamespace NS_Pictures {\n\n// The ")
        + table.owner + " add-on's pictures in lookup order, ended by a record whose data is null.\n"
        + "const TEmbedImage* " + table.function + "();\n\n} // namespace NS_Pictures\n";
}

QByteArray embeddedSource(const EmbeddedTable& table,
                          const QList<QPair<const PictureEntry*, RecordPixels>>& records)
{
    QByteArray out = QByteArray("// Written by tools/pictures from its table of pictures; edit the table, not this file.\n"
                                "#include \"") + table.file + ".h\"\n\nnamespace NS_Pictures {\nnamespace {\n\n";
    for (qsizetype i = 0; i < records.size(); ++i) {
        out += "const unsigned char image_" + QByteArray::number(i) + "[] = {";
        const QByteArray& data = records[i].second.compressed;
        for (qsizetype b = 0; b < data.size(); ++b) {
            if (b % 20 == 0)
                out += "\n   ";
            out += " 0x" + QByteArray::number(uchar(data[b]), 16).rightJustified(2, '0') + ",";
        }
        out += "\n};\n\n";
        const QList<QRgb>& colours = records[i].second.colours;
        if (colours.isEmpty())
            continue;
        out += "const unsigned int colours_" + QByteArray::number(i) + "[] = {";
        for (qsizetype c = 0; c < colours.size(); ++c) {
            if (c % 8 == 0)
                out += "\n   ";
            out += " 0x" + QByteArray::number(colours[c], 16).rightJustified(8, '0') + "u,";
        }
        out += "\n};\n\n";
    }
    out += "const TEmbedImage kImages[] = {\n";
    for (qsizetype i = 0; i < records.size(); ++i) {
        const PictureEntry& entry = *records[i].first;
        const RecordPixels& pixels = records[i].second;
        const QByteArray index = QByteArray::number(i);
        const QByteArray colourTable = pixels.colours.isEmpty()
            ? QByteArray("0, nullptr")
            : QByteArray::number(pixels.colours.size()) + ", colours_" + index;
        out += "    {" + QByteArray::number(entry.width) + ", " + QByteArray::number(entry.height) +
               ", " + QByteArray::number(pixels.colours.isEmpty() ? 32 : 8) + ", image_" + index +
               ", " + QByteArray::number(pixels.compressed.size()) + "ul, " + colourTable + ", " +
               (entry.alpha ? "true" : "false") + ", \"" + entry.name + "\"},\n";
    }
    out += "    {0, 0, 0, nullptr, 0ul, 0, nullptr, false, nullptr},\n};\n\n} // namespace\n\n"
           "const TEmbedImage* " + QByteArray(table.function) + "() { return kImages; }\n\n} // namespace NS_Pictures\n";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kt_pictures <generated folder> <module folder>\n");
        return 2;
    }
    // Text needs the font machinery of a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString generated = QString::fromLocal8Bit(argv[1]);
    const QString moduleFolder = QString::fromLocal8Bit(argv[2]);
    if (!QDir().mkpath(moduleFolder)) {
        std::fprintf(stderr, "kt_pictures: cannot make the output folders\n");
        return 1;
    }

    bool ok = true;
    for (const EmbeddedTable& table : kEmbeddedTables) {
        const QString pngFolder = generated + QLatin1Char('/') + QLatin1String(table.pngFolder);
        if (!QDir().mkpath(pngFolder)) {
            std::fprintf(stderr, "kt_pictures: cannot make the output folders\n");
            return 1;
        }
        QList<QPair<const PictureEntry*, RecordPixels>> records;
        for (const PictureEntry& entry : pictures()) {
            if (entry.consumer != table.consumer)
                continue;
            const QImage image = drawPicture(entry);
            RecordPixels pixels{qCompress(pixelWords(image)), {}};
            if (entry.depth == 8 && !indexedPixels(image, pixels)) {
                std::fprintf(stderr, "kt_pictures: %s has more than 256 colours\n", entry.name);
                return 1;
            }
            records.append({&entry, pixels});
            ok = writeIfChanged(pngFolder + QLatin1Char('/') + QString::fromUtf8(entry.name),
                                pngBytes(image)) && ok;
        }
        const QString base = generated + QLatin1Char('/') + QLatin1String(table.file);
        ok = writeIfChanged(base + QStringLiteral(".h"), tableHeader(table)) && ok;
        ok = writeIfChanged(base + QStringLiteral(".cpp"), embeddedSource(table, records)) && ok;
    }
    for (const PictureEntry& entry : pictures()) {
        if (entry.consumer == Consumer::ModuleFolder)
            ok = writeIfChanged(moduleFolder + QLatin1Char('/') + QString::fromUtf8(entry.name),
                                pngBytes(drawPicture(entry))) && ok;
    }
    return ok ? 0 : 1;
}
