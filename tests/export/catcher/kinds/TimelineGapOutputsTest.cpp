// A timeline with empty frames before its first slug and between its slugs, exported through the window's
// timeline road to every still and movie output it offers: each gap frame is black at the output's own
// encoding, each slug frame its picture, one file or movie frame for every timeline frame, and an OpenEXR
// gap frame states the channels and colour space of its neighbours. Files are read back with oiiotool,
// exrheader and ffmpeg.
#include "RendererTestSupport.h"

#include "clip/ClipFactory.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/jobs/ExportTimelineJobDescriptionConcrete.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include "support/ToolOutput.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

#include <array>
#include <cstring>
#include <vector>

using namespace renderertest;

// Named apart: the suites of this folder build in one unit.
namespace timelinegaps {

constexpr int kDeadlineMs = 600000;
// The smallest size every movie codec offered takes.
constexpr int kWidth = 256;
constexpr int kHeight = 128;
using Rgb = std::array<double, 3>;

using pellix::test::toolOutput;

QByteArray toolBytes(QString const& program, QStringList const& args)
{
    QProcess tool;
    tool.start(program, args);
    if (!tool.waitForFinished(kDeadlineMs))
        return {};
    return tool.readAllStandardOutput();
}

// A still's mean per channel as oiiotool measures it, in the file's own values (0 to 1 for integers).
Rgb stillMeans(QString const& path)
{
    QString const said = toolOutput(QStringLiteral("oiiotool"), {path, QStringLiteral("--printstats")});
    QRegularExpressionMatch const m =
        QRegularExpression(QStringLiteral("Stats Avg: (\\S+) (\\S+) (\\S+)")).match(said);
    if (!m.hasMatch())
        return {-1, -1, -1};
    return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()};
}

// Each frame's mean per channel of a movie as FFmpeg decodes it to 16-bit RGB, on 0 to 1.
std::vector<Rgb> movieMeans(QString const& path, int width, int height)
{
    QByteArray const pixels =
        toolBytes(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                   QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                   QStringLiteral("rgb48le"), QStringLiteral("-")});
    std::size_t const frameBytes = std::size_t(width) * std::size_t(height) * 6;
    std::vector<Rgb> frames;
    for (std::size_t at = 0; at + frameBytes <= std::size_t(pixels.size()); at += frameBytes) {
        Rgb sum{0, 0, 0};
        for (std::size_t p = 0; p < frameBytes / 6; ++p)
            for (std::size_t c = 0; c < 3; ++c) {
                std::uint16_t v = 0;
                std::memcpy(&v, pixels.constData() + at + p * 6 + c * 2, 2);
                sum[c] += v / 65535.0;
            }
        for (double& s : sum)
            s /= double(frameBytes / 6);
        frames.push_back(sum);
    }
    return frames;
}

// The header lines of an OpenEXR file that say what its pixels are: channels and colour space.
QString exrPixelHeader(QString const& path)
{
    QStringList kept;
    bool keeping = false; // the indented lines that follow a kept one are its value
    for (QString const& line : toolOutput(QStringLiteral("exrheader"), {path}).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("    "))) {
            if (keeping)
                kept << line;
            continue;
        }
        keeping = false;
        for (char const* name : {"channels ", "chromaticities ", "adoptedNeutral ", "acesImageContainerFlag ",
                                 "multiView ", "dataWindow "})
            keeping = keeping || line.startsWith(QLatin1String(name));
        if (keeping)
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

