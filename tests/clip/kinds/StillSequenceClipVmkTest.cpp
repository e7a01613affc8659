#include "clip/kinds/StillSequenceClip.h"

#include "clip/SyncedSoundFault.h"
#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

using namespace TOVA;

namespace {

boost::shared_ptr<StillSequenceClip> openVmkSequence(pellix::test::TempDir const& dir, int count)
{
    for (int i = 0; i < count; ++i)
        pellix::test::writeStill(dir.file(QStringLiteral("s%1.tif").arg(i).toStdString()), 8, 4, i);
    return boost::make_shared<StillSequenceClip>(QString::fromStdString(dir.file("s0.tif")));
}

std::vector<QString> vmkSequenceOrder(StillSequenceClip const& clip)
{
    std::vector<QString> names;
    for (StillSequenceFile const& file : clip.fileMap().get<ByPos>())
        names.push_back(file.fileName);
    return names;
}

} // namespace

// The edits of a sequence survive its sidecar: a freshly opened clip replays them to the same file list.
TEST(StillSequenceClipVmkTest, EditsReplayFromTheSidecar)
{
    pellix::test::TempDir dir;
    auto const edited = openVmkSequence(dir, 5);
    QString const extra = QString::fromStdString(dir.file("s4.tif"));
    ASSERT_TRUE(edited->applyCmd(InsertCmd{1, {StillSequenceFile(0, extra)}, false}));
    ASSERT_TRUE(edited->applyCmd(MoveCmd{0, 2, 4}));
    ASSERT_TRUE(edited->applyCmd(ReverseCmd{0, 3}));
    edited->setInAndOut(1, 4);
    QByteArray bytes;
    ASSERT_TRUE(edited->saveToVmk(bytes));

    auto const reopened = boost::make_shared<StillSequenceClip>(edited->path());
    ASSERT_TRUE(reopened->loadVmk(bytes));
    EXPECT_EQ(vmkSequenceOrder(*reopened), vmkSequenceOrder(*edited));
    ASSERT_EQ(reopened->commandHistory().size(), 3u);
    EXPECT_EQ(reopened->commandHistory()[1].which(), 1);
    EXPECT_EQ(reopened->getIn(), 1);
    EXPECT_EQ(reopened->getOut(), 4);

    // A move out of the sequence is refused and left out; the next command still applies.
    QByteArray hostile = bytes;
    hostile.replace("dest=\"4\"", "dest=\"400\"");
    auto const third = boost::make_shared<StillSequenceClip>(edited->path());
    ASSERT_TRUE(third->loadVmk(hostile));
    EXPECT_EQ(third->commandHistory().size(), 2u);
}

// A sequence whose files are fewer at the open than its saved cut (a copy under way, frames taken away)
// keeps the cut: the frames past its last file are named as missing, and its sidecar, its copy and a save
// of it hold the cut as it was made, until the files hold it again.
TEST(StillSequenceClipVmkTest, ACutLongerThanTheFilesFoundIsKept)
{
    pellix::test::TempDir dir;
    auto const whole = openVmkSequence(dir, 24);
    whole->setInAndOut(2, 20);
    QByteArray bytes;
    ASSERT_TRUE(whole->saveToVmk(bytes));
    for (int i = 12; i < 24; ++i)
        ASSERT_TRUE(
            QFile::remove(QString::fromStdString(dir.file(QStringLiteral("s%1.tif").arg(i).toStdString()))));

    auto const shorter = boost::make_shared<StillSequenceClip>(whole->path());
    ASSERT_EQ(shorter->frame_count(), 12);
    ASSERT_TRUE(shorter->loadVmk(bytes));
    auto const copy = boost::dynamic_pointer_cast<StillSequenceClip>(shorter->copy(true, true));
    ASSERT_TRUE(copy);
    QByteArray again;
    ASSERT_TRUE(shorter->saveToVmk(again));
    auto const reread = boost::make_shared<StillSequenceClip>(whole->path());
    ASSERT_TRUE(reread->loadVmk(again));
    for (auto const& [what, clip] :
         {std::pair<char const*, StillSequenceClip const*>{"opened", shorter.get()},
          {"copied", copy.get()},
          {"saved and read again", reread.get()}}) {
        SCOPED_TRACE(what);
        EXPECT_EQ(clip->getIn(), 2);
        EXPECT_EQ(clip->getOut(), 20);
        EXPECT_TRUE(clip->fileHoldsFrame(11));
        EXPECT_FALSE(clip->fileHoldsFrame(12));
        EXPECT_EQ(pictureFileShortfall(*clip),
                  QStringLiteral("its file holds frames 0 to 11 and the cut plays it to frame 20"));
    }
}
