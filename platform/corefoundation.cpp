/*
 * Implements reference-counted strings, URLs, bundles and UUIDs, and the loading of plug-in
 * factories from shared libraries, on top of Qt and the dynamic loader. Create and Copy functions
 * hand out an object with one reference that the caller gives back through CFRelease. Bundles and
 * constant UUIDs are immortal records reached through one process-wide registry, whose mutex
 * guards the lookups. An instance request finds its factory in that registry, loads the library if
 * needed, and calls the factory function with the mutex free.
 */
#include "corefoundation.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <map>

// Every object handed out derives from KtCFObject as its only base, so a CFTypeRef points at it.
struct KtCFObject {
    // Starts at 1: whoever creates the object owns that first reference.
    std::atomic<int> references{1};
    // Set on objects the registry hands out without a new reference; CFRelease still counts on
    // them but does not delete them.
    bool immortal = false;
    // Virtual because CFRelease deletes through this base, and KtCFURL has a base URL to release.
    virtual ~KtCFObject() = default;
    // Identity is the fallback; bundles keep it, while strings, URLs and UUIDs compare their
    // contents.
    virtual bool equals(const KtCFObject& other) const { return this == &other; }
};

struct KtCFString final : KtCFObject {
    explicit KtCFString(QString t) : text(std::move(t)) {}
    QString text;
    bool equals(const KtCFObject& other) const override
    {
        // The cast gives null for an object of another kind, so CFEqual on a string and a URL is
        // false rather than an error.
        auto* o = dynamic_cast<const KtCFString*>(&other);
        return o && o->text == text;
    }
};

// A URL that may be relative to another. It holds its own reference on the base, so the caller may
// release the base right after construction.
struct KtCFURL final : KtCFObject {
    KtCFURL(QUrl u, CFURLRef b) : url(std::move(u)), base(b)
    {
        if (base)
            CFRetain(base);
    }
    ~KtCFURL() override
    {
        if (base)
            CFRelease(base);
    }
    QUrl absolute() const { return base ? base->absolute().resolved(url) : url; }
    bool equals(const KtCFObject& other) const override
    {
        auto* o = dynamic_cast<const KtCFURL*>(&other);
        // Compared in absolute form, so a relative URL with its base equals the same location
        // written out in full.
        return o && o->absolute() == absolute();
    }
    QUrl url;
    CFURLRef base;
};

struct KtCFBundle final : KtCFObject {
    QString folder;
    QString resources;
};

struct KtCFUUID final : KtCFObject {
    explicit KtCFUUID(const CFUUIDBytes& b) : bytes(b) {}
    CFUUIDBytes bytes;
    bool equals(const KtCFObject& other) const override
    {
        auto* o = dynamic_cast<const KtCFUUID*>(&other);
        return o && std::memcmp(&o->bytes, &bytes, sizeof bytes) == 0;
    }
};

