// The chunked container form of the library file opened for import and read from the document
// stream.

#include "libfileqzbk.h"

#include "libraryfuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KtFuzz::libraryHarness<CLibFileQZBK>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KtFuzz::libraryHarness<CLibFileQZBK>().run(data, size);
    return 0;
}
