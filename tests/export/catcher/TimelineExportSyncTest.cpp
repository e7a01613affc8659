// A timeline of clips with tone placed at odd frames and with gaps, exported through the catcher to ProRes
// and DNx and read back with ffmpeg: each clip's sound starts and ends with its picture. Two clips that
// start at different source time codes: the time code the movie and the DPX frames carry.
#include "TimelineExportSupport.h"

#include "timeline/SharedTimelineContext.h"
#include "timeline/Slug.h"
#include "timeline/Track.h"

#include <QFile>

#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfRationalAttribute.h>
#include <ImfTimeCodeAttribute.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace catchertest;

namespace {

// Lays generated clips out on timelines, exports them through the catcher's jobs and checks the
// written files by reading them back with ffmpeg, ffprobe, the OpenEXR library or plain byte
// reads. Each test first works out the expected frames, samples or time codes from its placements,
// then runs the job, and looks at the files only once the job has finished. The first two tests
// compare picture and sound lengths, with a frame worth kSamplesPerFrame samples. The later two
// compare time codes and rates, through small readers that return a text or value no expectation
// matches when a file cannot be read.
class TimelineExportSyncTest : public TimelineExportTest
{
};

// DNxHR LB at 24 frames per second.
QString dnxLowBandwidth()
{
    // The rate in this text is fixed at 24. The 25 fps timeline test passes the same text and
    // still expects 25 in the log, so the rate checked there has to come from the timeline and not
    // from here.
    return QStringLiteral("<AVIDDNX><Codec value=\"1274\"/><Framerate value=\"24\"/></AVIDDNX>");
}

} // namespace

