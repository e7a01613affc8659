// The renderer job against the test renderer: the argument list, sidecars in a private folder that are
// gone afterwards, frame-by-frame runs, progress from standard error, a failing renderer, an abort and a
// renderer that is not there.
#include "RendererTestSupport.h"

#include "clip/kinds/Clip3d.h"
#include "decode/sdk/LutFunctions.h"
#include "look/ClipLookSettings.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstring>
#include <thread>

using namespace renderertest;

namespace {

// Fixture for the tests that launch the test renderer. Each test builds a clip and a preset, wraps
// them in a job, runs it, then checks the job's status against what runs() reports of the
// launches. The suite of progressOf at the end needs none of this and is a plain TEST.
class ExportJobVoltrunTest : public RendererTest
{
protected:
    // With frameOnly false the job launches the renderer once for the whole range; with true it
    // launches once per frame.
    ExportPresetPtr rendererPreset(bool frameOnly = false)
    {
        ExportPresetPtr p = presetOf(0);
        p->useVoltrun = true;
        p->useVoltrunFrameOnly = frameOnly;
        p->outputFolder = folder(QStringLiteral("renders"));
        return p;
    }
    // The job comes back unstarted, so a test can let runJob take it to its end, or set its
    // statuses and start it by hand to act while it runs.
    boost::shared_ptr<ExportJobVoltrun> job(boost::shared_ptr<TOVA::Clip> const& clip,
                                            ExportPresetPtr const& p)
    {
        auto j = boost::make_shared<ExportJobVoltrun>(clip, p);
        j->setName(clip->base_name());
        j->setDescription(QStringLiteral("VOLTRun"));
        return j;
    }
};

} // namespace

TEST_F(ExportJobVoltrunTest, TheRendererGetsItsArgumentsAndTheSidecarIsGoneAfterwards)
{
    JobsClipOptions options;
    options.frames = 6;
    auto const clip = generatedClip(options);
    // Both ends count: in 1 and out 3 of six frames must reach the renderer as "-s 1 -e 3".
    clip->setInAndOut(1, 3);
    ExportPresetPtr const p = rendererPreset();
    auto j = job(clip, p);
    runJob(*j);
    EXPECT_EQ(j->getStatus(), BatchJob::Finished);
    EXPECT_EQ(j->getProgress(), 1.0f);
    // A finished job has let go of its clip, so holding on to the job does not keep the clip
    // loaded through it.
    EXPECT_FALSE(j->clip());
    std::vector<RendererRun> const r = runs();
    ASSERT_EQ(r.size(), 1u);
    // The exact size is asserted first because at(16) on a shorter list would stop the whole test
    // program. Index 16 is the value after "--loadVMK", which stands at 15.
    ASSERT_EQ(r[0].args.size(), 18);
    // The sidecar's path is not known beforehand, so it is taken from the arguments and put back
    // into the expected list; that comparison then checks the other 17 arguments and the order.
    QString const sidecar = r[0].args.at(16);
    EXPECT_EQ(r[0].args, (QStringList{"--noThrumm", "--gpuPlatform", "0", "--exportPreset", "Dailies", "--i",
                                      clip->path(), "--outDir", p->outputFolder, "--useTLQ", "2", "-s", "1",
                                      "-e", "3", "--loadVMK", sidecar, "--verbose"}));
    EXPECT_TRUE(QFileInfo(sidecar).fileName().startsWith(QLatin1Char('A'))) << sidecar.toStdString();
    EXPECT_TRUE(sidecar.endsWith(QStringLiteral(".VMK")));
    ASSERT_EQ(r[0].sidecars.size(), 1u);
    EXPECT_TRUE(r[0].sidecars[0].second) << "the sidecar was there while the renderer ran";
    EXPECT_FALSE(QFileInfo::exists(sidecar));
    // The folder that held it was the job's own, closed to others, and went with it.
    QString const privateFolder = QFileInfo(sidecar).absolutePath();
    EXPECT_NE(QDir(privateFolder), QDir(QDir::tempPath()));
    EXPECT_FALSE(QFileInfo::exists(privateFolder));
}

