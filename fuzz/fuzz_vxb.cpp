// The converter of the later rack-module editor's files.
#include "vxbtovxaconverter.h"

#include "converterfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KtFuzz::convert(*CVXBToVXAConverter::create(), {CVXBToVXAConverter::kFileSize},
                    CVXBToVXAConverter::referenceBlock(), data, size);
    return 0;
}
