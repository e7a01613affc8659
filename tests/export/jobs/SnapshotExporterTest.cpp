// The viewer's snapshot exporter: the still size, the built-in presets and their exporter data, the
// export tool's preset, a missing folder, and the three kinds of snapshot.
#include "export/jobs/SnapshotExporter.h"

#include "JobsTestSupport.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/StillClip.h"
#include "decode/ClipFramingSettings.h"
#include "export/formats/ExportFormatExporterData.h"
#include "export/formats/ExportPreset.h"
#include "export/jobs/ExportPresetSource.h"
#include "export/jobs/ExportSnapshotJobDescriptionConcrete.h"
#include "frames/FrameRequest.h"
#include "platform/os/DisplayProfile.h"
#include "prefs/SnapshotSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "support/K7QFixture.h"
#include "timeline/TimeLine_Core.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

namespace {

class FixedPresetSource : public ExportPresetSource
{
public:
    boost::shared_ptr<ExportPreset> selectedPreset() override
    {
        // Counted before the null check, so a request that finds nothing selected still counts.
        ++asked;
        // The caller gets a copy, so an output folder filled in by the exporter does not reach the
        // preset kept here.
        return preset ? boost::make_shared<ExportPreset>(*preset) : nullptr;
    }
    boost::shared_ptr<ExportPreset> preset;
    int asked = 0;
};

class SnapshotExporterTest : public JobsTest
{
protected:
    SnapshotExporterTest() : settings(boost::make_shared<SnapshotSettings>())
    {
        // folder() creates the directory, so the missing-folder path is taken only by tests that
        // point the setting elsewhere.
        settings->directory = folder("snapshots");
    }

    boost::shared_ptr<TOVA::K7QClip> clip(uint32_t width = 64, uint32_t height = 32, uint64_t frames = 4)
    {
        // The values fill the first three members of JobsClipOptions by position. Swapping width
        // and height there would still compile and would turn the pictures of these clips on their
        // side.
        return generatedClip({frames, width, height});
    }

    static boost::shared_ptr<ExportSnapshotJobDescriptionConcrete>
    snapshot(ExportJobDescriptionPtr const& job)
    {
        // The result is null both for a null job and for a job of another kind, so one ASSERT_TRUE
        // covers both.
        return boost::dynamic_pointer_cast<ExportSnapshotJobDescriptionConcrete>(job);
    }

    static ExportFormatPtr format(ExportJobDescriptionPtr const& job)
    {
        // value(0) yields a null pointer when the preset has no formats, where first() would not
        // be allowed. The job itself must not be null.
        return job->getPreset()->formats.value(0);
    }

    // Held by pointer in the exporter too: tests may change it after the exporter is built, and
    // useExportPreset can come back changed.
    boost::shared_ptr<SnapshotSettings> settings;
};

} // namespace

TEST_F(SnapshotExporterTest, StillSizeFollowsQualityCropAndQuarterTurns)
{
    auto const big = clip(4096, 2160, 1);
    // Qualities 1, 2 and 4 divide each side by two to that power: quality 4 gives 4096 / 16 = 256
    // and 2160 / 16 = 135. The values 0, 5 and -1 leave the full size.
    struct Case
    {
        int quality;
        int width, height;
    } const sizes[] = {{2, 1024, 540},  {1, 2048, 1080}, {4, 256, 135},
                       {0, 4096, 2160}, {5, 4096, 2160}, {-1, 4096, 2160}};
    for (Case const& c : sizes)
        EXPECT_EQ(SnapshotExporter::snapshotSize(*big, c.quality), QSize(c.width, c.height)) << c.quality;
    // 66 / 4 is 16.5 and is cut to 16, while 32 / 4 is exactly 8.
    EXPECT_EQ(SnapshotExporter::snapshotSize(*clip(66, 32, 1), 2), QSize(16, 8)) << "integer parts";

    auto const framing = big->getFramingSettings();
    ASSERT_TRUE(framing);
    // The framing belongs to the clip, so each change made through this pointer is seen by the
    // next snapshotSize call on it.
    framing->setCropSetting(ClipFramingSettings::CustomCrop);
    framing->setCropWidth(1920);
    framing->setCropHeight(1080);
    EXPECT_EQ(SnapshotExporter::snapshotSize(*big, 3), QSize(1920, 1080)) << "a crop is not divided";
    // Only odd multiples of 90 degrees swap the sides, in either direction and past a full circle:
    // 450 is 360 + 90 and swaps, while 180 and 45 do not.
    struct Turn
    {
        float degrees;
        bool swapped;
    } const turns[] = {{90, true}, {270, true}, {-90, true}, {180, false}, {45, false}, {450, true}};
    for (Turn const& t : turns) {
        framing->setRotation(t.degrees);
        EXPECT_EQ(SnapshotExporter::snapshotSize(*big, 3), t.swapped ? QSize(1080, 1920) : QSize(1920, 1080))
            << t.degrees;
    }
    framing->setCropWidth(500);
    framing->setCropHeight(500);
    framing->setRotation(90);
    EXPECT_EQ(SnapshotExporter::snapshotSize(*big, 0), QSize(500, 500));

    // The still's format carries the size.
    framing->setCropSetting(ClipFramingSettings::NoCrop);
    // The quarter turn set above stays on the clip until it is reset, and this part expects an
    // unturned 1024 by 540, the same as quality 2 in the table.
    framing->setRotation(0);
    settings->quality = SnapshotSettings::Quarter;
    SnapshotExporter exporter(settings, nullptr);
    auto const job = exporter.generateExportJob(big, 0L);
    ASSERT_TRUE(job);
    EXPECT_EQ(format(job)->width, 1024);
    EXPECT_EQ(format(job)->height, 540);
}

