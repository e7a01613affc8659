/*
 * Follows audio from a file or camera clip to painted waveform tiles. A source names the channel
 * and sample rate, a stream loads a window of frames from it, and the renderer reduces that window
 * to one low and one high peak per pixel column and paints it in tiles, which a tile set then
 * collects and draws. The reduction is also tested alone, on hand-made samples. The camera tests
 * compare with the SDK's direct decode and need sdkReady to succeed first; two of them check
 * AudioStreamBuilder on the same kind of clip.
 */
#include "playback/AudioWaveform.h"
#include "audio/AudioClipData.h"
#include "audio/AudioTestSupport.h"
#include "audio/ClipExternalAudio.h"
#include "clip/kinds/K7QClip.h"
#include "decode/sdk/Clip.h"
#include "decode/sdk/Sdk.h"
#include "playback/AudioStreamBuilder.h"
#include "playback/AudioWaveformRenderer.h"
#include "playback/AudioWaveformSource.h"
#include "playback/AudioWaveformStream.h"
#include "playback/AudioWaveformTileSet.h"
#include "support/K7QFixture.h"
#include "time/FrameSampleRule.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <boost/make_shared.hpp>

#include <cstring>
#include <mutex>
#include <vector>

using pellix::test::WavFileBuilder;

namespace {

// The static local runs the initialisation once, on the first call, and later calls reuse its
// result code, so every camera test can ask without starting the SDK again.
bool sdkReady()
{
    static int const code = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

// Lays samples out the way AudioWaveform::calculate reads them, four bytes each with the top byte
// first: -7 becomes FF FF FF F9.
std::vector<unsigned char> bigEndian(std::vector<int32_t> const& values)
{
    std::vector<unsigned char> out;
    for (int32_t v : values)
        for (int shift : {24, 16, 8, 0})
            out.push_back(static_cast<unsigned char>(uint32_t(v) >> shift));
    return out;
}

// Runs a renderer to its end and keeps the tiles it hands out.
struct RenderResult
{
    std::vector<AudioWaveformTilePtr> tiles;
    // Set if the renderer reports finished peaks during the run.
    bool peaks = false;
};

// Starts the renderer and blocks until it ends, so the result is complete on return. The same
// renderer may be passed again after another setup.
RenderResult render(AudioWaveformRenderer& renderer)
{
    RenderResult result;
    // Direct slots run in whichever thread emits the signal, so the list of tiles is guarded.
    std::mutex mutex;
    // The connection has to be direct: a queued call would wait for an event loop, and this thread
    // is blocked in wait() instead.
    QObject::connect(
        &renderer, &AudioWaveformRenderer::tileReady, &renderer,
        [&](AudioWaveformTilePtr tile) {
            std::lock_guard<std::mutex> lock(mutex);
            result.tiles.push_back(tile);
        },
        Qt::DirectConnection);
    QObject::connect(
        &renderer, &AudioWaveformRenderer::peaksCalculated, &renderer, [&] { result.peaks = true; },
        Qt::DirectConnection);
    renderer.start();
    renderer.wait();
    // The slots hold references to locals of this function. Without this, a second run of the same
    // renderer would write through dangling references.
    QObject::disconnect(&renderer, nullptr, &renderer, nullptr);
    return result;
}

} // namespace

TEST(AudioWaveformTest, ReductionPerBlock)
{
    AudioWaveform waveform;
    std::vector<int32_t> samples(1000);
    for (int i = 0; i < 1000; ++i)
        samples[i] = (i % 100) * 1000 - 50000;
    // The base pattern repeats every 100 samples between -50000 and 49000. These two outliers fall
    // in block 3, which covers samples 300 to 399.
    samples[350] = 900000;
    samples[310] = -900000;
    std::vector<unsigned char> bytes = bigEndian(samples);
    // The arguments are the size in bytes, the sample count and the block count: 1000 samples of 4
    // bytes in 10 blocks of 100.
    ASSERT_TRUE(waveform.calculate(bytes.data(), 4000, 1000, 10));
    EXPECT_EQ(waveform.getBlockCount(), 10);
    EXPECT_EQ(waveform.getHighPeak(3), 900000);
    // Offsets count from the start of the data, not from the start of the block.
    EXPECT_EQ(waveform.getHighPeakOffset(3), 350);
    EXPECT_EQ(waveform.getLowPeak(3), -900000);
    EXPECT_EQ(waveform.getLowPeakOffset(3), 310);
    EXPECT_EQ(waveform.getHighPeakOffset(4), 499); // the block covers 400..499
    // Blocks run from 0 to 9; an index outside them gives -1, or an invalid peak from getPeak.
    EXPECT_EQ(waveform.getLowPeak(10), -1);
    EXPECT_EQ(waveform.getHighPeakOffset(-1), -1);
    EXPECT_TRUE(waveform.getPeak(10).isInvalid());
    EXPECT_FALSE(waveform.calculate(bytes.data(), 3999, 1000, 10)); // the last sample is short

    // Fewer samples than blocks: no peak anywhere.
    ASSERT_TRUE(waveform.calculate(bytes.data(), 20, 5, 10));
    // Five samples over ten blocks leave zero samples per block. The call still succeeds, and each
    // block keeps its starting values, with the low above the high.
    for (int b = 0; b < 10; ++b) {
        EXPECT_EQ(uint32_t(waveform.getLowPeak(b)), 0x7FFFFFFFu);
        EXPECT_EQ(uint32_t(waveform.getHighPeak(b)), 0x80000000u);
        EXPECT_EQ(waveform.getLowPeakOffset(b), 0);
    }

    // Ties: the last occurrence wins.
    std::vector<unsigned char> tie = bigEndian({5, -7, 5, -7});
    ASSERT_TRUE(waveform.calculate(tie.data(), tie.size(), 4, 1));
    EXPECT_EQ(waveform.getLowPeak(0), -7);
    EXPECT_EQ(waveform.getLowPeakOffset(0), 3);
    EXPECT_EQ(waveform.getHighPeak(0), 5);
    EXPECT_EQ(waveform.getHighPeakOffset(0), 2);

    // A null buffer, no samples and no blocks are each refused.
    EXPECT_FALSE(waveform.calculate(nullptr, 4, 1, 1));
    EXPECT_FALSE(waveform.calculate(tie.data(), tie.size(), 0, 1));
    EXPECT_FALSE(waveform.calculate(tie.data(), tie.size(), 4, 0));
}

TEST(AudioWaveformTest, CameraChannelsAreRanksAmongTheLowestFourRecordedChannels)
{
    // Mask 0b1010 records channels 1 and 3, so rank 0 is bit 1 and rank 1 is bit 3. There is no
    // rank 2, which gives an empty mask.
    EXPECT_EQ(AudioWaveformCameraSource::channelMask(0b1010, 0), 0b10u);
    EXPECT_EQ(AudioWaveformCameraSource::channelMask(0b1010, 1), 0b1000u);
    EXPECT_EQ(AudioWaveformCameraSource::channelMask(0b1010, 2), 0u);
    // Channels 4 and 5 are recorded but lie above the lowest four, so even rank 0 finds nothing.
    EXPECT_EQ(AudioWaveformCameraSource::channelMask(0b110000, 0), 0u);
}

TEST(AudioWaveformTest, ExternalAudioPeaksAndTilesAcrossTheWidth)
{
    pellix::test::TempDir dir;
    // 25 frames at 24 fps of a 16-bit mono file; the clip is the file itself.
    int const samples = int(TIMELINE::sampleOfFrame(40, 48000, TIMELINE::FrameRate{24, 1}));
    // At 24 fps and 48000 Hz a frame is 2000 samples. The file's 40 frames hold 80000, more than
    // the windows below reach.
    auto const clip =
        pellix::test::makeAudioClip(pellix::test::writeMono16(dir, "ext.wav", samples, 0), 40, 24, 1);
    // The cast gives null if the clip's audio is of another kind, so it is checked before use.
    auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
    ASSERT_TRUE(external && external->getAudioClip());
    auto const source = boost::make_shared<AudioWaveformExternalSource>(clip, external->getAudioClip(), 0);
    EXPECT_EQ(source->getSampleRate(), 48000u);
    EXPECT_EQ(source->getMask(), 1u);

    auto const stream = boost::make_shared<AudioWaveformStream>();
    AudioWaveformRenderer renderer;
    // The window starts at frame 3 and is 25 frames long, drawn 120 pixels wide and 40 high; the
    // last two values are the vertical scale. The lowest int is written as a subtraction because
    // 2147483648 does not fit in an int.
    renderer.setup(clip, stream, source, 3, 25, 120, 40, -2147483647 - 1, 2147483647);
    RenderResult const result = render(renderer);
    EXPECT_TRUE(result.peaks);
    // Tiles are 50 pixels wide and the last takes the rest: 50 + 50 + 20 = 120.
    ASSERT_EQ(result.tiles.size(), 3u);
    double const xs[] = {0, 50, 100};
    int const widths[] = {50, 50, 20};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(result.tiles[i]->x(), xs[i]);
        EXPECT_EQ(result.tiles[i]->image().width(), widths[i]);
        EXPECT_EQ(result.tiles[i]->image().height(), 40);
    }
    EXPECT_EQ(result.tiles[2]->getRect(), QRectF(100, 0, 20, 40));
    // The middle line is red.
    EXPECT_EQ(result.tiles[0]->image().pixelColor(0, 20), QColor(255, 0, 0));

