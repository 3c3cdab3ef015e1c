#pragma once
// GUID generator of the transport library.

#include "utilities.h"

#include <cstdint>

// Fills the record with a new random GUID. KtResult::NotImplemented for a null pointer.
int32_t CoCreateGuid(Z_GUID* guid);
