// The bin tree model on generated clips, bins and sequences: roots, lookups, counters, the transcode bin,
// flattening and the colour-version log.
#include "BinsTestSupport.h"

#include "audio/AudioTestSupport.h"
#include "clip/ClipStillStore.h"
#include "project/ProjectSettings.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/model/BinTreeModelCommands.h"

#include <QAbstractItemModelTester>
#include <QDir>

// Builds small clip trees in memory, installs them as a model's root and reads the outcome back in
// three ways: through model indexes, through the clip tree itself and through the text and length
// of the undo stack. Installing a root can append a transcode bin, so the expected rows and counts
// in these tests allow for it. The constructor's second argument decides whether the root has a
// row of its own, and with it which parent index the entries hang under. Most edits run as undo
// commands, and clipsAdded reports the clips that really went in.
class BinTreeModelTest : public BinsTest
{
protected:
    // A project root whose settings hold the counters.
    static boost::shared_ptr<TOVA::BinClip> projectRoot(int binCounter = 0)
    {
        // The counter holds the last number handed out, not the next one: starting from 2, the
        // first unnamed bin becomes "Bin 03". Settings are attached before the root reaches a
        // model, because without them the model has nowhere to keep a count.
        boost::shared_ptr<TOVA::BinClip> const root(new TOVA::BinClip(QStringLiteral("Project")));
        boost::shared_ptr<ZarnProject::ProjectSettings> const settings(new ZarnProject::ProjectSettings);
        settings->binCounter = binCounter;
        root->setProjectSettings(settings);
        return root;
    }
    // Reads names from the clip tree rather than from model rows, so a test can compare content
    // without going through indexes.
    QStringList rootNames(BinTreeModel& model) { return names(model.getLazyRoot()); }
};

