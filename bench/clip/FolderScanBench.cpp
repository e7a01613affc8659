// The folder scanner over 20 000 raw clips in 200 folders two levels down, beside find(1) over the same
// tree.
#include "bench/SideBySide.h"
#include "clip/scan/FileFetcher.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The three counts multiply to 20000 clips, the number both contenders must find.
constexpr int Groups = 10;
constexpr int FoldersPerGroup = 20;
constexpr int ClipsPerFolder = 100;

// The tree is made once per run and removed at exit.
class ClipTree
{
public:
    ClipTree()
    {
        // mkdtemp replaces the six X characters in place, so the name has to be a writable array
        // and is copied only after the call.
        char name[] = "/tmp/pellix-bench-scan-XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        m_path = name;
        for (int g = 0; g < Groups; ++g)
            for (int f = 0; f < FoldersPerGroup; ++f) {
                std::string const folder = m_path + "/g" + std::to_string(g) + "/f" + std::to_string(f);
                std::filesystem::create_directories(folder);
                char clip[64];
                for (int c = 0; c < ClipsPerFolder; ++c) {
                    // The first number runs from 0 to 199 across the groups, so no file name
                    // occurs twice: group 3, folder 7, clip 42 gives A067_C042_001.K7Q.
                    std::snprintf(clip, sizeof clip, "/A%03d_C%03d_%03d.K7Q", g * FoldersPerGroup + f, c, 1);
                    // The temporary stream creates the file and closes it at once. The clips are
                    // empty, so the scan is measured on names and folders, not on content.
                    std::ofstream(folder + clip);
                }
            }
    }
    ~ClipTree() { std::filesystem::remove_all(m_path); }
    std::string const& path() const { return m_path; }

private:
    std::string m_path;
};

ClipTree const& tree()
{
    static ClipTree const instance;
    return instance;
}

// Counts the lines find prints, one per file. If the pipe can't be opened or yields no number the
// result is 0, which the caller reports as a disagreement. The time includes starting the shell
// and both programs.
long findCount()
{
    std::string const command = "find '" + tree().path() + "' -name '*.K7Q' | wc -l";
    FILE* pipe = ::popen(command.c_str(), "r");
    long count = 0;
    if (pipe) {
        if (std::fscanf(pipe, "%ld", &count) != 1)
            count = 0;
        ::pclose(pipe);
    }
    return count;
}

void BM_FolderScan(benchmark::State& state)
{
    // This first use of the tree creates it, ahead of the timed part.
    QString const root = QString::fromStdString(tree().path());
    qsizetype found = 0;
    long peerFound = 0;
    pellixbench::sideBySide(
        state, [&] { found = FileFetcher::fetch(root, 3).size(); }, [&] { peerFound = findCount(); });
    // Both counts must equal 20000, so a scan that stops early isn't reported as a fast one.
    if (found != Groups * FoldersPerGroup * ClipsPerFolder || peerFound != found)
        state.SkipWithError("the scan and find disagree");
    state.counters["clips"] = double(found);
}
BENCHMARK(BM_FolderScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
