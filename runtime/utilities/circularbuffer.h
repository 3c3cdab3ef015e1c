#pragma once
// Lock-free byte ring for exactly one writer thread and one reader thread. The whole capacity
// is usable: head == tail both when empty and when full; only the count tells them apart.

#include <cstdint>

class CircularBuffer {
public:
    explicit CircularBuffer(int32_t size);
    ~CircularBuffer();
    CircularBuffer(const CircularBuffer&) = delete;
    CircularBuffer& operator=(const CircularBuffer&) = delete;

    int32_t write(const void* source, int32_t length);   // writer thread
    int32_t read(void* destination, int32_t length);     // reader thread; null destination skips
    void* contiguous(int32_t length);                    // reader thread; consumes nothing
    int32_t avail() const;
    int32_t space() const;
    int32_t head() const;
    int32_t tail() const;
    int32_t size() const;

private:
    mutable int32_t m_head = 0;
    mutable int32_t m_tail = 0;
    mutable int32_t m_count = 0;
    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
};
