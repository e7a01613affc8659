// What our renderer writes is what the preset and the clip ask for, read back by outside readers: Y'CbCr
// movies at video range once whatever the restricted-range box says, the clip's time code in one counting
// in every file, colour tags of the space the pixels were rendered into, both movies of two renders into one
// folder. A preset it cannot honour fails or says so, and standard output is left to scripts.
#include "RendererTestSupport.h"

#include "export/formats/ExportPresetWriter.h"
#include "support/FfmpegSamples.h"
#include "support/StillSequenceFixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace renderertest;

namespace {

struct Ran
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Ran finish(QProcess& run)
{
    Ran ran;
    if (!run.waitForFinished(300000))
        run.kill();
    run.waitForFinished(600000);
    ran.code = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    ran.out = run.readAllStandardOutput();
    ran.err = run.readAllStandardError();
    return ran;
}

QString tool(QString const& program, QStringList const& args)
{
    QProcess read;
    read.start(program, args);
    if (!read.waitForFinished(600000))
        return QString();
    return QString::fromUtf8(read.readAllStandardOutput());
}

// "key=value" lines of ffprobe, the value of the first line with the key.
QString field(QString const& text, QString const& key)
{
    QRegularExpression const line(
        QStringLiteral("(?:^|\\n)%1=([^\\n]*)").arg(QRegularExpression::escape(key)));
    return line.match(text).captured(1).trimmed();
}

QStringList filesBelow(QString const& folder, QString const& pattern)
{
    QStringList found;
    for (QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        found << it.next();
    found.sort();
    return found;
}

// The lowest and highest luma of a movie's frames, in its own bit depth, as ffmpeg's signal statistics read
// them.
std::pair<int, int> lumaRange(QString const& movie)
{
    QString const stats =
        tool(QStringLiteral("ffprobe"),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
              QStringLiteral("-i"), QStringLiteral("movie=%1,signalstats").arg(movie),
              QStringLiteral("-show_entries"),
              QStringLiteral("frame_tags=lavfi.signalstats.YMIN,lavfi.signalstats.YMAX"),
              QStringLiteral("-of"), QStringLiteral("default=nw=1")});
    int low = 1 << 20, high = -1;
    static QRegularExpression const tag(QStringLiteral("lavfi\\.signalstats\\.(YMIN|YMAX)=(\\d+)"));
    for (auto it = tag.globalMatch(stats); it.hasNext();) {
        auto const m = it.next();
        int const value = m.captured(2).toInt();
        if (m.captured(1) == QLatin1String("YMIN"))
            low = std::min(low, value);
        else
            high = std::max(high, value);
    }
    return {low, high};
}

// The lowest and highest 10-bit sample of a movie's first picture as ffmpeg decodes it to planar RGB.
std::pair<int, int> rgbRange(QString const& movie)
{
    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), movie,
                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                  QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("gbrp10le"),
                  QStringLiteral("-")});
    if (!decode.waitForFinished(600000) || decode.exitCode() != 0)
        return {-1, -1};
    QByteArray const bytes = decode.readAllStandardOutput();
    int low = 1 << 20, high = -1;
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        int const value = int(std::uint8_t(bytes[i])) | (int(std::uint8_t(bytes[i + 1])) << 8);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    return {low, high};
}

// The last "Export Job frame complete." figure on standard error, -1 when there is none.
double lastProgress(QByteArray const& err)
{
    static QRegularExpression const line(QStringLiteral("Export Job frame complete\\. \\d+ ([0-9.]+)"));
    double last = -1;
    for (auto it = line.globalMatch(QString::fromLocal8Bit(err)); it.hasNext();)
        last = it.next().captured(1).toDouble();
    return last;
}

// A sensor picture of two patches: the left half at the bottom of the range (black), the right half at the
// top (clipped white).
std::vector<uint16_t> patches(k7q::ClipSpec const& spec, unsigned, uint64_t)
{
    std::vector<uint16_t> m(std::size_t(spec.width) * spec.height);
    uint16_t const top = uint16_t((1u << spec.bitDepth) - 1);
    for (uint32_t y = 0; y < spec.height; ++y)
        for (uint32_t x = 0; x < spec.width; ++x)
            m[std::size_t(y) * spec.width + x] = x < spec.width / 2 ? 0 : top;
    return m;
}

QString dnxData(int codec, double rate)
{
    return QStringLiteral("<AVIDDNX><Codec value=\"%1\"/><Framerate value=\"%2\"/></AVIDDNX>")
        .arg(codec)
        .arg(rate);
}

class VoltrunOutputTest : public RendererTest
{
protected:
    QString presetFile(QString const& name) const
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/VOLTrun/Presets/ExportPresets/") +
               name + QStringLiteral(".xml");
    }

    // Saves the preset, named, where the renderer reads preset documents.
    void addPreset(QString const& name, ExportFormatPtr const& format, int restrict = 0, int creation = 0)
    {
        QDir().mkpath(QFileInfo(presetFile(name)).absolutePath());
        auto preset = boost::make_shared<ExportPreset>();
        preset->name = name;
        preset->restrictColorRange = restrict;
        preset->fileCreationMode = creation;
        preset->formats.append(format);
        ExportPresetWriter writer(presetFile(name));
        writer.addPresets({preset});
        ASSERT_TRUE(writer.save());
    }

    static ExportFormatPtr formatOf(int type, QString const& data = QString(), std::uint32_t proRes = 0)
    {
        auto format = boost::make_shared<ExportFormat>();
        format->formatType = ExportFormat::FormatType(type);
        format->proResCodecType = proRes;
        format->exporterData = data;
        return format;
    }

    static QStringList arguments(QString const& preset, QString const& clip, QString const& out, int first,
                                 int last)
    {
        return {QStringLiteral("--exportPreset"),
                preset,
                QStringLiteral("--i"),
                clip,
                QStringLiteral("--outDir"),
                out,
                QStringLiteral("-s"),
                QString::number(first),
                QStringLiteral("-e"),
                QString::number(last)};
    }

    static Ran render(QStringList const& args)
    {
        QProcess run;
        run.start(renderer(), args);
        return finish(run);
    }
};

constexpr std::uint32_t kProResHQ = 0x61706368u; // apch

} // namespace

TEST_F(VoltrunOutputTest, YCbCrMoviesAreAtVideoRangeOnceWhateverTheRestrictedBoxSays)
{
    JobsClipOptions options;
    options.frames = 3;
    options.width = 2048;
    options.height = 1080;
    options.mosaic = patches;
    auto const clip = generatedClip(options);
    struct Case
    {
        char const* name;
        int type;
        int dnx;
        int bits;
    };
    for (Case const& c : {Case{"ProRes 422 HQ", ExportFormat::AppleProRes, 0, 10},
                          Case{"DNxHR HQX", ExportFormat::AvidDNX, 1271, 10},
                          Case{"DNxHR HQ", ExportFormat::AvidDNX, 1272, 8}}) {
        for (int restrict : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (restrict ? " with the box" : " without the box"));
            QString const name = QStringLiteral("Range%1-%2-%3").arg(c.type).arg(c.dnx).arg(restrict);
            addPreset(name, formatOf(c.type, c.dnx ? dnxData(c.dnx, 24) : QString(), c.dnx ? 0 : kProResHQ),
                      restrict);
            QString const out = folder(name);
            Ran const ran = render(arguments(name, clip->path(), out, 0, 2));
            ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
            // Standard output is a script's: the encoders' and the media library's lines go to the log.
            EXPECT_EQ(ran.out, QByteArray());
            // The last frame done is the whole render.
            EXPECT_DOUBLE_EQ(lastProgress(ran.err), 1.0) << ran.err.right(2000).toStdString();
            QStringList const movies = filesBelow(
                out, c.type == ExportFormat::AvidDNX ? QStringLiteral("*_V01.mxf") : QStringLiteral("*.mov"));
            ASSERT_EQ(movies.size(), 1);
            auto const [black, white] = lumaRange(movies.first());
            int const scale = 1 << (c.bits - 8);
            EXPECT_NEAR(black, 16 * scale, scale);
            EXPECT_NEAR(white, 235 * scale, 2 * scale);
        }
    }
}

