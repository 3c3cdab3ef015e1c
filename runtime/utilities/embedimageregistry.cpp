/*
 * Looks a name up among the images already kept, then in the compiled-in table, whose decoded
 * picture is stored for later requests.
 */
#include "embedimageregistry.h"

namespace NS_Pictures {

QImage CEmbedImageRegistry::data(const QString& name)
{
    QImage image = CImageRegistry::data(name);
    if (!image.isNull() || name.isNull())
        return image;
    const QByteArray wanted = name.toUtf8();
    for (const TEmbedImage* record = m_table; record->data; ++record) {
        if (wanted == record->name) {
            // A broken record stores nothing and answers a null image.
            setImage(name, decodeEmbedImage(*record));
            // With nothing stored, a broken record is decoded again at each request.
            return CImageRegistry::data(name);
        }
    }
    return image;
}

void CEmbedImageRegistry::install(CEmbedImageRegistry*& installed, const TEmbedImage* table)
{
    if (installed)
        return;
    installed = new CEmbedImageRegistry(table);
    NS_Utilities::CImageRegistry::defaultRegistry()->addRegistry(installed);
}

void CEmbedImageRegistry::remove(CEmbedImageRegistry*& installed)
{
    // The base destructor takes the object out of the default registry, so no separate call is
    // needed.
    delete installed;
    installed = nullptr;
}

} // namespace NS_Pictures
