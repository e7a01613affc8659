/*
 * Makes frames of one colour, encodes them to ProRes and checks the result by its bytes, its
 * header or what ffprobe and ffmpeg read from a movie of it. Most tests go through a component
 * built for the frame on an export context, which carries the codec and the colour tags; the two
 * at the end also drive the PR functions directly. The encoders behind the contexts are shared by
 * the process and opened once, so tests cover several threads, a busy encoder, few CPUs and a
 * stop. The tests that count or starve threads therefore run in a child process.
 */
#include "export/writers/encode/ProResEncoderComponent.h"

#include "platform/os/UsableCpuCount.h"

#include "export/writers/WritersTestSupport.h"
#include "export/writers/quicktime/QuickTimeWriter.h"
#include "imaging/core/Context.h"
#include "platform/prores/ProResEncoder.h"
#include "support/NoRoomForThreads.h"
#include "support/PinnedCpus.h"
#include "timeline/EncoderComponents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <boost/make_shared.hpp>

#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

using namespace ZarnImageProcessing;
using writertest::runTool;

namespace {

// A frame of the component's input type: r210 (big-endian 10-bit RGB words), ARGB (16-bit big-endian) or
// v210, filled with one colour given as 10-bit R, G, B.
boost::shared_ptr<HostImageParameter> solidFrame(std::uint32_t type, int w, int h, int r, int g, int b)
{
    // Rows are packed, so pixel i starts at i * 4 or i * 8. Types other than r210 are written as
    // 16-bit alpha, R, G, B, whatever their name: the RGBA frame of the refusal test has the bytes
    // of an ARGB one under another label.
    auto image = boost::make_shared<HostImageParameter>();
    image->width = std::uint64_t(w);
    image->height = std::uint64_t(h);
    image->pixelType = PixelType(type);
    image->stride = type == PixelType_r210 ? std::uint64_t(w) * 4 : std::uint64_t(w) * 8;
    std::size_t const bytes = image->stride * std::size_t(h);
    auto* data = new std::uint8_t[bytes];
    image->buffer = boost::shared_ptr<void>(data, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
    image->bufferSize = bytes;
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        if (type == PixelType_r210) {
            // Red sits in bits 20 to 29, green in 10 to 19 and blue in 0 to 9. The colour 800,
            // 400, 200 gives 0x320640C8, stored as the bytes 32 06 40 C8.
            std::uint32_t const px = std::uint32_t(r) << 20 | std::uint32_t(g) << 10 | std::uint32_t(b);
            std::uint8_t const be[4] = {std::uint8_t(px >> 24), std::uint8_t(px >> 16), std::uint8_t(px >> 8),
                                        std::uint8_t(px)};
            std::memcpy(data + i * 4, be, 4);
        } else {
            // The 10-bit value moves to the top of 16 bits: 800 becomes 51200, or 0xC800, stored
            // high byte first as C8 00. Alpha is full.
            std::uint16_t const c[4] = {0xFFFF, std::uint16_t(r << 6), std::uint16_t(g << 6),
                                        std::uint16_t(b << 6)};
            for (int k = 0; k < 4; ++k) {
                data[i * 8 + 2 * k] = std::uint8_t(c[k] >> 8);
                data[i * 8 + 2 * k + 1] = std::uint8_t(c[k]);
            }
        }
    }
    return image;
}

// Builds a component for this one frame, so several threads may call it with the same context.
// Null means that process failed, that it gave no result or that the result is not an image.
boost::shared_ptr<HostImageParameter> encode(Context& processing,
                                             boost::shared_ptr<ExportContext> const& context,
                                             boost::shared_ptr<HostImageParameter> const& image)
{
    ProResEncoderComponent component(&processing, context);
    component.addParameters({image});
    if (!component.process() || component.results.empty())
        return nullptr;
    return boost::dynamic_pointer_cast<HostImageParameter>(component.results[0]);
}

// Turns a boost pointer into the std pointer that the writer takes. The deleter frees nothing
// itself; it holds a copy of the frame, so the bytes live as long as the last std pointer to them.
std::shared_ptr<void const> keep(boost::shared_ptr<HostImageParameter> const& frame)
{
    return std::shared_ptr<void const>(frame->buffer.get(), [frame](void const*) {});
}

} // namespace

