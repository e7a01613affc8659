// Clip lists, projects and QuickTime wrappers through the catcher.
#include "TimelineExportSupport.h"

#include "clip/ClipMetadataStore.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/LazyClip.h"
#include "export/catcher/kinds/ExportJobK7QTrim.h"
#include "export/catcher/kinds/ExportJobProject.h"
#include "export/catcher/kinds/ExportJobQTWrapper.h"
#include "export/catcher/kinds/ExportJobVoltrun.h"
#include "export/catcher/kinds/ExportJobVoltrunScript.h"
#include "export/jobs/ExportJobALE.h"
#include "export/jobs/ExportJobBWF.h"
#include "export/jobs/ExportProjectJobDescriptionConcrete.h"
#include "timeline/SharedTimelineContext.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace catchertest;

namespace {

class ExportClipListExportTest : public CatcherTest
{
protected:
    // Hands back the concrete description so that a test can edit its names, answers and folder
    // before the export.
    boost::shared_ptr<TestClipListDescription> list(ExportPresetPtr preset, ClipptrList const& clips)
    {
        return boost::make_shared<TestClipListDescription>(std::move(preset), clips);
    }
    // The type can be changed to pair the ALE flag with a format that does not take it, as the
    // refusal test does with type 0.
    static ExportPresetPtr aleOnly(int type = 12)
    {
        ExportPresetPtr p = presetOf(type);
        p->formats.first()->avidAleOnly = true;
        return p;
    }
};

} // namespace

// The clip without a name sits in the middle of the list, so the test shows both that it gets no
// job and that the clips around it keep their order.
TEST_F(ExportClipListExportTest, DedicatedKindsQueueOneJobPerNamedClip)
{
    struct Case
    {
        int type;
        char const* description;
    } const cases[] = {{10, "QT Wrappers"}, {102, "K7Q Trim"}, {200, "BWF"}};
    for (Case const& c : cases) {
        // The recorder keeps adding to the list, so it is emptied for each case; the added counter
        // is left running for the total checked at the end.
        jobs.clear();
        TestClipPtr const a = testClip("A"), b = testClip("B"), unnamed = testClip("C");
        auto d = list(presetOf(c.type), {a, unnamed, b});
        d->names.remove(unnamed);
        catcher.exportJobs(d);
        ASSERT_EQ(jobs.size(), 2u) << c.type;
        for (std::size_t i = 0; i < 2; ++i) {
            QString const name = i == 0 ? QStringLiteral("A") : QStringLiteral("B");
            EXPECT_EQ(jobs[i]->getName(), name);
            EXPECT_EQ(jobs[i]->getDescription(), QString::fromLatin1(c.description));
            EXPECT_EQ(jobs[i]->getFolder(), QStringLiteral("/out/") + name + QLatin1Char('/'));
            EXPECT_EQ(jobs[i]->getMode(), BatchJob::Sequential);
            EXPECT_EQ(jobs[i]->getPresetName(), QStringLiteral("Dailies"));
        }
    }
    // Only the jobs of the last case, type 200, are still in the list here.
    EXPECT_TRUE(job<ExportJobBWF>(0));
    // The signal comes once for each export, not for each job: three exports queued six jobs and
    // count as 3.
    EXPECT_EQ(added, 3);
}

TEST_F(ExportClipListExportTest, RefusalsAreLogLinesOnly)
{
    struct Case
    {
        char const* what;
        ExportPresetPtr preset;
        char const* log;
        int level;
    } const cases[] = {
        {"no formats", boost::make_shared<ExportPreset>(), "Unable to export: invalid preset", 1},
        {"ALE on DPX", aleOnly(0), "ALE Generation Only Available for AVID exports", 2},
        {"copy", presetOf(103), "K7Q copying is not enabled, aborting.", 1},
        {"encode", presetOf(107), "OS2 encoding is not enabled, aborting.", 1},
    };
    for (Case const& c : cases) {
        jobs.clear();
        // Old lines are dropped so that the level found below belongs to this case.
        lines->lines.clear();
        catcher.exportJobs(list(c.preset, {testClip("A")}));
        EXPECT_TRUE(jobs.empty()) << c.what;
        EXPECT_EQ(levelOf(c.log), c.level) << c.what;
    }
    // A declined prompt stops silently.
    lines->lines.clear();
    // Type 0 does export when the prompt is accepted, so the empty job list can only come from the
    // refusal. The missing "Export with preset" line shows that the export stopped before it got
    // that far.
    auto declined = list(presetOf(0), {testClip("A")});
    declined->answers.accept = false;
    catcher.exportJobs(declined);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(countOf("Export with preset"), 0);
}

