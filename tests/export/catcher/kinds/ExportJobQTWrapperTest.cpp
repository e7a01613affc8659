// The wrapper job with the real export helper on 127.0.0.1: five helper runs for a two-track timeline of
// generated clips with their descriptions and progress, the edit list, movies that ffprobe reads, and the
// helpers that never connect, report no movie or are aborted.
#include "export/catcher/kinds/ExportJobQTWrapper.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/LazyClip.h"
#include "decode/sdk/LutFunctions.h"
#include "effects/ZarnEffectProperty.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "export/catcher/kinds/ExportJobProject.h"
#include "export/formats/ExportPresetXmlHooks.h"
#include "export/jobs/JobsTestSupport.h"
#include "export/writers/helper/ExportClientListener.h"
#include "k7q/schema.h"
#include "look/ClipLookSettings.h"
#include "support/FailingDisk.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <memory>
#include <mutex>

#include <sys/mount.h>
#include <thread>
#include <vector>

namespace {

// Tests of the wrapper job, which starts one helper process per clip and talks to it over a local
// socket. Each test either lets the real helper run or puts a script in its place, then judges the
// job by its status, its description, the log lines and the files left on disk.
class ExportJobQTWrapperTest : public JobsTest
{
protected:
    ExportJobQTWrapperTest()
    {
        // The hooks are installed before any test body makes a preset. The helper program is a
        // setting shared by the whole process, so it is cleared here too, in case something that
        // ran earlier has set it.
        ExportPresetXmlHooks::install();
        export_set_helper_program(QString());
    }
    // Clearing it in the destructor also covers a test that a failed ASSERT leaves early;
    // otherwise the next test would run with this one's script.
    ~ExportJobQTWrapperTest() override { export_set_helper_program(QString()); }