TEST(ProResEncoderComponent, EverySixFlavourEncodesToItsProfileAndDecodesClean)
{
    struct Case
    {
        char const* codec;
        int formatIndex;
        char const* profile;
        std::uint32_t inputType;
    };
    Context processing(2);
    pellix::test::TempDir dir;
    for (Case const& c : {Case{"apco", 7, "Proxy", PixelType_r210}, Case{"apcs", 6, "LT", PixelType_r210},
                          Case{"apcn", 5, "Standard", PixelType_r210}, Case{"apch", 4, "HQ", PixelType_r210},
                          Case{"ap4h", 2, "4444", PixelType_ARGB}, Case{"ap4x", 3, "XQ", PixelType_ARGB}}) {
        std::uint32_t pixelType = 0;
        // fourCC is given an array of five characters, so the pointer is cast to one. This holds
        // because the codec names in the table have exactly four letters and a terminator.
        auto const context = ProResEncoderComponent::createContext(
            fourCC(*reinterpret_cast<char const(*)[5]>(c.codec)), pixelType, 1, 1005);
        EXPECT_EQ(pixelType, c.inputType) << c.codec;
        // A height of 36 is two rows of 16-line macroblocks and four lines more, so the partly
        // filled last row is encoded too.
        int const w = 64, h = 36;
        auto const out = encode(processing, context, solidFrame(pixelType, w, h, 800, 400, 200));
        ASSERT_TRUE(out) << c.codec;
        EXPECT_EQ(std::uint32_t(out->pixelType), ProResEncoderComponent::kCompressedPixelType);
        // The buffer starts with the frame's length in host byte order, and bufferSize does not
        // count these four bytes. The frame follows with its own size field, which puts "icpf" at
        // byte 8.
        std::uint32_t prefix = 0;
        std::memcpy(&prefix, out->buffer.get(), 4);
        EXPECT_EQ(prefix, out->bufferSize);
        EXPECT_EQ(std::memcmp(static_cast<char const*>(out->buffer.get()) + 8, "icpf", 4), 0);

        std::string const path = dir.file(std::string(c.codec) + ".mov");
        proxy_rec_info_t info;
        info.outputPath = path;
        info.width = w;
        info.height = h;
        // The format index goes to the writer separately from the encoded frame, so the profile
        // and the codec tag below show that the two agree.
        info.videoFormat = c.formatIndex;
        QuickTimeWriter writer;
        ASSERT_EQ(writer.initialize(info), 0);
        // The same encoded frame is added three times; each call passes a new pointer that keeps
        // it alive.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(writer.addVideoFrame(keep(out), std::uint32_t(out->bufferSize)), 0);
        // The movie must be closed before ffprobe and ffmpeg read it.
        ASSERT_EQ(writer.close(), 0);

        QString const file = QString::fromStdString(path);
        QJsonArray const streams =
            QJsonDocument::fromJson(runTool("ffprobe", {"-v", "quiet", "-select_streams", "v",
                                                        "-show_streams", "-of", "json", file}))
                .object()["streams"]
                .toArray();
        ASSERT_EQ(streams.size(), 1) << c.codec;
        QJsonObject const v = streams[0].toObject();
        EXPECT_EQ(v["codec_name"].toString(), "prores");
        EXPECT_EQ(v["profile"].toString(), c.profile) << c.codec;
        EXPECT_EQ(v["codec_tag_string"].toString(), c.codec);
        // Starts at -1, so the zero expected below has to come from the run itself.
        int exitCode = -1;
        QByteArray const messages =
            runTool("ffmpeg", {"-v", "error", "-i", file, "-f", "null", "-"}, &exitCode);
        // The whole movie is decoded to ffmpeg's null output, which keeps no pictures. Both a zero
        // exit code and the absence of messages are asked for, because ffmpeg can report a damaged
        // frame and still end normally.
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(messages.isEmpty()) << c.codec << ": " << messages.toStdString();

        // The colour comes back: 10-bit RGB through Y'CbCr and ffmpeg's decoder.
        QByteArray const rgb =
            runTool("ffmpeg", {"-v", "quiet", "-i", file, "-frames:v", "1", "-vf",
                               "scale=in_color_matrix=bt709", "-f", "rawvideo", "-pix_fmt", "rgb48le", "-"});
        // One frame of three 16-bit samples per pixel: 64 * 36 * 6 = 13824 bytes.
        ASSERT_EQ(rgb.size(), w * h * 6) << c.codec;
        // Joins the two little-endian bytes and drops the six low bits, back to the 10-bit scale
        // of the input: 51200 >> 6 = 800.
        auto channel = [&](int k) {
            return (std::uint8_t(rgb[k * 2]) | std::uint8_t(rgb[k * 2 + 1]) << 8) >> 6;
        };
        // The tolerance of 12 covers the way to Y'CbCr and back as well as the loss of the codec,
        // Proxy included.
        EXPECT_NEAR(channel(0), 800, 12) << c.codec;
        EXPECT_NEAR(channel(1), 400, 12) << c.codec;
        EXPECT_NEAR(channel(2), 200, 12) << c.codec;
    }
}

