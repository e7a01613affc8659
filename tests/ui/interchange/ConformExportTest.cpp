// An edit list conformed through the import command and exported to a movie: its sound is cut where its
// picture is, as long as the picture, and the movie counts the timeline's record time code.
#include "InterchangeUiTestSupport.h"

#include "export/catcher/TimelineExportSupport.h"
#include "support/ModalScript.h"
#include "timeline/SharedTimelineContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace catchertest;
using namespace interchangeui;

namespace {

// The import tests' application, home and preferences file, made before the catcher's own so that the
// catcher's home and preferences are given back to them afterwards.
struct ImportApplication
{
    ImportApplication() { app(); }
};

class ConformExportTest : private ImportApplication, public TimelineExportTest
{
};

// As another editor writes a cut: picture and sound ("B"), a middle event, then sound and picture of the
// second clip ("AA/V"). The clips' own time code starts at 10:00:00:00.
QByteArray conformList(QByteArray const& middle)
{
    return "TITLE: CONFORM\n"
           "FCM: NON-DROP FRAME\n"
           "\n"
           "001  A001C001 B     C        10:00:00:10 10:00:01:10 01:00:00:00 01:00:01:00\n"
           "* FROM CLIP NAME:  A001_C001_0101AB_001.K7Q\n"
           "\n" +
           middle +
           "\n"
           "003  A001C002 AA/V  C        10:00:00:05 10:00:00:22 01:00:01:07 01:00:02:00\n"
           "* FROM CLIP NAME:  A001_C002_0101AB_001.K7Q\n";
}

} // namespace

TEST_F(ConformExportTest, TheMoviesToneIsCutAtTheListsCutsAndLastsAsLongAsItsPicture)
{
    pellix::test::startSharedTimelineContext();
    struct Case
    {
        char const* label;
        QByteArray middle;
    };
    // A black slug, and an event whose media is nowhere to be found: both show black between the cuts.
    std::vector<Case> const cases = {
        {"black", "002  BL       V     C        00:00:00:00 00:00:00:07 01:00:01:00 01:00:01:07\n"},
        {"offline", "002  B007C013 B     C        14:22:10:00 14:22:10:07 01:00:01:00 01:00:01:07\n"
                    "* FROM CLIP NAME:  B007_C013_0622ZZ_001.K7Q\n"},
    };
    ImportFixture f;
    f.makeClip(1, 10 * 3600 * 24, 24, 60, 1, true);
    f.makeClip(2, 10 * 3600 * 24, 24, 60, 1, true);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        f.receiver.sequences.clear();
        {
            // The event whose media is not there comes in offline, and the import says so.
            pellix::test::ModalScript script;
            if (QByteArray(c.label) == "offline")
                script.answer(QStringLiteral("Import"), QStringLiteral("OK"));
            f.manager->importFrom(
                f.write(QLatin1String(c.label) + QStringLiteral(".edl"), conformList(c.middle)));
            EXPECT_TRUE(script.done());
        }
        ASSERT_EQ(f.receiver.sequences.size(), 1);
        SequencePtr const timeline = f.receiver.sequences[0];
        ASSERT_GE(timeline->getTracks().size(), 2);
        std::int64_t const total = 48;
        ASSERT_EQ(std::int64_t(timeline->Total()), total);

        QString const out = folder(QLatin1String(c.label)) + QLatin1Char('/');
        // Every audio track, as the Export dialog offers them.
        auto const job = exportTimeline(timeline, ExportFormat::AppleProRes, out, [](ExportFormat& format) {
            format.proResCodecType = fourCC("apch");
        });
        ASSERT_TRUE(job);
        ASSERT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
        QStringList const movies = filesBelow(out, QStringLiteral("*.mov"));
        ASSERT_EQ(movies.size(), 1) << filesBelow(out, QStringLiteral("*")).join(' ').toStdString();
        QString const movie = movies.first();

        // The cuts at record frames 24 and 31: the clips' picture, black between.
        std::vector<std::pair<std::int64_t, std::int64_t>> const events = {{0, 24}, {31, 48}};
        std::vector<double> const luma = frameLuma(movie);
        ASSERT_EQ(std::int64_t(luma.size()), total);
        auto const shown = runs(
            total, [&](std::int64_t i) { return luma[std::size_t(i)] > 40.0; }, 1);
        EXPECT_EQ(spansText(shown), spansText(events)) << "picture";

        std::vector<std::int32_t> const samples = firstChannel(movie);
        ASSERT_EQ(std::int64_t(samples.size()), total * kSamplesPerFrame) << "sound length";
        // A tone crosses zero now and then: a silent stretch shorter than a frame is no gap.
        auto const tone = runs(
            std::int64_t(samples.size()), [&](std::int64_t i) { return samples[std::size_t(i)] != 0; },
            kSamplesPerFrame / 2);
        ASSERT_EQ(tone.size(), events.size()) << "tone at samples " << spansText(tone).toStdString();
        for (std::size_t k = 0; k < tone.size(); ++k) {
            // Within one sample frame: an event's first or last sample may fall on a zero crossing.
            EXPECT_LE(std::abs(tone[k].first - events[k].first * kSamplesPerFrame), 1)
                << "event " << k << " starts at sample " << tone[k].first;
            EXPECT_LE(std::abs(tone[k].second - events[k].second * kSamplesPerFrame), 1)
                << "event " << k << " ends at sample " << tone[k].second;
        }

        // The timeline's own count, from the list's first record, not the time code of the clip under its
        // first frame (10:00:00:10).
        EXPECT_EQ(movieTimeCode(movie), QStringLiteral("01:00:00:00"));
    }
}
