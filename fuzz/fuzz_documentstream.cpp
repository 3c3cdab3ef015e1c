// The document stream body as CSynthMemory::loadViaStream reads it from a host project, on the
// synth memory front of the installed definition set. An input is a route byte, then the bytes
// the route reads: (route % 3) 0, the whole body; 1, after a library part of the right length,
// the edit-buffer part and what follows it; 2, edits (KtFuzz::damageInto) to a valid
// edit-buffer part after that library part. One route per input: a library part of the right
// length costs two image-sized blocks, each milliseconds of page faults under ASan.
//
// The library part's header is broken: its image is refused (fuzz_libraryfile covers images),
// so the voice memory is not rewritten for every input, and the edit-buffer part after it is
// read all the same. The body is made in one buffer reused from input to input.

#include "libraryfile.h"

#include "fuzzsupport.h"

#include <QDataStream>
#include <QIODevice>

#include <cstring>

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
    static QByteArray body;
    static QByteArray part;
    const ValidBody& valid = validBody();
    KtFuzz::Input in(data, size);
    const uint8_t route = in.byte() % 3;
    if (route == 0) {
        in.copyRest(body);
    } else {
        if (route == 1)
            in.copyRest(part);
        else
            KtFuzz::damageInto(valid.editBuffer, part, in);
        body.resize(valid.library.size() + part.size());
        std::memcpy(body.data(), valid.library.constData(),
                    static_cast<size_t>(valid.library.size()));
        std::memcpy(body.data() + valid.library.size(), part.constData(),
                    static_cast<size_t>(part.size()));
    }
    load(body);
    return 0;
}
