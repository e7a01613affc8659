// The DNx encoder node: the compression IDs and pixel types of each requested ID and size, frames FFmpeg
// reads back with the CID in their headers, the failures it logs, and one context used by several threads.
#include "export/writers/encode/AvidDNXEncoder_Component.h"

#include "export/writers/WritersTestSupport.h"
#include "imaging/core/Context.h"
#include "timeline/EncoderComponents.h"

#include <boost/make_shared.hpp>

#include <thread>

using namespace ZarnImageProcessing;
using writertest::runTool;

namespace {

// For RB6I the three fields hold 10-bit red, green and blue in that order.
struct Pixel
{
    int y, cb, cr; // 8-bit, or 10-bit for v210
};

// A frame of the pixel type the context asks for, every pixel one colour; RB6I takes the colour as RGB.
boost::shared_ptr<HostImageParameter> dnxFrame(std::uint32_t type, int w, int h, std::uint32_t rowBytes, Pixel p)
{
    auto image = boost::make_shared<HostImageParameter>();
    image->width = std::uint64_t(w);
    image->height = std::uint64_t(h);
    image->pixelType = PixelType(type);
    // RB6I takes three 16-bit samples per pixel and 422I two bytes. A v210 row uses the encoder's
    // rowBytes, or, when that is 0, 128 bytes for each started block of 48 pixels: 1000 pixels
    // give 1047 / 48 = 21 blocks, 2688 bytes. For the first two types rowBytes is ignored.
    image->stride = type == PixelType_RB6I ? std::uint64_t(w) * 6
                    : type == PixelType_422I ? std::uint64_t(w) * 2
                                             : (rowBytes ? rowBytes : std::uint64_t(w + 47) / 48 * 128);
    image->bufferSize = image->stride * std::uint64_t(h);
    // The trailing parentheses zero the buffer, so the bytes that pad a v210 row have a known
    // value.
    auto* data = new std::uint8_t[image->bufferSize]();
    // The buffer is held as void, so the deleter casts back to the type it was allocated with
    // before delete[].
    image->buffer = boost::shared_ptr<void>(data, [](void* q) { delete[] static_cast<std::uint8_t*>(q); });
    for (int row = 0; row < h; ++row) {
        std::uint8_t* line = data + std::size_t(row) * image->stride;
        if (type == PixelType_RB6I) {
            auto* s = reinterpret_cast<std::uint16_t*>(line);
            for (int x = 0; x < w; ++x)
                s[3 * x] = std::uint16_t(p.y << 6), s[3 * x + 1] = std::uint16_t(p.cb << 6),
                      s[3 * x + 2] = std::uint16_t(p.cr << 6);
        } else if (type == PixelType_422I) {
            // Two pixels share one Cb and one Cr in four bytes, Cb Y Cr Y. The width has to be
            // even, since an odd one would write two bytes beyond its row.
            for (int x = 0; x < w; x += 2) {
                std::uint8_t* q = line + x * 2;
                q[0] = std::uint8_t(p.cb), q[1] = std::uint8_t(p.y), q[2] = std::uint8_t(p.cr), q[3] = std::uint8_t(p.y);
            }
        } else {
            // Six v210 pixels take four words of three 10-bit samples: Cb Y Cr, Y Cb Y, Cr Y Cb, Y
            // Cr Y.
            std::uint32_t const words[4] = {std::uint32_t(p.cb | p.y << 10 | p.cr << 20),
                                            std::uint32_t(p.y | p.cb << 10 | p.y << 20),
                                            std::uint32_t(p.cr | p.y << 10 | p.cb << 20),
                                            std::uint32_t(p.y | p.cr << 10 | p.y << 20)};
            // A started group of six is written whole: 1000 pixels make 167 groups, 2672 bytes,
            // which still fit the row of 2688. Writing byte by byte keeps the words little-endian
            // on any host.
            for (int g = 0; g < (w + 5) / 6; ++g)
                for (int k = 0; k < 4; ++k)
                    for (int b = 0; b < 4; ++b)
                        line[g * 16 + k * 4 + b] = std::uint8_t(words[k] >> (8 * b));
        }
    }
    return image;
}

// Runs one frame through a component of its own on the shared context. Null stands for a refused
// frame, for a result count other than one and for a result of another type, so callers test only
// the pointer.
boost::shared_ptr<HostImageParameter> dnxEncode(Context& processing, boost::shared_ptr<ExportContext> const& context,
                                             boost::shared_ptr<HostImageParameter> const& image)
{
    AvidDNXEncoder_Component component(&processing, context);
    component.addParameters({image});
    if (!component.process() || component.results.size() != 1)
        return nullptr;
    return boost::dynamic_pointer_cast<HostImageParameter>(component.results[0]);
}

// Reads the compression ID from the DNx frame header, where it is stored big-endian at byte 0x28:
// 00 00 04 F8 is 1272. The buffer must hold at least 44 bytes.
std::uint32_t cidOf(boost::shared_ptr<HostImageParameter> const& frame)
{
    auto const* b = static_cast<std::uint8_t const*>(frame->buffer.get());
    return std::uint32_t(b[0x28]) << 24 | std::uint32_t(b[0x29]) << 16 | std::uint32_t(b[0x2A]) << 8 | b[0x2B];
}

// Catches the log lines of a test through a sink on the process-wide logger. The destructor takes
// the sinks off again, so the next test does not add its lines to this one's.
class AvidDNXEncoderTest : public ::testing::Test
{
protected:
    AvidDNXEncoderTest() : lines(boost::make_shared<pellix::test::CapturingSink>())
    {
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(lines);
    }
    ~AvidDNXEncoderTest() override { Logger::Instance().removeAllSinks(); }

