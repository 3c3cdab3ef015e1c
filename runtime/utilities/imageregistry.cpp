#include "imageregistry.h"

namespace NS_Utilities {

CImageRegistry::~CImageRegistry()
{
    CImageRegistry* const fallback = defaultRegistry();
    if (fallback && this != fallback)
        fallback->removeRegistry(this);
}

CImageRegistry* CImageRegistry::defaultRegistry()
{
    // Freed at the process's exit, and only when no registry is left in it, since libraries'
    // registries may still leave it then: the bundle's libraries stay loaded until the exit,
    // whatever the host unloads (they are linked to stay mapped), and one that registers images
    // ends before this library, on which it depends. A registry still in it keeps it for the
    // rest of the exit.
    struct Holder {
        CImageRegistry* registry = new CImageRegistry;
        ~Holder()
        {
            bool empty;
            {
                QMutexLocker lock(&registry->m_mutex);
                empty = registry->m_registries.isEmpty();
            }
            if (empty) {
                delete registry;
                registry = nullptr;
            }
        }
    };
    static Holder holder;
    return holder.registry;
}

QPixmap CImageRegistry::pixmap(const QString& name)
{
    const QImage image = defaultRegistry()->data(name);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QImage CImageRegistry::data(const QString& name)
{
    if (name.isNull())
        return QImage();
    QList<CImageRegistry*> registries;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_images.constFind(name);
        if (it != m_images.cend())
            return *it;
        registries = m_registries;
    }
    for (CImageRegistry* registry : registries) {
        const QImage image = registry->data(name);
        if (!image.isNull())
            return image;
    }
    return QImage();
}

void CImageRegistry::setImage(const QString& name, const QImage& image)
{
    QMutexLocker lock(&m_mutex);
    if (image.isNull())
        m_images.remove(name);
    else
        m_images.insert(name, image);
}

void CImageRegistry::addRegistry(CImageRegistry* registry)
{
    QMutexLocker lock(&m_mutex);
    if (registry && registry != this && !m_registries.contains(registry))
        m_registries.append(registry);
}

void CImageRegistry::removeRegistry(CImageRegistry* registry)
{
    QMutexLocker lock(&m_mutex);
    m_registries.removeAll(registry);
}

} // namespace NS_Utilities
