// The entry point the shell's add-on scan looks for.

#include "voiceeditaddon.h"

extern "C" Q_DECL_EXPORT IGenericEditorPluginInterface* kt5_7_pte_factory()
{
    return new VoiceEditAddOn;
}
