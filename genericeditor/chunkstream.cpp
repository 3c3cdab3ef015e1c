/*
 * Serves a byte array through the host's stream interface, front to back: each read copies from a
 * position that only moves forward, while the source stream is referenced for the object's
 * lifetime but not read.
 */
#include "chunkstream.h"

#include "resultcodes.h"

#include <algorithm>
#include <cstring>

CChunkStream::CChunkStream(QByteArray chunk, IStream* source)
    : m_chunk(std::move(chunk)), m_source(source)
{
    if (m_source)
        m_source->AddRef();
}

CChunkStream::~CChunkStream()
{
    if (m_source)
        m_source->Release();
}

HRESULT CChunkStream::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return KtResult::NoInterface;
    if (SameIID(iid, kIID_IUnknown) || SameIID(iid, kIID_IStream)) {
        AddRef();
        *object = static_cast<IStream*>(this);
        return KtResult::Ok;
    }
    *object = nullptr;
    return KtResult::NoInterface;
}

ULONG CChunkStream::AddRef()
{
    return ULONG(++m_references);
}

ULONG CChunkStream::Release()
{
    // The new count is kept in a local because no member may be touched after the deletion.
    const int left = --m_references;
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT CChunkStream::Read(void* buffer, ULONG count, ULONG* done)
{
    // With 10 bytes and the position at 8, a request for 4 copies 2, and the next one copies none.
    const qsizetype n = std::min<qsizetype>(qsizetype(count), m_chunk.size() - m_position);
    if (n > 0)
        std::memcpy(buffer, m_chunk.constData() + m_position, size_t(n));
    m_position += n;
    if (done)
        *done = ULONG(n);
    return KtResult::Ok;
}

HRESULT CChunkStream::Write(const void*, ULONG, ULONG* done)
{
    if (done)
        *done = 0;
    return KtResult::Failure;
}