TEST_F(SnapshotExporterTest, BuiltInPresetsCarryTheExporterDataOfTheirFormat)
{
    QSettings().setValue(QStringLiteral("display/profile_path"), QStringLiteral("/profiles/panel.icc"));
    // The colour manager's profile wins when the machine has one, and the stored setting counts
    // only when that path is empty. The expected value follows the same choice, so the test does
    // not depend on the machine.
    QString const profile = DisplayProfile::colorManagerProfilePath().isEmpty()
                                ? QStringLiteral("/profiles/panel.icc")
                                : DisplayProfile::colorManagerProfilePath();
    auto general = boost::make_shared<ZarnTovaGeneralSettings>();
    // This figure is looked for again in the output transform of each format, which ties that
    // transform to the monitor settings handed to the exporter.
    general->getMonitorTransformSettings()->setHdrPeakNits(1234);
    SnapshotExporter exporter(settings, general);
    auto const shot = clip();
    // The root is searched for as an opening tag in the exporter data, and the properties are
    // compared as text, numbers included.
    struct Case
    {
        SnapshotSettings::Format setting;
        int type;
        char const* root;
        std::vector<std::pair<char const*, QString>> properties;
    } const cases[] = {
        {SnapshotSettings::DPX, 0, "DPXS", {{"BitDepth", "10"}, {"Endianness", "0"}, {"MaxWriters", "1"}}},
        {SnapshotSettings::TIFF,
         1,
         "TIFF",
         {{"BitDepth", "16"},
          {"Compression", "0"},
          {"ProfileName", ""},
          {"ProfilePath", profile},
          {"WriteXMP", "1"}}},
        {SnapshotSettings::JPEG,
         3,
         "JPEG",
         {{"Quality", "100"}, {"MaxWriters", "1"}, {"ProfilePath", profile}}},
    };
    for (Case const& c : cases) {
        // One exporter serves all the cases, so the format has to be read from the settings at
        // each call and not once at construction.
        settings->format = c.setting;
        auto const job = exporter.generateExportJob(shot, 1L);
        ASSERT_TRUE(job);
        ExportPresetPtr const preset = job->getPreset();
        EXPECT_EQ(preset->name, QStringLiteral("Snapshot"));
        EXPECT_EQ(preset->outputFolderSelMode, 2);
        EXPECT_EQ(preset->outputFolder, settings->directory);
        ExportFormatPtr const f = format(job);
        EXPECT_EQ(int(f->formatType), c.type);
        EXPECT_EQ(f->fitStyle, 1);
        EXPECT_FALSE(f->useExtAudio);
        EXPECT_EQ(f->outputTransform.getHdrPeakNits(), 1234) << "in the monitor's colour";
        ExportFormatExporterData data(QStringLiteral("x"));
        // Properties can only be compared once the text has parsed, hence the assertion before the
        // loop over them.
        ASSERT_TRUE(data.setContent(f->exporterData));
        EXPECT_TRUE(f->exporterData.contains(QStringLiteral("<") + c.root)) << f->exporterData.toStdString();
        for (auto const& [name, value] : c.properties)
            EXPECT_EQ(data.getProperty(QString::fromLatin1(name)).toString(), value) << c.root << " " << name;

        // An outside reader agrees that the document is well-formed.
        QString const file = QString::fromStdString(home.file(std::string(c.root) + ".xml"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f->exporterData.toUtf8());
        // Closing flushes the buffered text, without which the other process could read a file
        // that is cut short.
        out.close();
        // execute() returns the exit code, or a negative number when the program cannot be
        // started, so a machine without xmllint fails here too.
        EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}), 0);
    }
}