TEST(ProResEncoderComponent, RefusesOtherPixelTypesAndUnknownCodecs)
{
    Context processing(2);
    std::uint32_t pixelType = 0;
    auto const hq = ProResEncoderComponent::createContext(fourCC("apch"), pixelType, 1, 1005);
    // The codec is a valid one here, so it is the pixel type that gets the frame refused.
    EXPECT_FALSE(encode(processing, hq, solidFrame(PixelType_RGBA, 16, 16, 1, 2, 3)));

    // Set to a real type beforehand, so that a changed value would show. The frame below has this
    // type too, which leaves the unknown codec as the reason for the refusal.
    std::uint32_t unknownType = PixelType_r210;
    auto const unknown = ProResEncoderComponent::createContext(fourCC("avc1"), unknownType, 1, 1005);
    EXPECT_EQ(unknownType, std::uint32_t(PixelType_r210)) << "left as the caller set it";
    EXPECT_FALSE(encode(processing, unknown, solidFrame(PixelType_r210, 16, 16, 1, 2, 3)));
}

TEST(ProResEncoderComponent, EachExportKeepsItsOwnColourTagsOnTheSharedEncoder)
{
    Context processing(2);
    pellix::test::TempDir dir;
    std::uint32_t pixelType = 0;
    auto const rec709 = ProResEncoderComponent::createContext(fourCC("apcn"), pixelType, 1, 1005);
    // The last two arguments choose the tags. The pair 1005, 1004 gives primaries 12 and transfer
    // 16, the standard codes for P3 and PQ, while 1, 1005 gives 1 and 1. The number 1005 therefore
    // means different things in the two places.
    auto const pq = ProResEncoderComponent::createContext(fourCC("apcn"), pixelType, 1005, 1004);
    auto const* a = dynamic_cast<ProResExportContext const*>(rec709.get());
    auto const* b = dynamic_cast<ProResExportContext const*>(pq.get());
    ASSERT_TRUE(a && b);
    // Both contexts use one encoder, so the tags have to travel with the frame. Kept on the
    // encoder, they could end up in the other export's frames.
    EXPECT_EQ(a->encoder, b->encoder);
    EXPECT_EQ(b->primaries, 12u);
    EXPECT_EQ(b->transfer, 16u);
    // P3 pixels are made Y'CbCr with the Rec.709 weights.
    EXPECT_EQ(b->matrix, 1u);

    // Frames of both exports from several threads at once; each frame carries its own export's tags.
    std::vector<std::thread> threads;
    // Four slots made in advance, one per thread, read only after the joins. Odd threads encode
    // for pq and even ones for rec709.
    std::vector<boost::shared_ptr<HostImageParameter>> frames(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            frames[std::size_t(t)] =
                encode(processing, t % 2 ? pq : rec709, solidFrame(PixelType_r210, 32, 16, 500, 500, 500));
        });
    for (auto& thread : threads)
        thread.join();
    // The frame header's colour bytes (primaries, transfer, matrix) follow the size, "icpf", header size,
    // version, creator, width, height and two flag bytes.
    for (int t = 0; t < 4; ++t) {
        auto const& out = frames[std::size_t(t)];
        ASSERT_TRUE(out) << t;
        // Skips the length prefix, so the offsets below count from the frame's own size field.
        auto const* frame = static_cast<std::uint8_t const*>(out->buffer.get()) + 4;
        ASSERT_EQ(std::memcmp(frame + 4, "icpf", 4), 0);
        // The fields before the tags take 4 + 4 + 2 + 2 + 4 + 2 + 2 + 2 = 22 bytes, so the
        // primaries are at byte 22.
        std::vector<int> const tags = {frame[22], frame[23], frame[24]};
        EXPECT_EQ(tags, (t % 2 ? std::vector<int>{12, 16, 1} : std::vector<int>{1, 1, 1})) << t;
    }
}