// A 4:3 clip rendered into a 16:9 preset with the default fit: the clip whole, its frame line and all,
// between black borders at the sides, exactly as it renders alone at the height of the frame with ffmpeg's
// pad around it; at the clip's own height, and scaled up.
TEST_F(VoltrunOutputTest, AClipOfAnotherAspectRendersWholeInsideThePresetsFrame)
{
    JobsClipOptions options;
    options.frames = 2;
    options.width = 480;
    options.height = 360;
    options.mosaic = pellix::test::framedMosaic;
    auto const clip = generatedClip(options);
    struct Case
    {
        QSize frame, alone;
    } const cases[] = {{{640, 360}, {480, 360}}, {{1280, 720}, {960, 720}}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.width()) + "x" + std::to_string(c.frame.height()));
        std::vector<float> samples[2];
        for (int k = 0; k < 2; ++k) {
            QSize const size = k == 0 ? c.frame : c.alone;
            QString const name = QStringLiteral("Fit%1x%2").arg(size.width()).arg(size.height());
            auto format = formatOf(ExportFormat::DPX);
            format->width = size.width();
            format->height = size.height();
            addPreset(name, format);
            QString const out = folder(name);
            Ran const ran = render(arguments(name, clip->path(), out, 0, 0));
            ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
            QStringList const frames = filesBelow(out, QStringLiteral("*.dpx"));
            ASSERT_EQ(frames.size(), 1);
            int const border = (c.frame.width() - c.alone.width()) / 2;
            samples[k] = pellix::test::ffmpegFrameSamples(frames.first(),
                                                          k == 0 ? QString()
                                                                 : QStringLiteral("pad=%1:%2:%3:0:black")
                                                                       .arg(c.frame.width())
                                                                       .arg(c.frame.height())
                                                                       .arg(border));
        }
        ASSERT_EQ(samples[0].size(), std::size_t(c.frame.width() * c.frame.height() * 3));
        pellix::test::SampleDifference const d = pellix::test::sampleDifference(samples[0], samples[1]);
        EXPECT_LE(d.worst, 1.0 / 1023) << "mean " << d.mean;
        // The frame line at the top and the bottom, which a picture cut to the width would have lost.
        auto const at = [&](int x, int y) {
            return samples[0][(std::size_t(y) * std::size_t(c.frame.width()) + std::size_t(x)) * 3 + 1];
        };
        EXPECT_GT(at(c.frame.width() / 2, 3), 0.5f);
        EXPECT_GT(at(c.frame.width() / 2, c.frame.height() - 4), 0.5f);
        EXPECT_LT(at(c.frame.width() / 2, c.frame.height() / 2), 0.1f);
    }
}

// DNx's RGB flavour codes the samples it is given: the box chooses video range (64 to 940) or full range,
// and the MXF's descriptor says which, so that another reader draws 64 as black.
TEST_F(VoltrunOutputTest, Dnx444IsAtTheRangeTheRestrictedBoxChooses)
{
    JobsClipOptions options;
    options.frames = 2;
    options.width = 2048;
    options.height = 1080;
    options.mosaic = patches;
    auto const clip = generatedClip(options);
    struct Case
    {
        int restrict;
        int black;
        int white;
        char const* range;
    };
    for (Case const& c : {Case{0, 0, 1023, "pc"}, Case{1, 64, 940, "tv"}}) {
        SCOPED_TRACE(c.restrict ? "with the box" : "without the box");
        QString const name = QStringLiteral("Dnx444-%1").arg(c.restrict);
        addPreset(name, formatOf(ExportFormat::AvidDNX, dnxData(1270, 24)), c.restrict);
        QString const out = folder(name);
        Ran const ran = render(arguments(name, clip->path(), out, 0, 1));
        ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
        QStringList const media = filesBelow(out, QStringLiteral("*_V01.mxf"));
        ASSERT_EQ(media.size(), 1);
        auto const [black, white] = rgbRange(media.first());
        EXPECT_NEAR(black, c.black, 2);
        EXPECT_NEAR(white, c.white, 2);
        QString const read = tool(QStringLiteral("ffprobe"),
                                  {QStringLiteral("-v"), QStringLiteral("error"),
                                   QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                   QStringLiteral("-show_entries"), QStringLiteral("stream=color_range"),
                                   QStringLiteral("-of"), QStringLiteral("default=nw=1"), media.first()});
        EXPECT_EQ(field(read, QStringLiteral("color_range")), QString::fromLatin1(c.range))
            << read.toStdString();
    }
}

// A clip whose file name holds a newline, a tab and a right-to-left override, as a card renamed on another
// system may: every file written is named without them, a sequence's frames and a DNx export's media alike.
TEST_F(VoltrunOutputTest, ControlCharactersAndDirectionMarksOfAClipsNameStayOutOfEveryFileName)
{
    JobsClipOptions options;
    options.frames = 2;
    options.width = 256; // the DNx codec's smallest picture is 256×120
    options.height = 128;
    auto const clip = generatedClip(options);
    QString const named =
        folder(QStringLiteral("named")) + QString::fromUtf16(u"/A001\nC\t001\u202eKCOLB_001.K7Q");
    ASSERT_TRUE(QFile::copy(clip->path(), named));
    struct Case
    {
        int type;
        QString data;
        char const* pattern;
    };
    for (Case const& c : {Case{ExportFormat::TIFF, QString(), "*.tif"},
                          Case{ExportFormat::AvidDNX, dnxData(1272, 24), "*.mxf"}}) {
        SCOPED_TRACE(c.type);
        QString const name = QStringLiteral("Named%1").arg(c.type);
        addPreset(name, formatOf(c.type, c.data));
        QString const out = folder(QStringLiteral("named-out%1").arg(c.type));
        Ran const ran = render(arguments(name, named, out, 0, 1));
        ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
        QStringList const written = filesBelow(out, QString::fromLatin1(c.pattern));
        ASSERT_FALSE(written.isEmpty());
        for (QString const& file : written) {
            QString const leaf = QFileInfo(file).fileName();
            EXPECT_TRUE(leaf.startsWith(c.type == ExportFormat::TIFF ? QStringLiteral("A001_C_001_KCOLB.")
                                                                     : QStringLiteral("a001_c_001_kcolb_")))
                << leaf.toStdString();
        }
    }
}

TEST_F(VoltrunOutputTest, TwoRendersOfOneClipIntoOneFolderAtOnceEachKeepTheirWholeMovie)
{
    JobsClipOptions options;
    options.frames = 24;
    options.width = 2048;
    options.height = 1080;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("Twice"), formatOf(ExportFormat::AppleProRes, QString(), kProResHQ));
    QString const out = folder(QStringLiteral("twice"));
    QStringList const args = arguments(QStringLiteral("Twice"), clip->path(), out, 0, 23);
    QProcess first, second;
    first.start(renderer(), args);
    second.start(renderer(), args);
    Ran const one = finish(first);
    Ran const two = finish(second);
    QStringList const movies = filesBelow(out, QStringLiteral("*.mov"));
    std::string const said =
        one.err.right(1500).toStdString() + "\n----\n" + two.err.right(1500).toStdString();
    ASSERT_TRUE(one.code == 0 || two.code == 0) << said;
    if (one.code == 0 && two.code == 0) {
        ASSERT_EQ(movies.size(), 2) << said;
    } else {
        // The run that lost the name says which file it could not make.
        QByteArray const lost = one.code == 0 ? two.err : one.err;
        EXPECT_TRUE(lost.contains(QFileInfo(movies.value(0)).fileName().toLocal8Bit())) << said;
        ASSERT_EQ(movies.size(), 1) << said;
    }
    for (QString const& movie : movies) {
        QString const read =
            tool(QStringLiteral("ffprobe"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                  QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                  QStringLiteral("stream=nb_read_frames"), QStringLiteral("-of"),
                  QStringLiteral("default=nw=1"), movie});
        EXPECT_EQ(field(read, QStringLiteral("nb_read_frames")), QStringLiteral("24")) << movie.toStdString();
    }
}

