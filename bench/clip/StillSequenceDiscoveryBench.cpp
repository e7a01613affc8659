// Finding one sequence's files in a 100 000-file folder, against OpenImageIO's pattern scan of the same
// folder.
#include "bench/SideBySide.h"
#include "clip/kinds/StillSequenceDiscovery.h"

#include <OpenImageIO/filesystem.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr int SequenceFiles = 90000;
constexpr int OtherFiles = 10000;

// The folder is made once per run and removed at exit.
class LargeFolder
{
public:
    LargeFolder()
    {
        // mkdtemp writes the unique name over the six X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char name[] = "/tmp/pellix-bench-stills-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        m_path = name;
        for (int i = 0; i < SequenceFiles; ++i)
            std::ofstream(file("shot_", i, ".dpx"));
        // The decoys make the match harder: take_000000.txt differs in name and extension, but
        // take_000001.dpx differs only in its prefix. Half of them, 5000 files, carry the
        // sequence's own extension.
        for (int i = 0; i < OtherFiles; ++i)
            std::ofstream(file("take_", i, i % 2 ? ".dpx" : ".txt"));
    }
    ~LargeFolder() { std::filesystem::remove_all(m_path); }

    std::string file(char const* name, int number, char const* extension) const
    {
        char digits[16];
        // Zero padding to six digits, 42 giving shot_000042.dpx, has to agree with both the
        // "000000" given to our scan and the %06d given to the peer's.
        std::snprintf(digits, sizeof digits, "%06d", number);
        return m_path + "/" + name + digits + extension;
    }
    std::string const& path() const { return m_path; }

private:
    std::string m_path;
};

LargeFolder const& folder()
{
    static LargeFolder const instance;
    return instance;
}

std::size_t ours(unsigned threads)
{
    std::vector<std::string> result;
    TOVA::findSequenceFiles(folder().path(), folder().path() + "/shot_",
                            zarn::FrameIdent(std::string("000000")), "dpx", result, threads);
    return result.size();
}

std::size_t peer()
{
    std::vector<int> numbers;
    std::vector<std::string> files;
    OIIO::Filesystem::scan_for_matching_filenames(folder().path() + "/shot_%06d.dpx", numbers, files);
    return files.size();
}

void BM_FindSequenceFiles(benchmark::State& state)
{
    unsigned const threads = state.range(0) == 0 ? TOVA::hardwareThreadCount() : unsigned(state.range(0));
    // One untimed run of each scan builds the folder before the clock starts. It also checks that
    // both find exactly 90000 files, since timings of scans with different results would not
    // compare.
    if (ours(threads) != SequenceFiles || peer() != SequenceFiles) {
        state.SkipWithError("the two scans disagree");
        return;
    }
    pellixbench::sideBySide(
        state, [threads] { benchmark::DoNotOptimize(ours(threads)); },
        [] { benchmark::DoNotOptimize(peer()); });
}

} // namespace

// 0: the machine's hardware thread count.
BENCHMARK(BM_FindSequenceFiles)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