QStringList filesBelow(QString const& folder, QString const& pattern)
{
    QStringList files;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// A frame of one colour as a compositing package writes its plates.
void writePlate(QString const& path, Rgb const& rgb)
{
    int code = -1;
    QString const said =
        toolOutput(QStringLiteral("oiiotool"),
                   {QStringLiteral("--pattern"),
                    QStringLiteral("constant:color=%1,%2,%3").arg(rgb[0]).arg(rgb[1]).arg(rgb[2]),
                    QStringLiteral("64x32"), QStringLiteral("3"), QStringLiteral("-d"),
                    QStringLiteral("uint10"), QStringLiteral("-o"), path},
                   &code);
    ASSERT_EQ(code, 0) << said.toStdString();
}

Rgb const kFirst{0.8, 0.5, 0.3};
Rgb const kSecond{0.3, 0.6, 0.9};

// What each timeline frame shows: 0 a gap, 1 the first slug, 2 the second.
// Gap 0-1, first slug 2-3, gap 4-5, second slug 6-7.
std::vector<int> const kShown{0, 0, 1, 1, 0, 0, 2, 2};

struct Output
{
    char const* name;
    int kind;
    char const* exporterData;
    int pixelType; // -1: the kind's own
    char const* pattern;
    bool movie;
    double black; // the code value of black on 0 to 1
};

class TimelineGapOutputsTest : public RendererTest
{
protected:
    TimelineGapOutputsTest() { pellix::test::startSharedTimelineContext(); }

    // A two-frame DPX sequence of the colour: the clip the window opens of its first frame.
    boost::shared_ptr<TOVA::Clip> plateClip(QString const& name, Rgb const& colour)
    {
        QString const where = folder(name);
        for (int i = 1; i <= 2; ++i)
            writePlate(where + QStringLiteral("/%1_%2.dpx").arg(name).arg(i, 4, 10, QLatin1Char('0')),
                       colour);
        auto clip = ClipFactory::clip(where + QStringLiteral("/%1_0001.dpx").arg(name), 0);
        EXPECT_TRUE(clip && clip->is_loaded()) << name.toStdString();
        if (clip)
            clip->setInAndOut(0, 1);
        return clip;
    }

    // The two clips laid out as dropped from the bin, then each slug moved to its start.
    static boost::shared_ptr<TIMELINE::TimeLine_Core>
    gappedTimeline(QList<boost::shared_ptr<TOVA::Clip>> const& clips, std::vector<long> const& starts)
    {
        auto timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clips, true);
        for (TIMELINE::TrackPtr const& track : timeline->getTracks()) {
            TIMELINE::SlugList const slugs = track->getSlugs();
            for (int k = slugs.size() - 1; k >= 0; --k)
                if (std::size_t(k) < starts.size())
                    slugs[k]->SetOffset(starts[std::size_t(k)]);
        }
        return timeline;
    }

    // The timeline exported as the window's timeline export hands it to the job catcher: the job's status
    // and text.
    std::pair<BatchJob::JobStatus, QString>
    exportTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, Output const& output,
                   QString const& out)
    {
        ExportPresetPtr const p = presetOf(output.kind, 1, out);
        ExportFormat& format = *p->formats.first();
        format.width = kWidth;
        format.height = kHeight;
        format.exporterData = QString::fromLatin1(output.exporterData);
        if (output.pixelType >= 0)
            format.pixelType = unsigned(output.pixelType);
        auto description = boost::make_shared<ExportTimelineJobDescriptionConcrete>(p, timeline);
        auto name = boost::make_shared<ExportJobDescription::Filename>();
        name->name = QStringLiteral("gaps");
        name->folder = out + QLatin1Char('/');
        description->setFilename(name);
        ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
        std::vector<BatchJobPtr> made;
        QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                         [&made](BatchJobPtr job) { made.push_back(job); });
        catcher.exportJobs(description);
        if (made.size() != 1)
            return {BatchJob::JobStatus(-1), QStringLiteral("%1 jobs made").arg(made.size())};
        runJob(*made.front());
        return {made.front()->getStatus(), made.front()->getDescription()};
    }
};

