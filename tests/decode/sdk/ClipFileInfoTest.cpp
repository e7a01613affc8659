#include "SdkTestSupport.h"

#include "decode/sdk/Clip.h"
#include "decode/sdk/ClipFileInfo.h"
#include "fixture/FixtureState.h"

#include <gtest/gtest.h>

using namespace K7QSDK;
using namespace K7QSDKTest;

namespace {

using ClipFileInfoTest = BehaviourTest;

TEST_F(ClipFileInfoTest, CollectsEveryFileAndChecksTheIndex)
{
    m_state->fileCount = 3;
    Clip clip;
    ClipFileInfo info(clip);
    EXPECT_EQ(info.K7QFileCount(), 3u);
    EXPECT_EQ(info.HeaderSize(), 1024u);
    ASSERT_NE(info.FileInfo(2), nullptr);
    EXPECT_EQ(info.FileInfo(2)->videoFrameCount, 12u);
    EXPECT_EQ(info.FileInfo(2)->audioBlockCount, 22u);
    EXPECT_EQ(info.FileInfo(3), nullptr);
}

TEST_F(ClipFileInfoTest, NoFilesForAClipThatIsNotOpen)
{
    m_state->status = LoadNotOpened;
    Clip clip;
    ClipFileInfo info(clip);
    ClipFileInfo::VideoFrame frame{};
    EXPECT_EQ(info.K7QFileCount(), 0u);
    EXPECT_EQ(info.FileInfo(0), nullptr);
    EXPECT_FALSE(info.VideoFrameInfo(0, 0, 0, &frame));
}

TEST_F(ClipFileInfoTest, FrameSizesGrowToBlocksOnlyForAlignedCameras)
{
    struct Case
    {
        unsigned int model;
        unsigned long long size;
        uint32_t expected;
    };
    for (const Case& c :
         {Case{2, 4097, 8192}, Case{2, 4096, 4096}, Case{1, 4097, 4097}, Case{2, 0x80000000ull, 0}}) {
        m_state->cameraModelId = c.model;
        m_state->videoOffset = 8192;
        m_state->videoSize = c.size;
        Clip clip;
        ClipFileInfo info(clip);
        ClipFileInfo::VideoFrame frame{1, 1};
        ASSERT_TRUE(info.VideoFrameInfo(0, 0, 0, &frame));
        EXPECT_EQ(frame.size, c.expected) << c.model << " " << c.size;
        EXPECT_EQ(frame.offset, c.expected ? 8192u : 0u);
    }
    m_state->videoAnswer = false;
    Clip clip;
    ClipFileInfo info(clip);
    ClipFileInfo::VideoFrame frame{};
    EXPECT_FALSE(info.VideoFrameInfo(0, 0, 0, &frame));
    EXPECT_FALSE(info.VideoFrameInfo(0, 0, 0, nullptr));
}

TEST_F(ClipFileInfoTest, AudioBlocksIncludeTheirHeader)
{
    m_state->cameraModelId = 2;
    m_state->audioOffset = 4096 + 128;
    m_state->audioSize = 2000 * 2 * 4;
    Clip clip;
    ClipFileInfo info(clip);
    ClipFileInfo::AudioBlock block{};
    ASSERT_TRUE(info.AudioBlockInfo(0, 0, &block));
    EXPECT_EQ(block.offset, 4096u);
    EXPECT_EQ(block.size, 16384u); // 16128 bytes grown to whole blocks
    EXPECT_EQ(block.sampleCount, 2000u);
}

TEST_F(ClipFileInfoTest, AudioOffsetInsideTheHeaderIsRefused)
{
    m_state->audioOffset = 64; // below the 128-byte header: would wrap round
    m_state->audioSize = 800;
    Clip clip;
    ClipFileInfo info(clip);
    ClipFileInfo::AudioBlock block{};
    EXPECT_FALSE(info.AudioBlockInfo(0, 0, &block));
}

TEST_F(ClipFileInfoTest, AudioWithoutChannelsCountsNoSamples)
{
    m_state->channels = 0;
    m_state->audioOffset = 4096;
    m_state->audioSize = 800;
    Clip clip;
    ClipFileInfo info(clip);
    ClipFileInfo::AudioBlock block{};
    ASSERT_TRUE(info.AudioBlockInfo(0, 0, &block));
    EXPECT_EQ(block.sampleCount, 0u);
    EXPECT_EQ(block.size, 928u);
}

} // namespace
