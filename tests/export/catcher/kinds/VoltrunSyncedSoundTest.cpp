// A look that syncs a sound file the render cannot read (gone or damaged): the renderer and the window's
// renderer job end before any file, naming the clip, the file and why, as for a LUT they cannot read; with the file there the
// same look renders the camera's and the synced channels.
#include "RendererTestSupport.h"

#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "export/catcher/kinds/ExportJobQTWrapper.h"
#include "export/formats/ExportPresetXmlHooks.h"
#include "export/writers/helper/ExportClientListener.h"
#include "k7q/schema.h"
#include "timeline/TimeLine_Core.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

using namespace renderertest;

// Named, its cases too: the suites of this folder are built as one unit.
namespace voltrunsyncedsound {

struct Ended
{
    int code = -1;
    QByteArray error;
};

Ended render(QStringList const& args)
{
    QProcess run;
    run.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/VOLTrun"), args);
    Ended ended;
    if (!run.waitForFinished(600000))
        return ended;
    ended.code = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    ended.error = run.readAllStandardError();
    return ended;
}

class VoltrunSyncedSoundTest : public RendererTest
{
protected:
    // A clip with its camera's sound, a two-channel file synced to it at slate 0 and its look saved with
    // that file named; the file is then taken away when `away`.
    // With `ixml`, the file carries that iXML chunk and its recorder's description, as a field recorder
    // writes them.
    QString lookWithSound(bool away, QByteArray const& ixml = QByteArray())
    {
        std::string const wav = home.file("take" + std::to_string(++takes) + ".wav");
        pellix::test::WavFileBuilder file;
        file.fmt(1, 2, 48000, 24);
        if (ixml.isEmpty()) {
            file.bext("", "2027-01-02", 0);
        } else {
            file.bext(pellix::test::WavFileBuilder::recorderDescription(), "2027-01-02", 0).chunk("iXML", ixml);
        }
        file.data(pellix::test::WavFileBuilder::samples(4 * 2000, 2, 3)).write(wav);
        sound = QString::fromStdString(wav);
        auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
        EXPECT_TRUE(audio);
        audio->setExternalAudioFile(sound, QStringLiteral("take"), 0, 0, 0);
        EXPECT_TRUE(audio->getAudioClip());
        QString const look = folder(QStringLiteral("looks")) + QStringLiteral("/synced%1.VMK").arg(takes);
        EXPECT_TRUE(clip->saveToVmk(look)) << clip->getVmkErrorMessage().toStdString();
        audio->initAudioData();
        if (away) {
            EXPECT_TRUE(QFile::remove(sound));
        }
        return look;
    }

    QStringList arguments(QString const& preset, QString const& look, QString const& out) const
    {
        return {QStringLiteral("--exportPreset"), preset, QStringLiteral("--i"), clip->path(),
                QStringLiteral("--outDir"), out, QStringLiteral("-s"), QStringLiteral("0"),
                QStringLiteral("-e"), QStringLiteral("3"), QStringLiteral("--loadVMK"), look};
    }

