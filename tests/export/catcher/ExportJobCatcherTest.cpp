// The catcher's dispatch and timeline export: which format types queue which exporter, the refusals, the
// values the job carries, the settings block, the usage events and the snapshot paths.
#include "CatcherTestSupport.h"

#include "clip/kinds/Clip3d.h"
#include "export/catcher/kinds/ExportJobBrontalAKB.h"
#include "export/catcher/kinds/ExportJobK7QSnapshot.h"
#include "export/catcher/kinds/ExportJobK7QTrim.h"
#include "export/catcher/kinds/ExportJobProject.h"
#include "export/catcher/kinds/ExportJobQTWrapper.h"
#include "export/jobs/ExportJobBWF.h"
#include "export/jobs/ExportTimelineJobDescriptionConcrete.h"
#include "export/jobs/ZarnImageProcessorList.h"

using namespace catchertest;

namespace {

class ExportJobCatcherTest : public CatcherTest
{
protected:
    // Type 12, 17 and 204 presets come back with settings already filled in, so a test that
    // overwrites exporterData for these types also removes what lets them through.
    ExportPresetPtr preset(int type)
    {
        ExportPresetPtr p = presetOf(type);
        // The Avid kinds refuse a format without settings.
        if (type == 12 || type == 17 || type == 204)
            p->formats.first()->exporterData = QStringLiteral("<AVID BitRate=\"145\" BitWidth=\"8\"/>");
        return p;
    }
};

} // namespace

TEST_F(ExportJobCatcherTest, EveryFormatTypeQueuesItsExporterOrIsRefused)
{
    // description: the job's description text, or null when nothing is queued; log: a refusal line.
    struct Case
    {
        // A null description and a null log together mean the request queues nothing and is not
        // reported as unsupported either, as for types 10, 102, 103 and 107 when they arrive in an
        // ordinary timeline description.
        int type;
        char const* description;
        char const* log;
    } const cases[] = {
        {-1, "Speed Test ", nullptr},
        {0, "DPX", nullptr},
        {1, "TIFF", nullptr},
        {2, "OpenEXR", nullptr},
        {3, "JPEG", nullptr},
        {4, "SGI", nullptr},
        {5, "PSD", nullptr},
        {10, nullptr, nullptr},
        {11, "QuickTime", nullptr}, // a row that ends with why nothing is written
        {12, "Avid", nullptr},
        {13, nullptr, "Cannot export selected format: 13 - Not Supported"},
        {16, nullptr, "Cannot export selected format: 16 - Not Supported"},
        {17, "Avid", nullptr},
        {18, nullptr, "Cannot export selected format: 18 - Not Supported"},
        {23, nullptr, "Cannot export selected format: 23 - Not Supported"},
        {100, nullptr, "Your selected Plugin for export \"\" is not available."},
        {101, nullptr, "Your selected Plugin for export \"\" is not available."},
        {102, nullptr, nullptr},
        {103, nullptr, nullptr},
        {104, nullptr, "Cannot export selected format: 104 - Not Supported"},
        {105, nullptr, "Cannot export selected format: 105 - Not Supported"},
        {107, nullptr, nullptr},
        {200, nullptr, "Cannot export selected format: 200 - Not Supported"},
        {201, "Apple ProRes 422", nullptr},
        {204, "Avid DNX", nullptr},
        {300, nullptr, "Cannot export selected format: 300 - Not Supported"},
    };
    for (Case const& c : cases) {
        // Jobs, signal count and log lines are reset for each row, so the checks below see only
        // what this one format type caused.
        jobs.clear();
        added = 0;
        lines->lines.clear();
        catcher.exportJobs(timelineDescription(preset(c.type), {testClip("A001")}));
        // The signal is expected once per request, whether or not a job was queued.
        EXPECT_EQ(added, 1) << c.type;
        if (c.description) {
            ASSERT_EQ(jobs.size(), 1u) << c.type;
            EXPECT_EQ(jobs[0]->getDescription(), QString::fromLatin1(c.description)) << c.type;
        } else {
            EXPECT_TRUE(jobs.empty()) << c.type;
        }
        // A row without a log text does not claim an empty log, only that no line calls the format
        // unsupported. Rows with one expect that refusal at level 1.
        if (c.log)
            EXPECT_EQ(levelOf(c.log), 1) << c.type;
        else
            EXPECT_EQ(countOf("Not Supported"), 0) << c.type;
    }
}

