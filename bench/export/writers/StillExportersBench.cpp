// 48 frames of 4096x2160 per format, written by the exporter an export job drives (8 writers) and, in the
// same iteration on the same frame, by a peer: FFmpeg's mjpeg, tiff and dpx encoders from 8 threads, and 8
// oiiotool processes at a time for OpenEXR. Frames are deleted once reported, so the disk holds a few only.
#include "../FFmpegStillEncoder.h"
#include "clip/ClipMetadataStore.h"
#include "export/formats/ExportOutputOptions.h"
#include "export/jobs/ExportJob.h"
#include "export/jobs/MediaFrame.h"
#include "export/writers/stills/ZarnImageExporterToJpeg.h"
#include "export/writers/stills/ZarnImageExporterToOpenEXR.h"
#include "export/writers/stills/ZarnImageExporterToThrummDPX.h"
#include "export/writers/stills/ZarnImageExporterToTiff.h"
#include "frames/TovaZarnImage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <boost/make_shared.hpp>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Times the still image exporters against outside encoders on one generated picture, which is
// built on first use and kept for the rest of the process. Each benchmark passes two callables to
// sideBySide, one driving an exporter through exportWith, the other running the peer over the same
// number of frames. Both sides write to temporary folders and delete as they go, so the cost of
// deleting falls on both. A failure on either side ends the benchmark with an error instead of a
// rate.
constexpr int Width = 4096;
constexpr int Height = 2160;
constexpr int Frames = 48;
constexpr int Writers = 8;

// Removes each frame once the exporter reports it.
class DeletingJob : public ExportJob
{
public:
    explicit DeletingJob(QString folder) : mFolder(std::move(folder)) {}
    // The index is ignored and the whole folder is swept, so a finished file whose own report is
    // still to come may go as well. Names with a leading dot are left alone.
    void processingComplete(int, bool ok) override
    {
        if (!ok)
            failed = true;
        for (QString const& name : QDir(mFolder).entryList(QDir::Files))
            if (!name.startsWith('.'))
                QFile::remove(mFolder + '/' + name);
    }
    // Set on the first failed report and not cleared by later good ones. It is atomic so that a
    // report may come from a thread other than the one reading it.
    std::atomic<bool> failed{false};

private:
    QString mFolder;
};

struct Source
{
    Source()
        : rgb16(boost::make_shared<TOVA::TovaZarnImage>(Width, Height, ZarnImage::RGB16I)),
          half(boost::make_shared<TOVA::TovaZarnImage>(Width, Height, ZarnImage::RGBHalf))
    {
        std::uint16_t* samples = rgb16->getImageBuffer();
        std::uint16_t* halves = half->getImageBuffer();
        // The multiplication scatters the index into a repeatable, noise-like pattern, of which
        // bits 9 to 24 are kept: sample 1 is 2654435761 >> 9 = 5184444, cut to 16 bits 7100.
        for (std::size_t i = 0; i < std::size_t(Width) * Height * 3; ++i) {
            samples[i] = std::uint16_t((i * 2654435761u) >> 9);
            // The top ten bits of the sample become the mantissa of a half float with a fixed
            // exponent, so the values run from 0.125 (0x3000) to just under 0.25 (0x33FF), with no
            // infinities or NaNs. Sample 7100 gives 0x306E, about 0.138.
            halves[i] = std::uint16_t(0x3000 + (samples[i] >> 6));
        }
        rgb48 = av_frame_alloc();
        rgb48->format = AV_PIX_FMT_RGB48LE;
        rgb48->width = Width;
        rgb48->height = Height;
        av_frame_get_buffer(rgb48, 0);
        // Copied row by row because FFmpeg may pad its rows: linesize can be larger than the 24576
        // bytes of picture in each. The samples are copied as they lie in memory, which matches
        // RGB48LE on a little-endian host.
        for (int y = 0; y < Height; ++y)
            std::memcpy(rgb48->data[0] + std::ptrdiff_t(y) * rgb48->linesize[0],
                        samples + std::size_t(y) * Width * 3, std::size_t(Width) * 6);
        yuv = av_frame_alloc();
        yuv->format = AV_PIX_FMT_YUVJ444P;
        yuv->width = Width;
        yuv->height = Height;
        av_frame_get_buffer(yuv, 0);
        // Source and target have the same size, so this only changes the pixel format, to the
        // full-range YUV the mjpeg encoder is given.
        SwsContext* scale = sws_getContext(Width, Height, AV_PIX_FMT_RGB48LE, Width, Height,
                                           AV_PIX_FMT_YUVJ444P, SWS_POINT, nullptr, nullptr, nullptr);
        sws_scale(scale, rgb48->data, rgb48->linesize, 0, Height, yuv->data, yuv->linesize);
        sws_freeContext(scale);
    }
    ~Source()
    {
        av_frame_free(&rgb48);
        av_frame_free(&yuv);
    }

