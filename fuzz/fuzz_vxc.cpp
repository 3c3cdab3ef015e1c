// The converter of the rack-module editor's files.
#include "vxctovxaconverter.h"

#include "converterfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KtFuzz::convert(*CVXCToVXAConverter::create(), {CVXCToVXAConverter::kFileSize},
                    CVXCToVXAConverter::referenceBlock(), data, size);
    return 0;
}
