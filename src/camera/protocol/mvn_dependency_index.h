#pragma once
// A dependency table of parameter-name pairs, resolved to ids and indexed both ways once at start-up.
#include "camera/protocol/mvn_api.h"

#include <span>
#include <vector>

namespace mvn {

struct NamePair
{
    const char* source;
    const char* dependent;
};

class DependencyIndex
{
public:
    DependencyIndex(const NamePair* pairs, size_t count);

    std::span<const uint32_t> dependentsOf(uint32_t source) const { return slice(m_dependents, m_bySource, source); }
    std::span<const uint32_t> sourcesOf(uint32_t dependent) const { return slice(m_sources, m_byDependent, dependent); }
    size_t size() const { return m_count; }
    // Pairs naming a parameter the table does not have; they are left out.
    size_t unresolved() const { return m_unresolved; }

private:
    static std::span<const uint32_t> slice(const std::vector<uint32_t>& ids, const std::vector<uint32_t>& start,
                                           uint32_t id)
    {
        if (id >= MVN_PARAM_COUNT)
            return {};
        return {ids.data() + start[id], ids.data() + start[id + 1]};
    }

    size_t m_count = 0;
    size_t m_unresolved = 0;
    std::vector<uint32_t> m_bySource, m_dependents;
    std::vector<uint32_t> m_byDependent, m_sources;
};

// Derived parameters and their sources; values whose arrival fetches a list again; values and lists whose
// arrival computes a status again.
const DependencyIndex& valueDependencies();
const DependencyIndex& listDependencies();
const DependencyIndex& statusDependencies();
const DependencyIndex& statusListDependencies();

} // namespace mvn
