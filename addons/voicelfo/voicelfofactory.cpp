// The entry point the shell's add-on scan looks for, and the add-on's pictures for as long as
// the library is loaded.

#include "lfoaddon.h"
#include "voicelfoimages.h"

namespace {
struct TLibraryImages {
    TLibraryImages() { qInitImages_kt5_7_pte21_editor_voicelfo_addon(); }
    ~TLibraryImages() { qCleanupImages_kt5_7_pte21_editor_voicelfo_addon(); }
} s_libraryImages;
} // namespace

extern "C" Q_DECL_EXPORT IGenericEditorPluginInterface* kt5_7_pte_factory()
{
    return new LFOAddOn;
}