TEST_F(BinTreeModelTest, ProjectModelShowsTheRootRowAndTheStillsModelItsEntries)
{
    BinTreeModel project(nullptr, true);
    // Attached before any root is set, so the tester also watches the change from empty model to
    // filled one. In Warning mode it logs a broken model rule instead of ending the test run.
    QAbstractItemModelTester tester(&project, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(project.rowCount(), 0);
    project.setRoot(projectRoot());
    EXPECT_EQ(project.rowCount(), 1);
    // The root's row must resolve both to the lazy wrapper and to the bin clip behind it;
    // getItemPtr and getBinItem are the two ways callers reach them.
    EXPECT_EQ(project.getItemPtr(project.getRootIndex()), project.getLazyRoot());
    EXPECT_EQ(project.getBinItem(project.getRootIndex()), project.getRoot());
    EXPECT_EQ(project.columnCount(), 167);
    EXPECT_EQ(project.headerData(0, Qt::Horizontal).toString(), "Name");

    boost::shared_ptr<TOVA::BinClip> const stillsRoot(new TOVA::BinClip(QStringLiteral("StillsBin")));
    LazyClipPtr const a = node("a");
    LazyClipPtr const b = node("b");
    stillsRoot->appendClips({a, b});
    // Stills have their source clip as parent, not the bin.
    LazyClipPtr const source = node("source");
    // Set after appendClips, so the source is the parent in force when the model receives the
    // root.
    a->setParent(source);
    b->setParent(source);
    BinTreeModel stills(nullptr, false);
    stills.setRoot(stillsRoot);
    // Row 0 is a still, not a bin: no transcode bin.
    ASSERT_EQ(stills.rowCount(), 2);
    EXPECT_EQ(stills.getItemPtr(stills.index(0, 0)), a);
    EXPECT_EQ(stills.getItemPtr(stills.index(1, 0)), b);
    // A top-level row must report no parent. Following the clip's own parent would lead to the
    // source, which has no place in this tree.
    EXPECT_FALSE(stills.parent(stills.index(1, 0)).isValid());
}

TEST_F(BinTreeModelTest, EveryRootInstallAddsATranscodeBin)
{
    BinTreeModel model(nullptr, true);
    LazyClipPtr const root = bin(QStringLiteral("Project"), {node("a")});
    // The returned index is that of the transcode bin just added, not that of the root.
    QModelIndex const first = model.setLazyRoot(root);
    EXPECT_EQ(model.getItemPtr(first)->getName(), "TranscodeBin");
    // Installing does not look for a transcode bin that is already there, so the same root now
    // holds two: a at 0, then one at 1 and one at 2.
    model.setLazyRoot(root);
    EXPECT_EQ(rootNames(model), QStringList({"a", "TranscodeBin", "TranscodeBin"}));
    EXPECT_TRUE(root->toBinClip()->getContentAt(2)->isTranscodeBinClip());

    // Without the root row and with an empty root, the transcode bin goes into the root itself.
    BinTreeModel stills(nullptr, false);
    // Differs from the stills root with entries, which gained nothing: there row 0 exists and is
    // no bin, here there is no row 0 at all.
    stills.setRoot(boost::shared_ptr<TOVA::BinClip>(new TOVA::BinClip(QStringLiteral("StillsBin"))));
    ASSERT_EQ(stills.getRoot()->getContentCount(), 1);
    EXPECT_TRUE(stills.getRoot()->getContentAt(0)->isTranscodeBinClip());
}

TEST_F(BinTreeModelTest, CountersNameNewBinsAndSequences)
{
    BinTreeModel model(nullptr, true);
    model.setRoot(projectRoot(2));
    QModelIndex const root = model.getRootIndex();
    QModelIndex const made = model.addEmptyBin(QString(), root);
    // Numbers are padded to two digits, so 2 + 1 gives "03", while 99 + 1 further down simply
    // grows to "100".
    EXPECT_EQ(model.getItemPtr(made)->getName(), "Bin 03");
    EXPECT_EQ(stack().undoText(), "New Bin");
    // Undo takes the bin away but leaves the counter at 3, so a number once given out is not used
    // for a second bin.
    stack().undo();
    EXPECT_EQ(model.getRoot()->getProjectSettings()->binCounter, 3) << "undo keeps the counter";
    model.getRoot()->getProjectSettings()->binCounter = 99;
    EXPECT_EQ(model.getItemPtr(model.addEmptyBin(QString(), root))->getName(), "Bin 100");
    // Asking for the number already uses it up: the counter goes from 100 to 101 with no bin made.
    EXPECT_EQ(model.getNextBinNumber(), 101);
    // A bin given a name takes no number, which is why the counter still reads 101 on the next
    // line.
    EXPECT_EQ(model.getItemPtr(model.addEmptyBin(QStringLiteral("Dailies"), root))->getName(), "Dailies");
    EXPECT_EQ(model.getRoot()->getProjectSettings()->binCounter, 101);

    // Sequences count separately from bins: this one is 01 although the bins have reached 101. The
    // last argument turns undo off.
    QModelIndex const sequence = model.addEmptySequence(QString(), root, false);
    ASSERT_TRUE(model.getSequenceItem(sequence));
    EXPECT_EQ(model.getItemPtr(sequence)->getName(), "Sequence 01");
    EXPECT_EQ(stack().undoText(), "New Bin") << "a sequence made without undo stays off the stack";

    // No project settings: number 1, nothing stored.
    BinTreeModel bare(nullptr, true);
    bare.setRoot(boost::shared_ptr<TOVA::BinClip>(new TOVA::BinClip(QStringLiteral("Bare"))));
    // Asked twice because a stored count would make the second answer 2.
    EXPECT_EQ(bare.getNextBinNumber(), 1);
    EXPECT_EQ(bare.getNextBinNumber(), 1);
    // A parent that is no bin: nothing made.
    EXPECT_FALSE(model.addEmptyBin(QString(), sequence).isValid());
    // The sequence index is valid but is not a bin, so it cannot take entries. Callers must check
    // the returned index before using it.
    EXPECT_FALSE(model.addEmptySequence(QString(), sequence, true).isValid());
}

TEST_F(BinTreeModelTest, AddClipsPreprocessesAndAnnouncesOnlyWhatWasAdded)
{
    BinTreeModel model(nullptr, true);
    model.setRoot(projectRoot());
    QModelIndex const root = model.getRootIndex();
    // Holds one list per signal, so the number of announcements and the clips in each can be
    // checked apart.
    QList<LazyClipList> announced;
    model.clipsAdded.connect([&](LazyClipList const& clips) { announced << clips; });

    LazyClipPtr const project(new TOVA::LazyClip(QStringLiteral("/work/Other.plx"), 0));
    // Neither the project file nor the null pointer survives preprocessing. With nothing left, no
    // empty command lands on the stack and no signal is sent.
    model.addClips({project, LazyClipPtr()}, root);
    EXPECT_EQ(stack().count(), 0);
    EXPECT_TRUE(announced.isEmpty());

    // A folder clip brings the clips found in its folder, not itself.
    QDir folder(QString::fromStdString(m_dir.path()));
    folder.mkpath("drop");
    // Each pass writes a clip with its own number, 51 and then 52, so the folder ends up with two
    // separate clips.
    for (int i = 1; i <= 2; ++i) {
        k7q::ClipSpec format = pellix::test::tinySpec();
        format.width = 64;
        format.height = 32;
        format.clip = 50 + unsigned(i);
        pellix::test::makeK7QClip(m_dir.path() + "/drop", format, 1);
    }
    // The folder on disk is "drop"; the ".folder" ending is added to the path only, and the check
    // after it confirms that such a path makes a folder clip.
    LazyClipPtr const dropped(new TOVA::LazyClip(folder.filePath("drop") + ".folder", 0));
    ASSERT_TRUE(dropped->isFolderClip());
    model.addClips({dropped}, root);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first().size(), 2);
    // The text counts the clips found, 2, not the single folder clip passed in.
    EXPECT_EQ(stack().undoText(), "Add 2 Clips");
    EXPECT_EQ(model.getRoot()->getContentCount(), 3) << "two clips after the transcode bin";
    for (LazyClipPtr const& clip : announced.first())
        EXPECT_TRUE(clip->getPath().endsWith(".K7Q", Qt::CaseInsensitive)) << clip->getPath().toStdString();

    // With no stack to run on, the command is dropped and nothing is announced.
    binsApplication()->getUndoGroup()->setActiveStack(nullptr);
    model.addClips({node("x")}, root);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(model.getRoot()->getContentCount(), 3);
    // Making a filled bin depends on the active stack in the same way: neither the bin nor its
    // clip arrives, and the count of announcements stays at 1 from the folder.
    model.addFilledBin(QStringLiteral("Fill"), QStringLiteral("B"), {node("y")}, root);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(model.getRoot()->getContentCount(), 3);
}