    boost::shared_ptr<pellix::test::CapturingSink> lines;
    Context processing{2};
    pellix::test::TempDir dir;
};

} // namespace

TEST_F(AvidDNXEncoderTest, EachIdEncodesFramesFfmpegReadsWithTheirCid)
{
    struct Case
    {
        // The ID asked for is not always the one written. At 1920x1080 a request for 1272 becomes
        // 1238, while at 3840x2160 it stays 1272.
        unsigned long requested;
        int width, height;
        std::uint32_t cid;
        std::uint32_t pixelType;
        char const* profile; // as ffprobe names it
        char const* decodeAs;
        Pixel pixel;
        // In the order of the decoder's planes: Y, Cb, Cr, or G, B, R for the RGB cases, which is
        // why those differ from the order in pixel.
        int expected[3]; // first samples of the decoded planes
    };
    for (Case const& c : {
             Case{1272, 1920, 1080, 1238, PixelType_422I, "DNXHD", "yuv422p", {120, 90, 160}, {120, 90, 160}},
             Case{1273, 1920, 1080, 1237, PixelType_422I, "DNXHD", "yuv422p", {120, 90, 160}, {120, 90, 160}},
             Case{1274, 1920, 1080, 1253, PixelType_422I, "DNXHD", "yuv422p", {120, 90, 160}, {120, 90, 160}},
             Case{1271, 1920, 1080, 1235, PixelType_v210, "DNXHD", "yuv422p10le", {500, 400, 600}, {500, 400, 600}},
             Case{1272, 3840, 2160, 1272, PixelType_422I, "DNXHR HQ", "yuv422p", {120, 90, 160}, {120, 90, 160}},
             Case{1274, 512, 256, 1274, PixelType_422I, "DNXHR LB", "yuv422p", {120, 90, 160}, {120, 90, 160}},
             Case{1271, 1000, 256, 1271, PixelType_v210, "DNXHR HQX", "yuv422p10le", {500, 400, 600}, {500, 400, 600}},
             // RB6I holds R, G, B, coded as they come (the export chose their range); the decoder's planes
             // are G, B, R. The 1080 frame is DNxHD 1256.
             Case{1270, 512, 256, 1270, PixelType_RB6I, "DNXHR 444", "gbrp10le", {700, 300, 100}, {300, 100, 700}},
             Case{1270, 1920, 1080, 1256, PixelType_RB6I, "DNXHD", "gbrp10le", {700, 300, 100}, {300, 100, 700}},
         }) {
        SCOPED_TRACE(std::to_string(c.requested) + " at " + std::to_string(c.width));
        std::uint32_t pixelType = 0;
        // createContext also sets pixelType, the layout the input frame must have. An ASSERT that
        // fails in this loop ends the whole test, so the cases after it do not run.
        auto const context = AvidDNXEncoder_Component::createContext(c.requested, c.width, c.height, pixelType, 1, 1005);
        ASSERT_TRUE(context);
        auto const* dnx = dynamic_cast<AvidDNXExportContext const*>(context.get());
        ASSERT_TRUE(dnx);
        EXPECT_EQ(dnx->compressionID, c.cid);
        EXPECT_EQ(pixelType, c.pixelType);
        // The layout supplies the row size, so the v210 input has the stride the encoder works
        // with.
        AvidDNXExportContext::Layout layout;
        ASSERT_TRUE(AvidDNXExportContext::layoutFor(c.requested, c.width, c.height, layout));

        auto const frame = dnxEncode(processing, context, dnxFrame(pixelType, c.width, c.height, layout.rowBytes, c.pixel));
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->pixelType, PixelType(AvidDNXEncoder_Component::kCompressedPixelType));
        EXPECT_EQ(frame->stride, 1u);
        EXPECT_EQ(frame->pixelSize, 4u);
        EXPECT_EQ(cidOf(frame), c.cid) << "the frame starts with its own header, no length before it";

        QString const path = QString::fromStdString(dir.file("frame.dnxhd"));
        // The cases share one file name. WriteOnly empties the file first, so a long frame leaves
        // no tail behind a shorter one.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(static_cast<char const*>(frame->buffer.get()), qint64(frame->bufferSize));
        // Closed before the tools open it, so that no bytes are still in the buffer.
        out.close();
        QByteArray const probe = runTool("ffprobe", {"-v", "error", "-f", "dnxhd", "-show_entries",
                                                     "stream=codec_name,profile,width,height", "-of", "csv=p=0", path});
        EXPECT_EQ(probe.trimmed(), QStringLiteral("dnxhd,%1,%2,%3").arg(c.profile).arg(c.width).arg(c.height).toLatin1());
        QByteArray const planes = runTool("ffmpeg", {"-v", "error", "-f", "dnxhd", "-i", path, "-f", "rawvideo",
                                                     "-pix_fmt", c.decodeAs, "-"});
        bool const wide = std::string(c.decodeAs) != "yuv422p";
        std::size_t const luma = std::size_t(c.width) * std::size_t(c.height);
        // A gbr plane is as large as luma; a 4:2:2 chroma plane has half the samples.
        std::size_t const chroma = std::string(c.decodeAs).rfind("gbr", 0) == 0 ? luma : luma / 2;
        // One frame exactly: 512x256 in yuv422p is 131072 + 2 * 65536 = 262144 bytes. This also
        // keeps the sample indexes below within the output.
        ASSERT_EQ(std::size_t(planes.size()), (luma + 2 * chroma) * (wide ? 2 : 1));
        auto sample = [&](std::size_t index) {
            return wide ? int(std::uint8_t(planes[int(index * 2)]) | std::uint8_t(planes[int(index * 2 + 1)]) << 8)
                        : int(std::uint8_t(planes[int(index)]));
        };
        // Eight steps of 10 bits are as wide as two steps of 8 bits.
        int const tolerance = wide ? 8 : 2;
        EXPECT_NEAR(sample(0), c.expected[0], tolerance);
        EXPECT_NEAR(sample(luma), c.expected[1], tolerance);
        EXPECT_NEAR(sample(luma + chroma), c.expected[2], tolerance);
        // The last sample of the first plane would be off if the rows were read with a wrong
        // stride or the picture were cut short.
        EXPECT_NEAR(sample(luma - 1), c.expected[0], tolerance) << "the last pixel too";
    }
    EXPECT_TRUE(lines->contains("Avid DNX version: "));
}

