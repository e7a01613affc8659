// Writing a 10,000-slug timeline as a Final Cut 7 and as a Final Cut X document: time and document size.
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/XMLFileExporter.h"
#include "support/TempDir.h"
#include "tests/interchange/ExportTestSupport.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSlugs = 10000;

QString writeFolder()
{
    static const pellix::test::TempDir dir;
    return QString::fromStdString(dir.path());
}

// One video track of slugs of 100 clips in turn, every tenth slug followed by a gap; one audio track of
// their sounds.
boost::shared_ptr<TIMELINE::TimeLine_Core> const& longTimeline()
{
    static const boost::shared_ptr<TIMELINE::TimeLine_Core> timeline = [] {
        auto result = pellix::test::exportTimeline(QStringLiteral("Bench"), 1, 1);
        QList<pellix::test::ExportClipPtr> clips, sounds;
        for (int i = 0; i < 100; ++i) {
            const QString media =
                writeFolder() + QStringLiteral("/A%1_C001_0101AB_001.K7Q").arg(i, 3, 10, QLatin1Char('0'));
            // Creates an empty file at the media path; the temporary closes it again at once.
            QFile(media).open(QIODevice::WriteOnly);
            auto clip = pellix::test::exportClip(media, 1000);
            clip->rate = pellix::test::rateOf(24000, 1001);
            // In and out are both counted, so a clip covers 147 - 100 + 1 = 48 frames. The step of
            // position below must match this.
            clip->in = 100;
            clip->out = 147;
            clips.append(clip);
            auto sound = pellix::test::exportClip(writeFolder() + QStringLiteral("/S%1.wav").arg(i), 1000, 4);
            sound->rate = clip->rate;
            sound->in = 100;
            sound->out = 147;
            sounds.append(sound);
        }
        // Positions are in frames and shared by both tracks. Slugs 0 to 9 start at 0, 48 and so on
        // to 432, the first gap covers 480 to 503, and slug 10 starts at 504. The whole timeline
        // is 10,000 * 48 + 1,000 * 24 = 504,000 frames long.
        QList<TIMELINE::SlugPtr> video, audio;
        unsigned long position = 0;
        for (int i = 0; i < kSlugs; ++i) {
            video.append(TIMELINE::SlugPtr(new TIMELINE::Slug(clips[i % 100], position, 0, 0)));
            audio.append(TIMELINE::SlugPtr(new TIMELINE::Slug(sounds[i % 100], position, 0, 0)));
            position += 48;
            if (i % 10 == 9) {
                // A slug without a clip is the gap, and its range 0 to 23 gives the 24 frames
                // added below. The audio track gets no slug here, but its next sound starts after
                // the gap too, so picture and sound stay together.
                video.append(
                    TIMELINE::SlugPtr(new TIMELINE::Slug(boost::shared_ptr<TOVA::Clip>(), position, 0, 23)));
                position += 24;
            }
        }
        // Slugs are collected first and added in one call for each track: pictures to track 0,
        // sounds to track 1.
        result->getTrack(0)->Add(video, nullptr);
        result->getTrack(1)->Add(audio, nullptr);
        return result;
    }();
    return timeline;
}

void WriteFinalCut7(benchmark::State& state)
{
    // The first benchmark to ask builds the timeline, outside its timed loop; the other reuses it.
    const auto& timeline = longTimeline();
    const QString path = writeFolder() + QStringLiteral("/bench.xml");
    for (auto _ : state) {
        // A new exporter is made for each save, so its construction is part of the time. Every
        // save writes to the same path.
        fileexport::XMLFileExporter exporter({timeline}, {});
        if (!exporter.save(path))
            state.SkipWithError("save failed");
    }
    // Read after the loop, so this is the size of the last document written.
    state.counters["bytes"] = double(QFileInfo(path).size());
    state.counters["slugs"] = kSlugs;
}
BENCHMARK(WriteFinalCut7)->Unit(benchmark::kMillisecond);

void WriteFinalCutX(benchmark::State& state)
{
    const auto& timeline = longTimeline();
    const QString path = writeFolder() + QStringLiteral("/bench.fcpxml");
    for (auto _ : state) {
        fileexport::FcpXmlFileExporter exporter;
        exporter.setSequence(timeline);
        if (!exporter.save(path))
            state.SkipWithError("save failed");
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
    // Counts the clip slugs of one track; the gaps and the audio slugs are not included.
    state.counters["slugs"] = kSlugs;
}
BENCHMARK(WriteFinalCutX)->Unit(benchmark::kMillisecond);

} // namespace