// Frames of several graphs encode at once, each on an encoder of its own, to the bytes they have when
// encoded one after another; a frame does not wait for an encoder another frame holds.
TEST(ProResEncoderComponent, FramesEncodeAtOnceToTheBytesOfOneAtATime)
{
    if (zarn::os::usableCpuCount() < 4)
        GTEST_SKIP() << "one encoder slot on fewer than four threads";
    Context processing(2);
    std::uint32_t pixelType = 0;
    auto const context = ProResEncoderComponent::createContext(fourCC("apch"), pixelType, 1, 1005);
    constexpr int kCount = 12;
    std::vector<boost::shared_ptr<HostImageParameter>> inputs, serial(kCount), parallel(kCount);
    // The twelve colours differ and stay within 10 bits: red climbs from 40 to 920 and green falls
    // from 1000 to 230. A frame that ended up in the wrong slot would not match its reference.
    for (int i = 0; i < kCount; ++i)
        inputs.push_back(solidFrame(PixelType_r210, 256, 144, 40 + 80 * i, 1000 - 70 * i, 512));
    // The reference bytes, made one after another before a second thread encodes.
    for (int i = 0; i < kCount; ++i)
        serial[std::size_t(i)] = encode(processing, context, inputs[std::size_t(i)]);

    {
        // The first encoder is busy with another frame while this one encodes.
        std::unique_lock<std::mutex> busy(globalProResEncoderArrayLock[0]);
        auto done = std::async(std::launch::async, [&] { return encode(processing, context, inputs[0]); });
        // A limit on the wait makes an encode stuck on the held lock a failed check instead of a
        // test that never ends.
        std::future_status const status = done.wait_for(std::chrono::seconds(20));
        // Unlocked before the ASSERT. If that returned early with the lock held, the future from
        // std::async would wait in its destructor for a task that itself waits for the lock, and
        // the test would hang.
        busy.unlock();
        ASSERT_EQ(status, std::future_status::ready) << "the frame waited for the busy encoder";
        auto const out = done.get();
        ASSERT_TRUE(out && serial[0]);
        ASSERT_EQ(out->bufferSize, serial[0]->bufferSize);
        // The four extra bytes are the length prefix, which bufferSize leaves out.
        EXPECT_EQ(std::memcmp(out->buffer.get(), serial[0]->buffer.get(), out->bufferSize + 4), 0);
    }

    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes frames t and t + 6, so thread 0 encodes 0 and 6. No two threads write
            // the same slot.
            for (int i = t; i < kCount; i += 6)
                parallel[std::size_t(i)] = encode(processing, context, inputs[std::size_t(i)]);
        });
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < kCount; ++i) {
        auto const& a = serial[std::size_t(i)];
        auto const& b = parallel[std::size_t(i)];
        ASSERT_TRUE(a && b) << i;
        ASSERT_EQ(a->bufferSize, b->bufferSize) << i;
        EXPECT_EQ(std::memcmp(a->buffer.get(), b->buffer.get(), a->bufferSize + 4), 0) << i;
    }
}

