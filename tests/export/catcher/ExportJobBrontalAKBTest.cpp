// The advanced-debayer still job: one frame of a generated clip through the catcher into a TIFF that
// tiffinfo reads, its bit depth from the format's settings, its unique names, and an abort.
#include "CatcherTestSupport.h"

#include "export/catcher/kinds/ExportJobBrontalAKB.h"
#include "timeline/SharedTimelineContext.h"

#include <QFileInfo>
#include <QProcess>

using namespace catchertest;

namespace {

// The timeout is 600000 ms, ten minutes. If the tool cannot be started there is no standard
// output, so the result is an empty string and the checks that look for text in it fail.
QString tiffinfo(QString const& path)
{
    QProcess process;
    process.start(QStringLiteral("tiffinfo"), {path});
    process.waitForFinished(600000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class ExportJobBrontalAKBTest : public CatcherTest
{
protected:
    // The frame pipeline the main window starts.
    static void SetUpTestSuite() { pellix::test::startSharedTimelineContext(); }

    // Queues one still through the catcher and hands it back without running it. Clearing jobs
    // first makes index 0 the still just queued, also on a repeated call. Callers assert the
    // pointer before using it and start the job themselves.
    boost::shared_ptr<ExportJobBrontalAKB> stillOf(ExportJobCatcher::ClipPtr const& clip, std::uint64_t frame,
                                                   QString const& where, QString const& data = QString())
    {
        jobs.clear();
        ExportPresetPtr p = presetOf(105);
        p->formats.first()->width = 64;
        p->formats.first()->height = 32;
        p->formats.first()->exporterData = data;
        auto description = boost::make_shared<TestSnapshotDescription>(p, clip, frame);
        description->name = filename(QStringLiteral("A001"), where + QLatin1Char('/'));
        catcher.exportJobs(description);
        return job<ExportJobBrontalAKB>(0);
    }
};

} // namespace

TEST_F(ExportJobBrontalAKBTest, AFrameBecomesATiffStillNamedByItsFrame)
{
    auto const source = generatedClip({6, 64, 32});
    QString const out = folder("akb");
    // The rows depend on their order, because they write to one folder and each finds the earlier
    // names taken: frame 3 gives 0000003F, then 0000003_S000F, then 0000003_S001F. The last row
    // asks for 12 bits and expects 16, and despite its compression setting the file is expected to
    // be uncompressed.
    struct Case
    {
        char const* data;
        char const* file;
        char const* bits;
    } const cases[] = {
        {"", "/A001.3.0000003F.tif", "Bits/Sample: 16"},
        {"<TIFF><BitDepth value=\"8\"/></TIFF>", "/A001.3.0000003_S000F.tif", "Bits/Sample: 8"},
        {"<TIFF><BitDepth value=\"12\"/><Compression value=\"5\"/></TIFF>", "/A001.3.0000003_S001F.tif",
         "Bits/Sample: 16"},
    };
    for (Case const& c : cases) {
        auto const still = stillOf(source, 3, out, QString::fromLatin1(c.data));
        ASSERT_TRUE(still);
        // The catcher has already appended the frame to the name before the job runs: A001 and
        // frame 3 give A001.3.
        EXPECT_EQ(still->getName(), QStringLiteral("A001.3"));
        runJob(*still);
        EXPECT_EQ(still->getStatus(), BatchJob::Finished) << c.file << lineWith("Failed");
        EXPECT_FLOAT_EQ(still->getProgress(), 1.0f);
        QString const path = out + QString::fromLatin1(c.file);
        // Once the job has run, getFolder returns the full path of the file, not the folder it was
        // given.
        EXPECT_EQ(still->getFolder(), path);
        ASSERT_TRUE(QFileInfo::exists(path)) << c.file;
        QString const info = tiffinfo(path);
        EXPECT_TRUE(info.contains(QStringLiteral("Image Width: 64 Image Length: 32"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QString::fromLatin1(c.bits))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Compression Scheme: None"))) << info.toStdString();
    }
    // The clip is shared by all three stills, so its default frame mode must still be full after
    // them.
    EXPECT_EQ(source->getDefaultFrameMode(), TOVA::ModeFull);
}

TEST_F(ExportJobBrontalAKBTest, AnAbortedOrRefusedStillWritesNoFile)
{
    QString const out = folder("aborted");
    auto const still = stillOf(generatedClip({4, 64, 32}), 1, out);
    ASSERT_TRUE(still);
    // The abort has to land on a job that counts as running but whose thread has not started, so
    // the status steps and start() are spelled out here instead of calling runJob.
    still->setStatus(BatchJob::Queued);
    still->setStatus(BatchJob::Running);
    still->abortJob();
    still->start();
    ASSERT_TRUE(still->wait(60000));
    EXPECT_EQ(still->getStatus(), BatchJob::Aborted);
    EXPECT_EQ(levelOf("A.K.B. Aborted."), 11);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/A001.1.0000001F.tif")));

    // The catcher queues this clip without looking at its kind; the refusal comes only when the
    // job runs.
    auto const notRaw = stillOf(testClip("A"), 0, out);
    ASSERT_TRUE(notRaw);
    runJob(*notRaw);
    EXPECT_EQ(notRaw->getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(levelOf("Not an K7Q clip type. Aborting"), 1);

    // A still that cannot be written is a failed job, not a finished one.
    QString const missing = QString::fromStdString(home.path()) + QStringLiteral("/no/such/folder");
    auto const unwritten = stillOf(generatedClip({4, 64, 32}), 1, missing);
    ASSERT_TRUE(unwritten);
    runJob(*unwritten);
    EXPECT_EQ(unwritten->getStatus(), BatchJob::FinishedWithError);
    EXPECT_FALSE(QFileInfo::exists(unwritten->getFolder()));

    // The progress of a decode stays below 1 and the callback stops an aborted job.
    ExportJobBrontalAKB job(nullptr, nullptr, 0);
    // With 8 and 8 as the last two arguments the progress is 0.8, not 1.0.
    EXPECT_TRUE(ExportJobBrontalAKB::BrontalAKBCallback(&job, nullptr, 0, 8, 8));
    EXPECT_FLOAT_EQ(job.getProgress(), 0.8f);
    job.abortJob();
    EXPECT_FALSE(ExportJobBrontalAKB::BrontalAKBCallback(&job, nullptr, 0, 9, 8));
}
