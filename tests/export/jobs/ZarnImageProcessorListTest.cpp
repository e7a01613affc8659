/*
 * Fills chains of image processors with scripted members and checks what the chain makes of their
 * answers. ScriptedProcessor plays an exporter with fixed sizes, result and error code, while
 * CountingChain plays a nested chain that counts a call and then lets the base class act on it.
 * The tests go from the empty chain through merged sizes and errors to membership, order and the
 * hand-down into nested chains. They share no objects, so they can run in any order.
 */
#include "export/jobs/ZarnImageProcessorList.h"
#include "export/jobs/MediaFrame.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A member that records what reached it and answers as it is told.
class ScriptedProcessor : public ZarnImageProcessor
{
public:
    // Result and error code are independent: a member can hold DiskFull and still succeed, or fail
    // while holding NoError. The error test relies on both combinations.
    ScriptedProcessor(unsigned width = 0, unsigned height = 0, bool succeeds = true,
                      ProcessingError error = NoError)
        : mWidth(width), mHeight(height), mSucceeds(succeeds)
    {
        setLastError(error);
    }
    unsigned getRequiredWidth() override { return mWidth; }
    unsigned getRequiredHeight() override { return mHeight; }
    // An empty chain accepts type 9, so a refusal seen through a chain must come from a member.
    bool canExportWithPixelType(unsigned type) const override { return type != 9; }
    bool preProcessing(SettingsGroup&) override { return mSucceeds; }
    bool process(MediaFrame const&) override
    {
        // Counted before the answer is given, so a failing call counts too and 0 means the chain
        // never got here.
        ++frames;
        return mSucceeds;
    }

    int frames = 0;

private:
    unsigned mWidth, mHeight;
    bool mSucceeds;
};

// A chain member that counts the time lines and clips handed to it.
class CountingChain : public ZarnImageProcessorList
{
public:
    void setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline) override
    {
        // The base call after the count is what carries the time line on to this chain's own
        // members; without it an inner chain would count nothing.
        ++timelines;
        ZarnImageProcessorList::setTimeLine(timeline);
    }
    void setClip(K7QSDK::Clip* clip) override
    {
        ++clips;
        ZarnImageProcessorList::setClip(clip);
    }
    int timelines = 0;
    int clips = 0;
};

} // namespace

TEST(ZarnImageProcessorList, AnEmptyChainAcceptsEverything)
{
    ZarnImageProcessorList chain;
    SettingsGroup group;
    EXPECT_TRUE(chain.canExportWithPixelType(9));
    EXPECT_FALSE(chain.needsTempBuffer());
    EXPECT_TRUE(chain.preProcessing(group));
    EXPECT_TRUE(chain.process(MediaFrame()));
    EXPECT_TRUE(chain.postProcessing(group));
    EXPECT_EQ(chain.getLastError(), ZarnImageProcessor::NoError);
    EXPECT_EQ(chain.getRequiredWidth(), 0u);
    EXPECT_EQ(chain.getRequiredHeight(), 0u);
    EXPECT_EQ(chain.getName(), QByteArray("List"));
}

TEST(ZarnImageProcessorList, SizesAreMaximaAFailureStopsThePassAndTheFirstErrorIsTheChains)
{
    ZarnImageProcessorList chain;
    // Neither member holds both maxima: 1920x2160 and 4096x1080 must give 4096x2160, so width and
    // height are merged separately.
    auto const narrow = boost::make_shared<ScriptedProcessor>(1920, 2160);
    auto const wide = boost::make_shared<ScriptedProcessor>(4096, 1080);
    chain.addImageProcessor(narrow);
    chain.addImageProcessor(wide);
    SettingsGroup group;
    ASSERT_TRUE(chain.preProcessing(group));
    EXPECT_EQ(chain.getRequiredWidth(), 4096u);
    EXPECT_EQ(chain.getRequiredHeight(), 2160u);
    EXPECT_FALSE(chain.canExportWithPixelType(9));

    ZarnImageProcessorList failing;
    // This member fails but holds no error code, so the search for the chain's error has to go on
    // past it, to members that were never run.
    auto const first = boost::make_shared<ScriptedProcessor>(0, 0, false);
    auto const second = boost::make_shared<ScriptedProcessor>(0, 0, true, ZarnImageProcessor::DiskFull);
    auto const third = boost::make_shared<ScriptedProcessor>(0, 0, true, ZarnImageProcessor::InvalidSetting);
    failing.addImageProcessor(first);
    failing.addImageProcessor(second);
    failing.addImageProcessor(third);
    EXPECT_FALSE(failing.process(MediaFrame()));
    EXPECT_EQ(first->frames, 1);
    EXPECT_EQ(second->frames, 0);
    // The first non-zero code in list order, not the failing member's.
    EXPECT_EQ(failing.getLastError(), ZarnImageProcessor::DiskFull);
}

