#include "imageregistry.h"

namespace NS_Utilities {

CImageRegistry::~CImageRegistry()
{
    if (this != defaultRegistry())
        defaultRegistry()->removeRegistry(this);
}

CImageRegistry* CImageRegistry::defaultRegistry()
{
    // Never destroyed: libraries' registries may leave it during the process's exit.
    static CImageRegistry* registry = new CImageRegistry;
    return registry;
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
