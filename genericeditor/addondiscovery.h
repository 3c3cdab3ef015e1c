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

// Qt keeps the first registration of a type's name for the life of the process. The add-ons put
// Qt's enums into property values, so without this the first add-on loaded would register them
// with its own copy of the type's description; once the host unloads the plug-in that copy is
// gone, and the next load of the plug-in in the same process reads it and crashes. Registered
// here first with the descriptions that Qt's own libraries hold, which stay. Each add-on load
// calls it first; again is harmless.
void registerQtEnumsWithQtsDescriptions();

// Loading and unloading a library for the shell. QLibrary objects of one file share one load:
// a second object's load() adds nothing, and its unload() unloads the library for every holder.
// Several main components hold the same add-on libraries, so the shell counts its loads of each
// file and unloads a file only when its last holder lets go.
bool loadLibrary(QLibrary& library);
void unloadLibrary(QLibrary& library);

} // namespace NS_Shell
