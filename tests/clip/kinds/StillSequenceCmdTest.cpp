/*
 * Drives the edit commands of a still sequence through applyCmd, replayCmds and transactions and
 * compares the resulting file order, signals and command history; the last two tests call the
 * visitor that fills the file map directly. Files are named f0.tif, f1.tif and so on, so an order
 * can be written as a list of numbers. Ranges in commands and signals run from first up to but not
 * including last. Reverting a transaction brings back the list, which is how one clip serves
 * several cases in turn.
 */
#include "clip/kinds/StillSequenceClip.h"

#include "support/StillSequenceFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <stdexcept>

using namespace TOVA;

namespace {

constexpr int CmdWidth = 8;
constexpr int CmdHeight = 4;

std::string cmdFileName(int index)
{
    return QStringLiteral("f%1.tif").arg(index).toStdString();
}

// A clip over f0.tif ... f<n-1>.tif; file i carries the pattern of frame i.
boost::shared_ptr<StillSequenceClip> openCmdSequence(pellix::test::TempDir const& dir, int count)
{
    for (int i = 0; i < count; ++i)
        pellix::test::writeStill(dir.file(cmdFileName(i)), CmdWidth, CmdHeight, i);
    return boost::make_shared<StillSequenceClip>(QString::fromStdString(dir.file("f0.tif")));
}

// The file names by position; positions must run 0 .. n-1 without gaps.
std::vector<std::string> cmdOrder(StillSequenceClip const& clip)
{
    std::vector<std::string> names;
    for (StillSequenceFile const& file : clip.fileMap().get<ByPos>()) {
        // names.size() is the position expected next, since the name is appended afterwards; a gap
        // or a repeat in the positions fails here.
        EXPECT_EQ(file.pos, std::int32_t(names.size()));
        names.push_back(file.fileName.toStdString());
    }
    return names;
}

std::vector<std::string> cmdNames(std::initializer_list<int> indices)
{
    std::vector<std::string> out;
    for (int i : indices)
        out.push_back(cmdFileName(i));
    return out;
}

// Entries get position 0 because the command assigns the real ones: after an insert cmdOrder finds
// the positions running on without a gap.
std::vector<StillSequenceFile> cmdFiles(pellix::test::TempDir const& dir, std::initializer_list<int> indices)
{
    std::vector<StillSequenceFile> files;
    for (int i : indices)
        files.emplace_back(0, QString::fromStdString(dir.file(cmdFileName(i))));
    return files;
}

} // namespace

TEST(StillSequenceCmdTest, CommandsReorderTheMapAsAsked)
{
    struct Case
    {
        char const* what;
        StillSequenceCmd cmd;
        std::vector<std::string> expected;
    };
    pellix::test::TempDir dir;
    // Extra files outside the sequence for insert and replace.
    pellix::test::writeStill(dir.path() + "/x_7.tif", CmdWidth, CmdHeight, 7);
    // x_7.tif lies in the same folder, yet its other name keeps it out of the sequence that f0.tif
    // opens.
    std::vector<StillSequenceFile> extra{
        StillSequenceFile(0, QString::fromStdString(dir.path() + "/x_7.tif"))};
    // In a move, dest is where the block starts in the result. MoveCmd{1, 3, 2} takes out 1 and 2,
    // leaving 0 3 4, and puts them back at position 2: 0 3 1 2 4. Empty deletes and inserts, a
    // move onto itself and the reversal of one file succeed and leave the order alone.
    std::vector<Case> const cases{
        {"move forward", MoveCmd{1, 3, 2}, cmdNames({0, 3, 1, 2, 4})},
        {"move to the front", MoveCmd{3, 5, 0}, cmdNames({3, 4, 0, 1, 2})},
        {"move in place", MoveCmd{2, 3, 2}, cmdNames({0, 1, 2, 3, 4})},
        {"delete", DeleteCmd{1, 3}, cmdNames({0, 3, 4})},
        {"delete nothing", DeleteCmd{2, 2}, cmdNames({0, 1, 2, 3, 4})},
        {"reverse all", ReverseCmd{0, 5}, cmdNames({4, 3, 2, 1, 0})},
        {"reverse inside", ReverseCmd{1, 4}, cmdNames({0, 3, 2, 1, 4})},
        {"reverse one", ReverseCmd{2, 3}, cmdNames({0, 1, 2, 3, 4})},
        {"insert", InsertCmd{1, extra, false}, {"f0.tif", "x_7.tif", "f1.tif", "f2.tif", "f3.tif", "f4.tif"}},
        {"insert nothing", InsertCmd{4, {}, false}, cmdNames({0, 1, 2, 3, 4})},
        {"replace last", ReplaceCmd{4, extra, true}, {"f0.tif", "f1.tif", "f2.tif", "f3.tif", "x_7.tif"}},
    };
    auto clip = openCmdSequence(dir, 5);
    ASSERT_TRUE(clip->is_loaded()) << clip->error_text().toStdString();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case edits inside a transaction and is reverted, so each one starts from 0 1 2 3 4
        // on the same clip.
        auto const transaction = clip->getFileMapTransaction();
        EXPECT_EQ(transaction.clip, clip.get());
        std::size_t const history = clip->commandHistory().size();
        EXPECT_TRUE(clip->applyCmd(c.cmd));
        EXPECT_EQ(cmdOrder(*clip), c.expected);
        // A command that changes nothing still counts as applied and is recorded.
        EXPECT_EQ(clip->commandHistory().size(), history + 1);
        clip->revertFileMapTransaction();
        EXPECT_EQ(cmdOrder(*clip), cmdNames({0, 1, 2, 3, 4}));
    }
}

