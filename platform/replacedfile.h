#pragma once
// A file written anew beside the one it replaces and put in its place in one rename, once every
// byte is written and synced to the disk: a failure at any point leaves the old file as it was.
// - the new file keeps the old one's mode and, where this process may give them, its owner and
//   group (root would otherwise make the file its own);
// - the new file's name fits wherever the old one's fits (a name of 255 bytes saves as often as
//   any other), and a path near the system's limit saves too: the file is made and renamed in its
//   folder, held open, never by its whole path;
// - a write is whole or fails with the system's cause: one cut short (a full disk takes part of
//   a write) goes on until the system says why;
// - a file this process may not write, a symbolic link that leads to itself, or a device node, a
//   FIFO or a socket (which the rename would each replace by a regular file), is refused at the
//   open with its cause;
// - once renamed, the folder is synced too, so that the new file, not the old one, survives a
//   power loss;
// - every failure leaves its cause, as the system gives it, in cause().

#include "filestatus.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace KtPlatform {

// Writes all of `data`, going on after a write cut short, so that a failure leaves the system's
// cause in the device's errorString(). False when a write fails or makes no progress.
bool writeWhole(QIODevice& device, const char* data, qint64 length);

class TReplacedFileInFolder;

class TReplacedFile {
public:
    explicit TReplacedFile(const QString& path);
    // A file not committed is thrown away; the old one stays.
    ~TReplacedFile();
    TReplacedFile(const TReplacedFile&) = delete;
    TReplacedFile& operator=(const TReplacedFile&) = delete;

    // Why the file `path` cannot be replaced, told without making anything: a link that leads to
    // itself, a device node, a FIFO or a socket (a link to one too), a file of the system's own
    // file systems (/proc, /sys), a file this process may not write. Empty where open() may try.
    static QString refusal(const QString& path);
    // Opens the new file beside the old one, or beside the file a symbolic link at `path` leads
    // to (unbuffered: each write reaches the system, which answers it). False when it cannot be
    // made: a folder in the file's place, a file or folder this user may not write, one on a
    // read-only file system, a link that leads to itself, a device node or a FIFO (a link to one
    // too), a name longer than the file system takes, ...
    bool open();
    // The new file, for writers that take a device; their failures are said by cancel().
    QFileDevice& device() { return m_file; }
    bool write(const char* data, qint64 length);
    // The old file's mode and owner given to the new one, then synced and renamed over it, and
    // the folder synced.
    bool commit();
    // Throws the new file away after a failure of a writer of device(); the old file stays.
    void cancel();
    // Why the last step failed, as the system says it; empty when nothing failed, or when a
    // writer stopped for a reason of its own.
    const QString& cause() const { return m_cause; }

private:
    void failed();
    void close();

    QString m_path;
    int m_folder = -1;
    std::unique_ptr<TReplacedFileInFolder> m_replaced;
    QFile m_file; // the new file, as a device over m_replaced's descriptor
    QString m_cause;
};

// The longest name the folder open as `folder` takes (NAME_MAX of its file system).
size_t longestName(int folder);

// `stem` + `tail` as one name of at most `longest` bytes: where it would be longer, the stem is
// cut (never inside a UTF-8 character) and a digest of the whole stem put after it, so that two
// long stems still give two names and one stem always the same name. The tail (a time, a number,
// a suffix) is kept whole.
std::string nameThatFits(const std::string& stem, const std::string& tail, size_t longest);

// Writes all of `length` bytes to the open file `file`, going on after a write cut short: 0, or
// the system's error number of the write that failed.
int writeAll(int file, const char* data, size_t length);

// The tail of the hidden name a replaced file is written under before its rename.
inline constexpr const char* kSaveTemporaryTail = ".save";

// Makes a new hidden file in the folder open as `folder`: "." + `stem` + a random part + `tail`,
// fitted to the folder's longest name, made exclusively (a name taken is passed over). The open
// descriptor, and its name in `name`; -1 with errno set when none can be made.
int makeHiddenFile(int folder, const std::string& stem, const std::string& tail, std::string* name);

// Whether `entry` is a name that makeHiddenFile(folder, stem, tail, ...) makes; with `stem`
// empty, whether it has the form of one made for any stem ("." + ... + "-XXXXXXXX" + `tail`).
bool isHiddenFileName(int folder, const std::string& entry, const std::string& stem,
                      const std::string& tail);

// A file replaced as TReplacedFile replaces one, but named by a folder held open (its
// descriptor) and a name in it: the file is replaced in that folder wherever its path leads
// now, and its name is taken as bytes. The new file is made beside the old one under a name of
// its own that fits wherever the old one's fits, and renamed over it in one step; a file left by
// a save that was killed (a hidden name with a random part) never stands in a later one's way.
// Only a regular file, or no file, is replaced: a link, a folder, a device node, a FIFO or a
// socket at the name is refused with its cause.
class TReplacedFileInFolder {
public:
    // `folder` stays the caller's; it must outlive this.
    TReplacedFileInFolder(int folder, std::string name);
    // A file not committed is removed; the old one stays.
    ~TReplacedFileInFolder();
    TReplacedFileInFolder(const TReplacedFileInFolder&) = delete;
    TReplacedFileInFolder& operator=(const TReplacedFileInFolder&) = delete;

    // Looks at the old file and makes the new one. False when the old one cannot be replaced
    // (targetRefused()) or the new one cannot be made.
    bool open();
    bool write(const char* data, size_t length);
    // The new file's descriptor while it is open; -1 otherwise. It stays this object's.
    int handle() const { return m_file; }
    // The old file's mode and owner given to the new one, which is synced and then renamed over
    // it, and the folder synced. `refusal`, when given, is asked right before the rename: a
    // cause it answers stops the commit, the old file as it was.
    bool commit(const std::function<std::string()>& refusal = {});
    // Throws the new file away; the old file stays.
    void cancel();

    // Why the last step failed, as the system says it.
    const QString& cause() const { return m_cause; }
    // The system's error number of the last failure; 0 where the cause is none of the system's.
    int error() const { return m_error; }
    // Whether open() refused the old file (its kind, a link, its permission) rather than the
    // folder the new one goes in.
    bool targetRefused() const { return m_targetRefused; }

    // Test fault: called after each step with its name ("made", "written", "synced",
    // "renamed"), as a process killed there would stop.
    void setStepHook(std::function<void(const char*)> hook) { m_stepHook = std::move(hook); }

private:
    bool fail(int error);
    void step(const char* name) const;

    int m_folder;
    std::string m_name;
    std::string m_temporary;
    int m_file = -1;
    TFileStatus m_old;
    QString m_cause;
    int m_error = 0;
    bool m_targetRefused = false;
    std::function<void(const char*)> m_stepHook;
};

} // namespace KtPlatform
