/*
 * Applies edits to a still sequence's position-ordered map of files and fills that map when a clip
 * is opened. The command overloads share one shape: lock the map, check the input, rewrite
 * positions, unlock, then announce the range that changed. A refused command returns false and
 * announces nothing. Positions are slots without gaps, so adding or removing files also shifts the
 * ones behind them, and the range checks rely on that density. The population visitor picks its
 * sort key by the type of identifier it visits and numbers the sorted paths from 0.
 */
#include "clip/kinds/StillSequenceCmd.h"

#include "clip/kinds/StillSequenceClip.h"
#include "core/Logger.h"
#include "imaging/cpu/StillImageFile.h"

#include <QFileInfo>

#include <functional>
#include <map>
#include <stdexcept>
#include <string_view>

namespace TOVA {

using ZarnImageProcessing::StillImageFile;

StillSequenceFile::StillSequenceFile(std::int32_t position, QString const& path)
    : pos(position), fullPath(path), fileName(QFileInfo(path).fileName())
{
}

namespace {

void logRefusal(char const* message)
{
    Logger::Instance().log(Logger::LevelWarning, "%s", message);
}

// A range from outside input: 0 <= first <= last <= count.
bool validRange(std::int32_t first, std::int32_t last, std::size_t count)
{
    // Once first >= 0 and first <= last hold, last cannot be negative when it is cast to size_t.
    // The range is half-open, so first == last == count passes here; the move and delete commands
    // test first against the count themselves.
    return first >= 0 && first <= last && std::size_t(last) <= count;
}

using PosIndex = StillSequenceFileMap::index<ByPos>::type;

// Re-keys the file at `from` to `to`; the caller keeps positions unique.
void moveTo(PosIndex& index, std::int32_t from, std::int32_t to)
{
    auto it = index.find(from);
    // A position without a file is skipped. modify re-sorts the element in place, and in a unique
    // index a clash with an existing key would erase it, so callers shift in an order that leaves
    // the target slot free.
    if (it != index.end())
        index.modify(it, [to](StillSequenceFile& file) { file.pos = to; });
}

// The order of `files` decides the positions; a pos the entries already carry is ignored. The
// target slots must be free before the call.
void addFiles(StillSequenceFileMap& map, std::int32_t position, std::vector<StillSequenceFile> const& files)
{
    for (std::size_t i = 0; i < files.size(); ++i)
        map.insert(StillSequenceFile(position + std::int32_t(i), files[i].fullPath));
}

// Callers run this before they touch the map, so a throw leaves the sequence as it was while the
// lock guard releases the mutex.
void throwOnBadImages(CmdEvaluator const& evaluator, bool check, std::vector<StillSequenceFile> const& files)
{
    std::string message;
    if (check && !evaluator.checkImageIntegrity(files, message))
        throw std::runtime_error(message);
}

} // namespace

bool CmdEvaluator::take(PosIterator start, PosIterator end, StillSequenceFileMap& map,
                        std::vector<StillSequenceFile>& out)
{
    PosIndex& index = map.get<ByPos>();
    if (start == index.end())
        return false;
    // Copy first, erase second: erasing destroys the entries and invalidates iterators to them.
    out.insert(out.end(), start, end);
    index.erase(start, end);
    return true;
}

bool CmdEvaluator::operator()(InsertCmd const& cmd) const
{
    {
        std::lock_guard<std::mutex> lock(m_clip->fileMapMutex());
        StillSequenceFileMap& map = m_clip->fileMap();
        std::size_t const count = map.size();
        // The position must name an existing file: with 5 files, 0 to 4 are accepted and 5 is
        // refused, and an empty map accepts no position.
        if (cmd.position < 0 || std::size_t(cmd.position) >= count) {
            logRefusal("InsertCmd Failed: Index out of range.");
            return false;
        }
        throwOnBadImages(*this, cmd.checkIntegrity, cmd.files);
        PosIndex& index = map.get<ByPos>();
        auto const k = std::int32_t(cmd.files.size());
        // Shifts from the back so that each target slot is already empty. With 5 files and 2
        // inserted at 1, the moves are 4 to 6, 3 to 5, 2 to 4 and 1 to 3, which frees slots 1 and
        // 2.
        for (auto p = std::int32_t(count) - 1; p >= cmd.position; --p)
            moveTo(index, p, p + k);
        addFiles(map, cmd.position, cmd.files);
    }
    // Must stay outside the locked block: std::mutex is not recursive, so a listener that locked
    // the file map on this thread would deadlock.
    m_clip->announce(StillSequenceInserted{cmd.position, cmd.position + std::int32_t(cmd.files.size())});
    return true;
}

// dest is the slot where the block starts after the move, not an insertion point before it. With A
// B C D E, first 1, last 3 and dest 2, k is 2: B and C leave, D drops from 3 to 1, and B and C
// return at 2 and 3, giving A D B C E.
bool CmdEvaluator::operator()(MoveCmd const& cmd) const
{
    {
        std::lock_guard<std::mutex> lock(m_clip->fileMapMutex());
        StillSequenceFileMap& map = m_clip->fileMap();
        auto const count = std::int64_t(map.size());
        // 64-bit arithmetic keeps the difference and dest + k from overflowing on extreme input,
        // which is tested only afterwards.
        std::int64_t const k = std::int64_t(cmd.last) - cmd.first;
        if (!validRange(cmd.first, cmd.last, map.size()) || cmd.first >= count || cmd.dest < 0 ||
            cmd.dest >= count || cmd.dest + k > count) {
            logRefusal("Aborting move: StillSequenceClip moveCmd contains invalid indices.");
            return false;
        }
        PosIndex& index = map.get<ByPos>();
        std::vector<StillSequenceFile> block(index.find(cmd.first), index.lower_bound(cmd.last));
        std::vector<StillSequenceFile> taken;
        bool took = true;
        // Moving up, the files between the old block and its new end close the gap by k; moving
        // down, the files from dest up to the block make room by k.
        if (cmd.first < cmd.dest) {
            index.erase(index.find(cmd.first), index.lower_bound(cmd.last));
            took =
                take(index.lower_bound(cmd.last), index.lower_bound(std::int32_t(cmd.dest + k)), map, taken);
            for (StillSequenceFile& file : taken)
                file.pos -= std::int32_t(k);
        } else {
            took = take(index.lower_bound(cmd.dest), index.lower_bound(cmd.first), map, taken);
            index.erase(index.lower_bound(cmd.first), index.lower_bound(cmd.last));
            for (StillSequenceFile& file : taken)
                file.pos += std::int32_t(k);
        }
        // Does not fire while positions are dense: moving up, last < dest + k <= count, and moving
        // down, dest <= first < count, so the range to take starts at an existing file.
        if (!took)
            logRefusal("StillSequenceClip move failed. take != true");
        for (StillSequenceFile const& file : taken)
            map.insert(file);
        for (std::size_t i = 0; i < block.size(); ++i)
            map.insert(StillSequenceFile(cmd.dest + std::int32_t(i), block[i].fullPath));
    }
    m_clip->announce(StillSequenceMoved{cmd.first, cmd.last, cmd.dest});
    return true;
}

bool CmdEvaluator::operator()(DeleteCmd const& cmd) const
{
    {
        std::lock_guard<std::mutex> lock(m_clip->fileMapMutex());
        StillSequenceFileMap& map = m_clip->fileMap();
        if (!validRange(cmd.first, cmd.last, map.size()) || std::size_t(cmd.first) >= map.size()) {
            logRefusal("DeleteCmd Failed: Index out of range.");
            return false;
        }
        PosIndex& index = map.get<ByPos>();
        std::int32_t const k = cmd.last - cmd.first;
        index.erase(index.lower_bound(cmd.first), index.lower_bound(cmd.last));
        // The map has already shrunk, so adding k gives the old count. Deleting 1 to 3 of 6 files
        // leaves 3, 4 and 5, which become 1, 2 and 3; going upwards, each target slot is free.
        auto const end = std::int32_t(map.size()) + k;
        for (std::int32_t p = cmd.last; p < end; ++p)
            moveTo(index, p, p - k);
    }
    m_clip->announce(StillSequenceDeleted{cmd.first, cmd.last});
    return true;
}

bool CmdEvaluator::operator()(ReplaceCmd const& cmd) const
{
    {
        std::lock_guard<std::mutex> lock(m_clip->fileMapMutex());
        StillSequenceFileMap& map = m_clip->fileMap();
        auto const count = std::int64_t(map.size());
        auto const k = std::int64_t(cmd.files.size());
        // The replaced slots must all exist, since a replacement does not lengthen the sequence
        // and no other file shifts. An empty list passes and leaves the map unchanged.
        if (cmd.position < 0 || cmd.position >= count || cmd.position + k > count) {
            logRefusal("StillSequenceClip ReplaceCmd contains invalid indices. Aborting.");
            return false;
        }
        throwOnBadImages(*this, cmd.checkIntegrity, cmd.files);
        PosIndex& index = map.get<ByPos>();
        index.erase(index.lower_bound(cmd.position), index.lower_bound(std::int32_t(cmd.position + k)));
        addFiles(map, cmd.position, cmd.files);
    }
    m_clip->announce(StillSequenceChanged{cmd.position, cmd.position + std::int32_t(cmd.files.size())});
    return true;
}

bool CmdEvaluator::operator()(ReverseCmd const& cmd) const
{
    {
        std::lock_guard<std::mutex> lock(m_clip->fileMapMutex());
        StillSequenceFileMap& map = m_clip->fileMap();
        // An empty or inverted range ends quietly, without a log entry or an announcement.
        if (cmd.last - cmd.first <= 0)
            return false;
        if (!validRange(cmd.first, cmd.last, map.size())) {
            logRefusal("ReverseCmd Failed: Index out of range.");
            return false;
        }
        PosIndex& index = map.get<ByPos>();
        std::vector<StillSequenceFile> taken;
        if (!take(index.lower_bound(cmd.first), index.lower_bound(cmd.last), map, taken))
            logRefusal("StillSequenceClip move failed. take != true");
        for (StillSequenceFile& file : taken) {
            // Mirrors the slot within the range: for first 2 and last 5, the sum is 6, so 2
            // becomes 4, 3 stays and 4 becomes 2. The whole range was taken out beforehand, so
            // reinserting meets no occupied slot.
            file.pos = cmd.first + cmd.last - 1 - file.pos;
            map.insert(file);
        }
    }
    m_clip->announce(StillSequenceReversed{cmd.first, cmd.last});
    return true;
}

// Reads just the first file, so the others may still be missing or differ in size. `message` is
// written only on failure.
bool CmdEvaluator::checkImageIntegrity(std::vector<StillSequenceFile> const& files,
                                       std::string& message) const
{
    if (files.empty())
        return true;
    QByteArray const path = files.front().fullPath.toUtf8();
    StillImageFile image;
    if (!image.read(path.toStdString())) {
        message =
            "Warning: Failed to load image \"" + path.toStdString() + "\". The image may not exist on disk.";
        return false;
    }
    QSize const size = m_clip->source_size();
    // Negative sides are clamped before the unsigned cast, where they would turn into huge values;
    // the last test still refuses a negative width.
    if (image.columns() == std::uint64_t(std::max(size.width(), 0)) &&
        image.rows() == std::uint64_t(std::max(size.height(), 0)) && size.width() >= 0)
        return true;
    message = "Warning: \"" + path.toStdString() + "\" differs in resolution from the still sequence.";
    return false;
}

namespace {

// Orders digit texts by their value, whatever their length: without leading zeros, a shorter text is the
// smaller number, and texts of one length compare as text.
struct DigitValueLess
{
    // "0" and "000" both give an empty view, so they are equal and sort before other numbers. The
    // view points into `digits`, which must outlive it.
    static std::string_view significant(std::string const& digits)
    {
        std::size_t const first = digits.find_first_not_of('0');
        return first == std::string::npos ? std::string_view() : std::string_view(digits).substr(first);
    }
    bool operator()(std::string const& a, std::string const& b) const
    {
        std::string_view const x = significant(a);
        std::string_view const y = significant(b);
        // "0100" against "99" compares lengths 3 and 2, so 99 comes first although its text is
        // greater.
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    }
};

// Files the parsed paths in key order; a later path with an equal key is dropped.
template <typename Key, typename Less = std::less<Key>, typename KeyOf>
void populateByKey(std::vector<std::string> const& paths, StillSequenceFileMap* map, std::int64_t* out,
                   KeyOf keyOf)
{
    std::map<Key, std::string, Less> ordered;
    for (std::string const& path : paths) {
        std::string name;
        std::string extension;
        zarn::FrameIdent ident;
        if (!static_parser().parse(path, name, ident, extension))
            continue;
        ordered.emplace(keyOf(ident), path);
    }
    // Slots follow rank, not frame number: frames 10, 20 and 30 get 0, 1 and 2. *out becomes the
    // last slot, or -1 if the map stays empty.
    std::int32_t position = 0;
    for (auto const& entry : ordered)
        map->insert(StillSequenceFile(position++, QString::fromUtf8(entry.second.c_str())));
    *out = std::int64_t(map->size()) - 1;
}

} // namespace

// Without a number there is no order to sort by, so exactly one path is accepted; otherwise the
// map and *m_out are left alone.
void FilenamePopulationVisitor::operator()(zarn::NilVal const&) const
{
    if (m_paths.size() != 1) {
        logRefusal("Failed to populate single frame still sequence.");
        return;
    }
    m_map->insert(StillSequenceFile(0, QString::fromUtf8(m_paths.front().c_str())));
    *m_out = 0;
}

void FilenamePopulationVisitor::operator()(zarn::TimeCode const&) const
{
    // boost::get throws bad_get on another identifier type, so the paths must have been filtered
    // to this kind beforehand.
    populateByKey<zarn::TimeCode>(m_paths, m_map, m_out, [](zarn::FrameIdent const& ident) {
        return boost::get<zarn::TimeCode>(ident);
    });
}

void FilenamePopulationVisitor::operator()(std::string const&) const
{
    // Only equal values collide (7 and 007), however many digits the numbers have.
    populateByKey<std::string, DigitValueLess>(m_paths, m_map, m_out, [](zarn::FrameIdent const& ident) {
        return boost::get<std::string>(ident);
    });
}

} // namespace TOVA