namespace {

const KtCFObject* object(CFTypeRef ref)
{
    return static_cast<const KtCFObject*>(ref);
}

QByteArray uuidKey(const CFUUIDBytes& bytes)
{
    // The explicit size matters: identifiers may contain zero bytes, which would end a C string
    // early.
    return QByteArray(reinterpret_cast<const char*>(&bytes), sizeof bytes);
}

// A factory is known either by library path and function name, with the other two fields filled in
// on first use, or by a function alone, with no library. The function of a library factory is
// valid only while its library is loaded.
struct Factory {
    QString libraryPath;
    QString functionName;
    CFPlugInFactoryFunction function = nullptr;
    void* library = nullptr;
};

// Process-wide registries. Bundles are never freed: CFBundleGet... results stay valid.
struct Registry {
    // Guards the fields below. It is not recursive, so code that may come back into this registry
    // (factories, library initialisers and destructors) has to run with it released.
    QMutex mutex;
    QHash<QString, KtCFBundle*> bundles;
    KtCFBundle* mainBundle = nullptr;
    QHash<QByteArray, Factory> factories;
    std::map<QByteArray, KtCFUUID*> constantUUIDs;
};

Registry& registry()
{
    // Built on first use, so a library that registers itself from a static initialiser finds it
    // ready whatever the initialisation order.
    static Registry r;
    return r;
}

KtCFBundle* makeBundle(const QString& folder, const QString& resources)
{
    auto* bundle = new KtCFBundle;
    bundle->immortal = true;
    bundle->folder = QDir::cleanPath(folder);
    bundle->resources = QDir::cleanPath(resources);
    return bundle;
}

QUrl folderUrl(const QString& path)
{
    QUrl url = QUrl::fromLocalFile(path);
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

} // namespace

CFTypeRef CFRetain(CFTypeRef ref)
{
    // Relaxed order is enough here, since the caller already holds a reference that keeps the
    // object alive.
    if (ref)
        const_cast<KtCFObject*>(object(ref))->references.fetch_add(1, std::memory_order_relaxed);
    return ref;
}

void CFRelease(CFTypeRef ref)
{
    if (!ref)
        return;
    auto* o = const_cast<KtCFObject*>(object(ref));
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' earlier use of the object complete before it
    // is deleted.
    if (o->references.fetch_sub(1, std::memory_order_acq_rel) == 1 && !o->immortal)
        delete o;
}

Boolean CFEqual(CFTypeRef first, CFTypeRef second)
{
    // Also covers two nulls, which count as equal.
    if (first == second)
        return true;
    if (!first || !second)
        return false;
    return object(first)->equals(*object(second));
}

// --- strings ---

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* text, CFStringEncoding encoding)
{
    if (!text)
        return nullptr;
    if (encoding == kCFStringEncodingASCII) {
        // One byte above 0x7F rejects the whole text; nothing is replaced.
        for (const char* p = text; *p; ++p)
            if (static_cast<unsigned char>(*p) > 0x7F)
                return nullptr;
        return new KtCFString(QString::fromLatin1(text));
    }
    if (encoding == kCFStringEncodingUTF8)
        return new KtCFString(QString::fromUtf8(text));
    return nullptr;
}

CFIndex CFStringGetLength(CFStringRef text)
{
    // Counts UTF-16 code units, the same units CFStringGetBytes takes its range in; a character
    // outside the basic plane counts as two.
    return text ? text->text.size() : 0;
}

CFIndex CFStringGetBytes(CFStringRef text, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean, UInt8* buffer, CFIndex maxBufferLength, CFIndex* usedBufferLength)
{
    CFIndex converted = 0;
    CFIndex used = 0;
    // A range that reaches past the text converts nothing: both the result and the used count are
    // 0.
    if (text && range.location >= 0 && range.length >= 0
        && range.location + range.length <= text->text.size()) {
        for (CFIndex i = 0; i < range.length; ++i) {
            const char16_t unit = text->text.at(range.location + i).unicode();
            if (encoding == kCFStringEncodingUnicode) {
                // Stops before a unit that does not fit whole. With room for 5 bytes, two units
                // are written and the third would need 6, so the result is 2 with 4 bytes used. A
                // null buffer has no limit.
                if (buffer && used + 2 > maxBufferLength)
                    break;
                if (buffer)
                    std::memcpy(buffer + used, &unit, 2);
                used += 2;
            } else if (encoding == kCFStringEncodingASCII) {
                UInt8 byte = static_cast<UInt8>(unit);
                if (unit > 0x7F) {
                    // For "aéb", a loss byte of '?' gives "a?b" and 3 converted; a loss byte of 0
                    // stops after "a" with 1 converted.
                    if (!lossByte)
                        break;
                    byte = lossByte;
                }
                if (buffer && used + 1 > maxBufferLength)
                    break;
                if (buffer)
                    buffer[used] = byte;
                used += 1;
            } else {
                // Any other encoding, UTF-8 included, stops at the first unit and returns 0.
                break;
            }
            ++converted;
        }
    }
    if (usedBufferLength)
        *usedBufferLength = used;
    return converted;
}

