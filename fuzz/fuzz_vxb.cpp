// The converter of the later rack-module editor's files.
#include "vxbtovxaconverter.h"

#include "converterfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CQuarnFileConverter::HeaderBlock header =
        CQuarnFileConverter::moduleHeaderBlock("R2551");
    KtFuzz::convert(*CVXBToVXAConverter::create(), {CVXBToVXAConverter::kFileSize},
                    header, data, size);
    return 0;
}
