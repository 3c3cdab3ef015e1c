#pragma once
// Finding the add-on libraries of the plug-in's bundle and loading them. Every file below the
// bundle folder whose name ends in the platform's shared-library suffix is opened; a library
// whose factory ("kt5_7_pte_factory") hands out an add-on stays loaded and becomes a
// descriptor, any other is unloaded again. The shell's log (shelllog.h) tells each add-on
// loaded (info), each library that fails to load or whose factory makes nothing (warning) and
// each library without the factory (debug: the bundle's own libraries are such).

#include <QList>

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

// Loading and unloading a library for the shell. QLibrary objects of one file share one load:
// a second object's load() adds nothing, and its unload() unloads the library for every holder.
// Several main components hold the same add-on libraries, so the shell counts its loads of each
// file and unloads a file only when its last holder lets go.
// The bundle's libraries are linked to stay mapped once loaded (Qt's type registry and objects
// may still point into them), so an unload of one of them only lowers the loader's count.
bool loadLibrary(QLibrary& library);
void unloadLibrary(QLibrary& library);

} // namespace NS_Shell