// Mode 10 gives the stereo clip two jobs, which with the mono clip makes three; the other modes, 0
// included, give it one, which makes two.
TEST_F(ExportClipListExportTest, AleOnlyAvidGivesAleJobsAndStereoClipsOnePerEye)
{
    TestClipPtr const mono = testClip("A");
    auto const stereo = boost::make_shared<TOVA::Clip3d>(testClip("L"), testClip("R"), 0);
    for (int mode : {10, 11, 12, 0}) {
        jobs.clear();
        ExportPresetPtr p = aleOnly(17);
        p->formats.first()->export3dMode = Export3dMode(mode);
        auto d = list(p, {mono, stereo});
        // Replaces the entry the description made from the clip's own name. The jobs for both eyes
        // are expected to share this one.
        d->names.insert(stereo, filename(QStringLiteral("pair"), QStringLiteral("/ale/")));
        catcher.exportJobs(d);
        std::size_t const expected = mode == 10 ? 3 : 2;
        ASSERT_EQ(jobs.size(), expected) << mode;
        for (auto const& j : jobs) {
            EXPECT_TRUE(boost::dynamic_pointer_cast<ExportJobALE>(j)) << mode;
            EXPECT_EQ(j->getDescription(), QStringLiteral("ALE"));
        }
        // With three jobs these two checks look at the two eyes; with two jobs both look at the
        // same job.
        EXPECT_EQ(jobs[1]->getName(), QStringLiteral("pair"));
        EXPECT_EQ(jobs.back()->getName(), QStringLiteral("pair"));
        EXPECT_EQ(jobs.back()->getFolder(), QStringLiteral("/ale/"));
    }
    // The four passes share one stereo clip, so an export that left its right eye active could
    // affect the next pass and show up here.
    EXPECT_TRUE(stereo->isLeftActive());
}

// The three types would otherwise lead to ALE, dedicated and timeline jobs. With the script flag
// set, each gives a single job that holds both clips, and the user is asked once rather than once
// for each clip.
TEST_F(ExportClipListExportTest, ARenderScriptComesFirstAndPromptsOnce)
{
    for (int type : {12, 102, 0}) {
        jobs.clear();
        ExportPresetPtr p = type == 12 ? aleOnly() : presetOf(type);
        p->generateVoltrunBatchScript = true;
        TestClipPtr const a = testClip("A"), b = testClip("B");
        auto d = list(p, {a, b});
        catcher.exportJobs(d);
        EXPECT_EQ(d->answers.prompts, 1) << type;
        ASSERT_EQ(jobs.size(), 1u) << type;
        auto const script = job<ExportJobVoltrunScript>(0);
        ASSERT_TRUE(script);
        EXPECT_EQ(script->clips(), (ClipptrList{a, b}));
        // The job for the whole list is named after its first clip.
        EXPECT_EQ(script->getName(), QStringLiteral("A"));
        EXPECT_EQ(script->getDescription(), QStringLiteral("VOLTRun Batch Script"));
    }
}

