// Burn-ins read back from delivered DPX frames and ProRes movies: with every frame of the run decoding
// ahead, as a workstation's pool allows, each frame burns the clip it shows at that clip's own frame,
// across a cut and a gap, and a clip exported on its own from an in point burns its own frames.
#include "TimelineExportSupport.h"

#include "imaging/cpu/blit/RegionDrawBurnIn.h"
#include "imaging/cpu/blit/RegionDrawWatermark.h"
#include "timeline/SharedTimelineContext.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace catchertest;

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 256;
constexpr std::uint64_t kWorkstationPool = 16ull * 1073741824ull;
// Band pixels a codec's soft glyph edges may turn; the closest two texts here differ in some eighty.
constexpr long kSoftEdges = 24;

// The four corners in the order the format's patterns are given below.
struct Texts
{
    std::string lowerLeft, upperLeft, lowerRight, upperRight;
    bool operator==(Texts const& other) const
    {
        return lowerLeft == other.lowerLeft && upperLeft == other.upperLeft &&
               lowerRight == other.lowerRight && upperRight == other.upperRight;
    }
};

std::string describe(Texts const& t)
{
    return "[" + t.upperLeft + " | " + t.upperRight + " / " + t.lowerLeft + " | " + t.lowerRight + "]";
}

std::string describe(std::string const& text)
{
    return "[" + text + "]";
}

void burnInFormat(ExportFormat& format)
{
    format.width = kWidth;
    format.height = kHeight;
    format.burnInEnabled = true;
    format.burnInFont = Blit::AndaleMono;
    format.burnInHeight = 10.0f;
    format.burnInLocation = 0.0f;
    format.boxColor = QColor(0, 0, 0, 255);
    format.textColor = QColor(255, 255, 255, 255);
    format.lowerLeftPattern = QStringLiteral("|clip name|");
    format.upperLeftPattern = QStringLiteral("|TOD timecode|");
    format.lowerRightPattern = QStringLiteral("|preferred timecode|");
    format.upperRightPattern = QStringLiteral("|frame #|/|timeline frame #|");
}

// hh:mm:ss:ff at 24 frames per second.
std::string timeCode(int hours, long frame)
{
    return QString::asprintf("%02d:%02ld:%02ld:%02ld", hours, frame / (24 * 60) % 60, frame / 24 % 60,
                             frame % 24)
        .toStdString();
}

// A generated clip's texts at clip frame `frame`, timeline frame `at`: its edge time code is preferred.
Texts clipTexts(std::string const& name, int edgeHours, int todHours, long frame, long at)
{
    return {name, timeCode(todHours, frame), timeCode(edgeHours, frame),
            std::to_string(frame) + "/" + std::to_string(at)};
}

// Where the band's text is bright: the band's rows of a frame, one flag per pixel.
using Band = std::vector<bool>;

// The rows of a frame the band covers.
struct Rows
{
    int top = 0;
    int end = 0;
};

// The rows of a black frame with an overlay blended in, where they are bright.
template <typename Renderer> Band renderedBand(Renderer& renderer, Rows& rows)
{
    std::vector<unsigned short> frame(std::size_t(kWidth) * kHeight * 3, 0);
    if (renderer.updateFrame() != Blit::Success ||
        renderer.applyToImage(frame.data(), Blit::RGB16, kWidth, kHeight) != Blit::Success)
        return {};
    rows.top = std::max(0, renderer.position.y);
    rows.end = std::min(kHeight, renderer.position.y + renderer.size.height);
    Band band;
    for (int y = rows.top; y < rows.end; ++y)
        for (int x = 0; x < kWidth; ++x)
            band.push_back(frame[(std::size_t(y) * kWidth + std::size_t(x)) * 3] > 32767);
    return band;
}

// The burn-in band our renderer draws for the texts, as burnInFormat asks for it.
Band referenceBand(Texts const& texts, Rows& rows)
{
    Blit::BurnIn_Settings settings{};
    settings.font = Blit::AndaleMono;
    settings.boxColor = Blit::BlitColor{1, 0, 0, 0};
    settings.textColor = Blit::BlitColor{1, 1, 1, 1};
    settings.height = 0.1f;
    settings.location = 0.0f;
    settings.bottomLeftText = texts.lowerLeft;
    settings.topLeftText = texts.upperLeft;
    settings.bottomRightText = texts.lowerRight;
    settings.topRightText = texts.upperRight;
    Blit::RegionDrawBurnIn renderer(kWidth, kHeight, settings);
    return renderedBand(renderer, rows);
}