TEST_F(BinTreeModelTest, StillsGroupUnderOneParentCommand)
{
    BinTreeModel model(nullptr, false);
    // The root starts empty, so a transcode bin takes row 0 and the stills follow from row 1.
    model.setRoot(boost::shared_ptr<TOVA::BinClip>(new TOVA::BinClip(QStringLiteral("StillsBin"))));
    boost::shared_ptr<TOVA::Clip> const source = rawClip(8);
    boost::shared_ptr<TOVA::Clip> const other = rawClip(8);
    LazyClipPtr const first = source->getStillStore()->createStill(source, 1);
    LazyClipPtr const second = source->getStillStore()->createStill(source, 5);
    QMap<boost::shared_ptr<TOVA::Clip>, LazyClipList> stills;
    stills[source] = {first, second};
    // A source whose only still is null must add nothing: no child command, no share in the count
    // of 2 and no announcement.
    stills[other] = {LazyClipPtr()};
    int announced = 0;
    // Sums the sizes, so the total is 2 whether the stills are announced together or one at a
    // time.
    model.clipsAdded.connect([&](LazyClipList const& clips) { announced += clips.size(); });
    model.addStillClips(stills);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().undoText(), "Add 2 Still Clips");
    // There is one child for the one source with real stills, under a single parent, so one undo
    // takes back the whole batch.
    EXPECT_EQ(stack().command(0)->childCount(), 1);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(model.getRoot()->indexOfClip(first), 1);
    EXPECT_TRUE(source->getStillStore()->containsStill(second));

    // A still is held in two places, the bin and its source's still store. Undo has to clear both,
    // and redo has to fill both again.
    stack().undo();
    EXPECT_EQ(model.getRoot()->indexOfClip(first), -1);
    EXPECT_FALSE(source->getStillStore()->containsStill(first));
    stack().redo();
    EXPECT_EQ(model.getRoot()->getContentCount(), 3);
    EXPECT_EQ(model.getRoot()->indexOfClip(second), 2) << "back at the end";
    EXPECT_TRUE(source->getStillStore()->containsStill(first));

    QMap<QModelIndex, boost::shared_ptr<TOVA::Clip>> removal;
    // Row 1 is the first still, because row 0 is the transcode bin. The map pairs the row to
    // remove with the clip whose store must let go of the still.
    removal[model.index(1, 0)] = source;
    model.removeStillClips(removal);
    EXPECT_EQ(stack().undoText(), "Remove 1 Still Clip");
    EXPECT_EQ(model.getRoot()->indexOfClip(first), -1);
    EXPECT_FALSE(source->getStillStore()->containsStill(first));
    stack().undo();
    // Undoing a removal appends instead of restoring the old row. Before it the bin held transcode
    // bin, first, second; removal moved second up to 1, so first returns at 2.
    EXPECT_EQ(model.getRoot()->indexOfClip(first), 2);
    EXPECT_TRUE(source->getStillStore()->containsStill(first));
}

