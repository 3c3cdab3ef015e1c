#pragma once
// The voice edit add-on's pictures, as the build draws them, in an image registry that joins
// the default registry for the life of the object (the add-on's own image factory stands in
// here until it exists).

#include "imageregistry.h"
#include "voiceditimages.h"

#include <QByteArray>
#include <QImage>

class TVoiceEditPictures : public NS_Utilities::CImageRegistry {
public:
    TVoiceEditPictures()
    {
        for (const NS_Pictures::TEmbedImage* record = NS_Pictures::voiceditImages(); record->data;
             ++record) {
            const QByteArray words = qUncompress(record->data, qsizetype(record->compressed));
            if (words.size() != qsizetype(record->width) * record->height * 4)
                continue;
            setImage(QString::fromLatin1(record->name),
                     QImage(reinterpret_cast<const uchar*>(words.constData()), record->width,
                            record->height, QImage::Format_RGB32)
                         .copy());
        }
        defaultRegistry()->addRegistry(this);
    }
};