// "Skip existing" on a farm: two renders of one name at once leave one whole movie, and the other render
// says it skipped the name and ends as a render whose output is there.
TEST_F(VoltrunOutputTest, TwoSkipExistingRendersOfOneNameAtOnceLeaveOneWholeMovie)
{
    JobsClipOptions options;
    options.frames = 24;
    options.width = 2048;
    options.height = 1080;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("Skip"), formatOf(ExportFormat::AppleProRes, QString(), kProResHQ), 0, 2);
    QString const out = folder(QStringLiteral("skip"));
    QStringList const args = arguments(QStringLiteral("Skip"), clip->path(), out, 0, 23);
    QProcess first, second;
    first.start(renderer(), args);
    second.start(renderer(), args);
    Ran const one = finish(first);
    Ran const two = finish(second);
    std::string const said =
        one.err.right(1500).toStdString() + "\n----\n" + two.err.right(1500).toStdString();
    EXPECT_EQ(one.code, 0) << said;
    EXPECT_EQ(two.code, 0) << said;
    EXPECT_NE(one.err.contains("Skipping File"), two.err.contains("Skipping File")) << said;
    QStringList const movies = filesBelow(out, QStringLiteral("*.mov"));
    ASSERT_EQ(movies.size(), 1) << said;
    QString const read = tool(QStringLiteral("ffprobe"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                               QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                               QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                               QStringLiteral("-of"), QStringLiteral("default=nw=1"), movies.first()});
    EXPECT_EQ(field(read, QStringLiteral("nb_read_frames")), QStringLiteral("24")) << said;
    // Neither run leaves its part or its claim behind.
    QDirIterator hidden(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList left;
    while (hidden.hasNext())
        if (QFileInfo(hidden.next()).fileName().startsWith(QLatin1Char('.')))
            left << hidden.filePath();
    EXPECT_EQ(left, QStringList()) << said;
}

// A writer without a claim on the name (one whose claim could not be made) holds the movie's part: a
// unique-name render moves on to the next name and never writes into the part it holds.
TEST_F(VoltrunOutputTest, AMoviePartAnotherWriterHoldsIsNeverWrittenOver)
{
    JobsClipOptions options;
    options.frames = 2;
    options.width = 2048;
    options.height = 1080;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("Held"), formatOf(ExportFormat::AppleProRes, QString(), kProResHQ), 0, 0);
    QString const out = folder(QStringLiteral("Held"));
    ASSERT_TRUE(QDir().mkpath(out));
    QString const part = out + QStringLiteral("/.") + clip->base_name() + QStringLiteral(".mov.part");
    int const held = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::write(held, "theirs", 6), 6);
    Ran const ran = render(arguments(QStringLiteral("Held"), clip->path(), out, 0, 1));
    std::string const said = ran.err.right(2000).toStdString();
    EXPECT_EQ(ran.code, 0) << said;
    QFile left(part);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), QByteArray("theirs"));
    ::close(held);
    EXPECT_EQ(filesBelow(out, QStringLiteral("*.mov")),
              QStringList{out + QLatin1Char('/') + clip->base_name() + QStringLiteral("_S000.mov")})
        << said;
}

// "Skip existing" beside a live writer of the name: the render waits for it, then skips the name only when
// that writer's movie is there and renders it when the writer ended without one; a stop while it waits ends
// it aborted. It never says it skipped a movie that is not there, and never writes into the held part.
TEST_F(VoltrunOutputTest, ASkipExistingRenderWaitsForTheLiveWriterOfItsName)
{
    JobsClipOptions options;
    options.frames = 2;
    options.width = 256;
    options.height = 128;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("Skip"), formatOf(ExportFormat::AppleProRes, QString(), kProResHQ), 0, 2);
    enum class Holder
    {
        EndsWithoutMovie,
        PlacesItsMovie,
        RenderStopped
    };
    for (Holder const holder : {Holder::EndsWithoutMovie, Holder::PlacesItsMovie, Holder::RenderStopped}) {
        SCOPED_TRACE(int(holder));
        QString const out = folder(QStringLiteral("skip%1").arg(int(holder)));
        ASSERT_TRUE(QDir().mkpath(out));
        QString const movie = out + QLatin1Char('/') + clip->base_name() + QStringLiteral(".mov");
        QString const part = out + QStringLiteral("/.") + clip->base_name() + QStringLiteral(".mov.part");
        // The other run's part, held as it is written.
        int const held = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(::write(held, "theirs", 6), 6);
        QProcess run;
        run.start(renderer(), arguments(QStringLiteral("Skip"), clip->path(), out, 0, 1));
        ASSERT_TRUE(run.waitForStarted());
        QByteArray error;
        QElapsedTimer waited;
        waited.start();
        while (!error.contains("Waiting for the run writing") && run.state() == QProcess::Running &&
               waited.elapsed() < 120000) {
            run.waitForReadyRead(100);
            error += run.readAllStandardError();
        }
        ASSERT_TRUE(error.contains("Waiting for the run writing " + movie.toLocal8Bit()))
            << error.right(2000).toStdString();
        ASSERT_EQ(run.state(), QProcess::Running) << error.right(2000).toStdString();
        if (holder == Holder::RenderStopped) {
            ::kill(pid_t(run.processId()), SIGTERM);
        } else {
            // The holder lets go as a writer does: its part named the movie, or removed, before the unlock.
            if (holder == Holder::PlacesItsMovie)
                ASSERT_EQ(::rename(QFile::encodeName(part).constData(), QFile::encodeName(movie).constData()),
                          0);
            else
                ASSERT_EQ(::unlink(QFile::encodeName(part).constData()), 0);
        }
        ::close(held);
        Ran ran = finish(run);
        ran.err.prepend(error);
        std::string const said = ran.err.right(2000).toStdString();
        switch (holder) {
        case Holder::EndsWithoutMovie: {
            EXPECT_EQ(ran.code, 0) << said;
            EXPECT_FALSE(ran.err.contains("Skipping File")) << said;
            QString const read =
                tool(QStringLiteral("ffprobe"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                      QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                      QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                      QStringLiteral("-of"), QStringLiteral("default=nw=1"), movie});
            EXPECT_EQ(field(read, QStringLiteral("nb_read_frames")), QStringLiteral("2")) << said;
            break;
        }
        case Holder::PlacesItsMovie: {
            EXPECT_EQ(ran.code, 0) << said;
            EXPECT_TRUE(ran.err.contains("Skipping File: " + movie.toLocal8Bit())) << said;
            QFile kept(movie);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("theirs"));
            break;
        }
        case Holder::RenderStopped: {
            EXPECT_EQ(ran.code, 1) << said;
            EXPECT_TRUE(ran.err.contains("VOLTrun: the render ended Aborted")) << said;
            EXPECT_FALSE(ran.err.contains("Skipping File")) << said;
            QFile kept(part);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("theirs"));
            ASSERT_TRUE(kept.remove());
            break;
        }
        }
        EXPECT_EQ(filesBelow(out, QStringLiteral("*.mov")),
                  holder == Holder::RenderStopped ? QStringList() : QStringList{movie})
            << said;
    }
}

