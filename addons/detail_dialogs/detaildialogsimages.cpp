/*
 * Both functions pass the same file-level pointer to the registry class, so installing and
 * removing act on one and the same picture registry.
 */
#include "detaildialogsimages.h"

#include "detaildialogsimagetable.h"
#include "embedimageregistry.h"

namespace {
// The library's one registry while it is installed.
NS_Pictures::CEmbedImageRegistry* s_images = nullptr;
} // namespace

void qInitImages_kt5_7_pte21_editor_detail_dialogs_addon()
{
    NS_Pictures::CEmbedImageRegistry::install(s_images, NS_Pictures::detailDialogsImages());
}

void qCleanupImages_kt5_7_pte21_editor_detail_dialogs_addon()
{
    NS_Pictures::CEmbedImageRegistry::remove(s_images);
}
