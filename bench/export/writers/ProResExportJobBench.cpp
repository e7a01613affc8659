// A 48-frame 4096 x 2160 raw clip exported to a ProRes 422 HQ movie by the timeline export job the export
// window queues (decode, development, the encoder node, the movie writer), beside the ffmpeg command line
// encoding the same developed frames with FFmpeg's two ProRes encoders at HQ, in the same run; the peer is
// the faster of the two. The processing context starts as the main window starts it with the default
// preferences.
#include "../../SideBySide.h"
#include "platform/k7qsdk/writer/Synth.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include "clip/kinds/K7QClip.h"
#include "decode/Context.h"
#include "decode/sdk/Sdk.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/catcher/kinds/ExportJobTimeLine.h"
#include "export/formats/ExportPreset.h"
#include "frames/FrameRequest.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/ContextOptions.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "prefs/ImageProcessingSettings.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <boost/make_shared.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>

namespace proresjob {

// Writes a synthetic raw clip to a temporary folder, puts it on a timeline and prepares that
// timeline once, then saves its developed frames to a raw RGB file before the comparison starts.
// Each round hands the timeline to the catcher, runs the job that comes back to its end, and then
// gives the raw file to two ffmpeg processes in turn. Clip, preset and raw file share the size and
// frame count below, so they have to change together. The lambdas collect times and failures in
// captured locals, which become counters only when both sides succeeded and the movie has its full
// frame count.
constexpr int kWidth = 4096, kHeight = 2160, kFrames = 48;
constexpr std::uint32_t kHq = 0x61706368; // "apch"

// The static local runs the start-up once per process, so the second noise setting reuses the same
// context. A failed SDK start is remembered and not tried again; nothing is reported here, and the
// error for a clip that does not open is what points to it.
void startContextAsTheMainWindowDoes()
{
    static bool const started = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        if (K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions) != 0)
            return false;
        ImageProcessingSettings const preferences;
        ZarnImageProcessing::ContextOptions processing;
        processing.simultaneousRenders = preferences.simultaneousRenders;
        processing.maxMemory = std::uint64_t(preferences.maxMemory);
        processing.effectsThreadPct = 0.25f;
        processing.maxGpuMemory = std::uint64_t(preferences.maxGpuMemory);
        K7Q::ContextOptions decode;
        // A negative setting is raised to 0 before the cast, since -1 converted directly would
        // become 18446744073709551615.
        decode.asyncDecodeCount = std::uint64_t(std::max(0, preferences.simultaneousRenders));
        OpenCL::ContextOptions openCL;
        Metal::ContextOptions metal;
        std::vector<OpenCLDeviceInfo> openCLSelection;
        std::vector<MetalDeviceInfo> metalSelection;
        auto const shared = TimelineContext::shared();
        shared->init(&processing, &decode, &openCL, openCLSelection, &metal, metalSelection);
        shared->setFrameCache(&processing, &decode, false, true);
        return true;
    }();
    (void)started;
}

// Gives the catcher a fixed preset, timeline and file name where a user would otherwise supply
// them. The members are shared pointers, so the catcher and the job work on the same timeline
// object the benchmark prepared.
class BenchTimelineDescription : public ExportTimelineJobDescription
{
public:
    BenchTimelineDescription(ExportPresetPtr preset, boost::shared_ptr<TIMELINE::TimeLine_Core> timeline,
                             QString const& folder)
        : mPreset(std::move(preset)), mTimeline(std::move(timeline)), mName(boost::make_shared<Filename>())
    {
        mName->name = QStringLiteral("shot");
        mName->folder = folder;
    }
    boost::shared_ptr<ExportPreset> getPreset() const override { return mPreset; }
    // Returning true without a dialog accepts the name set in the constructor, so an unattended
    // run does not stop for input.
    bool promptForFilename() override { return true; }
    FilenamePtr getFilename() const override { return mName; }
    void setFilename(FilenamePtr name) override { mName = std::move(name); }
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeline() const override { return mTimeline; }
    void setTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline) override
    {
        mTimeline = std::move(timeline);
    }

