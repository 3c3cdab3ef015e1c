/*
 * Reads and writes 32-bit values and length-prefixed bodies on a host stream, big-endian whatever
 * the machine's own byte order. A stream error is passed on unchanged, and a short transfer that
 * the stream reports as success becomes Failure. The caller's value or body is set only after a
 * complete read.
 */
#include "projectchunkio.h"

#include "resultcodes.h"

#include <QtEndian>

#include <algorithm>

long write_int4(IStream* stream, unsigned long value)
{
    const quint32 bigEndian = qToBigEndian(quint32(value));
    ULONG done = 0;
    const HRESULT result = stream->Write(&bigEndian, 4, &done);
    return result == 0 && done != 4 ? KtResult::Failure : result;
}

long read_int4(IStream* stream, unsigned long& value)
{
    quint32 bigEndian = 0;
    ULONG done = 0;
    const HRESULT result = stream->Read(&bigEndian, 4, &done);
    if (result != 0)
        return result;
    if (done != 4)
        return KtResult::Failure;
    value = qFromBigEndian(bigEndian);
    return KtResult::Ok;
}

long readChunkBody(IStream* stream, uint32_t limit, QByteArray& body)
{
    unsigned long length = 0;
    const long result = read_int4(stream, length);
    if (result != 0)
        return result;
    if (length > limit)
        return KtResult::Failure;
    // Read in bounded pieces: a length beyond the stream's end never allocates all of it.
    constexpr qsizetype kPiece = 64 * 1024;
    QByteArray bytes;
    while (bytes.size() < qsizetype(length)) {
        // A length of 150000 is read as pieces of 65536, 65536 and 18928 bytes; a length of 0
        // skips the loop and gives an empty body.
        const qsizetype piece = std::min<qsizetype>(kPiece, qsizetype(length) - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + piece);
        ULONG done = 0;
        const HRESULT read = stream->Read(bytes.data() + at, ULONG(piece), &done);
        if (read != 0)
            return read;
        if (done != ULONG(piece))
            return KtResult::Failure;
    }
    body = bytes;
    return KtResult::Ok;
}