TEST_F(TimelineExportSyncTest, EachClipsSoundStartsAndEndsWithItsPictureInProResAndDnx)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    JobsClipOptions options;
    // Forty frames cover the placements below, whose highest out point is 31.
    options.frames = 40;
    options.audio = true;
    boost::shared_ptr<TOVA::Clip> const clip = generatedClip(options);
    ASSERT_TRUE(clip);
    // At 0; at 11 after a gap; at 40; two clips with a gap of one frame; one at an odd frame late on that
    // ends the timeline off the sound chunks' grid. Some start inside the clip.
    std::vector<Placement> const placements = {{0, 0, 6},   {11, 5, 30},  {40, 0, 23},
                                               {66, 2, 18}, {84, 10, 30}, {141, 1, 31}};
    // The last placement gives the total only because the list is in timeline order: 141 + 31 - 1
    // + 1 = 172 frames. A placement added out of order would make this too small.
    std::int64_t const total = std::int64_t(placements.back().end());
    std::vector<std::pair<std::int64_t, std::int64_t>> expectedFrames;
    // The spans are half open, as runs() returns them, so the two can be compared directly. The
    // placement at 11 showing 5 to 30 becomes 11-37, and the frames 37 to 39 after it stay black.
    for (Placement const& p : placements)
        expectedFrames.emplace_back(std::int64_t(p.start), std::int64_t(p.end()));

    // One export format to run: how to set up the format, and a folder of its own, so that the
    // search for written files cannot pick up those of the other case.
    struct Case
    {
        char const* label;
        int kind;
        std::function<void(ExportFormat&)> configure;
        QString out;
    };
    QString const proResOut = folder(QStringLiteral("prores")) + QLatin1Char('/');
    QString const dnxOut = folder(QStringLiteral("dnx")) + QLatin1Char('/');
    std::vector<Case> const cases = {
        {"ProRes HQ", ExportFormat::AppleProRes,
         [](ExportFormat& format) {
             // fourCC packs the first letter into the highest byte, so "apch" becomes 0x61706368.
             format.proResCodecType = fourCC("apch");
             format.trackAudioMask = 1;
         },
         proResOut},
        {"DNxHR LB", ExportFormat::AvidDNX,
         [](ExportFormat& format) {
             format.exporterData = dnxLowBandwidth();
             format.trackAudioMask = 1;
         },
         dnxOut},
    };
    for (Case const& c : cases) {
        // One clip serves the six placements, because placedTimeline takes clips in rotation and
        // gives each placement its own copy. The timeline is built anew for each format, so no
        // export starts from one that an earlier job has used.
        auto const timeline = placedTimeline({clip}, placements);
        // Checks the layout before the export, so that a misplaced slug shows here and is not
        // taken for an export error.
        ASSERT_EQ(std::int64_t(timeline->Total()), total);
        auto const job = exportTimeline(timeline, c.kind, c.out, c.configure);
        ASSERT_TRUE(job) << c.label;
        ASSERT_EQ(job->getStatus(), BatchJob::Finished)
            << c.label << ": " << job->getDescription().toStdString();

        QString picture, sound;
        // Picture and sound may lie in one movie or in separate files, so the streams of each file
        // decide its role. The first file with a video stream and the first with an audio stream
        // are kept, and both names may be the same file.
        for (QString const& file :
             filesBelow(c.out, QStringLiteral("*.mov")) + filesBelow(c.out, QStringLiteral("*.mxf"))) {
            QByteArray const kinds =
                runTool(QStringLiteral("ffprobe"),
                        {"-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file});
            if (kinds.contains("video") && picture.isEmpty())
                picture = file;
            if (kinds.contains("audio") && sound.isEmpty())
                sound = file;
        }
        ASSERT_FALSE(picture.isEmpty()) << c.label;
        ASSERT_FALSE(sound.isEmpty()) << c.label;

        std::vector<double> const luma = frameLuma(picture);
        // This has to stop the test on a mismatch: the predicate below indexes luma up to total,
        // and a shorter list would be read past its end.
        ASSERT_EQ(std::int64_t(luma.size()), total) << c.label;
        // Black gaps measure about 16; the clip's noise far above.
        auto const shown = runs(
            total, [&](std::int64_t i) { return luma[std::size_t(i)] > 40.0; }, 1);
        // A bridge of 1 merges only frames that touch, so even the single black frame 83, between
        // the clips ending at 83 and starting at 84, splits the picture into two runs. Comparing
        // as text shows the whole list of spans when one differs.
        EXPECT_EQ(spansText(shown), spansText(expectedFrames)) << c.label << ": picture";

        // The 172 frames should give 344000 samples. The bridge used on them is half a frame, 1000
        // samples: longer than the pauses at zero crossings, yet shorter than the 2000 silent
        // samples of the one-frame gap, which therefore still separates two clips.
        std::vector<std::int32_t> const samples = firstChannel(sound);
        EXPECT_EQ(std::int64_t(samples.size()), total * kSamplesPerFrame) << c.label << ": sound length";
        // A tone crosses zero now and then: a silent stretch shorter than a frame is no gap.
        auto const tone = runs(
            std::int64_t(samples.size()), [&](std::int64_t i) { return samples[std::size_t(i)] != 0; },
            kSamplesPerFrame / 2);
        // The loop below pairs runs and placements by index, so the counts must agree first. A
        // mismatch is recorded without leaving the test, and the next format is still exported.
        if (tone.size() != placements.size()) {
            ADD_FAILURE() << c.label << ": tone at samples " << spansText(tone).toStdString();
            continue;
        }
        // For the second clip the tone should start at sample 11 * 2000 = 22000 and end before
        // sample 37 * 2000 = 74000. Since ends are exclusive, both edges are compared the same
        // way.
        for (std::size_t k = 0; k < tone.size(); ++k) {
            // Within one sample frame: a clip's first or last sample may fall on a zero crossing.
            EXPECT_LE(std::abs(tone[k].first - expectedFrames[k].first * kSamplesPerFrame), 1)
                << c.label << ": clip " << k << " starts at sample " << tone[k].first;
            EXPECT_LE(std::abs(tone[k].second - expectedFrames[k].second * kSamplesPerFrame), 1)
                << c.label << ": clip " << k << " ends at sample " << tone[k].second;
        }
    }
}

TEST_F(TimelineExportSyncTest, SoundThatCannotBeReadIsSilenceAsLongAsItsPicture)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    JobsClipOptions options;
    options.frames = 40;
    boost::shared_ptr<TOVA::Clip> const clip = generatedClip(options);
    ASSERT_TRUE(clip);
    // The sound slugs hold clips whose attached audio file is gone: nothing can be read for them.
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(true);
    // The tracks are filled by hand instead of with placedTimeline, so that the audio track holds
    // slugs at the same places as the picture whatever sound the clip has. The order matters: the
    // loop below reaches them as tracks 0 and 1.
    timeline->AppendNewTrack(TIMELINE::TrackVideo, false);
    timeline->AppendNewTrack(TIMELINE::TrackAudio, false);
    std::vector<Placement> const placements = {{0, 0, 30}, {37, 3, 35}};
    for (unsigned track = 0; track < 2; ++track) {
        TIMELINE::SlugList slugs;
        for (Placement const& p : placements) {
            // Each slug gets its own copy because the in and out points are set on the clip
            // itself; a shared clip would end up with the last placement's range in both slugs.
            boost::shared_ptr<TOVA::Clip> const piece = clip->copy(false, false);
            piece->setInAndOut(long(p.in), long(p.out));
            slugs << TIMELINE::SlugPtr(new TIMELINE::Slug(piece, p.start, p.in, p.out));
        }
        timeline->getTrack(track)->Add(slugs, {});
    }
    // 37 + 35 - 3 + 1 = 70 frames, so 140000 samples of silence are expected, the gap from 31 to
    // 36 included.
    std::int64_t const total = std::int64_t(placements.back().end());
    ASSERT_EQ(std::int64_t(timeline->Total()), total);
    QString const out = folder(QStringLiteral("unreadable")) + QLatin1Char('/');
    auto const job = exportTimeline(timeline, ExportFormat::AppleProRes, out, [](ExportFormat& format) {
        format.proResCodecType = fourCC("apch");
        format.trackAudioMask = 1;
    });
    ASSERT_TRUE(job);
    ASSERT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
    QStringList const movies = filesBelow(out, QStringLiteral("*.mov"));
    ASSERT_EQ(movies.size(), 1);
    // The luma values are not looked at; their number serves as the count of decoded picture
    // frames.
    EXPECT_EQ(frameLuma(movies.first()).size(), std::size_t(total));
    std::vector<std::int32_t> const samples = firstChannel(movies.first());
    EXPECT_EQ(std::int64_t(samples.size()), total * kSamplesPerFrame);
    // Counting zeros would also pass for an empty list, so this means something only together with
    // the length check before it.
    EXPECT_EQ(std::count(samples.begin(), samples.end(), 0), std::ptrdiff_t(samples.size()));
}

