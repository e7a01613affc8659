// The ALE job: where its file goes, the audio channels it lists, what it writes, and its failure.
#include "export/jobs/ExportJobALE.h"

#include "JobsTestSupport.h"
#include "audio/ClipExternalAudio.h"
#include "audio/WavFileBuilder.h"
#include "clip/kinds/K7QClip.h"
#include "export/formats/AleWriter.h"
#include "export/formats/ExportPreset.h"
#include "support/K7QFixture.h"

#include <QFile>

namespace {

// A file that cannot be opened reads as empty, the same as an empty file. Two missing files would
// therefore compare equal, so a test has to check that one of them has content first.
QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ExportJobALETest : public JobsTest
{
protected:
    boost::shared_ptr<TOVA::K7QClip> clip(bool audio) { return generatedClip({4, 64, 32, audio}); }

    // A matched two-channel WAV as the clip's external audio.
    void matchWav(TOVA::Clip& c)
    {
        // The running number gives each WAV its own name, so a second match in one test does not
        // overwrite the first file.
        std::string const wav = home.file("take" + std::to_string(++clipNumber) + ".wav");
        pellix::test::WavFileBuilder()
            .fmt(1, 2, 48000, 16)
            .bext("", "2026-12-19", 0)
            .data(pellix::test::WavFileBuilder::samples(4800, 2, 2))
            .write(wav);
        // The asserts here end only this helper, not the test that called it. A test that depends
        // on the match has to check the audio again itself.
        auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(c.getBaseAudio());
        ASSERT_TRUE(audio);
        audio->setExternalAudioFile(QString::fromStdString(wav), QStringLiteral("id"), 0, 0, 0);
        ASSERT_TRUE(audio->getAudioClip());
    }

    // The least a job needs: one ALE-only format. With an empty name the job falls back to
    // AvidExport.ale.
    static ExportPresetPtr preset(QString const& aleName = QString())
    {
        auto p = boost::make_shared<ExportPreset>();
        auto format = boost::make_shared<ExportFormat>();
        format->formatType = ExportFormat::AVID;
        format->avidAleOnly = true;
        format->avidAleFilename = aleName;
        p->formats.append(format);
        return p;
    }
};

} // namespace

TEST_F(ExportJobALETest, TheFileGoesBesideTheOutputOrWhereTheFormatSays)
{
    // A job name with a path in it decides the folder and the job's own folder is ignored; a bare
    // name leaves it to the job's folder. An ALE name that is absolute stands as it is, and one
    // with a drive letter counts as absolute even without a slash. A relative one is joined to the
    // folder, so "/out" and "sub/cut.ale" give "/out/sub/cut.ale".
    struct Case
    {
        char const* name;
        char const* folder;
        char const* ale;
        char const* expected;
    } const cases[] = {
        {"A001_C001", "/out/day1", "", "/out/day1/AvidExport.ale"},
        {"/render/v2/shot.v1.mov", "/ignored", "", "/render/v2/AvidExport.ale"},
        {"A001_C001", "/out", "/lists/cut.ale", "/lists/cut.ale"},
        {"A001_C001", "/out", "D:list.ale", "D:list.ale"},
        {"A001_C001", "/out", "sub/cut.ale", "/out/sub/cut.ale"},
    };
    for (Case const& c : cases) {
        // No clip is needed, as the path comes from the job's name and folder and the format
        // alone.
        ExportJobALE job(nullptr, preset(QString::fromLatin1(c.ale)));
        job.setName(QString::fromLatin1(c.name));
        job.setFolder(QString::fromLatin1(c.folder));
        EXPECT_EQ(job.alePath(), QString::fromLatin1(c.expected)) << c.name << " " << c.ale;
    }
}

