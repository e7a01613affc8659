#pragma once

#include "clip/kinds/FileNameParser.h"
#include "clip/kinds/StillSequenceFileMap.h"

#include <boost/variant.hpp>

#include <cstdint>
#include <string>
#include <vector>

// The edit commands of a still sequence's file map, their evaluator and the first population of the map.
namespace TOVA {

class StillSequenceClip;

struct InsertCmd
{
    std::int32_t position = 0;
    std::vector<StillSequenceFile> files;
    bool checkIntegrity = false;
};

struct MoveCmd
{
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t dest = 0;
};

struct DeleteCmd
{
    std::int32_t first = 0;
    std::int32_t last = 0;
};

struct ReplaceCmd
{
    std::int32_t position = 0;
    std::vector<StillSequenceFile> files;
    bool checkIntegrity = false;
};

struct ReverseCmd
{
    std::int32_t first = 0;
    std::int32_t last = 0;
};

using StillSequenceCmd = boost::variant<InsertCmd, MoveCmd, DeleteCmd, ReplaceCmd, ReverseCmd>;

// Applies one command to the clip's file map under its file-map lock, keeping the positions dense, and
// announces the change after the lock is released. Commands may come from a sidecar, so every range is
// checked against the map (0 <= first <= last <= count) before anything changes.
class CmdEvaluator : public boost::static_visitor<bool>
{
public:
    explicit CmdEvaluator(StillSequenceClip* clip) : m_clip(clip) {}

    bool operator()(InsertCmd const& cmd) const;
    bool operator()(MoveCmd const& cmd) const;
    bool operator()(DeleteCmd const& cmd) const;
    bool operator()(ReplaceCmd const& cmd) const;
    bool operator()(ReverseCmd const& cmd) const;

    // True when the first file reads and has the clip's source size; otherwise false with the message.
    bool checkImageIntegrity(std::vector<StillSequenceFile> const& files, std::string& message) const;

    using PosIterator = StillSequenceFileMap::index<ByPos>::type::iterator;
    // Moves the entries of [start, end) out of the map onto the end of `out`; false when start is the end.
    static bool take(PosIterator start, PosIterator end, StillSequenceFileMap& map,
                     std::vector<StillSequenceFile>& out);

private:
    StillSequenceClip* m_clip;
};

// The files of one frame number: the one the sequence takes, then those it leaves out.
using StillNumberClash = std::vector<std::string>;

// Fills a newly opened clip's file map in frame order from the paths the discovery found, visiting the
// opened file's identifier. Of files of one number (7 and 007) the opened file is taken, else one written
// as the opened file writes its number, else the first by name, whatever order the folder lists them in;
// each such number is recorded in `clashes` when one is given.
class FilenamePopulationVisitor : public boost::static_visitor<void>
{
public:
    FilenamePopulationVisitor(std::vector<std::string> paths, StillSequenceFileMap* map, std::int64_t* out,
                              std::string opened = {}, std::vector<StillNumberClash>* clashes = nullptr)
        : m_paths(std::move(paths)), m_map(map), m_out(out), m_opened(std::move(opened)), m_clashes(clashes)
    {
    }

    void operator()(zarn::NilVal const&) const;
    void operator()(zarn::TimeCode const&) const;
    void operator()(std::string const& openedDigits) const;

private:
    std::vector<std::string> m_paths;
    StillSequenceFileMap* m_map;
    std::int64_t* m_out;
    std::string m_opened;
    std::vector<StillNumberClash>* m_clashes;
};

} // namespace TOVA
