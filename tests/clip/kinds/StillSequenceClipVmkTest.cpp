#include "clip/kinds/StillSequenceClip.h"

#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"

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
