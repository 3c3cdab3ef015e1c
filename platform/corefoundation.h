#pragma once
// CoreFoundation stand-in: strings, URLs, bundles, UUIDs and the plug-in factory, only as far as
// the system calls them. Objects are reference counted; Create/Copy results are released with
// CFRelease, Get results are not.
//
// Bundles: a bundle is a folder whose Contents folder is the module folder; its resources lie in
// Contents/Resources. A library registers its bundle identifier (registerBundleOfLibrary): the
// bundle is found from the library's own file, <bundle>/Contents/lib/libX.so. The main bundle
// is the running program's: an executable in <X>/bin or <X>/MacOS has the bundle folder <X>, any
// other executable its own folder; the main bundle's resources lie in <bundle folder>/Resources.

#include "cfplugincom.h"
#include "mactypes.h"

#include <QString>

using CFIndex = long;
using CFStringEncoding = uint32_t;
using CFURLPathStyle = int;
using CFTypeRef = const void*;
using CFAllocatorRef = const void*;

struct KtCFString;
struct KtCFURL;
struct KtCFBundle;
struct KtCFUUID;
using CFStringRef = const KtCFString*;
using CFURLRef = const KtCFURL*;
using CFBundleRef = KtCFBundle*;
using CFUUIDRef = const KtCFUUID*;

constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
// UTF-16 code units in the processor's byte order.
constexpr CFStringEncoding kCFStringEncodingUnicode = 0x0100;
constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
constexpr CFURLPathStyle kCFURLPOSIXPathStyle = 0;

struct CFRange {
    CFIndex location;
    CFIndex length;
};

// A reference to an existing file system object (here: its absolute path).
struct FSRef {
    QString path;
};

// Plug-in factory function: (allocator, requested type) -> new instance or null.
using CFPlugInFactoryFunction = void* (*)(CFAllocatorRef allocator, CFUUIDRef typeID);

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
Boolean CFEqual(CFTypeRef first, CFTypeRef second);

CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                      CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef text);
// Converts the range into buffer (null buffer: measures only); characters that the encoding
// cannot hold become lossByte, or stop the conversion when lossByte is 0. Returns the number
// of characters converted; usedBufferLength receives the bytes written.
CFIndex CFStringGetBytes(CFStringRef text, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufferLength,
                         CFIndex* usedBufferLength);

CFURLRef CFURLCreateWithBytes(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length,
                              CFStringEncoding encoding, CFURLRef baseURL);
CFURLRef CFURLCopyAbsoluteURL(CFURLRef url);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
// False when the URL names no existing file system object.
Boolean CFURLGetFSRef(CFURLRef url, FSRef* reference);
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* reference);

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
CFBundleRef CFBundleGetMainBundle();
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);

CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef allocator, CFUUIDBytes bytes);
// A UUID that lives as long as the process; not to be released.
CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef allocator, UInt8 b0, UInt8 b1, UInt8 b2,
                                         UInt8 b3, UInt8 b4, UInt8 b5, UInt8 b6, UInt8 b7, UInt8 b8,
                                         UInt8 b9, UInt8 b10, UInt8 b11, UInt8 b12, UInt8 b13,
                                         UInt8 b14, UInt8 b15);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);

// Creates an instance of the type through the registered factory (see registerPlugInFactory).
void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID);
// A factory's library stays loaded until unloadPlugInFactoryLibrary, so instance announcements
// change nothing here.
void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID);
void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID);

namespace KtPlatform {
// The file-name ending of the platform's shared libraries: the add-on scan opens every file of
// the bundle that ends in it, case ignored.
inline constexpr char kSharedLibrarySuffix[] = ".so";

// The file of the loaded library (or program) that holds `address`; empty when none does.
QString libraryOfAddress(const void* address);
// Registers the bundle that holds the library containing addressInLibrary under the identifier.
// False when the library does not lie in <bundle>/Contents/lib.
bool registerBundleOfLibrary(const QString& identifier, const void* addressInLibrary);
// Registers a bundle folder directly (tests, tools). Replaces an earlier registration.
void registerBundleFolder(const QString& identifier, const QString& bundleFolder);
void unregisterBundle(const QString& identifier);
// The main bundle's folder for an executable file (see the rule at the top).
QString mainBundleFolderForExecutable(const QString& executablePath);

// Registers the factory function functionName of the shared library libraryPath for the factory
// UUID; CFPlugInInstanceCreate loads the library on first use and keeps it loaded until
// unloadPlugInFactoryLibrary.
void registerPlugInFactory(CFUUIDBytes factory, const QString& libraryPath, const QString& functionName);
// Registers an in-process factory function.
void registerPlugInFactoryFunction(CFUUIDBytes factory, CFPlugInFactoryFunction function);
void unregisterPlugInFactory(CFUUIDBytes factory);
// A symbol of the library loaded for the factory; null when it is not loaded or lacks the name.
void* plugInFactorySymbol(CFUUIDBytes factory, const char* name);
// Unloads the factory's library (the registration stays; the next instance loads it again).
// The caller makes sure that no object or queued work of the library is left.
bool unloadPlugInFactoryLibrary(CFUUIDBytes factory);
} // namespace KtPlatform