TEST_F(SnapshotExporterTest, TheExportToolsPresetIsUsedOrTheChoiceIsSwitchedOff)
{
    auto const shot = clip();
    FixedPresetSource source;
    // The settings now point at a local object, which must outlive each job generated until the
    // pointer is cleared at the end.
    settings->presetSource = &source;
    settings->useExportPreset = true;
    SnapshotExporter exporter(settings, nullptr);

    // Nothing selected: the built-in still, and the choice is off afterwards.
    auto const fallback = exporter.generateExportJob(shot, 0L);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->getPreset()->name, QStringLiteral("Snapshot"));
    EXPECT_FALSE(settings->useExportPreset);
    EXPECT_EQ(source.asked, 1);

    // The fallback above switched the choice off, so it has to be switched on again before the
    // source is asked.
    settings->useExportPreset = true;
    source.preset = boost::make_shared<ExportPreset>();
    source.preset->name = QStringLiteral("Dailies");
    // Mode 1 with an empty folder takes the snapshot directory, which is why that directory turns
    // up in the job's preset.
    source.preset->outputFolderSelMode = 1;
    auto const taken = snapshot(exporter.generateExportJob(shot, 0L));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->getPreset()->name, QStringLiteral("Dailies"));
    EXPECT_EQ(taken->getPreset()->outputFolder, settings->directory) << "mode 1 without a folder";
    EXPECT_FALSE(taken->getPromptFlag());
    EXPECT_TRUE(source.preset->outputFolder.isEmpty()) << "a fresh preset each time";

    // With the directory cleared as well, mode 1 has no folder left to take, and the job asks.
    settings->directory.clear();
    EXPECT_TRUE(snapshot(exporter.generateExportJob(shot, 0L))->getPromptFlag());
    // In mode 2 the job asks even though the snapshot directory is back, while the preset's own
    // folder is still empty.
    source.preset->outputFolderSelMode = 2;
    settings->directory = folder("snapshots");
    EXPECT_TRUE(snapshot(exporter.generateExportJob(shot, 0L))->getPromptFlag());
    // Having to ask does not switch the choice off. That happens when there is no preset or no
    // source.
    EXPECT_TRUE(settings->useExportPreset);

    settings->presetSource = nullptr;
    exporter.generateExportJob(shot, 0L);
    EXPECT_FALSE(settings->useExportPreset) << "no preset source at all";
}

TEST_F(SnapshotExporterTest, StillsExportACopyAtTheFrameAndAMissingFolderForcesThePrompt)
{
    auto const shot = clip(64, 32, 6);
    // Points of 1-4 around frame 3 make it visible whether the job narrowed its own copy or the
    // clip it was given.
    shot->setInAndOut(1, 4);
    SnapshotExporter exporter(settings, nullptr);
    auto const job = snapshot(exporter.generateExportJob(shot, 3L));
    ASSERT_TRUE(job);
    EXPECT_NE(job->getClip(), shot);
    EXPECT_EQ(job->getClip()->getIn(), 3);
    EXPECT_EQ(job->getClip()->getOut(), 3);
    EXPECT_EQ(shot->getIn(), 1) << "the bin's clip keeps its points";
    EXPECT_EQ(shot->getOut(), 4);
    EXPECT_EQ(job->getFrameNum(), 3u);
    EXPECT_FALSE(job->getPromptFlag());

    settings->directory = QString::fromStdString(home.file("gone"));
    EXPECT_TRUE(snapshot(exporter.generateExportJob(shot, 3L))->getPromptFlag());
    // levelOf returns 0 when no line holds the text, so a 4 proves both that the message was
    // logged and at which level.
    EXPECT_EQ(levelOf("WARNING Snapshot: Output folder " + home.file("gone") +
                      " doesn't exist -- forcing prompt for filename."),
              4);
    settings->directory.clear();
    // An empty directory is not treated as a missing one: only a path that is set but does not
    // exist forces the prompt.
    EXPECT_FALSE(snapshot(exporter.generateExportJob(shot, 3L))->getPromptFlag()) << "an empty folder passes";

    // On a timeline: the clip under the frame, nothing without a timeline.
    auto timeline = boost::make_shared<TIMELINE::TimeLine_Core>(shot, true);
    // Timeline frames count from the clip's in point, so frame 2 of a clip that starts at 1 is
    // clip frame 1 + 2 = 3.
    auto const under = snapshot(exporter.generateExportJob(TIMELINE::frame_t(timeline, 2)));
    ASSERT_TRUE(under);
    EXPECT_EQ(under->getFrameNum(), 3u) << "timeline frame 2 of a clip from 1";
    // A default frame has no timeline, and both entry points answer it with a null job.
    EXPECT_FALSE(exporter.generateExportJob(TIMELINE::frame_t()));
    EXPECT_FALSE(exporter.generateK7QSnapshotExportJob(TIMELINE::frame_t()));
}

