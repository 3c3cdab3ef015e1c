/*
 * Finds add-on libraries below the plug-in bundle and turns each one that yields an add-on object
 * into a descriptor. Discovery derives the search root, the folder scan filters file names, and
 * each remaining path is loaded, asked for its factory and wrapped. A file that fails is logged
 * and skipped, so the scan goes on. Loads and unloads share one mutex-guarded count per file name,
 * so each successful loadLibrary needs one matching unloadLibrary.
 */
#include "addondiscovery.h"

#include "addondescriptor.h"
#include "corefoundation.h"
#include "genericeditorplugin.h"
#include "hostservices.h"
#include "shelllog.h"
#include "utilities.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

#include <memory>

namespace {

// The shell's loads of each library file that are not unloaded yet.
QMutex s_loadsMutex;
QHash<QString, int> s_loads;

} // namespace

namespace NS_Shell {

bool loadLibrary(QLibrary& library)
{
    // Loading runs the library's static initialisers, so it happens before the mutex is taken; a
    // failed load leaves the count untouched.
    if (!library.load())
        return false;
    QMutexLocker lock(&s_loadsMutex);
    ++s_loads[library.fileName()];
    return true;
}

void unloadLibrary(QLibrary& library)
{
    QMutexLocker lock(&s_loadsMutex);
    const auto loads = s_loads.find(library.fileName());
    if (loads != s_loads.end()) {
        // With two loads counted, the first call drops the value to 1 and returns here; the second
        // reaches 0, erases the entry and goes on to unload.
        if (--loads.value() > 0)
            return;
        s_loads.erase(loads);
    }
    library.unload();
}

void discoverAddOns(QList<TAddOnDescriptor*>& addOns)
{
    const QString moduleFolder = CompIHXServices::moduleLocation();
    if (moduleFolder.isEmpty()) {
        qCWarning(lcShell) << "the plug-in's bundle has no resources folder: no add-ons loaded";
        return;
    }
    QDir bundleFolder(moduleFolder);
    if (!bundleFolder.cdUp())
        return;
    loadAddOnsBelow(bundleFolder.absolutePath(), addOns);
}

// Appends to the list without clearing it; the descriptors are heap objects that pass to the
// caller.
void loadAddOnsBelow(const QString& folderPath, QList<TAddOnDescriptor*>& addOns)
{
    QDir folder(folderPath);
    QStringList files;
    NS_Utilities::enumDirectory(folder, files, true);
    const QLatin1String suffix(KtPlatform::kSharedLibrarySuffix);
    for (const QString& path : std::as_const(files)) {
        if (!path.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        if (TAddOnDescriptor* descriptor = loadAddOn(path))
            addOns.append(descriptor);
    }
}

TAddOnDescriptor* loadAddOn(const QString& libraryPath)
{
    auto library = std::make_unique<QLibrary>(libraryPath);
    if (!loadLibrary(*library)) {
        qCWarning(lcShell).noquote()
            << "skipped" << libraryPath << "- it does not load:" << library->errorString();
        return nullptr;
    }
    const auto factory = reinterpret_cast<TAddOnFactory>(library->resolve(kAddOnFactorySymbol));
    IGenericEditorPluginInterface* addOn = factory ? factory() : nullptr;
    if (!addOn) {
        // The bundle's own libraries (the shell and what it links) come this way on every
        // start: a library without the factory is no add-on, and only worth a debug line.
        if (!factory)
            qCDebug(lcShell).noquote()
                << "skipped" << libraryPath << "- not an add-on: it exports no" << kAddOnFactorySymbol;
        else
            qCWarning(lcShell).noquote()
                << "skipped" << libraryPath << "- its" << kAddOnFactorySymbol << "made no add-on";
        // Needed before the early return, because destroying the QLibrary neither unloads the file
        // nor lowers its count.
        unloadLibrary(*library);
        return nullptr;
    }
    qCInfo(lcShell).noquote() << "add-on loaded from" << libraryPath;
    return new TAddOnDescriptor(QFileInfo(libraryPath).absoluteDir(), library.release(), addOn);
}

} // namespace NS_Shell