TEST_F(BinTreeModelTest, FilledBinsLookupsAndFlattening)
{
    BinTreeModel model(nullptr, true);
    model.setRoot(projectRoot());
    QModelIndex const root = model.getRootIndex();
    // The first text names the undo step, the second names the bin.
    QModelIndex const filled =
        model.addFilledBin(QStringLiteral("New Bin With Clips"), QStringLiteral("Day 1"), {node("a"), node("b")}, root);
    ASSERT_TRUE(filled.isValid());
    EXPECT_EQ(filled.row(), model.rowCount(root) - 1);
    EXPECT_EQ(model.getItemPtr(filled)->getName(), "Day 1");
    EXPECT_EQ(stack().undoText(), "New Bin With Clips");

    // A bin with a sub-bin, a sequence of three clips, a transcode bin and one clip.
    LazyClipPtr const sub = bin(QStringLiteral("Sub"), {node("s1"), node("s2")});
    TIMELINE::TimeLine_Core::ClipList three;
    for (int i = 0; i < 3; ++i)
        three << rawClip(2);
    boost::shared_ptr<TIMELINE::TimeLine_Core> const timeline(new TIMELINE::TimeLine_Core(three, false));
    // The timeline is wrapped as a sequence clip and then as a lazy clip, since bins hold lazy
    // clips.
    LazyClipPtr const sequence(new TOVA::LazyClip(ClipFactory::sequenceClip(timeline), 0));
    LazyClipPtr const transcodes(new TOVA::LazyClip(ClipFactory::transcodeBinClip(QStringLiteral("T")), 0));
    // Named so that its absence from the flattened list, and its presence when transcode bins are
    // not skipped, can be told from the clip counts.
    transcodes->toBinClip()->appendClip(node("hidden"));
    LazyClipPtr const single = node("single");
    LazyClipPtr const outer = bin(QStringLiteral("Outer"), {sub, sequence, transcodes, single});
    model.addClips({outer}, root);
    QModelIndex const outerIndex = model.index(model.rowCount(root) - 1, 0, root);
    // Walks depth first in content order: two clips from Sub, three from the sequence, none from
    // the transcode bin, then single, which makes 6.
    LazyClipList const flat = model.getClips(outerIndex, true);
    ASSERT_EQ(flat.size(), 6);
    EXPECT_EQ(flat[0]->getName(), "s1");
    EXPECT_EQ(flat[1]->getName(), "s2");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(flat[2 + i]->getClip(), three[i]) << "a new lazy clip over each sequence clip";
    // A clip lying directly in a bin comes back as the same object, unlike the sequence's clips.
    EXPECT_EQ(flat[5], single);
    // With the skip turned off, "hidden" joins the six.
    EXPECT_EQ(model.getClips(outerIndex, false).size(), 7) << "the transcode bin's clip when not skipped";
    // The bin's own clips, in sub-bins too, without those its sequences use.
    LazyClipList const own = model.getClips(outerIndex, true, false);
    // The sequence is not listed as an entry itself either: s1, s2 and single are all that is
    // left.
    ASSERT_EQ(own.size(), 3);
    EXPECT_EQ(own[0]->getName(), "s1");
    EXPECT_EQ(own[2], single);

    // Ids at any depth, in column 0.
    QString const id = sub->toBinClip()->getContentAt(1)->getId();
    // The clip sits three levels below the root row, in Outer and then Sub, so a search of direct
    // entries alone would miss it.
    QModelIndex const found = model.getIndexById(id);
    ASSERT_TRUE(found.isValid());
    EXPECT_EQ(found.column(), 0);
    EXPECT_EQ(model.getItemPtr(found)->getName(), "s2");
    EXPECT_EQ(model.getClipById(id)->getName(), "s2");
    EXPECT_EQ(model.getSequenceClipById(sequence->getId()), sequence->toSequenceClip());
    EXPECT_FALSE(model.getIndexById(QStringLiteral("no-such-id")).isValid());
    // Parent and index agree at every depth.
    EXPECT_EQ(model.parent(found), model.index(0, 0, outerIndex));
    EXPECT_EQ(model.parent(model.index(0, 0, outerIndex)), outerIndex);
}