TEST(StillSequenceCmdTest, RefusedCommandsChangeNothing)
{
    pellix::test::TempDir dir;
    auto clip = openCmdSequence(dir, 5);
    ASSERT_TRUE(clip->is_loaded());
    std::vector<StillSequenceChange> changes;
    clip->fileMapSignal.connect([&](StillSequenceChange const& change) { changes.push_back(change); });
    auto const files = cmdFiles(dir, {1, 2});
    // With five files the limits are these: an insert needs a position from 0 to 4, so 5 is no way
    // to append. A moved or replacing block has to fit: MoveCmd{3, 5, 4} would put two files at 4
    // and 5. DeleteCmd{5, 5} is refused for its start, although an empty delete at 2 is allowed.
    // An empty reversal is refused even inside the list, as ReverseCmd{3, 3} shows.
    for (StillSequenceCmd const& cmd : std::vector<StillSequenceCmd>{
             InsertCmd{5, files, false}, InsertCmd{-1, files, false}, MoveCmd{3, 5, 4}, MoveCmd{-1, 1, 0},
             MoveCmd{3, 1, 0}, MoveCmd{0, 6, 0}, DeleteCmd{5, 5}, DeleteCmd{1, 6}, DeleteCmd{3, 1},
             DeleteCmd{-2, 1}, ReplaceCmd{4, files, false}, ReplaceCmd{-1, files, false}, ReverseCmd{3, 3},
             ReverseCmd{2, 1}, ReverseCmd{-3, 2}, ReverseCmd{0, 9}}) {
        SCOPED_TRACE(cmd.which());
        EXPECT_FALSE(clip->applyCmd(cmd));
        EXPECT_EQ(cmdOrder(*clip), cmdNames({0, 1, 2, 3, 4}));
    }
    // A refusal is silent: no signal and no history entry, just the false from applyCmd.
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(clip->commandHistory().empty());
    EXPECT_EQ(clip->frame_count(), 5);
}

