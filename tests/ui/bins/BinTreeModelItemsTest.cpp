// The bin tree model's item face: roles, flags, headers, edits through undo commands, drag data and drops
// of clips, files, folders and looks.
#include "BinsTestSupport.h"

#include "audio/AudioTestSupport.h"
#include "clip/ClipLabel.h"
#include "clip/ClipMimeData.h"
#include "core/LookMimeData.h"
#include "look/ClipLookPreset.h"
#include "support/ModalScript.h"
#include "timeline/SequenceClip.h"
#include "ui/bins/model/BinMetadataCommands.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <utility>
#include <vector>

// Drives a bin tree model through Qt's item model calls and checks the answers against a small
// fixed tree that is rebuilt for each test. Edits and drops are judged by three traces: the tree's
// contents, the number of steps on the undo stack, and the signals the model sends. Where clips
// load on the model's thread pool, a test first runs the event loop until the expected
// announcements arrive, then drains the pool and handles pending events, so that a surplus
// announcement is counted too. Refused drops are also checked by the message they log.
bool acceptAnyLook(boost::shared_ptr<ClipLookPreset> const&)
{
    // The answer goes back through the signal to the model, which takes it as the drop having
    // found a receiver.
    return true;
}

// The fixture's tree, by row: Project holds A (0) and loose (1); A holds Sub (0), a0 (1) and a1
// (2); Sub holds s0. The row numbers written into the tests depend on this order, so a node put in
// anywhere but at the end of its bin shifts them.
class BinTreeModelItemsTest : public BinsTest
{
protected:
    void SetUp() override
    {
        // The base comes first: the nodes, the temporary folder and the undo stack used below come
        // from it.
        BinsTest::SetUp();
        m_model = std::make_unique<BinTreeModel>(nullptr, true);
        // Built from the inside out, since a bin is given its children when it is made.
        m_sub = bin(QStringLiteral("Sub"), {node("s0")});
        m_a = bin(QStringLiteral("A"), {m_sub, node("a0"), node("a1")});
        m_root = bin(QStringLiteral("Project"), {m_a, node("loose")});
        m_model->setLazyRoot(m_root);
    }
    QModelIndex rootIndex() const { return m_model->getRootIndex(); }
    QModelIndex aIndex() const { return m_model->index(0, 0, rootIndex()); }
    QModelIndex subIndex() const { return m_model->index(0, 0, aIndex()); }
    // Columns are looked up by name, so a test does not depend on where a column stands; column 0
    // holds the name.
    int col(QString const& name) const { return m_model->columnIndexByName(name); }
    // A node over the raw clip's file and one over a missing file, neither loaded, as rows 3 and 4 of A.
    std::pair<LazyClipPtr, LazyClipPtr> addNotLoaded(boost::shared_ptr<TOVA::Clip> const& raw)
    {
        // Takes just the path of the raw clip, so the new node shares the file but not the clip
        // object already made for it.
        LazyClipPtr const lazy(new TOVA::LazyClip(raw->path(), 0));
        LazyClipPtr const broken = node("missing");
        // A has three children in the fixture, so the two land behind them as rows 3 and 4.
        // Calling this on a tree that has already grown would make the rows named above wrong.
        m_model->addClips({lazy, broken}, aIndex());
        return {lazy, broken};
    }

    std::unique_ptr<BinTreeModel> m_model;
    LazyClipPtr m_sub;
    LazyClipPtr m_a;
    LazyClipPtr m_root;
};

TEST_F(BinTreeModelItemsTest, RootRowShowsUnsavedChangesInColumnZeroOnly)
{
    EXPECT_EQ(m_model->data(rootIndex()).toString(), "Project");
    // Marks the project as changed without an edit, so the star is tested apart from the undo
    // stack.
    m_model->setClean(false);
    EXPECT_EQ(m_model->data(rootIndex()).toString(), "Project *");
    // An index made without a parent lies in the root row, so this is another column of the same
    // row that now shows the star.
    EXPECT_FALSE(m_model->data(m_model->index(0, col("Filename"))).toString().endsWith(QLatin1Char('*')));
    // The star belongs to the root row; a bin below it keeps its plain name.
    EXPECT_EQ(m_model->data(aIndex()).toString(), "A");
    // Roles outside the table and invalid indexes give nothing.
    for (int role : {int(Qt::StatusTipRole), int(Qt::WhatsThisRole), int(Qt::TextAlignmentRole),
                     int(Qt::ForegroundRole), Qt::UserRole + 5, Qt::UserRole + 8})
        EXPECT_FALSE(m_model->data(aIndex(), role).isValid()) << role;
    EXPECT_FALSE(m_model->data(QModelIndex()).isValid());
}