    boost::shared_ptr<TOVA::TovaZarnImage> rgb16;
    boost::shared_ptr<TOVA::TovaZarnImage> half;
    AVFrame* rgb48 = nullptr;
    AVFrame* yuv = nullptr;
};

Source& source()
{
    static Source frame;
    return frame;
}

// Runs the exporter through its full cycle: preProcessing, one process call per frame on the same
// image, postProcessing. The first frame refused ends the loop.
bool exportWith(StillImageExporter& exporter, boost::shared_ptr<TOVA::TovaZarnImage> const& image,
                int pixelType)
{
    QTemporaryDir folder(QDir::tempPath() + "/pellix-writers-bench-XXXXXX");
    DeletingJob job(folder.path());
    SettingsGroup group;
    group.outputOptions = boost::make_shared<ExportOutputOptions>();
    group.outputOptions->folder = folder.path() + '/';
    group.outputOptions->name = QStringLiteral("frame");
    group.outputOptions->frameNumberWidth = 6;
    group.outputOptions->exportPixelType = pixelType;
    group.clipMetadata = boost::make_shared<ClipMetadataStore>();
    exporter.setExportJob(&job);
    bool ok = exporter.preProcessing(group);
    for (int i = 0; ok && i < Frames; ++i)
        ok = exporter.process(make_mediaframe({}, group, image, i, i, {}));
    // The call stands left of && so that it also runs after a failed frame. The job's failed flag
    // is read only after it.
    ok = exporter.postProcessing(group) && ok;
    // The exporter outlives this function and is used again in the next iteration, while the job
    // is a local, so the pointer is taken back before the job is destroyed.
    exporter.setExportJob(nullptr);
    return ok && !job.failed;
}

bool ffmpegFrame(AVCodecID id, AVFrame const* frame, QString const& path)
{
    bool const ok = pellixbench::ffmpegStillFrame(id, frame, path);
    QFile::remove(path);
    return ok;
}

bool ffmpegAll(AVCodecID id, AVFrame const* frame)
{
    QTemporaryDir folder(QDir::tempPath() + "/pellix-writers-bench-XXXXXX");
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> pool;
    for (int t = 0; t < Writers; ++t)
        pool.emplace_back([&] {
            // The shared counter hands each frame number to exactly one thread, and a thread stops
            // at its first number of 48 or more, so the counter ends at 56. A failed frame does
            // not stop the others. The threads use locals by reference, so they are joined before
            // the function returns.
            for (int i = next++; i < Frames; i = next++)
                if (!ffmpegFrame(id, frame, QStringLiteral("%1/f%2").arg(folder.path()).arg(i)))
                    ok = false;
        });
    for (auto& thread : pool)
        thread.join();
    return ok;
}

// oiiotool converts the same frame, kept as a 16-bit TIFF, to half-float OpenEXR; 8 processes at a time.
bool oiiotoolAll(QString const& tiff)
{
    // Each thread blocks in QProcess::execute, which is what limits the processes to 8 at a time.
    // The peer's time therefore includes starting a process and reading the TIFF for each of the
    // 48 frames.
    QTemporaryDir folder(QDir::tempPath() + "/pellix-writers-bench-XXXXXX");
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> pool;
    for (int t = 0; t < Writers; ++t)
        pool.emplace_back([&] {
            for (int i = next++; i < Frames; i = next++) {
                QString const out = QStringLiteral("%1/f%2.exr").arg(folder.path()).arg(i);
                ok = QProcess::execute("oiiotool",
                                       {tiff, "-d", "half", "--compression", "none", "-o", out}) == 0 &&
                     ok;
                QFile::remove(out);
            }
        });
    for (auto& thread : pool)
        thread.join();
    return ok;
}

