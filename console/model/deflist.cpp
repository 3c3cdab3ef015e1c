/*
 * Reads the counted lists of a selected section, and the count from ReadSize bounds the keys that
 * ReadNames then asks for.
 */
#include "deflist.h"

#include "inifilejob.h"
#include "mem.h"

#include <charconv>
#include <cstring>

namespace DefList {

bool ReadSize(CIniFileJob& job, int& count)
{
    int size = 0;
    if (!job.GetItem("size", size) || size < 0)
        return false;
    count = size;
    return true;
}

bool ReadLine(CIniFileJob& job, int index, char* line)
{
    // Index 12 becomes the key "12". The 15 characters offered to to_chars hold a 32-bit int with
    // its sign, and the sixteenth is left for the terminator.
    char key[16];
    *std::to_chars(key, key + sizeof key - 1, index).ptr = '\0';
    return job.GetItem(key, line);
}

bool ReadNames(CIniFileJob& job, int count, QList<QByteArray>& names)
{
    names.clear();
    char value[CIniFileJob::kValueSize];
    for (int i = 0; i < count; ++i) {
        if (!ReadLine(job, i, value) || std::strlen(value) > CIniFileJob::kMaxNameLength)
            return false;
        names.append(QByteArray(value));
    }
    return true;
}

bool NewHexBytes(const char* hex, int count, unsigned char** out)
{
    // The division of work matters here: the length is checked before the conversion, so count 3
    // needs at least 6 digits.
    if (count < 0 || count > CIniFileJob::kMaxHexBytes || !hex
        || std::strlen(hex) < 2 * static_cast<size_t>(count))
        return false;
    return CMem().NewSetByte(hex, out, count);
}

} // namespace DefList
