#include "vxntoktvxaconverter.h"

#include "vxatoktvxaconverter.h"

CVXNToKTVXAConverter* CVXNToKTVXAConverter::create()
{
    static CVXNToKTVXAConverter theConvertor;
    return &theConvertor;
}

bool CVXNToKTVXAConverter::IsSourceFile(const unsigned char* source, int sourceLength)
{
    // The image followed by a trailer of 2,048, 2,052 or 2,126 bytes.
    return isSourceOf(source, sourceLength, {524672, 524676, 524750},
                      CVXAToKTVXAConverter::referenceBlock());
}

bool CVXNToKTVXAConverter::DataConv(unsigned char* source, int sourceLength,
                                    unsigned char* target, int targetLength)
{
    if (!isTarget(target, targetLength) || !IsSourceFile(source, sourceLength))
        return false;
    // The inner call cannot come back here: a source of the image's size fails the size test.
    CQuarnFileConverter* inner = nullptr;
    return ConvertFile(source, kImageSize, target, kImageSize, inner);
}

int CVXNToKTVXAConverter::GetBankSize(int category)
{
    return lookup(kImageBankSizes, category, 0);
}
