#pragma once
// The harness every converter target shares. Each input goes through the converter twice: as
// the whole file, and as edits (KtFuzz::applyEdits) to a valid-shaped file: one of the
// format's sizes, picked by the first byte, with the format's reference block at its start.
// The converters recognise a file only by its exact size, which a fuzzer rarely hits. Each
// file is offered to the converter itself and then to the registry, as an import offers it
// (the converters chain into the image converter there), and the converter's bank sizes are
// asked for. A converter whose decisions hang on a few bytes of its records gives their offsets
// as anchors (KtFuzz::Positions), so that the edits land there rather than anywhere in a file
// of half a megabyte. The buffers are reused from input to input: under ASan a fresh
// image-sized block costs milliseconds of page faults.

#include "quarnfileconverter.h"

#include "fuzzsupport.h"

#include <initializer_list>
#include <map>
#include <vector>

namespace KtFuzz {

inline void offer(CQuarnFileConverter& converter, std::vector<unsigned char>& file)
{
    static std::vector<unsigned char> target(CQuarnFileConverter::kImageSize);
    const int size = static_cast<int>(file.size());
    const int targetSize = static_cast<int>(target.size());
    converter.DataConv(file.data(), size, target.data(), targetSize);
    CQuarnFileConverter* chosen = nullptr;
    if (CQuarnFileConverter::ConvertFile(file.data(), size, target.data(), targetSize, chosen)
        && chosen) {
        for (int category = -1; category <= 6; ++category)
            chosen->GetBankSize(category);
    }
}

inline void convert(CQuarnFileConverter& converter, std::initializer_list<int> sizes,
                    const CQuarnFileConverter::HeaderBlock& header, const uint8_t* data,
                    size_t size, const Positions& at = {})
{
    // One shaped file of each size, exactly sized, so that a read past the file leaves its
    // buffer.
    static std::map<int, std::vector<unsigned char>> shapedFiles;
    for (int category = -1; category <= 6; ++category)
        converter.GetBankSize(category);

    // An exactly sized copy: the converters take a writable source.
    std::vector<unsigned char> whole(data, data + size);
    offer(converter, whole);

    Input in(data, size);
    const int shapedSize = sizes.begin()[in.byte() % sizes.size()];
    std::vector<unsigned char>& file = shapedFiles[shapedSize];
    file.assign(static_cast<size_t>(shapedSize), 0);
    std::copy(header.begin(), header.end(), file.begin());
    applyEdits(reinterpret_cast<char*>(file.data()), shapedSize, in, at);
    offer(converter, file);
}

} // namespace KtFuzz

// Every converter registered before a target makes its own, as the library file does before its
// first conversion: the registry then holds them in the application's order, and a file of an
// earlier format offered there goes through the image converter, which chains into that
// format's converter. Made the other way round, a target's converter would come first and take
// the file itself.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CQuarnFileConverter::initialise();
    return 0;
}
