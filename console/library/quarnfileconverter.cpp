/*
 * Matches an earlier model's library file to the converter that can rewrite it as this editor's
 * image. Constructing a converter adds it to one shared list, which ConvertFile() walks until a
 * converter accepts the file; initialise() must run first, as an empty list accepts nothing. The
 * other functions are building blocks for converters: reference headers, recognition tests and
 * byte maps.
 */
#include "quarnfileconverter.h"

#include "vxatoktvxaconverter.h"
#include "vxbtovxaconverter.h"
#include "vxctovxaconverter.h"
#include "vxdtovxaconverter.h"
#include "vxntoktvxaconverter.h"

#include <algorithm>
#include <cstring>

CQuarnFileConverter::CQuarnFileConverter()
{
    // The derived part is not built yet, so DataConv must not be called through this entry until
    // construction ends. The list keeps a plain pointer, so the object has to outlive later walks.
    registry().push_back(this);
}

CQuarnFileConverter::~CQuarnFileConverter() = default;

std::vector<CQuarnFileConverter*>& CQuarnFileConverter::registry()
{
    static std::vector<CQuarnFileConverter*> converters;
    return converters;
}

void CQuarnFileConverter::initialise()
{
    // Each create() registers its converter on the first call only.
    CVXAToKTVXAConverter::create();
    CVXNToKTVXAConverter::create();
    CVXDToVXAConverter::create();
    CVXCToVXAConverter::create();
    CVXBToVXAConverter::create();
}

bool CQuarnFileConverter::ConvertFile(unsigned char* source, int sourceLength,
                                      unsigned char* target, int targetLength,
                                      CQuarnFileConverter*& converter)
{
    // Index walk: a converter may register another one while we are inside it.
    auto& converters = registry();
    // The size is read again on each pass, so a converter added meanwhile is tried in this same
    // walk.
    for (std::size_t i = 0; i < converters.size(); ++i) {
        if (converters[i]->DataConv(source, sourceLength, target, targetLength)) {
            converter = converters[i];
            return true;
        }
    }
    converter = nullptr;
    return false;
}

CQuarnFileConverter::HeaderBlock CQuarnFileConverter::editorHeaderBlock(const char* model)
{
    HeaderBlock block;
    block.fill(0xFF);
    const char* text = " VCE EDITORVer 01.00       ";
    const std::size_t modelLength = std::strlen(model);
    std::memcpy(block.data(), model, modelLength);
    // The limit keeps model and text within 32 bytes: five model characters leave room for all 27
    // of the text, eight leave 24 and drop three trailing spaces.
    std::memcpy(block.data() + modelLength, text, std::min<std::size_t>(std::strlen(text), 32 - modelLength));
    std::memcpy(block.data() + 48, "QZBK", 4);
    return block;
}

CQuarnFileConverter::HeaderBlock CQuarnFileConverter::moduleHeaderBlock(const char* model)
{
    HeaderBlock block{};
    const std::size_t modelLength = std::strlen(model);
    const char* text = " VCE V1.00";
    for (std::size_t at : {std::size_t(0), std::size_t(64)}) {
        std::memcpy(block.data() + at, model, modelLength);
        std::memcpy(block.data() + at + modelLength, text, std::strlen(text));
    }
    return block;
}

bool CQuarnFileConverter::headerMatches(const unsigned char* source, int sourceLength,
                                        const HeaderBlock& block)
{
    if (!source || sourceLength <= 0)
        return false;
    for (int i = 0; i < kHeaderLength; ++i) {
        if (i >= sourceLength)
            return false;
        if (source[i] != block[i])
            return false;
        // Tested after the comparison, so the source must hold the zero too: a module block with a
        // five-character model is decided by bytes 0 to 15.
        if (block[i] == 0)
            return true;
    }
    return true;
}

void CQuarnFileConverter::applyMap(std::span<const ByteCopy> map, const unsigned char* source,
                                   unsigned char* target)
{
    for (const ByteCopy& c : map) {
        // Bounds are not checked here; the map must satisfy mapFits for both record sizes.
        if (c.source >= 0)
            std::memcpy(target + c.target, source + c.source, std::size_t(c.length));
        else
            std::memset(target + c.target, c.fill, std::size_t(c.length));
    }
}

bool CQuarnFileConverter::isTarget(const unsigned char* target, int targetLength)
{
    return target && targetLength == kImageSize;
}

bool CQuarnFileConverter::isSourceOf(const unsigned char* source, int sourceLength,
                                     std::initializer_list<int> sizes, const HeaderBlock& block)
{
    return source && std::find(sizes.begin(), sizes.end(), sourceLength) != sizes.end()
           && headerMatches(source, sourceLength, block);
}
