/*
 * Resolves group and parameter names to block, param and size, and back, through one process-wide
 * atomic map pointer. The first reference publishes the map and the last withdraws it, so lookups
 * succeed only in between. Separate helpers read character pairs as signed bytes.
 */
#include "lookuputility.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex s_mutex;
int s_refCount = 0;
std::atomic<const ParamNameMap*> s_map{nullptr};
} // namespace

namespace NS_LookupUtility {

int AddRef()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    ++s_refCount;
    if (!s_map.load())
        s_map.store(&ParameterNameTable::nameTable().map());
    return s_refCount;
}

int Release()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_refCount == 0)
        return 0;
    if (--s_refCount == 0)
        s_map.store(nullptr);
    return s_refCount;
}

bool lookup(element_s& out, const char* group, const char* param)
{
    // Loaded once, so that a Release on another thread cannot turn the pointer null halfway
    // through.
    const ParamNameMap* map = s_map.load();
    if (!map || !group)
        return false;
    const auto it = map->find(group);
    if (it == map->end())
        return false;
    const valentry* record = it->second;
    if (param) {
        while (record->name && std::strcmp(record->name, param) != 0)
            ++record;
        if (!record->name)
            return false;
    }
    out.block = record->block;
    out.param = static_cast<uint8_t>(record->param);
    out.size = record->size;
    return true;
}

bool reverselookup(element_s& in, QString& group, QString& param)
{
    const ParamNameMap* map = s_map.load();
    if (!map)
        return false;
    for (const auto& [name, first] : *map) {
        if (first->block != in.block || first->size != in.size)
            continue;
        const valentry* record = first;
        // in.param counts records from the group's start and is not compared with their param
        // field; testing for the terminator at each step keeps the walk inside the group.
        for (int position = 0; position < in.param; ++position) {
            if (!record->name)
                return false;
            ++record;
        }
        if (!record->name)
            return false;
        group = QString::fromLatin1(name);
        param = QString::fromLatin1(record->name);
        return true;
    }
    return false;
}

const ParamNameMap* initializeLookup()
{
    const ParamNameMap* expected = nullptr;
    // Stores only over null, so a map already current stays; the reference count is untouched.
    s_map.compare_exchange_strong(expected, &ParameterNameTable::nameTable().map());
    return s_map.load();
}

void terminateLookup()
{
    s_map.store(nullptr);
}

} // namespace NS_LookupUtility

namespace {
// "0".."9" (and anything else up to "@") by distance from "0", letters from "A" = 10.
int hexDigit(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    return c <= '@' ? c - '0' : c - 'A' + 10;
}

int nextDigit(const char*& cursor)
{
    if (*cursor == '\0')
        return 0;
    return hexDigit(*cursor++);
}
} // namespace

int8_t readHexSignedByte(const char*& cursor)
{
    // Separate statements fix the order, as each call moves the cursor: "FF" gives 15 * 16 + 15 =
    // 255, returned as -1, and "7" gives 112.
    const int high = nextDigit(cursor);
    const int low = nextDigit(cursor);
    return static_cast<int8_t>(static_cast<uint8_t>((high * 16 + low) & 0xFF));
}
