// The DNx media exporter over a generated raw clip: the encoder node's frames, handed over out of order,
// become OP-Atom MXF files that ffprobe reads, with the sound tracks of the timeline and the ALE beside
// them; the job description, the refusals, a user's file in the way, a cancel and a full queue.
#include "export/writers/avid/ZarnImageExporterToAvidDNX.h"

#include "core/WidgetApplication.h"
#include "export/writers/GeneratedSoundClip.h"
#include "export/writers/encode/AvidDNXEncoder_Component.h"
#include "imaging/core/Context.h"
#include "time/FrameSampleRule.h"
#include "timeline/ImageOutput_ZarnImage_Component.h"
#include "timeline/TimeLine_Core.h"

#include <QApplication>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace ZarnImageProcessing;
using aviddnx::ZarnImageExporterToAvidDNX;
using writertest::runTool;

namespace {

// Each test gets a fixture of its own, and so its own temporary folder, log capture and recorded
// job. The usual path is timeline(), exporter() and group(), then preProcessing(), one process()
// for each frame() and postProcessing(); the checks afterwards read what lies under out().
class ZarnImageExporterToAvidDNXTest : public ::testing::Test
{
protected:
    // The capturing sink joins the logger before a test body runs, so lines written while an
    // exporter is being set up are caught too. EnableAvid() also comes before the first exporter
    // is made.
    ZarnImageExporterToAvidDNXTest() : lines(boost::make_shared<pellix::test::CapturingSink>())
    {
        testapplication::shared<QApplication>("test_export_writers");
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(lines);
        ZarnImageExporterToAvidDNX::EnableAvid();
    }
    // The logger is one shared instance, so a sink left on it would go on receiving the lines of
    // later tests. This takes off every sink, not just the one added above.
    ~ZarnImageExporterToAvidDNXTest() override { Logger::Instance().removeAllSinks(); }

    // A raw clip with 48 kHz stereo sound from 01:00:00:00, and the timeline of it.
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline(std::uint32_t num, std::uint32_t den,
                                                        std::uint64_t frames)
    {
        // The counter goes up before it is used, so the first clip is number 1 and a test that
        // asks for several timelines gets a new number for each of them in the one folder.
        auto const clip = writertest::generatedSoundClip(dir.path(), unsigned(++clips), num, den, frames);
        return boost::make_shared<TIMELINE::TimeLine_Core>(clip, false);
    }

    // Frame f as the graph's DNx node and image output hand it over: 8-bit 4:2:2 with a luma of its own.
    boost::shared_ptr<TOVA::TovaZarnImage> encodedFrame(boost::shared_ptr<ExportContext> const& context,
                                                        int w, int h, int f)
    {
        auto input = boost::make_shared<HostImageParameter>();
        input->width = std::uint64_t(w);
        input->height = std::uint64_t(h);
        input->pixelType = PixelType_422I;
        // Packed 4:2:2 takes two bytes a pixel: 3840 wide gives a stride of 7680 and, at 2160
        // rows, a buffer of 16588800 bytes.
        input->stride = std::uint64_t(w) * 2;
        input->bufferSize = input->stride * std::uint64_t(h);
        auto* data = new std::uint8_t[input->bufferSize];
        // The pointer is held as void, and delete[] on a void pointer is undefined, so the deleter
        // casts back to the type that was allocated. The image parameter owns the buffer from here
        // on.
        input->buffer =
            boost::shared_ptr<void>(data, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
        // Bytes go in pairs, chroma first: 128 is neutral, so the picture is grey. Luma is 32 for
        // frame 0, 72 for frame 5 and 216 for frame 23, then starts again at 32 for frame 24, so
        // neighbouring frames differ and the value stays within a byte.
        for (std::size_t i = 0; i < input->bufferSize; i += 2) {
            data[i] = 128;
            data[i + 1] = std::uint8_t(32 + 8 * (f % 24));
        }
        AvidDNXEncoder_Component encoder(&processing, context);
        encoder.addParameters({input});
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one. A failed encode is reported, and the function
        // goes on to hand back an image all the same.
        EXPECT_TRUE(encoder.process());
        auto image =
            boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(w), std::uint64_t(h), ZarnImage::RGB16I);
        // The output node is given the image first and the encoder's results second; the image
        // that went into setup() is the one returned, so it has to be processed before the return.
        ImageOutput_ZarnImage_Component output(&processing);
        output.setup(image);
        output.addParameters(encoder.results);
        EXPECT_TRUE(output.process());
        return image;
    }

    // The exporter as the job catcher sets it up.
    std::unique_ptr<ZarnImageExporterToAvidDNX>
    exporter(boost::shared_ptr<TIMELINE::TimeLine_Core> const& line, char const* codec, int w, int h,
             int mask)
    {
        auto made = std::make_unique<ZarnImageExporterToAvidDNX>();
        made->setDesiredSize(unsigned(w), unsigned(h));
        // The codec is passed as text, not as a number, so that a test can also put in something
        // that is no number, such as "abc". The rate is read from the timeline at this moment: a
        // rate of the timeline's own has to be set before exporter() is called.
        made->setExporterData(
            QStringLiteral("<AVIDDNX><Codec value=\"%1\"/><Framerate value=\"%2\"/></AVIDDNX>")
                .arg(QLatin1String(codec))
                .arg(double(line->getFrameRate())));
        made->setTimeLine(line);
        // Both ends count as part of the range, so a line of 6 frames runs from 0 to 5. A test can
        // call setInAndOut() again to narrow it.
        made->setInAndOut(0, std::int32_t(line->Total()) - 1);
        made->setAudioOnly(false);
        made->enableExternalAudio(false);
        // One bit for each sound channel: 0x3 selects two, 0x1 the first alone, and 0 gives an
        // export without sound files.
        made->setAudioChannelMask(mask);
        // The exporter gets a bare pointer to a member of the fixture. The tests hold their
        // exporters in local variables, which are gone before the fixture and its job are.
        made->setExportJob(&job);
        return made;
    }

    SettingsGroup group(QString const& name, int w, int h)
    {
        SettingsGroup g = writertest::groupFor(out(), name);
        g.outputOptions->width = w;
        g.outputOptions->height = h;
        return g;
    }

    // Encodes the frame anew on each call and gives f as both frame numbers. Tests of a timeline
    // with a rate of its own set recordTimeCode on the result themselves before they hand it over.
    MediaFrame frame(boost::shared_ptr<TIMELINE::TimeLine_Core> const& line, SettingsGroup const& g,
                     boost::shared_ptr<ExportContext> const& context, int w, int h, int f)
    {
        return make_mediaframe(line->getFirstClip(), g, encodedFrame(context, w, h, f), f, f, {});
    }

