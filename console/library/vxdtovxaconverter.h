#pragma once
// Converter of the family's first editor's library files (VXD, 284,544 bytes) into the earlier
// model line's library image (VXA, 522,624 bytes). A process-wide singleton with its working copy
// inside; one conversion at a time, no lock.

class CVXDToVXAConverter
{
public:
    static CVXDToVXAConverter* create();

    bool DataConv(unsigned char* source, int sourceLength, unsigned char* target, int targetLength);
    int GetBankSize(int category);

private:
    CVXDToVXAConverter() = default;
};
