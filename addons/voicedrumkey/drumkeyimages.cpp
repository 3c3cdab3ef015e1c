#include "drumkeyimages.h"

#include "drumkeyimagetable.h"
#include "embedimage.h"

CDrumKeyImages::CDrumKeyImages()
{
    for (const NS_Pictures::TEmbedImage* record = NS_Pictures::drumKeyImages(); record->data;
         ++record) {
        // A broken record is left out (a null image stores nothing).
        setImage(QString::fromLatin1(record->name), NS_Pictures::decodeEmbedImage(*record));
    }
}