// Runs both sides in turn, with t1 ending the first span and starting the second. Only our time
// goes to SetIterationTime, so the time the benchmark reports is the exporter's alone and the peer
// appears just in peer_fps. Two iterations make 96 frames; 4 s in total would give 24 fps.
template <typename Ours, typename Peer>
void sideBySide(benchmark::State& state, Ours const& ours, Peer const& peer)
{
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        auto const t0 = Clock::now();
        bool const a = ours();
        auto const t1 = Clock::now();
        bool const b = peer();
        auto const t2 = Clock::now();
        if (!a || !b) {
            state.SkipWithError(a ? "the peer failed" : "a frame was not written");
            return;
        }
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        peerSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    double const frames = double(Frames) * double(state.iterations());
    state.counters["ours_fps"] = frames / oursSeconds;
    state.counters["peer_fps"] = frames / peerSeconds;
}

void BM_Jpeg(benchmark::State& state)
{
    ZarnImageExporterToJpeg exporter;
    // The 8 in this string has to follow Writers, or the two sides would run with different
    // numbers of writers. The exporter is set up outside the loop and reused in each iteration.
    exporter.setExporterData("<JPEG><MaxWriters value=\"8\"/><Quality value=\"95\"/></JPEG>");
    sideBySide(
        state, [&] { return exportWith(exporter, source().rgb16, 0); },
        [] { return ffmpegAll(AV_CODEC_ID_MJPEG, source().yuv); });
}

void BM_Tiff16(benchmark::State& state)
{
    ZarnImageExporterToTiff exporter;
    exporter.setExporterData("<TIFF><MaxWriters value=\"8\"/></TIFF>");
    sideBySide(
        state, [&] { return exportWith(exporter, source().rgb16, 0); },
        [] { return ffmpegAll(AV_CODEC_ID_TIFF, source().rgb48); });
}

void BM_Dpx16(benchmark::State& state)
{
    ZarnImageExporterToThrummDPX exporter;
    exporter.setExporterData("<DPXS><BitDepth value=\"16\"/><MaxWriters value=\"8\"/></DPXS>");
    sideBySide(
        state, [&] { return exportWith(exporter, source().rgb16, 0); },
        [] { return ffmpegAll(AV_CODEC_ID_DPX, source().rgb48); });
}

void BM_OpenExrHalf(benchmark::State& state)
{
    // The peer's input: the same frame, written once.
    QTemporaryDir folder(QDir::tempPath() + "/pellix-writers-bench-XXXXXX");
    {
        // No job is attached to this exporter, so nothing deletes the TIFF after it is written.
        // The folder object has to live until sideBySide returns, because its destructor removes
        // the file.
        ZarnImageExporterToTiff tiff;
        tiff.setExporterData("<TIFF/>");
        DeletingJob none(QString{});
        SettingsGroup group;
        group.outputOptions = boost::make_shared<ExportOutputOptions>();
        group.outputOptions->folder = folder.path() + '/';
        group.outputOptions->name = QStringLiteral("source");
        group.clipMetadata = boost::make_shared<ClipMetadataStore>();
        tiff.preProcessing(group);
        tiff.process(make_mediaframe({}, group, source().rgb16, 0, 0, {}));
        tiff.postProcessing(group);
    }
    // Has to match the name the exporter forms from the output name, frame number 0 and its
    // extension.
    QString const tiffPath = folder.path() + "/source.0.tif";
    ZarnImageExporterToOpenEXR exporter;
    exporter.setExporterData("<OEXR><MaxWriters value=\"8\"/></OEXR>");
    sideBySide(
        state, [&] { return exportWith(exporter, source().half, 7); }, [&] { return oiiotoolAll(tiffPath); });
}

// UseManualTime is needed because sideBySide reports its own iteration times. The fixed count of
// two keeps the library from repeating 48-frame runs to fill its minimum time.
BENCHMARK(BM_Jpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Tiff16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Dpx16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_OpenExrHalf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace
