#pragma once
// A port pair for benchmarks: keeps the bytes of the last message written, without allocating.

#include "tmidiproxyinout.h"

#include <array>
#include <cstring>

class LastMessagePort : public TMIDIProxyInOut {
public:
    std::array<unsigned char, 64> bytes{};
    int length = 0;
    int count = 0;

    int read(int, const void*, bool, bool) override { return 0; }
    int write(int size, const void* message) override
    {
        length = size < int(bytes.size()) ? size : int(bytes.size());
        std::memcpy(bytes.data(), message, length);
        ++count;
        return 0;
    }
    // The output port chosen (direction 1); none unless a benchmark stands for a set-up port.
    QUuid output;

    QUuid portIdentity(int direction) const override { return direction == 1 ? output : QUuid(); }
    long selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }
};
