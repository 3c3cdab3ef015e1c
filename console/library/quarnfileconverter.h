#pragma once
// Import of earlier models' library files: the converter registry and the helpers the
// converters share (reference blocks, the header test, bounded table lookups and the
// table-driven byte maps).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

class CQuarnFileConverter
{
public:
    // Size in bytes of this editor's library image, the target of every conversion.
    static constexpr int kImageSize = 522624;
    // Length of the reference block compared with the start of a file.
    static constexpr int kHeaderLength = 128;

    virtual ~CQuarnFileConverter();

    // Converts a whole file into the 522,624-byte image at target. False, with target
    // untouched, when the file is not of this converter's format or targetLength is wrong.
    virtual bool DataConv(unsigned char* source, int sourceLength, unsigned char* target,
                          int targetLength) = 0;
    // Number of voices of a library category in the source format; 0 for any other category.
    virtual int GetBankSize(int category) = 0;

    // Every converter constructed so far, in construction order. Never shrinks.
    static std::vector<CQuarnFileConverter*>& registry();
    // Creates the converters in the order the registry tries them; later calls change nothing.
    static void initialise();
    // Offers the file to each registered converter in turn; converter is the one that
    // succeeded, or null when none did.
    static bool ConvertFile(unsigned char* source, int sourceLength, unsigned char* target,
                            int targetLength, CQuarnFileConverter*& converter);

    using HeaderBlock = std::array<unsigned char, kHeaderLength>;
    // "<model> VCE EDITORVer 01.00", seven spaces, 16 x FF, "QZBK", 76 x FF.
    static HeaderBlock editorHeaderBlock(const char* model);
    // "<model> VCE V1.00" at 0 and again at 64, every other byte zero.
    static HeaderBlock moduleHeaderBlock(const char* model);
    // strncmp over at most 128 bytes of source against block; a source that ends before the
    // comparison does fails.
    static bool headerMatches(const unsigned char* source, int sourceLength,
                              const HeaderBlock& block);
    // The recognition every converter makes before it writes: a target of the image's size, and
    // a source of one of the format's sizes that passes the header test (each converter's
    // IsSourceFile, which also tells a file's format by its content without converting it).
    static bool isTarget(const unsigned char* target, int targetLength);
    static bool isSourceOf(const unsigned char* source, int sourceLength,
                           std::initializer_list<int> sizes, const HeaderBlock& block);

    // Bounded lookup for a table index taken from file bytes: an index outside the table
    // leaves the value as it was.
    template <typename T, std::size_t N, typename V>
    static V lookup(const std::array<T, N>& table, long index, V current)
    {
        return index >= 0 && std::size_t(index) < N ? V(table[std::size_t(index)]) : current;
    }

    // One field of a byte map: length bytes from source offset to target offset, or, with
    // source < 0, length bytes of the constant fill.
    struct ByteCopy
    {
        int target;
        int source;
        int length;
        uint8_t fill = 0;
    };
    // Applies a byte map from one record to another.
    static void applyMap(std::span<const ByteCopy> map, const unsigned char* source,
                         unsigned char* target);

    // True when every field of the map lies inside a source record of sourceSize bytes and a
    // target record of targetSize bytes (checked at compile time for each converter's maps).
    static constexpr bool mapFits(std::span<const ByteCopy> map, int sourceSize, int targetSize)
    {
        for (const ByteCopy& c : map) {
            if (c.length <= 0 || c.target < 0 || c.target + c.length > targetSize)
                return false;
            if (c.source >= 0 && c.source + c.length > sourceSize)
                return false;
        }
        return true;
    }

    // Where one kind of voice record lies in a file: count records of recordSize bytes from
    // offset, banks back to back.
    struct SourceRegion
    {
        int offset;
        int count;
        int recordSize;
        constexpr int end() const { return offset + count * recordSize; }
    };

