#include "vxdtovxaconverter.h"

CVXDToVXAConverter* CVXDToVXAConverter::create()
{
    static CVXDToVXAConverter theConvertor;
    return &theConvertor;
}

bool CVXDToVXAConverter::DataConv(unsigned char*, int, unsigned char*, int)
{
    return false; // conversion not built yet
}

int CVXDToVXAConverter::GetBankSize(int category)
{
    static constexpr int kBankSizes[] = {128, 0, 16, 64, 64, 64};
    return category >= 0 && category < 6 ? kBankSizes[category] : 0;
}