// The folder from the prompt takes the place of the per-clip folders such as "/out/A/", while the
// clip names are kept.
TEST_F(ExportClipListExportTest, CommandLineRendersRunBesideEachOtherInTheChosenFolder)
{
    ExportPresetPtr p = presetOf(0);
    p->useVoltrun = true;
    auto d = list(p, {testClip("A"), testClip("B"), testClip("C")});
    d->folder = QStringLiteral("/renders");
    catcher.exportJobs(d);
    EXPECT_EQ(d->folderPrompts, 1);
    ASSERT_EQ(jobs.size(), 3u);
    for (auto const& j : jobs) {
        EXPECT_TRUE(boost::dynamic_pointer_cast<ExportJobVoltrun>(j));
        EXPECT_EQ(j->getMode(), BatchJob::Parallel);
        EXPECT_EQ(j->getFolder(), QStringLiteral("/renders"));
        EXPECT_EQ(j->getDescription(), QStringLiteral("VOLTRun"));
    }
    EXPECT_EQ(jobs[1]->getName(), QStringLiteral("B"));
    // The choice is written back into the caller's own preset, not into a copy.
    EXPECT_EQ(p->outputFolder, QStringLiteral("/renders"));

    jobs.clear();
    // This description has no folder set. The preset still holds "/renders" from the first export,
    // yet the export is aborted, so the earlier choice does not serve as a fallback.
    auto none = list(p, {testClip("A")});
    catcher.exportJobs(none);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(levelOf("Invalid output folder specified, aborting."), 1);
}

TEST_F(ExportClipListExportTest, OtherFormatsBecomeOneTimelineExportPerClip)
{
    ExportPresetPtr p = presetOf(0);
    p->formats.first()->useClipResolution = true;
    TestClipPtr const big = testClip("Big", QSize(4096, 2160));
    TestClipPtr const small = testClip("Small", QSize(1024, 540));
    catcher.exportJobs(list(p, {big, small}));
    ASSERT_EQ(jobs.size(), 2u);
    // Each clip's export has its own format copy, so each keeps its own size.
    EXPECT_EQ(timelineJob(0)->outputWidth, 4096);
    EXPECT_EQ(timelineJob(1)->outputWidth, 1024);
    // The clip itself is also given its own size, not just the job's format.
    EXPECT_EQ(small->custom, QSize(1024, 540));
    // The caller's preset keeps its flag, so the sizes worked out for each clip must not be
    // written into it.
    EXPECT_TRUE(p->formats.first()->useClipResolution);
    EXPECT_EQ(jobs[0]->getName(), QStringLiteral("Big"));

    jobs.clear();
    lines->lines.clear();
    // The message is expected twice, once for each clip: an unsupported format on the first clip
    // does not end the loop over the list.
    catcher.exportJobs(list(presetOf(300), {testClip("A"), testClip("B")}));
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(countOf("Cannot export selected format: 300 - Not Supported"), 2);
}

TEST_F(ExportClipListExportTest, StereoClipsExportTheirEyesLeftFirst)
{
    TestClipPtr const left = testClip("L"), right = testClip("R");
    auto const stereo = boost::make_shared<TOVA::Clip3d>(left, right, 0);
    for (int mode : {10, 11, 12}) {
        jobs.clear();
        ExportPresetPtr p = presetOf(1);
        p->formats.first()->export3dMode = Export3dMode(mode);
        auto d = list(p, {stereo});
        // The names are filed under the eye clips, and the jobs must use these rather than the
        // entry the description made for the stereo clip.
        d->names.insert(left, filename(QStringLiteral("L_L"), QStringLiteral("/out/")));
        d->names.insert(right, filename(QStringLiteral("R_R"), QStringLiteral("/out/")));
        catcher.exportJobs(d);
        QStringList names;
        for (auto const& j : jobs)
            names << j->getName();
        // Mode 10 exports both eyes, mode 11 the left and mode 12 the right.
        QStringList const expected = mode == 10   ? QStringList{"L_L", "R_R"}
                                     : mode == 11 ? QStringList{"L_L"}
                                                  : QStringList{"R_R"};
        EXPECT_EQ(names, expected) << mode;
        // The timeline still holds a stereo clip, and the eye to export is told by its active
        // flag. In mode 10 the first job is the left eye, so only mode 12 expects the right eye
        // here.
        auto const eye =
            boost::dynamic_pointer_cast<TOVA::Clip3d>(timelineJob(0)->timeline()->getFirstClip());
        ASSERT_TRUE(eye);
        EXPECT_EQ(eye->isLeftActive(), mode != 12);
    }
}

