#pragma once
// The host's way to a plug-in: the shell library of a plug-in bundle is registered with the
// platform's plug-in factory under a factory identifier of the host's own, instances are made
// through the factory (which loads the library on first use), and the library is unloaded only
// once it says that nothing of it is left (HXCanUnloadNow), the main loop driving the plug-in's
// GUI thread meanwhile.

#include "hostinterfaces.h"

#include <chrono>
#include <string>

namespace KtHost {

// The file name of the shell library inside <bundle>/Contents/lib.
inline constexpr const char* kShellLibraryName = "libkt5_7_pte21_genericeditor.so";

// 5B0E8A2C-71D4-4C9B-A3E6-2F8D1C7B9E40: the host's factory identifier for the shell library.
inline constexpr CFUUIDBytes kHostPlugInFactory = {0x5B, 0x0E, 0x8A, 0x2C, 0x71, 0xD4, 0x4C, 0x9B,
                                                   0xA3, 0xE6, 0x2F, 0x8D, 0x1C, 0x7B, 0x9E, 0x40};

class CPlugInLoader {
public:
    // Registers the factory of <bundleFolder>/Contents/lib/libkt5_7_pte21_genericeditor.so.
    // Nothing is loaded yet.
    explicit CPlugInLoader(const std::string& bundleFolder);
    // Removes the registration. A library still loaded stays loaded (unload() first).
    ~CPlugInLoader();
    CPlugInLoader(const CPlugInLoader&) = delete;
    CPlugInLoader& operator=(const CPlugInLoader&) = delete;

    const std::string& libraryPath() const { return m_libraryPath; }

    // Makes an instance of the plug-in type through the factory, with its one reference for the
    // caller. Null when the library is missing, does not load, lacks the factory function, or
    // makes nothing of that type; `error` (may be null) then says which, naming the library.
    IUnknown* create(const CFUUIDBytes& type, std::string* error = nullptr);

    // Whether the library is loaded now.
    bool loaded() const;

    // Runs the main loop until the library's HXCanUnloadNow answers 0, then unloads it. False,
    // with the library left loaded, when it does not answer 0 within `limit`, lacks the function
    // or does not unload. True at once when nothing is loaded. Main thread only.
    bool unload(std::chrono::milliseconds limit, std::string* error = nullptr);

private:
    std::string m_libraryPath;
};

// The text of a result code as the host prints it: "0x80000008".
std::string resultText(HRESULT result);

} // namespace KtHost