// --- URLs ---

CFURLRef CFURLCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                              CFStringEncoding encoding, CFURLRef baseURL)
{
    if (!bytes || length < 0)
        return nullptr;
    QString text;
    const char* chars = reinterpret_cast<const char*>(bytes);
    // The length is in bytes, hence the halving; an odd last byte is dropped, so 7 bytes give 3
    // units.
    if (encoding == kCFStringEncodingUnicode)
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes), length / 2);
    else if (encoding == kCFStringEncodingUTF8)
        text = QString::fromUtf8(chars, length);
    else if (encoding == kCFStringEncodingASCII)
        text = QString::fromLatin1(chars, length);
    else
        return nullptr;
    // A bare absolute path stands for a file URL.
    QUrl url = text.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(text)
                                                  : QUrl(text, QUrl::TolerantMode);
    // Empty text ends here too, as QUrl counts an empty URL as invalid.
    if (!url.isValid())
        return nullptr;
    return new KtCFURL(url, baseURL);
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef url)
{
    return url ? new KtCFURL(url->absolute(), nullptr) : nullptr;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style)
{
    if (!url || style != kCFURLPOSIXPathStyle)
        return nullptr;
    // Looks at the URL's own part, not at its base: a relative Contents/Resources/ yields
    // "Contents/Resources". A caller that needs the full path takes CFURLCopyAbsoluteURL first.
    const QUrl& u = url->url;
    if (!u.scheme().isEmpty() && !u.isLocalFile())
        return nullptr;
    QString path = u.isLocalFile() ? u.toLocalFile() : u.path(QUrl::FullyDecoded);
    // Strips trailing slashes but leaves the root "/" as it is.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return new KtCFString(path);
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* reference)
{
    if (!url || !reference)
        return false;
    // Unlike CFURLCopyFileSystemPath, this resolves against the base, because existence can only
    // be checked on a full path.
    const QUrl absolute = url->absolute();
    QString path;
    if (absolute.isLocalFile())
        path = absolute.toLocalFile();
    else if (absolute.scheme().isEmpty() && absolute.path().startsWith(QLatin1Char('/')))
        path = absolute.path(QUrl::FullyDecoded);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    reference->path = QFileInfo(path).absoluteFilePath();
    return true;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* reference)
{
    if (!reference || reference->path.isEmpty())
        return nullptr;
    return new KtCFURL(QUrl::fromLocalFile(reference->path), nullptr);
}

// --- bundles ---

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier)
{
    if (!identifier)
        return nullptr;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // The pointer stays usable after the lock is gone, and even after unregisterBundle, because
    // bundle records are not freed.
    return r.bundles.value(identifier->text, nullptr);
}

CFBundleRef CFBundleGetMainBundle()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (!r.mainBundle) {
        // On Linux this link names the running executable. It is read once; later calls return the
        // stored bundle.
        const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        const QString folder = KtPlatform::mainBundleFolderForExecutable(executable);
        r.mainBundle = makeBundle(folder, folder + QStringLiteral("/Resources"));
    }
    return r.mainBundle;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle)
{
    if (!bundle)
        return nullptr;
    // Relative to the bundle's own URL, as the caller makes it absolute.
    auto* base = new KtCFURL(folderUrl(bundle->folder), nullptr);
    // For folder /opt/X with resources in /opt/X/Contents/Resources this gives
    // "Contents/Resources", and the slash added below marks it as a folder.
    QString relative = QDir(bundle->folder).relativeFilePath(bundle->resources);
    if (relative.isEmpty() || relative == QLatin1String("."))
        relative = QStringLiteral("./");
    else
        relative += QLatin1Char('/');
    QUrl url;
    // Set as a path rather than parsed as URL text, so characters such as '#' or '%' in a folder
    // name stay literal.
    url.setPath(relative);
    auto* result = new KtCFURL(url, base);
    // The result holds its own reference on the base; dropping this one leaves the result as the
    // only owner.
    CFRelease(base);
    return result;
}