TEST(ProResEncoderComponent, FrameListBuilderFindsTheEncoderThroughTheHook)
{
    std::uint32_t pixelType = 0;
    auto const context = ProResEncoderComponent::createContext(fourCC("apch"), pixelType, 1, 1005);
    // The maker is looked up by the kind of context and returns a component without the caller
    // naming its class.
    auto const make = TIMELINE::encoderComponentMaker(ExportContext::ProRes);
    ASSERT_TRUE(make);
    Context processing(1);
    auto const component = make(&processing, context);
    EXPECT_EQ(component->friendlyName(), "ProRes Encoder");
}

TEST(ProResEncoderComponent, V210InputKeepsItsLumaAndChroma)
{
    int const w = 48, h = 16, y = 500, cb = 600, cr = 400;
    auto image = boost::make_shared<HostImageParameter>();
    image->width = w;
    image->height = h;
    image->pixelType = PixelType_v210;
    // A width of 48 fills its v210 row exactly: 48 / 6 * 16 = 128 bytes, with no padding at the
    // end.
    image->stride = w / 6 * 16;
    image->bufferSize = image->stride * h;
    auto* data = new std::uint8_t[image->bufferSize];
    image->buffer = boost::shared_ptr<void>(data, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
    // Every group of four little-endian words: Cb Y Cr | Y Cb Y | Cr Y Cb | Y Cr Y.
    std::uint32_t const words[4] = {
        std::uint32_t(cb | y << 10 | cr << 20), std::uint32_t(y | cb << 10 | y << 20),
        std::uint32_t(cr | y << 10 | cb << 20), std::uint32_t(y | cr << 10 | y << 20)};
    // With no padding the buffer is one run of 2048 / 16 = 128 groups. The first word is 600 | 500
    // << 10 | 400 << 20 = 0x1907D258, stored low byte first as 58 D2 07 19.
    for (std::size_t g = 0; g < image->bufferSize / 16; ++g)
        for (int k = 0; k < 4; ++k)
            for (int b = 0; b < 4; ++b)
                data[g * 16 + std::size_t(k) * 4 + std::size_t(b)] = std::uint8_t(words[k] >> (8 * b));

    Context processing(2);
    std::uint32_t pixelType = 0;
    // The type set here for apch is r210, but the image names v210 as its own type, and the
    // component takes that as well.
    auto const context = ProResEncoderComponent::createContext(fourCC("apch"), pixelType, 1, 1005);
    auto const out = encode(processing, context, image);
    ASSERT_TRUE(out);
    pellix::test::TempDir dir;
    proxy_rec_info_t info;
    info.outputPath = dir.file("v210.mov");
    info.width = w;
    info.height = h;
    QuickTimeWriter writer;
    ASSERT_EQ(writer.initialize(info), 0);
    ASSERT_EQ(writer.addVideoFrame(keep(out), std::uint32_t(out->bufferSize)), 0);
    ASSERT_EQ(writer.close(), 0);

    QByteArray const planes = runTool("ffmpeg", {"-v", "quiet", "-i", QString::fromStdString(info.outputPath),
                                                 "-f", "rawvideo", "-pix_fmt", "yuv422p10le", "-"});
    // 4:2:2 has two samples per pixel and two bytes per sample: 48 * 16 * 2 * 2 = 3072 bytes.
    ASSERT_EQ(planes.size(), w * h * 2 * 2);
    auto sample = [&](int index) {
        return std::uint8_t(planes[index * 2]) | std::uint8_t(planes[index * 2 + 1]) << 8;
    };
    // The planes start at samples 0, 768 and 1152. Y'CbCr goes in and comes out, so the tolerance
    // is much tighter than in the RGB test.
    EXPECT_NEAR(sample(0), y, 2);
    EXPECT_NEAR(sample(w * h), cb, 2);
    EXPECT_NEAR(sample(w * h + w * h / 2), cr, 2);
}

// Under "taskset -c 0-1" (or a container's quota of two CPUs) the encoder starts threads for two CPUs, not
// for every CPU of the machine. A fresh process, since the encoders open once.
TEST(ProResEncoderComponent, TakesTheCpusOfItsAffinityMask)
{
    if (pellix::test::processCpuCount() < 2)
        GTEST_SKIP() << "the process is given fewer than two CPUs";
    // In this style the child runs the test binary anew, so it does not inherit encoders that
    // earlier tests have opened.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The CPUs are pinned before the first context is made, because the encoders open only once.
    // Exit code 0 is success and 77 means that pinning failed; otherwise the code is 10 plus the
    // threads started, so 16 tells of six. _Exit ends the child at once, without running
    // destructors.
    EXPECT_EXIT(
        {
            if (!pellix::test::pinToFirstCpus(2))
                std::_Exit(77);
            Context processing(1);
            std::uint32_t pixelType = 0;
            auto const context = ProResEncoderComponent::createContext(fourCC("apch"), pixelType, 1, 1005);
            int const before = pellix::test::processThreadCount();
            bool const encoded =
                encode(processing, context, solidFrame(PixelType_r210, 256, 144, 500, 500, 500)) != nullptr;
            int const started = pellix::test::processThreadCount() - before;
            // One encoder slot; its codec's threads and the conversion's helper for two CPUs.
            std::_Exit(encoded && ProResEncoderComponent::encoderSlots() == 1 && started <= 4 ? 0
                                                                                              : 10 + started);
        },
        ::testing::ExitedWithCode(0), "");
}

// The encoder's helper threads start with its first frame and stay: frames after it encode, to the same
// bytes, also when the process has no room left for a thread (a tight "ulimit -v" on a many-core host).
TEST(ProResEncoder, FramesEncodeOnceNoFurtherThreadCanStart)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator cannot run in a held address space";
#endif
    // The body runs in a child and returns its exit code, so the starved address space does not
    // touch the other tests.
    int const code = pellix::test::runWithoutRoomForThreads(
        [] {
            PREncoderRef const encoder = PROpenEncoder(8, nullptr);
            auto const frame = solidFrame(PixelType_r210, 320, 192, 700, 400, 100);
            // The source only points into the frame's buffer, so frame has to live through the
            // encodes below.
            PRSourceFrame const source{frame->buffer.get(), std::int32_t(frame->stride), kPRFormat_r210, 320,
                                       192};
            PRCodecHeader const header{PRFourCC('a', 'p', 'c', 'h'), 0, 0};
            // The largest size a frame of this codec and these dimensions may take; the size
            // really used comes back through the last pointer of the encode call.
            int const bound = PRGetCompressedFrameSize(header.codec, 0, 320, 192, nullptr);
            std::vector<std::uint8_t> first(static_cast<std::size_t>(bound)),
                next(static_cast<std::size_t>(bound));
            int firstSize = 0;
            // This encode comes before the address space is filled, so the helper threads can
            // still start here.
            if (PREncodeFrame(encoder, &header, &source, first.data(), bound, &firstSize, true) != kPRNoErr)
                return 2;
            // What the first frame took is there again; nothing more.
            if (!pellix::test::holdAddressSpace(std::size_t(4) << 20))
                return 77;
            // Three encodes into the same buffer, compared with the first frame in size and then
            // in bytes.
            for (int i = 0; i < 3; ++i) {
                int size = 0;
                if (PREncodeFrame(encoder, &header, &source, next.data(), bound, &size, true) != kPRNoErr)
                    return 3;
                if (size != firstSize || std::memcmp(first.data(), next.data(), std::size_t(size)) != 0)
                    return 4;
            }
            // A thread of its own cannot start here, which is what the held child is for.
            try {
                // The counter-check: if a thread still starts, the encodes above have proved
                // nothing, and 5 reports that. The expected end is the system_error that
                // std::thread throws when the system refuses a thread.
                std::thread([] {}).join();
                return 5;
            } catch (std::system_error const&) {
                return 0;
            }
        },
        std::size_t(1) << 30);
    // A code of 77 also fails here; it means that the address space could not be held.
    EXPECT_EQ(code, 0)
        << "2: first frame failed, 3: later frame failed, 4: bytes differ, 5: threads still start, "
           "-1: the process died";
}