TEST_F(TimelineGapOutputsTest, EveryOutputRendersAGapBlackInItsOwnEncodingAndEachSlugItsPicture)
{
    std::vector<Output> const outputs{
        {"DPX 10-bit", ExportFormat::DPX, "<DPXS><BitDepth value=\"10\"/></DPXS>", -1, "*.dpx", false, 0.0},
        {"DPX 16-bit", ExportFormat::DPX, "<DPXS><BitDepth value=\"16\"/></DPXS>", -1, "*.dpx", false, 0.0},
        {"TIFF 8-bit", ExportFormat::TIFF, "<TIFF><BitDepth value=\"8\"/></TIFF>", -1, "*.tif*", false, 0.0},
        {"TIFF 16-bit", ExportFormat::TIFF, "<TIFF><BitDepth value=\"16\"/></TIFF>", -1, "*.tif*", false,
         0.0},
        {"OpenEXR half", ExportFormat::OpenEXR, "", -1, "*.exr", false, 0.0},
        {"OpenEXR ACES", ExportFormat::OpenEXR, "<OEXR><ACES value=\"1\"/></OEXR>", -1, "*.exr", false, 0.0},
        {"JPEG", ExportFormat::JPEG, "", -1, "*.jpg", false, 0.0},
        {"ProRes", ExportFormat::AppleProRes, "", -1, "*.mov", true, 0.0},
        {"DNxHR LB", ExportFormat::AvidDNX,
         "<AVIDDNX><Codec value=\"1274\"/><Framerate value=\"24\"/></AVIDDNX>", -1, "*.mxf", true, 0.0},
    };
    boost::shared_ptr<TOVA::Clip> const first = plateClip(QStringLiteral("first"), kFirst);
    boost::shared_ptr<TOVA::Clip> const second = plateClip(QStringLiteral("second"), kSecond);
    ASSERT_TRUE(first && second);

    for (Output const& output : outputs) {
        SCOPED_TRACE(output.name);
        QString const out =
            folder(QStringLiteral("out-%1").arg(QString::fromLatin1(output.name).replace(' ', '_')));
        auto const timeline = gappedTimeline({first->copy(false, false), second->copy(false, false)}, {2, 6});
        ASSERT_EQ(timeline->Total(), kShown.size());
        auto const [status, said] = exportTimeline(timeline, output, out);
        ASSERT_EQ(status, BatchJob::Finished) << said.toStdString();

        std::vector<Rgb> frames;
        QStringList const files = filesBelow(out, QString::fromLatin1(output.pattern));
        if (output.movie) {
            ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
            frames = movieMeans(files.front(), kWidth, kHeight);
        } else {
            for (QString const& file : files)
                frames.push_back(stillMeans(file));
        }
        ASSERT_EQ(frames.size(), kShown.size()) << files.join(' ').toStdString();

        // The slug frames, each the same as the other frame of its slug and far from black.
        std::array<Rgb, 3> seen{};
        for (std::size_t f = 0; f < kShown.size(); ++f) {
            SCOPED_TRACE(testing::Message() << "frame " << f);
            Rgb const& rgb = frames[f];
            if (kShown[f] == 0) {
                for (double v : rgb)
                    EXPECT_NEAR(v, output.black, output.movie ? 0.01 : 1e-6);
                continue;
            }
            if (seen[std::size_t(kShown[f])][0] == 0.0 && seen[std::size_t(kShown[f])][1] == 0.0)
                seen[std::size_t(kShown[f])] = rgb;
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(rgb[c], seen[std::size_t(kShown[f])][c], 0.01);
            EXPECT_GT(std::max({rgb[0], rgb[1], rgb[2]}), output.black + 0.1);
        }
        // The two slugs are told apart: the first is redder, the second bluer.
        EXPECT_GT(seen[1][0], seen[1][2]);
        EXPECT_GT(seen[2][2], seen[2][0]);

        if (output.kind == ExportFormat::OpenEXR) {
            QString const slugHeader = exrPixelHeader(files[2]);
            EXPECT_TRUE(slugHeader.contains(QLatin1String("channels"))) << slugHeader.toStdString();
            // ACES primaries where asked, else the slugs' Rec. 709.
            EXPECT_TRUE(slugHeader.contains(
                QString::fromLatin1(QByteArray(output.exporterData).contains("ACES") ? "red   (0.7347 0.2653)"
                                                                                     : "red   (0.64 0.33)")))
                << slugHeader.toStdString();
            for (int f : {0, 1, 4, 5})
                EXPECT_EQ(exrPixelHeader(files[f]).toStdString(), slugHeader.toStdString()) << "frame " << f;
        }
    }
}

} // namespace timelinegaps
