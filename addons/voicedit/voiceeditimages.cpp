#include "voiceeditimages.h"

#include "voiceditimages.h"

#include <QByteArray>

CVoiceEditImages::CVoiceEditImages()
{
    for (const NS_Pictures::TEmbedImage* record = NS_Pictures::voiceditImages(); record->data;
         ++record) {
        const QByteArray words = qUncompress(record->data, qsizetype(record->compressed));
        // A record whose pixels do not fill its size is left out rather than read past its end.
        if (words.size() != qsizetype(record->width) * record->height * 4)
            continue;
        setImage(QString::fromLatin1(record->name),
                 QImage(reinterpret_cast<const uchar*>(words.constData()), record->width,
                        record->height, QImage::Format_RGB32)
                     .copy());
    }
}
