// Draws every picture of the table and writes each in the form its taker needs:
//   <generated>/voiceditimages.h, .cpp   the voice edit add-on's embedded image records
//   <generated>/voicedit/<name>          the same pictures as PNG files, for people to look at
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

const char* const kHeader = R"(#pragma once
// Written by tools/pictures from its table of pictures; edit the table, not this file.

namespace NS_Pictures {

// One embedded picture. data holds the pixels as qUncompress reads them: a 32-bit big-endian
// length, then the zlib stream of width x height 32-bit ARGB words, row by row.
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

// The voice edit add-on's pictures in lookup order, ended by a record whose data is null.
const TEmbedImage* voiceditImages();

} // namespace NS_Pictures
)";

QByteArray embeddedSource(const QList<QPair<const PictureEntry*, QByteArray>>& records)
{
    QByteArray out = "// Written by tools/pictures from its table of pictures; edit the table, not this file.\n"
                     "#include \"voiceditimages.h\"\n\nnamespace NS_Pictures {\nnamespace {\n\n";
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
               "ul, 0, nullptr, false, \"" + entry.name + "\"},\n";
    }
    out += "    {0, 0, 0, nullptr, 0ul, 0, nullptr, false, nullptr},\n};\n\n} // namespace\n\n"
           "const TEmbedImage* voiceditImages() { return kImages; }\n\n} // namespace NS_Pictures\n";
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
    const QString pngFolder = generated + QStringLiteral("/voicedit");
    if (!QDir().mkpath(pngFolder) || !QDir().mkpath(moduleFolder)) {
        std::fprintf(stderr, "kt_pictures: cannot make the output folders\n");
        return 1;
    }

    bool ok = true;
    QList<QPair<const PictureEntry*, QByteArray>> records;
    for (const PictureEntry& entry : pictures()) {
        const QImage image = drawPicture(entry);
        const QString name = QString::fromUtf8(entry.name);
        switch (entry.consumer) {
        case Consumer::VoiceEditAddOn:
            records.append({&entry, qCompress(pixelWords(image))});
            ok = writeIfChanged(pngFolder + QLatin1Char('/') + name, pngBytes(image)) && ok;
            break;
        case Consumer::ModuleFolder:
            ok = writeIfChanged(moduleFolder + QLatin1Char('/') + name, pngBytes(image)) && ok;
            break;
        }
    }
    ok = writeIfChanged(generated + QStringLiteral("/voiceditimages.h"), kHeader) && ok;
    ok = writeIfChanged(generated + QStringLiteral("/voiceditimages.cpp"), embeddedSource(records)) && ok;
    return ok ? 0 : 1;
}