// --- UUIDs ---

CFUUIDRef CFUUIDCreate(CFAllocatorRef)
{
    const QByteArray raw = QUuid::createUuid().toRfc4122();
    CFUUIDBytes bytes;
    std::memcpy(&bytes, raw.constData(), sizeof bytes);
    return new KtCFUUID(bytes);
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes)
{
    return new KtCFUUID(bytes);
}

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 b0, UInt8 b1, UInt8 b2, UInt8 b3,
                                         UInt8 b4, UInt8 b5, UInt8 b6, UInt8 b7, UInt8 b8, UInt8 b9,
                                         UInt8 b10, UInt8 b11, UInt8 b12, UInt8 b13, UInt8 b14,
                                         UInt8 b15)
{
    const CFUUIDBytes bytes{b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15};
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Indexing inserts a null entry for new bytes, and the reference lets the assignment below
    // fill it. Equal bytes therefore always give the same pointer.
    KtCFUUID*& constant = r.constantUUIDs[uuidKey(bytes)];
    if (!constant) {
        constant = new KtCFUUID(bytes);
        constant->immortal = true;
    }
    return constant;
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid)
{
    return uuid ? uuid->bytes : CFUUIDBytes{};
}

// --- plug-in factories ---

void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID)
{
    if (!factoryUUID || !typeUUID)
        return nullptr;
    const QByteArray key = uuidKey(factoryUUID->bytes);
    Registry& r = registry();
    QString libraryPath;
    CFPlugInFactoryFunction function = nullptr;
    {
        QMutexLocker lock(&r.mutex);
        auto it = r.factories.find(key);
        if (it == r.factories.end())
            return nullptr;
        function = it->function;
        // A path is copied only when there is something to load; otherwise it stays empty and
        // dlopen is skipped.
        if (!function && !it->library)
            libraryPath = it->libraryPath;
    }
    // The factory runs without the lock: it may call into the registries here.
    if (function)
        return function(allocator, typeUUID);
    // Loaded without the lock: the library's static initialisers may call into this registry
    // (a shell registers its bundle when it loads).
    void* unusable = nullptr;
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call, and RTLD_LOCAL keeps
    // the library's symbols from serving other libraries.
    void* loaded = libraryPath.isEmpty()
        ? nullptr
        : dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    {
        QMutexLocker lock(&r.mutex);
        // Looked up again, since the entry may have been removed or replaced while the lock was
        // released.
        auto it = r.factories.find(key);
        // The handle is stored only if no other thread was first and the path is still the one
        // loaded. Clearing the local variable passes ownership to the entry, so it is not closed
        // below. After a failed dlopen the entry stays unloaded and the next request tries again.
        if (it != r.factories.end() && !it->library && it->libraryPath == libraryPath) {
            it->library = loaded;
            loaded = nullptr;
        }
        if (it != r.factories.end() && it->library && !it->function) {
            it->function = reinterpret_cast<CFPlugInFactoryFunction>(
                dlsym(it->library, it->functionName.toLatin1().constData()));
            // A library without the factory function is no plug-in: it does not stay loaded.
            if (!it->function) {
                // Only noted here and closed after the lock is released, because closing may run
                // the library's destructors.
                unusable = it->library;
                it->library = nullptr;
            }
        }
        // Also picks up a function that another thread resolved meanwhile, so the loser of the
        // race still gets its instance.
        if (it != r.factories.end())
            function = it->function;
    }
    if (unusable)
        dlclose(unusable);
    // Another thread stored its handle first, or the registration changed meanwhile.
    if (loaded)
        dlclose(loaded);
    return function ? function(allocator, typeUUID) : nullptr;
}

