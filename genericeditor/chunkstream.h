#pragma once
// A project chunk that was read from the host's stream and checked, kept in memory for the load
// that follows once the console exists. It holds the host's stream until it goes itself, so the
// host sees its stream in use until the load has taken the chunk. Reads only; reference counted
// like the host's streams, created with one reference.

#include "hostinterfaces.h"

#include <QByteArray>

#include <atomic>

class CChunkStream final : public IStream {
public:
    CChunkStream(QByteArray chunk, IStream* source);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Reads past the end deliver what is left and answer 0 with a smaller count done.
    HRESULT Read(void* buffer, ULONG count, ULONG* done) override;
    // The chunk is not written to: 0x80000008.
    HRESULT Write(const void* buffer, ULONG count, ULONG* done) override;

private:
    ~CChunkStream();

    std::atomic<int> m_references{1};
    const QByteArray m_chunk;
    qsizetype m_position = 0;
    IStream* m_source;
};
