#include "SdkTestSupport.h"

#include "decode/sdk/Clip.h"
#include "decode/sdk/Metadata.h"
#include "decode/sdk/Sdk.h"
#include "fixture/FixtureState.h"

#include <gtest/gtest.h>

using namespace K7QSDK;
using namespace K7QSDKTest;

namespace {

using ClipTest = BehaviourTest;

TEST_F(ClipTest, DecodeHandsTheLibraryTheMetadataHandle)
{
    Clip clip;
    Metadata metadata;
    ImageProcessingSettings settings;
    VideoDecodeJob job;
    job.imageProcessingSettings = &settings;
    job.metadata = &metadata;
    EXPECT_EQ(clip.VideoTrackDecodeFrame(1, 5, job), DecodeOK);
    EXPECT_EQ(m_state->decodedTrack, 1u);
    EXPECT_EQ(m_state->decodedJob.metadata, static_cast<void*>(metadata.handle()));
    EXPECT_EQ(m_state->decodedJob.imageProcessingSettings, &settings);
    // The caller's job keeps its object.
    EXPECT_EQ(job.metadata, &metadata);

    job.metadata = nullptr;
    EXPECT_EQ(clip.DecodeVideoFrame(2, job), DecodeOK);
    EXPECT_EQ(m_state->decodedTrack, 0u);
    EXPECT_EQ(m_state->decodedJob.metadata, nullptr);
}

TEST_F(ClipTest, FrameMetadataUsesTheTwoObjectEntryOnlyWithASecondHandle)
{
    Clip clip;
    Metadata first, second;
    bool hasSecond = false;
    clip.GetFrameMetadata(first, 0, nullptr, &hasSecond);
    EXPECT_EQ(m_state->frameMetadataEntry, 1);
    EXPECT_EQ(m_state->frameMetadata, first.handle());

    clip.GetFrameMetadata(first, 0, &second, &hasSecond);
    EXPECT_EQ(m_state->frameMetadataEntry, 2);
    EXPECT_EQ(m_state->frameMetadata2, second.handle());
}

TEST_F(ClipTest, ObjectsReleaseTheirHandlesOnce)
{
    {
        Clip clip;
        Metadata metadata;
        EXPECT_NE(clip.handle(), nullptr);
        EXPECT_NE(metadata.handle(), nullptr);
    }
    EXPECT_EQ(m_state->clipsDestroyed, 1);
    EXPECT_EQ(m_state->metadataDestroyed, 1);
}

// Without a binding nothing reaches a library: no handle, and answers that say so.
TEST(ClipUnboundTest, AnswersWithoutALibrary)
{
    FinalizeSdk();
    Clip clip;
    Metadata metadata;
    EXPECT_EQ(clip.handle(), nullptr);
    EXPECT_EQ(metadata.handle(), nullptr);
    EXPECT_EQ(clip.LoadFrom("/nowhere.K7Q"), LoadLibraryNotLoaded);
    EXPECT_EQ(clip.Status(), LoadNotOpened);
    EXPECT_EQ(clip.VideoFrameCount(), 0u);
    EXPECT_EQ(clip.MetadataItemAsString("camera_model"), "");
    std::string path = "unchanged";
    EXPECT_FALSE(clip.GetVmkXmp(path));
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(clip.DecodeVideoFrame(0, VideoDecodeJob()), DecodeClipNotOpen);
}

} // namespace
