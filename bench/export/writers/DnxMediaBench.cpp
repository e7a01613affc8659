// 48 frames of 4096 x 2160 to DNxHR HQ media through the encoder node and the DNx media exporter (frame
// queue, writer and chain threads, OP-Atom MXF), beside ffmpeg encoding the same frames to OP-Atom.
#include "../../SideBySide.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/MediaFrame.h"
#include "export/writers/avid/ZarnImageExporterToAvidDNX.h"
#include "export/writers/encode/AvidDNXEncoder_Component.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "timeline/ImageOutput_ZarnImage_Component.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <boost/make_shared.hpp>

#include <benchmark/benchmark.h>

using namespace ZarnImageProcessing;

namespace dnxmedia {

constexpr int kWidth = 4096, kHeight = 2160, kFrames = 48;

// A gradient in 8-bit U Y V Y, the layout ffmpeg calls uyvy422.
boost::shared_ptr<HostImageParameter> makeFrame(QByteArray& raw)
{
    auto frame = boost::make_shared<HostImageParameter>();
    frame->width = kWidth;
    frame->height = kHeight;
    frame->stride = kWidth * 2;
    frame->pixelType = PixelType_422I;
    frame->bufferSize = std::uint64_t(kWidth) * kHeight * 2;
    raw.resize(int(frame->bufferSize));
    auto* data = reinterpret_cast<std::uint8_t*>(raw.data());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; x += 2) {
            // Two neighbouring pixels share one four-byte group, so x moves in steps of two: x = 2
            // in the first row starts at byte 4.
            std::uint8_t* q = data + (std::size_t(y) * kWidth + std::size_t(x)) * 2;
            // The offsets and scales keep the samples within 8-bit video range: U runs from 16 to
            // 239, both Y samples from 16 to 234, and V from 16 to 143.
            q[0] = std::uint8_t(16 + x * 224 / kWidth);
            q[1] = std::uint8_t(16 + y * 219 / kHeight);
            q[2] = std::uint8_t(16 + ((x ^ y) & 127));
            q[3] = std::uint8_t(16 + (y * 219 + 7) / kHeight);
        }
    // The frame gets its own copy, so its buffer does not depend on the caller's byte array. The
    // deleter has to use delete[] on the original type to match the new[].
    auto* copy = new std::uint8_t[frame->bufferSize];
    std::memcpy(copy, data, frame->bufferSize);
    frame->buffer = boost::shared_ptr<void>(copy, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
    return frame;
}

void BM_DnxHrHqMedia4K(benchmark::State& state)
{
    // QCoreApplication keeps references to argc and argv, so they are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "bench_export_writers";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QByteArray raw;
    auto const frame = makeFrame(raw);
    QString const rawPath = dir.filePath("frame.uyvy");
    {
        // The inner scope closes the file, so that all its bytes are written out before ffmpeg
        // opens it.
        QFile file(rawPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(raw) != raw.size()) {
            state.SkipWithError("cannot write the ffmpeg input");
            return;
        }
    }
    Context processing(2);
    std::uint32_t pixelType = 0;
    // The codec number 1272 appears again in the exporter's settings below; the frames encoded
    // here go to that exporter, so change both together.
    auto const context = AvidDNXEncoder_Component::createContext(1272, kWidth, kHeight, pixelType, 1, 1005);
    if (!context) {
        state.SkipWithError("no DNx encoder");
        return;
    }
    aviddnx::ZarnImageExporterToAvidDNX::EnableAvid();

    // The timed work is a whole export: preProcessing once, process for each frame in order, then
    // postProcessing after the last.
    auto ours = [&] {
        aviddnx::ZarnImageExporterToAvidDNX exporter;
        exporter.setDesiredSize(kWidth, kHeight);
        exporter.setExporterData("<AVIDDNX><Codec value=\"1272\"/><Framerate value=\"23.976\"/></AVIDDNX>");
        // Both ends are included, so 0 to 47 makes 48 frames.
        exporter.setInAndOut(0, kFrames - 1);
        SettingsGroup group;
        group.outputOptions = boost::make_shared<ExportOutputOptions>();
        group.outputOptions->folder = dir.filePath("ours") + "/";
        group.outputOptions->name = "bench";
        if (!exporter.preProcessing(group))
            return;
        for (int i = 0; i < kFrames; ++i) {
            // Every pass encodes the same source frame with a new component, all of them sharing
            // the one encoder context.
            AvidDNXEncoder_Component encoder(&processing, context);
            encoder.addParameters({frame});
            if (!encoder.process())
                return;
            // A new image per frame matters because the exporter passes frames to other threads; a
            // reused one could change while still queued.
            auto image = boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(kWidth), std::uint64_t(kHeight),
                                                                 ZarnImage::RGB16I);
            ImageOutput_ZarnImage_Component output(&processing);
            output.setup(image);
            output.addParameters(encoder.results);
            output.process();
            exporter.process(make_mediaframe({}, group, image, i, i, {}));
        }
        exporter.postProcessing(group);
    };
    auto peer = [&] {
        // -stream_loop counts the repeats after the first play, so 47 gives 48 frames. The call
        // blocks until ffmpeg exits, which puts the start of its process into the peer's time.
        QProcess::execute("ffmpeg", {"-y", "-v", "error", "-stream_loop", QString::number(kFrames - 1), "-f",
                                     "rawvideo", "-pix_fmt", "uyvy422", "-s", "4096x2160", "-r", "24000/1001",
                                     "-i", rawPath, "-c:v", "dnxhd", "-profile:v", "dnxhr_hq", "-pix_fmt",
                                     "yuv422p", "-f", "mxf_opatom", dir.filePath("peer.mxf")});
    };
    pellixbench::sideBySide(state, ours, peer);
    // Reads the milliseconds that sideBySide leaves in the counters, so it has to come after that
    // call. An ours_ms of 2000 gives 48 / 2 = 24 frames per second.
    state.counters["ours_fps"] = kFrames / (state.counters["ours_ms"] / 1e3);
    state.counters["peer_fps"] = kFrames / (state.counters["peer_ms"] / 1e3);
}

} // namespace dnxmedia

BENCHMARK(dnxmedia::BM_DnxHrHqMedia4K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