    // Only builds the path. A test that needs the folder before the export has run makes it with
    // mkpath().
    QString out() const { return QString::fromStdString(dir.path()) + "/out"; }

    // Without -count_frames ffprobe gives no nb_read_frames, since it then doesn't read through
    // the stream; the frame counts checked below rest on that field.
    static QJsonObject probe(QString const& path) { return writertest::probeJson(path, {"-count_frames"}); }

    // Declared first, so it is destroyed last, after the other members that may still refer to
    // files in the folder.
    pellix::test::TempDir dir;
    boost::shared_ptr<pellix::test::CapturingSink> lines;
    Context processing{2};
    // Records a pair of frame number and success for each frame reported to it, in the order of
    // the reports, which is how a test can see the order of writing.
    writertest::RecordingJob job;
    int clips = 0;
};

} // namespace

// Runs no export: it checks the static helpers that read the codec number, turn a rate into a
// fraction, choose the layout and fill in the job description.
TEST_F(ZarnImageExporterToAvidDNXTest, CodecNumbersEditRatesAndTheJobDescription)
{
    EXPECT_EQ(ZarnImageExporterToAvidDNX::getCodecType("<AVIDDNX><Codec value=\"1272\"/></AVIDDNX>"), 1272u);
    // The name of the root element doesn't matter, only the Codec element inside it.
    EXPECT_EQ(ZarnImageExporterToAvidDNX::getCodecType("<Other><Codec value=\"1272\"/></Other>"), 1272u);
    // A missing element, text that isn't XML, an empty string and a value that is no number all
    // end as 0, so 0 stands for no codec. The refusal of "abc" in a later test starts from this
    // result.
    for (char const* none : {"<AVIDDNX/>", "DNX", "", "<AVIDDNX><Codec value=\"abc\"/></AVIDDNX>"})
        EXPECT_EQ(ZarnImageExporterToAvidDNX::getCodecType(QString::fromLatin1(none)), 0u) << none;

    // Numerator and denominator are compared as text, unreduced: 24 must give 24000 over 1000, not
    // 24 over 1. The fractional rates differ from the whole ones by the denominator 1001.
    struct Rate
    {
        float fps;
        char const* n;
        char const* d;
    };
    for (Rate const& r :
         {Rate{23.976f, "24000", "1001"}, Rate{24, "24000", "1000"}, Rate{25, "25000", "1000"},
          Rate{29.97f, "30000", "1001"}, Rate{30, "30000", "1000"}, Rate{50, "50000", "1000"},
          Rate{59.94f, "60000", "1001"}, Rate{60, "60000", "1000"}}) {
        auto const rate = ZarnImageExporterToAvidDNX::editRateFor(r.fps);
        EXPECT_EQ(rate.numerator, QLatin1String(r.n)) << r.fps;
        EXPECT_EQ(rate.denominator, QLatin1String(r.d)) << r.fps;
    }

    QString const sound = ZarnImageExporterToAvidDNX::soundTrackDescription();
    // The length and both ends are pinned, so a change in the white space of this block fails here
    // even where the XML would mean the same.
    EXPECT_EQ(sound.size(), 884);
    EXPECT_TRUE(sound.startsWith(QLatin1String("    <mpmad:SoundTrack>\n")));
    EXPECT_TRUE(sound.endsWith(QLatin1String("      </mpmad:SoundTrack>\n        ")));

    ZarnImageExporterToAvidDNX::CodecLayout hd, uhd;
    // The same codec number gives different ids by picture size: the checks below expect 1253 for
    // the HD layout and 1274 for the UHD one.
    ASSERT_TRUE(ZarnImageExporterToAvidDNX::codecLayout(1274, 1920, 1080, hd));
    ASSERT_TRUE(ZarnImageExporterToAvidDNX::codecLayout(1274, 3840, 2160, uhd));
    // The refused call is handed the layout that was just filled in, and that layout is used again
    // below, so the 1253 check also needs a refusal to leave it unchanged.
    EXPECT_FALSE(ZarnImageExporterToAvidDNX::codecLayout(1269, 1920, 1080, hd));
    QString const path = ZarnImageExporterToAvidDNX::templatePath();
    QByteArray const three = ZarnImageExporterToAvidDNX::generateMAD(
        path, hd, "01:00:00:00", ZarnImageExporterToAvidDNX::editRateFor(59.94f), 1920, 1080, "A001", 3,
        48000, 24);
    EXPECT_TRUE(three.contains("<mpmad:PictureEssenceEncoding>VC-3 1253</mpmad:PictureEssenceEncoding>"))
        << three.toStdString();
    EXPECT_TRUE(three.contains("<mpmad:ColorModel>YUV</mpmad:ColorModel>"));
    EXPECT_TRUE(three.contains("<mpmad:ComponentDepth>8</mpmad:ComponentDepth>"));
    EXPECT_TRUE(three.contains("<mpmad:VerticalSubsampling>2</mpmad:VerticalSubsampling>"));
    // The match runs over a line break and ten spaces, so it depends on the indentation of the
    // template as well as on the values. 59.94 has to arrive as 60000 over 1001.
    EXPECT_TRUE(three.contains("<mpct:Numerator>60000</mpct:Numerator>\n          <mpct:Denominator>1001"));
    EXPECT_EQ(three.count("<mpmad:SoundTrack>"), 3);
    // Each sound track names the sample rate twice, so three tracks give six.
    EXPECT_EQ(three.count("<mpct:Numerator>48000</mpct:Numerator>"), 6);
    EXPECT_EQ(three.count("<mpmad:QuantizationBits>24</mpmad:QuantizationBits>"), 3);
    // These are placeholder names of the template; finding one in the result means that a value
    // wasn't filled in. "IMAGE_" is a prefix and catches all names that start with it.
    for (char const* left : {"SAMPLE_RATE", "FRAME_RATE", "IMAGE_", "ENCODING", "TAPE_NAME", "ATTRIBUTES"})
        EXPECT_FALSE(three.contains(left)) << left;
    // With no sound tracks the whole block has to go, tags included, and so the bare word is
    // searched for.
    QByteArray const none = ZarnImageExporterToAvidDNX::generateMAD(
        path, uhd, "01:00:00:00", ZarnImageExporterToAvidDNX::editRateFor(24), 3840, 2160, "A001", 0, 48000,
        24);
    EXPECT_TRUE(none.contains("VC-3 1274"));
    EXPECT_FALSE(none.contains("SoundTrack"));
    // A template that can't be read gives an empty result, which a caller can tell from a
    // description.
    EXPECT_TRUE(ZarnImageExporterToAvidDNX::generateMAD(path + ".missing", hd, "", {}, 1, 1, "", 0, 48000, 24)
                    .isEmpty());
}

