/*
 * Builds a timeline of two video tracks over generated clips and checks which clip a fitted frame
 * comes from, how frame lists are numbered, and what an empty timeline says of sizes. The
 * fixture's spec describes the frame wanted, and at() joins it with the timeline and a frame
 * number into a request. The tests edit spec first and call at() afterwards, so that the request
 * is made with the edit in place.
 */
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "clip/kinds/K7QClip.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "frames/FrameRequest.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "look/K7QClipLookSettings.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <QDir>

#include <cstdlib>
#include <cstring>

namespace {

class TimelineFrameListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pellix::test::startSharedTimelineContext();
        for (int i = 0; i < 2; ++i) {
            std::string const folder = dir.path() + "/" + std::to_string(i);
            QDir().mkpath(QString::fromStdString(folder));
            clips[i] = boost::make_shared<TOVA::K7QClip>(
                QString::fromStdString(pellix::test::makeK7QClip(folder, pellix::test::tinySpec(), 3)));
            // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no
            // test goes on with a null timeline.
            ASSERT_TRUE(clips[i]->is_loaded());
            clips[i]->getK7QLookSettings()->getIps()->ColorVersion = K7QSDK::ColorVersion(2);
        }
        timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
        for (int i = 0; i < 2; ++i) {
            tracks[i] = timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
            // Both slugs get the same position and length, so the tracks overlap at frame 1 and
            // the track order has to decide between them.
            tracks[i]->Insert(boost::make_shared<TIMELINE::Slug>(clips[i], 0, 0, 2));
        }
        spec.mode = TOVA::Mode(1);
        spec.resizeToOutput = true;
        spec.requestType = TOVA::RequestExport;
        TOVA::frame_type type;
        type.pixelType = ZarnImage::BGR8;
        type.width = 32;
        type.height = 16;
        spec.outputs = {type};
    }

    TIMELINE::frame_t at(unsigned long frame) const { return TIMELINE::frame_t(spec, timeline, frame); }

    // The clip a frame came from: its transient id leads the frame key.
    static long clipIdOf(TOVA::Frame const& frame)
    {
        // The key must hold at least sizeof(long) bytes. They are copied out because the key's
        // data need not be aligned for a long.
        TOVA::FrameKey const& key = frame.image->getFrameKey();
        long id = 0;
        std::memcpy(&id, key.constData(), sizeof(id));
        return id;
    }

    // Declared first and so destroyed last: clips, timeline and tracks are let go before the
    // folder that holds the clip files.
    pellix::test::TempDir dir;
    boost::shared_ptr<TOVA::K7QClip> clips[2];
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    TIMELINE::TrackPtr tracks[2];
    TOVA::frame_spec spec;
};

TEST_F(TimelineFrameListTest, TheFirstVisibleTrackSuppliesTheFrame)
{
    auto const visible = timeline->getVisibleTracks();
    ASSERT_EQ(visible.size(), 2);
    // The expected clip is asked of the front visible track, not taken from clips[0], so the test
    // does not depend on the end at which AppendNewTrack adds.
    long const expected = visible.front()->findSlug(1)->getClip()->getTransientId();

    TOVA::Frame const frame = timeline->getFittedFrame(at(1));
    ASSERT_TRUE(frame.image);
    EXPECT_FALSE(frame.image->isDecoding());
    EXPECT_TRUE(frame.image->isDecodeOk()) << frame.image->getErrorText().toStdString();
    EXPECT_EQ(frame.image->getImageWidth(), 32);
    EXPECT_EQ(clipIdOf(frame), expected);
    EXPECT_EQ(frame.flagA, 1);
    EXPECT_EQ(frame.framingSettings, visible.front()->findSlug(1)->getClip()->getFramingSettings());

    // With the front track hidden the other one must supply the frame. This request goes through
    // frame_t's own getFittedFrame, so that way in is covered too.
    visible.front()->setVisible(false);
    TOVA::Frame const other = TIMELINE::frame_t(spec, timeline, 1).getFittedFrame();
    ASSERT_TRUE(other.image);
    EXPECT_NE(clipIdOf(other), expected);
}

TEST_F(TimelineFrameListTest, RefusedAndMissingSlugsTakeTheBlackPath)
{
    // The fixture selects no slug, so neither track can serve this request. The list still draws a
    // number, and the next list a higher one; a list without outputs, further down, stays at 0.
    spec.selectedSlugsOnly = true;
    TOVA::FrameList const refused = timeline->getFrameList(at(1));
    EXPECT_GT(refused.number, 0u) << "numbered like any list";
    TOVA::FrameList const again = timeline->getFrameList(at(1));
    EXPECT_GT(again.number, refused.number);

    // No outputs: an empty list, and the fitted frame is the black slug's black frame.
    spec.selectedSlugsOnly = false;
    spec.outputs.clear();
    EXPECT_EQ(timeline->getFrameList(at(1)).number, 0u);
    TOVA::Frame const black = timeline->getFittedFrame(at(1));
    ASSERT_TRUE(black.image);
}

TEST(TimelineFrameSizes, AnEmptyTimelineAnswersTheStartValues)
{
    TIMELINE::TimeLine_Core empty(false);
    // A search for a maximum starts at 0 and one for a minimum at the largest 32-bit int. With no
    // clip to compare, those come back unchanged, so a caller cannot take them for real sizes.
    EXPECT_EQ(empty.maxSourcesize(false), QSize(0, 0));
    EXPECT_EQ(empty.minFramesize(true), QSize(2147483647, 2147483647));
}

} // namespace