// Sets nearly every format field to a distinct value, so that a swapped or dropped field shows up
// as a wrong number in the job rather than as a match by chance.
TEST_F(ExportJobCatcherTest, TheTimelineJobCarriesTheFormatsValues)
{
    ExportPresetPtr p = preset(201);
    p->name = QStringLiteral("Review");
    p->openInMode = OpenInMode(2);
    ExportFormat& f = *p->formats.first();
    f.proResCodecType = 0x61706368u; // apch
    f.useHalfClipResolution = true;
    f.fitStyle = 3;
    f.cropEnabled = true;
    // The origin is 1,2, the crop size 30x40 and the source resolution 50x60. The job returns them
    // in another order: origin, source resolution, then crop size, which is why the expected array
    // reads 1, 2, 50, 60, 30, 40.
    f.cropOriginX = 1, f.cropOriginY = 2, f.cropX = 30, f.cropY = 40, f.cropSourceResX = 50,
    f.cropSourceResY = 60;
    f.burnInEnabled = true;
    f.displayOnFrames = 2;
    f.displayOnFramesCount = 12;
    // Height and location are percentages in the format and fractions in the job: 5.0 becomes 0.05
    // and 2.5 becomes 0.025.
    f.burnInHeight = 5.0f;
    f.burnInLocation = 2.5f;
    f.burnInFont = 3;
    f.textColor = QColor(1, 2, 3);
    f.boxColor = QColor(4, 5, 6);
    f.lowerLeftPattern = QStringLiteral("LL"), f.upperLeftPattern = QStringLiteral("UL");
    f.lowerRightPattern = QStringLiteral("LR"), f.upperRightPattern = QStringLiteral("UR");
    // The clip's size decides the output size here, because the format asks for half the clip
    // resolution and sets no width or height: 4096x2160 gives 2048x1080.
    TestClipPtr const clip = testClip("A001", QSize(4096, 2160));
    clip->setLookPresetName(QStringLiteral("Warm"));
    auto description = timelineDescription(p, {clip});
    catcher.exportJobs(description);

    auto const j = timelineJob();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->getDescription(), QStringLiteral("Apple ProRes 422 HQ"));
    EXPECT_EQ(j->getName(), QStringLiteral("shot"));
    EXPECT_EQ(j->getFolder(), QStringLiteral("/out/"));
    EXPECT_EQ(j->getPresetName(), QStringLiteral("Review"));
    EXPECT_EQ(int(j->getOpenInMode()), 2);
    EXPECT_EQ(j->getLookPresetName(), QStringLiteral("Warm"));
    EXPECT_EQ(int(j->fitType()), 3);
    EXPECT_EQ(j->exportPixelType, 13);
    // The size after preparation: half the clip's source.
    EXPECT_EQ(j->outputWidth, 2048);
    EXPECT_EQ(j->outputHeight, 1080);
    // Preparation also writes to the clip itself: it receives the same custom size and pixel type
    // as the job.
    EXPECT_EQ(clip->custom, QSize(2048, 1080));
    EXPECT_EQ(clip->pixelType, 13);
    EXPECT_TRUE(j->cropEnabled());
    EXPECT_EQ(j->crop(), (std::array<std::uint64_t, 6>{1, 2, 50, 60, 30, 40}));
    EXPECT_TRUE(j->isBurnInEnabled());
    EXPECT_EQ(j->burnInOnFrames(), 2);
    EXPECT_EQ(j->burnInOnFramesCount(), 12u);
    EXPECT_FLOAT_EQ(j->burnInHeight(), 0.05f);
    EXPECT_FLOAT_EQ(j->burnInLocation(), 0.025f);
    EXPECT_EQ(j->burnInFont(), 3);
    EXPECT_EQ(j->burnInTextColor(), QColor(1, 2, 3));
    EXPECT_EQ(j->burnInBoxColor(), QColor(4, 5, 6));
    // The texts are ordered lower left, upper left, lower right, upper right. Code that indexes
    // this list relies on that order.
    EXPECT_EQ(j->burnInTexts(), (QStringList{"LL", "UL", "LR", "UR"}));
    // The job keeps the very description object that was passed in, not a copy.
    EXPECT_EQ(j->description(), description);
    ASSERT_TRUE(j->exportStack());
    EXPECT_EQ(j->exportStack()->processors().size(), 1u);
    // The settings block shows the size before preparation.
    EXPECT_EQ(levelOf("Output Dimensions: 0x0"), 8);
}

