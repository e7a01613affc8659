// What every still exporter does alike: each frame is reported after its write, a full disk fails the
// job with Disk Full and leaves no file, skip mode writes and reports nothing, and a process killed in the
// middle of an export leaves no truncated file under a final name.
#include "../ExporterFactories.h"
#include "support/FailingDisk.h"
#include "support/NoRoomForThreads.h"
#include "support/QuietFork.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <ImfThreading.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace writertest;

namespace {

class StillExportersTest : public WritersTest
{
};

// A child of fork has none of the parent's threads: OpenEXR's shared pool must start empty there.
void emptySharedPools()
{
    Imf::setGlobalThreadCount(0);
}

} // namespace

TEST_F(StillExportersTest, EveryFrameIsWrittenThenReportedFromTheWriters)
{
    for (ExporterKind const& kind : allExporters()) {
        SCOPED_TRACE(kind.name);
        QString const out = folder(kind.name);
        RecordingJob job;
        auto exporter = kind.make();
        std::vector<boost::shared_ptr<TOVA::TovaZarnImage>> images;
        for (int i = 0; i < 12; ++i)
            images.push_back(imageFor(kind, 64, 32));
        std::vector<bool> processed;
        EXPECT_TRUE(exportFrames(*exporter, groupFor(out, "clip"), job, images, &processed));
        EXPECT_EQ(processed, std::vector<bool>(12, true));
        std::map<int, bool> const results = job.results();
        ASSERT_EQ(results.size(), 12u);
        for (auto const& [frame, ok] : results)
            EXPECT_TRUE(ok) << frame;
        QStringList expected;
        for (int i = 0; i < 12; ++i)
            expected << QStringLiteral("clip.%1%2").arg(i, 4, 10, QChar('0')).arg(kind.suffix);
        EXPECT_EQ(filesIn(out), expected) << "no temporary file is left";
        EXPECT_EQ(exporter->getArbitraryFilename(), out + "/clip.0000" + kind.suffix);
        EXPECT_EQ(exporter->getLastError(), ZarnImageProcessor::NoError);
    }
}

TEST_F(StillExportersTest, SkipModeWritesAndReportsNothingForAnExistingFrame)
{
    for (ExporterKind const& kind : allExporters()) {
        SCOPED_TRACE(kind.name);
        QString const out = folder(kind.name);
        QString const existing = out + "/clip.0000" + kind.suffix;
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
        file.close();
        RecordingJob job;
        auto exporter = kind.make();
        std::vector<bool> processed;
        EXPECT_TRUE(exportFrames(*exporter, groupFor(out, "clip", 2), job,
                                 {imageFor(kind, 16, 8), imageFor(kind, 16, 8)}, &processed));
        EXPECT_EQ(processed, (std::vector<bool>{true, true}));
        EXPECT_EQ((job.results()), (std::map<int, bool>{{1, true}}));
        EXPECT_EQ(readAll(existing), QByteArray("keep"));
    }
}

TEST_F(StillExportersTest, AFrameWithoutImageOrWithTheWrongPixelsFails)
{
    for (ExporterKind const& kind : allExporters()) {
        SCOPED_TRACE(kind.name);
        QString const out = folder(kind.name);
        RecordingJob job;
        auto exporter = kind.make();
        SettingsGroup const group = groupFor(out, "clip");
        // Half-float pixels for the 16-bit writers, 16-bit ones for OpenEXR.
        auto const wrong = kind.pixelType == ZarnImage::RGBHalf
                               ? rgb16Image(8, 8, ramp)
                               : boost::make_shared<TOVA::TovaZarnImage>(8, 8, ZarnImage::RGBHalf);
        std::vector<bool> processed;
        EXPECT_FALSE(exportFrames(*exporter, group, job, {nullptr, wrong}, &processed, kind.pixelType));
        ASSERT_EQ(processed.size(), 2u);
        std::map<int, bool> const results = job.results();
        // A frame without image is refused at once or reported failed, never counted as written.
        EXPECT_TRUE(!processed[0] || (results.count(0) && !results.at(0)));
        ASSERT_TRUE(results.count(1));
        EXPECT_FALSE(results.at(1));
        EXPECT_TRUE(filesIn(out).isEmpty());
    }
}