// The watermark band our renderer draws over black for the text, as watermarkFormat asks for it.
Band referenceBand(std::string const& text, Rows& rows)
{
    Blit::Watermark_Settings settings{};
    settings.font = Blit::AndaleMono;
    settings.textColor = Blit::BlitColor{1, 1, 1, 1};
    settings.locationY = 10.0f;
    settings.height = 10.0f;
    settings.locationX = 16;
    settings.text = text;
    Blit::RegionDrawWatermark renderer(kWidth, kHeight, settings);
    return renderedBand(renderer, rows);
}

void watermarkFormat(ExportFormat& format)
{
    format.width = kWidth;
    format.height = kHeight;
    format.watermarkEnabled = true;
    format.watermarkFont = Blit::AndaleMono;
    format.watermarkTextColor = QColor(255, 255, 255, 255);
    format.watermarkLocation = 10.0f;
    format.watermarkHeight = 10.0f;
    format.watermarkLocationX = 16;
    format.watermarkText = QStringLiteral("|clip name| |frame #| |timeline frame #|");
}

// The band rows of one decoded 16-bit grey frame.
Band decodedBand(QByteArray const& grey, int frame, Rows rows)
{
    Band band;
    std::size_t const base = std::size_t(frame) * kWidth * kHeight * 2;
    if (std::size_t(grey.size()) < base + std::size_t(kWidth) * kHeight * 2)
        return band;
    for (int y = rows.top; y < rows.end; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::size_t const at = base + (std::size_t(y) * kWidth + std::size_t(x)) * 2;
            int const value = int(std::uint8_t(grey[int(at)])) | int(std::uint8_t(grey[int(at + 1)])) << 8;
            band.push_back(value > 32767);
        }
    return band;
}