// The same for DNx media, whose live writer holds its locked working folder of the name and whose output is
// the asset's file in the MXF folder: the render waits for the writer, then skips the name only when that
// writer's media are there and renders it when the writer ended without them; a stop while it waits ends it
// aborted and leaves the writer's folder as it is.
TEST_F(VoltrunOutputTest, ASkipExistingDnxRenderWaitsForTheLiveWriterOfItsName)
{
    JobsClipOptions options;
    options.frames = 2;
    options.width = 256;
    options.height = 128;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("SkipMxf"), formatOf(ExportFormat::AvidDNX, dnxData(1272, 24)), 0, 2);
    enum class Holder
    {
        EndsWithoutMedia,
        PlacesItsMedia,
        RenderStopped
    };
    for (Holder const holder : {Holder::EndsWithoutMedia, Holder::PlacesItsMedia, Holder::RenderStopped}) {
        SCOPED_TRACE(int(holder));
        QString const out = folder(QStringLiteral("skip-mxf%1").arg(int(holder)));
        QString const name = clip->base_name().toLower();
        QString const working = out + QLatin1Char('/') + name;
        QString const lock = working + QStringLiteral("/.media-folder-lock");
        QString const media = out + QStringLiteral("/MXF/") + name + QStringLiteral("_V01.mxf");
        // The other run's working folder, locked as its media are written.
        ASSERT_TRUE(QDir().mkpath(working));
        int const held = ::open(QFile::encodeName(lock).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        QProcess run;
        run.start(renderer(), arguments(QStringLiteral("SkipMxf"), clip->path(), out, 0, 1));
        ASSERT_TRUE(run.waitForStarted());
        QByteArray error;
        QElapsedTimer waited;
        waited.start();
        while (!error.contains("Waiting for the run writing") && run.state() == QProcess::Running &&
               waited.elapsed() < 120000) {
            run.waitForReadyRead(100);
            error += run.readAllStandardError();
        }
        ASSERT_TRUE(error.contains("Waiting for the run writing " + working.toLocal8Bit()))
            << error.right(2000).toStdString();
        ASSERT_EQ(run.state(), QProcess::Running) << error.right(2000).toStdString();
        if (holder == Holder::RenderStopped) {
            ::kill(pid_t(run.processId()), SIGTERM);
        } else {
            // The holder lets go as the writer does: its media moved into place, or none, and its folder
            // removed before the unlock.
            if (holder == Holder::PlacesItsMedia) {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(media).absolutePath()));
                QFile theirs(media);
                ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
                ASSERT_EQ(theirs.write("theirs"), 6);
            }
            ASSERT_TRUE(QDir(working).removeRecursively());
        }
        ::close(held);
        Ran ran = finish(run);
        ran.err.prepend(error);
        std::string const said = ran.err.right(2000).toStdString();
        switch (holder) {
        case Holder::EndsWithoutMedia: {
            EXPECT_EQ(ran.code, 0) << said;
            EXPECT_FALSE(ran.err.contains("Skipping File")) << said;
            QString const read =
                tool(QStringLiteral("ffprobe"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                      QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                      QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name,nb_read_frames"),
                      QStringLiteral("-of"), QStringLiteral("default=nw=1"), media});
            EXPECT_EQ(field(read, QStringLiteral("codec_name")), QStringLiteral("dnxhd")) << said;
            EXPECT_EQ(field(read, QStringLiteral("nb_read_frames")), QStringLiteral("2")) << said;
            EXPECT_FALSE(QFileInfo::exists(working)) << said;
            break;
        }
        case Holder::PlacesItsMedia: {
            EXPECT_EQ(ran.code, 0) << said;
            EXPECT_TRUE(ran.err.contains("Skipping File: " + media.toLocal8Bit())) << said;
            QFile kept(media);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("theirs"));
            break;
        }
        case Holder::RenderStopped: {
            EXPECT_EQ(ran.code, 1) << said;
            EXPECT_TRUE(ran.err.contains("VOLTrun: the render ended Aborted")) << said;
            EXPECT_FALSE(ran.err.contains("Skipping File")) << said;
            // The writer's folder is its own: nothing in it is touched.
            EXPECT_EQ(QDir(working).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral(".media-folder-lock")})
                << said;
            break;
        }
        }
        EXPECT_EQ(filesBelow(out, QStringLiteral("*.mxf")),
                  holder == Holder::RenderStopped ? QStringList() : QStringList{media})
            << said;
    }
}

// "Skip existing" looks at DNx media where a finished run leaves them: an earlier run's media in the MXF
// folder are skipped and kept, and the working folder a killed run left is no output, so the name is
// rendered.
TEST_F(VoltrunOutputTest, ASkipExistingDnxRenderSkipsTheMediaThereNotAKilledRunsFolder)
{
    JobsClipOptions options;
    options.frames = 2;
    options.width = 256;
    options.height = 128;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("SkipMxfLeft"), formatOf(ExportFormat::AvidDNX, dnxData(1272, 24)), 0, 2);
    for (bool const earlierMedia : {true, false}) {
        SCOPED_TRACE(earlierMedia);
        QString const out = folder(QStringLiteral("skip-mxf-left%1").arg(int(earlierMedia)));
        QString const name = clip->base_name().toLower();
        QString const media = out + QStringLiteral("/MXF/") + name + QStringLiteral("_V01.mxf");
        QString const left = earlierMedia ? media
                                          : out + QLatin1Char('/') + name + QStringLiteral("/") + name +
                                                QStringLiteral("_V01.mxf");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(left).absolutePath()));
        QFile before(left);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        ASSERT_EQ(before.write("before"), 6);
        before.close();
        if (!earlierMedia) {
            // The killed run's lock file stays, held by no one.
            QFile lock(out + QLatin1Char('/') + name + QStringLiteral("/.media-folder-lock"));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        }
        Ran const ran = render(arguments(QStringLiteral("SkipMxfLeft"), clip->path(), out, 0, 1));
        std::string const said = ran.err.right(2000).toStdString();
        EXPECT_EQ(ran.code, 0) << said;
        EXPECT_FALSE(ran.err.contains("Waiting for the run writing")) << said;
        EXPECT_EQ(filesBelow(out, QStringLiteral("*.mxf")), QStringList{media}) << said;
        if (earlierMedia) {
            EXPECT_TRUE(ran.err.contains("Skipping File: " + media.toLocal8Bit())) << said;
            QFile kept(media);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("before"));
        } else {
            EXPECT_FALSE(ran.err.contains("Skipping File")) << said;
            QString const read =
                tool(QStringLiteral("ffprobe"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                      QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                      QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                      QStringLiteral("-of"), QStringLiteral("default=nw=1"), media});
            EXPECT_EQ(field(read, QStringLiteral("nb_read_frames")), QStringLiteral("2")) << said;
        }
    }
}

// Two skip-existing DNx renders of one name at once: one writes the media, the other waits for it and skips
// them once they are there; neither leaves its working folder or its claim.
TEST_F(VoltrunOutputTest, TwoSkipExistingDnxRendersOfOneNameAtOnceLeaveOneWholeMedia)
{
    JobsClipOptions options;
    options.frames = 24;
    options.width = 512;
    options.height = 256;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("SkipMxfTwice"), formatOf(ExportFormat::AvidDNX, dnxData(1272, 24)), 0, 2);
    QString const out = folder(QStringLiteral("skip-mxf-twice"));
    QStringList const args = arguments(QStringLiteral("SkipMxfTwice"), clip->path(), out, 0, 23);
    QProcess first, second;
    first.start(renderer(), args);
    second.start(renderer(), args);
    Ran const one = finish(first);
    Ran const two = finish(second);
    std::string const said =
        one.err.right(1500).toStdString() + "\n----\n" + two.err.right(1500).toStdString();
    EXPECT_EQ(one.code, 0) << said;
    EXPECT_EQ(two.code, 0) << said;
    EXPECT_NE(one.err.contains("Skipping File"), two.err.contains("Skipping File")) << said;
    QStringList const media = filesBelow(out, QStringLiteral("*.mxf"));
    ASSERT_EQ(media, QStringList{out + QStringLiteral("/MXF/") + clip->base_name().toLower() +
                                 QStringLiteral("_V01.mxf")})
        << said;
    QString const read = tool(QStringLiteral("ffprobe"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                               QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                               QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                               QStringLiteral("-of"), QStringLiteral("default=nw=1"), media.first()});
    EXPECT_EQ(field(read, QStringLiteral("nb_read_frames")), QStringLiteral("24")) << said;
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("AvidExport.ale"), QStringLiteral("MXF")}))
        << said;
}

