#pragma once
// Images by name. The default registry answers from its own entries first, then asks every
// registry added to it, in the order they were added. A library adds its own registry when it
// loads (or its add-on starts) and removes it when its add-on ends or at the process's exit (the
// bundle's libraries stay loaded until then); a registry may make its images on first request
// (override data, store with setImage, then answer through the base).

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPixmap>
#include <QString>

namespace NS_Utilities {

class CImageRegistry {
public:
    CImageRegistry() = default;
    // Also leaves the default registry.
    virtual ~CImageRegistry();
    CImageRegistry(const CImageRegistry&) = delete;
    CImageRegistry& operator=(const CImageRegistry&) = delete;

    static CImageRegistry* defaultRegistry();
    // The default registry's image of the name as a pixmap (null when none).
    static QPixmap pixmap(const QString& name);

    // Null image: no such name.
    virtual QImage data(const QString& name);
    // Stores under the name, replacing an earlier image; a null image removes the entry.
    void setImage(const QString& name, const QImage& image);
    // Adding one twice keeps the first place; removing one never added does nothing.
    void addRegistry(CImageRegistry* registry);
    void removeRegistry(CImageRegistry* registry);

private:
    QMutex m_mutex;
    QHash<QString, QImage> m_images;
    QList<CImageRegistry*> m_registries;
};

} // namespace NS_Utilities
