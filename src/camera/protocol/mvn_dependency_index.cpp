/*
 * Resolves name pairs to parameter ids and packs them into two offset-and-value arrays, one per
 * direction, so a lookup is a slice between two neighbouring offsets. The constructor drops pairs
 * with out-of-range ids first, because build indexes by key without checking it.
 */
#include "camera/protocol/mvn_dependency_index.h"

namespace mvn {

namespace {

// Counting sort by key, keeping the table's order within a key.
void build(const std::vector<std::pair<uint32_t, uint32_t>>& pairs, std::vector<uint32_t>& start,
           std::vector<uint32_t>& values)
{
    start.assign(MVN_PARAM_COUNT + 1, 0);
    for (const auto& [key, value] : pairs)
        ++start[key + 1];
    // Running totals turn counts into offsets: keys 1, 1, 3 give start[1]=0, start[2]=2,
    // start[3]=2, start[4]=3.
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    values.resize(pairs.size());
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (const auto& [key, value] : pairs)
        values[next[key]++] = value;
}

} // namespace

DependencyIndex::DependencyIndex(const NamePair* pairs, size_t count)
{
    std::vector<std::pair<uint32_t, uint32_t>> bySource, byDependent;
    for (size_t i = 0; i < count; ++i) {
        uint32_t const s = mvn_get_id(nullptr, pairs[i].source);
        uint32_t const d = mvn_get_id(nullptr, pairs[i].dependent);
        if (s >= MVN_PARAM_COUNT || d >= MVN_PARAM_COUNT) {
            ++m_unresolved;
            continue;
        }
        bySource.emplace_back(s, d);
        byDependent.emplace_back(d, s);
    }
    m_count = bySource.size();
    build(bySource, m_bySource, m_dependents);
    build(byDependent, m_byDependent, m_sources);
}

} // namespace mvn