long differing(Band const& a, Band const& b)
{
    if (a.size() != b.size())
        return long(std::max(a.size(), b.size()));
    long count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

// Every frame of a file or of image files, decoded by ffmpeg as 16-bit grey.
QByteArray decodedGrey(QStringList const& files)
{
    QByteArray all;
    for (QString const& file : files)
        all += runTool(QStringLiteral("ffmpeg"),
                       {"-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "gray16le", "-"});
    return all;
}

class TimelineExportBurnInTest : public TimelineExportTest
{
protected:
    // Reads each frame's band back as the closest of the texts any frame should burn: each must read as
    // its own, and match our renderer's band for it but for the codec's soft edges.
    template <typename Shown>
    void expectBands(QByteArray const& grey, std::vector<Shown> const& expected, char const* label)
    {
        std::vector<Shown> candidates;
        for (Shown const& t : expected)
            if (std::find(candidates.begin(), candidates.end(), t) == candidates.end())
                candidates.push_back(t);
        Rows rows;
        std::vector<Band> references;
        for (Shown const& t : candidates) {
            references.push_back(referenceBand(t, rows));
            ASSERT_FALSE(references.back().empty()) << describe(t);
        }
        for (std::size_t j = 0; j < expected.size(); ++j) {
            Band const band = decodedBand(grey, int(j), rows);
            ASSERT_FALSE(band.empty()) << label << ": frame " << j << " not decoded";
            std::vector<long> distance;
            for (Band const& reference : references)
                distance.push_back(differing(band, reference));
            auto const best =
                std::size_t(std::min_element(distance.begin(), distance.end()) - distance.begin());
            std::size_t const own = std::size_t(std::find(candidates.begin(), candidates.end(), expected[j]) -
                                                candidates.begin());
            EXPECT_EQ(describe(candidates[best]), describe(expected[j])) << label << ": frame " << j;
            EXPECT_LE(distance[own], kSoftEdges) << label << ": frame " << j << " " << describe(expected[j]);
        }
    }
};

} // namespace

TEST_F(TimelineExportBurnInTest, EachFrameBurnsTheClipItShowsAtItsOwnFrameAcrossACutAndAGap)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    PoolCap const pool(kWorkstationPool);
    JobsClipOptions five;
    five.frames = 40;
    five.reel = 2;
    five.clip = 5;
    five.edgeTimecodeStart = 2 * 3600 * 24; // 02:00:00:00
    five.absTimecodeStart = 12 * 3600 * 24;
    JobsClipOptions six = five;
    six.clip = 6;
    six.edgeTimecodeStart = 3 * 3600 * 24;
    six.absTimecodeStart = 13 * 3600 * 24;
    boost::shared_ptr<TOVA::Clip> const c005 = generatedClip(five);
    boost::shared_ptr<TOVA::Clip> const c006 = generatedClip(six);
    ASSERT_TRUE(c005 && c006);
    std::string const name5 = "A002_C005_0101AB", name6 = "A002_C006_0101AB";

    // Twelve frames of one clip cut to the next, a gap of four frames, then the first clip again from its
    // frame 30.
    std::vector<Placement> const edit = {{0, 0, 11}, {12, 0, 7}, {24, 30, 35}};
    std::vector<Texts> expected;
    for (long j = 0; j < 30; ++j) {
        if (j < 12)
            expected.push_back(clipTexts(name5, 2, 12, j, j));
        else if (j < 20)
            expected.push_back(clipTexts(name6, 3, 13, j - 12, j));
        else if (j < 24)
            expected.push_back({});
        else
            expected.push_back(clipTexts(name5, 2, 12, 30 + j - 24, j));
    }

    struct Case
    {
        char const* label;
        int kind;
        char const* files;
    };
    for (Case const& c :
         {Case{"DPX", ExportFormat::DPX, "*.dpx"}, Case{"ProRes", ExportFormat::AppleProRes, "*.mov"}}) {
        QString const out = folder(QLatin1String(c.label)) + QLatin1Char('/');
        auto const job =
            exportTimeline(placedTimeline({c005, c006}, edit), c.kind, out, [](ExportFormat& format) {
                burnInFormat(format);
                format.proResCodecType = fourCC("apch");
            });
        ASSERT_TRUE(job) << c.label;
        ASSERT_EQ(job->getStatus(), BatchJob::Finished)
            << c.label << ": " << job->getDescription().toStdString();
        // Every frame was asked for before the first was written.
        EXPECT_GE(job->framesAheadCount(), expected.size()) << c.label;
        QStringList const files = filesBelow(out, QLatin1String(c.files));
        ASSERT_EQ(files.size(), c.kind == ExportFormat::DPX ? int(expected.size()) : 1) << c.label;
        expectBands(decodedGrey(files), expected, c.label);
    }

    // The first clip exported on its own from its frame 30 burns its own frames, from 0 on the timeline.
    boost::shared_ptr<TOVA::Clip> const alone = c005->copy(false, false);
    alone->setInAndOut(30, 35);
    QString const out = folder(QStringLiteral("clip")) + QLatin1Char('/');
    ExportPresetPtr const preset = presetOf(ExportFormat::DPX, 0, out);
    burnInFormat(*preset->formats.first());
    auto const list = boost::make_shared<TestClipListDescription>(preset, ClipptrList() << alone);
    list->names.insert(alone, filename(QStringLiteral("alone"), out));
    catcher.exportJobs(list);
    auto const job = timelineJob(jobs.size() - 1);
    ASSERT_TRUE(job);
    runJob(*job);
    ASSERT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
    std::vector<Texts> own;
    for (long k = 0; k < 6; ++k)
        own.push_back(clipTexts(name5, 2, 12, 30 + k, k));
    QStringList const files = filesBelow(out, QStringLiteral("*.dpx"));
    ASSERT_EQ(files.size(), int(own.size()));
    expectBands(decodedGrey(files), own, "clip");
}

TEST_F(TimelineExportBurnInTest, EachFramesWatermarkNamesTheClipItShowsAtItsOwnFrame)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    PoolCap const pool(kWorkstationPool);
    // Black pictures: the watermark's band lets the picture through.
    JobsClipOptions black;
    black.frames = 40;
    black.reel = 2;
    black.clip = 5;
    black.mosaic = [](k7q::ClipSpec const& spec, unsigned, std::uint64_t) {
        return std::vector<std::uint16_t>(std::size_t(spec.width) * spec.height, 0);
    };
    boost::shared_ptr<TOVA::Clip> const c005 = generatedClip(black);
    black.clip = 6;
    boost::shared_ptr<TOVA::Clip> const c006 = generatedClip(black);
    ASSERT_TRUE(c005 && c006);
    std::vector<Placement> const edit = {{0, 0, 5}, {6, 3, 8}, {14, 30, 31}};
    std::vector<std::string> expected;
    auto const shows = [](char const* name, long frame, long at) {
        return std::string(name) + " " + std::to_string(frame) + " " + std::to_string(at);
    };
    for (long j = 0; j < 16; ++j)
        expected.push_back(j < 6    ? shows("A002_C005_0101AB", j, j)
                           : j < 12 ? shows("A002_C006_0101AB", 3 + j - 6, j)
                           : j < 14 ? std::string()
                                    : shows("A002_C005_0101AB", 30 + j - 14, j));
    QString const out = folder(QStringLiteral("watermark")) + QLatin1Char('/');
    auto const job =
        exportTimeline(placedTimeline({c005, c006}, edit), ExportFormat::DPX, out, watermarkFormat);
    ASSERT_TRUE(job);
    ASSERT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
    QStringList const files = filesBelow(out, QStringLiteral("*.dpx"));
    ASSERT_EQ(files.size(), int(expected.size()));
    expectBands(decodedGrey(files), expected, "watermark");
}