    // Format 10 is the QT Wrappers kind. The exporter data decides which edit lists a timeline job
    // writes: FCPXML gives sequence.xml and FCPX_XML gives sequence.fcpxml, so the default asks
    // for the first alone.
    ExportPresetPtr wrapperPreset(char const* exporterData = "<QTWrappers><FCPXML value=\"1\"/></QTWrappers>")
    {
        ExportPresetPtr p = presetOf(10, 0, out);
        p->formats.first()->exporterData = QString::fromLatin1(exporterData);
        return p;
    }
    boost::shared_ptr<TOVA::K7QClip> clip(std::uint64_t frames = 4)
    {
        JobsClipOptions options;
        options.frames = frames;
        return generatedClip(options);
    }
    // Runs the job on its thread, noting each new description with the progress shown beside it.
    void runWatched(ExportJobQTWrapper& job)
    {
        job.setStatus(BatchJob::Queued);
        job.setStatus(BatchJob::Running);
        job.start();
        // A pair is stored only when the text changes, so the progress kept is the one shown when
        // that description was first seen. Sampling every 5 ms is enough because a description
        // stays up for a whole helper run.
        while (!job.wait(5)) {
            QString const d = job.getDescription();
            if (seen.empty() || seen.back().first != d)
                seen.emplace_back(d, job.getProgress());
        }
    }
    QString writeScript(QString const& name, QString const& text)
    {
        QString const path = QString::fromStdString(home.path()) + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        // The file is closed before it is made executable and used: Linux refuses to run a file
        // that is still open for writing, and the text might not have been flushed yet.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // What the helper logged, shown when a wrapper fails.
    static std::string helperLog(BatchJob const& job)
    {
        QFile f(job.getLogFile());
        f.open(QIODevice::ReadOnly);
        // Only the last 4000 bytes are shown, as the reason for a failure stands near the end. If
        // the log cannot be opened the result is simply empty, so this can be streamed into any
        // assertion.
        return f.readAll().right(4000).toStdString();
    }

    QString const out = folder(QStringLiteral("wrappers")) + QLatin1Char('/');
    std::vector<std::pair<QString, float>> seen;
};

} // namespace

TEST_F(ExportJobQTWrapperTest, ATwoTrackTimelineGetsFiveWrappersAndAnEditList)
{
    QList<boost::shared_ptr<TOVA::Clip>> first, second;
    for (int i = 0; i < 3; ++i)
        first << clip();
    // Three frames here against four on the first track, so the frame count checked for each movie
    // also shows that it was made from the right clip.
    for (int i = 0; i < 2; ++i)
        second << clip(3);
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(first, true);
    // The second track has to be there before clips are appended to index 1.
    timeline->AppendNewTrack(TIMELINE::TrackVideo, true);
    timeline->AppendClips(second, 1);
    // Guards the set-up: five slugs are what the five helper runs and the progress steps of one
    // fifth below rest on.
    ASSERT_EQ(timeline->totalSlugCount(), 5);
    ExportJobQTWrapper job(timeline, wrapperPreset());
    job.setFolder(out);
    runWatched(job);
    ASSERT_EQ(job.getStatus(), BatchJob::Finished) << helperLog(job);
    // The job logs this line once for each helper it starts, so counting it counts the runs.
    EXPECT_EQ(countOf("ExportJobQTWrapper zarnexport log file:"), 5);
    std::vector<QString> descriptions;
    // Descriptions of other steps may be sampled as well and are passed over. The numbering starts
    // again on each track, so the fourth wrapper is "Clip 1 of 2" and not "Clip 4 of 5".
    for (auto const& s : seen)
        if (s.first.startsWith(QStringLiteral("QT Wrappers")))
            descriptions.push_back(s.first);
    EXPECT_EQ(descriptions, (std::vector<QString>{"QT Wrappers: Clip 1 of 3", "QT Wrappers: Clip 2 of 3",
                                                  "QT Wrappers: Clip 3 of 3", "QT Wrappers: Clip 1 of 2",
                                                  "QT Wrappers: Clip 2 of 2"}));
    // Each wrapper's progress step shows once the next wrapper starts: 0, 0.2, 0.4, 0.6, 0.8.
    int started = 0;
    for (auto const& s : seen) {
        if (!s.first.startsWith(QStringLiteral("QT Wrappers")))
            continue;
        EXPECT_NEAR(s.second, 0.2f * float(started), 1e-6f) << s.first.toStdString();
        ++started;
    }
    EXPECT_EQ(job.getProgress(), 1.0f);
    EXPECT_EQ(job.getName(), QStringLiteral("-"));
    // The default preset does not ask for FCPX_XML, so this second list must not appear.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("sequence.fcpxml")));
    // The edit list is well-formed and points at the wrappers.
    QProcess lint;
    // With --noout, xmllint prints no document and exits with 0 when the file is well-formed. If
    // the tool is not installed, waitForFinished returns false and the test stops there.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), out + QStringLiteral("sequence.xml")});
    ASSERT_TRUE(lint.waitForFinished(600000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    QFile list(out + QStringLiteral("sequence.xml"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QByteArray const listText = list.readAll();

    QStringList movies;
    QDirIterator it(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        movies << it.next();
    ASSERT_EQ(movies.size(), 5) << movies.join(QLatin1Char(' ')).toStdString();
    QList<boost::shared_ptr<TOVA::Clip>> const all = first + second;
    for (auto const& c : all) {
        // Movies are matched by the start of their name, since the job may add to the clip's base
        // name. This holds as long as no clip's base name is the beginning of another's.
        auto const named = std::find_if(movies.begin(), movies.end(), [&](QString const& m) {
            return QFileInfo(m).fileName().startsWith(c->base_name());
        });
        ASSERT_NE(named, movies.end()) << c->base_name().toStdString();
        QJsonObject const info = probeMedia(*named);
        QJsonObject video;
        // A movie may carry other streams too, so the video one is picked out. If there is none
        // the object stays empty and the comparisons below fail.
        for (auto const& s : info.value(QStringLiteral("streams")).toArray())
            if (s.toObject().value(QStringLiteral("codec_type")).toString() == QStringLiteral("video"))
                video = s.toObject();
        EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("prores"));
        // The tag apco marks the Proxy flavour of ProRes 422; the codec name alone would be the
        // same for the other flavours.
        EXPECT_EQ(video.value(QStringLiteral("codec_tag_string")).toString(), QStringLiteral("apco"));
        // ffprobe writes nb_frames as a string in its JSON, hence the comparison as text.
        EXPECT_EQ(video.value(QStringLiteral("nb_frames")).toString(), QString::number(c->frame_count()));
        EXPECT_TRUE(listText.contains(QFileInfo(*named).fileName().toUtf8())) << named->toStdString();
    }
}

// A timeline of clips with their sound: the sound slugs hold the camera clips' channels, which get no
// wrapper of their own; both edit lists are written and the job ends whole.
TEST_F(ExportJobQTWrapperTest, ATimelineWithSoundGetsOneWrapperPerPictureClipAndBothLists)
{
    JobsClipOptions options;
    options.audio = true;
    QList<boost::shared_ptr<TOVA::Clip>> const pictures{generatedClip(options), generatedClip(options)};
    // The other timelines here pass true as the second argument. With false, the clips' sound gets
    // slugs on audio tracks of its own, which the count below makes sure of.
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(pictures, false);
    int sound = 0;
    for (auto const& track : timeline->getTracks())
        if (track->trackType() == TIMELINE::TrackAudio)
            sound += int(track->numSlugs());
    // Without sound slugs the two helper runs expected below would prove nothing about sound being
    // passed over.
    ASSERT_GT(sound, 0) << "the timeline holds no sound slugs";
    ExportJobQTWrapper job(
        timeline, wrapperPreset("<QTWrappers><FCPXML value=\"1\"/><FCPX_XML value=\"1\"/></QTWrappers>"));
    job.setFolder(out);
    runWatched(job);
    ASSERT_EQ(job.getStatus(), BatchJob::Finished) << job.getDescription().toStdString() << helperLog(job);
    EXPECT_EQ(countOf("ExportJobQTWrapper zarnexport log file:"), 2);
    EXPECT_EQ(job.getProgress(), 1.0f);
    QStringList movies;
    QDirIterator it(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        movies << QFileInfo(it.next()).fileName();
    ASSERT_EQ(movies.size(), 2) << movies.join(QLatin1Char(' ')).toStdString();
    for (auto const& c : pictures)
        EXPECT_EQ(movies.filter(QRegularExpression(QLatin1Char('^') + c->base_name())).size(), 1)
            << c->base_name().toStdString();
    for (QString const& name : {QStringLiteral("sequence.xml"), QStringLiteral("sequence.fcpxml")}) {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), out + name});
        ASSERT_TRUE(lint.waitForFinished(600000));
        EXPECT_EQ(lint.exitCode(), 0) << name.toStdString() << lint.readAllStandardError().toStdString();
    }
}

// A timeline job whose edit list cannot be written, in a read-only output folder or on a full disk, ends in
// error naming each list and why, where it ended "Finished" without it; nothing is left under a list's
// name. The helper here names a wrapper it made elsewhere, so that only the lists meet the disk.
TEST_F(ExportJobQTWrapperTest, ATimelineJobWhoseListCannotBeWrittenEndsInErrorNamingIt)
{
    // The script writes nothing to this path, it only reports it; it lies outside the folder that
    // is made to fail.
    QString const elsewhere = folder(QStringLiteral("made")) + QStringLiteral("/A001.mov");
    // The script plays the helper's side of the exchange. It connects to the port given as its
    // fourth argument and reads one message: a type byte, a four-byte little-endian length and
    // that many bytes. It answers with an empty message of type 4, the path in one of type 11, and
    // an empty one of type 2. In the path message the outer length counts the inner length field
    // too: a path of 30 bytes becomes 40 in base64, so the lengths are 44 and 40. The last recv
    // holds the connection open until the job sends something or closes it.
    export_set_helper_program(
        writeScript(QStringLiteral("naming-helper"),
                    QStringLiteral("#!/usr/bin/env python3\n"
                                   "import base64, socket, struct, sys\n"
                                   "s = socket.create_connection(('127.0.0.1', int(sys.argv[4])))\n"
                                   "def read(n):\n"
                                   "    b = b''\n"
                                   "    while len(b) < n:\n"
                                   "        c = s.recv(n - len(b))\n"
                                   "        if not c: sys.exit(1)\n"
                                   "        b += c\n"
                                   "    return b\n"
                                   "t, n = struct.unpack('<BI', read(5))\n"
                                   "read(n)\n"
                                   "path = base64.b64encode(b'%1')\n"
                                   "s.sendall(struct.pack('<BI', 4, 0))\n"
                                   "s.sendall(struct.pack('<BII', 11, len(path) + 4, len(path)) + path)\n"
                                   "s.sendall(struct.pack('<BI', 2, 0))\n"
                                   "s.recv(1)\n")
                        .arg(elsewhere)));
    enum class Disk
    {
        ReadOnly,
        Full
    };
    // One row per way of failing. The files are the lists that the exporter data asks for and so
    // the ones that must be named in the error; project is left out in the timeline rows and is
    // then false.
    struct Case
    {
        char const* name;
        Disk disk;
        char const* lists; // the preset's exporter data
        QStringList files;
        char const* reason;
        bool project = false; // the project job's wrappers of a bin, else the timeline job's
    };
    // The mount point of the small disk. It is also the job's output folder, so the lists are what
    // meets the failure.
    QString const small = folder(QStringLiteral("small"));
    Case const cases[] = {
        {"read-only, both lists",
         Disk::ReadOnly,
         "<QTWrappers><FCPXML value=\"1\"/><FCPX_XML value=\"1\"/></QTWrappers>",
         {QStringLiteral("sequence.xml"), QStringLiteral("sequence.fcpxml")},
         "is on a read-only disk"},
        {"full, xmeml",
         Disk::Full,
         "<QTWrappers><FCPXML value=\"1\"/></QTWrappers>",
         {QStringLiteral("sequence.xml")},
         "is full"},
        {"full, fcpxml",
         Disk::Full,
         "<QTWrappers><FCPX_XML value=\"1\"/></QTWrappers>",
         {QStringLiteral("sequence.fcpxml")},
         "is full"},
        {"project, read-only, both lists",
         Disk::ReadOnly,
         "<QTWrappers><FCPXML value=\"1\"/><FCPX_XML value=\"1\"/></QTWrappers>",
         {QStringLiteral("project.xml"), QStringLiteral("project.fcpxml")},
         "is on a read-only disk",
         true},
        {"project, full, xmeml",
         Disk::Full,
         "<QTWrappers><FCPXML value=\"1\"/></QTWrappers>",
         {QStringLiteral("project.xml")},
         "is full",
         true},
    };
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(
        QList<boost::shared_ptr<TOVA::Clip>>{clip(), clip()}, true);
    // The answers travel through this file, which lies off the failing disk so that it can still
    // be written when that disk is full or read-only.
    QString const said = folder(QStringLiteral("said")) + QStringLiteral("/job.txt");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so that a run which dies early cannot pass on the answers of
        // the case before it.
        QFile::remove(said);
        int const code =
            pellix::test::runOnFailingDisk(pellix::test::FailingDisk::FullTmpfs, small.toStdString(), [&] {
                // The tmpfs is already mounted at this point, as a remount needs an existing
                // mount. Either it is filled up or it is turned read-only in place; when the
                // system refuses the remount, 77 tells the caller to skip.
                if (c.disk == Disk::Full)
                    pellix::test::startFailing(pellix::test::FailingDisk::FullTmpfs, small.toStdString());
                else if (::mount(nullptr, small.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                                 nullptr) != 0)
                    return 77;
                std::unique_ptr<ExportJob> job;
                if (c.project) {
                    ExportPresetPtr const preset = wrapperPreset(c.lists);
                    job = std::make_unique<ExportJobProject>(
                        QList<boost::shared_ptr<TOVA::LazyClip>>{
                            boost::make_shared<TOVA::LazyClip>(boost::shared_ptr<TOVA::Clip>(clip()), 0)},
                        preset, boost::shared_ptr<PluginManager>());
                } else {
                    job = std::make_unique<ExportJobQTWrapper>(timeline, wrapperPreset(c.lists));
                }
                job->setFolder(small + QLatin1Char('/'));
                job->setStatus(BatchJob::Queued);
                job->setStatus(BatchJob::Running);
                job->start();
                // Codes 3 and 4 have no handling of their own: they fail the check for 0 below,
                // and the number tells a job that hung (4) from answers that could not be saved
                // (3).
                if (!job->wait(120000))
                    return 4;
                // Hidden files are listed too, so a half-written temporary file under a dot name
                // would be noticed. The filler belongs to the test, which uses it to fill the
                // disk.
                QStringList left = QDir(small).entryList(QDir::Files | QDir::Hidden);
                left.removeAll(QStringLiteral("filler"));
                QFile out(said);
                if (!out.open(QIODevice::WriteOnly))
                    return 3;
                out.write(QStringList{QString::number(int(job->getStatus())), job->getDescription(),
                                      left.join(QLatin1Char(' '))}
                              .join(QLatin1Char('\n'))
                              .toUtf8());
                return 0;
            });
        if (code == 77)
            GTEST_SKIP() << "a private tmpfs cannot be mounted or made read-only here";
        ASSERT_EQ(code, 0);
        QFile file(said);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList const lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Status, description and leftover names make three lines. This also requires the
        // description to stay on one line, even when it reports two lists.
        ASSERT_EQ(lines.size(), 3);
        // Each kind ends in error as it ends on its other faults.
        EXPECT_EQ(lines[0].toInt(), int(c.project ? BatchJob::FinishedWithError : BatchJob::Error))
            << lines[1].toStdString();
        for (QString const& name : c.files)
            EXPECT_TRUE(lines[1].contains(
                QStringLiteral("The edit list %1/%2 could not be written: ").arg(small, name)))
                << lines[1].toStdString();
        // The phrase and the reason must each occur once per expected list: twice in the rows that
        // ask for both, once in the others. A list that was not asked for, or one reported twice,
        // breaks the count.
        EXPECT_EQ(lines[1].count(QStringLiteral("could not be written")), c.files.size())
            << lines[1].toStdString();
        EXPECT_EQ(lines[1].count(QString::fromLatin1(c.reason)), c.files.size()) << lines[1].toStdString();
        EXPECT_EQ(lines[2], QString()) << "left in the folder: " << lines[2].toStdString();
    }
}

TEST_F(ExportJobQTWrapperTest, TheOneClipFormShowsTheWrapperAsItsFolderAndCannotPause)
{
    auto const c = clip();
    ExportJobQTWrapper job(boost::shared_ptr<TOVA::Clip>(c), wrapperPreset());
    job.setFolder(out);
    job.setName(c->base_name());
    job.setStatus(BatchJob::Queued);
    job.setStatus(BatchJob::Running);
    // The request to pause is ignored and the job goes on as Running, so the start below needs no
    // resume.
    job.setStatus(BatchJob::Paused);
    EXPECT_EQ(job.getStatus(), BatchJob::Running);
    job.start();
    ASSERT_TRUE(job.wait(60000));
    ASSERT_EQ(job.getStatus(), BatchJob::Finished) << helperLog(job);
    // After the run getFolder no longer returns the folder that was set but the path of the
    // finished movie.
    EXPECT_TRUE(job.getFolder().endsWith(QStringLiteral(".mov"))) << job.getFolder().toStdString();
    EXPECT_TRUE(QFileInfo(job.getFolder()).isFile());
    EXPECT_TRUE(job.getLogFile().contains(QStringLiteral("zarnexport-")));
    EXPECT_TRUE(QFileInfo(job.getLogFile()).isFile());
}

TEST_F(ExportJobQTWrapperTest, AClipListGetsEachWrapperBesideItsClip)
{
    QList<boost::shared_ptr<TOVA::Clip>> const clips{clip(), clip()};
    // No folder is set for this form; each wrapper goes into the folder of its own clip.
    ExportJobQTWrapper job(clips, wrapperPreset());
    runJob(job);
    ASSERT_EQ(job.getStatus(), BatchJob::Finished) << helperLog(job);
    EXPECT_EQ(job.getName(), QStringLiteral("-"));
    for (auto const& c : clips) {
        QDir const beside = QFileInfo(c->path()).absoluteDir();
        EXPECT_EQ(beside.entryList({c->base_name() + QStringLiteral("*.mov")}, QDir::Files).size(), 1)
            << beside.path().toStdString();
    }
    // With several wrappers the folder shown is the path of the last one made.
    EXPECT_EQ(QFileInfo(job.getFolder()).absolutePath(), QFileInfo(clips.back()->path()).absolutePath());
    EXPECT_TRUE(job.getFolder().endsWith(QStringLiteral(".mov")));
}

TEST_F(ExportJobQTWrapperTest, AHelperThatNeverConnectsFailsAfterAboutTenSeconds)
{
    // This program exits at once without ever opening a connection. The job still waits out its
    // time for one, and only the lower bound is checked, so a slow machine does not fail the test.
    export_set_helper_program(QStringLiteral("/bin/true"));
    ExportJobQTWrapper job(boost::shared_ptr<TOVA::Clip>(clip()), wrapperPreset());
    job.setFolder(out);
    QElapsedTimer clock;
    clock.start();
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::Error);
    EXPECT_GE(clock.elapsed(), 9500);
    EXPECT_TRUE(job.getDescription().endsWith(QStringLiteral(": the export helper did not start its export")))
        << job.getDescription().toStdString();
}

// A helper that stops without naming a movie made nothing the job can report.
TEST_F(ExportJobQTWrapperTest, AHelperThatReportsNoMovieFailsTheWrapper)
{
    // The same exchange as in the script that names a wrapper, but without the type 11 message
    // that carries a path. The job therefore sees an export that begins and ends in order and yet
    // has no file to show.
    export_set_helper_program(
        writeScript(QStringLiteral("silent-helper"),
                    QStringLiteral("#!/usr/bin/env python3\n"
                                   "import socket, struct, sys\n"
                                   "s = socket.create_connection(('127.0.0.1', int(sys.argv[4])))\n"
                                   "def read(n):\n"
                                   "    b = b''\n"
                                   "    while len(b) < n:\n"
                                   "        c = s.recv(n - len(b))\n"
                                   "        if not c: sys.exit(1)\n"
                                   "        b += c\n"
                                   "    return b\n"
                                   "t, n = struct.unpack('<BI', read(5))\n"
                                   "read(n)\n"
                                   "s.sendall(struct.pack('<BI', 4, 0) + struct.pack('<BI', 2, 0))\n"
                                   "s.recv(1)\n")));
    ExportJobQTWrapper job(boost::shared_ptr<TOVA::Clip>(clip()), wrapperPreset());
    job.setFolder(out);
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::Error);
    EXPECT_EQ(levelOf("ExportJobQTWrapper export client reported no wrapper file."), 1);
    EXPECT_TRUE(job.getDescription().endsWith(QStringLiteral(": the export helper made no movie")))
        << job.getDescription().toStdString();
}