private:
    ExportPresetPtr mPreset;
    boost::shared_ptr<TIMELINE::TimeLine_Core> mTimeline;
    FilenamePtr mName;
};

// Each call builds a new preset, because each run exports to its own folder. The benchmark reads
// the single format as formats.first(). Whatever is not set here keeps its default, and
// writeDevelopedFrames relies on that.
ExportPresetPtr proResHqPreset(QString const& folder)
{
    auto preset = boost::make_shared<ExportPreset>();
    preset->name = QStringLiteral("ProRes HQ");
    preset->outputFolder = folder;
    auto format = boost::make_shared<ExportFormat>();
    format->formatType = ExportFormat::AppleProRes;
    format->proResCodecType = kHq;
    format->width = kWidth;
    format->height = kHeight;
    preset->formats.append(format);
    return preset;
}

// The timeline's frames as the export job's graphs develop them for the encoder (10-bit RGB, r210), written
// as rgb48be for ffmpeg.
bool writeDevelopedFrames(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                          ExportFormat const& format, QString const& path)
{
    std::vector<TOVA::frame_type> types(1);
    types[0].pixelType = ZarnImage::R210;
    types[0].width = kWidth;
    types[0].height = kHeight;
    types[0].colorSpace.gamut = pixel::ColorSpaceGamut(4);
    types[0].colorSpace.gamma = pixel::ColorSpaceGamma(10);
    types[0].outputTransform.enabled = format.outputTransform.getOutputTransformEnabled();
    types[0].outputTransform.colorSpace = int(format.outputTransform.getColorSpace());
    types[0].outputTransform.gamma = int(format.outputTransform.getGamma());
    types[0].outputTransform.midGreyPercent = format.outputTransform.getMidGreyNitsPercent();
    types[0].outputTransform.hdrPeakNits = format.outputTransform.getHdrPeakNits();
    // A default preset is enough because proResHqPreset changes only the name, the folder and the
    // formats, so the colour range, soft clamp and zoom filter used below equal those of the job's
    // preset. Should proResHqPreset ever set one of them, this function needs the real preset, or
    // ffmpeg would encode different frames from the job.
    ExportPreset const preset;
    TOVA::frame_spec const spec(TOVA::ModeCustom, types, TOVA::RequestExport, nullptr, 0, false, true,
                                preset.restrictColorRange != 0, false, preset.enableSoftClamp, true,
                                Effect::ResizeFilter::Type(preset.softwareZoomFilterType),
                                format.export3dMode, false, false, format.akbEnabled, {});
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // One frame takes 4096 * 2160 * 6 = 53,084,160 bytes, so the 48 frames need about 2.5 GB in
    // the temporary folder. The buffer may start uninitialised and be reused, as the pixel loop
    // fills all of it before each write.
    QByteArray rgb48(kWidth * kHeight * 6, Qt::Uninitialized);
    for (int i = 0; i < kFrames; ++i) {
        TIMELINE::frame_t const reference(spec, timeline, std::uint64_t(i));
        TOVA::FrameList const list = reference.getFrameList();
        if (list.isEmpty() || !list.first().image)
            return false;
        auto const& image = list.first().image;
        // The image may still be in progress when the list is returned, so the wait comes before
        // the decode result and the buffer are looked at. The size check asks for 35,389,440
        // bytes, four per pixel, which keeps the loop below inside the buffer; pixels are read
        // back to back, with no row padding.
        image->waitForAsync(-1);
        if (!image->isDecodeOk() || image->getImageBufferSize() < std::uint64_t(kWidth) * kHeight * 4)
            return false;
        auto const* in = reinterpret_cast<std::uint8_t const*>(image->getImageBuffer());
        auto* rgb = reinterpret_cast<std::uint8_t*>(rgb48.data());
        for (std::size_t p = 0; p < std::size_t(kWidth) * kHeight; ++p) {
            // An r210 pixel is a big-endian 32-bit word with two unused bits on top, then ten bits
            // each of red, green and blue. Building it from bytes works whatever the host's byte
            // order. Bytes 3F F0 04 01 give 0x3FF00401: red 1023, green 1, blue 1.
            std::uint32_t const px = std::uint32_t(in[4 * p]) << 24 | std::uint32_t(in[4 * p + 1]) << 16 |
                                     std::uint32_t(in[4 * p + 2]) << 8 | in[4 * p + 3];
            // The ten-bit code moves to the top of sixteen bits with zeros below, so 1023 becomes
            // 65472 and 1 becomes 64. Dropping the low six bits gives the code back exactly.
            std::uint16_t const c[3] = {std::uint16_t((px >> 20 & 1023) << 6),
                                        std::uint16_t((px >> 10 & 1023) << 6),
                                        std::uint16_t((px & 1023) << 6)};
            for (int k = 0; k < 3; ++k) {
                // High byte first, as rgb48be requires: 65472 (0xFFC0) is stored as FF, then C0.
                rgb[6 * p + 2 * std::size_t(k)] = std::uint8_t(c[k] >> 8);
                rgb[6 * p + 2 * std::size_t(k) + 1] = std::uint8_t(c[k]);
            }
        }
        if (out.write(rgb48) != rgb48.size())
            return false;
    }
    // The file closes when the function returns, so buffered bytes are out before ffmpeg opens it.
    return true;
}