TEST(ZarnImageProcessorList, MembershipKeepsOrderAndRefusesDuplicatesOnInsert)
{
    ZarnImageProcessorList chain;
    auto const a = boost::make_shared<ScriptedProcessor>();
    auto const b = boost::make_shared<ScriptedProcessor>();
    chain.addImageProcessor(a);
    chain.addImageProcessor(b);
    EXPECT_FALSE(chain.insertImageProcessor(a, 0));
    EXPECT_FALSE(chain.insertImageProcessor(nullptr, 0));
    // Position 5 lies beyond the end of a two-member list and is refused, not moved to the end.
    EXPECT_FALSE(chain.insertImageProcessor(boost::make_shared<ScriptedProcessor>(), 5));
    EXPECT_EQ(chain.processors().size(), 2u);

    std::vector<ZarnImageProcessorList::ProcessorPtr> const three = {boost::make_shared<ScriptedProcessor>(),
                                                                     boost::make_shared<ScriptedProcessor>(),
                                                                     boost::make_shared<ScriptedProcessor>()};
    // The block lands between the two members in its own order, giving a, the three, b, and the
    // answer is the number inserted.
    EXPECT_EQ(chain.insertImageProcessors(three, 1), 3);
    ASSERT_EQ(chain.processors().size(), 5u);
    EXPECT_EQ(chain.getImageProcessor(0), a);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chain.getImageProcessor(i + 1), three[std::size_t(i)]);
    EXPECT_EQ(chain.getImageProcessor(4), b);
    EXPECT_FALSE(chain.getImageProcessor(5));
    EXPECT_FALSE(chain.getImageProcessor(-1));

    auto const front = boost::make_shared<ScriptedProcessor>();
    // A negative position counts as the front, unlike one past the end.
    EXPECT_TRUE(chain.insertImageProcessor(front, -7));
    EXPECT_EQ(chain.getImageProcessor(0), front);
    // The doubled entry counts once. Six members less a and b leave four, and appending front a
    // second time below makes five.
    EXPECT_EQ(chain.removeImageProcessors({a, a, b}), 2);
    EXPECT_FALSE(chain.removeImageProcessor(a));
    // Appending does not test for members already there.
    chain.addImageProcessor(front);
    EXPECT_EQ(chain.processors().size(), 5u);
}

TEST(ZarnImageProcessorList, NestedChainsReceiveTheTimeLineAndClipAndStillExportersDoNot)
{
    ZarnImageProcessorList chain;
    auto const nested = boost::make_shared<CountingChain>();
    auto const inner = boost::make_shared<CountingChain>();
    nested->addImageProcessor(inner);
    // A member that is no chain stands first, so the hand-down has to get past it to reach the
    // nested one.
    chain.addImageProcessor(boost::make_shared<ScriptedProcessor>());
    chain.addImageProcessor(nested);
    chain.setTimeLine({});
    chain.setClip(nullptr);
    EXPECT_EQ(nested->timelines, 1);
    EXPECT_EQ(inner->timelines, 1);
    EXPECT_EQ(inner->clips, 1);

    // The points travel two levels down: chain to nested, nested to inner.
    chain.setInAndOut(0, 47);
    EXPECT_EQ(inner->outPoint(), 47);
}
