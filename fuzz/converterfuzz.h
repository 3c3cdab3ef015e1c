#pragma once
// The harness every converter target shares. Each input goes through the converter twice: as
// the whole file, and as edits (KtFuzz::applyEdits) to a valid-shaped file: one of the
// format's sizes, picked by the first byte, with the format's reference block at its start.
// The converters recognise a file only by its exact size, which a fuzzer rarely hits.

#include "quarnfileconverter.h"

#include "fuzzsupport.h"

#include <QByteArray>

#include <initializer_list>
#include <vector>

namespace KtFuzz {

inline void convert(CQuarnFileConverter& converter, std::initializer_list<int> sizes,
                    const CQuarnFileConverter::HeaderBlock& header, const uint8_t* data,
                    size_t size)
{
    static std::vector<unsigned char> target(CQuarnFileConverter::kImageSize);
    // Every converter registered, as the library file does before its first conversion: the
    // converters that chain reach the others through the registry.
    CQuarnFileConverter::initialise();

    // An exactly sized copy: the converters take a writable source.
    std::vector<unsigned char> whole(data, data + size);
    converter.DataConv(whole.data(), static_cast<int>(whole.size()), target.data(),
                       static_cast<int>(target.size()));

    Input in(data, size);
    QByteArray file(sizes.begin()[in.byte() % sizes.size()], '\0');
    std::copy(header.begin(), header.end(), file.begin());
    applyEdits(file, in);
    std::vector<unsigned char> shaped(file.begin(), file.end());
    converter.DataConv(shaped.data(), static_cast<int>(shaped.size()), target.data(),
                       static_cast<int>(target.size()));
}

} // namespace KtFuzz
