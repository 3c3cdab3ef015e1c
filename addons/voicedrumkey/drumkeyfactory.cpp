// The entry point the shell's add-on scan looks for.

#include "drumkeyaddon.h"

extern "C" Q_DECL_EXPORT IGenericEditorPluginInterface* kt5_7_pte_factory()
{
    return new DrumKeyAddOn;
}
