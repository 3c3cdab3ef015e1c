#pragma once
// The console's two compiled-in parameter-name tables: the name table that resolves named
// addresses, and the link-flush table that the document object re-sends group by group.
// Both are built once, when the console library loads, and never change afterwards, so
// they are read without a lock.

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

// One parameter name. Each group is an array of these in ascending param order, ended by
// {nullptr, -1, -1, 255}.
struct valentry {
    const char* name;
    // Above 255: element in the high byte, channel in the low byte. 255 or less: the element
    // alone, the channel comes from the named address.
    int16_t block;
    int16_t param; // third byte of the instrument address
    uint8_t size;  // bytes; 1 in every record
};

// A group of a table: its name and its first record.
struct valgroup {
    const char* name;
    const valentry* first;
};

struct ltstr {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using ParamNameMap = std::map<const char*, const valentry*, ltstr>;

class ParameterNameTable {
public:
    static const ParameterNameTable& nameTable();
    static const ParameterNameTable& linkFlushTable();

    // Group entries in table order.
    const std::vector<valgroup>& groups() const { return m_groups; }
    // Group name -> first record.
    const ParamNameMap& map() const { return m_map; }

    ParameterNameTable(const ParameterNameTable&) = delete;
    ParameterNameTable& operator=(const ParameterNameTable&) = delete;

private:
    explicit ParameterNameTable(bool linkFlush);

    std::vector<valentry> m_records; // all groups back to back, each with its terminator
    std::vector<valgroup> m_groups;
    ParamNameMap m_map;
};