// The three rows of the table must leave no settings block in the log, which is checked through
// its "Export with preset" line. The ALE-only request after the loop queues nothing either, but it
// does log a reason.
TEST_F(ExportJobCatcherTest, TheGateQueuesNothingAndStaysSilent)
{
    struct Case
    {
        char const* what;
        std::function<void(ExportPreset&)> change;
        bool emptyTimeline;
        bool decline;
    } const cases[] = {
        {"command-line render", [](ExportPreset& p) { p.useVoltrun = true; }, false, false},
        {"empty timeline", [](ExportPreset&) {}, true, false},
        {"declined prompt", [](ExportPreset&) {}, false, true},
    };
    for (Case const& c : cases) {
        jobs.clear();
        lines->lines.clear();
        ExportPresetPtr p = preset(0);
        c.change(*p);
        auto description =
            c.emptyTimeline ? timelineDescription(p, {}) : timelineDescription(p, {testClip("A")});
        // The test description answers the prompt with this flag, so only the third row gets as
        // far as a refusal by the user.
        description->answers.accept = !c.decline;
        catcher.exportJobs(description);
        EXPECT_TRUE(jobs.empty()) << c.what;
        EXPECT_EQ(countOf("Export with preset"), 0) << c.what;
    }
    ExportPresetPtr ale = preset(12);
    ale->formats.first()->avidAleOnly = true;
    catcher.exportJobs(timelineDescription(ale, {testClip("A")}));
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(levelOf("Cannot export Timeline (all clips) for Avid ALE-only"), 1);
}