TEST_F(StillExportersTest, OnAFullDiskTheJobFailsWithDiskFullAndNoFileStays)
{
    using pellix::test::FailingDisk;
    for (FailingDisk disk : {FailingDisk::FullTmpfs, FailingDisk::FileSizeLimit}) {
        for (ExporterKind const& kind : allExporters()) {
            SCOPED_TRACE(std::string(kind.name) + (disk == FailingDisk::FullTmpfs ? " tmpfs" : " limit"));
            std::string const out = folder(QString("full-%1-%2").arg(kind.name).arg(int(disk))).toStdString();
            emptySharedPools();
            int const code = pellix::test::runOnFailingDisk(disk, out, [&] {
                pellix::test::startFailing(disk, out);
                RecordingJob job;
                auto exporter = kind.make();
                std::vector<boost::shared_ptr<TOVA::TovaZarnImage>> images;
                for (int i = 0; i < 3; ++i)
                    images.push_back(imageFor(kind, 256, 256));
                if (exportFrames(*exporter, groupFor(QString::fromStdString(out), "clip"), job, images))
                    return 1;
                // Frames after a failed one are refused rather than written: only the frames handed over
                // before the failure was known are reported, each failed.
                std::map<int, bool> const results = job.results();
                if (results.empty() || results.size() > 3)
                    return 2;
                for (auto const& result : results)
                    if (result.second)
                        return 3;
                if (ZarnImageProcessor::getErrorString(exporter->getLastError()) != "Disk Full")
                    return 4;
                // The failure names the file that did not fit.
                if (!exporter->getLastErrorPath().startsWith(QString::fromStdString(out) + QLatin1Char('/')))
                    return 6;
                QStringList left = filesIn(QString::fromStdString(out));
                left.removeAll(QStringLiteral("filler"));
                return left.isEmpty() ? 0 : 5;
            });
            if (code == 77) {
                GTEST_SKIP() << "no private tmpfs can be mounted here";
            }
            EXPECT_EQ(code, 0);
        }
    }
}

// Where the system has no room for a writer's thread, the frame fails and the run ends saying so; nothing
// waits for a writer that never started.
TEST_F(StillExportersTest, AWriterThatCannotStartFailsTheRunWithTheReason)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator cannot run in a held address space";
#endif
    for (ExporterKind const& kind : allExporters()) {
        // The kinds whose writers start as frames come; the others start theirs with the exporter.
        bool const openExr = QLatin1String(kind.name) == QLatin1String("OpenEXR");
        if (!openExr && !QStringList{"PSD", "SGI", "TIFF", "DPX"}.contains(QLatin1String(kind.name)))
            continue;
        SCOPED_TRACE(kind.name);
        QString const out = folder(QString("unstarted-%1").arg(kind.name));
        // OpenEXR's writers and its library's pool start with the first frame, which the line names.
        QString const reason =
            openExr ? QStringLiteral("not enough memory for frame 0 (a 16\u00d78 half-float RGB "
                                     "image): ")
                    : "no writer thread could start for " + out + "/clip.0000" + kind.suffix + ": ";
        emptySharedPools();
        int const code = pellix::test::runWithoutRoomForThreads([&] {
            RecordingJob job;
            auto exporter = kind.make();
            std::vector<bool> processed;
            if (exportFrames(*exporter, groupFor(out, "clip"), job,
                             {imageFor(kind, 16, 8), imageFor(kind, 16, 8), imageFor(kind, 16, 8)},
                             &processed))
                return 1;
            if (processed != std::vector<bool>(3, false))
                return 2;
            std::map<int, bool> const results = job.results();
            if (!results.count(0))
                return 3;
            for (auto const& result : results)
                if (result.second)
                    return 3;
            if (!exporter->getLastErrorText().startsWith(reason))
                return 4;
            return filesIn(out).isEmpty() ? 0 : 5;
        });
        if (code == 77)
            GTEST_SKIP() << "the address space cannot be held here";
        EXPECT_EQ(code, 0)
            << "-2: it still waited for its writers after 120 s; 1: post-processing passed; 2: "
               "a frame taken; 3: the first frame not reported failed, or one reported "
               "written; 4: another reason; 5: a file left";
    }
}

