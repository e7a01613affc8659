// The BWF job: a clip's audio into a new ".VDF" folder, read back by ffprobe; the folder numbering, the
// refusals, the close veto while it writes, and the progress.
#include "export/jobs/ExportJobBWF.h"

#include "JobsTestSupport.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/kinds/K7QClip.h"
#include "export/formats/ExportPreset.h"
#include "support/FailingDisk.h"
#include "support/K7QFixture.h"
#include "timeline/TimeLine_Core.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <atomic>
#include <thread>

namespace {

// Builds the input for the BWF job: a clip whose sound is a real WAV on disk, and a preset holding
// one BWF format. A test sets name and folder on the job, runs it, then judges it by status,
// description, log lines and what lies in the output folder.
class ExportJobBWFTest : public JobsTest
{
protected:
    // 48 frames at 24 fps from 01:00:00:00, with a matched two-channel WAV.
    boost::shared_ptr<TOVA::K7QClip> clip(uint64_t frames = 48)
    {
        JobsClipOptions options;
        options.frames = frames;
        // An hour at 24 fps is frame 86400. The bext time reference below is 48000 × 3600 samples,
        // the same hour, so sound and picture start together.
        options.absTimecodeStart = 3600 * 24;
        auto made = generatedClip(options);
        std::string const wav = home.file("take" + std::to_string(clipNumber) + ".wav");
        // One frame lasts 48000 / 24 = 2000 samples, so 48 frames need 96000. The 4800 more, a
        // tenth of a second, keep the sound longer than the picture. The 3 is the sample size in
        // bytes and has to agree with the 24 bits given to fmt.
        pellix::test::WavFileBuilder()
            .fmt(1, 2, 48000, 24)
            .bext("", "2026-12-19", 48000ull * 3600)
            .data(pellix::test::WavFileBuilder::samples(int(frames) * 2000 + 4800, 2, 3))
            .write(wav);
        auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(made->getBaseAudio());
        EXPECT_TRUE(audio);
        // A gtest ASSERT cannot be used in a function that returns a value, and EXPECT goes on
        // after a failure, so the null pointer is kept out here.
        if (audio)
            audio->setExternalAudioFile(QString::fromStdString(wav), QStringLiteral("id"), 0, 0, 0);
        return made;
    }

    // The default sets 32 track bits. A mask of 0 selects no track, which is how the refusal and
    // the timeline tests get a job without channels.
    static ExportPresetPtr preset(std::uint64_t trackMask = 0xFFFFFFFFu)
    {
        auto p = boost::make_shared<ExportPreset>();
        auto format = boost::make_shared<ExportFormat>();
        format->formatType = ExportFormat::BWF;
        format->trackAudioMask = trackMask;
        p->formats.append(format);
        return p;
    }
};

} // namespace

TEST_F(ExportJobBWFTest, AClipsAudioGoesIntoItsOwnFolderAndReadsBackAsBroadcastWave)
{
    auto const shot = clip();
    QString const out = folder("bwf") + QLatin1Char('/');
    // The plain name is taken before the job starts, which forces it to number its folder. Without
    // this the export would go into A001.VDF itself.
    ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("A001.VDF")));
    ExportJobBWF job(shot, preset());
    job.setName(QStringLiteral("A001"));
    job.setFolder(out);
    runJob(job);
    ASSERT_EQ(job.getStatus(), BatchJob::Finished) << job.getDescription().toStdString();
    // After the run the job's folder is the one it made, no longer the parent it was given. The
    // number goes into the folder name only; the wave file stays A001.wav.
    EXPECT_EQ(job.getFolder(), out + QStringLiteral("A001_S000.VDF"));
    QString const file = out + QStringLiteral("A001_S000.VDF/A001.wav");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_FLOAT_EQ(job.getProgress(), 1.0f);
    EXPECT_EQ(levelOf("ExportJobBWF complete and successful."), 8);

    QJsonObject const info = probeMedia(file);
    QJsonArray const streams = info[QStringLiteral("streams")].toArray();
    ASSERT_EQ(streams.size(), 1);
    QJsonObject const stream = streams[0].toObject();
    // Any PCM width passes, since the test is about the container and its time, not the bit depth.
    EXPECT_TRUE(stream[QStringLiteral("codec_name")].toString().startsWith(QStringLiteral("pcm_")));
    EXPECT_EQ(stream[QStringLiteral("sample_rate")].toString(), QStringLiteral("48000"));
    QJsonObject const tags = info[QStringLiteral("format")].toObject()[QStringLiteral("tags")].toObject();
    // ffprobe gives tags as text, hence the string compare. 86400 frames × 2000 samples make
    // 172800000.
    EXPECT_EQ(tags[QStringLiteral("time_reference")].toString(), QStringLiteral("172800000"))
        << "01:00:00:00 at 24 fps in samples at 48 kHz";

    // The next export of the same name takes the next number.
    ExportJobBWF again(clip(), preset());
    again.setName(QStringLiteral("A001"));
    again.setFolder(out);
    runJob(again);
    EXPECT_EQ(again.getFolder(), out + QStringLiteral("A001_S001.VDF"));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("A001_S001.VDF/A001.wav")));
    // A001.VDF and A001_S000.VDF are both taken by now, so 001 is the first free number. The log
    // names a candidate only from 001 on, so the second count stays 0 although 000 was passed
    // over.
    EXPECT_EQ(countOf("Unique name? " + (out + "A001_S001.VDF").toStdString()), 1);
    EXPECT_EQ(countOf("Unique name? " + (out + "A001_S000.VDF").toStdString()), 0) << "logged from 001 on";
}

