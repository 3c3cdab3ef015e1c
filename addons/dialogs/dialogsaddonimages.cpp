#include "dialogsaddonimages.h"

#include "embedimageregistry.h"
#include "dialogsimages.h"

namespace {
// The library's one registry while it is installed.
NS_Pictures::CEmbedImageRegistry* s_images = nullptr;
} // namespace

void qInitImages_kt5_7_pte21_editor_dialogs_addon()
{
    NS_Pictures::CEmbedImageRegistry::install(s_images, NS_Pictures::dialogsImages());
}

void qCleanupImages_kt5_7_pte21_editor_dialogs_addon()
{
    NS_Pictures::CEmbedImageRegistry::remove(s_images);
}
