// The document stream body as CSynthMemory::loadViaStream reads it from a host project, on the
// synth memory front of the installed definition set. Each input is read three ways: as the
// whole body; after a library part of the right length, as the edit-buffer part and what follows
// it; and as edits (KtFuzz::damaged) to a valid edit-buffer part after that library part.
//
// The library part's header is broken: its image is refused (fuzz_libraryfile covers images),
// so the voice memory is not rewritten for every input, and the edit-buffer part after it is
// read all the same.

#include "libraryfile.h"

#include "fuzzsupport.h"

#include <QDataStream>
#include <QIODevice>

namespace {

// A body saved by the front with a voice in its edit buffer: its library part (header broken)
// and its edit-buffer part.
struct ValidBody {
    QByteArray library;
    QByteArray editBuffer;
};

const ValidBody& validBody()
{
    static const ValidBody body = [] {
        CSynthMemory& memory = KtFuzz::front();
        QByteArray whole;
        QDataStream out(&whole, QIODevice::WriteOnly);
        if (!memory.CopyVoiceToEditBuffer(0, 0) || !memory.saveViaStream(out))
            std::abort();
        const qsizetype library =
            4 + CLibraryFile(memory.controller(), QStringLiteral("size")).GetFileSize();
        ValidBody parts {whole.left(library), whole.mid(library)};
        parts.library[4] = static_cast<char>(parts.library.at(4) ^ 0xFF);
        return parts;
    }();
    return body;
}

void load(const QByteArray& body)
{
    QDataStream stream(body);
    KtFuzz::front().loadViaStream(stream);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    validBody();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ValidBody& valid = validBody();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    load(input);
    load(valid.library + input);
    KtFuzz::Input in(data, size);
    load(valid.library + KtFuzz::damaged(valid.editBuffer, in));
    return 0;
}