TEST_F(ExportJobCatcherTest, TheSettingsBlockListsTheFormat)
{
    // A QuickTime kind the catcher gets as far as its exporter: its settings block carries the format data.
    ExportPresetPtr p = preset(16);
    ExportFormat& f = *p->formats.first();
    f.pixelType = 8;
    // The bytes are logged as Base64, so "abc" has to appear as YWJj in the block.
    f.qtData = QByteArray("abc");
    f.qtDataSize = 3;
    f.imagePipeline = QStringLiteral("Full");
    f.lowerLeftPattern = QStringLiteral("|Clip Name|");
    catcher.exportJobs(timelineDescription(p, {testClip("A")}));
    EXPECT_TRUE(jobs.empty());
    // The log lines are read directly here, not through a helper, so the test takes their mutex
    // itself and holds it until the test ends.
    std::lock_guard<std::mutex> lock(lines->mutex);
    std::vector<std::string> block;
    bool inBlock = false;
    for (auto const& line : lines->lines) {
        // A line with at least 55 equals signs in a row is a rule. It flips inBlock, so the first
        // rule opens the block and the second closes it. Rules are stored as level plus "rule",
        // other lines as their text alone, and lines outside the block are dropped.
        if (line.second.find(std::string(55, '=')) != std::string::npos) {
            block.push_back(std::to_string(line.first) + " rule");
            inBlock = !inBlock;
            continue;
        }
        if (inBlock)
            block.push_back(line.second);
    }
    // Two rules and at least one line between them make three entries. Asserting this first also
    // keeps front() and back() from being called on an empty vector.
    ASSERT_GE(block.size(), 3u);
    // The opening rule is logged at level 8 and the closing one at level 5.
    EXPECT_EQ(block.front(), "8 rule");
    EXPECT_EQ(block.back(), "5 rule");
    // Matches part of a line, so a check such as "Format: 16" holds whatever else the line
    // contains.
    auto has = [&block](std::string const& text) {
        return std::any_of(block.begin(), block.end(),
                           [&text](std::string const& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Export with preset Dailies"));
    EXPECT_TRUE(has("Format: 16"));
    EXPECT_TRUE(has("Use BurnIn: False"));
    EXPECT_TRUE(has("BurnIn Height: 5.000000"));
    EXPECT_TRUE(has("BurnIn Positions: LL: |Clip Name| LR:  UL:  UR: "));
    EXPECT_TRUE(has("Use External Audio: True"));
    EXPECT_TRUE(has("Output Transform Settings: ColorSpace: ACES AP0"));
    EXPECT_TRUE(has("Output Transform Settings: Gamma Curve: Linear"));
    EXPECT_TRUE(has("Format Data: YWJj"));
    EXPECT_TRUE(has("A.K.B: disabled"));
}

TEST_F(ExportJobCatcherTest, UsageEventsNameTheOutput)
{
    struct Case
    {
        int type;
        char const* data;
        // Zero means the row keeps the codec the preset came with. 0x61703478 spells ap4x in ASCII
        // and gets the 4444 XQ label, while 0x31323334 spells 1234, matches no label and gives an
        // empty one.
        std::uint32_t codec;
        char const* label;
    } const cases[] = {
        {12, "<AVID BitRate=\"145\" BitWidth=\"8\"/>", 0, "AVID DNxHD 145 8-bit"},
        {201, "", 0x61703478u, "Apple ProRes 4444 XQ"},
        {201, "", 0x31323334u, ""},
        {0, "", 0, "DPX"},
        {5, "", 0, ""},
        // QuickTime settings that do not read send no event.
        {16, "<QuickTime", 0, "(none)"},
    };
    for (Case const& c : cases) {
        // Events are cleared at the start of a row and not after the loop, so the dimension check
        // below the loop reads what the last row sent. That row's type 16 export sends no start
        // event but still reports its output size.
        events.clear();
        ExportPresetPtr p = preset(c.type);
        // Type 12 keeps the settings that preset() gave it, and the label's 145 and 8-bit come
        // from those. The data in its row is not used.
        if (c.type != 12)
            p->formats.first()->exporterData = QString::fromLatin1(c.data);
        p->formats.first()->proResCodecType = c.codec ? c.codec : p->formats.first()->proResCodecType;
        catcher.exportJobs(timelineDescription(p, {testClip("A")}));
        EXPECT_EQ(eventLabel("Export Started"), c.label) << c.type;
    }
    // Both sizes 0: the first clip's frame size.
    EXPECT_EQ(eventLabel("Export Output Dimensions"), "1920x1080");
    events.clear();
    ExportPresetPtr sized = preset(0);
    sized->formats.first()->width = 640;
    sized->formats.first()->height = 360;
    // Enabling this adds an event of its own, labelled with the format, and a log line with the
    // sharpening values, which the test leaves at their defaults.
    sized->formats.first()->akbEnabled = true;
    catcher.exportJobs(timelineDescription(sized, {testClip("A")}));
    EXPECT_EQ(eventLabel("Export Output Dimensions"), "640x360");
    EXPECT_EQ(eventLabel("AKB Export"), "DPX");
    EXPECT_EQ(levelOf("A.K.B. USM: 200.0 0.600 1.00"), 8);
}

TEST_F(ExportJobCatcherTest, AdvancedDebayerNeedsFullDebayerForTheClipsSizeClass)
{
    ExportPresetPtr p = preset(0);
    p->formats.first()->akbEnabled = true;
    // Both requests use these same four settings. A clip 1799 wide is queued and one 1800 wide is
    // refused, so the size class changes between these two widths and the wider clip meets a
    // setting that is not full debayer.
    p->debayerSettings = {1, 2, 1, 1};
    catcher.exportJobs(timelineDescription(p, {testClip("A", QSize(1799, 1000))}));
    EXPECT_EQ(jobs.size(), 1u);
    catcher.exportJobs(timelineDescription(p, {testClip("B", QSize(1800, 1000))}));
    // Jobs are not cleared between the two requests, so a count that stays at 1 means the second
    // one was refused.
    EXPECT_EQ(jobs.size(), 1u);
    EXPECT_EQ(levelOf("A.K.B. can only be used with Full debayer."), 1);
}

TEST_F(ExportJobCatcherTest, MarkedFramesAndStillsReplaceTheDescriptionsTimeline)
{
    ExportPresetPtr p = preset(0);
    p->markersOnly = true;
    TestClipPtr const clip = testClip("A");
    TestClipPtr const marked = testClip("A_marked");
    // The test clip hands out this list when asked for its marked frames, which lets the test
    // recognise the replacement by pointer.
    clip->marked = {marked};
    auto description = timelineDescription(p, {clip});
    catcher.exportJobs(description);
    ASSERT_EQ(jobs.size(), 1u);
    // The catcher swaps the timeline inside the caller's description, and the job then shares that
    // new timeline. A caller that still needs the original must keep its own pointer to it.
    EXPECT_EQ(description->timeline->getFirstClip(), marked);
    EXPECT_EQ(timelineJob()->timeline(), description->timeline);

    // Stills of the marked-frames timeline: none here, so the empty result queues nothing.
    p->stillsOnly = true;
    // The preset now has both flags set, so the marked frames are taken first and stills are then
    // looked for among them. The job count stays at 1 from the first request, and the description
    // is left with an empty timeline.
    auto both = timelineDescription(p, {clip});
    catcher.exportJobs(both);
    EXPECT_EQ(jobs.size(), 1u);
    EXPECT_EQ(both->timeline->Total(), 0u);
}

TEST_F(ExportJobCatcherTest, AnEmptyOrUnknownDescriptionStillSignalsOnce)
{
    // Derives straight from the base description, so it matches none of the concrete kinds, and
    // its preset is null. Neither this nor the null pointer may queue a job, yet each request
    // still gives one signal, two in total.
    class Unknown : public ExportJobDescription
    {
    public:
        boost::shared_ptr<ExportPreset> getPreset() const override { return {}; }
        bool promptForFilename() override { return true; }
    };
    catcher.exportJobs(ExportJobDescriptionPtr());
    catcher.exportJobs(boost::make_shared<Unknown>());
    EXPECT_EQ(added, 2);
    EXPECT_TRUE(jobs.empty());
}

TEST_F(ExportJobCatcherTest, AQuickTimeExportIsARowThatEndsWithWhyNothingIsWrittenAndAsksForNoFile)
{
    TestClipPtr const clip = testClip("A001");
    auto const timeline = timelineDescription(preset(ExportFormat::Quicktime), {clip});
    catcher.exportJobs(timeline);
    // No prompt may appear, since no file will be written.
    EXPECT_EQ(timeline->answers.prompts, 0);
    // The whole sequence as one movie, as the timeline window asks for it.
    catcher.exportJobs(boost::make_shared<ExportQuicktimeTimelineJobDescriptionConcrete>(
        preset(ExportFormat::Quicktime), timelineOf({clip})));
    ASSERT_EQ(jobs.size(), 2u);
    for (BatchJobPtr const& row : jobs) {
        EXPECT_EQ(row->getDescription(), QStringLiteral("QuickTime"));
        // Before the run the row's description is the plain format name. Running it replaces that
        // text with the reason and ends in an error, so the check for "QuickTime" has to come
        // before this call.
        runJob(*row);
        EXPECT_EQ(row->getStatus(), BatchJob::FinishedWithError);
        EXPECT_TRUE(row->getDescription().startsWith(
            QStringLiteral("QuickTime export is not available on this system: it has no QuickTime codecs.")))
            << row->getDescription().toStdString();
        EXPECT_TRUE(row->getDescription().contains(QStringLiteral("Apple ProRes")));
    }
    EXPECT_EQ(levelOf("Export refused: QuickTime export is not available on this system"), 1);
}

// A value edited into the preset's file past what its field can hold is a row that ends with the field, as
// the renderer refuses it, and asks for no file.
TEST_F(ExportJobCatcherTest, APresetHoldingAValueItsFieldCannotHoldIsARefusedRow)
{
    auto const edited = preset(ExportFormat::DPX);
    edited->name = QStringLiteral("Edited");
    // The field takes 0 or 1. The bad value does not stop the request from being queued; the job
    // reports it when run, through a description that names the preset, the field, the value and
    // the range.
    edited->useEdgeCode = 9999;
    auto const timeline = timelineDescription(edited, {testClip("A001")});
    catcher.exportJobs(timeline);
    EXPECT_EQ(timeline->answers.prompts, 0);
    ASSERT_EQ(jobs.size(), 1u);
    runJob(*jobs.front());
    EXPECT_EQ(jobs.front()->getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(
        jobs.front()->getDescription(),
        QStringLiteral("The export preset \"Edited\" cannot be used: its UseEdgeCode is 9999, which is none "
                       "of 0 to 1."));
}

TEST_F(ExportJobCatcherTest, TheFolderKindsQueueTheirJobs)
{
    TestClipPtr const clip = testClip("A");
    auto const timeline = timelineOf({clip});
    // The folder kinds take their folder from the preset in mode 1.
    auto folderPreset = [this](int type) {
        ExportPresetPtr p = preset(type);
        p->outputFolderSelMode = 1;
        p->outputFolder = folder("kinds");
        return p;
    };
    catcher.exportJobs(
        boost::make_shared<ExportK7QTimelineJobDescriptionConcrete>(folderPreset(102), timeline));
    catcher.exportJobs(
        boost::make_shared<ExportBWFTimelineJobDescriptionConcrete>(folderPreset(200), timeline));
    catcher.exportJobs(
        boost::make_shared<ExportQTWrappersTimelineJobDescriptionConcrete>(folderPreset(10), timeline));
    catcher.exportJobs(
        boost::make_shared<ExportQuicktimeTimelineJobDescriptionConcrete>(folderPreset(201), timeline));
    catcher.exportJobs(
        boost::make_shared<ExportOS2EncodeTimelineJobDescriptionConcrete>(folderPreset(107), timeline));
    // Five requests give five signals but four jobs, because the OS2 encode is refused with a log
    // line.
    EXPECT_EQ(added, 5);
    ASSERT_EQ(jobs.size(), 4u);
    // Jobs appear in the order of the requests. The description kind decides along with the format
    // type: type 200 is refused in an ordinary timeline but becomes a BWF job here, and type 201
    // becomes a project job instead of a timeline job.
    EXPECT_TRUE(job<ExportJobK7QTrim>(0));
    EXPECT_TRUE(job<ExportJobBWF>(1));
    EXPECT_TRUE(job<ExportJobQTWrapper>(2));
    auto const project = job<ExportJobProject>(3);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->clips().size(), 1);
    // The requests also leave their mark on the clip, whose pixel type is now 6.
    EXPECT_EQ(clip->pixelType, 6);
    QStringList const kinds{"K7Q Trim", "BWF", "QT Wrappers", "QuickTime"};
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i]->getDescription(), kinds.at(int(i)));
        EXPECT_TRUE(jobs[i]->getName().isEmpty());
        EXPECT_TRUE(jobs[i]->getFolder().startsWith(folder("kinds"))) << jobs[i]->getFolder().toStdString();
        EXPECT_EQ(jobs[i]->getMode(), BatchJob::Sequential);
        EXPECT_EQ(jobs[i]->getPresetName(), QStringLiteral("Dailies"));
    }
    EXPECT_EQ(levelOf("OS2 encoding is not enabled, aborting."), 1);
}

