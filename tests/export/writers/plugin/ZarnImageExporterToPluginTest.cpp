// The plug-in exporter over a test export plug-in: frames in any order reach it in order, each with the
// frame rule's samples of the timeline's sound; a missing frame, a failing plug-in, a short image and a
// clip of another sample rate.
#include "export/writers/plugin/ZarnImageExporterToPlugin.h"

#include "core/WidgetApplication.h"
#include "export/writers/GeneratedSoundClip.h"
#include "prefs/PluginManager.h"
#include "time/FrameSampleRule.h"
#include "timeline/TimeLine_Core.h"

#include <QApplication>

#include <cstdlib>

namespace {

// Each test gets its own folder, log sink, plug-in manager and recording job. Exporters hold a
// pointer to the job, so they must not outlive the fixture; the tests keep them as locals.
class ZarnImageExporterToPluginTest : public ::testing::Test
{
protected:
    ZarnImageExporterToPluginTest() : lines(boost::make_shared<pellix::test::CapturingSink>())
    {
        testapplication::shared<QApplication>("test_export_writers");
        Logger::Instance().setLogLevel(11);
        Logger::Instance().addSink(lines);
        bool newer = false, update = false;
        // The two flags are results of the load that the tests do not look at.
        manager->loadAll(TEST_EXPORT_PLUGINS, newer, update);
    }
    // The logger is a singleton, so a sink left behind would go on receiving the messages of later
    // tests. This removes all sinks, not just the one added above.
    ~ZarnImageExporterToPluginTest() override { Logger::Instance().removeAllSinks(); }

    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline(std::uint32_t num, std::uint32_t den, std::uint32_t sampleRate = 48000)
    {
        // The running number keeps clips in the same folder apart and shows up in their names: the
        // first is A001_C001, the second A001_C002. Clips are 6 frames long.
        auto const clip = writertest::generatedSoundClip(dir.path(), unsigned(++clips), num, den, 6, sampleRate);
        return boost::make_shared<TIMELINE::TimeLine_Core>(clip, false);
    }

    // Builds an exporter ready for preProcessing. The mask selects the audio channels by bit: 0x3
    // gives two channels, and 0 exports no sound at all.
    std::unique_ptr<ZarnImageExporterToPlugin> exporter(boost::shared_ptr<TIMELINE::TimeLine_Core> const& line,
                                                        QString const& data, std::uint64_t mask)
    {
        auto made = std::make_unique<ZarnImageExporterToPlugin>("com.test.exporter", manager);
        EXPECT_TRUE(made->found());
        made->setTimeLine(line);
        made->setExporterData(data);
        made->enableExternalAudio(false);
        made->setAudioChannelMask(mask);
        made->setExportJob(&job);
        return made;
    }

    // The size and pixel type fix the bytes of a frame: 64 x 32 pixels x 3 channels x 2 bytes =
    // 12288, the number expected in the plug-in's video track line.
    SettingsGroup group(QString const& name)
    {
        SettingsGroup g = writertest::groupFor(QString::fromStdString(dir.path()) + "/out", name);
        g.outputOptions->width = 64;
        g.outputOptions->height = 32;
        g.outputOptions->exportPixelType = ZarnImage::RGB16I;
        return g;
    }

    // The width can differ from the group's 64, which is how a test makes an image too small for
    // its track.
    MediaFrame frame(SettingsGroup const& g, boost::shared_ptr<TIMELINE::TimeLine_Core> const& line, int f,
                     int width = 64)
    {
        return writertest::frameOf(g, writertest::rgb16Image(width, 32, writertest::ramp), f, line->getFirstClip());
    }

    // The plug-in's record of one export.
    QStringList calls(QString const& name) const
    {
        // The path matches the output folder and name given to group(). Skipping empty parts drops
        // the empty piece after the last newline. The plug-in writes the file when the export
        // finishes, so read it after postProcessing.
        return QString::fromUtf8(writertest::readAll(QString::fromStdString(dir.path()) + "/out/" + name + "/calls.txt"))
            .split('\n', Qt::SkipEmptyParts);
    }

    static QStringList starting(QStringList const& all, QString const& prefix)
    {
        QStringList found;
        for (QString const& line : all)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

    pellix::test::TempDir dir;
    boost::shared_ptr<pellix::test::CapturingSink> lines;
    std::shared_ptr<PluginManager> manager = std::make_shared<PluginManager>();
    writertest::RecordingJob job;
    int clips = 0;
};

} // namespace

TEST_F(ZarnImageExporterToPluginTest, FramesReachThePluginInOrderWithTheirFramesSound)
{
    struct Case
    {
        std::uint32_t num, den;
        QString data;
        int bytesPerSample;
        // The largest count a frame of this rate can have, which sizes the audio buffer; the
        // vector below holds the count of each of the three frames.
        std::uint64_t samplesPerFrame;
        std::vector<int> samples;
    };
    QString const fourByte = "<Plugin><Fields><Field><Name>uncompressedOption</Name><Value>TRUE</Value></Field>"
                             "</Fields></Plugin>";
    // At 48000 Hz, 24 fps gives 2000 samples a frame and 25 fps gives 1920. At 30000/1001 a frame
    // lasts 1601.6 samples, so frames start at 0, 1601, 3203 and 4804, which makes counts of 1601,
    // 1602 and 1601.
    for (Case const& c : {Case{24, 1, "<Plugin/>", 3, 2000, {2000, 2000, 2000}},
                          Case{25, 1, fourByte, 4, 1920, {1920, 1920, 1920}},
                          Case{30000, 1001, "<Plugin/>", 3, 1602, {1601, 1602, 1601}}}) {
        SCOPED_TRACE(c.num);
        auto const line = timeline(c.num, c.den);
        auto const plugin = exporter(line, c.data, 0x3);
        EXPECT_EQ(plugin->getPluginName(), "Test Exporter");
        QString const name = QStringLiteral("run%1").arg(c.num);
        SettingsGroup g = group(name);
        ASSERT_TRUE(plugin->preProcessing(g));
        EXPECT_EQ(plugin->samplesPerFrame(), c.samplesPerFrame);
        // Two channels of the largest frame: 2 x 2000 x 3 = 12000 bytes in the first case.
        EXPECT_EQ(plugin->audioBufferSize(), 2 * c.samplesPerFrame * std::uint64_t(c.bytesPerSample));
        // Frame 1 arrives before frame 0 and has to wait for it, since the plug-in's record must
        // read 0, 1, 2.
        for (int f : {1, 0, 2})
            ASSERT_TRUE(plugin->process(frame(g, line, f)));
        ASSERT_TRUE(plugin->postProcessing(g));

        QStringList const all = calls(name);
        EXPECT_EQ(starting(all, "audio track"), QStringList{QStringLiteral("audio track 2 %1 %2")
                                                                .arg(c.samplesPerFrame)
                                                                .arg(c.bytesPerSample == 4 ? 1 : 0)});
        EXPECT_EQ(starting(all, "video track"), QStringList{"video track 64x32 12288"});
        QStringList frames;
        // Takes the frame number alone and leaves out the pixel sum that follows it on the line.
        for (QString const& l : starting(all, "frame "))
            frames << l.section(' ', 1, 1);
        EXPECT_EQ(frames, (QStringList{"0", "1", "2"}));
        QStringList expectedSound;
        TIMELINE::FrameRate const rate{c.num, c.den};
        // The position is counted from the start of the timeline and the size is the frame's own.
        // At 30000/1001, frame 1 starts at sample 1601 and has 1602 x 2 x 3 = 9612 bytes.
        for (int f = 0; f < 3; ++f)
            expectedSound << QStringLiteral("sound %1 %2 %3 data")
                                 .arg(f)
                                 .arg(TIMELINE::sampleOfFrame(f, 48000, rate))
                                 .arg(c.samples[std::size_t(f)] * 2 * c.bytesPerSample);
        EXPECT_EQ(starting(all, "sound"), expectedSound);
    }
}

TEST_F(ZarnImageExporterToPluginTest, AMissingFrameAFailingPluginAndAShortImageEndTheirExportsOnly)
{
    auto const line = timeline(24, 1);
    {
        // Frame 2 never comes: the export still ends, with the frames that did.
        auto const plugin = exporter(line, "<Plugin/>", 0);
        SettingsGroup g = group("gap");
        ASSERT_TRUE(plugin->preProcessing(g));
        // Frame 3 is accepted although frame 2 is still missing. It must have reached the plug-in
        // by the time postProcessing returns.
        for (int f : {0, 1, 3})
            ASSERT_TRUE(plugin->process(frame(g, line, f)));
        ASSERT_TRUE(plugin->postProcessing(g));
        QStringList frames;
        for (QString const& l : starting(calls("gap"), "frame "))
            frames << l.section(' ', 1, 1);
        EXPECT_EQ(frames, (QStringList{"0", "1", "3"}));
        EXPECT_TRUE(starting(calls("gap"), "sound").isEmpty()) << "no tracks selected, no sound";
    }
    {
        // The plug-in throws at frame 1: that export fails, the program goes on.
        auto const plugin = exporter(line, "<Plugin><settings>throwAt=1;</settings></Plugin>", 0);
        SettingsGroup g = group("throws");
        ASSERT_TRUE(plugin->preProcessing(g));
        EXPECT_TRUE(plugin->process(frame(g, line, 0)));
        // The return value is left unchecked here; the failure is asserted on postProcessing and
        // on the log.
        plugin->process(frame(g, line, 1));
        EXPECT_FALSE(plugin->postProcessing(g));
        EXPECT_TRUE(lines->contains("Plugin com.test.exporter failed to process frame 1"));
        EXPECT_FALSE(plugin->process(frame(g, line, 2))) << "refused after the failure";
    }
    {
        // An image smaller than the track's frame is not handed to the plug-in.
        auto const plugin = exporter(line, "<Plugin/>", 0);
        SettingsGroup g = group("short");
        ASSERT_TRUE(plugin->preProcessing(g));
        // A 16 pixel wide image has 3072 bytes, while the plug-in reads the track's 12288 from
        // whatever it gets. Handing the image over would make it read past the end.
        plugin->process(frame(g, line, 0, 16));
        EXPECT_FALSE(plugin->postProcessing(g));
        EXPECT_TRUE(lines->contains("ZarnImageExporterToPlugin - Frame: 0 has an invalid TovaImage!"));
    }
    // The job is shared by the three exports above, so its list holds frames of all of them; the
    // failed frame 1 belongs to the throwing export.
    EXPECT_NE(std::find(job.processed.begin(), job.processed.end(), std::make_pair(1, false)), job.processed.end())
        << "the job hears of the failed frame";
    EXPECT_FALSE(ZarnImageExporterToPlugin("com.test.none", manager).found());
}

TEST_F(ZarnImageExporterToPluginTest, SoundOfAnotherSampleRateFailsPreProcessing)
{
    // The export works at 48000 Hz, the default of timeline(), so a clip of 44100 Hz does not fit.
    auto const line = timeline(24, 1, 44100);
    auto const plugin = exporter(line, "<Plugin/>", 0x1);
    SettingsGroup g = group("rate");
    EXPECT_FALSE(plugin->preProcessing(g));
    EXPECT_EQ(plugin->getLastError(), ZarnImageProcessor::InvalidAudioSampleRate);
    EXPECT_TRUE(lines->contains("Audio sample rate mismatch."));

    // Without tracks selected the rate is not asked.
    auto const silent = exporter(line, "<Plugin/>", 0);
    // The same 44100 Hz timeline passes here, as the mask of 0 selects no channels.
    SettingsGroup h = group("silent");
    EXPECT_TRUE(silent->preProcessing(h));
    EXPECT_TRUE(silent->postProcessing(h));
}

TEST_F(ZarnImageExporterToPluginTest, MetadataOfATimelineFrameIsTheShownClipsAtItsOwnFrame)
{
    auto const first = writertest::generatedSoundClip(dir.path(), unsigned(++clips), 24, 1, 6);
    auto const second = writertest::generatedSoundClip(dir.path(), unsigned(++clips), 24, 1, 6);
    // In and out are both included, so frames 2 to 5 give four timeline frames. With the first
    // clip's six, the timeline covers frames 0 to 9 and frame 10 lies past its end.
    second->setInAndOut(2, 5);
    auto const line = boost::make_shared<TIMELINE::TimeLine_Core>(
        QList<boost::shared_ptr<TOVA::Clip>>{first, second}, false);
    auto const plugin = exporter(line, "<Plugin/>", 0);
    struct Row
    {
        // Rows 5 and 6 sit on either side of the cut, where a wrong clip start would show first.
        std::int64_t frame;
        char const* text;
    };
    // Timeline frames 6 to 9 show the second clip's frames 2 to 5 (edge time codes from 02:00:00:00).
    for (Row const& row :
         {Row{0, "A001_C001_0101AB 02:00:00:00 0"}, Row{5, "A001_C001_0101AB 02:00:00:05 5"},
          Row{6, "A001_C002_0101AB 02:00:00:02 2"}, Row{9, "A001_C002_0101AB 02:00:00:05 5"}})
        EXPECT_EQ(plugin->getMetadata("|clip name| |edge timecode| |frame #|", row.frame), row.text)
            << "timeline frame " << row.frame;
    // Past the end the black filler shows.
    EXPECT_EQ(plugin->getMetadata("|image gamma space|", 10), "REC 709");
}
