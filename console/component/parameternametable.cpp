#include "parameternametable.h"

#include "parameternamesource.h"

namespace {
constexpr valentry kGroupEnd = {nullptr, -1, -1, 255};
}

ParameterNameTable::ParameterNameTable(bool linkFlush)
{
    const auto source = parameterNameSource();
    std::vector<size_t> starts;
    for (const ParamGroupSource& group : source) {
        starts.push_back(m_records.size());
        for (const ParamNameSource& entry : group.names) {
            if (linkFlush && entry.scope == NameTableOnly)
                continue;
            m_records.push_back({entry.name, group.block, entry.param, 1});
        }
        m_records.push_back(kGroupEnd);
    }
    // Record addresses are taken only now that the record array has its final size.
    for (size_t i = 0; i < source.size(); ++i) {
        m_groups.push_back({source[i].name, &m_records[starts[i]]});
        m_map.emplace(m_groups.back().name, m_groups.back().first);
    }
}

const ParameterNameTable& ParameterNameTable::nameTable()
{
    static const ParameterNameTable table(false);
    return table;
}

const ParameterNameTable& ParameterNameTable::linkFlushTable()
{
    static const ParameterNameTable table(true);
    return table;
}

namespace {
// Both tables and their maps exist from the moment the library is loaded.
[[maybe_unused]] const bool s_builtAtLoad =
    (ParameterNameTable::nameTable(), ParameterNameTable::linkFlushTable(), true);
} // namespace
