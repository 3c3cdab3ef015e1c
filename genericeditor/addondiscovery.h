#pragma once
// Finding the add-on libraries of the plug-in's bundle and loading them. Every file below the
// bundle folder whose name ends in the platform's shared-library suffix is opened; a library
// whose factory ("kt5_7_pte_factory") hands out an add-on stays loaded and becomes a
// descriptor, any other is unloaded again. The shell's log (shelllog.h) tells each add-on
// loaded (info), each library that fails to load or whose factory makes nothing (warning) and
// each library without the factory (debug: the bundle's own libraries are such).

#include <QList>

#include <functional>

class QLibrary;
class QString;
struct TAddOnDescriptor;

namespace NS_Shell {

// Loads the add-ons below the folder that holds the plug-in's module folder, appending them to
// `addOns` in discovery order.
void discoverAddOns(QList<TAddOnDescriptor*>& addOns);

// Loads the add-ons below `folderPath`: every file at any depth, in name order with case ignored
// within each folder, a sub-folder's files where its entry stands, symbolic links neither listed
// nor followed.
void loadAddOnsBelow(const QString& folderPath, QList<TAddOnDescriptor*>& addOns);

// Loads one library and asks its factory for an add-on; null (and the library unloaded) when it
// does not load, has no factory or the factory makes nothing.
TAddOnDescriptor* loadAddOn(const QString& libraryPath);

// Qt keeps every registered type for the life of the process, pointing at the type's
// description in the library that registered it first (our libraries register Qt's enums and
// their own when they put them into property values). Before a library of ours is unloaded its
// types are forgotten; otherwise the plug-in loaded again in the same process would read a
// description in unmapped memory and crash. Forgets every type whose description lies in a
// library for which `going` (the library's canonical file path) answers true. GUI thread.
void forgetMetaTypesOf(const std::function<bool(const QString& library)>& going);
// The plug-in's last component is gone: forgets the types of every library in the shell
// library's folder (the bundle's libraries), before the host unloads them.
void forgetMetaTypesOfThePlugIn();

// Loading and unloading a library for the shell. QLibrary objects of one file share one load:
// a second object's load() adds nothing, and its unload() unloads the library for every holder.
// Several main components hold the same add-on libraries, so the shell counts its loads of each
// file and unloads a file only when its last holder lets go.
// An add-on's library goes with its last hold (`isAddOn`): its types are forgotten first. Any
// other library the scan opened (the shell's own, which stay loaded) keeps them.
bool loadLibrary(QLibrary& library);
void unloadLibrary(QLibrary& library, bool isAddOn = false);

} // namespace NS_Shell
