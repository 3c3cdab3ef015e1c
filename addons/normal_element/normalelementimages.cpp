#include "normalelementimages.h"

#include "embedimage.h"
#include "normalelementimagetable.h"

namespace {
// The library's one registry while it is installed. Installing and removing happen on the GUI
// thread (library load and unload, the add-on's initialisation).
CNormalElementImages* s_images = nullptr;
} // namespace

QImage CNormalElementImages::data(const QString& name)
{
    QImage image = CImageRegistry::data(name);
    if (!image.isNull() || name.isNull())
        return image;
    const QByteArray wanted = name.toUtf8();
    for (const NS_Pictures::TEmbedImage* record = NS_Pictures::normalElementImages();
         record->data; ++record) {
        if (wanted == record->name) {
            // A broken record stores nothing and answers a null image.
            setImage(name, NS_Pictures::decodeEmbedImage(*record));
            return CImageRegistry::data(name);
        }
    }
    return image;
}

void qInitImages_kt5_7_pte21_editor_normal_element_addon()
{
    if (s_images)
        return;
    s_images = new CNormalElementImages;
    NS_Utilities::CImageRegistry::defaultRegistry()->addRegistry(s_images);
}

void qCleanupImages_kt5_7_pte21_editor_normal_element_addon()
{
    if (!s_images)
        return;
    // The registry leaves the default registry as it is destroyed.
    delete s_images;
    s_images = nullptr;
}