// The full path at UHD size with two sound channels: picture, sound, list, job description and the
// order of writing are all checked on one export.
TEST_F(ZarnImageExporterToAvidDNXTest, DnxHrHqExportGivesMxfFilesFfprobeReadsAndTheAle)
{
    int const w = 3840, h = 2160, frames = 6;
    auto const line = timeline(30000, 1001, frames);
    std::uint32_t pixelType = 0;
    // pixelType is an output: the call fills in the pixel format that the encoder takes. It isn't
    // looked at here, because frame() makes 8-bit 4:2:2 whatever it says.
    auto const context = AvidDNXEncoder_Component::createContext(1272, w, h, pixelType, 1, 1005);
    ASSERT_TRUE(context);
    // The local variable hides the member function of the same name, already within its own
    // initialiser, so this-> is needed to reach the function.
    auto const exporter = this->exporter(line, "1272", w, h, 0x3);
    EXPECT_EQ(exporter->channelCount(), 2);
    SettingsGroup g = group("Day1", w, h);
    ASSERT_TRUE(exporter->preProcessing(g));
    // Frame 1 has to wait for 0, and 4 for 3. The exporter puts them back in order, which the
    // recorded job shows below.
    for (int f : {1, 0, 2, 4, 3, 5})
        ASSERT_TRUE(exporter->process(frame(line, g, context, w, h, f))) << f;
    ASSERT_TRUE(exporter->postProcessing(g)) << exporter->getLastError();
    EXPECT_TRUE(exporter->jobDescription().contains("VC-3 1272"));
    EXPECT_EQ(exporter->jobDescription().count("<mpmad:SoundTrack>"), 2);

    std::vector<std::pair<int, bool>> expected;
    for (int f = 0; f < frames; ++f)
        expected.emplace_back(f, true);
    EXPECT_EQ(job.processed, expected) << "written in frame order";

    QDir const mxf(out() + "/MXF");
    // The media names are the group's name in lower case with a track suffix. Comparing the whole
    // list also catches any extra file left in the folder.
    EXPECT_EQ(mxf.entryList(QDir::Files), (QStringList{"day1_A01.mxf", "day1_A02.mxf", "day1_V01.mxf"}));
    EXPECT_FALSE(QFileInfo::exists(out() + "/day1")) << "the library's folder is gone";
    QJsonObject const picture = probe(mxf.filePath("day1_V01.mxf"));
    QJsonObject const video = picture["streams"].toArray()[0].toObject();
    EXPECT_EQ(video["codec_name"].toString(), "dnxhd");
    EXPECT_EQ(video["profile"].toString(), "DNXHR HQ");
    EXPECT_EQ(video["width"].toInt(), w);
    EXPECT_EQ(video["nb_read_frames"].toString(), QString::number(frames));
    EXPECT_EQ(video["r_frame_rate"].toString(), "30000/1001");
    QString const timecode = picture["format"].toObject()["tags"].toObject()["timecode"].toString();
    // A semicolon marks a drop-frame time code and a colon a non-drop one; either is accepted
    // here. The copy is needed because replace() changes the string it is called on.
    EXPECT_EQ(QString(timecode).replace(';', ':'), "01:00:00:00");
    int status = -1;
    // Decodes the whole picture track and throws the result away, so the exit status covers more
    // than the headers that ffprobe reports.
    runTool("ffmpeg", {"-v", "error", "-i", mxf.filePath("day1_V01.mxf"), "-f", "null", "-"}, &status);
    EXPECT_EQ(status, 0);

    for (char const* name : {"day1_A01.mxf", "day1_A02.mxf"}) {
        QJsonObject const sound = probe(mxf.filePath(name))["streams"].toArray()[0].toObject();
        EXPECT_EQ(sound["codec_name"].toString(), "pcm_s24le") << name;
        EXPECT_EQ(sound["sample_rate"].toString(), "48000");
        EXPECT_EQ(sound["channels"].toInt(), 1);
        QByteArray const pcm =
            runTool("ffmpeg", {"-v", "error", "-i", mxf.filePath(name), "-f", "s24le", "-"});
        // MXF counts sound in edit units; a reader rounds the last one up to the container's 1602/1601
        // pattern, as it does for a file ffmpeg writes from the same samples.
        std::int64_t const rule = TIMELINE::sampleOfFrame(frames, 48000, {30000, 1001});
        // Six frames at 30000/1001 last 9609.6 samples at 48 kHz, which the rule cuts to 9609. The
        // file may hold that or 9610. Dividing by 3 turns bytes of 24-bit mono into samples.
        EXPECT_GE(pcm.size() / 3, rule) << name;
        EXPECT_LE(pcm.size() / 3, rule + 1) << name;
        int loud = 0;
        // The three little-endian bytes are put into the top of a 32-bit word and shifted down by
        // 8, which carries the sign along: FF FF FF becomes FFFFFF00 and then -1. The casts to
        // uint8_t stop a signed char from spreading its sign over the other bytes.
        for (int i = 0; i + 2 < pcm.size(); i += 3)
            loud = std::max(loud, std::abs(std::int32_t(std::uint32_t(std::uint8_t(pcm[i])) << 8 |
                                                        std::uint32_t(std::uint8_t(pcm[i + 1])) << 16 |
                                                        std::uint32_t(std::uint8_t(pcm[i + 2])) << 24) >>
                                           8));
        EXPECT_GT(loud, 100000) << "the clip's tone, not silence";
    }

    // Frames 0 to 5 hold 1601, 1602, 1601, 1602, 1602 and 1601 samples on each of the two tracks.
    EXPECT_TRUE(lines->contains("Samples Read: 19218 Samples Written: 19218 /NumAudioChan = 9609"));
    QByteArray const ale = writertest::readAll(out() + "/AvidExport.ale");
    EXPECT_TRUE(ale.contains(line->getFirstClip()->base_name().toLatin1())) << ale.toStdString();
}

// The export begins in the middle of the clip at an odd frame. Counting in pairs would turn label
// 31 into 15, so the time code check tells the two ways of counting apart.
TEST_F(ZarnImageExporterToAvidDNXTest, AtFiftyNineNinetyFourTheMediaStartAtTheFirstFramesTimeCode)
{
    // Above 30 frames per second the display form pairs frames; the media take single-frame labels.
    int const w = 1920, h = 1080;
    auto const line = timeline(60000, 1001, 34);
    std::uint32_t pixelType = 0;
    auto const context = AvidDNXEncoder_Component::createContext(1272, w, h, pixelType, 1, 1005);
    ASSERT_TRUE(context);
    auto const exporter = this->exporter(line, "1272", w, h, 0);
    // Replaces the full range set by exporter(). Writing has to begin at the in point, 31, and not
    // wait for a frame 0 that doesn't come.
    exporter->setInAndOut(31, 33);
    SettingsGroup g = group("Fast", w, h);
    ASSERT_TRUE(exporter->preProcessing(g));
    for (int f : {31, 32, 33})
        ASSERT_TRUE(exporter->process(frame(line, g, context, w, h, f)));
    ASSERT_TRUE(exporter->postProcessing(g)) << exporter->getLastError();
    QJsonObject const picture = probe(out() + "/MXF/fast_V01.mxf");
    QJsonObject const video = picture["streams"].toArray()[0].toObject();
    EXPECT_EQ(video["codec_name"].toString(), "dnxhd");
    EXPECT_EQ(video["r_frame_rate"].toString(), "60000/1001");
    EXPECT_EQ(video["nb_read_frames"].toString(), "3");
    EXPECT_EQ(picture["format"].toObject()["tags"].toObject()["timecode"].toString(), "01:00:00:31");
}

// A timeline export of a sequence that keeps a rate of its own, led by a clip of another: the media run at
// the sequence's rate and start at its record time code, as its frames are counted; a clip's export of that
// clip keeps the clip's.
TEST_F(ZarnImageExporterToAvidDNXTest, ATimelinesMediaRunAtItsOwnRateWhateverItsFirstClipRunsAt)
{
    int const w = 1920, h = 1080;
    // Both cases use a clip of the same rate, so the difference in rate and time code comes from
    // the timeline's own rate and the record time codes alone.
    struct Case
    {
        bool timeline;
        char const* rate;
        char const* timecode;
    };
    for (Case const& c : {Case{true, "24/1", "00:00:00:00"}, Case{false, "30000/1001", "01:00:00:00"}}) {
        SCOPED_TRACE(c.timeline ? "timeline" : "clip");
        auto const line = timeline(30000, 1001, 3);
        TOVA::framerate_t own;
        own.numerator = 24;
        own.denominator = 1;
        // Has to come before exporter() below, which reads the frame rate of the line into the
        // export data.
        if (c.timeline)
            line->setOwnFrameRate(own);
        std::uint32_t pixelType = 0;
        auto const context = AvidDNXEncoder_Component::createContext(1272, w, h, pixelType, 1, 1005);
        ASSERT_TRUE(context);
        auto const exporter = this->exporter(line, "1272", w, h, 0);
        SettingsGroup g = group(c.timeline ? "Edit" : "Take", w, h);
        ASSERT_TRUE(exporter->preProcessing(g));
        for (int f : {0, 1, 2}) {
            MediaFrame media = frame(line, g, context, w, h, f);
            // Only a timeline's frames carry the record time code, which counts from 00:00:00:00
            // here; the clip's case leaves the field as frame() made it and expects the clip's own
            // start of 01:00:00:00.
            if (c.timeline)
                media.recordTimeCode = line->recordTimeCode(static_cast<unsigned long>(f));
            ASSERT_TRUE(exporter->process(media));
        }
        ASSERT_TRUE(exporter->postProcessing(g)) << exporter->getLastError();
        QJsonObject const picture = probe(
            out() + (c.timeline ? QStringLiteral("/MXF/edit_V01.mxf") : QStringLiteral("/MXF/take_V01.mxf")));
        QJsonObject const video = picture["streams"].toArray()[0].toObject();
        EXPECT_EQ(video["r_frame_rate"].toString(), QLatin1String(c.rate));
        EXPECT_EQ(video["nb_read_frames"].toString(), "3");
        EXPECT_EQ(picture["format"].toObject()["tags"].toObject()["timecode"].toString(),
                  QLatin1String(c.timecode));
    }
}

// Puts a user's file where the media name "take" leads and exports in overwrite mode: overwriting
// may not reach a folder that the export didn't make.
TEST_F(ZarnImageExporterToAvidDNXTest, AHdExportCarriesTheHdIdAndKeepsAUsersFileInTheWay)
{
    int const w = 1920, h = 1080;
    auto const line = timeline(24, 1, 2);
    // The folder the library would write into holds a file of the user.
    QDir().mkpath(out() + "/take");
    QFile user(out() + "/take/notes.txt");
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("mine");
    user.close();

    std::uint32_t pixelType = 0;
    auto const context = AvidDNXEncoder_Component::createContext(1274, w, h, pixelType, 1, 1005);
    ASSERT_TRUE(context);
    auto const exporter = this->exporter(line, "1274", w, h, 0);
    SettingsGroup g = group("Take", w, h);
    g.outputOptions->fileCreationMode = 1; // overwrite
    ASSERT_TRUE(exporter->preProcessing(g));
    for (int f : {0, 1})
        ASSERT_TRUE(exporter->process(frame(line, g, context, w, h, f)));
    ASSERT_TRUE(exporter->postProcessing(g));
    EXPECT_TRUE(exporter->jobDescription().contains("VC-3 1253"));
    EXPECT_EQ(writertest::readAll(out() + "/take/notes.txt"), "mine");
    // Listing the folder as well as reading the file shows that nothing was added beside the
    // user's notes.
    EXPECT_EQ(QDir(out() + "/take").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"notes.txt"});
    // mediaFolder() still answers with the path after postProcessing(), while the folder itself
    // has been removed.
    EXPECT_FALSE(QFileInfo::exists(exporter->mediaFolder())) << "the library's own folder is gone";

    QFile mxf(out() + "/MXF/take_V01.mxf");
    ASSERT_TRUE(mxf.open(QIODevice::ReadOnly)) << QDir(out() + "/MXF").entryList().join(' ').toStdString();
    // Stream copy hands out the coded frames untouched, so the header bytes read below are the
    // ones that were written into the MXF file.
    QByteArray const raw =
        runTool("ffmpeg", {"-v", "error", "-i", mxf.fileName(), "-c", "copy", "-f", "dnxhd", "-"});
    ASSERT_GT(raw.size(), 0x2C);
    // The id is big-endian and these are the two low bytes of its field: 04 E5 is 4 * 256 + 229 =
    // 1253. The size check above keeps both reads inside the data.
    EXPECT_EQ(std::uint8_t(raw[0x2A]) << 8 | std::uint8_t(raw[0x2B]), 1253)
        << "CID at byte 0x28 of each frame";
    EXPECT_TRUE(QDir(out() + "/MXF").entryList({"*_A*.mxf"}).isEmpty()) << "no tracks selected, no sound";
}