TEST(StillSequenceCmdTest, SignalsCarryTheCommandsRanges)
{
    pellix::test::TempDir dir;
    auto clip = openCmdSequence(dir, 5);
    std::vector<StillSequenceChange> changes;
    clip->fileMapSignal.connect([&](StillSequenceChange const& change) {
        // Handlers may take the lock: it is released before the signal.
        EXPECT_FALSE(clip->getFilenameForFrame(0).isEmpty());
        changes.push_back(change);
    });
    clip->getFileMapTransaction();
    // The lengths matter for the ranges that follow: the insert makes 7 files, the move keeps 7,
    // the delete leaves 6 and the replacement keeps 6, so ReverseCmd{0, 6} covers the whole list.
    ASSERT_TRUE(clip->applyCmd(InsertCmd{2, cmdFiles(dir, {0, 0}), false}));
    ASSERT_TRUE(clip->applyCmd(MoveCmd{0, 2, 3}));
    ASSERT_TRUE(clip->applyCmd(DeleteCmd{1, 2}));
    ASSERT_TRUE(clip->applyCmd(ReplaceCmd{0, cmdFiles(dir, {4}), false}));
    ASSERT_TRUE(clip->applyCmd(ReverseCmd{0, 6}));
    clip->revertFileMapTransaction();
    ASSERT_EQ(changes.size(), 6u);
    auto const inserted = boost::get<StillSequenceInserted>(changes[0]);
    EXPECT_EQ(std::make_pair(inserted.first, inserted.last), std::make_pair(2, 4));
    auto const moved = boost::get<StillSequenceMoved>(changes[1]);
    EXPECT_EQ(std::make_tuple(moved.first, moved.last, moved.dest), std::make_tuple(0, 2, 3));
    auto const deleted = boost::get<StillSequenceDeleted>(changes[2]);
    EXPECT_EQ(std::make_pair(deleted.first, deleted.last), std::make_pair(1, 2));
    auto const replaced = boost::get<StillSequenceChanged>(changes[3]);
    EXPECT_EQ(std::make_pair(replaced.first, replaced.last), std::make_pair(0, 1));
    auto const reversed = boost::get<StillSequenceReversed>(changes[4]);
    EXPECT_EQ(std::make_pair(reversed.first, reversed.last), std::make_pair(0, 6));
    // The revert uses the same change type as a replacement, and its range is the restored list of
    // 5, not the 6 files it replaced.
    auto const reverted = boost::get<StillSequenceChanged>(changes[5]);
    EXPECT_EQ(std::make_pair(reverted.first, reverted.last), std::make_pair(0, 5));
}

TEST(StillSequenceCmdTest, ImageCheckLooksAtTheFirstFileOnly)
{
    pellix::test::TempDir dir;
    auto clip = openCmdSequence(dir, 3);
    pellix::test::writeStill(dir.path() + "/big_0.tif", CmdWidth * 2, CmdHeight, 0);
    QString const big = QString::fromStdString(dir.path() + "/big_0.tif");
    QString const missing = QString::fromStdString(dir.path() + "/gone_0.tif");
    CmdEvaluator const evaluator(clip.get());
    std::string message;
    EXPECT_TRUE(evaluator.checkImageIntegrity({}, message));
    // The oversized file passes in second place, because the size of the first file alone decides.
    EXPECT_TRUE(evaluator.checkImageIntegrity({cmdFiles(dir, {1})[0], StillSequenceFile(0, big)}, message));
    EXPECT_FALSE(evaluator.checkImageIntegrity({StillSequenceFile(0, big)}, message));
    EXPECT_EQ(message,
              "Warning: \"" + big.toStdString() + "\" differs in resolution from the still sequence.");
    EXPECT_FALSE(evaluator.checkImageIntegrity({StillSequenceFile(0, missing)}, message));
    EXPECT_EQ(message, "Warning: Failed to load image \"" + missing.toStdString() +
                           "\". The image may not exist on disk.");

    // A failed check throws with the lock released and nothing changed.
    EXPECT_THROW(clip->applyCmd(InsertCmd{0, {StillSequenceFile(0, big)}, true}), std::runtime_error);
    EXPECT_THROW(clip->applyCmd(ReplaceCmd{0, {StillSequenceFile(0, missing)}, true}), std::runtime_error);
    EXPECT_EQ(cmdOrder(*clip), cmdNames({0, 1, 2}));
    EXPECT_TRUE(clip->commandHistory().empty());
    // Asking for a name takes the lock, which shows it was released when the check threw.
    EXPECT_FALSE(clip->getFilenameForFrame(0).isEmpty());
}