TEST_F(BinTreeModelTest, ColourVersionLogsChangesOnly)
{
    pellix::test::LogCatcher log;
    // Opens the level wide, because the counts below depend on these messages being written.
    Logger::Instance().setLogLevel(0xffff);
    BinTreeModel model(nullptr, true);
    model.setColorVersion(3);
    EXPECT_EQ(log.count("QLM2 color version settings"), 1);
    model.setColorVersion(0);
    EXPECT_EQ(model.getColorVersion(), 0);
    EXPECT_EQ(log.count("INVALID:: Clips moved to the bin"), 1);
    // Same value as before, so no second message: the count stays at 1.
    model.setColorVersion(0);
    EXPECT_EQ(log.count("INVALID::"), 1);
    // An unknown version is logged but still stored, as the getter shows.
    model.setColorVersion(7);
    EXPECT_EQ(log.count("Undefined color version 7."), 1);
    EXPECT_EQ(model.getColorVersion(), 7);
}

TEST_F(BinTreeModelTest, InternalOperationsDoOnlyWhatTheySay)
{
    BinTreeModel model(nullptr, true);
    LazyClipPtr const a = node("a");
    LazyClipPtr const root = bin(QStringLiteral("Project"), {a});
    model.setLazyRoot(root);
    EXPECT_FALSE(model.internalMoveRows(root->toBinClip(), 0, nullptr, root, 0, a));
    // The refused move must also leave the order alone; the return value by itself would not show
    // that.
    EXPECT_EQ(rootNames(model), QStringList({"a", "TranscodeBin"}));
    EXPECT_EQ(model.internalDataName(model.index(0, 12, model.getRootIndex())), "Resolution");
    // An invalid index gets a fixed fallback name instead of a column's name.
    EXPECT_EQ(model.internalDataName(QModelIndex()), "Data");

    model.setRestrictedColumnsList(true);
    // The switch changes the number of columns the model reports, and it has to work in both
    // directions.
    EXPECT_EQ(model.columnCount(), 98);
    model.setRestrictedColumnsList(false);
    EXPECT_EQ(model.columnCount(), 167);

    // The expanded flag of a bin follows the view.
    QModelIndex const rootIndex = model.getRootIndex();
    QList<QModelIndex> expanded;
    QObject::connect(&model, &BinTreeModel::expandRequested, [&](QModelIndex const& at) { expanded << at; });
    // Stores the flag on the bin. requestExpandNodes then emits one request for the root and none
    // for the transcode bin, which was not expanded.
    model.onExpanded(rootIndex);
    model.requestExpandNodes(rootIndex);
    EXPECT_EQ(expanded, QList<QModelIndex>({rootIndex}));
    model.onCollapsed(rootIndex);
    // Emptied first, so that the check sees only what the second request emits.
    expanded.clear();
    model.requestExpandNodes(rootIndex);
    EXPECT_TRUE(expanded.isEmpty());
}