// CPU time so far, user and system, of this process or of its finished children.
double cpuSeconds(int who = RUSAGE_SELF)
{
    // For this process the figure sums its threads, so it can grow faster than the clock on the
    // wall. A child counts only after it has ended and been waited for, so the second reading
    // belongs after QProcess::execute has returned. A time of 2 s and 500000 us comes out as 2.5.
    rusage usage{};
    getrusage(who, &usage);
    auto const seconds = [](timeval const& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Counts the packets of the first video stream without decoding them; a ProRes movie holds one
// packet per frame. A missing ffprobe, a run over 60 s or an error exit gives -1, and output that
// is not a number gives 0, so none of these can pass for 48.
int framesIn(QString const& movie)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                 "stream=nb_read_packets", "-of", "csv=p=0", movie});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return -1;
    return probe.readAllStandardOutput().trimmed().toInt();
}

void BM_ProResHqExportJob4K(benchmark::State& state)
{
    // QApplication keeps references to argc and argv, so these locals are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "bench_export_writers";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    startContextAsTheMainWindowDoes();
    pellix::test::TempDir dir;
    QString const root = QString::fromStdString(dir.path());

    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = kWidth;
    spec.height = kHeight;
    QDir().mkpath(root + "/clip");
    // The synthetic chart undeveloped onto the sensor, with the sensor noise asked for (in 1/10000 of the
    // white-black range), so that the developed frames hold a picture.
    k7q::synth::SceneImage const scene = k7q::synth::chart(kWidth, kHeight);
    pellix::test::K7QFixtureOptions options;
    options.frames = kFrames;
    // The scene is captured by reference and has to live until the clip is written. The seed is
    // fixed, which makes the noise repeatable from run to run, and differs by track: 11 for track
    // 0, 12 for track 1.
    options.mosaic = [&scene, noise = double(state.range(0)) / 1e4](k7q::ClipSpec const& clipSpec,
                                                                    unsigned track, std::uint64_t frame) {
        k7q::synth::SensorModel sensor;
        sensor.seed = 11 + track;
        sensor.noise = noise;
        return k7q::synth::undevelop(scene, clipSpec, sensor, frame);
    };
    auto const clip = boost::make_shared<TOVA::K7QClip>(
        QString::fromStdString(pellix::test::makeK7QClip(dir.path() + "/clip", spec, options)));
    if (!clip->is_loaded()) {
        state.SkipWithError("the generated clip did not open (is K7QSDKPATH set?)");
        return;
    }
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clip, false);

    // The clips as the catcher prepares them for the job (pixel type, size, debayer), which the job keeps.
    ExportPresetPtr const prepared = proResHqPreset(root);
    // Both calls get a pointer to this one variable, so a pixel type changed by makeImageProcessor
    // is the one prepareTimeline works with. The || keeps that order and skips the preparation if
    // the first call fails.
    auto pixelType = ZarnImage::PixelType(prepared->formats.first()->pixelType);
    std::string exporterName;
    if (!ExportJobCatcher::makeImageProcessor(prepared->formats.first(), timeline, &pixelType, exporterName,
                                              {}) ||
        !ExportJobCatcher::prepareTimeline(timeline, prepared, &pixelType)) {
        state.SkipWithError("the timeline could not be prepared for ProRes");
        return;
    }
    QString const rawPath = root + "/developed.rgb48";
    // This has to follow prepareTimeline, so that ffmpeg gets frames from the timeline as the job
    // will see it. It also runs ahead of sideBySide: ffmpeg starts from finished pixels, while the
    // job's time includes decoding and development.
    if (!writeDevelopedFrames(timeline, *prepared->formats.first(), rawPath)) {
        state.SkipWithError("the developed frames could not be written for ffmpeg");
        return;
    }

    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    BatchJobPtr queued;
    // The catcher delivers its job by signal, and the slot keeps it in queued. The lambda below
    // reads queued as soon as exportJobs returns, so it counts on the signal being emitted within
    // that call.
    QObject::connect(&catcher, &ExportJobCatcher::addBatchJob, [&queued](BatchJobPtr job) { queued = job; });
    int run = 0;
    bool oursFailed = false;
    double framesAhead = 0, oursCpu = 0;
    QString movie;
    auto ours = [&] {
        // A new folder for each run (ours1, ours2 and so on) means the search for a .mov further
        // down cannot pick up an earlier run's movie.
        QString const out = root + QStringLiteral("/ours%1/").arg(++run);
        QDir().mkpath(out);
        // Cleared first, so that an export which queues nothing shows up as a null job instead of
        // running the previous one again.
        queued.reset();
        catcher.exportJobs(boost::make_shared<BenchTimelineDescription>(proResHqPreset(out), timeline, out));
        auto const job = boost::dynamic_pointer_cast<ExportJobTimeLine>(queued);
        if (!job) {
            oursFailed = true;
            return;
        }
        // As the batch list runs a job: queued, running, then its thread.
        double const cpuBefore = cpuSeconds();
        job->setStatus(BatchJob::Queued);
        job->setStatus(BatchJob::Running);
        job->start();
        job->wait();
        oursCpu += cpuSeconds() - cpuBefore;
        // Overwritten on each run, so the counter shows the last run and not a sum or a mean.
        framesAhead = double(job->framesAheadCount());
        QDirIterator it(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
        movie = it.hasNext() ? it.next() : QString();
        // Read after wait(), when the job's thread has ended. The |= keeps a failure from an
        // earlier run even if a later one succeeds.
        oursFailed |= job->getStatus() != BatchJob::Finished || movie.isEmpty();
    };
    using Clock = std::chrono::steady_clock;
    double ksSeconds = 0, awSeconds = 0, ksCpu = 0, awCpu = 0;
    bool peerFailed = false;
    // prores_aw knows its profiles by number only; 3 is HQ for both.
    auto ffmpeg = [&](char const* codec, double& seconds, double& cpu) {
        double const cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
        auto const start = Clock::now();
        QStringList const arguments{"-y",       "-v",      "error", "-f",       "rawvideo",
                                    "-pix_fmt", "rgb48be", "-s",    "4096x2160"};
        // The options before -i describe the headerless input, so the size written out here has to
        // match kWidth and kHeight. With -y an earlier output is replaced without a question.
        // QProcess::execute blocks until ffmpeg ends and returns a negative code if it cannot
        // start or crashes, so a missing ffmpeg also counts as a failure.
        int const rc = QProcess::execute(
            "ffmpeg", arguments + QStringList{"-r", "24000/1001", "-i", rawPath} +
                          QStringList{"-c:v", codec, "-profile:v", "3", "-pix_fmt", "yuv422p10le",
                                      root + QStringLiteral("/%1.mov").arg(codec)});
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        cpu += cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
        peerFailed |= rc != 0;
    };
    auto peer = [&] {
        ffmpeg("prores_ks", ksSeconds, ksCpu);
        ffmpeg("prores_aw", awSeconds, awCpu);
    };
    pellixbench::sideBySide(state, ours, peer);
    // The frame count comes last, so ffprobe runs only when both sides reported success. It checks
    // the movie of the last run.
    if (oursFailed || peerFailed || framesIn(movie) != kFrames) {
        state.SkipWithError(oursFailed   ? "the export job failed"
                            : peerFailed ? "ffmpeg failed"
                                         : "frames lost");
        return;
    }
    // The lambdas add up over the iterations, hence the division. The two encoders run one after
    // the other, so the peer's time comes from their separate totals: 12 s and 8 s over one
    // iteration give 8000 ms.
    double const n = double(state.iterations());
    // The peer is the faster of FFmpeg's encoders, timed in the same run.
    double const peerMs = 1e3 * std::min(ksSeconds, awSeconds) / n;
    state.counters["prores_ks_ms"] = 1e3 * ksSeconds / n;
    state.counters["prores_aw_ms"] = 1e3 * awSeconds / n;
    state.counters["peer_ms"] = peerMs;
    // Below 1 the job is faster: 6000 ms against 8000 ms gives 0.75. The value ours_ms is read
    // here but not set in this function, so these lines have to stay after sideBySide.
    state.counters["ratio"] = peerMs > 0 ? state.counters["ours_ms"] / peerMs : 0;
    state.counters["ours_fps"] = kFrames / (state.counters["ours_ms"] / 1e3);
    state.counters["peer_fps"] = kFrames / (peerMs / 1e3);
    state.counters["frames_ahead"] = framesAhead;
    // CPU seconds of each side: the encoders' own cost, and how many CPUs each kept busy.
    state.counters["ours_cpu_s"] = oursCpu / n;
    state.counters["prores_ks_cpu_s"] = ksCpu / n;
    state.counters["prores_aw_cpu_s"] = awCpu / n;
    // CPU seconds per second of run time: 48 CPU seconds in a 6 s run mean 8 CPUs busy on average.
    state.counters["ours_cpus_busy"] = oursCpu / n / (state.counters["ours_ms"] / 1e3);
    // Bytes a frame on each side: prores_aw does not fit HQ's data rate on a noisy picture.
    auto const mbPerFrame = [](QString const& path) { return double(QFileInfo(path).size()) / kFrames / 1e6; };
    // File size over frame count in units of 10^6 bytes, container overhead included: a 96,000,000
    // byte movie gives 2.
    state.counters["ours_MB_per_frame"] = mbPerFrame(movie);
    state.counters["prores_ks_MB_per_frame"] = mbPerFrame(root + QStringLiteral("/prores_ks.mov"));
    state.counters["prores_aw_MB_per_frame"] = mbPerFrame(root + QStringLiteral("/prores_aw.mov"));
}

} // namespace proresjob

// The fixture's sensor noise (0.002 of the range), and none: a clean picture costs the rate control far less.
BENCHMARK(proresjob::BM_ProResHqExportJob4K)
    ->ArgName("noise")
    ->Arg(20)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
