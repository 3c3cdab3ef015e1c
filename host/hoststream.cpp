/*
 * A growable byte buffer with one position shared by reads and writes, so what was written is read
 * back only after a rewind. Separate running totals, which a rewind leaves alone, decide when the
 * injected faults set in.
 */
#include "hoststream.h"

#include <algorithm>
#include <cstring>

namespace KtHost {

namespace {
// 0000000C-0000-0000-C000-000000000046, the host's stream interface.
constexpr CFUUIDBytes kIID_IStream = {0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00,
                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80000004u);
} // namespace

CHostStream::CHostStream() = default;

CHostStream::CHostStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

HRESULT CHostStream::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return kNoInterface;
    if (SameIID(iid, kIID_IUnknown) || SameIID(iid, kIID_IStream)) {
        AddRef();
        *object = this;
        return 0;
    }
    *object = nullptr;
    return kNoInterface;
}

ULONG CHostStream::AddRef() { return ULONG(++m_references); }

ULONG CHostStream::Release()
{
    // Kept in a local, since the counter is gone once the object deletes itself.
    const int left = --m_references;
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT CHostStream::Read(void* buffer, ULONG count, ULONG* done)
{
    // The position never passes the end, so this cannot wrap.
    size_t n = std::min<size_t>(count, m_bytes.size() - m_position);
    if (n < count)
        m_readPastEnd = true;
    // With a limit of 10 and 8 bytes read, a read of 4 delivers 2 and still answers kStreamError.
    const bool fails = m_read + n > m_readLimit;
    if (fails)
        n = m_readLimit > m_read ? m_readLimit - m_read : 0;
    if (n)
        std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    m_read += n;
    if (done)
        *done = ULONG(n);
    return fails ? kStreamError : 0;
}

HRESULT CHostStream::Write(const void* buffer, ULONG count, ULONG* done)
{
    size_t n = count;
    const bool fails = m_written + n > m_writeLimit;
    if (fails)
        n = m_writeLimit > m_written ? m_writeLimit - m_written : 0;
    // Applied after the failure is decided, so a cut alone still answers 0.
    n = std::min(n, m_writeCapacity > m_written ? m_writeCapacity - m_written : 0);
    // Grows only past the end; after a rewind, writes overwrite in place.
    if (m_position + n > m_bytes.size())
        m_bytes.resize(m_position + n);
    if (n)
        std::memcpy(m_bytes.data() + m_position, buffer, n);
    m_position += n;
    m_written += n;
    if (done)
        *done = ULONG(n);
    return fails ? kStreamError : 0;
}

} // namespace KtHost
