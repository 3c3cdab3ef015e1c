/*
 * Reads and writes the one-value records that copy and paste exchange, taking the address from a
 * proxy or from a finished record.
 */
#include "paraminfo.h"

#include "memproxy.h"

#include <QDataStream>

TParamInfoReader::TParamInfoReader(QDataStream* stream)
{
    if (stream)
        read(*stream);
}

void TParamInfoReader::read(QDataStream& stream)
{
    qint16 channel = 0, element = 0, param = 0;
    qint32 value = 0;
    // The stream puts the channel before the element, unlike the struct, and write() must keep
    // this same order.
    stream >> channel >> element >> param >> value;
    m_info = {element, channel, param, value};
}

TParamInfoWriter::TParamInfoWriter(TMemProxy& proxy, int value, QDataStream* stream, short param)
    : m_info{proxy.element, proxy.channel, param < 0 ? proxy.param : param, value}
{
    if (stream)
        write(*stream);
}

TParamInfoWriter::TParamInfoWriter(const TParamInfo& info, QDataStream* stream) : m_info(info)
{
    if (stream)
        write(*stream);
}

void TParamInfoWriter::write(QDataStream& stream) const
{
    stream << qint16(m_info.channel) << qint16(m_info.element) << qint16(m_info.param)
           << qint32(m_info.value);
}
