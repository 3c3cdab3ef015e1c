/*
 * Copies bytes through a fixed array whose two positions wrap to 0 at its end. A transfer is first
 * cut to what fits or is available, then copied in runs up to the array's end, and finally
 * published through the count, which is what the other thread checks.
 */
#include "circularbuffer.h"

#include "utilities.h"

#include <algorithm>
#include <cstring>

// head, tail and count change only through the atomic add: the writer moves head, the reader
// tail, and each changes count only after its copy is complete.

CircularBuffer::CircularBuffer(int32_t size) : m_data(new uint8_t[size > 0 ? size : 0]), m_size(size) {}

CircularBuffer::~CircularBuffer()
{
    delete[] m_data;
    m_data = nullptr;
}

int32_t CircularBuffer::write(const void* source, int32_t length)
{
    // The reader can only increase the free space meanwhile, so this value stays a safe lower
    // bound.
    const int32_t free = space();
    if (free < length)
        length = free;
    auto* from = static_cast<const uint8_t*>(source);
    int32_t remaining = length;
    while (remaining > 0) {
        const int32_t head = InterlockedExchangeAdd(&m_head, 0);
        // With size 8, head 6 and 5 bytes to write, the first pass copies 2 and wraps head to 0,
        // and the second copies 3 and leaves head at 3.
        const int32_t run = m_size - head;
        const int32_t chunk = std::min(remaining, run);
        std::memcpy(m_data + head, from, static_cast<size_t>(chunk));
        if (InterlockedExchangeAdd(&m_head, chunk) + chunk == m_size)
            InterlockedExchangeAdd(&m_head, -m_size);
        from += chunk;
        remaining = remaining < run ? 0 : remaining - run;
    }
    InterlockedExchangeAdd(&m_count, length);
    return length;
}

int32_t CircularBuffer::read(void* destination, int32_t length)
{
    const int32_t available = avail();
    if (available < length)
        length = available;
    auto* to = static_cast<uint8_t*>(destination);
    int32_t remaining = length;
    while (remaining > 0) {
        const int32_t tail = InterlockedExchangeAdd(&m_tail, 0);
        const int32_t run = m_size - tail;
        const int32_t chunk = std::min(remaining, run);
        // With a null destination tail and count still advance, so the bytes are dropped.
        if (to) {
            std::memcpy(to, m_data + tail, static_cast<size_t>(chunk));
            to += chunk;
        }
        if (InterlockedExchangeAdd(&m_tail, chunk) + chunk == m_size)
            InterlockedExchangeAdd(&m_tail, -m_size);
        remaining = remaining < run ? 0 : remaining - run;
    }
    // Lowering the count last keeps the writer off these bytes until they are copied out.
    InterlockedExchangeAdd(&m_count, -length);
    return length;
}

void* CircularBuffer::contiguous(int32_t length)
{
    if (avail() < length)
        return nullptr;
    const int32_t tail = InterlockedExchangeAdd(&m_tail, 0);
    // Bytes that wrap are refused even when enough are stored: with size 8 and tail 6, a request
    // for 3 gets null.
    if (m_size - tail < length)
        return nullptr;
    // The pointer stays valid until the reader consumes these bytes with read().
    return m_data + tail;
}

int32_t CircularBuffer::avail() const
{
    return InterlockedExchangeAdd(&m_count, 0);
}

int32_t CircularBuffer::space() const
{
    return m_size - InterlockedExchangeAdd(&m_count, 0);
}

int32_t CircularBuffer::head() const
{
    return InterlockedExchangeAdd(&m_head, 0);
}

int32_t CircularBuffer::tail() const
{
    return InterlockedExchangeAdd(&m_tail, 0);
}

int32_t CircularBuffer::size() const
{
    return m_size;
}