    // The peaks are the file's samples (16 bits in the top of 32) from frame 3 on.
    int64_t const first = TIMELINE::sampleOfFrame(3, 48000, TIMELINE::FrameRate{24, 1});
    // The renderer reports where its window starts in the file: frame 3 is sample 6000.
    EXPECT_EQ(renderer.getSampleIndex(), first);
    // Whole division: 50000 samples over 120 blocks is 416 each, and the last 80 samples belong to
    // no block.
    int64_t const perBlock = TIMELINE::sampleOfFrame(25, 48000, TIMELINE::FrameRate{24, 1}) / 120;
    ASSERT_EQ(renderer.getWaveformBlockCount(), 120);
    for (int block : {0, 57, 119}) {
        int32_t high = INT32_MIN;
        int64_t at = 0;
        // i counts from the start of the window, and so does the peak's offset; first is added
        // just to look up the file's sample.
        for (int64_t i = block * perBlock; i < (block + 1) * perBlock; ++i) {
            // Multiplying moves the 16 bits to the top of 32 without left-shifting a negative
            // number.
            int32_t const v = WavFileBuilder::value(int(first + i), 0) * 65536;
            // With >= the last of equal values wins, the same tie rule that calculate follows.
            if (v >= high) {
                high = v;
                at = i;
            }
        }
        AudioWaveformPeak const peak = renderer.getWaveformPeak(block);
        EXPECT_EQ(peak.value, high) << block;
        EXPECT_EQ(peak.offset, at) << block;
    }

