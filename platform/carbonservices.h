#pragma once
// Carbon stand-in: key modifiers, Gestalt, Launch Services and the Finder's type and creator,
// only as far as the system calls them.

#include "corefoundation.h"

#include <QString>
#include <functional>

constexpr OSErr ioErr = -36;
constexpr OSErr fnfErr = -43;
constexpr OSErr paramErr = -50;
constexpr OSErr gestaltUndefSelectorErr = -5551;
constexpr OSStatus kLSUnknownErr = -10810;
constexpr OSStatus kLSApplicationNotFoundErr = -10814;

// Key modifier bits of GetCurrentEventKeyModifiers.
constexpr UInt32 cmdKey = 0x0100;
constexpr UInt32 shiftKey = 0x0200;
constexpr UInt32 alphaLock = 0x0400;
constexpr UInt32 optionKey = 0x0800;
constexpr UInt32 controlKey = 0x1000;

constexpr OSType gestaltSystemVersion = 0x73797376; // 'sysv'
// The system version this stand-in reports: Mac OS X 10.4.9, as BCD.
constexpr SInt32 kKtReportedSystemVersion = 0x1049;

// Keys held now. Here: Shift -> shiftKey, Control -> controlKey, Alt -> optionKey,
// Meta (the logo key) -> cmdKey. 0 without a GUI application.
UInt32 GetCurrentEventKeyModifiers();

OSErr Gestalt(OSType selector, SInt32* response);

// Opens the document with the desktop's handler. launchedURL, when given, receives null.
// noErr once the handler has started (it may still find no program for the document: see
// KtPlatform::TLateOpenFailure); kLSApplicationNotFoundErr when there is no handler.
OSStatus LSOpenCFURLRef(CFURLRef url, CFURLRef* launchedURL);

// A file system location (here: its path); the file need not exist yet.
struct FSSpec {
    QString path;
};

// The Finder's information of a file, kept in the extended attribute "user.com.apple.FinderInfo"
// (32 bytes: type and creator big-endian first) where the file system has extended attributes.
struct FInfo {
    OSType fdType = 0;
    OSType fdCreator = 0;
    UInt16 fdFlags = 0;
};

OSErr qt_mac_create_fsspec(const QString& path, FSSpec* spec);
// fnfErr when the file does not exist, ioErr when its file system keeps no extended attributes.
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info);
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info);

namespace KtPlatform {
// Test seams: fixed answers in place of the machine's. Reset with the empty function / -1.
void setKeyModifiersSource(std::function<UInt32()> source);
void setSystemVersionForTesting(SInt32 version);
// Receives the documents LSOpenCFURLRef opens (a local path or URL text); true: opened.
void setDocumentOpener(std::function<bool(const QString&)> opener);

// While one lives, a document LSOpenCFURLRef hands to the desktop's handler on this thread
// (the application's) whose handler started and then failed is reported to `failed`, from the
// event loop, once the handler has ended; LSOpenCFURLRef itself has answered noErr by then:
// kLSApplicationNotFoundErr when the handler found no program for the document's kind,
// kLSUnknownErr with the handler's status ("xdg-open ended with exit code 4") on any other
// failure, a program it started and waited for ending with an error among them. Without one such
// a failure is left to the handler's own lines on stderr. Nested ones: the innermost is told.
class TLateOpenFailure {
public:
    using Report = std::function<void(OSStatus result, const QString& handlerStatus)>;
    explicit TLateOpenFailure(Report failed);
    ~TLateOpenFailure();
    TLateOpenFailure(const TLateOpenFailure&) = delete;
    TLateOpenFailure& operator=(const TLateOpenFailure&) = delete;

private:
    Report m_failed;
    const Report* m_outer;
};

// The plug-in ends: handlers still running for it are ended, unreported (their reports would
// run the plug-in's code). Application's thread.
void endDocumentHandlers();
} // namespace KtPlatform
