/*
 * Finds the files that belong to one still sequence and tells apart sequences that share a name
 * but write their numbers differently. A folder is listed and filtered by file type and extension,
 * then the paths are parsed and kept if name, extension and identifier kind match. Both steps
 * split their input into consecutive runs with one output list per run, joined in run order, so
 * the result keeps the order of the listing. StillSequenceWriting works out the zero padding from
 * the files themselves, and stillSequenceHeads uses it to pick one file for each sequence.
 */
#include "clip/kinds/StillSequenceDiscovery.h"

#include "core/PooledWork.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <new>
#include <thread>

namespace TOVA {

namespace {

// Joins every started worker on the way out, also when a later one fails to start.
class WorkerGroup
{
public:
    WorkerGroup() = default;
    WorkerGroup(WorkerGroup const&) = delete;
    WorkerGroup& operator=(WorkerGroup const&) = delete;
    // Destroying a std::thread that is still joinable terminates the program, so this also covers
    // leaving by an exception.
    ~WorkerGroup() { joinAll(); }

    template <typename F> void start(F&& function) { m_threads.emplace_back(std::forward<F>(function)); }
    void joinAll()
    {
        // The joinable() test makes a second call harmless, as when the destructor follows an
        // explicit joinAll().
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }

private:
    std::vector<std::thread> m_threads;
};

// Cuts [0, count) into half-open runs; callers must choose workers * run >= count, or the tail is
// lost. 10 items, 4 workers and a run of 4 give (0,4), (4,8) and (8,10), so there may be fewer
// runs than workers, and none for a count of 0.
WorkerRuns splitRuns(std::size_t count, std::size_t workers, std::size_t run)
{
    WorkerRuns runs;
    for (std::size_t i = 0; i < workers && i * run < count; ++i)
        runs.emplace_back(i * run, std::min((i + 1) * run, count));
    return runs;
}

bool sameLettersIgnoringCase(std::string const& a, std::string const& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

template <typename Item, typename Work>
void runInParallel(WorkerRuns const& runs, std::vector<std::vector<Item>>& outputs, Work work)
{
    // Sized before any worker starts: each one writes to its own element, and a later resize would
    // move the lists under them.
    outputs.resize(runs.size());
    // A single run stays on the calling thread, where exceptions reach the caller directly.
    if (runs.size() == 1) {
        work(runs[0], &outputs[0], 0);
        return;
    }
    // A worker that finds no memory ends its run; the asker meets it once all have ended, as with one worker.
    std::atomic<bool> noMemory{false};
    {
        WorkerGroup workers;
        // The index is captured by value because the loop changes it while workers run. The other
        // captures are references, which hold because the group is joined before they go out of
        // scope.
        for (std::size_t i = 0; i < runs.size(); ++i)
            workers.start([&, i] {
                if (!PooledWork::ranWhole([&] { work(runs[i], &outputs[i], i); }))
                    noMemory = true;
            });
        workers.joinAll();
    }
    if (noMemory)
        throw std::bad_alloc();
}

} // namespace

std::vector<std::string> const& stillSequenceExtensions()
{
    static std::vector<std::string> const extensions{".tif", ".tiff", ".dpx"};
    return extensions;
}

bool hasStillSequenceExtension(std::filesystem::path const& path)
{
    // extension() includes the dot and covers just the last part: "a.TIF" matches, "a.dpx.bak"
    // does not, and a file named ".tif" has no extension at all.
    std::string const extension = path.extension().string();
    for (std::string const& supported : stillSequenceExtensions())
        if (sameLettersIgnoringCase(extension, supported))
            return true;
    return false;
}

WorkerRuns listFilesRuns(std::size_t entryCount, unsigned hardwareThreads)
{
    // Below 1000 entries one run covers the whole list. With 1000 entries and 8 threads the run is
    // 1008 / 8 = 126, and the eighth run covers 882 to 1000.
    std::size_t const workers = entryCount >= 1000 ? std::max(1u, hardwareThreads) : 1;
    return splitRuns(entryCount, workers, (entryCount + workers) / workers);
}

WorkerRuns parseRuns(std::size_t pathCount, unsigned hardwareThreads)
{
    // Leaves one hardware thread out of the count. With 8 threads and 1000 paths, 7 workers get
    // runs of 1000 / 7 + 1 = 143, the last from 858 to 1000; with 2 threads or fewer, or under 500
    // paths, there is one run.
    std::size_t const spare = hardwareThreads > 0 ? hardwareThreads - 1 : 0;
    std::size_t const workers = pathCount < 500 || spare <= 1 ? 1 : spare;
    std::size_t const run = std::max<std::size_t>(pathCount / workers + 1, 1);
    return splitRuns(pathCount, workers, run);
}

void processListFiles(std::vector<std::filesystem::directory_entry>::const_iterator first,
                      std::vector<std::filesystem::directory_entry>::const_iterator end,
                      std::vector<std::string>* paths)
{
    for (auto it = first; it != end; ++it) {
        std::error_code error;
        // status() follows a link to its target; an unreadable status is skipped.
        if (!it->is_regular_file(error) || error)
            continue;
        if (hasStillSequenceExtension(it->path()))
            paths->push_back(it->path().string());
    }
}

bool listFiles(std::string const& folder, std::vector<std::string>& paths, unsigned hardwareThreads)
{
    std::error_code error;
    // A missing folder gives false here, but opening or advancing the iterator below can still
    // throw filesystem_error, which findSequenceFiles() turns into an error text.
    if (!std::filesystem::is_directory(folder, error))
        return false;
    // Entries are gathered first because the runs need random access, which a directory iterator
    // does not offer.
    std::vector<std::filesystem::directory_entry> entries;
    for (std::filesystem::directory_iterator it(folder), end; it != end; ++it)
        entries.push_back(*it);

    std::vector<std::vector<std::string>> outputs;
    runInParallel(listFilesRuns(entries.size(), hardwareThreads), outputs,
                  [&entries](auto const& run, std::vector<std::string>* out, std::size_t) {
                      processListFiles(entries.begin() + std::ptrdiff_t(run.first),
                                       entries.begin() + std::ptrdiff_t(run.second), out);
                  });
    for (auto& output : outputs)
        paths.insert(paths.end(), output.begin(), output.end());
    return true;
}

void parseFunc(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator end,
               std::filesystem::path const& name, zarn::FrameIdentType kind, std::string const& extension,
               std::vector<std::string>* out, void* grammar)
{
    zarn::FileNameParser const& parser = static_parser();
    for (auto it = first; it != end; ++it) {
        std::string parsedName;
        zarn::FrameIdent parsedIdent;
        std::string parsedExtension;
        if (!parser.parse(*it, parsedName, parsedIdent, parsedExtension, grammar))
            continue;
        // Names are compared as paths, so a doubled separator makes no difference, while the
        // extension must match exactly, including letter case. Of the identifier only the kind
        // counts, not its value.
        if (std::filesystem::path(parsedName) == name && parsedExtension == extension &&
            frameIdentType(parsedIdent) == kind)
            out->push_back(*it);
    }
}

void findSequenceFilesInParallel(std::vector<std::string> const& paths, std::filesystem::path const& name,
                                 zarn::FrameIdentType kind, std::string const& extension,
                                 std::vector<std::string>& result, unsigned hardwareThreads)
{
    zarn::FileNameParser const& parser = static_parser();
    // A worker needs a grammar of its own, so there are never more workers than the pool holds.
    unsigned const usable = unsigned(std::min<std::size_t>(hardwareThreads, parser.poolSize() + 1));
    // parseRuns() sets one thread aside, which is why `usable` is the pool size plus one: a pool
    // of 4 on 16 threads gives 5, hence at most 4 workers.
    WorkerRuns const runs = parseRuns(paths.size(), usable);
    if (runs.empty())
        return;
    // One grammar per worker for its whole run, all taken at once (two discoveries that each took part of
    // the pool would wait for each other for ever); all go back once every worker is joined.
    std::vector<void*> grammars = parser.getGrammars(runs.size());
    // Returns the grammars on an exception as well. runInParallel() has joined its workers by the
    // time it throws, so no grammar goes back while in use.
    struct GiveBack
    {
        zarn::FileNameParser const& parser;
        std::vector<void*>& grammars;
        ~GiveBack()
        {
            for (void* grammar : grammars)
                parser.relinquishGrammar(grammar);
        }
    } giveBack{parser, grammars};

    std::vector<std::vector<std::string>> outputs;
    runInParallel(runs, outputs, [&](auto const& run, std::vector<std::string>* out, std::size_t i) {
        parseFunc(paths.begin() + std::ptrdiff_t(run.first), paths.begin() + std::ptrdiff_t(run.second), name,
                  kind, extension, out, grammars[i]);
    });
    for (auto& output : outputs)
        result.insert(result.end(), output.begin(), output.end());
}

bool findSequenceFiles(std::string const& folder, std::string const& name, zarn::FrameIdent const& ident,
                       std::string const& extension, std::vector<std::string>& result,
                       unsigned hardwareThreads, std::string* error)
{
    std::vector<std::string> listed;
    try {
        if (!listFiles(folder, listed, hardwareThreads)) {
            if (error)
                *error = "not a folder: " + folder;
            return false;
        }
    } catch (std::filesystem::filesystem_error const& failure) {
        if (error)
            *error = failure.what();
        return false;
    }
    // Collected separately, so `result` is unchanged if the search throws. Running out of memory
    // is not caught here and reaches the caller.
    std::vector<std::string> found;
    findSequenceFilesInParallel(listed, std::filesystem::path(name), frameIdentType(ident), extension, found,
                                hardwareThreads);
    result.insert(result.end(), found.begin(), found.end());
    return true;
}

bool StillSequenceWriting::parse(std::string const& path, Parsed& parsed)
{
    std::string name;
    std::string extension;
    zarn::FrameIdent ident;
    if (!static_parser().parse(path, name, ident, extension))
        return false;
    std::filesystem::path const file(path);
    // Normalised as text without looking at the disk: "/a/./b" becomes "/a/b", but links stay
    // unresolved until takes() compares folders.
    parsed.folder = file.parent_path().lexically_normal();
    // The name is the path up to the number, or, for names that start with their number, the letters
    // after it.
    bool const fromPrefix = path.compare(0, name.size(), name) == 0;
    parsed.stem = fromPrefix ? std::filesystem::path(name).filename().string() : name;
    parsed.prefixed = fromPrefix;
    // Tells "shot.0001" from "shot0001": both may have the stem "shot", and the character right
    // after the name decides.
    parsed.dot = fromPrefix && ident.which() != zarn::FrameIdentNone && path.size() > name.size() &&
                 path[name.size()] == '.';
    parsed.extension = extension;
    parsed.kind = frameIdentType(ident);
    if (std::string const* digits = boost::get<std::string>(&ident)) {
        parsed.width = digits->size();
        // "0001" is padded with width 4, "1000" has width 4 but shows no padding by itself, and a
        // lone "0" does not count as padded.
        parsed.padded = digits->size() > 1 && digits->front() == '0';
    }
    return true;
}

bool StillSequenceWriting::sameName(Parsed const& parsed) const
{
    // `prefixed` separates "shot12" from "12shot", whose stems are both "shot". The number itself
    // plays no part.
    return parsed.folder == m_own.folder && parsed.stem == m_own.stem && parsed.prefixed == m_own.prefixed &&
           parsed.dot == m_own.dot && parsed.extension == m_own.extension && parsed.kind == m_own.kind;
}

// Gives the width a number is padded to, or 0 for plain numbers. Among 0001 to 0999, the file 1000
// has a padded width and gives 4. 10000 also gives 4, as the run's continuation, but only if an
// unpadded four-digit number exists; otherwise it gives 0. Searching from the largest width picks
// the nearest one below.
std::size_t StillSequenceWriting::paddingOf(Parsed const& parsed) const
{
    if (parsed.padded || m_paddedWidths.count(parsed.width))
        return parsed.width;
    for (auto it = m_toppedWidths.rbegin(); it != m_toppedWidths.rend(); ++it)
        if (*it < parsed.width)
            return *it;
    return 0;
}

StillSequenceWriting StillSequenceWriting::of(std::string const& opened,
                                              std::vector<std::string> const& found)
{
    StillSequenceWriting writing;
    // An unparsable path leaves m_valid false, and takes() then refuses whatever it is asked.
    if (!parse(opened, writing.m_own))
        return writing;
    writing.m_valid = true;
    std::error_code error;
    writing.m_canonicalFolder = std::filesystem::weakly_canonical(writing.m_own.folder, error);
    if (writing.m_own.kind != zarn::FrameIdentDigits)
        return writing;
    std::vector<Parsed> named;
    for (std::string const& path : found) {
        Parsed parsed;
        if (parse(path, parsed) && writing.sameName(parsed))
            named.push_back(parsed);
    }
    // The padded widths must be complete before the next loop tests against them, because 1000 may
    // be listed before 0999. m_padding comes last since paddingOf() reads both sets.
    for (Parsed const& parsed : named)
        if (parsed.padded)
            writing.m_paddedWidths.insert(parsed.width);
    for (Parsed const& parsed : named)
        if (!parsed.padded && writing.m_paddedWidths.count(parsed.width))
            writing.m_toppedWidths.insert(parsed.width);
    writing.m_padding = writing.paddingOf(writing.m_own);
    return writing;
}

bool StillSequenceWriting::takes(std::string const& path) const
{
    Parsed parsed;
    if (!m_valid || !parse(path, parsed))
        return false;
    // The same folder however either path names it (a link, ".."); one named alike needs no look.
    if (parsed.folder != m_own.folder) {
        std::error_code error;
        std::filesystem::path const there = std::filesystem::weakly_canonical(parsed.folder, error);
        if (!error && there == m_canonicalFolder)
            parsed.folder = m_own.folder;
    }
    if (!sameName(parsed))
        return false;
    // Identifiers other than digits need only the same name. With 0001 opened, 0002 gives 4 and is
    // taken, while 01 gives 2 and is refused.
    return parsed.kind != zarn::FrameIdentDigits || paddingOf(parsed) == m_padding;
}

std::vector<std::string> stillSequenceHeads(std::vector<std::string> const& paths)
{
    // Files of one name, separator, extension and kind, in the order given; each such bunch holds one
    // sequence for each way its numbers are written.
    std::map<std::string, std::size_t> bunchOf;
    std::vector<std::vector<std::string>> bunches;
    for (std::string const& path : paths) {
        StillSequenceWriting::Parsed parsed;
        if (!StillSequenceWriting::parse(path, parsed))
            continue;
        // The parts are joined by a zero byte, which file names cannot contain, so "ab" with "c"
        // and "a" with "bc" make different keys.
        std::string key = parsed.folder.string();
        for (std::string const& part : {parsed.stem, parsed.extension})
            key.append(1, '\0').append(part);
        key.append(1, '\0').append(1, char('0' + int(parsed.kind))).append(1, parsed.dot ? '.' : ' ');
        key.append(1, parsed.prefixed ? 'p' : 's');
        // The map stores an index rather than a reference, because growing `bunches` moves its
        // elements. When the key is new, the index is that of the bunch appended next.
        auto const [at, made] = bunchOf.emplace(std::move(key), bunches.size());
        if (made)
            bunches.emplace_back();
        bunches[at->second].push_back(path);
    }
    std::set<std::string> heads;
    for (std::vector<std::string> const& bunch : bunches) {
        std::vector<bool> taken(bunch.size(), false);
        // The first file not yet taken becomes a head and claims those written like it. For 1, 01,
        // 2, 02 the heads are 1, which takes 2, and 01, which takes 02.
        for (std::size_t i = 0; i < bunch.size(); ++i) {
            if (taken[i])
                continue;
            heads.insert(bunch[i]);
            StillSequenceWriting const writing = StillSequenceWriting::of(bunch[i], bunch);
            // Starting at i is enough, since earlier files are already taken. The j == i test
            // marks the head itself without asking takes().
            for (std::size_t j = i; j < bunch.size(); ++j)
                if (!taken[j] && (j == i || writing.takes(bunch[j])))
                    taken[j] = true;
        }
    }
    // Heads were found bunch by bunch; this pass returns them in the order of `paths`.
    std::vector<std::string> ordered;
    for (std::string const& path : paths)
        if (heads.count(path))
            ordered.push_back(path);
    return ordered;
}

} // namespace TOVA
