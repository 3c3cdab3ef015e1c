// The converter of the family's first editor's files, chained into the image converter.
#include "vxdtovxaconverter.h"

#include "converterfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CQuarnFileConverter::HeaderBlock header =
        CVXDToVXAConverter::referenceBlock();
    KtFuzz::convert(*CVXDToVXAConverter::create(), {CVXDToVXAConverter::kFileSize},
                    header, data, size);
    return 0;
}
