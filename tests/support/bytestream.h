/*
 * Serves a fixed byte array through the COM stream interface, moving a private position forward
 * with each Read.
 */
#pragma once
// The host's stream over bytes, for reading; it can fail its reads.

#include "hostinterfaces.h"
#include "resultcodes.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

class ByteStream : public IStream {
public:
    explicit ByteStream(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    bool failReads = false;
    HRESULT QueryInterface(REFIID, void**) override { return KtResult::NoInterface; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(void* buffer, ULONG count, ULONG* done) override
    {
        // The request is clamped to what is left: with 10 bytes held, 8 already read and 5 asked
        // for, n is 2. At the end n is 0 and the answer is still Ok.
        const qsizetype n = std::min<qsizetype>(count, m_bytes.size() - m_position);
        std::memcpy(buffer, m_bytes.constData() + m_position, size_t(n));
        m_position += n;
        if (done)
            *done = ULONG(n);
        // A failing read has still filled the buffer and moved the position.
        return failReads ? KtResult::Failure : KtResult::Ok;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return KtResult::Failure; }

private:
    QByteArray m_bytes;
    qsizetype m_position = 0;
};