TEST_F(StillExportersTest, AProcessKilledMidExportLeavesNoTruncatedFinalFile)
{
    for (ExporterKind const& kind : allExporters()) {
        SCOPED_TRACE(kind.name);
        // A whole frame written in the open, for its size.
        QString const reference = folder(QString("ref-%1").arg(kind.name));
        {
            RecordingJob job;
            auto exporter = kind.make();
            ASSERT_TRUE(
                exportFrames(*exporter, groupFor(reference, "clip"), job, {imageFor(kind, 256, 256)}));
        }
        qint64 const complete = QFileInfo(reference + "/clip.0000" + kind.suffix).size();
        ASSERT_GT(complete, 0);

        QString const out = folder(QString("killed-%1").arg(kind.name));
        emptySharedPools();
        pid_t const child = pellix::test::quietFork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RecordingJob job;
            auto exporter = kind.make();
            std::vector<boost::shared_ptr<TOVA::TovaZarnImage>> images;
            for (int i = 0; i < 40; ++i)
                images.push_back(imageFor(kind, 256, 256));
            exportFrames(*exporter, groupFor(out, "clip"), job, images);
            ::_exit(0);
        }
        // Kill it once a few frames are written, while others are being written.
        for (int i = 0; i < 4000 && QDir(out).entryList(QDir::Files).size() < 3; ++i)
            ::usleep(1000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        for (QFileInfo const& file : QDir(out).entryInfoList(QDir::Files))
            EXPECT_EQ(file.size(), complete) << file.fileName().toStdString();
    }
}

// A run that ends at a frame it could not make first has its writers finish every frame handed to them,
// the queued ones too: none before the end is dropped.
TEST_F(StillExportersTest, TheFramesHandedOverAreAllWrittenBeforeARunEndsEarly)
{
    for (ExporterKind const& kind : allExporters()) {
        SCOPED_TRACE(kind.name);
        QString const out = folder(QString("handed-%1").arg(kind.name));
        RecordingJob job;
        auto exporter = kind.make();
        exporter->setExportJob(&job);
        SettingsGroup group = groupFor(out, "clip");
        group.outputOptions->exportPixelType = kind.pixelType;
        ASSERT_TRUE(exporter->preProcessing(group));
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(exporter->process(frameOf(group, imageFor(kind, 256, 128), i)));
        exporter->finishHandedFrames();
        QStringList expected;
        for (int i = 0; i < 8; ++i)
            expected << QStringLiteral("clip.%1%2").arg(i, 4, 10, QChar('0')).arg(kind.suffix);
        // The run's claim on its name stays hidden beside the frames while the run lasts.
        auto const frames = [&] { return filesIn(out).filter(QRegularExpression(QStringLiteral("^[^.]"))); };
        EXPECT_EQ(frames(), expected);
        EXPECT_EQ(job.results().size(), 8u);
        exporter->cancel();
        EXPECT_EQ(frames(), expected);
    }
}

// Under load a frame's write can take seconds: a stopped run begins none, fails none, and keeps the
// frames written before the stop.
TEST_F(StillExportersTest, AStoppedRunBeginsNoMoreWrites)
{
    for (ExporterKind const& kind : allExporters()) {
        SCOPED_TRACE(kind.name);
        QString const out = folder(QString("stopped-%1").arg(kind.name));
        RecordingJob job;
        auto exporter = kind.make();
        exporter->setExportJob(&job);
        SettingsGroup group = groupFor(out, "clip");
        group.outputOptions->exportPixelType = kind.pixelType;
        ASSERT_TRUE(exporter->preProcessing(group));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(exporter->process(frameOf(group, imageFor(kind, 64, 32), i)));
        exporter->finishHandedFrames();
        job.abortJob();
        // Handed over after the stop, as a frame is by a job that waited for a free writer.
        for (int i = 3; i < 8; ++i)
            exporter->process(frameOf(group, imageFor(kind, 64, 32), i));
        exporter->finishHandedFrames();
        exporter->cancel();
        QStringList expected;
        for (int i = 0; i < 3; ++i)
            expected << QStringLiteral("clip.%1%2").arg(i, 4, 10, QChar('0')).arg(kind.suffix);
        EXPECT_EQ(filesIn(out).filter(QRegularExpression(QStringLiteral("^[^.]"))), expected);
        EXPECT_EQ(job.results(), (std::map<int, bool>{{0, true}, {1, true}, {2, true}}));
        EXPECT_EQ(exporter->getLastError(), ZarnImageProcessor::NoError);
    }
}
