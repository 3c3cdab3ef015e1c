#pragma once
// The harness both library file forms share (CLibraryFile and its container CLibFileQZBK) on
// the installed definition set. Each input is tried four ways: as a file opened for import, as
// edits (KtFuzz::damaged) to a valid file that the model saves of its own voices, and as the
// stream form, raw and with a valid length in front of the damaged image. An image that opens
// is walked as the import walks it, and its first voices go into the voice memory.

#include "fuzzsupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <type_traits>
#include <vector>

class CLibraryFile;

namespace KtFuzz {

template <class File>
class LibraryFuzz {
public:
    // Saves the valid file once; the model is built by then.
    LibraryFuzz()
    {
        File file(&model(), QStringLiteral("stream"));
        m_valid = QByteArray(static_cast<qsizetype>(file.GetFileSize()), '\0');
        if (m_valid.isEmpty()
            || !file.LibrarySave(reinterpret_cast<unsigned char*>(m_valid.data()), 0))
            std::abort();
    }

    void run(const uint8_t* data, size_t size)
    {
        const QByteArray whole(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        Input in(data, size);
        const QByteArray image = damaged(m_valid, in);
        open(whole, true);
        open(image, false);
        loadStream(whole);
        QByteArray stream;
        QDataStream(&stream, QIODevice::WriteOnly).writeBytes(image.constData(),
                                                              static_cast<uint>(image.size()));
        loadStream(stream);
    }

private:
    // `foreign`: the bytes stand for another editor's file. The container converts every file
    // it opens for import, over a template filled from the whole voice memory (slow), so it
    // does so for those only; its own files open through OpenLibraryFile(path) and load whole
    // through ReadQZBKFile.
    void open(const QByteArray& bytes, bool foreign)
    {
        const QString path = m_dir.filePath(QStringLiteral("import"));
        {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                || out.write(bytes) != bytes.size())
                std::abort();
        }
        File file(&model(), path);
        bool opened = false;
        if constexpr (std::is_same_v<File, CLibraryFile>) {
            opened = file.OpenLibraryFile2();
        } else if (foreign) {
            opened = file.OpenLibraryFile2();
        } else {
            QFile in(path);
            if (in.open(QIODevice::ReadOnly))
                file.ReadQZBKFile(&in);
            opened = file.OpenLibraryFile(path);
        }
        if (!opened)
            return;
        std::vector<unsigned char> voice(file.GetFileSize());
        const int categories = model().VceMem()->GetCategoryCount();
        for (short c = 0; c < categories; ++c) {
            file.GetConvertDirectorySize(c);
            const int names = file.GetDirectorySize(c);
            for (short v = 0; v < names; ++v) {
                file.GetDirectryName(c, v);
                int list = -1;
                file.GetVoiceAddress(c, v, list);
            }
            // The first voices of each area into the voice memory, as an import does.
            for (short slot = 0; slot < 2 && slot < names; ++slot) {
                file.CopyVoiceDataToBuff(c, slot, voice.data());
                if constexpr (std::is_same_v<File, CLibraryFile>)
                    file.CopyVoiceDataToLibrary(c, slot, c, slot, true);
                else
                    file.CopyVoiceDataToLibrary(c, slot, c, slot);
            }
        }
    }

    void loadStream(const QByteArray& bytes)
    {
        QDataStream stream(bytes);
        File file(&model(), QStringLiteral("stream"));
        std::vector<unsigned char> image(file.GetFileSize());
        if (file.LibraryLoad(&stream, image.data()))
            file.LibraryLoad(image.data());
    }

    QTemporaryDir m_dir;
    QByteArray m_valid;
};

// The harness of one form, made on first use (LLVMFuzzerInitialize).
template <class File>
LibraryFuzz<File>& libraryHarness()
{
    static LibraryFuzz<File> fuzz;
    return fuzz;
}

} // namespace KtFuzz
