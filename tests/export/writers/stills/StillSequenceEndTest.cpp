// Where a still sequence ends when frames fail while others are in flight: at its lowest failed frame,
// whichever writer failed first, with every frame before it on disk and the job told only then.
#include "../WritersTestSupport.h"
#include "export/writers/stills/StillFileOutput.h"
#include "export/writers/stills/StillImageExporter.h"

#include <QDeadlineTimer>
#include <QRunnable>
#include <QThread>

#include <new>
#include <set>

using namespace writertest;

namespace {

// Writes a small file per frame on four writers, fails the frames it is told to as a writer that found
// no memory does, and holds one frame back until another has failed: the order the writers end in is the
// case's, not the machine's.
class ScriptedStillExporter : public PooledStillExporter
{
public:
    ScriptedStillExporter(std::set<std::int64_t> failing, std::int64_t late, bool throws = false)
        : PooledStillExporter("ScriptedStillExporter"), mFailing(std::move(failing)), mLate(late),
          mThrows(throws)
    {
        mMaxWriters = 4;
    }
    ~ScriptedStillExporter() override { waitForWriters(); }

    bool canExportWithPixelType(unsigned) const override { return true; }
    QString getOutputFileSuffix() override { return QStringLiteral(".raw"); }

    bool process(MediaFrame const& frame) override
    {
        return queueFrame(frame, frame.exportFrameIndex, true, [this, frame](QString const& path) {
            return QRunnable::create([this, frame, path] {
                runWriterTask(logName(), this, mWrites, frame.exportFrameIndex, true, path, true,
                              [&] { return write(frame, path); });
            });
        });
    }

private:
    ProcessingError write(MediaFrame const& frame, QString const& path)
    {
        std::int64_t const index = frame.exportFrameIndex;
        if (index == mLate) {
            QDeadlineTimer const deadline(30000);
            while (!anyFrameFailed() && !deadline.hasExpired())
                QThread::msleep(1);
        }
        if (mFailing.count(index) && mThrows)
            throw std::bad_alloc();
        if (mFailing.count(index)) {
            setFrameErrorReason(index, notEnoughMemoryText(index, *frame.image));
            return OutOfMemory;
        }
        StillFileOutput output(path);
        QByteArray const bytes = QByteArray::number(qlonglong(index));
        output.write(bytes.constData(), std::size_t(bytes.size()));
        return output.commit() ? NoError : output.error();
    }

    std::set<std::int64_t> mFailing;
    std::int64_t mLate;
    // Failing frames throw std::bad_alloc, as a write whose allocation failed does.
    bool mThrows;
    std::atomic<int> mWrites{0};
};

// Takes down what the exporter says at the first failure it reports, and which frames were written then.
class FirstFailureJob : public RecordingJob
{
public:
    void processingComplete(int frame, bool ok) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!ok && !failureSeen) {
                failureSeen = true;
                textAtFailure = exporter->getLastErrorText();
                for (auto const& [done, written] : processed)
                    if (written)
                        writtenAtFailure.insert(done);
            }
        }
        RecordingJob::processingComplete(frame, ok);
    }

    ZarnImageProcessor* exporter = nullptr;
    bool failureSeen = false;
    QString textAtFailure;
    std::set<int> writtenAtFailure;
};

class StillSequenceEndTest : public WritersTest
{
};

} // namespace

TEST_F(StillSequenceEndTest, TheRunEndsAtItsLowestFailedFrameWhicheverWriterFailedFirst)
{
    struct Case
    {
        char const* what;
        std::set<std::int64_t> failing;
        // The frame that ends only after another has failed.
        std::int64_t late;
        int end;
        bool throws = false;
    };
    for (Case const& c :
         {Case{"6 fails, then 5", {5, 6}, 5, 5}, Case{"6 fails, then 5 is written", {6}, 5, 6},
          Case{"5 fails while 6 is written", {5}, 6, 5},
          Case{"5 throws while 6 is written", {5}, 6, 5, true}}) {
        SCOPED_TRACE(c.what);
        QString const out = folder(QString::fromLatin1(c.what).replace(' ', '_').remove(','));
        ScriptedStillExporter exporter(c.failing, c.late, c.throws);
        FirstFailureJob job;
        job.exporter = &exporter;
        exporter.setExportJob(&job);
        SettingsGroup group = groupFor(out, "clip");
        group.outputOptions->exportPixelType = ZarnImage::RGB16I;
        ASSERT_TRUE(exporter.preProcessing(group));
        for (int i = 0; i < 10; ++i)
            if (!exporter.process(frameOf(group, rgb16Image(4, 4, ramp), i)))
                break;
        EXPECT_FALSE(exporter.postProcessing(group));

        QString const line = QStringLiteral("not enough memory for frame %1 ").arg(c.end);
        EXPECT_TRUE(exporter.getLastErrorText().startsWith(line))
            << exporter.getLastErrorText().toStdString();
        // The job heard of the failure only once it was known where the run ends.
        EXPECT_TRUE(job.textAtFailure.startsWith(line)) << job.textAtFailure.toStdString();
        std::set<int> before;
        QStringList expected;
        for (int i = 0; i < c.end; ++i) {
            before.insert(i);
            expected << QStringLiteral("clip.%1.raw").arg(i, 4, 10, QChar('0'));
        }
        EXPECT_EQ(job.writtenAtFailure, before);
        EXPECT_EQ(filesIn(out), expected) << "every frame before the end is there, none after, no temporary";
        for (int i = 0; i < c.end; ++i)
            EXPECT_EQ(readAll(out + '/' + expected.at(i)), QByteArray::number(i));
        for (auto const& [frame, ok] : job.results())
            EXPECT_EQ(ok, frame < c.end) << frame;
    }
}
