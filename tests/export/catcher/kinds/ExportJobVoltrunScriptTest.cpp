// The render script: its exact lines, per-frame lines, stereo lines, naming by file creation mode, a script
// run under sh that hands awkward paths to the renderer unchanged, and one made for a file name the user
// chose that renders into its folder and stops at its first failed line.
#include "RendererTestSupport.h"

#include "clip/kinds/Clip3d.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/catcher/kinds/ExportJobVoltrunScript.h"
#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "export/jobs/ExportPathDialogs.h"
#include "timeline/TimelineTestSupport.h"

#include <QFileInfo>

using namespace renderertest;

namespace {

// Each test builds clips and a preset, runs a script job on them and reads back the file it wrote
// in out. Expected text comes from line(), which spells out the command by hand instead of asking
// the job for it, so a change in the job's wording, spacing or quoting shows up as a mismatch.
class ExportJobVoltrunScriptTest : public RendererTest
{
protected:
    static boost::shared_ptr<pellix::test::TimelineTestClip> clip(QString const& name, long in, long out)
    {
        auto c = boost::make_shared<pellix::test::TimelineTestClip>(100, name);
        c->setInAndOut(in, out);
        return c;
    }
    ExportPresetPtr scriptPreset()
    {
        ExportPresetPtr p = presetOf(0);
        p->generateVoltrunBatchScript = true;
        p->outputFolder = QStringLiteral("/renders/day 1");
        // None of the expected command lines holds this path. --loadVMK names a look file the job
        // wrote beside the script, so a preset path leaking into the line would fail the
        // comparison.
        p->voltrunVmkPath = QStringLiteral("/vmk");
        return p;
    }
    boost::shared_ptr<ExportJobVoltrunScript> job(QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                                                  ExportPresetPtr const& p, QString const& name = "voltrun")
    {
        auto j = boost::make_shared<ExportJobVoltrunScript>(clips, p);
        j->setName(name);
        // The trailing slash matters to what is compared: folder and name together give paths such
        // as out/voltrun.batch.
        j->setFolder(out + QLatin1Char('/'));
        return j;
    }
    // A file that cannot be opened reads as an empty array, so a missing script fails the content
    // comparisons instead of stopping the test.
    static QByteArray read(QString const& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // A line of the script `script`, whose clip number `n` hands the renderer the look it wrote for it.
    QString line(QString const& input, long s, long e, QString const& script, int n, bool pair = false) const
    {
        // The look's name is the whole script name plus the clip's number, counted from 1: clip 2
        // of voltrun.batch gives voltrun.batch.2.VMK, or for a pair voltrun.batch.2.L.VMK and
        // voltrun.batch.2.R.VMK joined in one argument by bars.
        QString const stem = out + QLatin1Char('/') + script + QStringLiteral(".%1").arg(n);
        QString const look = pair ? QStringLiteral("%1.L.VMK|%1.R.VMK|0|.clip3d").arg(stem) : stem + ".VMK";
        // The two-string arg() fills %1 and %2 in one pass, then each further arg() takes the
        // lowest marker left: s goes to %3, e to %4 and look to %5, although %5 stands earlier in
        // the text. Reordering the calls would swap values. The blank before the line break is
        // part of the exact match.
        return QStringLiteral(
                   "\"%1/VOLTRun\" --exportPreset \"Dailies\" %2 --outDir \"/renders/day 1\" --useTLQ 2 "
                   "--loadVMK \"%5\" -s %3 -e %4 ; \n")
            .arg(QStringLiteral(TEST_RENDERER_FOLDER), input)
            .arg(s)
            .arg(e)
            .arg(look);
    }

    QString const out = folder(QStringLiteral("scripts"));
};

} // namespace

TEST_F(ExportJobVoltrunScriptTest, OneLinePerClipOrPerFrameAndStereoClipsNameBothEyes)
{
    auto const left = clip(QStringLiteral("L001"), 0, 99);
    auto const right = clip(QStringLiteral("R001"), 0, 99);
    auto const stereo = boost::make_shared<TOVA::Clip3d>(left, right, 0);
    // The stereo clip's own range, 4 to 6, must reach the line, not the 0 to 99 of its two eyes.
    stereo->setInAndOut(4, 6);
    QList<boost::shared_ptr<TOVA::Clip>> const clips{clip(QStringLiteral("A001"), 2, 5), stereo};
    auto j = job(clips, scriptPreset());
    runJob(*j);
    EXPECT_EQ(j->getStatus(), BatchJob::Finished);
    EXPECT_EQ(j->getProgress(), 1.0f);
    QString const path = out + QStringLiteral("/voltrun.batch");
    EXPECT_EQ(QString::fromUtf8(read(path)),
              QStringLiteral("#!/bin/sh\nset -e\n\n") +
                  line(QStringLiteral("--i \"/media/A001.K7Q\""), 2, 5, "voltrun.batch", 1) +
                  line(QStringLiteral("--i3d \"/media/L001.K7Q\" \"/media/R001.K7Q\""), 4, 6, "voltrun.batch",
                       2, true));
    // ReadOther is in the mask but not in the expected value, so this also checks that other users
    // cannot read the script. The owner must be able to run it. Group bits are left out and may be
    // anything.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Running the job replaces the name it was given with that of the clip in hand, so the last
    // clip's name remains at the end. The script file still carries the name set before the run.
    EXPECT_EQ(j->getName(), stereo->base_name());
    EXPECT_EQ(j->getDescription(), QStringLiteral("VOLTRun Script: Clip 2 of 2"));

    ExportPresetPtr frames = scriptPreset();
    frames->useVoltrunFrameOnly = true;
    // With one line per frame, 10 to 12 gives three lines whose start and end are equal. All three
    // use look number 1, since the number counts clips, not lines. The second clip ends before it
    // starts (7 to 6), so it adds no line and is no error.
    auto k =
        job({clip(QStringLiteral("A002"), 10, 12), clip(QStringLiteral("A003"), 7, 6)}, frames, "frames");
    runJob(*k);
    EXPECT_EQ(k->getStatus(), BatchJob::Finished);
    QString const input = QStringLiteral("--i \"/media/A002.K7Q\"");
    EXPECT_EQ(QString::fromUtf8(read(out + QStringLiteral("/frames.batch"))),
              QStringLiteral("#!/bin/sh\nset -e\n\n") + line(input, 10, 10, "frames.batch", 1) +
                  line(input, 11, 11, "frames.batch", 1) + line(input, 12, 12, "frames.batch", 1));

    // No clips is still a success: the file is written with its header alone.
    auto empty = job({}, scriptPreset(), "empty");
    runJob(*empty);
    EXPECT_EQ(empty->getStatus(), BatchJob::Finished);
    EXPECT_EQ(read(out + QStringLiteral("/empty.batch")), QByteArray("#!/bin/sh\nset -e\n\n"));
}

// Mode 0 takes the plain name if it is free, otherwise the first free number: with .batch and
// _S000 present it gives _S001. Modes 1 and 2 both number the file when the plain name is free.
// When it is taken, mode 1 replaces that file and mode 2 fails. A value outside these, here 5,
// numbers it even though .batch exists.
TEST_F(ExportJobVoltrunScriptTest, TheFileCreationModeChoosesTheName)
{
    struct Case
    {
        int mode;
        bool existing;
        bool existingS000;
        char const* written; // empty: nothing written
    };
    int n = 0;
    for (Case const& c : {
             Case{0, false, false, ".batch"},
             Case{0, true, false, "_S000.batch"},
             Case{0, true, true, "_S001.batch"},
             Case{1, false, false, "_S000.batch"},
             Case{1, true, false, ".batch"},
             Case{2, false, false, "_S000.batch"},
             Case{2, true, false, ""},
             Case{5, true, false, "_S000.batch"},
         }) {
        // Every case shares one folder, so each gets its own name, m1 to m8. Otherwise files left
        // by one case would change the name chosen in the next.
        QString const name = QStringLiteral("m%1").arg(++n);
        SCOPED_TRACE(name.toStdString());
        auto touch = [&](QString const& suffix) {
            QFile f(out + QLatin1Char('/') + name + suffix);
            f.open(QIODevice::WriteOnly);
            f.write("old");
        };
        if (c.existing)
            touch(QStringLiteral(".batch"));
        if (c.existingS000)
            touch(QStringLiteral("_S000.batch"));
        ExportPresetPtr p = scriptPreset();
        p->fileCreationMode = c.mode;
        auto j = job({clip(QStringLiteral("A001"), 0, 1)}, p, name);
        runJob(*j);
        QString const expected = QString::fromLatin1(c.written);
        // A refused script must leave the old file's content as it was and must not fall back to a
        // numbered name.
        if (expected.isEmpty()) {
            EXPECT_EQ(j->getStatus(), BatchJob::FinishedWithError);
            EXPECT_EQ(read(out + QLatin1Char('/') + name + QStringLiteral(".batch")), QByteArray("old"));
            EXPECT_FALSE(QFileInfo::exists(out + QLatin1Char('/') + name + QStringLiteral("_S000.batch")));
            continue;
        }
        EXPECT_EQ(j->getStatus(), BatchJob::Finished);
        // The header check also proves replacement: a file touched beforehand holds "old", so it
        // only passes if the job rewrote it.
        EXPECT_TRUE(read(out + QLatin1Char('/') + name + expected).startsWith("#!/bin/sh\nset -e\n\n"));
    }
}

TEST_F(ExportJobVoltrunScriptTest, AFolderThatCannotBeWrittenFailsAndLeavesNothing)
{
    auto j = job({clip(QStringLiteral("A001"), 0, 1)}, scriptPreset());
    // Replaces the folder job() set with one that does not exist. The job must not create it,
    // unlike the folder of a dynamic path in the last test.
    j->setFolder(out + QStringLiteral("/missing/"));
    runJob(*j);
    EXPECT_EQ(j->getStatus(), BatchJob::FinishedWithError);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/missing")));
    EXPECT_EQ(levelOf("Unable to open file for writing. Error"), 1);
}

TEST_F(ExportJobVoltrunScriptTest, UnderShAwkwardPathsReachTheRendererUnchanged)
{
    // Holds the characters sh still acts on inside double quotes: the quote itself, $, the
    // backtick and the backslash, plus a real line break and single quotes. Unescaped, $HOME would
    // be expanded and id would be run as a command.
    QString const awkward = QStringLiteral("a\"b$HOME c`id`d\\e\nf 'g'");
    auto c = clip(awkward, 3, 4);
    ExportPresetPtr p = scriptPreset();
    p->outputFolder = QStringLiteral("/out/$x \"y\"");
    p->voltrunVmkPath = QStringLiteral("\\\\server\\vmk");
    p->name = QStringLiteral("Day `1`");
    auto j = job({c}, p, "awkward");
    runJob(*j);
    ASSERT_EQ(j->getStatus(), BatchJob::Finished);
    QProcess sh;
    sh.start(QStringLiteral("sh"), {out + QStringLiteral("/awkward.batch")});
    // Ten minutes, in place of QProcess's default of 30 seconds, so a slow machine does not fail
    // the test.
    ASSERT_TRUE(sh.waitForFinished(600000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    std::vector<RendererRun> const r = runs();
    // One run also shows that the line break in the path did not split the command in two. The
    // check must stop the test here because r[0] is read next.
    ASSERT_EQ(r.size(), 1u);
    // Comparing the whole list shows each path arriving as a single argument, with blanks and
    // quotes inside it and nothing added or lost.
    EXPECT_EQ(r[0].args, (QStringList{"--exportPreset", p->name, "--i", c->path(), "--outDir",
                                      p->outputFolder, "--useTLQ", "2", "--loadVMK",
                                      out + QStringLiteral("/awkward.batch.1.VMK"), "-s", "3", "-e", "4"}));
}

namespace {

// The save dialog's answer, as the user picks a file name for the script.
class SaveAnswer : public ExportPathDialogs
{
public:
    // The object answers for the dialogs as long as it lives, so it has to be in scope when
    // exportJobs() asks for a name. The destructor takes it out again.
    explicit SaveAnswer(QString file) : mFile(std::move(file)) { ExportPathDialogs::install(this); }
    ~SaveAnswer() override { ExportPathDialogs::install(nullptr); }
    QString getSaveFileName(QString const&, QString const&) override { return mFile; }
    // A null string is what Qt's own folder dialog returns on cancel, so only the file name
    // question gets an answer.
    QString getExistingDirectory(QString const&, QString const&) override { return QString(); }

private:
    QString mFile;
};

} // namespace

// "Ask for Output Filename": the script made from the clip list carries the folder the user chose, and bash
// running it stops at the first render that fails, with that render's status.
TEST_F(ExportJobVoltrunScriptTest, AScriptForAChosenFileNameRendersIntoItsFolderAndStopsAtAFailedLine)
{
    QString const chosen = out + QStringLiteral("/night $HOME \"q\" 'x' `id` \\");
    ASSERT_TRUE(QDir().mkpath(chosen));
    SaveAnswer const answer(chosen + QStringLiteral("/night run.batch"));
    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    std::vector<BatchJobPtr> queued;
    // A connection to a plain lambda is called directly by the emitter, so queued is already
    // filled when exportJobs() returns, without an event loop.
    QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                     [&](BatchJobPtr job) { queued.push_back(job); });
    ExportPresetPtr p = presetOf(0, 2);
    p->generateVoltrunBatchScript = true;
    QList<boost::shared_ptr<TOVA::Clip>> const clips{clip(QStringLiteral("A001"), 0, 3),
                                                     clip(QStringLiteral("A002"), 5, 9),
                                                     clip(QStringLiteral("A003"), 1, 2)};
    catcher.exportJobs(boost::make_shared<ExportClipListJobDescriptionConcrete>(p, clips));
    ASSERT_EQ(queued.size(), 1u);
    runJob(*queued.front());
    ASSERT_EQ(queued.front()->getStatus(), BatchJob::Finished);
    // The script job's own naming rule numbers it ("_S000") in the overwrite mode a typed name gives.
    QStringList const written = QDir(chosen).entryList({QStringLiteral("night run*.batch")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    QString const script = chosen + QLatin1Char('/') + written.first();

    // The same script runs twice, first with a renderer that succeeds, then with one that exits
    // with 3. The record folder is emptied before each pass so that runs() counts that pass alone.
    for (int const exit : {0, 3}) {
        SCOPED_TRACE(exit);
        QDir(record).removeRecursively();
        QDir().mkpath(record);
        // Set before bash starts, because a child process copies the environment at its start and
        // hands it on to the renderer.
        qputenv("VOLTRUN_TEST_EXIT", QByteArray::number(exit));
        QProcess bash;
        bash.start(QStringLiteral("bash"), {script});
        ASSERT_TRUE(bash.waitForFinished(600000));
        // Under set -e the shell leaves with the failing command's own status, so 3 must come out
        // as 3, not just as some non-zero value.
        EXPECT_EQ(bash.exitCode(), exit) << bash.readAllStandardError().toStdString();
        std::vector<RendererRun> const r = runs();
        // A failed render ends the script: the clips after it are not started.
        ASSERT_EQ(r.size(), exit == 0 ? 3u : 1u);
        for (std::size_t i = 0; i < r.size(); ++i) {
            int const at = int(r[i].args.indexOf(QStringLiteral("--outDir")));
            // indexOf() gives -1 when the option is missing, and at + 1 would then read argument 0
            // and compare something unrelated.
            ASSERT_GE(at, 0);
            EXPECT_EQ(r[i].args.value(at + 1), chosen);
            EXPECT_EQ(r[i].args.value(r[i].args.indexOf(QStringLiteral("--i")) + 1), clips[int(i)]->path());
        }
    }
    // The last pass leaves 3 in this process's environment, and a renderer started later would
    // inherit it.
    qunsetenv("VOLTRUN_TEST_EXIT");
}

// A preset folder with a Dynamic Folder Path: the script lands in the folder the first clip's tokens name,
// each line renders into its own clip's, and a folder that cannot be made fails saying so.
TEST_F(ExportJobVoltrunScriptTest, ADynamicFolderPathIsFilledForTheScriptAndEachLine)
{
    // A plain file standing where the base folder should be: no folder can be made beneath it,
    // which forces the failure case.
    QString const blocker = out + QStringLiteral("/a file");
    QFile(blocker).open(QIODevice::WriteOnly);
    for (QString const& base : {out + QStringLiteral("/dynamic"), blocker}) {
        SCOPED_TRACE(base.toStdString());
        ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
        std::vector<BatchJobPtr> queued;
        QObject::connect(&catcher, &ExportJobCatcher::addBatchJob,
                         [&](BatchJobPtr job) { queued.push_back(job); });
        ExportPresetPtr p = presetOf(0, 1, base);
        p->generateVoltrunBatchScript = true;
        // The token between the bars is filled per clip, so A001 gives D_A001 and A002 gives
        // D_A002.
        p->dynamicOutputFolder = QStringLiteral("D_|clip name|");
        QList<boost::shared_ptr<TOVA::Clip>> const clips{clip(QStringLiteral("A001"), 0, 3),
                                                         clip(QStringLiteral("A002"), 5, 9)};
        catcher.exportJobs(boost::make_shared<ExportClipListJobDescriptionConcrete>(p, clips));
        ASSERT_EQ(queued.size(), 1u);
        runJob(*queued.front());
        // The job is queued even for the impossible folder. The failure only appears when it runs,
        // and its description names the full folder that was wanted.
        if (base == blocker) {
            EXPECT_EQ(queued.front()->getStatus(), BatchJob::FinishedWithError);
            EXPECT_EQ(queued.front()->getDescription(),
                      QStringLiteral("Unable to create the output folder %1/D_A001/").arg(blocker));
            continue;
        }
        ASSERT_EQ(queued.front()->getStatus(), BatchJob::Finished)
            << queued.front()->getDescription().toStdString();
        // Looks are named after the script and end in .VMK, so *.batch matches the script alone.
        // One match means both clips share a single script, in the first clip's folder.
        QStringList const written =
            QDir(base + QStringLiteral("/D_A001")).entryList({QStringLiteral("*.batch")}, QDir::Files);
        ASSERT_EQ(written.size(), 1);
        QDir(record).removeRecursively();
        QDir().mkpath(record);
        QProcess sh;
        sh.start(QStringLiteral("sh"), {base + QStringLiteral("/D_A001/") + written.first()});
        ASSERT_TRUE(sh.waitForFinished(600000));
        EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
        std::vector<RendererRun> const r = runs();
        ASSERT_EQ(r.size(), 2u);
        // Run 0 must render into D_A001 and run 1 into D_A002, so the second line does not simply
        // reuse the folder the script lies in.
        for (std::size_t i = 0; i < r.size(); ++i)
            EXPECT_EQ(r[i].args.value(r[i].args.indexOf(QStringLiteral("--outDir")) + 1),
                      base + QStringLiteral("/D_A00%1").arg(i + 1));
    }
}