TEST_F(ExportJobALETest, ChannelsAreTheSelectedCameraOnesAtMostTheClipsCountPlusTheMatchedOnes)
{
    auto const silent = clip(false);
    auto const sound = clip(true);
    ASSERT_EQ(sound->audio_channel_count(), 2u);
    // Each set bit of the camera mask selects a channel, up to the number the clip has: 0xFFFFFFFF
    // has 32 bits set but gives 2 for a clip with two channels. The external mask adds nothing
    // while no WAV is matched, even with all its bits set.
    struct Case
    {
        boost::shared_ptr<TOVA::K7QClip> clip;
        std::uint64_t camera, external;
        int expected;
    } const cases[] = {
        {sound, 0xFFFFFFFFu, 0xFFFFFFFFu, 2},  {sound, 1, 0xFFFFFFFFu, 1}, {sound, 0, 0xFFFFFFFFu, 0},
        {sound, 0xFFFFFFFF00000003ull, 0, 2}, // only the low 32 bits count
        {silent, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ExportJobALE::audioChannelCount(*c.clip, c.camera, c.external), c.expected) << c.camera;

    matchWav(*sound);
    auto const base = sound->getBaseAudio();
    // Repeats what the helper relies on, since a failure in there would not have stopped this
    // test.
    ASSERT_TRUE(base);
    ASSERT_EQ(base->audio_channel_mask(), 3u) << "both channels of the WAV";
    // Camera mask 1 selects one channel and the full external mask both of the WAV's, so 3.
    // External mask 2 selects only the WAV's second channel, so 2.
    EXPECT_EQ(ExportJobALE::audioChannelCount(*sound, 1, 0xFFFFFFFFu), 1 + 2);
    EXPECT_EQ(ExportJobALE::audioChannelCount(*sound, 1, 2), 1 + 1);
}

TEST_F(ExportJobALETest, TheJobWritesTheWritersRowAndNeverPauses)
{
    auto const shot = clip(true);
    shot->setInAndOut(1, 2);
    QString const out = folder("ale");
    auto const p = preset();
    p->reelIdFormat = 1;
    ExportJobALE job(shot, p);
    job.setName(shot->name());
    job.setFolder(out);
    // Asked for before the run: the request must leave no trace, or the job would stop at its
    // first pause point and runJob() would wait for it.
    job.pause();
    EXPECT_FALSE(job.shouldPause());
    job.setStatus(BatchJob::Paused);
    EXPECT_EQ(job.getStatus(), BatchJob::Running) << "a pause shows as running";
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::Finished);
    EXPECT_FLOAT_EQ(job.getProgress(), 1.0f);
    EXPECT_EQ(levelOf("Saving Ale: " + (out + "/AvidExport.ale").toStdString()), 5);

    // The same row as the writer makes from the same values.
    auto options = boost::make_shared<ExportOutputOptions>();
    // These options and the arguments below have to match what the job takes from its clip and
    // preset: reel format 1, and 1 and 2 as the in and out points set above. If one of them is
    // changed above, it must be changed here too.
    options->reelIdFormat = 1;
    options->name = shot->name();
    options->folder = out;
    QString const direct = out + QStringLiteral("/direct.ale");
    ASSERT_TRUE(Avid::saveAle(direct, shot, 1, 2, shot->frame_count(), shot->getMetadata(), options,
                              QString(), 2, true, 0xFFFFFFFFu, float(shot->frame_rate().fps)));
    QByteArray const written = readAll(out + QStringLiteral("/AvidExport.ale"));
    // Needed before the comparison, which would also hold if neither file could be read.
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written, readAll(direct));
    EXPECT_TRUE(written.contains(shot->name().toLatin1()));
}

TEST_F(ExportJobALETest, AFailedWriteNamesTheLocation)
{
    // A plain file takes the place of the output folder, so nothing can be created beneath it and
    // the write has to fail.
    QString const blocker = QString::fromStdString(home.file("not-a-folder"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ExportJobALE job(clip(false), preset());
    job.setName(QStringLiteral("A001"));
    job.setFolder(blocker);
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(job.getDescription(),
              QStringLiteral("Unable to save to location: ") + blocker + QStringLiteral("/AvidExport.ale"));
}

// The folder's list is not an ALE, or counts another rate: the job says which and why, in its row.
TEST_F(ExportJobALETest, AListThatCannotTakeTheRowIsNamedWithWhy)
{
    auto const shot = clip(false);
    // Three decimals, the form in which the rate appears both in the job's text and in the name of
    // the file beside the list.
    QString const rate = QString::number(shot->frame_rate().fps, 'f', 3);
    struct Case
    {
        char const* what;
        QByteArray before;
        BatchJob::JobStatus status;
        QString description; // %1 the folder's list, %2 the one beside it
    };
    // A file that is no ALE ends the job with an error and nothing is saved. A proper list at
    // another rate is not an error: the row goes to a new file beside it, and the job finishes
    // with a text that says so. This case needs a clip whose rate is not 30.000.
    Case const cases[] = {
        {"notes", "my notes, not a list\n", BatchJob::FinishedWithError,
         QStringLiteral("Unable to save to location: %1: %1 is not an ALE file")},
        {"another rate", "Heading\nFPS\t30.000\n\nColumn\nName\n\nData\n", BatchJob::Finished,
         QStringLiteral("Saved to %2: %1 is a list of 30.000 frames per second, and this row counts ") +
             rate},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's label is also its folder name, so the second case does not find the first
        // one's list.
        QString const out = folder(QString::fromLatin1(c.what));
        QString const ale = out + QStringLiteral("/AvidExport.ale");
        QFile list(ale);
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(c.before);
        list.close();
        ExportJobALE job(shot, preset());
        job.setName(QStringLiteral("A001"));
        job.setFolder(out);
        runJob(job);
        EXPECT_EQ(job.getStatus(), c.status);
        // The rate goes into the name: a clip at 24 frames per second would give
        // AvidExport_24.000fps.ale.
        QString const beside = out + QStringLiteral("/AvidExport_%1fps.ale").arg(rate);
        EXPECT_EQ(
            job.getDescription(),
            QString(c.description).replace(QLatin1String("%1"), ale).replace(QLatin1String("%2"), beside));
        EXPECT_EQ(readAll(ale), c.before) << "the folder's list is left as it was";
    }
}
