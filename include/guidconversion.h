#pragma once
// Conversions between the GUID record and QUuid, compiled into every library that needs them.
// Z_GUID keeps the 16 bytes in the order of the GUID's text form, so its three numeric fields
// hold the text groups as big-endian numbers; QUuid keeps them as plain numbers.

#include "utilities.h"

#include <QUuid>
#include <QtEndian>

inline QUuid Guid2QUuid(const Z_GUID& guid)
{
    return QUuid(qFromBigEndian(guid.data1), qFromBigEndian(guid.data2), qFromBigEndian(guid.data3),
                 guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4],
                 guid.data4[5], guid.data4[6], guid.data4[7]);
}

inline Z_GUID QUuid2Guid(const QUuid& uuid)
{
    return Z_GUID(qToBigEndian(uuid.data1), qToBigEndian(uuid.data2), qToBigEndian(uuid.data3),
                  uuid.data4[0], uuid.data4[1], uuid.data4[2], uuid.data4[3], uuid.data4[4],
                  uuid.data4[5], uuid.data4[6], uuid.data4[7]);
}