// A still sequence beside a live writer of its name, whose stop removes the frames it wrote: a skip-existing
// render waits for it, then skips the frames it left and renders those it did not; a stop while waiting ends
// it aborted. It never skips a frame that the other run then takes away.
TEST_F(VoltrunOutputTest, ASkipExistingSequenceWaitsForTheLiveWriterOfItsName)
{
    JobsClipOptions options;
    options.frames = 2;
    options.width = 256;
    options.height = 128;
    auto const clip = generatedClip(options);
    for (auto const& [type, suffix] : {std::pair{ExportFormat::DPX, "dpx"}, {ExportFormat::OpenEXR, "exr"}}) {
        SCOPED_TRACE(suffix);
        QString const ext = QString::fromLatin1(suffix);
        addPreset(QStringLiteral("SeqFirst") + ext, formatOf(type));
        addPreset(QStringLiteral("SkipSeq") + ext, formatOf(type), 0, 2);
        // The frames' names, as a render into an empty folder gives them.
        QString const scratch = folder(QStringLiteral("skip-seq-names-") + ext);
        Ran const first = render(arguments(QStringLiteral("SeqFirst") + ext, clip->path(), scratch, 0, 1));
        ASSERT_EQ(first.code, 0) << first.err.right(2000).toStdString();
        QStringList names;
        for (QString const& frame : filesBelow(scratch, QStringLiteral("*.") + ext))
            names << QFileInfo(frame).fileName();
        ASSERT_EQ(names.size(), 2);
        QRegularExpressionMatch const parts =
            QRegularExpression(QStringLiteral("^(.+)\\.(\\d+)\\.%1$").arg(ext)).match(names.first());
        ASSERT_TRUE(parts.hasMatch()) << names.first().toStdString();
        // The run's claim on the name: the name without a frame number and the range of the frames.
        QString const claim = QStringLiteral("/.%1.%2.%3-%4.claim")
                                  .arg(parts.captured(1), ext)
                                  .arg(parts.captured(2).toLongLong())
                                  .arg(parts.captured(2).toLongLong() + 1);
        enum class Holder
        {
            EndsWithoutFrames,
            PlacesItsFrames,
            RenderStopped
        };
        for (Holder const holder :
             {Holder::EndsWithoutFrames, Holder::PlacesItsFrames, Holder::RenderStopped}) {
            SCOPED_TRACE(int(holder));
            QString const out = folder(QStringLiteral("skip-seq-%1%2").arg(ext).arg(int(holder)));
            ASSERT_TRUE(QDir().mkpath(out));
            QString const frames[2] = {out + QLatin1Char('/') + names[0], out + QLatin1Char('/') + names[1]};
            auto place = [](QString const& path, QByteArray const& bytes) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
            };
            // The other run holds the name and has written its first frame.
            int const held =
                ::open(QFile::encodeName(out + claim).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
            ASSERT_EQ(::write(held, "1\n", 2), 2);
            ASSERT_TRUE(place(frames[0], "theirs0"));
            QProcess run;
            run.start(renderer(), arguments(QStringLiteral("SkipSeq") + ext, clip->path(), out, 0, 1));
            ASSERT_TRUE(run.waitForStarted());
            QByteArray error;
            QElapsedTimer waited;
            waited.start();
            while (!error.contains("Waiting for the run writing") && run.state() == QProcess::Running &&
                   waited.elapsed() < 120000) {
                run.waitForReadyRead(100);
                error += run.readAllStandardError();
            }
            ASSERT_TRUE(error.contains("Waiting for the run writing " + frames[0].toLocal8Bit()))
                << error.right(2000).toStdString();
            ASSERT_EQ(run.state(), QProcess::Running) << error.right(2000).toStdString();
            if (holder == Holder::RenderStopped) {
                ::kill(pid_t(run.processId()), SIGTERM);
            } else {
                // The holder ends as a run does: stopped, its frames removed; or finished, all of them there.
                // Its claim goes before the unlock.
                if (holder == Holder::EndsWithoutFrames)
                    ASSERT_TRUE(QFile::remove(frames[0]));
                else
                    ASSERT_TRUE(place(frames[1], "theirs1"));
                ASSERT_EQ(::unlink(QFile::encodeName(out + claim).constData()), 0);
            }
            ::close(held);
            Ran ran = finish(run);
            ran.err.prepend(error);
            std::string const said = ran.err.right(2000).toStdString();
            auto bytes = [](QString const& path) {
                QFile file(path);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            };
            switch (holder) {
            case Holder::EndsWithoutFrames:
                EXPECT_EQ(ran.code, 0) << said;
                for (QString const& frame : frames) {
                    QString const read =
                        tool(QStringLiteral("ffprobe"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                              QStringLiteral("stream=codec_name,width"), QStringLiteral("-of"),
                              QStringLiteral("default=nw=1"), frame});
                    EXPECT_EQ(field(read, QStringLiteral("codec_name")), ext) << said;
                    EXPECT_EQ(field(read, QStringLiteral("width")), QStringLiteral("256")) << said;
                }
                break;
            case Holder::PlacesItsFrames:
                EXPECT_EQ(ran.code, 0) << said;
                EXPECT_EQ(bytes(frames[0]), QByteArray("theirs0")) << said;
                EXPECT_EQ(bytes(frames[1]), QByteArray("theirs1")) << said;
                break;
            case Holder::RenderStopped:
                EXPECT_EQ(ran.code, 1) << said;
                EXPECT_TRUE(ran.err.contains("VOLTrun: the render ended Aborted")) << said;
                EXPECT_EQ(bytes(frames[0]), QByteArray("theirs0")) << said;
                EXPECT_FALSE(QFileInfo::exists(frames[1])) << said;
                EXPECT_TRUE(QFileInfo::exists(out + claim)) << said;
                break;
            }
            // The render leaves no claim or part of its own.
            QStringList hidden = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
            hidden = hidden.filter(QRegularExpression(QStringLiteral("^\\.")));
            EXPECT_EQ(hidden, holder == Holder::RenderStopped ? QStringList{claim.mid(1)} : QStringList())
                << said;
        }
    }
}

