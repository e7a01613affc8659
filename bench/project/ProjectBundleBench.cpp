// A project of 5,000 clips with 8 KB sidecars and a sequence with two tracks of 500 linked slugs, saved as a
// project file, loaded back, and its entries looked up by name; and a small project folder whose root lists
// hundreds to thousands of sequences that are gone, loaded with each named and left out.
#include "project/ProjectTestTree.h"

#include "core/ZarnUnzipFile.h"
#include "project/ProjectBundleFactory.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

using namespace projecttest;

constexpr int kClips = 5000;
constexpr int kSlugsPerTrack = 500;

struct BenchProject
{
    BenchProject()
    {
        QByteArray const sidecar(8 * 1024, 'v');
        for (int i = 0; i < kClips; ++i)
            append(tree.root, ProjectClipAccess::makeEntry(QStringLiteral("/media/A%1.K7Q").arg(i),
                                                           QString::number(i), 2, sidecar));
        // The example's sequence gets two more tracks of 500 slugs each: video slugs linked to audio ones.
        TIMELINE::TrackPtr const tracks[2] = {tree.timeline->AppendNewTrack(TIMELINE::TrackVideo, true),
                                              tree.timeline->AppendNewTrack(TIMELINE::TrackAudio, true)};
        for (int s = 0; s < kSlugsPerTrack; ++s) {
            TIMELINE::SlugList linked;
            for (int t = 0; t < 2; ++t) {
                QString const id = QStringLiteral("slug%1-%2").arg(t).arg(s);
                linked << addSlug(tracks[t], id,
                                  testClip(id, QStringLiteral("/media/S%1.%2").arg(s).arg(t ? "wav" : "K7Q"),
                                           id, sidecar, t ? 4 : 2),
                                  (unsigned long)(s * 100));
            }
            tree.timeline->getSlugGroupManager()->addSlugGroup(linked);
        }
        file = dir.filePath("Bench.plx");
    }

    void save() const
    {
        ProjectSaver saver;
        saver.saveZip(file, tree.root);
    }

    QTemporaryDir dir;
    ExampleTree tree;
    QString file;
};

BenchProject& project()
{
    static BenchProject bench;
    return bench;
}

void reportPeakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_SaveProject(benchmark::State& state)
{
    for (auto _ : state)
        project().save();
    reportPeakMemory(state);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state)
{
    project().save();
    for (auto _ : state) {
        ProjectLoader loader;
        loader.loadZip(project().file);
        if (!loader.getProjectRoot())
            state.SkipWithError("load failed");
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

// The example project saved as a folder, its root listing `state.range(0)` sequences without a folder.
void BM_LoadProjectMissingSequences(benchmark::State& state)
{
    QTemporaryDir dir;
    QString const folder = dir.filePath("Damaged");
    {
        ExampleTree tree;
        ProjectSaver saver;
        saver.save(ProjectBundleFactory::makeDirectoryBundle(), folder, tree.root);
    }
    QByteArray gone;
    for (int64_t i = 0; i < state.range(0); ++i)
        gone += "<child id=\"gone" + QByteArray::number(qlonglong(i)) + "\" type=\"sequence\"/>";
    for (char const* name : {"/index.xml", "/index2.xml"}) {
        QByteArray index = readFile(folder + name);
        int const end = index.lastIndexOf("</children>");
        if (end >= 0)
            writeFile(folder + name, index.insert(end, gone));
    }
    for (auto _ : state) {
        ProjectLoader loader;
        loader.loadDirectory(folder);
        if (!loader.getProjectRoot() || loader.getWarningMessages().size() != state.range(0))
            state.SkipWithError("the missing sequences were not each left out with a warning");
    }
}
BENCHMARK(BM_LoadProjectMissingSequences)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_LookupEntry(benchmark::State& state)
{
    project().save();
    ZarnUnzipFile zip(project().file);
    int i = 0;
    for (auto _ : state) {
        bool const found = zip.GotoFile(QStringLiteral("Bench.plx/%1.VMK").arg(i++ % kClips));
        benchmark::DoNotOptimize(found);
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_LookupEntry)->Unit(benchmark::kMicrosecond);

} // namespace
