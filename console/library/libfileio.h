#pragma once
// File helpers shared by the library file forms: complete writes through one test seam, files
// replaced whole or not at all, the wait cursor of a long file operation, the Finder type and
// creator, and the texts of [libraryfile_Com].

#include <QtGlobal>

#include <cstdint>

#include <functional>

class CIniFileJob;
class QFileDevice;
class QIODevice;
class QString;
struct COMMON_INFO;

namespace LibFileIO {

// Test seam: the function every library file write goes through (null: QIODevice::write).
using WriteFunction = std::function<qint64(QIODevice&, const char*, qint64)>;
void SetWriteFunction(WriteFunction write);
// Writes all of `data`; false on a short or failed write.
bool WriteAll(QIODevice& device, const char* data, qint64 length);
// Replaces the file at `path` by what `write` writes to the device it is given, once all of it
// is written: on any failure the old file stays as it was. The new file keeps the old one's mode
// and, where the process may, its owner. `cause` (when given) receives why a save failed as the
// system says it (empty when a writer stopped for a reason of its own).
bool SaveFile(const QString& path, const std::function<bool(QFileDevice&)>& write, QString* cause);

// Gives a saved file its Mac OS type and creator, keeping its other Finder information. Type
// and creator are a courtesy to the Finder: a file system without them is no failure.
void SetFinderTypeAndCreator(const QString& path, uint32_t type, uint32_t creator);

// The wait cursor for the scope, where a GUI application runs.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

// Selects [libraryfile_Com] and reads file_extension, file_filter_w and file_filter_r (whole
// values); false at the first one missing.
bool ReadCommonTexts(CIniFileJob& job, COMMON_INFO& common);

} // namespace LibFileIO