TEST(StillSequenceCmdTest, ReplayStopsAtTheFirstFailedStepAndTheClipFollows)
{
    pellix::test::TempDir dir;
    auto clip = openCmdSequence(dir, 4);
    pellix::test::writeStill(dir.path() + "/big_0.tif", CmdWidth * 2, CmdHeight, 0);
    std::vector<StillSequenceCmd> const stored{
        InsertCmd{1, cmdFiles(dir, {3, 3}), false}, // 0 3 3 1 2 3
        DeleteCmd{4, 6},                            // 0 3 3 1
        MoveCmd{7, 2, 0},                           // refused: first > last
        ReverseCmd{0, 4},                           // never reached
    };
    // The return value counts the commands applied, so the refused one has index 2 in the list.
    // Those before it stay in effect.
    EXPECT_EQ(clip->replayCmds(stored), 2u);
    EXPECT_EQ(cmdOrder(*clip), cmdNames({0, 3, 3, 1}));
    EXPECT_EQ(clip->commandHistory().size(), 2u);
    EXPECT_EQ(clip->frame_count(), 4);
    EXPECT_EQ(clip->getOut(), 3);

    // Continues on 0 3 3 1. The delete leaves 3 3 1; the replacement fails the image check, which
    // throws in applyCmd but here ends the replay with a count of 1, and the last delete is not
    // reached.
    std::vector<StillSequenceCmd> const throwing{
        DeleteCmd{0, 1},
        ReplaceCmd{0, {StillSequenceFile(0, QString::fromStdString(dir.path() + "/big_0.tif"))}, true},
        DeleteCmd{0, 1}};
    EXPECT_EQ(clip->replayCmds(throwing), 1u);
    EXPECT_EQ(cmdOrder(*clip), cmdNames({3, 3, 1}));
    EXPECT_EQ(clip->frame_count(), 3);
    EXPECT_EQ(clip->getLastFrame(), 2);
}

TEST(StillSequenceCmdTest, PopulationOrdersByFrameIdentifier)
{
    StillSequenceFileMap map;
    std::int64_t out = 7;
    // The argument is the number as the opened file writes it. One digit picks a_7 over a_007, 9
    // comes before 10 by value, and /d/bad is left out as it has no number.
    FilenamePopulationVisitor({"/d/a_10.tif", "/d/a_9.tif", "/d/a_007.tif", "/d/a_7.tif", "/d/bad"}, &map,
                              &out)(std::string("1"));
    std::vector<std::string> paths;
    for (auto const& file : map.get<ByPos>())
        paths.push_back(file.fullPath.toStdString());
    // Of 007 and 7 the one written as the opened file writes its number stays.
    EXPECT_EQ(paths, (std::vector<std::string>{"/d/a_7.tif", "/d/a_9.tif", "/d/a_10.tif"}));
    EXPECT_EQ(out, 2);

    // Zero in any width is one value; leading zeros never make a number larger.
    map.clear();
    // The long name means 10 and follows 9, however many digits it has; of 000 and 0, the
    // one-digit form stays.
    FilenamePopulationVisitor({"/d/a_000.tif", "/d/a_0.tif", "/d/a_000000000000000000000000010.tif",
                               "/d/a_9.tif"},
                              &map, &out)(std::string("1"));
    paths.clear();
    for (auto const& file : map.get<ByPos>())
        paths.push_back(file.fullPath.toStdString());
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/d/a_0.tif", "/d/a_9.tif", "/d/a_000000000000000000000000010.tif"}));

    map.clear();
    // Time codes sort by time. Two files carry 01:00:00:01, and one of them stays, the a_ file.
    FilenamePopulationVisitor({"/d/a_01:00:00:02.tif", "/d/a_01:00:00:01.tif", "/d/b_01:00:00:01.tif"}, &map,
                              &out)(zarn::TimeCode());
    paths.clear();
    for (auto const& file : map.get<ByPos>())
        paths.push_back(file.fullPath.toStdString());
    EXPECT_EQ(paths, (std::vector<std::string>{"/d/a_01:00:00:01.tif", "/d/a_01:00:00:02.tif"}));

    map.clear();
    FilenamePopulationVisitor({}, &map, &out)(std::string("1"));
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(out, -1);

    out = 5;
    // Without a frame number two files cannot be put in order, so neither is taken and out keeps
    // its 5; a single file, below, is a sequence of one with out 0.
    FilenamePopulationVisitor({"/d/a.tif", "/d/b.tif"}, &map, &out)(zarn::NilVal());
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(out, 5);
    FilenamePopulationVisitor({"/d/a.tif"}, &map, &out)(zarn::NilVal());
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(out, 0);
}