// The window's renderer job hands the renderer a sidecar of its own: a look's creative LUT is named where
// it is, and nothing is copied beside the clip.
TEST_F(ExportJobVoltrunTest, ALooksCreativeLutIsNotCopiedBesideTheClip)
{
    QString const lut = folder(QStringLiteral("luts")) + QStringLiteral("/good.cube");
    {
        // The inner scope closes the file, so that its text is on disk before Load3DLut reads it.
        // The table is the smallest identity cube: size 2 gives 2 x 2 x 2 = 8 rows, red changing
        // fastest.
        QFile file(lut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    }
    auto const clip = generatedClip();
    void* const table = K7QSDK::Load3DLut(lut.toUtf8().constData(), nullptr);
    ASSERT_NE(table, nullptr);
    clip->getLookSettings()->CreativeLUT().set(table);
    clip->getLookSettings()->EnableCreativeLUT().set(true);
    QDir const camera = QFileInfo(clip->path()).absoluteDir();
    // Listed after the clip and its look are set up, hidden entries included, so any difference
    // after the run comes from the job.
    QStringList const before = camera.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    auto j = job(clip, rendererPreset());
    runJob(*j);
    EXPECT_EQ(j->getStatus(), BatchJob::Finished);
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(camera.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(QFileInfo::exists(camera.filePath(QStringLiteral("good.cube"))));
}

TEST_F(ExportJobVoltrunTest, AStereoClipGetsBothEyesAndBothSidecarsGo)
{
    auto const left = generatedClip();
    auto const right = generatedClip();
    auto const stereo = boost::make_shared<TOVA::Clip3d>(left, right, 0);
    auto j = job(stereo, rendererPreset());
    runJob(*j);
    EXPECT_EQ(j->getStatus(), BatchJob::Finished);
    std::vector<RendererRun> const r = runs();
    ASSERT_EQ(r.size(), 1u);
    QStringList const& a = r[0].args;
    ASSERT_GE(a.size(), 8);
    // The pair takes the place of "--i" and its single path: the flag at index 5, then the left
    // path, then the right.
    EXPECT_EQ(a.mid(5, 3), (QStringList{"--i3d", left->path(), right->path()}));
    ASSERT_EQ(r[0].sidecars.size(), 2u);
    EXPECT_TRUE(QFileInfo(r[0].sidecars[0].first).fileName().startsWith(QLatin1Char('L')));
    EXPECT_TRUE(QFileInfo(r[0].sidecars[1].first).fileName().startsWith(QLatin1Char('R')));
    // The second member tells whether the file existed while the renderer ran; the check on disk
    // is made now, after the job.
    for (auto const& s : r[0].sidecars) {
        EXPECT_TRUE(s.second) << s.first.toStdString();
        EXPECT_FALSE(QFileInfo::exists(s.first)) << s.first.toStdString();
    }
}

TEST_F(ExportJobVoltrunTest, FrameByFrameRunsOncePerFrameAndNotAtAllForAnEmptyRange)
{
    JobsClipOptions options;
    options.frames = 6;
    auto const clip = generatedClip(options);
    clip->setInAndOut(2, 4);
    auto j = job(clip, rendererPreset(true));
    runJob(*j);
    EXPECT_EQ(j->getStatus(), BatchJob::Finished);
    std::vector<RendererRun> const r = runs();
    ASSERT_EQ(r.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The flag is searched for, not taken at a fixed index; four items from it cover both
        // flags and their values, such as "-s 2 -e 2" for the first run.
        int const s = int(r[std::size_t(i)].args.indexOf(QStringLiteral("-s")));
        EXPECT_EQ(r[std::size_t(i)].args.mid(s, 4),
                  (QStringList{"-s", QString::number(2 + i), "-e", QString::number(2 + i)}));
    }

    // The three runs recorded above are cleared, or the last check for no runs at all would find
    // them.
    QDir(record).removeRecursively();
    QDir().mkpath(record);
    auto const backwards = boost::make_shared<pellix::test::TimelineTestClip>(20);
    backwards->setInAndOut(5, 5);
    // Setting the out point alone puts it before the in point, 3 against 5. The assertion after it
    // proves the clip kept that order; a corrected range would not be empty. Such a job still ends
    // Finished, not in error.
    backwards->setOut(3);
    ASSERT_LT(backwards->getOut(), backwards->getIn());
    auto k = job(backwards, rendererPreset(true));
    runJob(*k);
    EXPECT_EQ(k->getStatus(), BatchJob::Finished);
    EXPECT_TRUE(runs().empty());
}

TEST_F(ExportJobVoltrunTest, ProgressFollowsStandardErrorOnly)
{
    QString const release = QString::fromStdString(home.path()) + QStringLiteral("/release");
    qputenv("VOLTRUN_TEST_MODE", "hold");
    // Both variables are set before the start, since a process receives its environment when it is
    // launched.
    qputenv("VOLTRUN_TEST_RELEASE", release.toLocal8Bit());
    auto j = job(boost::make_shared<pellix::test::TimelineTestClip>(8), rendererPreset());
    j->setStatus(BatchJob::Queued);
    j->setStatus(BatchJob::Running);
    j->start();
    // The exact comparison is sound because 0.25 has an exact binary form. Progress is watched
    // while the job is still running, which is why runJob is not used here.
    EXPECT_TRUE(processUntil([&] { return j->getProgress() == 0.25f; }, 60000)) << j->getProgress();
    // The temporary creates an empty file and closes it at once; only its existence matters.
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(j->wait(30000));
    EXPECT_EQ(j->getStatus(), BatchJob::Finished);
}

TEST_F(ExportJobVoltrunTest, ARendererThatFailsEndsFinishedWithError)
{
    qputenv("VOLTRUN_TEST_EXIT", "3");
    auto j = job(boost::make_shared<pellix::test::TimelineTestClip>(4), rendererPreset());
    runJob(*j);
    EXPECT_EQ(j->getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(levelOf("VOLTRun exited with code 3"), 1);
}

// A stop reaches the renderer as a user's SIGTERM does, so that it ends its own way (removing what it had not
// finished); only a renderer still running past the deadline is killed. Either way the job ends Aborted once
// the renderer has gone.
TEST_F(ExportJobVoltrunTest, AnAbortStopsTheRendererWithSigtermAndKillsOnlyPastTheDeadline)
{
    for (char const* mode : {"forever", "deaf"}) {
        SCOPED_TRACE(mode);
        // Without clearing, runs().at(0) would give the second mode the first mode's run.
        QDir(record).removeRecursively();
        QDir().mkpath(record);
        qputenv("VOLTRUN_TEST_MODE", mode);
        auto j = job(boost::make_shared<pellix::test::TimelineTestClip>(4), rendererPreset());
        bool const deaf = std::strcmp(mode, "deaf") == 0;
        // Only the deaf renderer gets the short deadline, the same 300 ms that the log message
        // below names.
        if (deaf)
            j->setStopDeadline(300);
        j->setStatus(BatchJob::Queued);
        j->setStatus(BatchJob::Running);
        j->start();
        // Waiting for both a recorded run and its progress makes sure the abort meets a renderer
        // already at work.
        ASSERT_TRUE(processUntil([&] { return !runs().empty() && j->getProgress() == 0.5f; }));
        j->abortJob();
        ASSERT_TRUE(j->wait(60000));
        EXPECT_EQ(j->getStatus(), BatchJob::Aborted);
        // Read afresh after the job has ended, because whether the renderer was terminated is
        // known only then.
        RendererRun const run = runs().at(0);
        ASSERT_GT(run.pid, 0);
        // Linux keeps a process's entry under /proc until its parent has collected it, so a
        // missing entry means the renderer is gone and not left as a zombie.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(run.pid)));
        EXPECT_EQ(run.terminated, !deaf);
        EXPECT_EQ(levelOf("VOLTRun did not stop within 300 ms of the request: it is killed"), deaf ? 1 : 0);
    }
}

TEST_F(ExportJobVoltrunTest, AMissingRendererIsAnErrorAndNoFurtherFrameIsTried)
{
    QTemporaryDir empty;
    ExportJobVoltrun::setRendererFolder(empty.path());
    auto const clip = boost::make_shared<pellix::test::TimelineTestClip>(10);
    // Frames 0 to 4 would be five launches; a single logged failure shows that the job stopped at
    // the first. Its status is Error, where a renderer that starts and then fails gives
    // FinishedWithError.
    clip->setInAndOut(0, 4);
    auto j = job(clip, rendererPreset(true));
    runJob(*j);
    EXPECT_EQ(j->getStatus(), BatchJob::Error);
    EXPECT_EQ(countOf("Unable to start VOLTRun. Error"), 1);
}

TEST(ExportJobVoltrunProgress, OnlyTheFirstWholeProgressLineOfAReadCounts)
{
    struct Case
    {
        QByteArray chunk;
        // -1 stands for a chunk without a usable progress line.
        double progress;
    };
    for (Case const& c : {
             // The fraction needs six decimals: five give -1, and a seventh is cut off, not
             // rounded, so 0.1234567 reads as 0.123456. Of two lines the first wins, 0.1. The
             // chunk with a zero byte passes its length, 5 + 1 + 38 = 44, since a plain C string
             // would end at that byte; a line behind it is not found. Letter case matters too.
             Case{"Export Job frame complete. 4 0.500000\n", 0.5},
             Case{"Export Job frame complete. 4 0.50000\n", -1.0},
             Case{"Export Job frame complete. 4 0.1234567\n", 0.123456},
             Case{"Export Job frame complete. 1 0.100000\nExport Job frame complete. 2 0.200000\n", 0.1},
             Case{QByteArray("noise\0Export Job frame complete. 1 0.100000\n", 44), -1.0},
             Case{"Export Job frame compl", -1.0},
             Case{"export job frame complete. 1 0.100000", -1.0},
         })
        EXPECT_DOUBLE_EQ(ExportJobVoltrun::progressOf(c.chunk), c.progress) << c.chunk.toStdString();
}
