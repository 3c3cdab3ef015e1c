#pragma once
// Values and bodies of the console's chunk on the host's project stream.

#include "hostinterfaces.h"

#include <QByteArray>

// A 32-bit value on the host's stream in big-endian byte order. Each answers the stream's
// error, or 0x80000008 when fewer than four bytes went through.
long write_int4(IStream* stream, ULONG value);
long read_int4(IStream* stream, ULONG& value);
// A big-endian length and that many bytes. A length above `limit` or beyond the stream's end is
// refused (0x80000008) without allocating it whole; host errors are answered as they are.
long readChunkBody(IStream* stream, ULONG limit, QByteArray& body);