// Runs codec 1270 at HD size and reads the pixels back through ffmpeg, because a wrong range flag
// would leave the file readable but shift its black and white.
TEST_F(ZarnImageExporterToAvidDNXTest, AHd444ExportIs1256AndOtherReadersSeeItsBlackAsBlackAndItsWhiteAsWhite)
{
    int const w = 1920, h = 1080;
    auto const line = timeline(24, 1, 2);
    std::uint32_t pixelType = 0;
    auto const context = AvidDNXEncoder_Component::createContext(1270, w, h, pixelType, 1, 1005);
    ASSERT_TRUE(context);
    // The patches below are built by hand in this format, so the test stops if the encoder asks
    // for another one. frame() can't be used here, as it makes 4:2:2.
    ASSERT_EQ(pixelType, std::uint32_t(PixelType_RB6I));
    // Left half black, right half white, at full range as an export without the restricted box makes them.
    auto patches = boost::make_shared<HostImageParameter>();
    patches->width = std::uint64_t(w);
    patches->height = std::uint64_t(h);
    patches->numChannels = 3;
    patches->pixelType = PixelType_RB6I;
    // Three samples of 16 bits make six bytes a pixel; the array below is allocated in samples,
    // hence half the byte count.
    patches->stride = std::uint64_t(w) * 6;
    patches->bufferSize = patches->stride * std::uint64_t(h);
    auto* samples = new std::uint16_t[patches->bufferSize / 2];
    patches->buffer =
        boost::shared_ptr<void>(samples, [](void* p) { delete[] static_cast<std::uint16_t*>(p); });
    // x counts samples and not pixels: a row has 5760, and the step at 2880 falls exactly between
    // pixels 959 and 960, so no pixel is half black and half white.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            samples[std::size_t(y) * std::size_t(w) * 3 + std::size_t(x)] = x < w * 3 / 2 ? 0 : 65535;

    auto const exporter = this->exporter(line, "1270", w, h, 0);
    SettingsGroup g = group("Patches", w, h);
    ASSERT_TRUE(exporter->preProcessing(g));
    for (int f : {0, 1}) {
        AvidDNXEncoder_Component encoder(&processing, context);
        encoder.addParameters({patches});
        ASSERT_TRUE(encoder.process());
        auto image =
            boost::make_shared<TOVA::TovaZarnImage>(std::uint64_t(w), std::uint64_t(h), ZarnImage::RGB16I);
        ImageOutput_ZarnImage_Component output(&processing);
        output.setup(image);
        output.addParameters(encoder.results);
        ASSERT_TRUE(output.process());
        ASSERT_TRUE(exporter->process(make_mediaframe(line->getFirstClip(), g, image, f, f, {})));
    }
    ASSERT_TRUE(exporter->postProcessing(g));
    EXPECT_TRUE(exporter->jobDescription().contains("VC-3 1256"));
    EXPECT_TRUE(exporter->jobDescription().contains("<mpmad:ColorModel>RGB</mpmad:ColorModel>"));

    QString const mxf = out() + "/MXF/patches_V01.mxf";
    ASSERT_TRUE(QFileInfo::exists(mxf)) << QDir(out() + "/MXF").entryList().join(' ').toStdString();
    QJsonObject const stream = probe(mxf)["streams"].toArray().at(0).toObject();
    EXPECT_EQ(stream["codec_name"].toString(), "dnxhd");
    EXPECT_EQ(stream["profile"].toString(), "DNXHD");
    EXPECT_EQ(stream["pix_fmt"].toString(), "gbrp10le");
    EXPECT_EQ(stream["color_range"].toString(), "pc") << "full-range RGB says so in its descriptor";
    EXPECT_EQ(stream["nb_read_frames"].toString(), "2");
    // One frame only, so the number of bytes is the size of a single coded frame.
    QByteArray const raw =
        runTool("ffmpeg", {"-v", "error", "-i", mxf, "-frames:v", "1", "-c", "copy", "-f", "dnxhd", "-"});
    ASSERT_EQ(raw.size(), 1835008) << "the fixed frame size of 1256";
    EXPECT_EQ(std::uint8_t(raw[0x2A]) << 8 | std::uint8_t(raw[0x2B]), 1256);

    QByteArray const rgb = runTool(
        "ffmpeg", {"-v", "error", "-i", mxf, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb48le", "-"});
    ASSERT_EQ(rgb.size(), w * h * 6);
    // Reads one little-endian 16-bit component and scales it to between 0 and 1. For x = 480, y =
    // 0, c = 0 the offset is 480 * 3 * 2 = 2880 bytes.
    auto const value = [&rgb, w](int x, int y, int c) {
        int const at = ((y * w + x) * 3 + c) * 2;
        return double(std::uint8_t(rgb[at]) | std::uint8_t(rgb[at + 1]) << 8) / 65535.0;
    };
    // Samples columns 480 and 1440, far from the edge at 960 where compression may blur, in the
    // top, middle and bottom rows. The margin of 0.01 is tight enough to notice a range mix-up:
    // black stored at 64 of 1023 would read as about 0.06.
    for (int y : {0, h / 2, h - 1})
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(value(w / 4, y, c), 0.0, 0.01) << "black, row " << y;
            EXPECT_NEAR(value(w * 3 / 4, y, c), 1.0, 0.01) << "white, row " << y;
        }
}

// Two ways for an export to end without a result: a codec that is refused at the first frame, and
// a cancel while the frame queue is full.
TEST_F(ZarnImageExporterToAvidDNXTest, RefusedCodecsCancelAndAFullQueue)
{
    int const w = 256, h = 128;
    auto const line = timeline(25, 1, 40);
    std::uint32_t pixelType = 0;
    auto const context = AvidDNXEncoder_Component::createContext(1274, w, h, pixelType, 1, 1005);
    ASSERT_TRUE(context);
    // "1269" can be read as a number but has no layout; "abc" can't be read at all.
    // preProcessing() accepts both, and the refusal comes with the first frame.
    for (char const* codec : {"1269", "abc"}) {
        auto const refused = exporter(line, codec, w, h, 0);
        SettingsGroup g = group(QStringLiteral("bad%1").arg(codec), w, h);
        ASSERT_TRUE(refused->preProcessing(g));
        EXPECT_FALSE(refused->process(frame(line, g, context, w, h, 0))) << codec;
        EXPECT_FALSE(refused->process(frame(line, g, context, w, h, 1))) << "no later frame either";
        // postProcessing() is called after a cancel as well, and has to report failure rather than
        // finish an export that wrote nothing.
        refused->cancel();
        EXPECT_FALSE(refused->postProcessing(g));
    }
    // The sink has gathered the lines of both refused exports, so these checks don't say which
    // codec caused which line.
    EXPECT_TRUE(lines->contains("Avid DNX Error: Unknown compression type."));
    EXPECT_TRUE(lines->contains("Error determining Avid DNxHR properties."));
    EXPECT_TRUE(lines->contains("Avid::firstPassTasks - Exporter Data is not valid - Invalid Avid Codec"));

    // Frame 0 never comes: 25 frames wait, the 26th blocks until the export is cancelled.
    auto const stuck = exporter(line, "1274", w, h, 0x1);
    SettingsGroup g = group("Stuck", w, h);
    ASSERT_TRUE(stuck->preProcessing(g));
    // All 26 frames are encoded before the thread starts, so the thread spends its time in
    // process() alone and the wait below isn't stretched by encoding.
    std::vector<MediaFrame> queued;
    for (int f = 1; f <= 26; ++f)
        queued.push_back(frame(line, g, context, w, h, f));
    // Written by the job thread and read by the test at the same time, hence atomic. It goes up
    // after process() returns, so a blocked call isn't counted.
    std::atomic<int> handed{0};
    // The lambda refers to local variables of the test, so the thread has to be joined before they
    // go out of scope. The results of process() are not checked here.
    std::thread jobThread([&] {
        for (MediaFrame const& f : queued) {
            stuck->process(f);
            ++handed;
        }
    });
    auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (handed.load() < 25 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reaching 25 isn't proof that the queue is full. The extra wait gives a 26th call that
    // doesn't block the time to return and spoil the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(handed.load(), 25) << "the 26th frame waits for room";
    // The path is taken while the export is still running, so that its removal can be checked
    // after the cancel.
    QString const media = stuck->mediaFolder();
    EXPECT_TRUE(QFileInfo(media).isDir());
    // This is what releases the blocked process() call; without it the join below would wait for
    // ever.
    stuck->cancel();
    jobThread.join();
    EXPECT_EQ(handed.load(), 26);
    // Frame 0 is the very frame the queue was waiting for, and it is refused all the same: a
    // cancelled export doesn't start again.
    EXPECT_FALSE(stuck->process(frame(line, g, context, w, h, 0))) << "refused once stopped";
    EXPECT_FALSE(stuck->postProcessing(g));
    EXPECT_FALSE(QFileInfo::exists(media)) << "a cancel leaves no partial media";
    EXPECT_FALSE(QFileInfo::exists(out() + "/MXF"));
}

// No process() call stands between preProcessing() and postProcessing(): the sound comes from the
// timeline and needs no picture frames.
TEST_F(ZarnImageExporterToAvidDNXTest, AnAudioOnlyExportWritesTheSoundTracksAndTheAle)
{
    auto const line = timeline(24, 1, 4);
    auto const exporter = this->exporter(line, "1274", 256, 128, 0x3);
    exporter->setAudioOnly(true);
    SettingsGroup g = group("Sound", 256, 128);
    ASSERT_TRUE(exporter->preProcessing(g));
    ASSERT_TRUE(exporter->postProcessing(g)) << exporter->getLastError();
    QDir const mxf(out() + "/MXF");
    EXPECT_TRUE(mxf.entryList(QDir::Files).contains("sound_A01.mxf"))
        << mxf.entryList().join(' ').toStdString();
    EXPECT_TRUE(mxf.entryList(QDir::Files).contains("sound_A02.mxf"));
    QByteArray const pcm =
        runTool("ffmpeg", {"-v", "error", "-i", mxf.filePath("sound_A01.mxf"), "-f", "s24le", "-"});
    // At 24 frames a second a frame holds exactly 2000 samples, so 4 frames of 3-byte samples give
    // 24000 bytes, with no rounding to allow for as at 30000/1001.
    EXPECT_EQ(pcm.size(), 4 * 2000 * 3) << "every sound file is finished";
    EXPECT_FALSE(mxf.exists("sound_V01.mxf")) << "a picture track without frames leaves no file";
    EXPECT_TRUE(QFileInfo::exists(out() + "/AvidExport.ale"));
}

namespace {

// The ALE's data rows, each split at its TABs, after the column line.
QList<QStringList> dnxAleRows(QString const& path, QStringList* columns = nullptr)
{
    QStringList const lines = QString::fromLatin1(writertest::readAll(path)).split('\n');
    QList<QStringList> rows;
    // The search is for a whole line. Without a "Data" line, or with a file that can't be read,
    // this is -1, the loop below doesn't run and the result is an empty list.
    int const data = int(lines.indexOf("Data"));
    // The column names are the line right after "Column". They are filled in only when the caller
    // asked for them and the heading exists; otherwise the caller's list stays as it was.
    if (columns && lines.indexOf("Column") >= 0)
        *columns = lines.at(lines.indexOf("Column") + 1).split('\t');
    // Empty lines are skipped, among them the empty piece that split() leaves after the last line
    // break.
    for (int i = data + 1; data >= 0 && i < lines.size(); ++i)
        if (!lines.at(i).isEmpty())
            rows.append(lines.at(i).split('\t'));
    return rows;
}

} // namespace

// Three exports into one folder: first, second under unique names, and second again in overwrite
// mode. Start times of one and two hours show which clip a media file came from.
TEST_F(ZarnImageExporterToAvidDNXTest, TwoClipsOfOneNameFromTwoCardsKeepTheirOwnMediaAndRows)
{
    int const w = 256, h = 128;
    // One clip name on two cards, with time codes of their own.
    auto const card = [this](char const* folder, std::int64_t startSeconds) {
        // getenv() returns null when the variable isn't set, so that case is replaced before the
        // call.
        char const* sdk = std::getenv("K7QSDKPATH");
        EXPECT_EQ(K7QSDK::InitializeSdk(sdk ? sdk : "", K7QSDK::ApplicationOptions), 0);
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = 1;
        spec.fpsNumerator = 24;
        spec.fpsDenominator = 1;
        // The start is counted in frames: 3600 seconds at 24 frames a second are 86400 frames,
        // which reads as 01:00:00:00, and 7200 seconds read as 02:00:00:00.
        spec.absTimecodeStart = startSeconds * 24;
        // Both clips have number 1 and so the same name; a folder for each card keeps the files
        // apart on disk.
        std::string const where = dir.path() + "/" + folder;
        QDir().mkpath(QString::fromStdString(where));
        auto const clip = boost::make_shared<TOVA::K7QClip>(
            QString::fromStdString(pellix::test::makeK7QClip(where, spec, 2)));
        EXPECT_TRUE(clip->is_loaded());
        return boost::make_shared<TIMELINE::TimeLine_Core>(clip, false);
    };
    auto const first = card("cardA", 3600), second = card("cardB", 7200);
    QString const name = first->getFirstClip()->base_name();
    // The collision is what this test is about, so it stops here if the names differ.
    ASSERT_EQ(second->getFirstClip()->base_name(), name);
    QString const reel =
        first->getFirstClip()->getMetadata()->getItem(ClipMetadata::ReelIdFull).value.toString();
    ASSERT_FALSE(reel.isEmpty());
    QString const media = name.toLower();

    std::uint32_t pixelType = 0;
    auto const context = AvidDNXEncoder_Component::createContext(1274, w, h, pixelType, 1, 1005);
    ASSERT_TRUE(context);
    // Each run makes a new exporter, so whatever the later runs know about earlier media and rows
    // they have to find in the output folder. Mode 0 asks for unique names and mode 1 for
    // overwriting.
    auto const run = [&](boost::shared_ptr<TIMELINE::TimeLine_Core> const& line, int mode) {
        auto const exporter = this->exporter(line, "1274", w, h, 0);
        SettingsGroup g = group(name, w, h);
        g.outputOptions->fileCreationMode = mode;
        EXPECT_TRUE(exporter->preProcessing(g));
        for (int f : {0, 1})
            EXPECT_TRUE(exporter->process(frame(line, g, context, w, h, f)));
        EXPECT_TRUE(exporter->postProcessing(g)) << exporter->getLastErrorText().toStdString();
    };
    auto const timecode = [this](QString const& file) {
        return probe(out() + "/MXF/" + file)["format"].toObject()["tags"].toObject()["timecode"].toString();
    };

    // Unique names: the second clip's media take a name of their own, and its row names them.
    run(first, 0);
    run(second, 0);
    QDir const mxf(out() + "/MXF");
    // The _S000 goes in before the track suffix and sorts ahead of _V01.
    EXPECT_EQ(mxf.entryList(QDir::Files), (QStringList{media + "_S000_V01.mxf", media + "_V01.mxf"}));
    EXPECT_EQ(timecode(media + "_V01.mxf"), "01:00:00:00") << "the first clip's media stay";
    EXPECT_EQ(timecode(media + "_S000_V01.mxf"), "02:00:00:00");
    QStringList columns;
    QList<QStringList> rows = dnxAleRows(out() + "/AvidExport.ale", &columns);
    ASSERT_EQ(rows.size(), 2);
    int const nameColumn = int(columns.indexOf("Name")), tapeColumn = int(columns.indexOf("Tape")),
              fileColumn = int(columns.indexOf("Filename"));
    EXPECT_EQ(rows[0][nameColumn], reel);
    EXPECT_EQ(rows[1][nameColumn], reel + "_S000");
    EXPECT_EQ(rows[1][fileColumn], media + "_S000_V01.mxf") << "the row names the file it is of";
    EXPECT_EQ(rows[1][tapeColumn], reel) << "the source is still the camera's reel";
    EXPECT_EQ(rows[1][columns.indexOf("Start")], "02:00:00:00");

    // Overwrite replaces the media of the name, and says so.
    run(second, 1);
    // Still two files: overwriting takes the plain name again and leaves the _S000 media alone.
    EXPECT_EQ(mxf.entryList(QDir::Files), (QStringList{media + "_S000_V01.mxf", media + "_V01.mxf"}));
    EXPECT_EQ(timecode(media + "_V01.mxf"), "02:00:00:00");
    EXPECT_TRUE(lines->contains(QStringLiteral("Replaced %1: the new media have its name")
                                    .arg(mxf.filePath(media + "_V01.mxf"))
                                    .toStdString()));
    // The list grows from two rows to three: overwriting media doesn't take the earlier rows out.
    EXPECT_EQ(dnxAleRows(out() + "/AvidExport.ale").size(), 3);
}

// The folder's list counts 24 frames a second: the row of a 25 fps clip, whose time codes count 25, goes
// into the list beside it named after its rate, with a heading of its own, and the log says where.
// Every media file written gets its row, each at the media's rate, from the media's own start, as long as
// the media and naming its own track: the rows read as ffprobe reads the files.
TEST_F(ZarnImageExporterToAvidDNXTest, EveryMediaFileGetsItsRowAtTheMediasRateAndTracks)
{
    int const w = 256, h = 128, frames = 3;
    // What to export and what its list rows should say. Numerator and denominator of the clip and
    // of the timeline stand apart, so that the two rates can differ.
    struct Case
    {
        char const* label;
        std::uint32_t clipNumerator, clipDenominator;
        std::uint32_t ownNumerator, ownDenominator; // the timeline's own rate; 0 for the clip's export
        char const* fps;
        char const* start;
        char const* end;
    };
    // End is the frame after the last one: three frames from 00:00:00:00 end at 00:00:00:03.
    Case const cases[] = {
        {"a 25 fps timeline led by a 24 fps clip", 24, 1, 25, 1, "25.000", "00:00:00:00", "00:00:00:03"},
        {"a 24 fps timeline led by a 23.976 clip", 24000, 1001, 24, 1, "24.000", "00:00:00:00", "00:00:00:03"},
        {"a 29.97 clip's own export", 30000, 1001, 0, 0, "29.970", "01:00:00:00", "01:00:00:03"},
    };
    std::uint32_t pixelType = 0;
    auto const context = AvidDNXEncoder_Component::createContext(1274, w, h, pixelType, 1, 1005);
    ASSERT_TRUE(context);
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        auto const line = timeline(c.clipNumerator, c.clipDenominator, frames);
        // A zero leaves the line without a rate of its own, and no framerate_t with a zero
        // denominator is set.
        if (c.ownNumerator) {
            TOVA::framerate_t own;
            own.numerator = c.ownNumerator;
            own.denominator = c.ownDenominator;
            line->setOwnFrameRate(own);
        }
        auto const exporter = this->exporter(line, "1274", w, h, 0x3);
        // cut1, cut2 and cut3: the cases share one output folder, and the name is what picks out
        // the rows of the current case below.
        QString const name = QStringLiteral("cut%1").arg(++index);
        SettingsGroup g = group(name, w, h);
        ASSERT_TRUE(exporter->preProcessing(g));
        for (int f = 0; f < frames; ++f) {
            MediaFrame media = frame(line, g, context, w, h, f);
            if (c.ownNumerator)
                media.recordTimeCode = line->recordTimeCode(static_cast<unsigned long>(f));
            ASSERT_TRUE(exporter->process(media));
        }
        ASSERT_TRUE(exporter->postProcessing(g)) << exporter->getLastErrorText().toStdString();

        QString ale = out() + "/AvidExport.ale";
        // The rows may be in the main list or in the one named after their rate. The FPS heading
        // decides: if the main list doesn't have this rate, the other path is taken, and the check
        // after it fails if that doesn't have it either.
        if (!writertest::readAll(ale).contains(QStringLiteral("\nFPS\t%1\n").arg(c.fps).toLatin1()))
            ale = out() + QStringLiteral("/AvidExport_%1fps.ale").arg(c.fps);
        EXPECT_TRUE(writertest::readAll(ale).contains(QStringLiteral("\nFPS\t%1\n").arg(c.fps).toLatin1()));
        QStringList columns;
        QList<QStringList> rows = dnxAleRows(ale, &columns);
        int const file = int(columns.indexOf("Filename"));
        // Drops the rows of earlier cases. value() gives an empty string for an index outside the
        // row, so a short row or a missing Filename column filters rows out instead of reading
        // past the end.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](QStringList const& row) { return !row.value(file).startsWith(name); }),
                   rows.end());
        QStringList files, tracks;
        for (QStringList const& row : rows) {
            files << row[file];
            tracks << row[columns.indexOf("Tracks")];
            EXPECT_EQ(row[columns.indexOf("Start")], c.start) << row[file].toStdString();
            EXPECT_EQ(row[columns.indexOf("End")], c.end) << row[file].toStdString();
            // Sound files are probed like the picture, so all three have to carry the start time
            // that their row states.
            QJsonObject const probed = probe(out() + "/MXF/" + row[file]);
            EXPECT_EQ(probed["format"].toObject()["tags"].toObject()["timecode"].toString().replace(';', ':'),
                      c.start)
                << row[file].toStdString();
        }
        // The order of the rows is checked too: the sound tracks come first and the picture last.
        EXPECT_EQ(files, (QStringList{name + "_A01.mxf", name + "_A02.mxf", name + "_V01.mxf"}));
        EXPECT_EQ(tracks, (QStringList{"A1", "A2", "V"}));
        QJsonObject const video =
            probe(out() + "/MXF/" + name + "_V01.mxf")["streams"].toArray()[0].toObject();
        EXPECT_EQ(video["nb_read_frames"].toString(), QString::number(frames));
    }
}

