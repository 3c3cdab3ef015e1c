#pragma once
// The copy-and-paste record of one parameter value. In a stream (in the stream's byte order,
// big-endian by default) it is 10 bytes: i16 channel, i16 element, i16 param, i32 value.

#include <cstdint>

class QDataStream;
class TMemProxy;

struct TParamInfo {
    int16_t element = 0;
    int16_t channel = 0;
    int16_t param = 0;
    int32_t value = 0;
};

class TParamInfoReader {
public:
    // Reads one record when the stream is given.
    explicit TParamInfoReader(QDataStream* stream);
    void read(QDataStream& stream);
    const TParamInfo& info() const { return m_info; }

private:
    TParamInfo m_info;
};

class TParamInfoWriter {
public:
    // Element and channel from the proxy's address; a negative param takes the proxy's own.
    // Writes the record when the stream is given.
    TParamInfoWriter(TMemProxy& proxy, int value, QDataStream* stream, short param);
    TParamInfoWriter(const TParamInfo& info, QDataStream* stream);
    void write(QDataStream& stream) const;
    const TParamInfo& info() const { return m_info; }

private:
    TParamInfo m_info;
};