TEST_F(AvidDNXEncoderTest, UnknownIdsAndShortFramesAreRefusedWithTheirMessages)
{
    std::uint32_t pixelType = 0;
    // An ID the encoder does not know gives no context and two log lines, one with the cause and
    // one for the failed start.
    EXPECT_FALSE(AvidDNXEncoder_Component::createContext(1269, 1920, 1080, pixelType, 1, 1005));
    EXPECT_TRUE(lines->contains("Avid DNX Error: Unknown compression type."));
    EXPECT_TRUE(lines->contains("Failed to initialize Avid DNX. See log file."));
    AvidDNXExportContext::Layout layout;
    ASSERT_TRUE(AvidDNXExportContext::layoutFor(1271, 1000, 16, layout));
    // 1000 pixels fill 21 blocks of 48, and 21 * 128 = 2688. The height has no part in it.
    EXPECT_EQ(layout.rowBytes, 2688u);

    auto const context = AvidDNXEncoder_Component::createContext(1274, 512, 256, pixelType, 1, 1005);
    ASSERT_TRUE(context);
    auto const whole = dnxFrame(pixelType, 512, 256, 0, {100, 128, 128});
    // At two bytes per pixel this buffer has 131072 bytes, where the 512x256 context needs 262144.
    auto const half = dnxFrame(pixelType, 512, 128, 0, {100, 128, 128});
    EXPECT_FALSE(dnxEncode(processing, context, half)) << "a frame shorter than the encoder's is not read past its end";
    EXPECT_TRUE(lines->contains("Avid DNX Error: Invalid parameter"));
    // Only the copy loses its buffer; it still states the full bufferSize, and whole keeps its
    // pixels for the last encode.
    auto const empty = boost::make_shared<HostImageParameter>(*whole);
    empty->buffer.reset();
    EXPECT_FALSE(dnxEncode(processing, context, empty));
    // The same context encodes a good frame after two refusals, so a refused frame does not spoil
    // it.
    EXPECT_TRUE(dnxEncode(processing, context, whole));

    // The component is also reached by its kind alone, through the maker registered for DNx,
    // without naming its class.
    auto const make = TIMELINE::encoderComponentMaker(ExportContext::DNx);
    ASSERT_TRUE(make);
    EXPECT_EQ(make(&processing, context)->friendlyName(), "Avid DNX Encoder");
}