TEST_F(ZarnImageExporterToAvidDNXTest, ARowOfAnotherRateGoesIntoTheListOfItsRate)
{
    int const w = 256, h = 128;
    std::uint32_t pixelType = 0;
    auto const context = AvidDNXEncoder_Component::createContext(1274, w, h, pixelType, 1, 1005);
    ASSERT_TRUE(context);
    // ASSERT leaves only the lambda, not the test, so after a failed run the checks further down
    // still take place.
    auto const run = [&](std::uint32_t fps, QString const& name) {
        auto const line = timeline(fps, 1, 2);
        auto const exporter = this->exporter(line, "1274", w, h, 0);
        SettingsGroup g = group(name, w, h);
        ASSERT_TRUE(exporter->preProcessing(g));
        for (int f : {0, 1})
            ASSERT_TRUE(exporter->process(frame(line, g, context, w, h, f)));
        EXPECT_TRUE(exporter->postProcessing(g)) << exporter->getLastErrorText().toStdString();
    };
    // The order matters: the first export makes the list and thereby fixes its rate at 24, and the
    // 25 fps row is then the one that doesn't fit.
    run(24, QStringLiteral("day24"));
    run(25, QStringLiteral("day25"));
    QString const ale = out() + "/AvidExport.ale";
    QString const own = out() + "/AvidExport_25.000fps.ale";
    // One row still: the second export didn't add to the list of the other rate.
    EXPECT_EQ(dnxAleRows(ale).size(), 1);
    QStringList columns;
    QList<QStringList> const rows = dnxAleRows(own, &columns);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(writertest::readAll(own).contains("\nFPS\t25.000\n"));
    // Two frames from 01:00:00:00 end at 01:00:00:02, a time code of 25 frames a second.
    EXPECT_EQ(rows[0][columns.indexOf("End")], "01:00:00:02");
    EXPECT_TRUE(
        lines->contains(QStringLiteral("The media's row went into %1: %2 is a list of 24.000 frames per "
                                       "second, and this row counts 25.000")
                            .arg(own, ale)
                            .toStdString()));
}

