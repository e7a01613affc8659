// The raw snapshot job: one frame of a generated clip saved as a clip of its own through the catcher,
// reopened with the source's look; unique names and the refusals.
#include "CatcherTestSupport.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/K7QClip.h"
#include "export/catcher/kinds/ExportJobK7QSnapshot.h"
#include "export/catcher/kinds/K7QCreateStatus.h"
#include "look/ClipLookSettings.h"

#include <QFileInfo>

using namespace catchertest;

namespace {

class ExportJobK7QSnapshotTest : public CatcherTest
{
protected:
    // Queues a type 102 snapshot through the catcher and returns it unstarted. Clearing jobs first
    // makes index 0 the new job, so a test can call this repeatedly for the same clip and folder.
    boost::shared_ptr<ExportJobK7QSnapshot> snapshotOf(ExportJobCatcher::ClipPtr const& clip,
                                                       std::uint64_t frame, QString const& name,
                                                       QString const& where)
    {
        jobs.clear();
        auto description = boost::make_shared<TestSnapshotDescription>(presetOf(102), clip, frame);
        description->name = filename(name, where + QLatin1Char('/'));
        catcher.exportJobs(description);
        return job<ExportJobK7QSnapshot>(0);
    }
};

} // namespace

TEST_F(ExportJobK7QSnapshotTest, AFrameBecomesAClipWithTheSourcesLook)
{
    auto const source = generatedClip({6, 64, 32});
    source->getLookSettings()->Saturation().set(1.5f);
    // The snapshot must hold one frame even when its source has a handle at the start.
    source->setHandleInSize(2);
    QString const out = folder("snapshots");
    auto const snapshot = snapshotOf(source, 3, QStringLiteral("A001"), out);
    ASSERT_TRUE(snapshot);
    runJob(*snapshot);
    EXPECT_EQ(snapshot->getStatus(), BatchJob::Finished);
    EXPECT_FLOAT_EQ(snapshot->getProgress(), 1.0f);
    // The frame is written as seven digits followed by F, so frame 3 gives 0000003F. After the run
    // getFolder holds this full path.
    QString const path = out + QStringLiteral("/A001.0000003F.K7Q");
    EXPECT_EQ(snapshot->getFolder(), path);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/A001.0000003F.VMK")));
    // Later edits of the source do not reach the saved sidecar.
    source->getLookSettings()->Saturation().set(0.5f);

    // Opening the file again reads the look from disk. The source's saturation is 0.5 by now, so
    // finding 1.5 shows that the value was saved when the snapshot ran.
    auto const reopened = ClipFactory::clip(path, 0);
    ASSERT_TRUE(reopened && reopened->is_loaded());
    EXPECT_EQ(reopened->frame_count(), 1);
    EXPECT_FLOAT_EQ(reopened->getLookSettings()->Saturation().get(), 1.5f);

    // The name is taken: the next snapshot is numbered.
    for (char const* expected : {"/A001.0000003_S000F.K7Q", "/A001.0000003_S001F.K7Q"}) {
        // Same clip, frame and folder as before, so each pass has to move on to the next number:
        // S000 first, then S001.
        auto const again = snapshotOf(source, 3, QStringLiteral("A001"), out);
        ASSERT_TRUE(again);
        runJob(*again);
        EXPECT_EQ(again->getStatus(), BatchJob::Finished);
        EXPECT_EQ(again->getFolder(), out + QString::fromLatin1(expected));
    }
    // Three snapshots log this once. Trying S000 after the plain name is not logged; only the
    // third snapshot, which finds S000 taken too, reports S001.
    EXPECT_EQ(countOf("Unique name? "), 1);
}

TEST_F(ExportJobK7QSnapshotTest, RefusedSnapshotsEndWithAnError)
{
    QString const out = folder("refused");
    auto const notRaw = snapshotOf(testClip("A"), 0, QStringLiteral("A"), out);
    ASSERT_TRUE(notRaw);
    runJob(*notRaw);
    EXPECT_EQ(notRaw->getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(levelOf("Not an K7Q clip type. Aborting."), 1);

    // The clip has four frames and frame 40 is requested. The catcher queues it all the same, and
    // the job fails when it runs, with its progress still at 0.
    auto const beyond = snapshotOf(generatedClip({4, 64, 32}), 40, QStringLiteral("B"), out);
    ASSERT_TRUE(beyond);
    runJob(*beyond);
    EXPECT_EQ(beyond->getStatus(), BatchJob::FinishedWithError);
    EXPECT_EQ(levelOf("K7Q Snapshot error: "), 1);
    EXPECT_FLOAT_EQ(beyond->getProgress(), 0.0f);

    EXPECT_EQ(getStringFromCreateStatus(10), QStringLiteral("Invalid Source Clip"));
    EXPECT_EQ(getStringFromCreateStatus(15), QStringLiteral("Clip does not support OLPF Override"));
    // A code without a text gives an empty string.
    EXPECT_TRUE(getStringFromCreateStatus(12).isEmpty());
    // The parts are simply joined, so the folder must bring its own trailing slash.
    EXPECT_EQ(ExportJobK7QSnapshot::constructRawFilename(QStringLiteral("/o/"), QStringLiteral("n")),
              QStringLiteral("/o/n.K7Q"));
}