    // A change of vertical scale alone only repaints.
    renderer.setup(clip, stream, source, 3, 25, 120, 40, -1073741824, 1073741823);
    // Clip, stream, source, window and size are unchanged, so the peaks already found still hold.
    EXPECT_FALSE(renderer.needsAnalysis());
    EXPECT_EQ(render(renderer).tiles.size(), 3u);
    // Moving the window by a single frame makes the old peaks useless.
    renderer.setup(clip, stream, source, 4, 25, 120, 40, -1073741824, 1073741823);
    EXPECT_TRUE(renderer.needsAnalysis());

    // No channel there: a full-width blank.
    auto const none = boost::make_shared<AudioWaveformExternalSource>(clip, external->getAudioClip(), -1);
    renderer.setup(clip, stream, none, 3, 25, 120, 40, -2147483647 - 1, 2147483647);
    RenderResult const blank = render(renderer);
    ASSERT_EQ(blank.tiles.size(), 1u);
    EXPECT_EQ(blank.tiles[0]->image().width(), 120);
    EXPECT_EQ(renderer.getBlankWidth(), 120);
    // Blocks are counted from the end of the blank band: x 130 less a band of 120 is block 10.
    EXPECT_EQ(renderer.getBlockFromX(130), 10);
    // A window of no frames is refused rather than divided by.
    EXPECT_FALSE(stream->setup(clip, 0, source, 0));

    AudioWaveformTileSet set;
    set.setWidth(120);
    int added = 0;
    // No receiver object is given, so the lambda runs directly inside addTile and the count is
    // ready for the check below.
    QObject::connect(&set, &AudioWaveformTileSet::tileAdded, [&](AudioWaveformTilePtr) { ++added; });
    for (AudioWaveformTilePtr const& tile : result.tiles)
        set.addTile(tile);
    EXPECT_EQ(added, 3);
    QImage canvas(120, 40, QImage::Format_RGB32);
    // Blue does not occur in the expected line, so a pixel no tile covered would stay
    // recognisable.
    canvas.fill(Qt::blue);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter painter(&canvas);
        set.paint(&painter);
    }
    // Column 119 belongs to the third tile, so this also shows that tiles are painted at their own
    // x.
    EXPECT_EQ(canvas.pixelColor(119, 20), QColor(255, 0, 0));
    // Rendering drops the tiles held so far.
    set.render();
    EXPECT_TRUE(set.tiles().isEmpty());
}