// Two kinds of file under the list's name that the export may not write to. In both cases the
// media stay, the file keeps its bytes, and the failure names the path.
TEST_F(ZarnImageExporterToAvidDNXTest, AForeignAleIsLeftAsItIsAndTheRunSaysSo)
{
    int const w = 256, h = 128;
    std::uint32_t pixelType = 0;
    auto const context = AvidDNXEncoder_Component::createContext(1274, w, h, pixelType, 1, 1005);
    ASSERT_TRUE(context);
    QString const elsewhere = QString::fromStdString(dir.path()) + "/elsewhere.ale";
    struct Case
    {
        char const* what;
        bool link;
    };
    for (Case const& c : {Case{"a text file of the user", false}, Case{"a link to a list elsewhere", true}}) {
        QString const ale = out() + "/AvidExport.ale";
        QDir().mkpath(out());
        // Both cases use the same paths, so whatever the one before left is removed. Removing a
        // symbolic link takes the link away and not the file it points to, so the target is
        // removed separately.
        QFile::remove(ale);
        QFile::remove(elsewhere);
        // The linked file is laid out as a list, so its content is no reason to refuse it; the
        // other case is a plain file whose content is not a list.
        QByteArray const kept = c.link ? QByteArray("Heading\nFIELD_DELIM\tTABS\n\nColumn\nName\n\nData\nX\n")
                                       : QByteArray("my notes, not a list\n");
        QFile file(c.link ? elsewhere : ale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kept);
        file.close();
        if (c.link) {
            ASSERT_TRUE(QFile::link(elsewhere, ale));
        }

        auto const line = timeline(24, 1, 2);
        auto const exporter = this->exporter(line, "1274", w, h, 0);
        SettingsGroup g = group(QStringLiteral("foreign%1").arg(int(c.link)), w, h);
        ASSERT_TRUE(exporter->preProcessing(g));
        for (int f : {0, 1})
            ASSERT_TRUE(exporter->process(frame(line, g, context, w, h, f)));
        // The picture has been written by now, yet the run as a whole reports failure, because the
        // row for it couldn't be added.
        EXPECT_FALSE(exporter->postProcessing(g)) << c.what;
        EXPECT_EQ(exporter->getLastError(), ZarnImageProcessor::UnableToSave) << c.what;
        EXPECT_TRUE(exporter->getLastErrorText().contains(ale)) << exporter->getLastErrorText().toStdString();
        EXPECT_EQ(writertest::readAll(c.link ? elsewhere : ale), kept) << c.what;
        // Replacing the path with a new file would leave the target's bytes alone but turn the
        // link into an ordinary file, so the link itself is checked as well.
        EXPECT_EQ(QFileInfo(ale).isSymLink(), c.link);
        // The bool becomes 0 or 1, matching the group names above: foreign0 for the text file and
        // foreign1 for the link.
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral("%1/MXF/foreign%2_V01.mxf").arg(out()).arg(int(c.link))))
            << "the media are kept";
    }
}