TEST_F(AvidDNXEncoderTest, OneContextEncodesFramesOfSeveralThreadsOneAtATime)
{
    std::uint32_t pixelType = 0;
    auto const context = AvidDNXEncoder_Component::createContext(1272, 512, 256, pixelType, 1, 1005);
    ASSERT_TRUE(context);
    // Sized before the threads start, so a thread writes just its own slot and the vector never
    // moves. The slots are read after the joins.
    std::vector<boost::shared_ptr<HostImageParameter>> frames(6);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < frames.size(); ++t)
        threads.emplace_back([&, t] {
            // Luma runs from 40 to 190 in steps of 30, so with a tolerance of 2 a frame holding
            // another thread's picture is noticed. The index t is captured by value because the
            // loop goes on changing it.
            frames[t] = dnxEncode(processing, context, dnxFrame(pixelType, 512, 256, 0, {int(40 + 30 * t), 128, 128}));
        });
    for (auto& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < frames.size(); ++t) {
        ASSERT_TRUE(frames[t]) << t;
        QString const path = QString::fromStdString(dir.file(QStringLiteral("t%1.dnxhd").arg(t).toStdString()));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(static_cast<char const*>(frames[t]->buffer.get()), qint64(frames[t]->bufferSize));
        out.close();
        QByteArray const luma = runTool("ffmpeg", {"-v", "error", "-f", "dnxhd", "-i", path, "-f", "rawvideo",
                                                   "-pix_fmt", "yuv422p", "-"});
        ASSERT_EQ(luma.size(), 512 * 256 * 2) << t;
        // Byte 1000 lies in the luma plane, at row 1, column 488.
        EXPECT_NEAR(int(std::uint8_t(luma[1000])), int(40 + 30 * t), 2) << "each thread's frame holds its own picture";
    }
}
