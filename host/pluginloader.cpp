/*
 * Ties a plug-in's shell library to the platform's plug-in factory for the lifetime of one loader
 * object. The constructor only registers the path, the first create() makes the platform load the
 * library, and unload() asks the library itself before it is dropped. The loader keeps no loaded
 * flag: loaded() asks the platform each time, and create() and unload() decide by its answer.
 */
#include "pluginloader.h"

#include "corefoundation.h"
#include "hostthreadcall.h"

#include <cstdio>
#include <filesystem>

namespace KtHost {

namespace {

// The text takes 36 characters and a terminator, 37 of the 40 bytes.
std::string typeText(const CFUUIDBytes& type)
{
    char text[40];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  type.byte0, type.byte1, type.byte2, type.byte3, type.byte4, type.byte5,
                  type.byte6, type.byte7, type.byte8, type.byte9, type.byte10, type.byte11,
                  type.byte12, type.byte13, type.byte14, type.byte15);
    return text;
}

void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

} // namespace

std::string resultText(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

CPlugInLoader::CPlugInLoader(const std::string& bundleFolder)
    : m_libraryPath((std::filesystem::path(bundleFolder) / "Contents" / "lib" / kShellLibraryName)
                        .lexically_normal()
                        .string())
{
    KtPlatform::registerPlugInFactory(kHostPlugInFactory, QString::fromStdString(m_libraryPath),
                                      QString::fromLatin1(kHXFactoryFunctionName));
}

CPlugInLoader::~CPlugInLoader()
{
    KtPlatform::unregisterPlugInFactory(kHostPlugInFactory);
}

IUnknown* CPlugInLoader::create(const CFUUIDBytes& type, std::string* error)
{
    std::error_code ignored;
    // Checked first so that a missing file gets its own message; the error_code overload answers
    // false instead of throwing when the path cannot be examined.
    if (!std::filesystem::is_regular_file(m_libraryPath, ignored)) {
        setError(error, "plug-in library not found: " + m_libraryPath);
        return nullptr;
    }
    CFUUIDRef factory = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kHostPlugInFactory);
    CFUUIDRef typeId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, type);
    auto* object = static_cast<IUnknown*>(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, typeId));
    // The Create calls gave one reference to each identifier, released here on success and failure
    // alike.
    CFRelease(typeId);
    CFRelease(factory);
    if (object)
        return object;
    // A factory symbol that is present means the library did load, so the failure then lies with
    // the requested type.
    if (!loaded())
        setError(error, "cannot use " + m_libraryPath + " as a plug-in: it does not load or does not export "
                            + kHXFactoryFunctionName);
    else
        setError(error, m_libraryPath + " makes no object of the type " + typeText(type));
    return nullptr;
}

bool CPlugInLoader::loaded() const
{
    // The factory function is what the platform looked up when it loaded the library.
    return KtPlatform::plugInFactorySymbol(kHostPlugInFactory, kHXFactoryFunctionName) != nullptr;
}

bool CPlugInLoader::unload(std::chrono::milliseconds limit, std::string* error)
{
    if (!loaded())
        return true;
    // This pointer leads into the library's own code, so it may be called only until the unload
    // below.
    const auto canUnloadNow = reinterpret_cast<HXCanUnloadNowFunction>(
        KtPlatform::plugInFactorySymbol(kHostPlugInFactory, kHXCanUnloadNowFunctionName));
    if (!canUnloadNow) {
        setError(error, m_libraryPath + " does not export " + kHXCanUnloadNowFunctionName
                            + "; the library stays loaded");
        return false;
    }
    // The plug-in may still be finishing its disposal on the GUI thread, which only the main
    // loop drives.
    if (!runMainLoopUntil([canUnloadNow] { return canUnloadNow() == 0; }, limit)) {
        // Unloading now could remove code that remaining objects still run; the library is kept,
        // and a later call can try again.
        setError(error, m_libraryPath + " still had work or objects after "
                            + std::to_string(limit.count()) + " ms; the library stays loaded");
        return false;
    }
    if (!KtPlatform::unloadPlugInFactoryLibrary(kHostPlugInFactory)) {
        setError(error, "cannot unload " + m_libraryPath);
        return false;
    }
    return true;
}

} // namespace KtHost
