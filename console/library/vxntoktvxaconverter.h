#pragma once
// Converter of the multi-part editor's files: a VXA image followed by a trailer of 2,048, 2,052
// or 2,126 bytes. The image is handed back to the registry; the trailer is ignored.

#include "quarnfileconverter.h"

class CVXNToKTVXAConverter : public CQuarnFileConverter
{
public:
    static CVXNToKTVXAConverter* create();
    // Whether the bytes are a whole file of this format: a VXA image and one of the trailers.
    static bool IsSourceFile(const unsigned char* source, int sourceLength);

    bool DataConv(unsigned char* source, int sourceLength, unsigned char* target,
                  int targetLength) override;
    int GetBankSize(int category) override;

private:
    CVXNToKTVXAConverter() = default;
};
