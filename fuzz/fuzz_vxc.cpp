// The converter of the rack-module editor's files.
#include "vxctovxaconverter.h"

#include "converterfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CQuarnFileConverter::HeaderBlock header =
        CQuarnFileConverter::moduleHeaderBlock("R2473");
    KtFuzz::convert(*CVXCToVXAConverter::create(), {CVXCToVXAConverter::kFileSize},
                    header, data, size);
    return 0;
}