TEST_F(ExportJobQTWrapperTest, AnAbortEndsTheHelperAndTheJob)
{
    // Large enough frames that the helper is still rendering when the abort comes.
    JobsClipOptions options;
    options.frames = 60;
    options.width = 1280;
    options.height = 640;
    auto const c = generatedClip(options);
    ExportJobQTWrapper job(boost::shared_ptr<TOVA::Clip>(c), wrapperPreset());
    job.setFolder(out);
    job.setName(c->base_name());
    job.setStatus(BatchJob::Queued);
    job.setStatus(BatchJob::Running);
    job.start();
    // The abort must land in the middle of a render, so the test waits for the first sign in the
    // log that frames are arriving. The wait also ends when the job does, so that a failed helper
    // does not cost the full minute.
    ASSERT_TRUE(processUntil(
        [&] { return countOf("received frame received message") > 0 || job.isFinished(); }, 60000));
    // If the job were already over, aborting it would prove nothing; the helper's log is shown to
    // tell why it ended.
    ASSERT_FALSE(job.isFinished()) << helperLog(job);
    job.abortJob();
    ASSERT_TRUE(job.wait(120000));
    EXPECT_EQ(job.getStatus(), BatchJob::Aborted);
    // The helper saw the abort: its log says so and no movie was left under a final name.
    QString const log = job.getLogFile();
    ASSERT_FALSE(log.isEmpty());
    // The job can end before the helper has written its last line, so the log is read again and
    // again until the line appears.
    EXPECT_TRUE(processUntil([&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("zarnexport: aborted");
    }));
    QDirIterator it(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
}

// A clip whose look names a creative LUT that is gone: the job says so before any helper runs, as the other
// front ends do (the clip, the file, the reason), in each of its forms; no wrapper is made of any clip.
TEST_F(ExportJobQTWrapperTest, AClipWhoseLookLutIsGoneEndsTheJobBeforeAnyWrapperNamingTheFile)
{
    auto const c = clip();
    QString const luts = folder(QStringLiteral("luts"));
    // The block closes the file, so all of it is on disk before the LUT is loaded. A size of 2
    // needs 2 x 2 x 2 = 8 rows, and eight are written.
    QString const good = luts + QStringLiteral("/good.cube");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("LUT_3D_SIZE 2\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n");
    }
    // The look takes a loaded LUT, not a path, so a missing file cannot be set directly. A good
    // LUT is set and saved instead, the path in the saved look is then changed to a file that does
    // not exist, and the look is loaded again.
    void* const lut = K7QSDK::Load3DLut(good.toUtf8().constData(), nullptr);
    ASSERT_NE(lut, nullptr);
    c->getLookSettings()->CreativeLUT().set(lut);
    c->getLookSettings()->EnableCreativeLUT().set(true);
    QString const look = folder(QStringLiteral("looks")) + QStringLiteral("/graded.VMK");
    ASSERT_TRUE(c->saveToVmk(look));
    QFile saved(look);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(saved.readAll());
    saved.close();
    QString const gone = luts + QStringLiteral("/gone.cube");
    // The pattern takes whatever stands between the quotes, so it works however the path was
    // written, and it changes every lut_path in the file.
    text.replace(QRegularExpression(QStringLiteral("lut_path=\"[^\"]*\"")),
                 QStringLiteral("lut_path=\"%1\"").arg(gone));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
    saved.write(text.toUtf8());
    saved.close();
    // Loading the look succeeds although its LUT is missing, so nothing before the job runs
    // reports the fault.
    ASSERT_TRUE(c->loadVmk(look));
    QString const said = QStringLiteral("the look of ") + c->base_name() +
                         QStringLiteral(" cannot be applied: its creative LUT ") + gone +
                         QStringLiteral(" cannot be read: the file does not exist");

    boost::shared_ptr<TOVA::Clip> const graded(c), plain(clip());
    // The graded clip last, so that a job checking clip by clip would have made the first one's wrapper.
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(
        QList<boost::shared_ptr<TOVA::Clip>>{plain, graded}, true);
    // One job for each way of making one: a single clip, a list of clips and a timeline. All three
    // must end with the same words.
    std::vector<std::unique_ptr<ExportJobQTWrapper>> jobs;
    jobs.push_back(std::make_unique<ExportJobQTWrapper>(graded, wrapperPreset()));
    jobs.push_back(std::make_unique<ExportJobQTWrapper>(QList<boost::shared_ptr<TOVA::Clip>>{plain, graded},
                                                        wrapperPreset()));
    jobs.push_back(std::make_unique<ExportJobQTWrapper>(timeline, wrapperPreset()));
    for (auto const& job : jobs) {
        SCOPED_TRACE(job.get() - jobs.front().get());
        job->setFolder(out);
        runJob(*job);
        // A look that cannot be applied ends the job as FinishedWithError, before a helper runs.
        // Failures of the helper itself end it as Error, so the status tells the two apart.
        EXPECT_EQ(job->getStatus(), BatchJob::FinishedWithError);
        EXPECT_EQ(job->getDescription(), said);
    }
    // One that read when the job was made and was moved away while the job waited is gone just the same.
    auto const waited = clip();
    waited->getLookSettings()->CreativeLUT().set(lut);
    waited->getLookSettings()->EnableCreativeLUT().set(true);
    ExportJobQTWrapper job(boost::shared_ptr<TOVA::Clip>(waited), wrapperPreset());
    job.setFolder(out);
    // The order is the point: the job is made while the file is still there, and the file goes
    // before the job runs. Only a check made at the run can notice it. The LUT already held in
    // memory does not help, as the file is what has to be readable.
    ASSERT_TRUE(QFile::rename(good, good + QStringLiteral(".away")));
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(job.getDescription(), QStringLiteral("the look of ") + waited->base_name() +
                                        QStringLiteral(" cannot be applied: its creative LUT ") + good +
                                        QStringLiteral(" cannot be read: the file does not exist"));
    EXPECT_EQ(countOf("ExportJobQTWrapper zarnexport log file:"), 0);
    // Both places are searched because the list form writes beside its clips and the other two
    // write to the folder that was set.
    for (QString const& where : {out, QFileInfo(c->path()).absolutePath()}) {
        QDirIterator it(where, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(it.hasNext()) << where.toStdString();
    }
}

// A LUT effect the render's reader refuses, in a file that is there, ends the job before any helper runs, as
// a missing one does.
TEST_F(ExportJobQTWrapperTest, AClipWhoseLutEffectDoesNotReadEndsTheJobBeforeAnyWrapperNamingTheFile)
{
    auto const c = clip();
    QString const damaged = folder(QStringLiteral("luts")) + QStringLiteral("/damaged.spi3d");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file exists and has a proper header, but its second entry has the word "one" where a
        // number belongs, and only two of the eight entries for a 2 x 2 x 2 table are there.
        f.write("SPILUT 1.0\n3 3\n2 2 2\n0 0 0 0 0 0\n1 0 0 one 0 0\n");
    }
    auto const effect = ZarnImageEffectFactory::createImageEffect(QStringLiteral("com.zarn.effect.lut3d"));
    ASSERT_TRUE(effect);
    // The effect offers its settings as a list of properties, so the one that holds the file is
    // found by its key. If no key matched, the path would stay unset and the description check
    // below would fail.
    for (auto const& property : effect->getProperties())
        if (property->getKeyName() == QLatin1String("lut_path"))
            property->setValue(damaged);
    effect->setEnabled(true);
    c->getLookSettings()->getEffectStack()->addEffect(effect);
    ExportJobQTWrapper job(boost::shared_ptr<TOVA::Clip>(c), wrapperPreset());
    job.setFolder(out);
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::FinishedWithError);
    // Only the beginning is compared, so the reader may add details after naming the file and the
    // first part of its reason.
    EXPECT_TRUE(job.getDescription().startsWith(
        QStringLiteral(
            "the look of %1 cannot be applied: its 3D LUT effect %2 cannot be read: no 3D LUT format")
            .arg(c->base_name(), damaged)))
        << job.getDescription().toStdString();
    EXPECT_EQ(countOf("ExportJobQTWrapper zarnexport log file:"), 0);
    QDirIterator it(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
}