TEST_F(VoltrunOutputTest, At5994EveryFileStatesTheClipsTimeCodeAsItsReadersCountIt)
{
    JobsClipOptions options;
    options.frames = 2;
    options.width = 2048;
    options.height = 1080;
    options.fpsNumerator = 60000;
    options.fpsDenominator = 1001;
    // 01:02:03:18 counted in single frames of 60 a second.
    options.absTimecodeStart = (3600 + 2 * 60 + 3) * 60 + 18;
    auto const clip = generatedClip(options);

    addPreset(QStringLiteral("TcMov"), formatOf(ExportFormat::AppleProRes, QString(), kProResHQ));
    addPreset(QStringLiteral("TcMxf"), formatOf(ExportFormat::AvidDNX, dnxData(1272, 59.94)));
    addPreset(QStringLiteral("TcDpx"), formatOf(ExportFormat::DPX));
    addPreset(QStringLiteral("TcExr"), formatOf(ExportFormat::OpenEXR));
    QString const movies = folder(QStringLiteral("tc-mov"));
    QString const media = folder(QStringLiteral("tc-mxf"));
    QString const frames = folder(QStringLiteral("tc-dpx"));
    QString const exrFrames = folder(QStringLiteral("tc-exr"));
    for (auto const& [preset, out] : {std::pair{QStringLiteral("TcMov"), movies},
                                      {QStringLiteral("TcMxf"), media},
                                      {QStringLiteral("TcDpx"), frames},
                                      {QStringLiteral("TcExr"), exrFrames}}) {
        Ran const ran = render(arguments(preset, clip->path(), out, 0, 1));
        ASSERT_EQ(ran.code, 0) << preset.toStdString() << "\n" << ran.err.right(2000).toStdString();
    }
    auto timecodeOf = [](QString const& file, QString const& entries) {
        return field(tool(QStringLiteral("ffprobe"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                           entries, QStringLiteral("-of"), QStringLiteral("default=nw=1"), file}),
                     QStringLiteral("TAG:timecode"));
    };
    QStringList const mov = filesBelow(movies, QStringLiteral("*.mov"));
    QStringList const mxf = filesBelow(media, QStringLiteral("*_V01.mxf"));
    ASSERT_EQ(mov.size(), 1);
    ASSERT_EQ(mxf.size(), 1);
    EXPECT_EQ(timecodeOf(mov.first(), QStringLiteral("stream_tags=timecode")), QStringLiteral("01:02:03:18"));
    EXPECT_EQ(timecodeOf(mxf.first(), QStringLiteral("format_tags=timecode")), QStringLiteral("01:02:03:18"));

    // DPX counts frame pairs at this rate: both frames say pair 9, the second with the field mark.
    QStringList const dpx = filesBelow(frames, QStringLiteral("*.dpx"));
    ASSERT_EQ(dpx.size(), 2);
    std::uint32_t const expected[2] = {0x01020309u, 0x01020309u | 0x8000u};
    for (int i = 0; i < 2; ++i) {
        QFile file(dpx[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray const header = file.read(1924);
        ASSERT_EQ(header.size(), 1924);
        bool const big = header.startsWith("SDPX");
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b)
            word |= std::uint32_t(std::uint8_t(header[1920 + b])) << (big ? 8 * (3 - b) : 8 * b);
        EXPECT_EQ(word, expected[i]) << dpx[i].toStdString();
    }
    // An outside reader takes the pair and the mark as the frame label.
    QString const read =
        tool(QStringLiteral("oiiotool"), {QStringLiteral("--info"), QStringLiteral("-v"), dpx[1]});
    EXPECT_TRUE(read.contains(QStringLiteral("01:02:03:09"))) << read.toStdString();

    // OpenEXR marks the pair's second frame too: the field/phase bit (15) of its time code's packed word.
    QStringList const exr = filesBelow(exrFrames, QStringLiteral("*.exr"));
    ASSERT_EQ(exr.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QFile file(exr[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray const bytes = file.read(65536);
        QByteArray const attribute("timeCode\0timecode\0", 18);
        int const at = bytes.indexOf(attribute);
        ASSERT_GE(at, 0) << exr[i].toStdString();
        // The name, the type, a 4-byte size, then the time and flags, little-endian.
        int const word = at + attribute.size() + 4;
        ASSERT_LE(word + 4, bytes.size());
        std::uint32_t packed = 0;
        for (int b = 0; b < 4; ++b)
            packed |= std::uint32_t(std::uint8_t(bytes[word + b])) << (8 * b);
        EXPECT_EQ(packed & 0x7FFFu, 0x0309u) << exr[i].toStdString();
        EXPECT_EQ((packed >> 15) & 1u, std::uint32_t(i)) << exr[i].toStdString();
    }

    // The list beside the media counts frame pairs as a log's time codes are shown, the first frame of a pair
    // with dots and the second with colons: the clip's first frame, and its Start, is the first of pair 9.
    QStringList const ale = filesBelow(media, QStringLiteral("*.ale"));
    ASSERT_FALSE(ale.isEmpty());
    for (QString const& list : ale) {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString const text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("\t01.02.03.09\t01.02.03.09\t"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("01:02:03:18"))) << text.toStdString();
    }
}

TEST_F(VoltrunOutputTest, ColourTagsSayTheSpaceThePixelsWereRenderedInto)
{
    JobsClipOptions options;
    options.frames = 1;
    options.width = 2048;
    options.height = 1080;
    auto const clip = generatedClip(options);
    struct Case
    {
        char const* name;
        int type;
        int space;
        int gamma;
        char const* expected; // ffprobe's stream fields, or a pattern of exrheader's chromaticities
    };
    Case const cases[] = {
        {"DNx Rec.2020 PQ", ExportFormat::AvidDNX, 106, 1004,
         "color_primaries=bt2020 color_transfer=smpte2084 color_space=bt709"},
        {"DNx Rec.2020 HLG", ExportFormat::AvidDNX, 106, 1008,
         "color_primaries=bt2020 color_transfer=arib-std-b67 color_space=bt709"},
        {"ProRes P3-D65", ExportFormat::AppleProRes, 1005, 1005,
         "color_primaries=smpte432 color_space=bt709 color_transfer=bt709"},
        {"EXR Rec.2020", ExportFormat::OpenEXR, 106, 1004,
         "red\\s+\\(0.708 0.292\\).*white\\s+\\(0.3127 0.329\\)"},
        {"EXR P3-D65", ExportFormat::OpenEXR, 1005, 1005,
         "red\\s+\\(0.68 0.32\\).*white\\s+\\(0.3127 0.329\\)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const name = QStringLiteral("Colour%1-%2-%3").arg(c.type).arg(c.space).arg(c.gamma);
        auto format = formatOf(c.type, c.type == ExportFormat::AvidDNX ? dnxData(1271, 24) : QString(),
                               c.type == ExportFormat::AppleProRes ? kProResHQ : 0);
        format->outputTransform.setColorSpace(c.space);
        format->outputTransform.setGamma(c.gamma);
        addPreset(name, format);
        QString const out = folder(name);
        Ran const ran = render(arguments(name, clip->path(), out, 0, 0));
        ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
        // One frame: its figure is the whole render.
        EXPECT_DOUBLE_EQ(lastProgress(ran.err), 1.0) << ran.err.right(2000).toStdString();
        if (c.type == ExportFormat::OpenEXR) {
            QStringList const images = filesBelow(out, QStringLiteral("*.exr"));
            ASSERT_EQ(images.size(), 1);
            QString const header = tool(QStringLiteral("exrheader"), {images.first()});
            QRegularExpression const chromaticities(QLatin1String(c.expected),
                                                    QRegularExpression::DotMatchesEverythingOption);
            EXPECT_TRUE(header.contains(chromaticities)) << header.toStdString();
            continue;
        }
        QStringList const movies = filesBelow(
            out, c.type == ExportFormat::AvidDNX ? QStringLiteral("*_V01.mxf") : QStringLiteral("*.mov"));
        ASSERT_EQ(movies.size(), 1);
        QString const read =
            tool(QStringLiteral("ffprobe"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                  QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                  QStringLiteral("stream=color_primaries,color_transfer,color_space"), QStringLiteral("-of"),
                  QStringLiteral("default=nw=1"), movies.first()});
        for (QString const& want : QString::fromLatin1(c.expected).split(QLatin1Char(' ')))
            EXPECT_EQ(field(read, want.section(QLatin1Char('='), 0, 0)), want.section(QLatin1Char('='), 1))
                << read.toStdString();
    }
}

TEST_F(VoltrunOutputTest, APresetWhoseFormatWritesNothingFailsSayingSoAndMakesNoFolder)
{
    auto const clip = generatedClip();
    struct Case
    {
        char const* name;
        bool stored;
        char const* format; // the Format value in the document, null: as the preset writer saves None
        char const* said;
    };
    Case const cases[] = {
        {"NoneSaved", true, nullptr,
         "the export preset \"NoneSaved\" names no format to write: its Format is None"},
        {"MinusOne", true, "-1",
         "the export preset \"MinusOne\" names no format to write: its Format is None"},
        {"AWord", true, "DPX",
         "the export preset \"AWord\" names no format to write: its Format is None (or no number)"},
        {"NoSuchNumber", true, "999",
         "the export preset \"NoSuchNumber\" has the Format 999, which is no export format"},
        {"NotThere", false, nullptr, "no export preset is named \"NotThere\""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const name = QString::fromLatin1(c.name);
        if (c.stored)
            addPreset(name, formatOf(ExportFormat::None));
        if (c.format) {
            QFile file(presetFile(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QByteArray text = file.readAll();
            file.close();
            ASSERT_TRUE(text.contains("<Format Value=\"4294967295\"/>"));
            text.replace("<Format Value=\"4294967295\"/>",
                         "<Format Value=\"" + QByteArray(c.format) + "\"/>");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        }
        // A folder the run would make: a run that fails on its preset leaves none.
        QString const out = QString::fromStdString(home.path()) + QStringLiteral("/never-") + name;
        Ran const ran = render(arguments(name, clip->path(), out, 0, 1));
        EXPECT_NE(ran.code, 0);
        EXPECT_NE(ran.code, -1);
        EXPECT_TRUE(ran.err.contains(QByteArray("VOLTrun: ") + c.said)) << ran.err.right(2000).toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// A preset the renderer cannot use is named with its file and its fault, a size no frame can have is refused
// and one the preset leaves to the clip is said; a run refused at any of these, or at its format, leaves no
// folder of the chain it would have made.
TEST_F(VoltrunOutputTest, APresetItCannotUseIsNamedWithItsFileAndFault)
{
    auto const clip = generatedClip();
    struct Case
    {
        char const* name;
        int format;
        // The text of the saved document replaced, and what it becomes; the cut keeps the first 1500 bytes.
        char const* from;
        char const* to;
        bool cut;
        int code;
        char const* said;
    };
    Case const cases[] = {
        {"Wordy", ExportFormat::DPX, "<Width Value=\"0\"/>", "<Width Value=\"abc\"/>", false, 4,
         "the export preset \"Wordy\" cannot be used: %1 (its <Width Value=\"abc\"> does not convert)"},
        {"Huge", ExportFormat::DPX, "<Height Value=\"0\"/>", "<Height Value=\"1e308\"/>", false, 4,
         "the export preset \"Huge\" cannot be used: %1 (its <Height Value=\"1e308\"> does not convert)"},
        {"Cut", ExportFormat::DPX, nullptr, nullptr, true, 4,
         "the export preset \"Cut\" cannot be used: %1 (it is not well-formed XML (line "},
        {"Negative", ExportFormat::DPX, "<Width Value=\"0\"/>", "<Width Value=\"-1920\"/>", false, 4,
         "the export preset \"Negative\" gives the size -1920x0, which no frame can have"},
        // A value edited past what its field can hold would not be honoured as written.
        {"Files", ExportFormat::DPX, "<FileCreationMode Value=\"0\"/>", "<FileCreationMode Value=\"9999\"/>",
         false, 4,
         "the export preset \"Files\" cannot be used: its FileCreationMode is 9999, which is none of 0 to 2"},
        {"Renumbered", ExportFormat::DPX, "<RenumberOffset Value=\"0\"/>",
         "<RenumberOffset Value=\"-2147483648\"/>", false, 4,
         "the export preset \"Renumbered\" cannot be used: its RenumberOffset is -2147483648, which is none "
         "of -3 "
         "to 2147483647"},
        {"Scaled", ExportFormat::DPX, "<SoftwareZoomFilterType Value=\"6\"/>",
         "<SoftwareZoomFilterType Value=\"9999\"/>", false, 4,
         "the export preset \"Scaled\" cannot be used: its SoftwareZoomFilterType is 9999, which is none of "
         "0 to 11"},
        {"Fitted", ExportFormat::DPX, "<FitStyle Value=\"0\"/>", "<FitStyle Value=\"99\"/>", false, 4,
         "the export preset \"Fitted\" cannot be used: its format 1's FitStyle is 99, which is none of 0 to "
         "15"},
        {"Refused10", ExportFormat::Quicktime, nullptr, nullptr, false, 1,
         "the render ended Finished with Error: QuickTime export is not available on this system"},
        {"Refused11", ExportFormat::QuicktimeWrapper, nullptr, nullptr, false, 1,
         "the render ended Error: the renderer does not write the format QT Wrappers"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const name = QString::fromLatin1(c.name);
        addPreset(name, formatOf(c.format));
        QFile file(presetFile(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        if (c.from) {
            ASSERT_TRUE(text.contains(c.from));
            text.replace(c.from, c.to);
        }
        if (c.cut)
            text.truncate(1500);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        QString const top = QString::fromStdString(home.path()) + QStringLiteral("/never-") + name;
        Ran const ran = render(arguments(name, clip->path(), top + QStringLiteral("/day/reel"), 0, 1));
        std::string const said = ran.err.right(2000).toStdString();
        EXPECT_EQ(ran.code, c.code) << said;
        EXPECT_TRUE(ran.err.contains(
            (QStringLiteral("VOLTrun: ") + QString::fromLatin1(c.said).arg(presetFile(name))).toLocal8Bit()))
            << said;
        EXPECT_FALSE(ran.err.contains("no export preset is named")) << said;
        EXPECT_FALSE(QFileInfo::exists(top)) << said;
    }

    // A size of 0 leaves the size to the clip, which the run says; its frames have that size.
    addPreset(QStringLiteral("NoSize"), formatOf(ExportFormat::DPX));
    QString const out = folder(QStringLiteral("nosize"));
    Ran const ran = render(arguments(QStringLiteral("NoSize"), clip->path(), out, 0, 0));
    std::string const said = ran.err.right(2000).toStdString();
    ASSERT_EQ(ran.code, 0) << said;
    QSize const size = clip->source_size();
    EXPECT_TRUE(
        ran.err.contains(QStringLiteral("VOLTrun: the export preset \"NoSize\" gives no size of its own "
                                        "(Width 0, Height 0): the frames take the clip's size, %1x%2")
                             .arg(size.width())
                             .arg(size.height())
                             .toLocal8Bit()))
        << said;
    QStringList const frames = filesBelow(out, QStringLiteral("*.dpx"));
    ASSERT_EQ(frames.size(), 1) << said;
    QString const read = tool(QStringLiteral("ffprobe"),
                              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                               QStringLiteral("stream=width,height"), QStringLiteral("-of"),
                               QStringLiteral("default=nw=1"), frames.first()});
    EXPECT_EQ(field(read, QStringLiteral("width")), QString::number(size.width())) << read.toStdString();
    EXPECT_EQ(field(read, QStringLiteral("height")), QString::number(size.height())) << read.toStdString();
}

// DNx media run at the clip's own rate, whole or over 1001, HR and HD alike, with their sound as long as the
// picture; a preset asking another rate is told so, and a rate the media cannot carry is refused before a
// frame is written.
TEST_F(VoltrunOutputTest, DnxMediaRunAtTheClipsOwnRateWithTheSoundInStep)
{
    struct Case
    {
        char const* preset;
        std::uint32_t numerator, denominator;
        int width, height, codec;
        double asked;
        char const* mediaRate; // as ffprobe reads it; empty: refused
        QByteArray said;       // on standard error; empty: no note
    };
    std::vector<Case> const cases = {
        {"Pal", 24, 1, 2048, 1080, 1272, 25, "24/1",
         "asks for 25 frames per second, which is not honoured: the media take the clip's 24"},
        {"High", 48, 1, 2048, 1080, 1272, 48, "48/1", ""},
        {"High NTSC", 48000, 1001, 2048, 1080, 1272, 47.952, "48000/1001", ""},
        {"High HD", 48, 1, 1920, 1080, 1272, 48, "48/1", ""},
        {"Slow", 20, 1, 2048, 1080, 1272, 20, "",
         "Avid media cannot be written at 20 frames per second: the MXF media carry 23.976"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.preset);
        JobsClipOptions options;
        options.frames = 6;
        options.width = c.width;
        options.height = c.height;
        options.audio = true;
        options.fpsNumerator = c.numerator;
        options.fpsDenominator = c.denominator;
        auto const clip = generatedClip(options);
        auto format = formatOf(ExportFormat::AvidDNX, dnxData(c.codec, c.asked));
        format->trackAudioMask = 1;
        addPreset(QLatin1String(c.preset), format);
        QString const out = folder(QLatin1String(c.preset));
        Ran const ran = render(arguments(QLatin1String(c.preset), clip->path(), out, 0, 5));
        std::string const said = ran.err.right(2000).toStdString();
        bool const refused = *c.mediaRate == '\0';
        if (!c.said.isEmpty())
            EXPECT_TRUE(ran.err.contains(c.said)) << said;
        else
            EXPECT_FALSE(ran.err.contains("not honoured")) << said;
        if (refused) {
            EXPECT_EQ(ran.code, 1) << said;
            EXPECT_TRUE(filesBelow(out, QStringLiteral("*.mxf")).isEmpty()) << said;
            continue;
        }
        ASSERT_EQ(ran.code, 0) << said;
        QStringList const picture = filesBelow(out, QStringLiteral("*_V01.mxf"));
        QStringList const sound = filesBelow(out, QStringLiteral("*_A01.mxf"));
        ASSERT_EQ(picture.size(), 1) << said;
        ASSERT_EQ(sound.size(), 1) << said;
        auto probe = [&](QString const& file, char const* stream, char const* entries) {
            return tool(QStringLiteral("ffprobe"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                         QLatin1String(stream), QStringLiteral("-show_entries"), QLatin1String(entries),
                         QStringLiteral("-of"), QStringLiteral("default=nw=1"), file});
        };
        QString const video = probe(picture.first(), "v:0", "stream=r_frame_rate,duration_ts");
        EXPECT_EQ(field(video, QStringLiteral("r_frame_rate")), QLatin1String(c.mediaRate));
        EXPECT_EQ(field(video, QStringLiteral("duration_ts")), QStringLiteral("6"));
        // Six frames at the clip's rate, in samples at 48 kHz.
        QString const audio = probe(sound.first(), "a:0", "stream=sample_rate,duration_ts");
        EXPECT_EQ(field(audio, QStringLiteral("sample_rate")), QStringLiteral("48000"));
        EXPECT_EQ(field(audio, QStringLiteral("duration_ts")),
                  QString::number(6 * 48000 * std::uint64_t(c.denominator) / c.numerator));
    }
}

TEST_F(VoltrunOutputTest, APresetsBurnInIsBurnedInAsTheWindowBurnsIt)
{
    JobsClipOptions options;
    options.frames = 1;
    options.width = 256;
    options.height = 128;
    auto const clip = generatedClip(options);
    auto plain = formatOf(ExportFormat::TIFF);
    auto burned = formatOf(ExportFormat::TIFF);
    // An opaque black band over the lower part of the frame.
    burned->burnInEnabled = true;
    burned->burnInHeight = 30.0f;
    burned->burnInLocation = 0.0f;
    burned->boxColor = QColor(0, 0, 0, 255);
    burned->textColor = QColor(255, 255, 255, 255);
    burned->lowerLeftPattern = QStringLiteral("SHOT");
    addPreset(QStringLiteral("Plain"), plain);
    addPreset(QStringLiteral("Burned"), burned);
    QStringList digests;
    for (QString const& name : {QStringLiteral("Plain"), QStringLiteral("Burned")}) {
        QString const out = folder(name);
        Ran const ran = render(arguments(name, clip->path(), out, 0, 0));
        ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
        QStringList const frames = filesBelow(out, QStringLiteral("*.tif*"));
        ASSERT_EQ(frames.size(), 1);
        digests << tool(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), frames.first(),
                         QStringLiteral("-f"), QStringLiteral("md5"), QStringLiteral("-")})
                       .trimmed();
    }
    ASSERT_TRUE(digests[0].startsWith(QLatin1String("MD5="))) << digests[0].toStdString();
    EXPECT_NE(digests[0], digests[1]) << "the burn-in is left out";
}

// One clip name on two cards, rendered one after the other into one folder as DNx media: in the unique mode
// each clip keeps media of its own and the ALE row of each names its media; an overwrite replaces the
// media of the name and says so; an "AvidExport.ale" that is not ours gets no row, and the render says so.
TEST_F(VoltrunOutputTest, TwoDnxRendersOfOneClipNameFromTwoCardsKeepBothMedia)
{
    auto const card = [this](std::int64_t hour) {
        JobsClipOptions options;
        options.frames = 2;
        options.width = 256;
        options.height = 128;
        options.clip = 7;
        options.fpsNumerator = 24;
        options.absTimecodeStart = hour * 3600 * 24;
        return generatedClip(options);
    };
    auto const first = card(1), second = card(2);
    ASSERT_EQ(first->base_name(), second->base_name());
    addPreset(QStringLiteral("UniqueMxf"), formatOf(ExportFormat::AvidDNX, dnxData(1272, 24)), 0, 0);
    addPreset(QStringLiteral("OverwriteMxf"), formatOf(ExportFormat::AvidDNX, dnxData(1272, 24)), 0, 1);
    QString const out = folder(QStringLiteral("one-name-two-cards"));
    QString const name = first->base_name().toLower();
    QString const mxf = out + QStringLiteral("/MXF/");
    auto const timecode = [](QString const& media) {
        return field(tool(QStringLiteral("ffprobe"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                           QStringLiteral("format_tags=timecode"), QStringLiteral("-of"),
                           QStringLiteral("default=nw=1"), media}),
                     QStringLiteral("TAG:timecode"));
    };

    for (auto const& clip : {first, second}) {
        Ran const ran = render(arguments(QStringLiteral("UniqueMxf"), clip->path(), out, 0, 1));
        EXPECT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
    }
    EXPECT_EQ(
        filesBelow(out, QStringLiteral("*.mxf")),
        (QStringList{mxf + name + QStringLiteral("_S000_V01.mxf"), mxf + name + QStringLiteral("_V01.mxf")}));
    EXPECT_EQ(timecode(mxf + name + QStringLiteral("_V01.mxf")), QStringLiteral("01:00:00:00"));
    EXPECT_EQ(timecode(mxf + name + QStringLiteral("_S000_V01.mxf")), QStringLiteral("02:00:00:00"));
    QFile ale(out + QStringLiteral("/AvidExport.ale"));
    ASSERT_TRUE(ale.open(QIODevice::ReadOnly));
    QStringList const rows = QString::fromLatin1(ale.readAll())
                                 .section(QStringLiteral("\nData\n"), 1)
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ale.close();
    ASSERT_EQ(rows.size(), 2);
    QString const reel = rows[0].section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(reel.toLower(), name);
    EXPECT_EQ(rows[1].section(QLatin1Char('\t'), 0, 0), reel + QStringLiteral("_S000"))
        << "the second clip's row names its own media";

    Ran const replaced = render(arguments(QStringLiteral("OverwriteMxf"), second->path(), out, 0, 1));
    EXPECT_EQ(replaced.code, 0) << replaced.err.right(2000).toStdString();
    EXPECT_TRUE(replaced.err.contains(QStringLiteral("Replaced %1: the new media have its name")
                                          .arg(mxf + name + "_V01.mxf")
                                          .toLocal8Bit()))
        << replaced.err.right(2000).toStdString();
    EXPECT_EQ(timecode(mxf + name + QStringLiteral("_V01.mxf")), QStringLiteral("02:00:00:00"));

    QString const foreign = folder(QStringLiteral("foreign-ale"));
    QFile notes(foreign + QStringLiteral("/AvidExport.ale"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("my notes\n");
    notes.close();
    Ran const refused = render(arguments(QStringLiteral("UniqueMxf"), first->path(), foreign, 0, 1));
    EXPECT_NE(refused.code, 0) << refused.err.right(2000).toStdString();
    EXPECT_TRUE(refused.err.contains(notes.fileName().toLocal8Bit()))
        << refused.err.right(2000).toStdString();
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("my notes\n"));
    EXPECT_TRUE(QFileInfo::exists(foreign + QStringLiteral("/MXF/") + name + QStringLiteral("_V01.mxf")));
}

// A still sequence with one frame of another size, made by ffmpeg: white with a black middle, at twice the
// sequence's size. The movie's frame is that whole picture fitted into the sequence's size, as the viewer
// shows it: its white edge is there, not a middle cut out of it.
TEST_F(VoltrunOutputTest, AStillSequencesFrameOfAnotherSizeIsFittedInTheMovie)
{
    QString const plates = folder(QStringLiteral("odd-plates"));
    int const w = 64, h = 36;
    for (int frame : {1001, 1003})
        pellix::test::writeStill(QStringLiteral("%1/plate.%2.tif").arg(plates).arg(frame).toStdString(), w, h,
                                 frame);
    ASSERT_TRUE(pellix::test::writeFramedStillWithFfmpeg(
        (plates + QStringLiteral("/plate.1002.tif")).toStdString(), 2 * w, 2 * h));
    addPreset(QStringLiteral("OddPlates"), formatOf(ExportFormat::AppleProRes, QString(), kProResHQ));
    QString const out = folder(QStringLiteral("odd-plates-out"));
    Ran const ran =
        render(arguments(QStringLiteral("OddPlates"), plates + QStringLiteral("/plate.1001.tif"), out, 0, 2));
    ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
    QStringList const movies = filesBelow(out, QStringLiteral("*.mov"));
    ASSERT_EQ(movies.size(), 1);
    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), movies.first(),
                  QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,1)"), QStringLiteral("-frames:v"),
                  QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("-")});
    ASSERT_TRUE(decode.waitForFinished(600000));
    QByteArray const luma = decode.readAllStandardOutput();
    ASSERT_EQ(luma.size(), w * h) << "the movie is at the sequence's size";
    auto const at = [&luma, w](int x, int y) { return int(std::uint8_t(luma[y * w + x])); };
    for (auto const& [x, y] :
         {std::pair{1, 1}, std::pair{w - 2, 1}, std::pair{1, h - 2}, std::pair{w - 2, h - 2}})
        EXPECT_GT(at(x, y), 180) << "the white edge at " << x << "," << y;
    EXPECT_LT(at(w / 2, h / 2), 40) << "the black middle";
}

// An overwrite render whose movie name is a link to a file elsewhere: the movie takes the link's place and
// the file it led to is left as it was.
TEST_F(VoltrunOutputTest, AnOverwriteRenderReplacesALinkOfTheMoviesName)
{
    JobsClipOptions options;
    options.frames = 2;
    options.width = 256;
    options.height = 128;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("OverwriteMov"), formatOf(ExportFormat::AppleProRes, QString(), kProResHQ), 0,
              1);
    QString const out = folder(QStringLiteral("overwrite-link"));
    QString const kept = folder(QStringLiteral("elsewhere")) + QStringLiteral("/kept.bin");
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie");
    file.close();
    QString const movie = out + QLatin1Char('/') + clip->base_name() + QStringLiteral(".mov");
    ASSERT_TRUE(QFile::link(kept, movie));
    Ran const ran = render(arguments(QStringLiteral("OverwriteMov"), clip->path(), out, 0, 1));
    ASSERT_EQ(ran.code, 0) << ran.err.right(2000).toStdString();
    EXPECT_EQ(filesBelow(out, QStringLiteral("*.mov")), QStringList{movie});
    EXPECT_FALSE(QFileInfo(movie).isSymLink());
    EXPECT_EQ(field(tool(QStringLiteral("ffprobe"),
                         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                          QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                          QStringLiteral("stream=codec_name"), QStringLiteral("-of"),
                          QStringLiteral("default=nw=1"), movie}),
                    QStringLiteral("codec_name")),
              QStringLiteral("prores"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a movie"));
}
