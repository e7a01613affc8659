// A project of 5,000 clips with 8 KB sidecars and a sequence of two tracks of 500 slugs each, saved as a
// project file, loaded back, and its entries looked up by name.
#include "project/ProjectTestTree.h"

#include "core/ZarnUnzipFile.h"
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
        SequenceRecord& record = tree.timelines->saved[tree.sequence.get()];
        record.tracks.clear();
        for (int t = 0; t < 2; ++t) {
            TrackRecord track;
            track.id = QStringLiteral("track%1").arg(t);
            for (int s = 0; s < kSlugsPerTrack; ++s) {
                SlugRecord slug;
                slug.id = QStringLiteral("slug%1-%2").arg(t).arg(s);
                slug.clip = testClip(slug.id, QStringLiteral("/media/S%1.K7Q").arg(s), slug.id, sidecar);
                slug.start = s * 100;
                slug.end = slug.start + 50;
                track.slugs << slug;
            }
            record.tracks << track;
        }
        file = dir.filePath("Bench.plx");
    }

    void save() const
    {
        ProjectSaver saver;
        saver.setTimelineAccess(tree.timelines);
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
        loader.setTimelineAccess(boost::shared_ptr<RecordTimelineAccess>(new RecordTimelineAccess));
        loader.loadZip(project().file);
        if (!loader.getProjectRoot())
            state.SkipWithError("load failed");
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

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
