// The converter of the multi-part editor's files (an image with a trailer).
#include "vxatoktvxaconverter.h"
#include "vxntoktvxaconverter.h"

#include "converterfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CQuarnFileConverter::HeaderBlock header =
        CVXAToKTVXAConverter::referenceBlock();
    KtFuzz::convert(*CVXNToKTVXAConverter::create(), {524672, 524676, 524750},
                    header, data, size);
    return 0;
}