namespace {

// The time code of a DPX file's television header (offset 1920, eight BCD digits), read from its bytes.
QString dpxTimeCode(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(unreadable)");
    // 1924 is the end of the four time code bytes at 1920. A shorter file returns a text of its
    // own, which then appears in the failed comparison.
    QByteArray const header = file.read(1924);
    if (header.size() < 1924)
        return QStringLiteral("(short)");
    // The magic number reads "SDPX" when the file is big-endian and reversed when it is
    // little-endian; anything else is treated as little-endian here.
    bool const big = header.startsWith("SDPX");
    std::uint32_t code = 0;
    for (int k = 0; k < 4; ++k) {
        // Bytes are taken from the most significant down, whichever end the file stores first, so
        // the result does not depend on the byte order of the machine running the test.
        auto const byte = std::uint32_t(std::uint8_t(header[1920 + (big ? k : 3 - k)]));
        code = code << 8 | byte;
    }
    // In BCD each hex digit is already a decimal digit, so printing in hex needs no conversion:
    // 0x09000201 gives 09:00:02:01.
    return QString::asprintf("%02x:%02x:%02x:%02x", code >> 24, (code >> 16) & 0xFF, (code >> 8) & 0xFF,
                             code & 0xFF);
}

// The standard time code attribute of an OpenEXR file.
QString exrTimeCode(QString const& path)
{
    // The OpenEXR library reports a file it cannot open or parse by throwing. The message is
    // returned as the result, so the comparison fails with the reason in view instead of the
    // exception ending the test.
    try {
        Imf::InputFile file(path.toLocal8Bit().constData());
        auto const* attribute = file.header().findTypedAttribute<Imf::TimeCodeAttribute>("timeCode");
        if (!attribute)
            return QStringLiteral("(none)");
        Imf::TimeCode const& code = attribute->value();
        return QString::asprintf("%02d:%02d:%02d:%02d", code.hours(), code.minutes(), code.seconds(),
                                 code.frame());
    } catch (std::exception const& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

TEST_F(TimelineExportSyncTest, ATimelineCountsItsRecordTimeCodeAcrossCutsAndAClipKeepsItsOwn)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    JobsClipOptions nine;
    nine.frames = 80;
    // The start is a count of frames, so the hour is multiplied by the rate: 9 * 3600 * 24 =
    // 777600.
    nine.absTimecodeStart = 9 * 3600 * 24; // 09:00:00:00
    JobsClipOptions ten = nine;
    ten.frames = 40;
    ten.absTimecodeStart = 10 * 3600 * 24; // 10:00:00:00
    boost::shared_ptr<TOVA::Clip> const first = generatedClip(nine);
    boost::shared_ptr<TOVA::Clip> const second = generatedClip(ten);
    ASSERT_TRUE(first && second);
    // Source 09:00:02:01 for twenty frames, then source 10:00:00:23 for ten.
    std::vector<Placement> const cut = {{0, 49, 68}, {20, 23, 32}};

    QString const dpxOut = folder(QStringLiteral("dpx")) + QLatin1Char('/');
    // No configure function is passed, so the frames keep the 256 x 128 that exportTimeline sets.
    auto const stills = exportTimeline(placedTimeline({first, second}, cut), ExportFormat::DPX, dpxOut);
    ASSERT_TRUE(stills);
    ASSERT_EQ(stills->getStatus(), BatchJob::Finished) << stills->getDescription().toStdString();
    QStringList const frames = filesBelow(dpxOut, QStringLiteral("*.dpx"));
    // Twenty frames and ten make 30. The check also guards the indexing below, where the place in
    // the sorted list stands for the timeline frame; that needs file names whose text order is
    // their frame order.
    ASSERT_EQ(frames.size(), 30);
    struct Row
    {
        int frame;
        char const* timecode;
    };
    // One count from the timeline's start, whatever clip and hour lie under the frame.
    for (Row const& row : {Row{0, "00:00:00:00"}, Row{1, "00:00:00:01"}, Row{19, "00:00:00:19"},
                           Row{20, "00:00:00:20"}, Row{21, "00:00:00:21"}, Row{29, "00:00:01:05"}})
        EXPECT_EQ(dpxTimeCode(frames[row.frame]), QString::fromLatin1(row.timecode))
            << "timeline frame " << row.frame;

    // OpenEXR frames carry the same count, as the OpenEXR library reads their standard attribute.
    QString const exrOut = folder(QStringLiteral("exr")) + QLatin1Char('/');
    auto const exr = exportTimeline(placedTimeline({first, second}, cut), ExportFormat::OpenEXR, exrOut);
    ASSERT_TRUE(exr);
    ASSERT_EQ(exr->getStatus(), BatchJob::Finished) << exr->getDescription().toStdString();
    QStringList const exrFrames = filesBelow(exrOut, QStringLiteral("*.exr"));
    ASSERT_EQ(exrFrames.size(), 30);
    for (Row const& row : {Row{19, "00:00:00:19"}, Row{20, "00:00:00:20"}, Row{29, "00:00:01:05"}})
        EXPECT_EQ(exrTimeCode(exrFrames[row.frame]), QString::fromLatin1(row.timecode))
            << "OpenEXR timeline frame " << row.frame;

    // The movies start at the timeline's first record time code.
    struct Movie
    {
        char const* name;
        int kind;
        std::function<void(ExportFormat&)> configure;
        char const* pattern;
    };
    // Each kind has its own search pattern because the two write different containers, and the
    // pattern has to single out one file for the start time code to be read from.
    for (Movie const& m :
         {Movie{"ProRes", ExportFormat::AppleProRes,
                [](ExportFormat& format) { format.proResCodecType = fourCC("apch"); }, "*.mov"},
          Movie{"DNx", ExportFormat::AvidDNX,
                [](ExportFormat& format) { format.exporterData = dnxLowBandwidth(); }, "*_V01.mxf"}}) {
        QString const out = folder(QLatin1String(m.name)) + QLatin1Char('/');
        auto const movie = exportTimeline(placedTimeline({first, second}, cut), m.kind, out, m.configure);
        ASSERT_TRUE(movie);
        ASSERT_EQ(movie->getStatus(), BatchJob::Finished)
            << m.name << ": " << movie->getDescription().toStdString();
        QStringList const movies = filesBelow(out, QLatin1String(m.pattern));
        // On a wrong count the message lists whatever was written, to show whether the file is
        // absent or only named differently.
        ASSERT_EQ(movies.size(), 1) << m.name << ": " << filesBelow(out, "*").join(' ').toStdString();
        EXPECT_EQ(movieTimeCode(movies.first()), QStringLiteral("00:00:00:00")) << m.name;
    }

    // The first clip exported on its own from the same in point keeps its source time code.
    boost::shared_ptr<TOVA::Clip> const alone = first->copy(false, false);
    // Frames 49 to 52 are four, and 49 is two seconds and one frame at 24, hence 09:00:02:01 to
    // 09:00:02:04 below. The in point equals that of the timeline's first placement, so only the
    // kind of export differs.
    alone->setInAndOut(49, 52);
    QString const clipOut = folder(QStringLiteral("clip")) + QLatin1Char('/');
    ExportPresetPtr const preset = presetOf(ExportFormat::DPX, 0, clipOut);
    // This export goes through a clip list and not through exportTimeline, so the small frame size
    // has to be set here.
    preset->formats.first()->width = 256;
    preset->formats.first()->height = 128;
    auto const list = boost::make_shared<TestClipListDescription>(preset, ClipptrList() << alone);
    // The name is stored under the clip's pointer, so it must be entered for the very copy that is
    // in the list, and before the jobs are made.
    list->names.insert(alone, filename(QStringLiteral("alone"), clipOut));
    catcher.exportJobs(list);
    // The job just added is the last in the list, so the index can be taken only after exportJobs
    // has run.
    auto const clipJob = timelineJob(jobs.size() - 1);
    ASSERT_TRUE(clipJob);
    runJob(*clipJob);
    ASSERT_EQ(clipJob->getStatus(), BatchJob::Finished) << clipJob->getDescription().toStdString();
    QStringList const clipFrames = filesBelow(clipOut, QStringLiteral("*.dpx"));
    ASSERT_EQ(clipFrames.size(), 4);
    EXPECT_EQ(dpxTimeCode(clipFrames.first()), QStringLiteral("09:00:02:01"));
    EXPECT_EQ(dpxTimeCode(clipFrames.last()), QStringLiteral("09:00:02:04"));
}

namespace {

// The frame rates of a DPX file's headers: the film header's (offset 1724) and the television header's
// (offset 1936), as single-precision floats in the file's byte order.
std::pair<float, float> dpxRates(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {-1.0f, -1.0f};
    // 1940 is the end of the four bytes at 1936, the later of the two fields. A file too short for
    // them gives -1 for both rates, which cannot equal an expected rate.
    QByteArray const header = file.read(1940);
    if (header.size() < 1940)
        return {-1.0f, -1.0f};
    bool const big = header.startsWith("SDPX");
    // Builds the bits from the most significant byte down, then reads them as a float. For 25.0
    // the bits are 0x41C80000, stored as 41 C8 00 00 in a big-endian file and as 00 00 C8 41 in a
    // little-endian one.
    auto const at = [&](int offset) {
        std::uint32_t bits = 0;
        for (int k = 0; k < 4; ++k)
            bits = bits << 8 | std::uint32_t(std::uint8_t(header[offset + (big ? k : 3 - k)]));
        float value = 0.0f;
        // Copying the bytes keeps the bit pattern; a cast would convert the integer's value, and
        // reading it through a float pointer would break the aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    };
    return {at(1724), at(1936)};
}

// The standard frame rate attribute of an OpenEXR file, as "25/1".
QString exrRate(QString const& path)
{
    try {
        Imf::InputFile file(path.toLocal8Bit().constData());
        auto const* attribute = file.header().findTypedAttribute<Imf::RationalAttribute>("framesPerSecond");
        if (!attribute)
            return QStringLiteral("(none)");
        // The fraction is written as stored, without reducing it, so 50/2 would not match an
        // expected 25/1.
        return QStringLiteral("%1/%2").arg(attribute->value().n).arg(attribute->value().d);
    } catch (std::exception const& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

// A 25 fps timeline led by a 24 fps clip: every DPX and OpenEXR frame states 25 beside the record time
// code it carries, which counts at 25 (00:00:00:24, then 00:00:01:00 over the cut), whichever clip lies
// under it; and the DNx export's ALE logs the media written, at their 25 from their own 00:00:00:00, as
// ffprobe reads the file.
TEST_F(TimelineExportSyncTest, ATimelinesFramesStateTheRateTheirTimeCodeCountsAndItsAleTheClipsOwn)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    JobsClipOptions film;
    film.frames = 40;
    // The film clip runs at 24 and the second at 25, and their hours differ as well, so a rate or
    // time code taken from either source clip can be told from the timeline's own count.
    film.fpsNumerator = 24;
    film.absTimecodeStart = 10 * 3600 * 24;
    JobsClipOptions pal = film;
    pal.fpsNumerator = 25;
    // The start is counted at this clip's own rate: 12 * 3600 * 25 = 1080000 frames is 12:00:00:00
    // at 25.
    pal.absTimecodeStart = 12 * 3600 * 25;
    boost::shared_ptr<TOVA::Clip> const first = generatedClip(film);
    boost::shared_ptr<TOVA::Clip> const second = generatedClip(pal);
    ASSERT_TRUE(first && second);
    // Twenty-five frames and ten make 35, with the cut exactly at one second of a count at 25.
    std::vector<Placement> const cut = {{0, 0, 24}, {25, 0, 9}};
    // Gives each of the three exports a fresh timeline. The rate is set explicitly because the
    // leading clip is at 24 and the test needs a count at 25.
    auto const timelineAt25 = [&] {
        auto const timeline = placedTimeline({first, second}, cut);
        timeline->setOwnFrameRate(TOVA::framerate_t{25, 1, 25.0});
        return timeline;
    };
    struct Row
    {
        int frame;
        char const* timecode;
    };
    // Frame 24 tells the two rates apart: counted at 24 it would already read 00:00:01:00. Frame
    // 25 is the first of the second clip, and 34 the last of the timeline.
    Row const rows[] = {{0, "00:00:00:00"}, {24, "00:00:00:24"}, {25, "00:00:01:00"}, {34, "00:00:01:09"}};

    QString const dpxOut = folder(QStringLiteral("dpx25")) + QLatin1Char('/');
    auto const stills = exportTimeline(timelineAt25(), ExportFormat::DPX, dpxOut);
    ASSERT_TRUE(stills);
    ASSERT_EQ(stills->getStatus(), BatchJob::Finished) << stills->getDescription().toStdString();
    QStringList const frames = filesBelow(dpxOut, QStringLiteral("*.dpx"));
    ASSERT_EQ(frames.size(), 35);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.frame);
        EXPECT_EQ(dpxTimeCode(frames[row.frame]), QString::fromLatin1(row.timecode));
        // Both headers have to state the rate, so the pair is compared as a whole. Exact equality
        // is fine for floats here, since 25 has an exact binary form.
        EXPECT_EQ(dpxRates(frames[row.frame]), std::make_pair(25.0f, 25.0f));
    }

    QString const exrOut = folder(QStringLiteral("exr25")) + QLatin1Char('/');
    auto const exr = exportTimeline(timelineAt25(), ExportFormat::OpenEXR, exrOut);
    ASSERT_TRUE(exr);
    ASSERT_EQ(exr->getStatus(), BatchJob::Finished) << exr->getDescription().toStdString();
    QStringList const exrFrames = filesBelow(exrOut, QStringLiteral("*.exr"));
    ASSERT_EQ(exrFrames.size(), 35);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.frame);
        EXPECT_EQ(exrTimeCode(exrFrames[row.frame]), QString::fromLatin1(row.timecode));
        EXPECT_EQ(exrRate(exrFrames[row.frame]), QStringLiteral("25/1"));
    }

    QString const dnxOut = folder(QStringLiteral("dnx25")) + QLatin1Char('/');
    auto const dnx = exportTimeline(timelineAt25(), ExportFormat::AvidDNX, dnxOut,
                                    [](ExportFormat& format) { format.exporterData = dnxLowBandwidth(); });
    ASSERT_TRUE(dnx);
    ASSERT_EQ(dnx->getStatus(), BatchJob::Finished) << dnx->getDescription().toStdString();
    QStringList const lists = filesBelow(dnxOut, QStringLiteral("*.ale"));
    ASSERT_EQ(lists.size(), 1) << filesBelow(dnxOut, QStringLiteral("*")).join(' ').toStdString();
    QFile list(lists.first());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The list is read by line position: the rate on index 5, the column names on 8 and the first
    // row of values on 11. A change in the heading's layout would shift these.
    QStringList const lines = QString::fromLatin1(list.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(5), QStringLiteral("FPS\t25.000"));
    QStringList const columns = lines.value(8).split(QLatin1Char('\t'));
    QStringList const values = lines.value(11).split(QLatin1Char('\t'));
    // Looks a value up by its column's name, so the order of columns does not matter. An unknown
    // column gives index -1, for which value() returns an empty string, as it does for a row that
    // is too short.
    auto const value = [&](char const* column) {
        return values.value(columns.indexOf(QLatin1String(column)));
    };
    EXPECT_EQ(value("Original_Start"), QStringLiteral("00:00:00:00"));
    EXPECT_EQ(value("Start"), QStringLiteral("00:00:00:00"));
    // The end is exclusive: 35 frames at 25 are one second and ten frames, one past the last
    // frame's 00:00:01:09.
    EXPECT_EQ(value("End"), QStringLiteral("00:00:01:10"));
    EXPECT_EQ(value("Tracks"), QStringLiteral("V"));
    QStringList const media = filesBelow(dnxOut, QStringLiteral("*.mxf"));
    ASSERT_EQ(media.size(), 1);
    EXPECT_EQ(value("Filename"), QFileInfo(media.first()).fileName());
    // Asks for the container's tag alone, to compare the time code in the file with the one logged
    // for it. The output ends in a line break, which trimmed() removes before the comparison.
    EXPECT_EQ(QString::fromLatin1(runTool(QStringLiteral("ffprobe"),
                                          {"-v", "error", "-show_entries", "format_tags=timecode", "-of",
                                           "csv=p=0", media.first()}))
                  .trimmed(),
              value("Start"));
}
