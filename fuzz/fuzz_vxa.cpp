// The converter of the earlier model line's library image into this editor's image.
#include "vxatoktvxaconverter.h"

#include "converterfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CQuarnFileConverter::HeaderBlock header =
        CVXAToKTVXAConverter::referenceBlock();
    KtFuzz::convert(*CVXAToKTVXAConverter::create(), {CQuarnFileConverter::kImageSize},
                    header, data, size);
    return 0;
}