TEST(AudioWaveformTest, A32BitFileDrawsAsTheSameAudioAt24Bits)
{
    pellix::test::TempDir dir;
    int const samples = int(TIMELINE::sampleOfFrame(12, 48000, TIMELINE::FrameRate{24, 1}));
    std::vector<AudioWaveformPeak> peaks[2];
    // Samples arrive as 24 bits in the top of 32, so a 32-bit file loses its low byte: 0x7FFFFFFF
    // becomes 0x7FFFFF00. Both depths should then agree in value and in offset.
    int const depths[2] = {24, 32};
    for (int d = 0; d < 2; ++d) {
        std::string const path =
            pellix::test::writeBitDepth(dir, std::to_string(depths[d]) + ".wav", depths[d], samples);
        auto const clip = pellix::test::makeAudioClip(path, 12, 24, 1);
        auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
        ASSERT_TRUE(external && external->getAudioClip());
        auto const source =
            boost::make_shared<AudioWaveformExternalSource>(clip, external->getAudioClip(), 0);
        AudioWaveformRenderer renderer;
        // Each depth gets its own renderer and stream, so no peaks can carry over from the first
        // pass. The window of 10 frames stays within the file's 12.
        renderer.setup(clip, boost::make_shared<AudioWaveformStream>(), source, 0, 10, 80, 40,
                       -2147483647 - 1, 2147483647);
        EXPECT_TRUE(render(renderer).peaks);
        ASSERT_EQ(renderer.getWaveformBlockCount(), 80);
        for (int b = 0; b < 80; ++b)
            peaks[d].push_back(renderer.getWaveformPeak(b));
    }
    int differing = 0;
    // Counting the differences gives one failure with a total instead of up to 80 separate ones.
    for (int b = 0; b < 80; ++b)
        differing += peaks[0][b].value != peaks[1][b].value || peaks[0][b].offset != peaks[1][b].offset;
    EXPECT_EQ(differing, 0);
    // Block 0 holds the signal's extremes, kept to 24 bits in the top of 32.
    EXPECT_EQ(peaks[1][0].value, int32_t(0x7FFFFF00));
}

class CameraAudio : public ::testing::Test
{
protected:
    // Makes a clip with two recorded channels; the mask says which channel numbers they have, so
    // it needs two bits set, as in the calls below.
    boost::shared_ptr<TOVA::K7QClip> clip(uint32_t channelMask, uint64_t frames = 48)
    {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.audio = true;
        spec.audioTrack.channels = 2;
        spec.audioTrack.channelMask = channelMask;
        std::string const path = pellix::test::makeK7QClip(dir.path(), spec, frames);
        return boost::make_shared<TOVA::K7QClip>(QString::fromStdString(path));
    }
    // The SDK's own decode of the clip's audio: 24-bit big-endian in 4-byte words, channels interleaved.
    std::vector<unsigned char> raw(K7QSDK::Clip const& sdk, uint64_t first, unsigned long count)
    {
        // One 4-byte word per sample and channel, plus spare room. The vector starts zeroed, so
        // bytes the decode does not fill read as silence.
        std::vector<unsigned char> bytes(count * 4 * sdk.AudioChannelCount() + 1024);
        // The count is passed by address, but it is this function's own copy, so the caller's
        // value does not change.
        sdk.DecodeAudio(first, &count, bytes.data(), static_cast<unsigned long>(bytes.size()));
        return bytes;
    }

    pellix::test::TempDir dir;
};