// A clip opened with its own sidecar there but emptied carries the look it was shot with: the job ends before
// the helper starts, naming the sidecar and why.
TEST_F(ExportJobQTWrapperTest, AClipWhoseOwnSidecarDoesNotReadEndsTheJobBeforeAnyWrapperNamingIt)
{
    auto const c = clip();
    ASSERT_TRUE(c->saveToVmk()) << c->getVmkErrorMessage().toStdString();
    // Saving without a path writes the clip's own sidecar, and the first of its paths is taken to
    // be that file.
    QString const own = c->getVmkPaths().value(0);
    {
        QFile f(own);
        // Opening with Truncate and writing nothing leaves a file of zero bytes: the sidecar is
        // there but cannot be read, which is a different case from a clip without one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    // The clip is opened afresh so that it meets the emptied sidecar; the object c still has the
    // look from before. The new clip counts as loaded all the same, so it is left to the job to
    // refuse it.
    auto const opened = ClipFactory::clip(c->path(), 0);
    ASSERT_TRUE(opened && opened->is_loaded());
    ExportJobQTWrapper job(opened, wrapperPreset());
    job.setFolder(out);
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::FinishedWithError);
    // A job that failed is not shown whole.
    EXPECT_LT(job.getProgress(), 1.0f);
    EXPECT_TRUE(job.getDescription().startsWith(
        QStringLiteral("the look of %1 cannot be applied: its sidecar %2 cannot be read: ")
            .arg(c->base_name(), own)))
        << job.getDescription().toStdString();
    EXPECT_EQ(countOf("ExportJobQTWrapper zarnexport log file:"), 0);
    QDirIterator it(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
}

// One bit of an item's length flipped on the card. In the header, the look the clip was shot with is partly
// lost: the job says so before any helper runs, naming the file. In frame 2's item list: the helper's render
// ends at that frame, the job says so in the helper's words, and no movie stands in for the clip.
TEST_F(ExportJobQTWrapperTest, AClipWhoseItemListDoesNotParseMakesNoWrapperAndSaysWhere)
{
    using Flip = pellix::test::K7QFixtureOptions::FlippedItemLength;
    JobsClipOptions header;
    // With std::nullopt the damage goes into the header, while a number, as in the second half of
    // this test, puts it into the item list of that frame.
    header.flippedItemLengths = {Flip{std::nullopt, k7q::tag::Iso, 2}};
    auto const shot = generatedClip(header);
    ExportJobQTWrapper refused(boost::shared_ptr<TOVA::Clip>(shot), wrapperPreset());
    refused.setFolder(out);
    runJob(refused);
    EXPECT_EQ(refused.getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(refused.getDescription(),
              QStringLiteral("the look of %1 cannot be applied: the metadata of %2 is "
                             "damaged, so the look it was shot with cannot be read")
                  .arg(shot->base_name(), shot->path()));
    EXPECT_EQ(countOf("ExportJobQTWrapper zarnexport log file:"), 0);

    JobsClipOptions frame;
    frame.frames = 4;
    frame.flippedItemLengths = {Flip{2, k7q::tag::BlackLevel, 2}};
    // The header of this clip is whole, so the check of the look lets it through and the helper is
    // started. The damage shows only when frame 2 is rendered, hence Error here and
    // FinishedWithError above.
    auto const damaged = generatedClip(frame);
    ExportJobQTWrapper failed(boost::shared_ptr<TOVA::Clip>(damaged), wrapperPreset());
    failed.setFolder(out);
    runJob(failed);
    EXPECT_EQ(failed.getStatus(), BatchJob::Error);
    EXPECT_TRUE(failed.getDescription().startsWith(damaged->base_name() +
                                                   QStringLiteral(": the export did not finish")))
        << failed.getDescription().toStdString() << helperLog(failed);
    EXPECT_TRUE(failed.getDescription().contains(QStringLiteral("frame 2 could not be made")))
        << failed.getDescription().toStdString();
    // The clip's own folder is searched as well, so a movie left beside the clip would be noticed
    // too.
    for (QString const& where : {out, QFileInfo(damaged->path()).absolutePath()}) {
        QDirIterator it(where, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
    }
}

// A wrapper the real helper cannot write says why in the job's description, in the helper's own words.
TEST_F(ExportJobQTWrapperTest, AFailedWrapperSaysWhyInTheJobsDescription)
{
    auto const c = clip();
    QString const name = c->base_name();
    // A file where the output folder should be: the real helper cannot write there and says so.
    QString const blocked = folder(QStringLiteral("blocked")) + QStringLiteral("/taken");
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ExportJobQTWrapper job(boost::shared_ptr<TOVA::Clip>(c), wrapperPreset());
    // The folder asked for lies below a regular file, so it cannot be created whatever rights the
    // user has, and the test also holds when run as root.
    job.setFolder(blocked + QStringLiteral("/out/"));
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::Error);
    // A job that failed is not shown whole.
    EXPECT_LT(job.getProgress(), 1.0f);
    EXPECT_TRUE(job.getDescription().startsWith(name + QStringLiteral(": the export did not finish")))
        << job.getDescription().toStdString() << helperLog(job);
}

TEST(ExportJobQTWrapperOptions, ExporterDataFlagsAndTheWrapperLink)
{
    struct Case
    {
        char const* data;
        bool fcp, fcpx;
        int link;
        bool framing, send;
    };
    for (Case const& c : {
             // The link is 1 when the element is missing, when its value is no number and when the
             // data does not parse, and it is the given number otherwise, here 3. The flags are
             // off by default; a number other than 0 turns one on, such as 2 for FCPX_XML, while 0
             // and the text "x" leave it off.
             Case{"<QTWrappers/>", false, false, 1, false, false},
             Case{"<QTWrappers><FCPXML value=\"0\"/><FCPX_XML value=\"2\"/><WrapperLink value=\"3\"/>"
                  "<Framing value=\"1\"/><SendToFcp value=\"x\"/></QTWrappers>",
                  false, true, 3, true, false},
             Case{"<QTWrappers><WrapperLink value=\"none\"/></QTWrappers>", false, false, 1, false, false},
             Case{"<broken", false, false, 1, false, false},
         }) {
        ExportJobQTWrapper::Options const o =
            ExportJobQTWrapper::getExporterData(QString::fromLatin1(c.data));
        EXPECT_EQ(o.fcpXml, c.fcp) << c.data;
        EXPECT_EQ(o.fcpxXml, c.fcpx) << c.data;
        EXPECT_EQ(o.wrapperLink, c.link) << c.data;
        EXPECT_EQ(o.framing, c.framing) << c.data;
        EXPECT_EQ(o.sendToFcp, c.send) << c.data;
    }
}