TEST_F(ExportJobBWFTest, FolderNumbersKeepThreeDigitsThenGrow)
{
    QString const out = folder("many") + QLatin1Char('/');
    QDir().mkpath(out + QStringLiteral("R.VDF"));
    // R.VDF and R_S000 to R_S999 use up every three-digit number. The width of 3 is a minimum: 7
    // gives 007, and the next free number, 1000, takes four digits.
    for (int k = 0; k < 1000; ++k)
        QDir().mkpath(out + QStringLiteral("R_S%1.VDF").arg(k, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(ExportJobBWF::constructFolder(out, QStringLiteral("R")), out + QStringLiteral("R_S1000.VDF"));
    // constructFolder does not just pick a name, it also makes the folder; calling it twice with
    // the same arguments gives two different folders.
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("R_S1000.VDF")).isDir());
    EXPECT_EQ(ExportJobBWF::constructFolder(out, QStringLiteral("New")), out + QStringLiteral("New.VDF"));
}

TEST_F(ExportJobBWFTest, RefusalsEndAbortedAndFailuresLeaveNoPartialFile)
{
    QString const out = folder("refused") + QLatin1Char('/');
    ExportJobBWF none(clip(), preset(0));
    none.setName(QStringLiteral("B"));
    none.setFolder(out);
    runJob(none);
    EXPECT_EQ(none.getStatus(), BatchJob::Aborted);
    EXPECT_EQ(none.getDescription(), QStringLiteral("No audio channels selected."));
    EXPECT_EQ(levelOf("No audio channels selected for export. Aborting."), 2);
    // The folder is made before the channels are checked, so a refused job leaves an empty B.VDF
    // but no wave file in it.
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("B.VDF")).isDir());
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("B.VDF/B.wav")));

    // A null clip ends the same way as one without sound: Aborted, with a reason in the
    // description, and no crash.
    ExportJobBWF empty(boost::shared_ptr<TOVA::Clip>(), preset());
    empty.setName(QStringLiteral("C"));
    empty.setFolder(out);
    runJob(empty);
    EXPECT_EQ(empty.getStatus(), BatchJob::Aborted);
    EXPECT_EQ(empty.getDescription(), QStringLiteral("Specified clip has no audio."));

    // A folder that cannot be made ends the job with its path.
    QString const blocker = QString::fromStdString(home.file("plain-file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ExportJobBWF blocked(clip(), preset());
    blocked.setName(QStringLiteral("D"));
    blocked.setFolder(blocker + QLatin1Char('/'));
    // The description is set first to show that the failure replaces it. This end is
    // FinishedWithError, while the two refusals above are Aborted.
    blocked.setDescription(QStringLiteral("BWF"));
    runJob(blocked);
    EXPECT_EQ(blocked.getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(blocked.getDescription(),
              QStringLiteral("Unable to create folder: ") + blocker + QStringLiteral("/D.VDF"));
    EXPECT_EQ(levelOf("ExportJobBWF: unable to create the folder " + blocker.toStdString() + "/D.VDF"), 1);

    // A pause changes nothing: the kind is never pausable.
    ExportJobBWF steady(clip(), preset());
    // This job is never run. Even a direct request for Paused is turned into Running by setStatus.
    steady.pause();
    EXPECT_FALSE(steady.shouldPause());
    steady.setStatus(BatchJob::Paused);
    EXPECT_EQ(steady.getStatus(), BatchJob::Running);
}

TEST_F(ExportJobBWFTest, AWriteThatFailsOnAFullDiskLeavesNoWaveFile)
{
    // The clip and its WAV are written before the limit is in force; made later, they would hit it
    // themselves.
    auto const shot = clip();
    QString const out = folder("full") + QLatin1Char('/');
    // The job runs in a child whose files may not grow past 64 bytes.
    int const code =
        pellix::test::runOnFailingDisk(pellix::test::FailingDisk::FileSizeLimit, home.path(), [&] {
            pellix::test::startFailing(pellix::test::FailingDisk::FileSizeLimit, home.path());
            // The result leaves the child as a return code, so each check returns its own number
            // in place of a gtest assertion. run() is called directly and does its work on the
            // calling thread.
            ExportJobBWF job(shot, preset());
            job.setName(QStringLiteral("F"));
            job.setFolder(out);
            job.setDescription(QStringLiteral("BWF"));
            job.run();
            if (job.getStatus() != BatchJob::FinishedWithError)
                return 1;
            if (!QFileInfo(out + QStringLiteral("F.VDF")).isDir())
                return 2;
            // Hidden files count too, so a temporary file under a dotted name would also be found.
            if (!QDir(out + QStringLiteral("F.VDF")).entryList(QDir::Files | QDir::Hidden).isEmpty())
                return 3;
            // The row names the file that could not be written.
            return job.getDescription() ==
                           QStringLiteral("Unable to save ") + out + QStringLiteral("F.VDF/F.wav")
                       ? 0
                       : 4;
        });
    EXPECT_EQ(code, 0) << "1 wrong status, 2 no folder, 3 a file left behind, 4 the file not named";
}

TEST_F(ExportJobBWFTest, TheClipCannotBeClosedWhileItsAudioIsWritten)
{
    // 24 × 60 = 1440 frames are a minute of sound, 2884800 samples with the extra ones, which
    // gives the other thread time to catch the job at work.
    auto const shot = clip(24 * 60);
    std::atomic<int> refused{0};
    std::atomic<int> progressSeen{0};
    // A busy machine may leave the other thread no turn during a write: the write is run again until it had one.
    for (int attempt = 0; attempt < 20 && progressSeen.load() == 0; ++attempt) {
        ExportJobBWF job(shot, preset());
        job.setName(QStringLiteral("E"));
        // Each attempt gets its own folder, so an earlier one does not change the numbering of the
        // next.
        job.setFolder(folder("veto" + QString::number(attempt)) + QLatin1Char('/'));
        std::atomic<bool> stop{false};
        // Another thread asks to close the clip and reads the progress while the job writes.
        std::thread closer([&] {
            while (!stop) {
                float const progress = job.getProgress();
                // Progress strictly between 0 and 1 is the sign that the write is going on. Close
                // requests before or after it are not counted, as they may be granted.
                if (progress > 0.0f && progress < 1.0f) {
                    progressSeen.fetch_add(1);
                    if (!shot->aboutToClose())
                        refused.fetch_add(1);
                }
                std::this_thread::yield();
            }
        });
        runJob(job);
        // The thread reads the job and the clip, so it is stopped and joined before the job goes
        // out of scope at the end of the attempt.
        stop = true;
        closer.join();
        EXPECT_EQ(job.getStatus(), BatchJob::Finished);
    }
    // Without this the comparison below would pass as 0 == 0 when no request ever fell within a
    // write.
    ASSERT_GT(progressSeen.load(), 0);
    EXPECT_EQ(refused.load(), progressSeen.load()) << "every close asked during the write is refused";
    EXPECT_GT(levelOf("ExportJobBWF is preventing the clip from closing."), 0);
    EXPECT_TRUE(shot->aboutToClose()) << "the veto ends with the write";
}

TEST_F(ExportJobBWFTest, ATimelineWithoutAudioShowsNoProgressUntilItEnds)
{
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(false);
    QString const out = folder("timeline") + QLatin1Char('/');
    ExportJobBWF job(timeline, preset(0));
    job.setFolder(out);
    // Called before the run, when nothing has been counted yet, so that the total is still zero.
    job.updateProgress();
    EXPECT_FLOAT_EQ(job.getProgress(), 0.0f) << "a zero total counts as no progress, not a division";
    runJob(job);
    // No name was set: the job supplies its own name and description, and the folder gets a fixed
    // name that differs from both.
    EXPECT_EQ(job.getName(), QStringLiteral("BWF Timeline"));
    EXPECT_EQ(job.getDescription(), QStringLiteral("BWF Timeline Export"));
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("Timeline_Audio_BWF.VDF")).isDir());
    EXPECT_FLOAT_EQ(job.getProgress(), 1.0f);
}