TEST_F(CameraAudio, RawClipChannelsFollowTheClipsChannelMask)
{
    ASSERT_TRUE(sdkReady());
    auto const k7q = clip(0b1010);
    ASSERT_TRUE(k7q->getClip());
    K7QSDK::Clip const& sdk = *k7q->getClip();
    std::vector<unsigned char> const reference = raw(sdk, 100, 16);
    AudioStreamBuilder builder;
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format24BE, 48000, 4));
    // All four channels are asked for, though the clip records just 1 and 3. Outputs 0 and 2 must
    // stay silent instead of the recorded channels moving down.
    ASSERT_TRUE(builder.addSource(&sdk, 100, 16, 0b1111, 0, 0));
    ASSERT_TRUE(builder.finalizeSetup());
    ASSERT_TRUE(builder.LoadBufferFromSource());
    QByteArray out;
    ASSERT_TRUE(builder.copyToQByteArray(out));
    ASSERT_EQ(out.size(), 16 * 4 * 3);
    bool anySound = false;
    for (int i = 0; i < 16; ++i) {
        for (int c = 0; c < 4; ++c) {
            QByteArray const got = out.mid((i * 4 + c) * 3, 3);
            QByteArray want(3, 0);
            if (c == 1 || c == 3) {
                // The decode holds the recorded channels alone, packed together: channel 1 is at
                // position 0 and channel 3 at position 1.
                int const stored = c == 1 ? 0 : 1;
                // The sample is the first three bytes of its word. For i = 2 and channel 3 the
                // word starts at byte (2 * 2 + 1) * 4 = 20.
                for (int b = 0; b < 3; ++b)
                    want[b] = char(reference[(i * 2 + stored) * 4 + b]);
            }
            EXPECT_EQ(got, want) << i << " " << c;
            // Guards against a pass in which both sides are silent.
            anySound = anySound || got != QByteArray(3, 0);
        }
    }
    EXPECT_TRUE(anySound);
}

TEST_F(CameraAudio, TimelineSourcesFindTheClipAndLimitTheMask)
{
    ASSERT_TRUE(sdkReady());
    auto const k7q = clip(0b11);
    auto const timeline =
        boost::make_shared<TIMELINE::TimeLine_Core>(boost::shared_ptr<TOVA::Clip>(k7q), true);
    AudioStreamBuilder builder;
    QByteArray out;
    // Past the end (in the gap after the clip) the source falls back to silence.
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format24BE, 48000, 2));
    // The start is ten seconds in, well after the 48 frames of the clip.
    ASSERT_TRUE(builder.addSource(timeline, 48000 * 10, 8, 0b11, 0, 0, 24.0f, 48000));
    ASSERT_TRUE(builder.finalizeSetup());
    ASSERT_TRUE(builder.LoadBufferFromSource());
    ASSERT_TRUE(builder.copyToQByteArray(out));
    EXPECT_EQ(out, QByteArray(8 * 2 * 3, 0));

    // The silence check above has already run by now; the skip leaves out just the part that needs
    // channels.
    if (timeline->getMaxAudioChannelCount() == 0)
        GTEST_SKIP() << "raw clips give no audio channel mask yet, so their timelines have no channels";
    ASSERT_EQ(timeline->getMaxAudioChannelCount(), 2);
    pellix::test::TempDir files;
    auto const marker = boost::make_shared<AudioClipData>(
        QString::fromStdString(pellix::test::writeMono16(files, "m.wav", 64, 0)));

    // Four outputs: the timeline's first two channels, then the file (0b111 is cut to 0b011).
    ASSERT_TRUE(builder.startSetup(AudioStreamBuilder::Format24BE, 48000, 4));
    // Because the third mask bit is cut, the file added next lands on output 2 and output 3 stays
    // empty.
    ASSERT_TRUE(builder.addSource(timeline, 4000, 8, 0b111, 0, 0, 24.0f, 48000));
    ASSERT_TRUE(builder.addSource(marker, 0, 8, 1, 0, 0, 24.0f));
    ASSERT_TRUE(builder.finalizeSetup());
    ASSERT_TRUE(builder.LoadBufferFromSource());
    ASSERT_TRUE(builder.copyToQByteArray(out));
    std::vector<unsigned char> const reference = raw(*k7q->getClip(), 4000, 8);
    for (int i = 0; i < 8; ++i) {
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(out.mid((i * 4 + c) * 3, 3),
                      QByteArray(reinterpret_cast<char const*>(&reference[(i * 2 + c) * 4]), 3));
        // The file's 16 bits become the top two of three bytes, high byte first, with a zero byte
        // at the end.
        uint16_t const v = uint16_t(int16_t(WavFileBuilder::value(i, 0)));
        QByteArray file;
        file += char(v >> 8);
        file += char(v & 0xFF);
        file += char(0);
        EXPECT_EQ(out.mid((i * 4 + 2) * 3, 3), file);
        EXPECT_EQ(out.mid((i * 4 + 3) * 3, 3), QByteArray(3, 0));
    }
}