TEST_F(BinTreeModelItemsTest, CellsLoadClipsOnlyForColumnsThatNeedThem)
{
    boost::shared_ptr<TOVA::Clip> const raw = rawClip();
    auto const [lazy, broken] = addNotLoaded(raw);
    QModelIndex const at = m_model->index(3, 0, aIndex());
    QModelIndex const bad = m_model->index(4, 0, aIndex());
    ASSERT_EQ(m_model->getItemPtr(at), lazy);
    // The rest of the test means something only if nothing has loaded the clip so far, the adding
    // of it included.
    ASSERT_FALSE(lazy->isClipLoaded());

    // Unloaded: italic name, and the check box of a column that needs the clip stays empty without loading.
    EXPECT_TRUE(m_model->data(at, Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(m_model->data(at.sibling(at.row(), col("Circle")), Qt::CheckStateRole).isValid());
    EXPECT_FALSE(lazy->isClipLoaded());
    // The italics mark the name cell alone; column 1 of the same unloaded row has no font of its
    // own.
    EXPECT_FALSE(m_model->data(at.sibling(at.row(), 1), Qt::FontRole).isValid());

    // A display cell of such a column loads it.
    EXPECT_FALSE(m_model->data(at.sibling(at.row(), col("Camera"))).isNull());
    // Nothing waits between the display call and this check, so the load took place inside that
    // call.
    EXPECT_TRUE(lazy->isClipLoaded());
    // No font at all now, rather than an upright one: the view falls back to its default.
    EXPECT_FALSE(m_model->data(at, Qt::FontRole).isValid());
    // The same question gave an invalid value before the load. Unchecked is a real answer, which
    // makes the view draw a box.
    EXPECT_EQ(m_model->data(at.sibling(at.row(), col("Circle")), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(m_model->data(at, Qt::UserRole + 3).toInt(), raw->getRating());
    EXPECT_EQ(m_model->data(at, Qt::BackgroundRole).value<QColor>(), lazy->getClip()->getLabel()->getAsColor());
    EXPECT_FALSE(m_model->data(at, Qt::ToolTipRole).toString().isEmpty());
    EXPECT_FALSE(m_model->data(at, Qt::UserRole + 2).isValid());

    // A clip that does not load shows an empty cell.
    EXPECT_TRUE(m_model->data(bad.sibling(bad.row(), col("Camera"))).toString().isEmpty());
}

// Asked for the tooltip of a clip not loaded, the model loads it on its own threads and announces the text
// once: the clip's metadata, or its error text when it did not load.
TEST_F(BinTreeModelItemsTest, TooltipsOfClipsNotLoadedAreMadeOffTheAskingThreadAndAnnounced)
{
    auto const [lazy, broken] = addNotLoaded(rawClip());
    // Column 2 on purpose, while the other index uses column 0: the announcement must name the
    // very cell that was asked, which is compared further down.
    QModelIndex const at = m_model->index(3, 2, aIndex());
    QModelIndex const bad = m_model->index(4, 0, aIndex());
    ASSERT_EQ(m_model->getItemPtr(at), lazy);
    // Atomic because the slots that count run on whichever thread finishes a load.
    std::atomic<int> askersLoads{0};
    for (LazyClipPtr const& item : {lazy, broken}) {
        // The signal calls its slots on the thread that sends it, so the current thread here is
        // the loading one. A load on the application's thread would stall the interface and is
        // counted as a failure.
        item->loaded.connect([&askersLoads] {
            if (QThread::currentThread() == qApp->thread())
                ++askersLoads;
        });
    }
    // What a view reads when told, as the bin's views do.
    std::vector<std::pair<QModelIndex, QString>> told;
    // Connected without a receiver object, so the slot runs on the sending thread. The vector has
    // no lock, so the test relies on the model announcing from the test's own thread. Reading the
    // text inside the slot proves it is ready when announced, not some time later.
    QObject::connect(m_model.get(), &QAbstractItemModel::dataChanged,
                     [&told](QModelIndex const& first, QModelIndex const& last, QVector<int> const& roles) {
                         EXPECT_EQ(first, last);
                         EXPECT_EQ(roles, QVector<int>{Qt::ToolTipRole});
                         told.emplace_back(first, first.data(Qt::ToolTipRole).toString());
                     });

    // Asked twice before it is there: one load, no text yet.
    EXPECT_FALSE(m_model->data(at, Qt::ToolTipRole).isValid());
    // A second question while the first load is under way must not lead to a second announcement;
    // the exact count of two below would become three.
    EXPECT_FALSE(m_model->data(at, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(m_model->data(bad, Qt::ToolTipRole).isValid());
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 2; }, 60000));
    // The wait above ends at two announcements. Draining the pool and then handling events lets a
    // late third one arrive before the count is checked.
    m_model->backgroundPool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(askersLoads.load(), 0);
    ASSERT_EQ(told.size(), 2u);
    // The two loads may finish in either order, so the announcements are put in row order: the
    // good clip at row 3, then the missing one at row 4.
    std::sort(told.begin(), told.end(), [](auto const& a, auto const& b) { return a.first.row() < b.first.row(); });
    EXPECT_EQ(told[0].first, at);
    EXPECT_EQ(told[0].second, BrowserClipThumbnailHandler::getMetadataText(lazy->getClip()));
    // The text is kept with the item, so a later question can be answered without making it again.
    EXPECT_EQ(lazy->shownFacts().toolTip, told[0].second);
    EXPECT_EQ(told[1].first, bad);
    // A failed load still leaves a clip object behind, one that is not loaded; the error text is
    // made from it.
    boost::shared_ptr<TOVA::Clip> const failed = broken->getClip();
    ASSERT_TRUE(failed);
    ASSERT_FALSE(failed->is_loaded());
    EXPECT_EQ(told[1].second, BrowserClipThumbnailHandler::getErrorText(failed));
}

// Loads on the model's threads that find no memory, for the label a row paints or the tooltip a hover asks,
// are said once for a page of rows and leave no load running: asked again, each loads.
TEST_F(BinTreeModelItemsTest, LoadsThatFindNoMemoryAreSaidOnceAndAskedAgain)
{
    // One way into a background load: the role that starts it and the test for its result. Both
    // ways must recover from a failure alike.
    struct Road
    {
        char const* what;
        int role;
        // Whether the item shows what the load was for.
        std::function<bool(LazyClipPtr const&)> shows;
    };
    Road const roads[] = {
        {"the label a row paints", Qt::BackgroundRole,
         [](LazyClipPtr const& item) { return item->shownFacts().known; }},
        {"the tooltip a hover asks", Qt::ToolTipRole,
         [](LazyClipPtr const& item) { return !item->shownFacts().toolTip.isEmpty(); }},
    };
    // Each pass adds two fresh clips, because those of the pass before are loaded by its end and
    // would start no load.
    for (Road const& road : roads) {
        SCOPED_TRACE(road.what);
        LazyClipPtr const first(new TOVA::LazyClip(rawClip()->path(), 0));
        LazyClipPtr const second(new TOVA::LazyClip(rawClip()->path(), 0));
        m_model->addClips({first, second}, aIndex());
        // Counted from the end, as the bin grows with each pass. First pass: 3 + 2 = 5 rows, so
        // the new ones begin at row 3. Second pass: 7 rows, so they begin at row 5.
        int const row = m_model->rowCount(aIndex()) - 2;
        QModelIndex const at[] = {m_model->index(row, 0, aIndex()), m_model->index(row + 1, 0, aIndex())};
        ASSERT_EQ(m_model->getItemPtr(at[1]), second);
        // The factory's clip finds no memory while it is made, as its allocations would.
        std::atomic<bool> failing{true};
        // The signal belongs to the factory and not to this test's model, hence the check of the
        // path. The scoped connection cuts the slot off at the end of the pass, before the clips
        // and the flag it refers to are gone.
        boost::signals2::scoped_connection const noMemory =
            ClipFactory::clipLoaded.connect([&](ClipFactory::ClipPtr const& clip) {
                if (failing && clip &&
                    (clip->path() == first->getPath() || clip->path() == second->getPath()))
                    throw std::bad_alloc();
            });
        {
            pellix::test::ModalScript script;
            script.answer(QStringLiteral("Not Enough Memory"), QStringLiteral("OK"));
            for (QModelIndex const& index : at)
                m_model->data(index, road.role);
            // Blocks the test's thread until both loads have failed, so both failures are in
            // before the event loop runs and they can share one message.
            m_model->backgroundPool()->waitForDone();
            ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
            EXPECT_EQ(
                script.seen().front().text,
                QStringLiteral("Not enough memory to read the clips of the bin.\nNothing was changed."));
            // Gives a second message the chance to appear while the script still watches; the
            // count after it must stay at one.
            QCoreApplication::processEvents();
            EXPECT_EQ(script.seen().size(), 1u);
        }
        // A failure must leave each item as it was, with nothing half filled in that a later
        // question would take for a result.
        for (LazyClipPtr const& item : {first, second}) {
            EXPECT_FALSE(item->isClipLoaded());
            EXPECT_FALSE(road.shows(item));
        }
        // From here the same questions must start new loads. An item still marked as loading after
        // its failure would make the wait below run out.
        failing = false;
        for (QModelIndex const& index : at)
            m_model->data(index, road.role);
        EXPECT_TRUE(QTest::qWaitFor([&] { return road.shows(first) && road.shows(second); }, 60000));
        // The pool has to be idle before the pass ends, since the connected slot refers to
        // variables of this pass.
        m_model->backgroundPool()->waitForDone();
        QCoreApplication::processEvents();
    }
}

TEST_F(BinTreeModelItemsTest, DecorationMakesOneHandlerPerItemAndBinsGetASelectedPixmap)
{
    // Icons belong to column 0; the cell beside it in the same row has none.
    EXPECT_FALSE(m_model->data(aIndex().sibling(0, 1), Qt::DecorationRole).isValid());
    // The handler-backed roles answer nothing before the first paint.
    EXPECT_FALSE(m_model->data(aIndex(), Qt::UserRole + 9).isValid());
    QIcon const binIcon = m_model->data(aIndex(), Qt::DecorationRole).value<QIcon>();
    QIcon const again = m_model->data(aIndex(), Qt::DecorationRole).value<QIcon>();
    EXPECT_FALSE(binIcon.isNull());
    EXPECT_FALSE(again.isNull());
    // The same role was empty before the icon was asked for: the decoration call is what creates
    // the handler.
    EXPECT_TRUE(m_model->data(aIndex(), Qt::UserRole + 9).isValid());
    QModelIndex const clipAt = m_model->index(1, 0, aIndex());
    QIcon const clipIcon = m_model->data(clipAt, Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(clipIcon.isNull());
    // A bin brings its own pixmap for the selected state. A clip has none, so Qt derives that look
    // itself, but it does bring one for the active state.
    EXPECT_FALSE(binIcon.availableSizes(QIcon::Selected).isEmpty());
    EXPECT_TRUE(clipIcon.availableSizes(QIcon::Selected).isEmpty());
    EXPECT_FALSE(clipIcon.availableSizes(QIcon::Active).isEmpty());
}

TEST_F(BinTreeModelItemsTest, FlagsAndHeaders)
{
    // The invalid index stands for the empty area of a view, which takes drops but can be neither
    // selected nor dragged.
    EXPECT_EQ(int(m_model->flags(QModelIndex())), int(Qt::ItemIsDropEnabled));
    // 41 = 32 + 8 + 1, in Qt's flags enabled, drop enabled and selectable. Editable (2) and drag
    // enabled (4) are missing, so the root row can be neither renamed in place nor dragged away.
    EXPECT_EQ(int(m_model->flags(rootIndex())), 41);
    EXPECT_TRUE(m_model->flags(aIndex()) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(m_model->flags(aIndex()) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(m_model->flags(m_model->index(1, 0, aIndex())) & Qt::ItemIsDropEnabled);
    // 7 = 1 + 2 + 4: copy, move and link.
    EXPECT_EQ(int(m_model->supportedDropActions()), 7);
    EXPECT_EQ(m_model->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_FALSE(m_model->headerData(-1, Qt::Horizontal).isValid());
    EXPECT_FALSE(m_model->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(m_model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // The order counts here: the first type is the one checked by name, the rest just by their
    // number.
    EXPECT_EQ(m_model->mimeTypes().first(), "application/tova/browser/cliplist");
    EXPECT_EQ(m_model->mimeTypes().size(), 5);
}

TEST_F(BinTreeModelItemsTest, EditsAreUndoableAndFailWithoutAnApplicationToRunThem)
{
    QModelIndex const at = m_model->index(1, 0, aIndex());
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(m_model->setData(at, QStringLiteral("renamed")));
    EXPECT_EQ(m_model->data(at).toString(), "renamed");
    EXPECT_EQ(stack().undoText(), "Set Name");
    // One edit sends one change signal, and so does its undo, which brings the total to two. A
    // second signal for the same step would make views repaint twice.
    EXPECT_EQ(changed.count(), 1);
    stack().undo();
    EXPECT_EQ(m_model->data(at).toString(), "a0");
    EXPECT_EQ(changed.count(), 2);
    // Refused before any command is made; there is no cell to change.
    EXPECT_FALSE(m_model->setData(QModelIndex(), QStringLiteral("x")));
}

// Each clip of a multi-clip edit stays its own undo step; quick edits of one cell still merge.
TEST_F(BinTreeModelItemsTest, MetadataCommandsMergeOnlyForTheSameCell)
{
    QModelIndex const a0 = m_model->index(1, 0, aIndex());
    QModelIndex const a1 = m_model->index(2, 0, aIndex());
    ASSERT_TRUE(m_model->setData(a0, QStringLiteral("x")));
    ASSERT_TRUE(m_model->setData(a1, QStringLiteral("x")));
    // Three edits, two steps: x on a0, then x on a1, into which y on a1 merges because it is the
    // same cell. That a0 and a1 were given the same text does not join them.
    ASSERT_TRUE(m_model->setData(a1, QStringLiteral("y")));
    EXPECT_EQ(stack().count(), 2);
    stack().undo();
    // The merged step goes back to the name before its first edit, a1, and not to x in between; a0
    // keeps its own edit until the next undo.
    EXPECT_EQ(m_model->data(a1).toString(), "a1");
    EXPECT_EQ(m_model->data(a0).toString(), "x");
    stack().undo();
    EXPECT_EQ(m_model->data(a0).toString(), "a0");
}

TEST_F(BinTreeModelItemsTest, DragDataListsEachItemOnceWithEveryIndex)
{
    QModelIndexList indexes;
    // Goes through the cells column by column, as a selection of whole rows may arrive: 3 columns
    // by 2 rows give 6 indexes but just 2 items.
    for (int column : {0, 1, 2})
        for (int row : {1, 2})
            indexes << m_model->index(row, column, aIndex());
    std::unique_ptr<QMimeData> const data(m_model->mimeData(indexes));
    auto const* clips = qobject_cast<ClipMimeData const*>(data.get());
    ASSERT_TRUE(clips);
    EXPECT_TRUE(clips->hasFormat("application/tova/bin/cliplist"));
    // The format is there to be recognised, but its bytes are empty. The clips themselves travel
    // as members of the mime object, so a receiver has to cast to it, as this test does.
    EXPECT_TRUE(clips->data("application/tova/bin/cliplist").isEmpty());
    ASSERT_EQ(clips->getClips().size(), 2);
    EXPECT_EQ(clips->getClips()[0]->getName(), "a0");
    EXPECT_EQ(clips->getIndexes().size(), 6);
    // With nothing to drag there is no mime object at all, so a caller has to check for null.
    EXPECT_EQ(m_model->mimeData({}), nullptr);
}

TEST_F(BinTreeModelItemsTest, MovesInsideTheModelLeaveOutWhatCannotMove)
{
    pellix::test::LogCatcher log;
    // A bin onto its own sub-bin, and a clip onto the bin it lies in: nothing moves, no command.
    std::unique_ptr<QMimeData> const self(m_model->mimeData({aIndex()}));
    // Allowing this would make A a child of its own child and cut both off from the root.
    EXPECT_FALSE(m_model->dropMimeData(self.get(), Qt::MoveAction, -1, 0, subIndex()));
    std::unique_ptr<QMimeData> const inPlace(m_model->mimeData({m_model->index(1, 0, aIndex())}));
    // The clip already lies in A, so the move would change nothing; a command for it would be an
    // empty undo step.
    EXPECT_FALSE(m_model->dropMimeData(inPlace.get(), Qt::MoveAction, -1, 0, aIndex()));
    EXPECT_EQ(stack().count(), 0);

    // A real move is one undo step; drops from inside announce nothing new.
    int added = 0;
    // Counts calls of the signal, not clips; a move inside the tree must not send it, as no clip
    // is new to the project.
    m_model->clipsAdded.connect([&](LazyClipList const&) { ++added; });
    std::unique_ptr<QMimeData> const loose(m_model->mimeData({m_model->index(1, 0, rootIndex())}));
    // Row -1 means dropped on the bin itself and not between two rows, so the clip is put behind
    // s0.
    EXPECT_TRUE(m_model->dropMimeData(loose.get(), Qt::MoveAction, -1, 0, subIndex()));
    EXPECT_EQ(names(m_sub), QStringList({"s0", "loose"}));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(added, 0);
    stack().undo();
    EXPECT_EQ(names(m_sub), QStringList({"s0"}));
    // The same data on the same target was refused as a move. With the ignore action it is
    // answered with true, so the action is looked at before the target is judged.
    EXPECT_TRUE(m_model->dropMimeData(self.get(), Qt::IgnoreAction, -1, 0, subIndex()));
    EXPECT_FALSE(m_model->dropMimeData(nullptr, Qt::CopyAction, -1, 0, subIndex()));

    // Only bins take drops.
    EXPECT_FALSE(m_model->dropMimeData(loose.get(), Qt::MoveAction, -1, 0, m_model->index(1, 0, aIndex())));
    // Exactly one: the refused drops further up had a bin or its contents as the reason and must
    // not log this message.
    EXPECT_EQ(log.count("BinTreeModel::dropMimeData() - Parent node not a bin"), 1);
}

TEST_F(BinTreeModelItemsTest, DropsFromAnotherModelCopyWithThisColourVersion)
{
    // Set before the drop, as the copy takes its colour version from the receiving model at that
    // time.
    m_model->setColorVersion(3);
    BinTreeModel other(nullptr, true);
    LazyClipPtr const theirs = node("theirs");
    other.setLazyRoot(bin(QStringLiteral("Other"), {theirs}));
    std::unique_ptr<QMimeData> const data(other.mimeData({other.index(0, 0, other.getRootIndex())}));
    // An invalid parent drops into the root row's bin.
    EXPECT_TRUE(m_model->dropMimeData(data.get(), Qt::CopyAction, -1, 0, QModelIndex()));
    // The copy is appended, so it is the last child of the root bin, behind A and loose.
    LazyClipPtr const copy = m_root->toBinClip()->getContentAt(m_root->toBinClip()->getContentCount() - 1);
    EXPECT_EQ(copy->getName(), "theirs");
    // A different node, so later edits on either side do not reach the other tree.
    EXPECT_NE(copy, theirs);
    EXPECT_EQ(copy->getColorVersion(), 3);
    // The source keeps its clip: a drop from another model takes nothing out of it.
    EXPECT_EQ(names(other.getLazyRoot()).first(), "theirs");
}

TEST_F(BinTreeModelItemsTest, FileAndFolderDropsAddWhatLoads)
{
    QDir const base(QString::fromStdString(m_dir.path()));
    base.mkpath("empty");
    // The temporary file object closes at the end of the statement and leaves an empty text file.
    // The folder is thus not empty on disk; it merely holds nothing that loads as a clip.
    QFile(base.filePath("empty/readme.txt")).open(QIODevice::WriteOnly);
    QString const one = rawClip()->path();
    QString const two = rawClip()->path();
    int added = 0;
    // Adds up clips and not calls, so the result is the same whether the model announces them
    // together or one by one.
    m_model->clipsAdded.connect([&](LazyClipList const& clips) { added += clips.size(); });

    QMimeData emptyFolder;
    emptyFolder.setUrls({QUrl::fromLocalFile(base.filePath("empty"))});
    EXPECT_FALSE(m_model->dropMimeData(&emptyFolder, Qt::CopyAction, -1, 0, aIndex()));

    QMimeData files;
    // The folder without clips stands between two good files: it must not stop the one behind it
    // from being added.
    files.setUrls({QUrl::fromLocalFile(one), QUrl::fromLocalFile(base.filePath("empty")), QUrl::fromLocalFile(two)});
    EXPECT_TRUE(m_model->dropMimeData(&files, Qt::CopyAction, -1, 0, aIndex()));
    // Three children from the fixture plus two files; the folder adds neither a clip nor an empty
    // bin.
    EXPECT_EQ(m_a->toBinClip()->getContentCount(), 5);
    EXPECT_EQ(added, 2);
    // Both files share one undo step, and the refused folder before them left none.
    EXPECT_EQ(stack().count(), 1);

    pellix::test::LogCatcher log;
    QMimeData nothing;
    nothing.setText("text");
    EXPECT_FALSE(m_model->dropMimeData(&nothing, Qt::CopyAction, -1, 0, aIndex()));
    EXPECT_EQ(log.count("BinTreeModel::dropMimeData() - bad mime data"), 1);
}

TEST_F(BinTreeModelItemsTest, LookDropsNeedAReceiverThatTakesThem)
{
    pellix::test::LogCatcher log;
    // Carries the look type but no look, which is told apart from a look that nobody takes: each
    // case logs its own message.
    LookMimeData empty;
    EXPECT_FALSE(m_model->dropMimeData(&empty, Qt::CopyAction, -1, 0, aIndex()));
    EXPECT_EQ(log.count("Attempt to drop an invalid look on the bin."), 1);

    LookMimeData look;
    look.setLook(boost::shared_ptr<ClipLookPreset>(new ClipLookPreset));
    // The look is valid, yet no slot is connected, so nobody answers and the drop counts as
    // failed.
    EXPECT_FALSE(m_model->dropMimeData(&look, Qt::CopyAction, -1, 0, aIndex()));
    EXPECT_EQ(log.count("The attempt to drop a look on the bin failed."), 1);
    // A plain function: a lambda here makes GCC warn inside boost::function in some unity batches.
    m_model->lookDropped.connect(&acceptAnyLook);
    EXPECT_TRUE(m_model->dropMimeData(&look, Qt::CopyAction, -1, 0, aIndex()));
    // The model hands the look on and pushes no command itself, even when the drop is taken.
    EXPECT_EQ(stack().count(), 0);
}

// A sequence arriving with an id the tree or another arriving sequence holds takes a new id (the project
// keeps each sequence under its id); one with a free id keeps it, and sequences inside an arriving bin count.
TEST_F(BinTreeModelItemsTest, ASequenceArrivingWithATakenIdTakesANewOne)
{
    // Makes a sequence with a chosen id, wrapped in a node as the model expects it.
    auto const sequence = [](QString const& id, QString const& name) {
        auto const clip = boost::make_shared<TOVA::SequenceClip>(name);
        clip->setId(id);
        return LazyClipPtr(new TOVA::LazyClip(clip, 0));
    };
    // Added alone first, so that the id is already in the tree when the next group arrives.
    LazyClipPtr const first = sequence("cut", "Cut v1");
    m_model->addClips({first}, aIndex());
    LazyClipPtr const second = sequence("cut", "Cut v2");
    LazyClipPtr const other = sequence("other", "Other");
    LazyClipPtr const twinA = sequence("twin", "Twin A");
    LazyClipPtr const twinB = sequence("twin", "Twin B");
    LazyClipPtr const inBin = sequence("cut", "Cut v3");
    // Tried in one call: second finds its id held by first, other is free, twinA takes the free id
    // and twinB then finds it taken, and the sequence inside the new bin clashes with first as
    // well. So three of the five sequences need new ids.
    m_model->addClips({second, other, twinA, twinB, bin(QStringLiteral("Versions"), {inBin})}, rootIndex());

    EXPECT_EQ(first->getId(), QStringLiteral("cut"));
    EXPECT_EQ(other->getId(), QStringLiteral("other"));
    EXPECT_EQ(twinA->getId(), QStringLiteral("twin"));
    QStringList ids;
    for (LazyClipPtr const& entry : {first, second, other, twinA, twinB, inBin})
        ids << entry->getId();
    // Six entries must give six different ids; the set drops duplicates, so one clash would make
    // it smaller than the list.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << ids.join(',').toStdString();
    for (LazyClipPtr const& entry : {first, second, other, twinA, twinB, inBin}) {
        // The lookup must know the new ids as well. Had it kept an old one, a sequence would be
        // missing or another would be found in its place.
        LazyClipPtr const found = m_model->getClipById(entry->getId());
        EXPECT_EQ(found, entry) << entry->getName().toStdString();
    }
}

// Takes whose iXML nests deep (100,000 levels, or 30,000 hidden in UTF-7) and a raw clip whose header's sound channel count its blocks do not
// hold, dropped into a bin unloaded: each loads on the model's threads and lives; the takes show as sound
// clips without a fault, the raw clip's tip says its sound is left out.
TEST_F(BinTreeModelItemsTest, AHostileTakeAndAClipOfAnotherSoundTrackLoadAndSayWhatWasLeftOut)
{
    using pellix::test::WavFileBuilder;
    std::string const take = m_dir.path() + "/24B_T3.wav";
    WavFileBuilder()
        .fmt(1, 2, 48000, 24)
        .bext(WavFileBuilder::recorderDescription(), "2027-03-04", 1728000000ull)
        .chunk("iXML", WavFileBuilder::recorderIxml(QByteArray("<a>").repeated(100000) +
                                                    QByteArray("</a>").repeated(100000)))
        .data(WavFileBuilder::samples(4800, 2, 3))
        .write(take);
    // The same depth hidden in UTF-7, which the parser decodes and a scan of the bytes cannot see.
    std::string const hiddenTake = m_dir.path() + "/24B_T4.wav";
    WavFileBuilder()
        .fmt(1, 2, 48000, 24)
        .chunk("iXML", WavFileBuilder::recorderIxmlInUtf7("UTF-7 ", "", QByteArray("<a>").repeated(30000) +
                                                                          QByteArray("</a>").repeated(30000)))
        .data(WavFileBuilder::samples(4800, 2, 3))
        .write(hiddenTake);
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.audio = true;
    // This number comes back as C077 in the file name that the expected tooltip quotes.
    spec.clip = 77;
    std::string const raw = pellix::test::makeK7QClip(m_dir.path() + "/sound", spec, 4);
    // Changed after the clip is written, so the header alone claims 65535 channels while the
    // blocks stay as they were made.
    pellix::test::setHeaderSoundChannels(raw, 65535);
    LazyClipPtr const sound(new TOVA::LazyClip(QString::fromStdString(take), 0));
    LazyClipPtr const clip(new TOVA::LazyClip(QString::fromStdString(raw), 0));
    LazyClipPtr const hidden(new TOVA::LazyClip(QString::fromStdString(hiddenTake), 0));
    m_model->addClips({sound, clip, hidden}, aIndex());
    // Takes each change whatever its role, so the wait below asks for at least three and not for
    // exactly three.
    std::vector<QModelIndex> told;
    QObject::connect(m_model.get(), &QAbstractItemModel::dataChanged,
                     [&told](QModelIndex const& first, QModelIndex const&, QVector<int> const&) {
                         told.push_back(first);
                     });
    QModelIndex const soundAt = m_model->index(3, 0, aIndex());
    QModelIndex const clipAt = m_model->index(4, 0, aIndex());
    ASSERT_EQ(m_model->getItemPtr(soundAt), sound);
    ASSERT_EQ(m_model->getItemPtr(clipAt), clip);
    QModelIndex const hiddenAt = m_model->index(5, 0, aIndex());
    ASSERT_EQ(m_model->getItemPtr(hiddenAt), hidden);
    // Asking for the tooltip is what starts each load; adding the clips to the bin did not need
    // their contents.
    m_model->data(soundAt, Qt::ToolTipRole);
    m_model->data(clipAt, Qt::ToolTipRole);
    m_model->data(hiddenAt, Qt::ToolTipRole);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() >= 3; }, 60000));
    m_model->backgroundPool()->waitForDone();
    QCoreApplication::processEvents();

    for (LazyClipPtr const& take : {sound, hidden}) {
        boost::shared_ptr<TOVA::Clip> const soundClip = take->getClip();
        ASSERT_TRUE(soundClip && soundClip->is_loaded());
        // The two channels come from the format chunk, so the sound is read although the iXML
        // beside it is nested too deep.
        EXPECT_EQ(soundClip->audio_channel_count(), 2u);
        EXPECT_EQ(soundClip->getWarningText(), QString());
    }
    boost::shared_ptr<TOVA::Clip> const rawClip = clip->getClip();
    ASSERT_TRUE(rawClip && rawClip->is_loaded());
    // The damaged sound is dropped as a whole, while the clip itself still counts as loaded.
    EXPECT_EQ(rawClip->audio_channel_count(), 0u);
    // Asked after the load, so the text comes back at once from this call.
    QString const tip = m_model->data(clipAt, Qt::ToolTipRole).toString();
    // Compares just the beginning, up to the channel count; the wording after it may change
    // without breaking the test.
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Damaged clip: its sound cannot be read and is left out (segment "
                                              "A001_C077_0101AB_001.K7Q: its header says 65535 sound channels")))
        << tip.toStdString();
}
