// Timelines and clips written by our EDL and ALE writers come back through the import command unchanged.
#include "InterchangeUiTestSupport.h"

#include "export/formats/AleWriter.h"
#include "export/formats/ExportOutputOptions.h"
#include "interchange/EDLFileExporter.h"
#include "tests/interchange/ExportTestSupport.h"

#include <gtest/gtest.h>

using namespace interchangeui;
using fileexport::ExportTimeCodeInterpretation;

namespace {

struct RoundTripCase
{
    unsigned fps;
    ExportTimeCodeInterpretation interpretation;
};

void PrintTo(RoundTripCase const& c, std::ostream* os)
{
    *os << c.fps << " fps, "
        << (c.interpretation == ExportTimeCodeInterpretation::Exclusive ? "exclusive" : "inclusive");
}

class EditListRoundTripTest : public testing::TestWithParam<RoundTripCase>
{
};

TEST_P(EditListRoundTripTest, AnExportedEdlImportsAsTheSameClipsPointsAndSlugs)
{
    RoundTripCase const c = GetParam();
    ImportFixture f;
    std::int64_t const tenHours = 10 * 3600 * std::int64_t(c.fps);
    auto first = ClipFactory::clip(f.makeClip(1, tenHours, c.fps, 80), 0);
    auto second = ClipFactory::clip(f.makeClip(2, tenHours + 7, c.fps, 80), 0);
    ASSERT_TRUE(first && first->is_loaded() && second && second->is_loaded());
    first->setInAndOut(5, 29);
    second->setInAndOut(10, 69);
    auto timeline = pellix::test::exportTimeline(QStringLiteral("Round trip"), 1, 0);
    pellix::test::place(*timeline, 0, first, 0);
    // 48 frames read at 24 instead of 25 would come back as 46.
    pellix::test::placeGap(*timeline, 0, 25, 48);
    pellix::test::place(*timeline, 0, second, 73);
    const std::vector<SlugView> written = slugsOf(*timeline->getTrack(0));

    fileexport::EDLFileExporter exporter(timeline);
    exporter.setTimecodeInterpretation(c.interpretation);
    const QString path = f.tree.path(QStringLiteral("cut.edl"));
    ASSERT_TRUE(exporter.save(path));

    f.settings().fps = 0;
    f.settings().destination = 1;
    f.settings().tcSourceOut = c.interpretation == ExportTimeCodeInterpretation::Exclusive ? 1 : 0;
    f.manager->importFrom(path);
    ASSERT_EQ(f.receiver.sequences.size(), 1);
    EXPECT_EQ(slugsOf(*f.receiver.sequences[0]->getTrack(0)), written)
        << pellix::test::readFileBytes(path).toStdString();
}

INSTANTIATE_TEST_SUITE_P(RatesAndInterpretations, EditListRoundTripTest,
                         testing::Values(RoundTripCase{24, ExportTimeCodeInterpretation::Inclusive},
                                         RoundTripCase{24, ExportTimeCodeInterpretation::Exclusive},
                                         RoundTripCase{25, ExportTimeCodeInterpretation::Inclusive},
                                         RoundTripCase{25, ExportTimeCodeInterpretation::Exclusive}));

class AleRoundTripTest : public testing::TestWithParam<unsigned>
{
};

// The log's End is always the frame after the last, so it is read as exclusive.
TEST_P(AleRoundTripTest, AnAleOfOurWriterImportsAsTheSameClipsAndPoints)
{
    RoundTripCase const c{GetParam(), ExportTimeCodeInterpretation::Exclusive};
    ImportFixture f;
    std::int64_t const tenHours = 10 * 3600 * std::int64_t(c.fps);
    const QString path = f.tree.path(QStringLiteral("log.ale"));
    QStringList names;
    std::vector<std::pair<long, long>> points{{3, 20}, {0, 59}};
    for (unsigned i = 0; i < 2; ++i) {
        auto clip = ClipFactory::clip(f.makeClip(i + 1, tenHours + 30 * i, c.fps, 60), 0);
        ASSERT_TRUE(clip && clip->is_loaded());
        names << clip->name();
        ASSERT_TRUE(Avid::saveAle(path, clip, points[i].first, points[i].second, 60, clip->getMetadata(),
                                  boost::make_shared<ExportOutputOptions>(), clip->name(), 0, false, 0,
                                  float(c.fps)));
    }
    f.settings().destination = 0;
    f.settings().tcSourceOut = 1;
    f.manager->importFrom(path);
    ASSERT_EQ(f.receiver.clipLists.size(), 1);
    ASSERT_EQ(f.receiver.clipLists[0].size(), 2) << pellix::test::readFileBytes(path).toStdString();
    for (int i = 0; i < 2; ++i) {
        auto clip = f.receiver.clipLists[0][i]->getClip();
        EXPECT_EQ(clip->name(), names[i]);
        EXPECT_EQ(clip->getIn(), points[size_t(i)].first);
        EXPECT_EQ(clip->getOut(), points[size_t(i)].second);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, AleRoundTripTest, testing::Values(24u, 25u));

} // namespace