TEST_F(CameraAudio, ANegativeWindowStartLeavesABlankBand)
{
    ASSERT_TRUE(sdkReady());
    auto const k7q = clip(0b11);
    // Rank 1 in mask 0b11 is channel 1, hence the mask value 2.
    auto const source = boost::make_shared<AudioWaveformCameraSource>(k7q, 1);
    EXPECT_EQ(source->getSampleRate(), 48000u);
    EXPECT_EQ(source->getMask(), 2u);
    AudioWaveformRenderer renderer;
    // 400 pixels for 40 frames is 10 per frame, so the 10 frames before the clip make a band of
    // 100 pixels and 300 are left for blocks.
    renderer.setup(k7q, boost::make_shared<AudioWaveformStream>(), source, -10, 40, 400, 60, -2147483647 - 1,
                   2147483647);
    RenderResult const result = render(renderer);
    EXPECT_TRUE(result.peaks);
    EXPECT_EQ(renderer.getBlankWidth(), 100);
    EXPECT_EQ(renderer.getWaveformBlockCount(), 300);
    // Stops the test here if there are too few tiles, since the second one is indexed below.
    ASSERT_GE(result.tiles.size(), 2u);
    EXPECT_EQ(result.tiles[0]->x(), 0.0);
    EXPECT_EQ(result.tiles[0]->image().width(), 100);
    EXPECT_EQ(result.tiles[1]->x(), 100.0);
    EXPECT_EQ(result.tiles.size(), 7u); // the band and six tiles of 50
    EXPECT_EQ(renderer.getXFromBlock(0), 100);
    if (k7q->audio_channel_mask() == 0)
        GTEST_SKIP() << "raw clips give no audio channel mask yet, so their waveforms are silent";
    // The camera's tone shows: some block has a positive peak.
    bool any = false;
    for (int b = 0; b < 300; ++b)
        any = any || renderer.getWaveformPeak(b).value > 0;
    EXPECT_TRUE(any);
}

// The window is the clip's own sound from the asked frame on, wherever the clip's in point lies: a
// head-trimmed slug's waveform is not moved by its trim.
TEST_F(CameraAudio, TheWindowIsTheClipsOwnSoundWhateverItsInPoint)
{
    ASSERT_TRUE(sdkReady());
    auto const k7q = clip(0b11);
    if (k7q->audio_channel_mask() == 0)
        GTEST_SKIP() << "raw clips give no audio channel mask yet, so their waveforms are silent";
    K7QSDK::Clip const& sdk = *k7q->getClip();
    TIMELINE::FrameRate const rate = TIMELINE::FrameRate::fromFloat(static_cast<float>(k7q->frame_rate().fps));
    int64_t const first = TIMELINE::sampleOfFrame(20, 48000, rate);
    int64_t const count = TIMELINE::sampleOfFrame(4, 48000, rate);
    // Decoded once, counted from the clip's first sample and not from its in point, so every pass
    // of the loop has the same target.
    std::vector<unsigned char> const reference = raw(sdk, uint64_t(first), static_cast<unsigned long>(count));
    for (long const in : {0L, 1L, 5L, 12L}) {
        SCOPED_TRACE(in);
        // The same clip object is changed on each pass; the stream is new, so nothing loaded for
        // an earlier in point can be reused.
        k7q->setIn(in);
        AudioWaveformStream stream;
        // The arguments are the number of frames, 4, then the source, then the first frame, 20.
        ASSERT_TRUE(stream.setup(k7q, 4, boost::make_shared<AudioWaveformCameraSource>(k7q, 0), 20));
        ASSERT_TRUE(stream.load());
        AudioWaveformBufferPtr const buffer = stream.getBuffer();
        ASSERT_TRUE(buffer);
        // The stream holds one channel at 4 bytes per sample. Checking the size first keeps the
        // comparison below within the buffer.
        ASSERT_GE(buffer->getSize(), uint64_t(count) * 4);
        int differing = 0;
        // The stream's samples lie 4 bytes apart, the reference's 8, since it interleaves two
        // channels. Three bytes are compared because the fourth of each word is not part of the
        // 24-bit sample.
        for (int64_t i = 0; i < count; ++i)
            differing += std::memcmp(buffer->getBuffer() + i * 4, &reference[std::size_t(i) * 2 * 4], 3) != 0;
        EXPECT_EQ(differing, 0);
    }
}
