// The converter of the later rack-module editor's files. Its own conversion copies the records
// whatever they hold; the decisions are on the drum keys (its empty-key pair, and the image
// converter's key kinds that the registry's offer chains into), so the edits are anchored at
// the start of every drum key of the file and at the file's regions.
#include "vxbtovxaconverter.h"

#include "converterfuzz.h"

namespace {

// The file's drum voices: 32 records of 4,138 bytes from 373,760; a record's keys start 4 bytes
// after the image record's (the dropped bytes after its common blocks).
constexpr qsizetype kDrumRecords = 373760;
constexpr qsizetype kDrumRecordSize = 4138;
constexpr qsizetype kDrumVoices = 32;
constexpr qsizetype kFileKeyBlock = CQuarnFileConverter::kKeyBlock + 4;

const KtFuzz::Positions& fields()
{
    static const KtFuzz::Positions positions = [] {
        // The header, the normal banks, the board banks and the end of the file.
        std::vector<qsizetype> anchors{0, 8192, 506176, CVXBToVXAConverter::kFileSize - 1};
        for (qsizetype d = 0; d < kDrumVoices; ++d) {
            const qsizetype record = kDrumRecords + d * kDrumRecordSize;
            anchors.push_back(record);
            for (qsizetype k = 0; k < CQuarnFileConverter::kKeys; ++k)
                anchors.push_back(record + kFileKeyBlock + CQuarnFileConverter::kKeySize * k);
        }
        return KtFuzz::Positions(std::move(anchors));
    }();
    return positions;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KtFuzz::convert(*CVXBToVXAConverter::create(), {CVXBToVXAConverter::kFileSize},
                    CVXBToVXAConverter::referenceBlock(), data, size, fields());
    return 0;
}