TEST_F(ExportJobCatcherTest, SnapshotsGetTheirFrameInTheNameAndRunOneAtATime)
{
    auto description = boost::make_shared<TestSnapshotDescription>(preset(1), testClip("A"), 123);
    catcher.exportJobs(description);
    // Unlike the timeline requests, this snapshot gives no signal although it queues a job.
    EXPECT_EQ(added, 0);
    ASSERT_EQ(jobs.size(), 1u);
    // The name is built from the prefix, the description's name and the frame: still and 123 give
    // "Snapshot: still.123".
    EXPECT_EQ(jobs[0]->getName(), QStringLiteral("Snapshot: still.123"));
    EXPECT_EQ(jobs[0]->getMode(), BatchJob::Sequential);

    struct Case
    {
        int type;
        char const* name;
        char const* description;
    } const stills[] = {
        {105, "still.42", "Brontal A.K.B. (TIFF)"},
        {102, "still", "K7Q Snapshot"},
    };
    for (auto const& c : stills) {
        jobs.clear();
        catcher.exportJobs(boost::make_shared<TestSnapshotDescription>(preset(c.type), testClip("A"), 42));
        ASSERT_EQ(jobs.size(), 1u) << c.type;
        EXPECT_EQ(jobs[0]->getName(), QString::fromLatin1(c.name));
        EXPECT_EQ(jobs[0]->getDescription(), QString::fromLatin1(c.description));
        EXPECT_EQ(jobs[0]->getFolder(), QStringLiteral("/stills/"));
    }
    // Jobs are cleared at the start of each pass, so what is left here is the job of the last row.
    // The K7Q row must therefore stay last.
    EXPECT_TRUE(job<ExportJobK7QSnapshot>(0));
    EXPECT_EQ(job<ExportJobK7QSnapshot>(0)->frame(), 42u);
    EXPECT_EQ(added, 0);
}

