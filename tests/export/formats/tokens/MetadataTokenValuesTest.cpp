#include "export/formats/tokens/MetadataStringBuilder.h"

#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/ClipZarnInfo.h"
#include "clip/FrameRequest.h"
#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Sdk.h"
#include "export/formats/tokens/TokenTestClip.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdlib>

using pellix::test::makePair;
using pellix::test::makeTokenClip;

namespace {

bool rawSdkReady()
{
    static int const code = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

QString value(boost::shared_ptr<TOVA::Clip> const& clip, char const* token, unsigned long frame = 0)
{
    return MetadataStringBuilder::expandString(QString::fromLatin1(token), TIMELINE::frame_t(), clip, frame, 0, 0);
}

std::string value2(boost::shared_ptr<TOVA::Clip> const& clip, char const* token, unsigned long frame = 0,
                   unsigned long batchStart = 0, unsigned long batchCount = 0)
{
    return MetadataStringBuilder::expandString2(token, clip, frame, batchStart, batchCount);
}

class RawClipTokens : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(rawSdkReady()); }

    boost::shared_ptr<TOVA::K7QClip> open(k7q::ClipSpec const& spec, std::string const& folder,
                                          std::uint64_t frames = 8)
    {
        std::string const where = m_dir.file(folder);
        QDir().mkpath(QString::fromStdString(where));
        QString const path = QString::fromStdString(pellix::test::makeK7QClip(where, spec, frames));
        boost::shared_ptr<TOVA::K7QClip> clip(new TOVA::K7QClip(path, true, 0, __FILE__, __LINE__));
        EXPECT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
        return clip;
    }

    pellix::test::TempDir m_dir;
};

} // namespace

TEST_F(RawClipTokens, ClipTimeAndImage)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.fpsNumerator = 24000;
    spec.fpsDenominator = 1001;
    ASSERT_TRUE(spec.setItem("local_time", "143005"));
    auto const clip = open(spec, "A");

    EXPECT_EQ(value(clip, "|FPS|"), "23.976");
    EXPECT_EQ(value(clip, "|FPS nice|"), "23.98");
    EXPECT_EQ(value2(clip, "|frame resolution|"), "64x32");
    EXPECT_EQ(value2(clip, "|timestamp|"), "14:30:05");
    EXPECT_EQ(value2(clip, "|total frames|"), "8");
    EXPECT_EQ(value2(clip, "|clip name|"), clip->name().toStdString());
    EXPECT_EQ(value2(clip, "|cam reel ID|"), value2(clip, "|camera|") + value2(clip, "|reel ID|"));
    EXPECT_EQ(value2(clip, "|frame #|_|export batch frame #|/|export batch frame count|", 12, 10, 5), "12_3/5");

    // An eye code of a clip that is no pair is unknown, unlike every other eye token.
    EXPECT_EQ(value2(clip, "|right TOD timecode|", 0), "??:??:??");
    EXPECT_EQ(value2(clip, "|right total frames|"), "8");

    // Values only one of the twins has.
    EXPECT_EQ(value(clip, "|timeline timecode|"), "00:00:00:00");
    EXPECT_EQ(value(clip, "|timeline FPS|"), "23.98");
    EXPECT_EQ(value2(clip, "|timeline FPS|"), "");
    EXPECT_EQ(value2(clip, "|timeline frame #|", 9), "9");
    EXPECT_EQ(value(clip, "|timeline frame #|", 9), "0");
    EXPECT_EQ(value2(clip, "|sensor olpf interchangeable|"), "No");
    EXPECT_EQ(value(clip, "|sensor olpf interchangeable|"), "");
    EXPECT_FALSE(value(clip, "|B.E.B.|").isEmpty());
    EXPECT_EQ(value2(clip, "|B.E.B.|"), "");
    EXPECT_FALSE(value2(clip, "|color temp|").empty());
}

TEST_F(RawClipTokens, TimeCodesAtTheirFrames)
{
    auto const clip = open(pellix::test::tinySpec(), "T", 8);
    clip->setIn(2);
    clip->setOut(5);
    struct Case
    {
        char const* pattern;
        unsigned long frame;
        char const* expected;
    };
    Case const cases[] = {
        {"|TOD timecode|", 3, "10:00:00:03"},
        {"|edge timecode|", 3, "01:00:00:03"},
        {"|source clip TOD timecode|", 4, "10:00:00:04"},
        {"|TOD timecode start|", 6, "10:00:00:00"},
        {"|edgecode start|", 6, "01:00:00:00"},
        {"|clip in TOD timecode|", 0, "10:00:00:02"},
        {"|clip in edgecode|", 0, "01:00:00:02"},
        {"|TOD timecode end|", 0, "10:00:00:08"},
        {"|clip out TOD timecode|", 0, "10:00:00:06"},
        {"|clip out edgecode|", 0, "01:00:00:06"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(value2(clip, c.pattern, c.frame), c.expected);
        EXPECT_EQ(value(clip, c.pattern, c.frame).toStdString(), c.expected);
    }
}

TEST_F(RawClipTokens, SixtyFramesAndUnusualTimestamps)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.fpsNumerator = 60000;
    spec.fpsDenominator = 1001;
    ASSERT_TRUE(spec.setItem("local_time", "14300"));
    auto const clip = open(spec, "B");
    EXPECT_EQ(value(clip, "|FPS|"), "59.9401");
    EXPECT_EQ(value2(clip, "|FPS nice|"), "59.94");
    EXPECT_EQ(value2(clip, "|timestamp|"), "??:??:??");
}

TEST(MetadataTokenValues, EyeTimeCodesAndUserKeys)
{
    auto const pair = makePair("L001", "R001", 3);
    EXPECT_EQ(value2(pair, "|right TOD timecode|"), value2(pair->getRightClip(), "|TOD timecode|"));
    pair->getLeftClip()->getZarnInfo()->setValue("scene", "12A", "string");
    EXPECT_EQ(value2(pair, "|left scene|"), "12A");
    EXPECT_EQ(value2(pair, "|right scene|"), "");
    EXPECT_EQ(value2(pair, "|source clip name|"), pair->getActiveClip()->name().toStdString());
    auto const still = makeTokenClip("S", 13);
    EXPECT_EQ(value2(still, "|timestamp|"), "??:??:??");
    still->getZarnInfo()->setValue("director_of_photography", "K. M.", "string");
    EXPECT_EQ(value(still, "|director of photography|"), "K. M.");
}
