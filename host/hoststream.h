#pragma once
// The host's stream over the bytes of one project chunk: what the host hands the plug-in's
// IPersistStream::Save and Load. Reference counted like every host object; created with one
// reference. Reads past the end deliver what is there and answer 0 with a smaller count done,
// as the host's memory streams do. Faults can be injected for tests: a stream that fails its
// reads or writes once a number of bytes has gone through, or cuts its writes short.

#include "hostinterfaces.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace KtHost {

// The host's failure code of a stream operation (its "cannot read/write" error).
inline constexpr HRESULT kStreamError = static_cast<HRESULT>(0x80030005u);

class CHostStream final : public IStream {
public:
    CHostStream();
    explicit CHostStream(std::vector<uint8_t> bytes);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Read(void* buffer, ULONG count, ULONG* done) override;
    HRESULT Write(const void* buffer, ULONG count, ULONG* done) override;

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    size_t position() const { return m_position; }
    void rewind() { m_position = 0; }
    int references() const { return m_references.load(); }
    // Whether a read asked for more bytes than were left: a reader that ran past the end.
    bool readPastEnd() const { return m_readPastEnd; }

    // Reads (writes) fail with kStreamError once this many bytes have been read (written).
    void failReadsAfter(size_t bytes) { m_readLimit = bytes; }
    void failWritesAfter(size_t bytes) { m_writeLimit = bytes; }
    // Writes take no more than this many bytes in all, yet answer 0 with a smaller count done,
    // as a stream on a full medium may.
    void cutWritesAfter(size_t bytes) { m_writeCapacity = bytes; }

private:
    ~CHostStream() = default;

    std::atomic<int> m_references{1};
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
    size_t m_read = 0;
    bool m_readPastEnd = false;
    size_t m_written = 0;
    size_t m_readLimit = SIZE_MAX;
    size_t m_writeLimit = SIZE_MAX;
    size_t m_writeCapacity = SIZE_MAX;
};

} // namespace KtHost
