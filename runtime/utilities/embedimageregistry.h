#pragma once
// A library's embedded pictures served by name from the default image registry: the registry
// decodes a record on its first request (exact name, letter case included) and keeps the image.
// A library installs one while it is loaded; installing twice keeps one, removing it when none is
// installed does nothing. GUI thread only (library load and unload, add-on initialisation).

#include "embedimage.h"
#include "imageregistry.h"

namespace NS_Pictures {

class CEmbedImageRegistry : public NS_Utilities::CImageRegistry {
public:
    // table: the records, ended by one whose data is null.
    explicit CEmbedImageRegistry(const TEmbedImage* table) : m_table(table) {}

    QImage data(const QString& name) override;

    // Installs a registry of the table into the default registry unless `installed` holds one.
    static void install(CEmbedImageRegistry*& installed, const TEmbedImage* table);
    // Removes and deletes the installed registry (it leaves the default registry as it goes).
    static void remove(CEmbedImageRegistry*& installed);

private:
    const TEmbedImage* m_table;
};

} // namespace NS_Pictures
