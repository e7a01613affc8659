// Exports of generated clips through the catcher, run on the jobs' own threads as the batch list starts
// them, with the files read back: the ALE by its rows, the WAV files by ffprobe.
#include "CatcherTestSupport.h"

#include "export/jobs/ExportClipListJobDescriptionConcrete.h"
#include "export/jobs/ExportJobALE.h"
#include "export/jobs/ExportJobBWF.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace catchertest;

namespace {

class ExportCatcherEndToEndTest : public CatcherTest
{
protected:
    // Runs the jobs one after another in the order they were queued. A job that does not finish is
    // reported by name and the rest still run. An empty list would pass unnoticed, so the tests
    // assert the number of jobs first.
    void runAll()
    {
        for (auto const& j : jobs) {
            runJob(*j);
            EXPECT_EQ(j->getStatus(), BatchJob::Finished) << j->getName().toStdString();
        }
    }
};

} // namespace

// Three separate jobs have to end up in one shared file, so a job that replaced the file instead
// of adding its row would fail the row count.
TEST_F(ExportCatcherEndToEndTest, AnAleOnlyExportOfThreeClipsWritesOneFileWithThreeRows)
{
    ClipptrList clips;
    for (int i = 0; i < 3; ++i)
        clips << generatedClip();
    QString const out = folder("ale");
    ExportPresetPtr p = presetOf(12, 1, out);
    p->formats.first()->avidAleOnly = true;
    catcher.exportJobs(boost::make_shared<ExportClipListJobDescriptionConcrete>(p, clips));
    ASSERT_EQ(jobs.size(), 3u);
    for (auto const& j : jobs)
        EXPECT_TRUE(boost::dynamic_pointer_cast<ExportJobALE>(j));
    runAll();

    QStringList files;
    QDirIterator it(out, {QStringLiteral("*.ale")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Stops the test here because first() below needs a list that is not empty.
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    QFile file(files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> const text = file.readAll().split('\n');
    int const data = int(
        std::find_if(text.begin(), text.end(), [](QByteArray const& l) { return l.trimmed() == "Data"; }) -
        text.begin());
    ASSERT_LT(data, text.size());
    QStringList rows;
    // Blank lines are skipped, since a closing newline makes split return an empty last element.
    for (int i = data + 1; i < text.size(); ++i)
        if (!text.at(i).trimmed().isEmpty())
            rows << QString::fromUtf8(text.at(i));
    ASSERT_EQ(rows.size(), 3);
    // Rows are compared by position, so they must also follow the order of the clip list.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rows.at(i).contains(clips.at(i)->name())) << rows.at(i).toStdString();
}

TEST_F(ExportCatcherEndToEndTest, ABroadcastWaveExportWritesOneFilePerClip)
{
    ClipptrList clips;
    for (int i = 0; i < 2; ++i) {
        JobsClipOptions options;
        options.frames = 24;
        options.audio = true;
        clips << generatedClip(options);
    }
    QString const out = folder("bwf");
    catcher.exportJobs(
        boost::make_shared<ExportClipListJobDescriptionConcrete>(presetOf(200, 1, out), clips));
    ASSERT_EQ(jobs.size(), 2u);
    for (auto const& j : jobs)
        EXPECT_TRUE(boost::dynamic_pointer_cast<ExportJobBWF>(j));
    runAll();

    for (auto const& clip : clips) {
        QStringList wavs;
        // The pattern matches by prefix, which allows for text after the clip name but needs clip
        // names that do not begin with one another.
        QDirIterator it(out, {clip->name() + QStringLiteral("*.wav")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            wavs << it.next();
        ASSERT_EQ(wavs.size(), 1) << clip->name().toStdString();
        QJsonObject const info = probeMedia(wavs.first());
        QJsonArray const streams = info.value(QStringLiteral("streams")).toArray();
        ASSERT_EQ(streams.size(), 1) << wavs.first().toStdString();
        EXPECT_EQ(streams.at(0).toObject().value(QStringLiteral("codec_type")).toString(),
                  QStringLiteral("audio"));
        // The duration is read as a string; a missing or unreadable one converts to 0 and fails
        // the check as well.
        EXPECT_GT(info.value(QStringLiteral("format"))
                      .toObject()
                      .value(QStringLiteral("duration"))
                      .toString()
                      .toDouble(),
                  0.0);
    }
}