TEST_F(ExportJobCatcherTest, SeparateEyeSnapshotsQueueEachEyeLeftFirst)
{
    TestClipPtr const left = testClip("L");
    TestClipPtr const right = testClip("R");
    auto const stereo = boost::make_shared<TOVA::Clip3d>(left, right, -2);
    ExportPresetPtr p = preset(1);
    // Mode 10 asks for the eyes as separate files. It only takes effect on a clip that is a pair.
    p->formats.first()->export3dMode = Export3dMode(10);
    auto description = boost::make_shared<TestSnapshotDescription>(p, stereo, 5);
    catcher.exportJobs(description);
    EXPECT_EQ(added, 0);
    // One prompt covers both eyes; the two names come from that single answer with _L and _R
    // added.
    EXPECT_EQ(description->answers.prompts, 1);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0]->getName(), QStringLiteral("still_L"));
    EXPECT_EQ(jobs[1]->getName(), QStringLiteral("still_R"));
    EXPECT_EQ(timelineJob(0)->timeline()->getFirstClip(), left);
    EXPECT_EQ(timelineJob(1)->timeline()->getFirstClip(), right);
    // Offset -2: the right eye's frame is two later.
    EXPECT_EQ(left->getIn(), 5);
    EXPECT_EQ(left->getOut(), 5);
    EXPECT_EQ(right->getIn(), 7);
    EXPECT_EQ(right->getOut(), 7);
    // Each eye's description holds its own preset copy.
    EXPECT_NE(timelineJob(0)->description()->getPreset(), p);
    EXPECT_NE(timelineJob(0)->description()->getPreset(), timelineJob(1)->description()->getPreset());
}

TEST_F(ExportJobCatcherTest, ADeclinedSeparateEyeSnapshotEndsTheRequest)
{
    auto const stereo = boost::make_shared<TOVA::Clip3d>(testClip("L"), testClip("R"), 0);
    ExportPresetPtr p = preset(1);
    p->formats.first()->export3dMode = Export3dMode(10);
    auto description = boost::make_shared<TestSnapshotDescription>(p, stereo, 5);
    description->answers.accept = false;
    catcher.exportJobs(description);
    // The user is asked once and the request ends there: neither eye is queued, and the catcher
    // does not fall back to an ordinary snapshot.
    EXPECT_EQ(description->answers.prompts, 1);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(added, 0);

    // Separate eyes of a clip that is not a pair: an ordinary timeline snapshot.
    auto plain = boost::make_shared<TestSnapshotDescription>(p, testClip("A"), 5);
    catcher.exportJobs(plain);
    // This path goes through the ordinary timeline export, so it signals once, where the separate
    // eyes did not.
    EXPECT_EQ(added, 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0]->getName(), QStringLiteral("Snapshot: still.5"));
}
