#include "voiceeditimages.h"

#include "embedimage.h"
#include "voiceditimages.h"

CVoiceEditImages::CVoiceEditImages()
{
    for (const NS_Pictures::TEmbedImage* record = NS_Pictures::voiceditImages(); record->data;
         ++record) {
        // A broken record is left out (a null image stores nothing).
        setImage(QString::fromLatin1(record->name), NS_Pictures::decodeEmbedImage(*record));
    }
}
