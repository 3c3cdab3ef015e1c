/*
 * Installs the add-on's embedded pictures as an image registry and removes that registry again,
 * both functions working on the one pointer s_images.
 */
#include "normalelementimages.h"

#include "embedimageregistry.h"
#include "normalelementimagetable.h"

namespace {
// The library's one registry while it is installed.
NS_Pictures::CEmbedImageRegistry* s_images = nullptr;
} // namespace

void qInitImages_kt5_7_pte21_editor_normal_element_addon()
{
    NS_Pictures::CEmbedImageRegistry::install(s_images, NS_Pictures::normalElementImages());
}

void qCleanupImages_kt5_7_pte21_editor_normal_element_addon()
{
    NS_Pictures::CEmbedImageRegistry::remove(s_images);
}