TEST(StillSequenceCmdTest, FilesOfOneNumberGiveTheOpenedFilesWritingWhateverTheListingOrder)
{
    using Paths = std::vector<std::string>;
    struct Case
    {
        char const* name;
        Paths listed;
        // May be written differently from the listing: one row has "/d//s_0001a.tif" with a double
        // slash and must match "/d/s_0001a.tif".
        std::string opened;
        // Its type selects the visitor's overload through apply_visitor, a string for frame
        // numbers or a time code.
        zarn::FrameIdent ident;
        Paths taken;
        // Pairs of the file kept and the file dropped for having the same number, in sequence
        // order.
        std::vector<StillNumberClash> clashes;
    } const cases[] = {
        {"four digits opened",
         {"/d/s_001.tif", "/d/s_0001.tif", "/d/s_0002.tif", "/d/s_002.tif", "/d/s_3.tif"},
         "/d/s_0001.tif",
         std::string("0001"),
         {"/d/s_0001.tif", "/d/s_0002.tif", "/d/s_3.tif"},
         {{"/d/s_0001.tif", "/d/s_001.tif"}, {"/d/s_0002.tif", "/d/s_002.tif"}}},
        {"three digits opened",
         {"/d/s_0001.tif", "/d/s_001.tif", "/d/s_002.tif", "/d/s_0002.tif", "/d/s_3.tif"},
         "/d/s_002.tif",
         std::string("002"),
         {"/d/s_001.tif", "/d/s_002.tif", "/d/s_3.tif"},
         {{"/d/s_001.tif", "/d/s_0001.tif"}, {"/d/s_002.tif", "/d/s_0002.tif"}}},
        // Letters after the number are not compared: of one number and width the opened file stays.
        {"the opened file over one of its width",
         {"/d/s_0001.tif", "/d/s_0001a.tif"},
         "/d//s_0001a.tif",
         std::string("0001"),
         {"/d/s_0001a.tif"},
         {{"/d/s_0001a.tif", "/d/s_0001.tif"}}},
        {"neither of the opened width: the first by name",
         {"/d/s_05.tif", "/d/s_0001.tif", "/d/s_005.tif"},
         "/d/s_0001.tif",
         std::string("0001"),
         {"/d/s_0001.tif", "/d/s_005.tif"},
         {{"/d/s_005.tif", "/d/s_05.tif"}}},
        {"one time code written twice",
         {"/d/A_01-00-00-01.dpx", "/d/A_01:00:00:01.dpx", "/d/A_01:00:00:02.dpx"},
         "/d/A_01:00:00:01.dpx",
         zarn::TimeCode{1, 0, 0, 1},
         {"/d/A_01:00:00:01.dpx", "/d/A_01:00:00:02.dpx"},
         {{"/d/A_01:00:00:01.dpx", "/d/A_01-00-00-01.dpx"}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, since the row is const and the list is reversed for the second pass.
        Paths listed = c.listed;
        // Two listing orders: what the folder lists first never decides.
        for (int order = 0; order < 2; ++order) {
            StillSequenceFileMap map;
            std::int64_t out = 7;
            std::vector<StillNumberClash> clashes;
            boost::apply_visitor(FilenamePopulationVisitor(listed, &map, &out, c.opened, &clashes), c.ident);
            Paths taken;
            for (auto const& file : map.get<ByPos>())
                taken.push_back(file.fullPath.toStdString());
            EXPECT_EQ(taken, c.taken);
            EXPECT_EQ(out, std::int64_t(c.taken.size()) - 1);
            EXPECT_EQ(clashes, c.clashes);
            std::reverse(listed.begin(), listed.end());
        }
    }
}
