#pragma once

#include <QString>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/variant.hpp>

#include <cstdint>

namespace TOVA {

// One file of a still sequence at its position (its frame number).
struct StillSequenceFile
{
    StillSequenceFile() = default;
    StillSequenceFile(std::int32_t position, QString const& path);

    std::int32_t pos = 0;
    QString fullPath;
    QString fileName;

    bool operator==(StillSequenceFile const& other) const
    {
        return pos == other.pos && fullPath == other.fullPath;
    }
};

struct ByPos
{
};
struct ByFullPath
{
};

// A position holds at most one file; one file may stand at several positions.
using StillSequenceFileMap = boost::multi_index_container<
    StillSequenceFile,
    boost::multi_index::indexed_by<
        boost::multi_index::ordered_unique<
            boost::multi_index::tag<ByPos>,
            boost::multi_index::member<StillSequenceFile, std::int32_t, &StillSequenceFile::pos>>,
        boost::multi_index::ordered_non_unique<
            boost::multi_index::tag<ByFullPath>,
            boost::multi_index::member<StillSequenceFile, QString, &StillSequenceFile::fullPath>>>>;

// The changes the file-map signal announces; ranges run from first up to, not including, last.
struct StillSequenceChanged
{
    std::int32_t first = 0;
    std::int32_t last = 0;
};
struct StillSequenceDeleted
{
    std::int32_t first = 0;
    std::int32_t last = 0;
};
struct StillSequenceInserted
{
    std::int32_t first = 0;
    std::int32_t last = 0;
};
struct StillSequenceMoved
{
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t dest = 0;
};
struct StillSequenceReversed
{
    std::int32_t first = 0;
    std::int32_t last = 0;
};
using StillSequenceChange = boost::variant<StillSequenceChanged, StillSequenceDeleted, StillSequenceInserted,
                                           StillSequenceMoved, StillSequenceReversed>;

} // namespace TOVA
