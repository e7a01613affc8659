#include "SdkTestSupport.h"

#include "decode/sdk/AsyncDecoder.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Metadata.h"
#include "fixture/FixtureState.h"

#include <gtest/gtest.h>

using namespace K7QSDK;
using namespace K7QSDKTest;

namespace {

struct Completion
{
    AsyncDecompressJob* job = nullptr;
    DecodeStatus status = DecodeUnknownError;
    int calls = 0;
};
Completion g_completion;

void onComplete(AsyncDecompressJob* job, DecodeStatus status)
{
    g_completion.job = job;
    g_completion.status = status;
    ++g_completion.calls;
}

class AsyncDecoderTest : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        g_completion = {};
        m_job.clip = &m_clip;
        m_job.callback = onComplete;
        m_job.privateData = &m_private;
    }

    Clip m_clip;
    AsyncDecompressJob m_job;
    int m_private = 0;
};

TEST_F(AsyncDecoderTest, TheLibraryGetsAWorkingCopyWithHandles)
{
    Metadata metadata;
    m_job.metadata = &metadata;
    AsyncDecoder decoder;
    ASSERT_EQ(decoder.DecodeForGpuSdk(m_job), 0);
    AsyncDecompressJob* copy = m_state->queued;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &m_job);
    EXPECT_EQ(static_cast<void*>(copy->clip), m_clip.handle());
    EXPECT_EQ(static_cast<void*>(copy->metadata), metadata.handle());
    EXPECT_EQ(copy->privateData, &m_job);

    // An abort asked for after queueing reaches the library through the caller's job.
    EXPECT_FALSE(CallerJobAborted(*copy));
    m_job.abort = true;
    EXPECT_TRUE(CallerJobAborted(*copy));

    // The library completes the copy; the caller sees its own job, its private pointer and the status.
    copy->callback(copy, DecodeCancelled);
    EXPECT_EQ(g_completion.calls, 1);
    EXPECT_EQ(g_completion.job, &m_job);
    EXPECT_EQ(g_completion.status, DecodeCancelled);
    EXPECT_EQ(m_job.privateData, &m_private);
}

TEST_F(AsyncDecoderTest, WithoutMetadataTheCopyCarriesNone)
{
    AsyncDecoder decoder;
    ASSERT_EQ(decoder.DecodeForGpuSdk(m_job), 0);
    ASSERT_NE(m_state->queued, nullptr);
    EXPECT_EQ(m_state->queued->metadata, nullptr);
    m_state->queued->callback(m_state->queued, DecodeOK);
}

TEST_F(AsyncDecoderTest, ARefusedJobNeverCallsBack)
{
    m_state->queueAnswer = DecodeInvalidParameter;
    AsyncDecoder decoder;
    EXPECT_EQ(decoder.DecodeForGpuSdk(m_job), DecodeInvalidParameter);
    EXPECT_EQ(m_state->queued, nullptr);
    EXPECT_EQ(g_completion.calls, 0);
}

} // namespace
