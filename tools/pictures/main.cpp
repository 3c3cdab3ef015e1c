// Draws every picture of the table and writes each in the form its taker needs:
//   <generated>/embedimagerecord.h       the embedded image record
//   <generated>/<table>.h, .cpp          an add-on's embedded image records (voiceditimages,
//                                        dialogsimages)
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

const char* const kRecordHeader = R"(#pragma once
// Written by tools/pictures; edit the program, not this file.

namespace NS_Pictures {

// One embedded picture. data holds the pixels as qUncompress reads them: a 32-bit big-endian
// length, then the zlib stream of width x height 32-bit ARGB words, row by row. alpha: the
// words carry straight (not premultiplied) alpha; otherwise the pictures are opaque.
struct TEmbedImage {
    int width;
    int height;
    int depth;
    const unsigned char* data;
    unsigned long compressed;
    int numColors;
    const unsigned int* colorTable;
    bool alpha;
    const char* name;
};

} // namespace NS_Pictures
)";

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
};

QByteArray tableHeader(const EmbeddedTable& table)
{
    return QByteArray("#pragma once\n"
                      "// Written by tools/pictures from its table of pictures; edit the table, not this file.\n\n"
                      "#include \"embedimagerecord.h\"\n\nnamespace NS_Pictures {\n\n// The ")
        + table.owner + " add-on's pictures in lookup order, ended by a record whose data is null.\n"
        + "const TEmbedImage* " + table.function + "();\n\n} // namespace NS_Pictures\n";
}

QByteArray embeddedSource(const EmbeddedTable& table,
                          const QList<QPair<const PictureEntry*, QByteArray>>& records)
{
    QByteArray out = QByteArray("// Written by tools/pictures from its table of pictures; edit the table, not this file.\n"
                                "#include \"") + table.file + ".h\"\n\nnamespace NS_Pictures {\nnamespace {\n\n";
    for (qsizetype i = 0; i < records.size(); ++i) {
        out += "const unsigned char image_" + QByteArray::number(i) + "[] = {";
        const QByteArray& data = records[i].second;
        for (qsizetype b = 0; b < data.size(); ++b) {
            if (b % 20 == 0)
                out += "\n   ";
            out += " 0x" + QByteArray::number(uchar(data[b]), 16).rightJustified(2, '0') + ",";
        }
        out += "\n};\n\n";
    }
    out += "const TEmbedImage kImages[] = {\n";
    for (qsizetype i = 0; i < records.size(); ++i) {
        const PictureEntry& entry = *records[i].first;
        out += "    {" + QByteArray::number(entry.width) + ", " + QByteArray::number(entry.height) +
               ", 32, image_" + QByteArray::number(i) + ", " + QByteArray::number(records[i].second.size()) +
               "ul, 0, nullptr, " + (entry.alpha ? "true" : "false") + ", \"" + entry.name + "\"},\n";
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

    bool ok = writeIfChanged(generated + QStringLiteral("/embedimagerecord.h"), kRecordHeader);
    for (const EmbeddedTable& table : kEmbeddedTables) {
        const QString pngFolder = generated + QLatin1Char('/') + QLatin1String(table.pngFolder);
        if (!QDir().mkpath(pngFolder)) {
            std::fprintf(stderr, "kt_pictures: cannot make the output folders\n");
            return 1;
        }
        QList<QPair<const PictureEntry*, QByteArray>> records;
        for (const PictureEntry& entry : pictures()) {
            if (entry.consumer != table.consumer)
                continue;
            const QImage image = drawPicture(entry);
            records.append({&entry, qCompress(pixelWords(image))});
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