// The clips that carry the marks get no job of their own: two clips with two marks and one mark
// give three jobs.
TEST_F(ExportClipListExportTest, MarkedFramesReplaceTheList)
{
    ExportPresetPtr p = presetOf(200);
    p->markersOnly = true;
    TestClipPtr const a = testClip("A"), b = testClip("B");
    TestClipPtr const a1 = testClip("A1"), a2 = testClip("A2"), b1 = testClip("B1");
    a->marked = {a1, a2};
    b->marked = {b1};
    auto d = list(p, {a, b});
    // The description named only a and b when it was built. The marks need entries of their own,
    // since a clip without a name is left out.
    for (auto const& m : {a1, a2, b1})
        d->names.insert(m, filename(m->name(), QStringLiteral("/m/")));
    catcher.exportJobs(d);
    // The description's own list is replaced, with the marks in the order of the clips they belong
    // to.
    EXPECT_EQ(d->clips, (ClipptrList{a1, a2, b1}));
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[2]->getName(), QStringLiteral("B1"));
}

// The tree mixes a bin of two clips with a clip outside it, so the checks cover clips at both
// levels.
TEST_F(ExportClipListExportTest, AProjectBecomesOneJobUnlessAPreparationFails)
{
    TestClipPtr const a = testClip("A"), b = testClip("B"), loose = testClip("Loose");
    auto bin = boost::make_shared<TOVA::BinClip>(QStringLiteral("Day 1"));
    bin->insertClip(0, boost::make_shared<TOVA::LazyClip>(a, 0));
    bin->insertClip(1, boost::make_shared<TOVA::LazyClip>(b, 0));
    QList<boost::shared_ptr<TOVA::LazyClip>> const tree{
        boost::make_shared<TOVA::LazyClip>(boost::shared_ptr<TOVA::Clip>(bin), 0),
        boost::make_shared<TOVA::LazyClip>(loose, 0)};
    ExportPresetPtr p = presetOf(0, 1, folder("project"));
    catcher.exportJobs(boost::make_shared<ExportProjectJobDescriptionConcrete>(p, tree));
    ASSERT_EQ(jobs.size(), 1u);
    auto const project = job<ExportJobProject>(0);
    ASSERT_TRUE(project);
    // The job gets the tree as it was passed, with the bin still in place and not flattened into
    // its clips.
    EXPECT_EQ(project->clips(), tree);
    EXPECT_TRUE(project->getName().isEmpty());
    EXPECT_TRUE(project->getDescription().isEmpty());
    EXPECT_TRUE(project->getFolder().startsWith(folder("project")));
    // Pixel types start at -1, so a 0 on both clips shows that the preparation ran inside the bin
    // as well as on the loose clip.
    EXPECT_EQ(a->pixelType, 0);
    EXPECT_EQ(loose->pixelType, 0);

    // One failing bin ends the export, whatever the others would do.
    jobs.clear();
    // Only b is changed, through the settings object it shares with its callers. With the preset
    // below its preparation fails, and although a and loose keep their settings no job is queued.
    b->getHdrBlendSettings()->setHdrSetting(HdrBlendSettings::Sennavel);
    ExportPresetPtr aces = presetOf(2, 1, folder("project"));
    aces->formats.first()->pixelType = 8;
    catcher.exportJobs(boost::make_shared<ExportProjectJobDescriptionConcrete>(aces, tree));
    EXPECT_TRUE(jobs.empty());

    // Marked frames are exported even when their preparation fails.
    TestClipPtr const mark = testClip("A_mark");
    mark->getHdrBlendSettings()->setHdrSetting(HdrBlendSettings::Sennavel);
    // Only a has a marked frame, so the project shrinks to that one clip. The mark has the same
    // HDR setting that made b fail, and b still has it too, yet the job is queued.
    a->marked = {mark};
    aces->markersOnly = true;
    catcher.exportJobs(boost::make_shared<ExportProjectJobDescriptionConcrete>(aces, tree));
    ASSERT_EQ(jobs.size(), 1u);
    auto const marked = job<ExportJobProject>(0);
    ASSERT_EQ(marked->clips().size(), 1);
    EXPECT_EQ(marked->clips().first()->getClip(), mark);
}

