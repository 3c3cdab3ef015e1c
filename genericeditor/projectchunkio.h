#pragma once
// Big-endian 32-bit values and length-prefixed bodies on the host's project stream.

#include "hostinterfaces.h"

#include <QByteArray>

long write_int4(IStream* stream, unsigned long value);
long read_int4(IStream* stream, unsigned long& value);
// Reads a big-endian length and that many bytes. A length above `limit` or beyond the stream's
// end is refused (0x80000008) without reading or allocating it whole; stream errors are answered.
long readChunkBody(IStream* stream, uint32_t limit, QByteArray& body);
