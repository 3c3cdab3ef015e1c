// The entry point the shell's add-on scan looks for.

#include "VoiceLibrary_addon.h"

extern "C" Q_DECL_EXPORT IGenericEditorPluginInterface* kt5_7_pte_factory()
{
    return new VoiceLibraryAddOn;
}
