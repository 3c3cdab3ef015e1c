#pragma once
// One loaded add-on library as the shell keeps it: the add-on's module identity (learnt from
// its editor descriptions at the first menu building), the library, the add-on's interface
// (one reference, owned) and the folder that holds the library.

#include <QDir>
#include <QUuid>

class IGenericEditorPluginInterface;
class QLibrary;

struct TAddOnDescriptor {
    TAddOnDescriptor(const QDir& folder, QLibrary* library, IGenericEditorPluginInterface* addOn);
    // Releases the add-on, then unloads its library. GP_terminate is never called.
    ~TAddOnDescriptor();
    TAddOnDescriptor(const TAddOnDescriptor&) = delete;
    TAddOnDescriptor& operator=(const TAddOnDescriptor&) = delete;

    QUuid module;
    QLibrary* library = nullptr;
    IGenericEditorPluginInterface* addOn = nullptr;
    QDir folder;
};