TEST_F(ExportClipListExportTest, QuickTimeWrappersOfAListNeedNoPrompt)
{
    // Two calls are expected to leave two jobs, so the empty list is not refused; the job at index
    // 1 is the one with both clips.
    catcher.generateQTWrappers({});
    catcher.generateQTWrappers({testClip("A"), testClip("B")});
    ASSERT_EQ(jobs.size(), 2u);
    auto const wrappers = job<ExportJobQTWrapper>(1);
    ASSERT_TRUE(wrappers);
    EXPECT_EQ(wrappers->clips().size(), 2);
    EXPECT_EQ(wrappers->getFolder(), QStringLiteral("-"));
    EXPECT_EQ(wrappers->getPresetName(), QStringLiteral("-"));
    EXPECT_EQ(wrappers->getDescription(), QStringLiteral("QT Wrappers"));
    // The caller passes no preset, so the job must bring one of its own, with a single format of
    // the same type 10 that the dedicated wrapper export uses.
    ASSERT_TRUE(wrappers->preset());
    EXPECT_EQ(wrappers->preset()->name, QStringLiteral("QT Wrappers"));
    ASSERT_EQ(wrappers->preset()->formats.size(), 1);
    EXPECT_EQ(int(wrappers->preset()->formats.first()->formatType), 10);
    EXPECT_EQ(wrappers->preset()->formats.first()->width, 1);
    // This route queues its jobs without the exportJobAdded signal that exportJobs sends.
    EXPECT_EQ(added, 0);
}

// The resolution's short name in a name pattern, over a clip whose aspect items are empty: the files are
// named by the size alone, with no separator left by the missing aspect.
TEST_F(ExportClipListExportTest, AClipWithoutAspectItemsGetsItsFilesNamedByItsSizeAlone)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    boost::shared_ptr<TOVA::Clip> const clip = generatedClip();
    ASSERT_TRUE(clip->getMetadata());
    // Confirms the precondition: with aspect values present, the names below would no longer test
    // the case of a missing aspect.
    for (auto const key : {ClipMetadata::ClipAspectRatioNumerator, ClipMetadata::ClipAspectRatioDenominator})
        ASSERT_TRUE(clip->getMetadata()->getItem(key).value.toString().isEmpty()) << key;

    QString const out = folder(QStringLiteral("named")) + QLatin1Char('/');
    ExportPresetPtr const preset = presetOf(ExportFormat::DPX, 0, out);
    preset->formats.first()->width = 64;
    preset->formats.first()->height = 32;
    auto const d = list(preset, {clip});
    // Replaces the plain clip name with a pattern, so the file names depend on how its two tokens
    // are filled in.
    d->names.insert(clip, filename(QStringLiteral("|clip name|_|frame resolution nice|"), out));
    catcher.exportJobs(d);
    auto const job = timelineJob(0);
    ASSERT_TRUE(job);
    runJob(*job);
    ASSERT_EQ(job->getStatus(), BatchJob::Finished) << job->getDescription().toStdString();
    QStringList const frames = filesBelow(out, QStringLiteral("*"));
    // The exact count also keeps the loop below from passing on an empty list.
    ASSERT_EQ(frames.size(), 4) << frames.join(QLatin1Char(' ')).toStdString();
    // The clip name is escaped so that characters such as a dot match only themselves. The pattern
    // is anchored at both ends, so a separator left behind, as in "name_1K_.0001.dpx", does not
    // match, while "name_1K.0001.dpx" does.
    QRegularExpression const named(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(clip->name() + QStringLiteral("_1K")) +
                                            QStringLiteral("\\.[0-9]+\\.dpx")));
    for (QString const& frame : frames)
        EXPECT_TRUE(named.match(QFileInfo(frame).fileName()).hasMatch()) << frame.toStdString();
}
