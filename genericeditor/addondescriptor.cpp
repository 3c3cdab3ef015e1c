#include "addondescriptor.h"

#include "addondiscovery.h"
#include "genericeditorplugin.h"

#include <QLibrary>

TAddOnDescriptor::TAddOnDescriptor(const QDir& folder, QLibrary* library,
                                   IGenericEditorPluginInterface* addOn)
    : library(library), addOn(addOn), folder(folder)
{
}

TAddOnDescriptor::~TAddOnDescriptor()
{
    if (IGenericEditorPluginInterface* object = addOn) {
        addOn = nullptr;
        object->Release();
    }
    if (QLibrary* loaded = library) {
        library = nullptr;
        // QLibrary's destructor leaves the library loaded; the library goes with the shell's
        // last hold on it.
        NS_Shell::unloadLibrary(*loaded);
        delete loaded;
    }
}