void CFPlugInAddInstanceForFactory(CFUUIDRef) {}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef) {}

namespace KtPlatform {

QString libraryOfAddress(const void* address)
{
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname)
        return {};
    return QFile::decodeName(info.dli_fname);
}

bool registerBundleOfLibrary(const QString& identifier, const void* addressInLibrary)
{
    const QString path = libraryOfAddress(addressInLibrary);
    if (path.isEmpty())
        return false;
    const QFileInfo library(path);
    // The canonical path follows symbolic links, so the library's real place decides, not that of
    // a link to it.
    QDir dir(library.canonicalPath());
    // The order matters, as each cdUp moves dir for the next test: /opt/X/Contents/lib passes
    // "lib", then "Contents", and ends at /opt/X.
    if (dir.dirName() != QLatin1String("lib") || !dir.cdUp() || dir.dirName() != QLatin1String("Contents")
        || !dir.cdUp())
        return false;
    registerBundleFolder(identifier, dir.absolutePath());
    return true;
}

void registerBundleFolder(const QString& identifier, const QString& bundleFolder)
{
    const QString folder = QDir(bundleFolder).absolutePath();
    KtCFBundle* bundle = makeBundle(folder, folder + QStringLiteral("/Contents/Resources"));
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // An earlier record is kept alive: a caller may still hold it.
    r.bundles.insert(identifier, bundle);
}

void unregisterBundle(const QString& identifier)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Removes only the name; bundle pointers handed out earlier remain valid.
    r.bundles.remove(identifier);
}

QString mainBundleFolderForExecutable(const QString& executablePath)
{
    const QFileInfo folder(QFileInfo(executablePath).absolutePath());
    const QString name = folder.fileName();
    // /opt/app/bin/tool gives /opt/app, while /opt/app/tool also gives /opt/app through the last
    // return.
    if (name == QLatin1String("bin") || name == QLatin1String("MacOS"))
        return folder.absolutePath();
    return folder.absoluteFilePath();
}

void registerPlugInFactory(CFUUIDBytes factory, const QString& libraryPath, const QString& functionName)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    Factory& f = r.factories[uuidKey(factory)];
    // Starting from an empty record keeps a function resolved for an earlier registration from
    // being called for the new library.
    f = Factory{};
    f.libraryPath = libraryPath;
    f.functionName = functionName;
}

void registerPlugInFactoryFunction(CFUUIDBytes factory, CFPlugInFactoryFunction function)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    Factory& f = r.factories[uuidKey(factory)];
    f = Factory{};
    // With the function already set, CFPlugInInstanceCreate calls it directly and never tries to
    // load a library.
    f.function = function;
}

void unregisterPlugInFactory(CFUUIDBytes factory)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.factories.remove(uuidKey(factory));
}

void* plugInFactorySymbol(CFUUIDBytes factory, const char* name)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.factories.find(uuidKey(factory));
    // Looked up under the lock, so unloadPlugInFactoryLibrary cannot take the handle away
    // meanwhile. The returned address is good only until that library is unloaded.
    return it != r.factories.end() && it->library ? dlsym(it->library, name) : nullptr;
}

bool unloadPlugInFactoryLibrary(CFUUIDBytes factory)
{
    Registry& r = registry();
    void* library = nullptr;
    {
        QMutexLocker lock(&r.mutex);
        auto it = r.factories.find(uuidKey(factory));
        // An in-process factory has no library, so it answers false here and keeps its function.
        if (it == r.factories.end() || !it->library)
            return false;
        library = it->library;
        it->library = nullptr;
        // The function lies inside the library and must go with the handle. Path and name stay,
        // which is what lets the next CFPlugInInstanceCreate load it again.
        it->function = nullptr;
    }
    // Closed without the lock: the library's static destructors may call into this registry.
    return dlclose(library) == 0;
}

} // namespace KtPlatform