TEST_F(SnapshotExporterTest, RawSnapshotsAskOnlyForAMissingFolderAndTakeTheStillsSource)
{
    auto const shot = clip(64, 32, 6);
    // Switched on so that the false prompt flag below can only mean that raw snapshots ignore the
    // setting.
    settings->promptForFilename = true;
    SnapshotExporter exporter(settings, nullptr);
    auto timeline = boost::make_shared<TIMELINE::TimeLine_Core>(shot, true);
    auto const raw = snapshot(exporter.generateK7QSnapshotExportJob(TIMELINE::frame_t(timeline, 4)));
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->getPromptFlag()) << "the prompt setting plays no part";
    EXPECT_EQ(int(format(raw)->formatType), int(ExportFormat::K7QTrim));
    // Raw snapshots use folder mode 1, unlike the built-in stills, which use mode 2.
    EXPECT_EQ(raw->getPreset()->outputFolderSelMode, 1);
    EXPECT_TRUE(format(raw)->exporterData.isEmpty());
    EXPECT_EQ(raw->getClip()->getIn(), 4);
    EXPECT_EQ(raw->getClip()->getOut(), 4);

    auto const still =
        boost::make_shared<TOVA::StillClip>(shot, 2, 2, QStringLiteral("still-1"), QByteArray());
    auto stillLine = boost::make_shared<TIMELINE::TimeLine_Core>(boost::shared_ptr<TOVA::Clip>(still), true);
    // The still's timeline is asked for its frame 0, and the job must lead back to the raw clip
    // behind it. The path ties the job to that clip, and the cast below rules out that it still
    // carries the still.
    auto const fromStill = snapshot(exporter.generateK7QSnapshotExportJob(TIMELINE::frame_t(stillLine, 0)));
    ASSERT_TRUE(fromStill);
    EXPECT_EQ(fromStill->getClip()->path(), shot->path()) << "the frame of the clip the still came from";
    EXPECT_FALSE(boost::dynamic_pointer_cast<TOVA::StillClip>(fromStill->getClip()));

    settings->directory = QString::fromStdString(home.file("gone"));
    EXPECT_TRUE(
        snapshot(exporter.generateK7QSnapshotExportJob(TIMELINE::frame_t(timeline, 4)))->getPromptFlag());
}

TEST_F(SnapshotExporterTest, OpenInSnapshotsNeedTheirFolderAndNeverAsk)
{
    auto const shot = clip(64, 32, 6);
    shot->setInAndOut(2, 5);
    settings->promptForFilename = true;
    // JPEG is chosen so that a TIFF in the job proves the setting was overridden.
    settings->format = SnapshotSettings::JPEG;
    SnapshotExporter exporter(settings, nullptr);
    // No frame is passed in this form: the frame number comes from the clip's in point, 2, and the
    // job's clip keeps its whole range 2-5 instead of shrinking to one frame.
    auto const job = snapshot(exporter.generateExportJob(shot, OpenInMode(3)));
    ASSERT_TRUE(job);
    EXPECT_FALSE(job->getPromptFlag());
    EXPECT_EQ(job->getFrameNum(), 2u);
    EXPECT_EQ(int(job->getPreset()->openInMode), 3);
    EXPECT_EQ(int(format(job)->formatType), int(ExportFormat::TIFF)) << "a TIFF whatever the setting";
    EXPECT_EQ(job->getClip()->getIn(), 2);
    EXPECT_EQ(job->getClip()->getOut(), 5);

    settings->directory = QString::fromStdString(home.file("gone"));
    // A missing folder ends the export with a null job and a message at level 1, where the frame
    // snapshots above carry on and ask for a name.
    EXPECT_FALSE(exporter.generateExportJob(shot, OpenInMode(2)));
    EXPECT_EQ(levelOf("Snapshot: Output folder " + home.file("gone") +
                      " doesn't exist -- aborting. Please modify your snapshot settings."),
              1);
}
