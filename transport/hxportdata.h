#pragma once
// Port table handed between libraries: filled by TMIDITransport::MIDIPorts or by the host's
// port enumeration, owned by the caller. The record is the host's (hostinterfaces.h).

#include "hostinterfaces.h"
