// The library file (the plain image form) opened for import and read from the document stream.

#include "libraryfile.h"

#include "libraryfuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KtFuzz::libraryHarness<CLibraryFile>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KtFuzz::libraryHarness<CLibraryFile>().run(data, size);
    return 0;
}