    // The regions of the earlier model line's image (the VXA image) that the converters write,
    // the same layout as this editor's image. Directory entries are 32 bytes, of which a
    // converter writes the first 14: the 10-byte voice name and 4 zero bytes.
    struct ImageRegion
    {
        int directory;   // first directory entry
        int records;     // first voice record
        int count;       // voice records
        int recordSize;  // from one record to the next
        int usedSize;    // bytes of a record that the converters write, from its start
        constexpr SourceRegion asSource() const { return {records, count, recordSize}; }
    };
    static constexpr int kDirectoryEntrySize = 32;
    static constexpr int kNameLength = 10;
    static constexpr int kNameEntryLength = 14;
    static constexpr ImageRegion kNormalVoices{608, 39712, 256, 960, 948};
    static constexpr ImageRegion kDrumVoices{8832, 286528, 32, 5072, 3915};
    static constexpr ImageRegion kBoardVoices{9888, 455008, 192, 352, 349};

    // Voices per library category of the image: two normal banks, the drum voices, three
    // board banks.
    static constexpr std::array<int, 6> kImageBankSizes{128, 128, 32, 64, 64, 64};

    // Positions of the blocks inside an image voice record.
    static constexpr int kCommon1Size = 82;        // every kind; the name in its first 10 bytes
    static constexpr int kNormalCommon2Size = 230;
    static constexpr int kElementBlock = 312;      // element i at 312 + 159 x i
    static constexpr int kElementSize = 159;
    static constexpr int kElements = 4;
    static constexpr int kDrumCommon2Size = 183;
    static constexpr int kKeyBlock = 265;          // key k (0 to 72) at 265 + 50 x k
    static constexpr int kKeySize = 50;
    static constexpr int kKeys = 73;
    static constexpr int kBoardCommonSize = 164;
    static constexpr int kBoardElementBlock = 246;
    static constexpr int kBoardElementSize = 103;

    static unsigned char* elementBlock(unsigned char* record, int i)
    {
        return record + kElementBlock + kElementSize * i;
    }
    static unsigned char* keyBlock(unsigned char* record, int k)
    {
        return record + kKeyBlock + kKeySize * k;
    }
    // A drum key whose bytes 8 and 9 are both 0 gets 63 and 16, the target's neutral pair.
    static void fillEmptyKeyPair(unsigned char* key)
    {
        if (key[8] == 0 && key[9] == 0) {
            key[8] = 63;
            key[9] = 16;
        }
    }

    // The working copy of one kind of voice: the written bytes of each image record, back to
    // back, and the name table. Lives inside a converter singleton (static storage).
    template <int Count, int UsedSize>
    struct VoiceRecords
    {
        static constexpr int count = Count;
        std::array<unsigned char, std::size_t(Count) * UsedSize> bytes{};
        std::array<std::array<unsigned char, kNameEntryLength>, Count> names{};

        unsigned char* record(int i) { return bytes.data() + std::size_t(i) * UsedSize; }
        const unsigned char* record(int i) const { return bytes.data() + std::size_t(i) * UsedSize; }
        // The name entry of voice i: the first 10 bytes of its record, then 4 zero bytes.
        void takeName(int i)
        {
            names[i].fill(0);
            std::copy_n(record(i), kNameLength, names[i].begin());
        }
        // Reads records [first, first + n) of this copy from a file region through a byte map
        // (source record -> image record), and their names.
        void read(const unsigned char* file, const SourceRegion& from, int first,
                  std::span<const ByteCopy> map)
        {
            for (int i = 0; i < from.count; ++i) {
                applyMap(map, file + from.offset + std::size_t(i) * from.recordSize,
                         record(first + i));
                takeName(first + i);
            }
        }
        // Writes records and name entries [0, n) into an image region.
        void write(unsigned char* image, const ImageRegion& to, int n) const
        {
            for (int i = 0; i < n; ++i) {
                std::copy_n(record(i), UsedSize,
                            image + to.records + std::size_t(i) * to.recordSize);
                std::copy(names[i].begin(), names[i].end(),
                          image + to.directory + std::size_t(i) * kDirectoryEntrySize);
            }
        }
    };

protected:
    // Registers the new converter; it is never removed.
    CQuarnFileConverter();
};