// A stop between the steps of a frame: before the frame, or after some of its bands of rows, gives up the
// frame with nothing written, and the encoder's next frame is the bytes it has without a stop; a stopped
// export's component hands on no frame.
TEST(ProResEncoder, AStopGivesUpTheFrameBetweenItsStepsAndTheNextFrameIsWhole)
{
    PREncoderRef const encoder = PROpenEncoder(1, nullptr);
    auto const frame = solidFrame(PixelType_r210, 320, 192, 700, 400, 100);
    PRSourceFrame const source{frame->buffer.get(), std::int32_t(frame->stride), kPRFormat_r210, 320, 192};
    PRCodecHeader const header{PRFourCC('a', 'p', '4', 'h'), 0, 0};
    int const bound = PRGetCompressedFrameSize(header.codec, 0, 320, 192, nullptr);
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(bound)), after(static_cast<std::size_t>(bound));
    int plainSize = 0;
    // The reference: what this encoder makes of the frame with no stop before it.
    ASSERT_EQ(PREncodeFrame(encoder, &header, &source, plain.data(), bound, &plainSize, true), kPRNoErr);
    ASSERT_GT(plainSize, 0);
    // The check is asked once before the frame and once before each band: stop at the first, the third.
    for (int stopAt : {1, 3}) {
        SCOPED_TRACE(stopAt);
        // The state behind the check: how often it was asked, and at which call it starts to
        // answer yes. With stopAt 3 the calls before the frame and before the first band pass, and
        // the stop comes before the second band, with one band already done.
        struct Count
        {
            int asked = 0;
            int stopAt = 0;
        } count{0, stopAt};
        // The lambda captures nothing, so it can serve as a plain function pointer; its state
        // comes through the data pointer. The cast takes off a const that only the callback's
        // signature adds, as count itself is not const.
        auto const check = [](void const* data) {
            auto* c = const_cast<Count*>(static_cast<Count const*>(data));
            return ++c->asked >= c->stopAt;
        };
        // Starts at -1, so the zero expected below must have been written by the cancelled call.
        int written = -1;
        EXPECT_EQ(PREncodeFrameCancellable(encoder, &header, &source, after.data(), bound, &written, true,
                                           check, &count),
                  kPRCancelledErr);
        EXPECT_EQ(written, 0);
        EXPECT_EQ(count.asked, stopAt) << "nothing is asked once it stopped";
        int size = 0;
        // The same encoder and output buffer are used straight after the stop, so anything left
        // over from the abandoned frame would show in the size or the bytes.
        ASSERT_EQ(PREncodeFrame(encoder, &header, &source, after.data(), bound, &size, true), kPRNoErr);
        ASSERT_EQ(size, plainSize);
        EXPECT_EQ(std::memcmp(plain.data(), after.data(), std::size_t(size)), 0);
    }
    PRCloseEncoder(encoder);

    Context processing(2);
    std::uint32_t pixelType = 0;
    auto const context = ProResEncoderComponent::createContext(fourCC("ap4h"), pixelType, 1, 1005);
    auto const argb = solidFrame(PixelType_ARGB, 64, 32, 700, 400, 100);
    // The frame encodes before the stop, so the refusal after it can only come from the stopped
    // context.
    EXPECT_TRUE(encode(processing, context, argb));
    context->stop();
    EXPECT_FALSE(encode(processing, context, argb));
}
