// The entry point the shell's add-on scan looks for, and the add-on's pictures for as long as
// the library is loaded.

#include "detaildialogsaddon.h"
#include "detaildialogsimages.h"

namespace {
struct TLibraryImages {
    TLibraryImages() { qInitImages_kt5_7_pte21_editor_detail_dialogs_addon(); }
    ~TLibraryImages() { qCleanupImages_kt5_7_pte21_editor_detail_dialogs_addon(); }
} s_libraryImages;
} // namespace

extern "C" Q_DECL_EXPORT IGenericEditorPluginInterface* kt5_7_pte_factory()
{
    return new DetailDialogsAddOn;
}