    boost::shared_ptr<TOVA::K7QClip> const clip = [this] {
        JobsClipOptions options;
        options.frames = 4;
        options.audio = true;
        return generatedClip(options);
    }();
    QString sound;
    int takes = 0;
};

TEST_F(VoltrunSyncedSoundTest, ALookWhoseSyncedSoundIsGoneOrDamagedEndsTheRenderWithTheLooksStatusNamingTheFile)
{
    ExportPresetPtr const preset = presetOf(ExportFormat::AppleProRes);
    preset->name = QStringLiteral("Synced");
    preset->formats.front()->proResCodecType = 0x61706368; // apch
    preset->formats.front()->trackAudioMask = 0xF;
    addTreePreset(preset);

    // With the file there: a movie of the camera's two channels and the file's two.
    {
        QString const out = folder(QStringLiteral("there"));
        Ended const ended = render(arguments(preset->name, lookWithSound(false), out));
        ASSERT_EQ(ended.code, 0) << ended.error.toStdString();
        QDirIterator movies(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(movies.hasNext());
        QJsonArray const streams = probeMedia(movies.next())[QStringLiteral("streams")].toArray();
        int channels = 0;
        for (auto const& stream : streams)
            channels += stream.toObject()[QStringLiteral("channels")].toInt();
        EXPECT_EQ(channels, 4);
    }

    // Gone, or damaged on disk after the look was saved so that its sound cannot be read (a chunk before
    // the sound that runs past the end, samples of a width or a rate no recording has): the renderer ends
    // with the look's status before any frame and leaves no folder, and so does the window's renderer job.
    using pellix::test::WavFileBuilder;
    QByteArray const samples = WavFileBuilder::samples(4 * 2000, 2, 3);
    struct Case
    {
        char const* name;
        QByteArray file; // empty: the file is gone
        QString why;
    };
    Case const cases[] = {
        {"gone", QByteArray(), QStringLiteral("the file does not exist")},
        {"a bext chunk that runs past the end",
         WavFileBuilder().fmt(1, 2, 48000, 24).chunk("bext", QByteArray(602, 0), 0x7FFFFFFF).data(samples).bytes(),
         QStringLiteral("It is damaged: its \"bext\" chunk at byte 36 says it holds 2147483647 bytes, past the "
                        "end of the file at byte 48654, so its sound cannot be read.")},
        {"a chunk without its pad byte",
         WavFileBuilder().fmt(1, 2, 48000, 24).raw("JUNK" + WavFileBuilder::u32(3) + "abc").data(samples).bytes(),
         QStringLiteral("It is damaged: the bytes at byte 48 after its \"JUNK\" chunk of 3 bytes are no chunk, so "
                        "its sound cannot be read.")},
        {"40-bit samples", WavFileBuilder().fmt(1, 2, 48000, 40).data(samples + samples.left(16000)).bytes(),
         QStringLiteral("40-bit sound is not read; PCM samples of 8 to 32 bits are.")},
        {"a rate of 1 Hz", WavFileBuilder().fmt(1, 2, 1, 24).data(samples).bytes(),
         QStringLiteral("Its sample rate of 1 Hz is not one sound is recorded at; rates of 8000 to 768000 Hz are "
                        "read.")},
        {"a rate of 0 Hz", WavFileBuilder().fmt(1, 2, 0, 24).data(samples).bytes(),
         QStringLiteral("Its sample rate of 0 Hz is not one sound is recorded at; rates of 8000 to 768000 Hz are "
                        "read.")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const look = lookWithSound(c.file.isEmpty());
        if (!c.file.isEmpty()) {
            QFile damaged(sound);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(damaged.write(c.file), c.file.size());
        }
        QString const fault = QStringLiteral("the look of %1 cannot be applied: its synced sound %2 cannot be "
                                             "read: %3")
                                  .arg(clip->base_name(), sound, c.why);
        QString const out = QString::fromStdString(home.path()) + QStringLiteral("/gone%1").arg(takes);
        Ended const ended = render(arguments(preset->name, look, out));
        EXPECT_EQ(ended.code, 5) << ended.error.toStdString();
        EXPECT_TRUE(ended.error.contains(QByteArray("VOLTrun: ") + fault.toLocal8Bit()))
            << ended.error.toStdString();
        EXPECT_FALSE(ended.error.contains("Export Job frame complete.")) << ended.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));

        // The window's renderer job of the clip whose look came back without its sound.
        ASSERT_TRUE(clip->loadVmk(look)) << clip->getVmkErrorMessage().toStdString();
        ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));
        preset->useVoltrun = true;
        preset->outputFolder = folder(QStringLiteral("window%1").arg(takes));
        clip->setInAndOut(0, 3);
        ExportJobVoltrun job(clip, preset);
        runJob(job);
        EXPECT_EQ(job.getStatus(), BatchJob::FinishedWithError);
        EXPECT_TRUE(job.getDescription().contains(fault)) << job.getDescription().toStdString();
        EXPECT_TRUE(QDir(preset->outputFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        preset->useVoltrun = false;
    }
}

// The look's synced file cut short on disk after the look was saved (a copy stopped half-way): the renderer,
// the export helper and the window's renderer job each end before any frame, naming the file and how much
// it lacks, where they rendered its missing half as silence; with the whole file back the renderer writes
// the camera's and the file's channels as long as the picture, which sox reads back.
TEST_F(VoltrunSyncedSoundTest, ASyncedFileCutShortOnDiskEndsEveryRenderNamingWhatItLacks)
{
    ExportPresetPtr const preset = presetOf(ExportFormat::AppleProRes);
    preset->name = QStringLiteral("Synced");
    preset->formats.front()->proResCodecType = 0x61706368; // apch
    preset->formats.front()->trackAudioMask = 0xF;
    addTreePreset(preset);
    QString const look = lookWithSound(false);
    QFile file(sound);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const whole = file.readAll();
    file.close();
    // Half of the 8000 two-channel 24-bit frames gone from the end.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(whole.left(whole.size() - 4000 * 6)), whole.size() - 4000 * 6);
    file.close();
    QString const fault =
        QStringLiteral("the look of %1 cannot be applied: its synced sound %2 cannot be read: it "
                       "is cut short: its header holds 0.17 s of sound and the file 0.08 s")
            .arg(clip->base_name(), sound);

    QString const out = QString::fromStdString(home.path()) + QStringLiteral("/short");
    Ended const ended = render(arguments(preset->name, look, out));
    EXPECT_EQ(ended.code, 5) << ended.error.toStdString();
    EXPECT_TRUE(ended.error.contains(QByteArray("VOLTrun: ") + fault.toLocal8Bit()))
        << ended.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    // The export helper, handed the clip's timeline as the window hands it one.
    ASSERT_TRUE(clip->loadVmk(look)) << clip->getVmkErrorMessage().toStdString();
    {
        ExportPresetXmlHooks::install();
        export_set_helper_program(QString());
        ExportPresetPtr const wrapper = presetOf(10, 0, folder(QStringLiteral("helper")));
        wrapper->formats.first()->exporterData =
            QStringLiteral("<QTWrappers><FCPXML value=\"1\"/></QTWrappers>");
        auto const timeline =
            boost::make_shared<TIMELINE::TimeLine_Core>(boost::shared_ptr<TOVA::Clip>(clip), true);
        QString made;
        QString log;
        QString why;
        EXPECT_FALSE(ExportJobQTWrapper::exportWrappers(clip->base_name(),
                                                        folder(QStringLiteral("helper")) + '/', wrapper,
                                                        timeline, made, log, nullptr, &why));
        EXPECT_TRUE(why.contains(fault)) << why.toStdString();
        QFile said(log);
        ASSERT_TRUE(said.open(QIODevice::ReadOnly)) << log.toStdString();
        EXPECT_TRUE(said.readAll().contains(("the export did not finish: " + fault).toUtf8()));
        QDirIterator movies(folder(QStringLiteral("helper")), {QStringLiteral("*.mov")}, QDir::Files,
                            QDirIterator::Subdirectories);
        EXPECT_FALSE(movies.hasNext());
    }

    // The window's renderer job.
    preset->useVoltrun = true;
    preset->outputFolder = folder(QStringLiteral("window"));
    clip->setInAndOut(0, 3);
    {
        ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));
        ExportJobVoltrun job(clip, preset);
        runJob(job);
        EXPECT_EQ(job.getStatus(), BatchJob::FinishedWithError);
        EXPECT_EQ(job.getDescription(), QStringLiteral("VOLTRun: ") + fault);
        EXPECT_TRUE(QDir(preset->outputFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    // The whole file back: the camera's channels and the file's, each as long as the picture.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(whole), whole.size());
    file.close();
    preset->useVoltrun = false;
    QString const back = folder(QStringLiteral("back"));
    Ended const rendered = render(arguments(preset->name, look, back));
    ASSERT_EQ(rendered.code, 0) << rendered.error.toStdString();
    QDirIterator movies(back, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(movies.hasNext());
    QString const movie = movies.next();
    QString const wav = back + QStringLiteral("/sound.wav");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-i", movie, "-map", "0:a", "-c:a", "pcm_s24le", wav});
    ASSERT_TRUE(ffmpeg.waitForFinished(600000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    QProcess sox;
    // The last quarter of the synced channels, the half the cut file lacked: the file's own samples.
    sox.start("sox", {wav, "-n", "remix", "3,4", "trim", "0.125", "stat"});
    ASSERT_TRUE(sox.waitForFinished(600000));
    QString const stat = QString::fromUtf8(sox.readAllStandardError());
    QRegularExpressionMatch const peak =
        QRegularExpression(QStringLiteral("Maximum amplitude:\\s+([0-9.]+)")).match(stat);
    ASSERT_TRUE(peak.hasMatch()) << stat.toStdString();
    EXPECT_GT(peak.captured(1).toDouble(), 0.0) << stat.toStdString();
}

// A take whose iXML nests 100,000 elements deep (a parser that recursed into it would overflow its stack) or
// hides depth or entities in UTF-7: the renderer and the window's renderer job render the camera's channels
// and the take's, read without its iXML, and the renderer names the file and why.
TEST_F(VoltrunSyncedSoundTest, ASyncedTakeWhoseIxmlNestsDeeplyRendersWithItsSoundWithoutItsIxml)
{
    ExportPresetPtr const preset = presetOf(ExportFormat::AppleProRes);
    preset->name = QStringLiteral("Synced");
    preset->formats.front()->proResCodecType = 0x61706368; // apch
    preset->formats.front()->trackAudioMask = 0xF;
    addTreePreset(preset);
    using pellix::test::WavFileBuilder;
    QByteArray const levels = QByteArray("<a>").repeated(30000) + QByteArray("</a>").repeated(30000);
    struct Case
    {
        char const* name;
        QByteArray ixml;
        char const* why;
    };
    // Also hidden in UTF-7, which the parser decodes and a scan of the bytes cannot see, behind what stops
    // a stream reader early.
    Case const cases[] = {
        {"100,000 levels",
         WavFileBuilder::recorderIxml(QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000)),
         "elements nest deeper than 256 levels"},
        {"30,000 levels in UTF-7 behind a repeated attribute",
         WavFileBuilder::recorderIxmlInUtf7("UTF-7", " x=\"1\" x=\"2\"", levels),
         "elements nest deeper than 256 levels"},
        {"30,000 levels in UTF-7 under a name a stream reader refuses",
         WavFileBuilder::recorderIxmlInUtf7("UTF-7 ", "", levels), "elements nest deeper than 256 levels"},
        {"an entity used 100,000 times in UTF-7",
         WavFileBuilder::recorderIxmlInUtf7("UTF-7 ", "", QByteArray("&e;").repeated(100000),
                                            "<!DOCTYPE BWFXML [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>"),
         "entity declarations are not read"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const look = lookWithSound(false, c.ixml);
        QString const out = folder(QStringLiteral("deep%1").arg(takes));
        Ended const ended = render(arguments(preset->name, look, out));
        ASSERT_EQ(ended.code, 0) << ended.error.toStdString();
        EXPECT_TRUE(ended.error.contains(
            (sound + QStringLiteral(" is read without its iXML chunk: ") + QString::fromLatin1(c.why) + '.')
                .toLocal8Bit()))
            << ended.error.toStdString();
        QDirIterator movies(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(movies.hasNext());
        int channels = 0;
        for (auto const& stream : probeMedia(movies.next())[QStringLiteral("streams")].toArray())
            channels += stream.toObject()[QStringLiteral("channels")].toInt();
        EXPECT_EQ(channels, 4);

        ASSERT_TRUE(clip->loadVmk(look)) << clip->getVmkErrorMessage().toStdString();
        ExportJobVoltrun::setRendererFolder(QStringLiteral(TEST_PROGRAM_FOLDER));
        preset->useVoltrun = true;
        preset->outputFolder = folder(QStringLiteral("window%1").arg(takes));
        clip->setInAndOut(0, 3);
        ExportJobVoltrun job(clip, preset);
        runJob(job);
        EXPECT_EQ(job.getStatus(), BatchJob::Finished) << job.getDescription().toStdString();
        preset->useVoltrun = false;
    }
}

// A clip whose header's sound channel count its blocks do not hold (flipped bytes of a stereo clip, or none):
// the renderer writes every frame without the camera's sound in bounded time and says which clip and why;
// the same clip as written renders its two channels.
TEST_F(VoltrunSyncedSoundTest, ACameraSoundTrackItsBlocksDoNotHoldRendersThePictureSayingTheSoundIsLeftOut)
{
    ExportPresetPtr const preset = presetOf(ExportFormat::AppleProRes);
    preset->name = QStringLiteral("Camera");
    preset->formats.front()->proResCodecType = 0x61706368; // apch
    preset->formats.front()->trackAudioMask = 0x3;
    addTreePreset(preset);
    struct Case
    {
        std::optional<uint16_t> channels;
        char const* said; // empty: nothing is said
        int streamChannels;
        std::set<uint64_t> droppedSound = {};
        unsigned segment = 1; // the segment whose header says `channels`, of four (a frame each) when above 1
        std::set<uint64_t> leftOut = {}; // frames whose sound is left out as silence
    };
    Case const cases[] = {
        {65535, "its header says 65535 sound channels at 48000 Hz, but a sound block", 0},
        {258, "its header says 258 sound channels at 48000 Hz, but a sound block", 0},
        {3, "its header says 3 sound channels at 48000 Hz, but a sound block", 0},
        {0, "its header's sound track has no channels", 0},
        {std::nullopt, "", 2},
        // A block the camera dropped keeps its frame's place as silence, and the run says so.
        {std::nullopt, "1 of its sound blocks was dropped (frame 1): the sound of that frame is silent", 2, {1}},
        // A later segment's header says another count: that segment's frames are silent, the others keep
        // their own sound at their own time.
        {1, "_002.K7Q: its header says 1 sound channel at 48000 Hz, the clip's first segment 2 at 48000 Hz", 2,
         {}, 2, {1}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels ? int(*c.channels) : -1) + " in segment " + std::to_string(c.segment));
        JobsClipOptions options;
        options.frames = 4;
        options.audio = true;
        options.headerSoundChannels = c.channels;
        options.droppedSound = c.droppedSound;
        options.headerSoundSegment = c.segment;
        if (c.segment > 1) {
            // A frame of 1 MiB a segment.
            options.width = 1024;
            options.height = 512;
            options.codec = k7q::Codec::Plain;
            options.rotationSize = 1024 * 1024;
        }
        auto const damaged = generatedClip(options);
        QString const out = folder(QStringLiteral("camera%1").arg(++takes));
        Ended const ended =
            render({QStringLiteral("--exportPreset"), preset->name, QStringLiteral("--i"), damaged->path(),
                    QStringLiteral("--outDir"), out, QStringLiteral("-s"), QStringLiteral("0"),
                    QStringLiteral("-e"), QStringLiteral("3")});
        ASSERT_EQ(ended.code, 0) << ended.error.toStdString();
        EXPECT_EQ(ended.error.contains("the clip opens without its sound"), c.streamChannels == 0)
            << ended.error.toStdString();
        EXPECT_TRUE(ended.error.contains(c.said)) << ended.error.toStdString();
        QDirIterator movies(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
        ASSERT_TRUE(movies.hasNext());
        QString const movie = movies.next();
        int channels = 0;
        int frames = 0;
        for (auto const& stream : probeMedia(movie)[QStringLiteral("streams")].toArray()) {
            channels += stream.toObject()[QStringLiteral("channels")].toInt();
            if (stream.toObject()[QStringLiteral("codec_type")].toString() == QLatin1String("video"))
                frames = stream.toObject()[QStringLiteral("nb_frames")].toString().toInt();
        }
        EXPECT_EQ(channels, c.streamChannels);
        EXPECT_EQ(frames, 4);
        // Each frame's sound where it belongs, read back by ffmpeg and sox: the dropped frame's silent,
        // the others the camera's tone.
        for (uint64_t frame = 0; c.streamChannels > 0 && frame < 4; ++frame) {
            QProcess ffmpeg;
            QString const part = out + QStringLiteral("/frame%1.wav").arg(frame);
            ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-i", movie, "-map", "0:a", "-af",
                                    QStringLiteral("atrim=start_sample=%1:end_sample=%2").arg(frame * 2000 + 100).arg(frame * 2000 + 1900),
                                    "-c:a", "pcm_s24le", part});
            ASSERT_TRUE(ffmpeg.waitForFinished(600000));
            ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
            QProcess sox;
            sox.start("sox", {part, "-n", "stat"});
            ASSERT_TRUE(sox.waitForFinished(600000));
            QString const stat = QString::fromUtf8(sox.readAllStandardError());
            QRegularExpressionMatch const peak =
                QRegularExpression(QStringLiteral("Maximum amplitude:\\s+([0-9.]+)")).match(stat);
            ASSERT_TRUE(peak.hasMatch()) << stat.toStdString();
            EXPECT_EQ(peak.captured(1).toDouble() == 0.0, c.droppedSound.count(frame) + c.leftOut.count(frame) != 0)
                << frame << ": " << stat.toStdString();
        }
    }
}

// A clip whose header's picture size items say 60000x60000 where its image track and blocks are 64x32 (frames
// sized from the items would ask for gigabytes): the renderer ends before any frame, naming the clip's
// damaged metadata and the item.
TEST_F(VoltrunSyncedSoundTest, ASizeItemOfAnotherPictureEndsTheRenderBeforeAnyFrameNamingIt)
{
    ExportPresetPtr const preset = presetOf(ExportFormat::AppleProRes);
    preset->name = QStringLiteral("Camera");
    preset->formats.front()->proResCodecType = 0x61706368; // apch
    addTreePreset(preset);
    auto const damaged = generatedClip();
    pellix::test::setHeaderItem(damaged->path().toStdString(), k7q::tag::ImageWidth, 60000);
    pellix::test::setHeaderItem(damaged->path().toStdString(), k7q::tag::ImageHeight, 60000);
    QString const out = QString::fromStdString(home.path()) + QStringLiteral("/sized");
    Ended const ended =
        render({QStringLiteral("--exportPreset"), preset->name, QStringLiteral("--i"), damaged->path(),
                QStringLiteral("--outDir"), out, QStringLiteral("-s"), QStringLiteral("0"),
                QStringLiteral("-e"), QStringLiteral("3")});
    EXPECT_EQ(ended.code, 5) << ended.error.toStdString();
    EXPECT_TRUE(ended.error.contains("its header's image width item says 60000, its tracks 64"))
        << ended.error.toStdString();
    EXPECT_TRUE(ended.error.contains(
        ("VOLTrun: the look of " + damaged->base_name() + " cannot be applied: the metadata of " +
         damaged->path() + " is damaged")
            .toLocal8Bit()))
        << ended.error.toStdString();
    EXPECT_FALSE(ended.error.contains("Export Job frame complete.")) << ended.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// The look's synced file delivered again at 96 kHz after the look was saved at 48: the renderer renders it
// saying that it converted the recorded slate to the file's rate.
TEST_F(VoltrunSyncedSoundTest, ASyncedFileAtAnotherRateRendersSayingItsSlateWasConverted)
{
    ExportPresetPtr const preset = presetOf(ExportFormat::AppleProRes);
    preset->name = QStringLiteral("Synced");
    preset->formats.front()->proResCodecType = 0x61706368; // apch
    preset->formats.front()->trackAudioMask = 0xF;
    addTreePreset(preset);
    std::string const wav = home.file("rate.wav");
    auto const write = [&wav](std::uint32_t rate) {
        pellix::test::WavFileBuilder()
            .fmt(1, 2, rate, 24)
            .bext("", "2027-01-02", 0)
            .data(pellix::test::WavFileBuilder::samples(int(rate) / 6, 2, 3))
            .write(wav);
    };
    write(48000);
    sound = QString::fromStdString(wav);
    auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
    ASSERT_TRUE(audio);
    audio->setExternalAudioFile(sound, QStringLiteral("take"), 2000, 0, 0);
    QString const look = folder(QStringLiteral("looks")) + QStringLiteral("/rate.VMK");
    ASSERT_TRUE(clip->saveToVmk(look)) << clip->getVmkErrorMessage().toStdString();
    audio->initAudioData();
    write(96000);

    QString const out = folder(QStringLiteral("rate"));
    Ended const ended = render(arguments(preset->name, look, out));
    ASSERT_EQ(ended.code, 0) << ended.error.toStdString();
    EXPECT_TRUE(
        ended.error.contains(QStringLiteral("VOLTrun: The synced sound %1 is at 96000 Hz where its sync "
                                            "was recorded at 48000 Hz: its slate was converted to the "
                                            "file's rate (sample 2000 is now 4000), so that it plays in "
                                            "sync.\n")
                                 .arg(sound)
                                 .toLocal8Bit()))
        << ended.error.toStdString();
    QDirIterator movies(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(movies.hasNext());
}

} // namespace voltrunsyncedsound
