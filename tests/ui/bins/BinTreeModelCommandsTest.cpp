// The bin tree's undo commands: removal, adding, drops and their undo, on trees of lazy clips, and a long
// run of random edits checked against a plain reference tree after every step.
#include "BinsTestSupport.h"

#include "audio/AudioTestSupport.h"
#include "ui/bins/model/BinTreeModelCommands.h"

#include <QAbstractItemModelTester>

#include <functional>
#include <map>
#include <random>

namespace cmd = BinTreeModelCommands;

// Fixture for the commands tests. The rows under Project are A at 0, B at 1, loose at 2 and, once
// the root is set, TranscodeBin at 3; the tests address bins and clips by these numbers. Commands
// are made by the cmd functions, sent through run(), then undone and redone through stack().
class BinTreeModelCommandsTest : public BinsTest
{
protected:
    void SetUp() override
    {
        BinsTest::SetUp();
        m_model = std::make_unique<BinTreeModel>(nullptr, true);
        // Project, with two bins of clips and a loose clip.
        m_a = bin(QStringLiteral("A"), {node("a0"), node("a1"), node("a2"), node("a3"), node("a4")});
        m_b = bin(QStringLiteral("B"), {node("b0"), node("b1"), node("b2")});
        m_root = bin(QStringLiteral("Project"), {m_a, m_b, node("loose")});
        m_model->setLazyRoot(m_root);
    }
    QModelIndex rootIndex() const { return m_model->getRootIndex(); }
    // Looks up the bin's current row on each call, so the result fits the tree as it is now. It
    // works only for the root or for bins directly under it, and the index goes stale with the
    // next edit.
    QModelIndex at(LazyClipPtr const& lazyBin, int row) const
    {
        QModelIndex const parent = lazyBin == m_root ? rootIndex() : m_model->index(m_root->toBinClip()->indexOfClip(lazyBin), 0, rootIndex());
        return m_model->index(row, 0, parent);
    }
    void run(QUndoCommand* command) { binsApplication()->executeCommand(command); }

    // Held by pointer so that a test can destroy the model while its commands are still on the
    // stack.
    std::unique_ptr<BinTreeModel> m_model;
    LazyClipPtr m_a;
    LazyClipPtr m_b;
    LazyClipPtr m_root;
};

// Rows 2 and 3 of A are neighbours: taking row 2 first moves a3 up to row 2, so a command that
// used the given row numbers one by one would take a4 instead.
TEST_F(BinTreeModelCommandsTest, RemovalAcrossBinsComesBackInPlace)
{
    QStringList const beforeA = names(m_a);
    QStringList const beforeB = names(m_b);
    // Rows 2 and 3 of A, row 1 of B, and the loose clip of the root.
    run(cmd::makeRemoveClipsCommand(m_model.get(), {at(m_a, 2), at(m_a, 3), at(m_b, 1), at(m_root, 2)}, nullptr));
    EXPECT_EQ(stack().undoText(), "Remove 4 Clips");
    EXPECT_EQ(names(m_a), QStringList({"a0", "a1", "a4"}));
    EXPECT_EQ(names(m_b), QStringList({"b0", "b2"}));
    EXPECT_EQ(names(m_root), QStringList({"A", "B", "TranscodeBin"}));
    stack().undo();
    EXPECT_EQ(names(m_a), beforeA);
    EXPECT_EQ(names(m_b), beforeB);
    EXPECT_EQ(names(m_root), QStringList({"A", "B", "loose", "TranscodeBin"}));
    stack().redo();
    EXPECT_EQ(names(m_a), QStringList({"a0", "a1", "a4"}));
    EXPECT_EQ(names(m_b), QStringList({"b0", "b2"}));
}

TEST_F(BinTreeModelCommandsTest, RemovalCountsTheClipsItFoundAndPutsEachBackOnce)
{
    // Three indexes go in, but one is invalid and one points past the five clips of A. Only b0 is
    // found, so the text counts one clip and uses the singular.
    run(cmd::makeRemoveClipsCommand(m_model.get(), {QModelIndex(), at(m_a, 9), at(m_b, 0)}, nullptr));
    EXPECT_EQ(stack().undoText(), "Remove 1 Clip");
    EXPECT_EQ(names(m_b), QStringList({"b1", "b2"}));
    stack().undo();
    EXPECT_EQ(names(m_b), QStringList({"b0", "b1", "b2"}));

    // A whole selected row: one index per column of the same clip.
    QModelIndexList row;
    // The five indexes differ only in their column and all lead to a1. Without merging them, undo
    // would insert a1 once for each.
    for (int column = 0; column < 5; ++column)
        row << at(m_a, 1).siblingAtColumn(column);
    run(cmd::makeRemoveClipsCommand(m_model.get(), row, nullptr));
    EXPECT_EQ(names(m_a), QStringList({"a0", "a2", "a3", "a4"}));
    stack().undo();
    EXPECT_EQ(names(m_a), QStringList({"a0", "a1", "a2", "a3", "a4"})) << "back once, not five times";
}

TEST_F(BinTreeModelCommandsTest, AddingDropsFolderClips)
{
    LazyClipPtr const folder(new TOVA::LazyClip(QStringLiteral("/media/card.folder"), 0));
    run(cmd::makeAddClipsCommand(m_model.get(), at(m_root, 1), {folder, node("n1"), node("n2")}, nullptr));
    // Three entries were passed in. The folder clip is left out before counting, so the text says
    // 2 and B grows by n1 and n2 alone.
    EXPECT_EQ(stack().undoText(), "Add 2 Clips");
    EXPECT_EQ(names(m_b), QStringList({"b0", "b1", "b2", "n1", "n2"}));
    // B held three clips, so n1 lands at row 3. Its parent link must be set as well as its place
    // in the list.
    EXPECT_EQ(m_b->toBinClip()->getContentAt(3)->getParent(), m_b);
    stack().undo();
    EXPECT_EQ(names(m_b), QStringList({"b0", "b1", "b2"}));
}

TEST_F(BinTreeModelCommandsTest, DropsOrderTheirClipsAndUndoPutsThemBack)
{
    LazyClipPtr const loose = m_root->toBinClip()->getContentAt(2);
    LazyClipPtr const a1 = m_a->toBinClip()->getContentAt(1);
    LazyClipPtr const fresh = node("fresh");
    LazyClipList const dropped = {a1, loose, fresh};
    // Only two sources for three clips, because fresh was in no bin before the drop; undo has to
    // take it out without putting it anywhere. The indexes serve both drops below, as the undo
    // between them puts a1 and loose back on the same rows.
    QModelIndexList const sources = {at(m_a, 1), at(m_root, 2)};

    // Onto the bin item itself: appended last first.
    run(cmd::makeDropClipsCommand(m_model.get(), at(m_root, 1), dropped, sources, -1, nullptr));
    EXPECT_EQ(stack().undoText(), "Drop 3 Clips");
    // With row -1 the clips are appended from the end of the list: fresh, then loose, then a1.
    EXPECT_EQ(names(m_b), QStringList({"b0", "b1", "b2", "fresh", "loose", "a1"}));
    EXPECT_EQ(a1->getParent(), m_b);
    stack().undo();
    EXPECT_EQ(names(m_b), QStringList({"b0", "b1", "b2"}));
    EXPECT_EQ(names(m_a), QStringList({"a0", "a1", "a2", "a3", "a4"}));
    EXPECT_EQ(names(m_root), QStringList({"A", "B", "loose", "TranscodeBin"}));
    EXPECT_EQ(a1->getParent(), m_a);

    // At row 1: in list order from there.
    run(cmd::makeDropClipsCommand(m_model.get(), at(m_root, 1), dropped, sources, 1, nullptr));
    // The same last-to-first walk with a fixed row gives list order: fresh goes in at 1, loose at
    // 1 pushes it to 2, and a1 at 1 pushes both on.
    EXPECT_EQ(names(m_b), QStringList({"b0", "a1", "loose", "fresh", "b1", "b2"}));
    stack().undo();
    EXPECT_EQ(names(m_b), QStringList({"b0", "b1", "b2"}));
    EXPECT_EQ(names(m_a), QStringList({"a0", "a1", "a2", "a3", "a4"}));
    stack().redo();
    EXPECT_EQ(names(m_b), QStringList({"b0", "a1", "loose", "fresh", "b1", "b2"}));
}

TEST_F(BinTreeModelCommandsTest, ADropOntoItsOwnPlaceKeepsTheViewsInStep)
{
    // Qt refuses a move onto the row a clip already has; the model must still close what it opened.
    QAbstractItemModelTester tester(m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    LazyClipPtr const b1 = m_b->toBinClip()->getContentAt(1);
    // b1 is at row 1 of B and is dropped at row 1 of B. A begin without its matching end, or an
    // end without a begin, would make the tester abort the run.
    run(cmd::makeDropClipsCommand(m_model.get(), at(m_root, 1), {b1}, {at(m_b, 1)}, 1, nullptr));
    EXPECT_EQ(names(m_b), QStringList({"b0", "b1", "b2"}));
    EXPECT_EQ(m_model->rowCount(at(m_root, 1)), 3);
    stack().undo();
    EXPECT_EQ(names(m_b), QStringList({"b0", "b1", "b2"}));
}

TEST_F(BinTreeModelCommandsTest, AMoveInsideOneBinUndoesToTheExactOrder)
{
    QAbstractItemModelTester tester(m_model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    LazyClipPtr const bin = m_b;
    QStringList const before = names(bin);
    ASSERT_EQ(before, QStringList({"b0", "b1", "b2"}));
    // The row counts in the list after the clip is taken out, and a row past the end means the
    // end. From 0 to 2: b1, b2 remain, and b0 goes in at 2, giving b1, b2, b0. Qt's own move calls
    // count before the removal, where 2 would give b1, b0, b2.
    struct Case
    {
        int from;
        int row;
        QStringList after;
    } const cases[] = {{2, 0, {"b2", "b0", "b1"}},
                       {0, 2, {"b1", "b2", "b0"}},
                       {0, 3, {"b1", "b2", "b0"}},
                       {1, -1, {"b0", "b2", "b1"}},
                       {2, 1, {"b0", "b2", "b1"}}};
    for (Case const& c : cases) {
        LazyClipPtr const moved = bin->toBinClip()->getContentAt(c.from);
        run(cmd::makeDropClipsCommand(m_model.get(), at(m_root, 1), {moved}, {at(m_b, c.from)}, c.row,
                                      nullptr));
        EXPECT_EQ(names(bin), c.after) << c.from << " to " << c.row;
        stack().undo();
        EXPECT_EQ(names(bin), before) << c.from << " to " << c.row;
        stack().redo();
        EXPECT_EQ(names(bin), c.after) << c.from << " to " << c.row;
        // Leaves the bin in its starting order, so that the next case can name its clip by the
        // original row.
        stack().undo();
    }
    // Two clips of the bin dropped at its top keep their list order there, and undo restores the bin.
    LazyClipList const two = {bin->toBinClip()->getContentAt(2), bin->toBinClip()->getContentAt(1)};
    // b1 goes to row 0 first, then b2 to row 0 in front of it, which gives b2, b1, b0.
    run(cmd::makeDropClipsCommand(m_model.get(), at(m_root, 1), two, {at(m_b, 2), at(m_b, 1)}, 0, nullptr));
    EXPECT_EQ(names(bin), QStringList({"b2", "b1", "b0"}));
    stack().undo();
    EXPECT_EQ(names(bin), before);
}

TEST_F(BinTreeModelCommandsTest, SelfDropAndCopiesFromAnotherProject)
{
    pellix::test::LogCatcher log;
    // B is both the target and the dropped clip. Carrying this out would make the bin its own
    // parent, so the command logs the case and leaves the tree alone.
    run(cmd::makeDropClipsCommand(m_model.get(), at(m_root, 1), {m_b}, {at(m_root, 1)}, -1, nullptr));
    EXPECT_EQ(log.count("DropClipsCommand::redo() - self drop"), 1);
    EXPECT_EQ(names(m_root), QStringList({"A", "B", "loose", "TranscodeBin"}));

    BinTreeModel other(nullptr, true);
    LazyClipPtr const theirs = bin(QStringLiteral("Theirs"), {node("t0"), node("t1")});
    other.setLazyRoot(bin(QStringLiteral("Other"), {theirs}));
    QModelIndex const theirBin = other.index(0, 0, other.getRootIndex());
    // These indexes belong to the other model. Theirs is row 0 there just as A is row 0 here, so
    // reading their rows against this model would take a0 and a1 out of A.
    QModelIndexList const sources = {other.index(0, 0, theirBin), other.index(1, 0, theirBin)};
    LazyClipList const copies = {other.getItemPtr(sources[0])->copy(true, true),
                                 other.getItemPtr(sources[1])->copy(true, true)};
    run(cmd::makeDropClipsCommand(m_model.get(), at(m_root, 0), copies, sources, -1, nullptr));
    EXPECT_EQ(names(m_a).mid(5), QStringList({"t1", "t0"}));
    stack().undo();
    EXPECT_EQ(names(m_a), QStringList({"a0", "a1", "a2", "a3", "a4"}));
    // Copies were dropped, so the other project keeps its own clips.
    EXPECT_EQ(names(theirs), QStringList({"t0", "t1"}));
}

// By the time the model goes, a0 is removed, n is added to B, and a1 is moved to the top of B.
// That leaves a2, a3, a4 in A and a1, b0, b1, b2, n in B, and no later undo or redo may change it.
TEST_F(BinTreeModelCommandsTest, CommandsOutliveTheirModelHarmlessly)
{
    run(cmd::makeRemoveClipsCommand(m_model.get(), {at(m_a, 0)}, nullptr));
    run(cmd::makeAddClipsCommand(m_model.get(), at(m_root, 1), {node("n")}, nullptr));
    run(cmd::makeDropClipsCommand(m_model.get(), at(m_root, 1), {m_a->toBinClip()->getContentAt(0)}, {at(m_a, 0)},
                                  0, nullptr));
    QStringList const a = names(m_a);
    QStringList const b = names(m_b);
    // The fixture still holds the bins, so names() can read them without a model; at() and
    // rootIndex() cannot be used from here on.
    m_model.reset();
    pellix::test::LogCatcher log;
    Logger::Instance().setLogLevel(0xffff);
    stack().undo();
    stack().undo();
    stack().undo();
    stack().redo();
    EXPECT_EQ(names(m_a), a);
    EXPECT_EQ(names(m_b), b);
    EXPECT_EQ(log.count("Command"), 0);
}

TEST_F(BinTreeModelCommandsTest, APathThatNoLongerResolvesIsSkipped)
{
    // B is the last bin: once it is gone from the tree, its path leads nowhere.
    run(cmd::makeRemoveClipsCommand(m_model.get(), {at(m_b, 0)}, nullptr));
    QModelIndex const bIndex = at(m_root, 1);
    // These removals bypass the undo stack, so the command on it still holds the old path to B.
    // They go from the highest row down, which keeps the lower row numbers right.
    m_model->internalRemoveRow(rootIndex(), 3, m_root->toBinClip(), m_root->toBinClip()->getContentAt(3));
    m_model->internalRemoveRow(rootIndex(), 2, m_root->toBinClip(), m_root->toBinClip()->getContentAt(2));
    m_model->internalRemoveRow(rootIndex(), 1, m_root->toBinClip(), m_b);
    // A plain index does not follow changes and stays valid to look at, so it is the row count
    // that shows B is gone.
    ASSERT_FALSE(bIndex.isValid() && m_model->rowCount(rootIndex()) > 1);
    stack().undo();
    // An invalid index stands for the top of the model. Using the failed lookup as a parent would
    // put b0 beside the project.
    EXPECT_EQ(m_model->getSuperRoot()->getContentCount(), 1) << "nothing put into the hidden super root";
    EXPECT_EQ(m_model->rowCount(), 1);
    EXPECT_EQ(names(m_root), QStringList({"A"}));

    run(cmd::makeAddClipsCommand(m_model.get(), at(m_root, 0), {node("late")}, nullptr));
    // Now the only bin goes after a clip was added to it, so both undo and redo of the add find no
    // target.
    m_model->internalRemoveRow(rootIndex(), 0, m_root->toBinClip(), m_a);
    stack().undo();
    stack().redo();
    EXPECT_EQ(m_model->getSuperRoot()->getContentCount(), 1);
    EXPECT_EQ(m_model->rowCount(rootIndex()), 0);
}

namespace {

// The tree as plain parent and child lists of node addresses, with a history of states like an undo stack.
class ReferenceTree
{
public:
    using Node = TOVA::LazyClip*;
    // Only bins have an entry here, empty ones included; text() tells a bin from a clip by that.
    std::map<Node, std::vector<Node>> children;
    // The root has no entry, which ends the upward walk in the random test.
    std::map<Node, Node> parentOf;
    // Kept when the other two maps are cleared, since a removed node can come back by undo and
    // needs its name.
    std::map<Node, QString> nameOf;

    void addNode(Node node, QString const& name, bool isBin)
    {
        nameOf[node] = name;
        // The bare lookup creates the empty list that marks the node as a bin.
        if (isBin)
            children[node];
    }
    void insert(Node bin, int row, Node node)
    {
        auto& list = children[bin];
        // A row beyond the end is cut to the end, as the drop command does: row 3 in a list of two
        // appends.
        list.insert(list.begin() + std::min<std::size_t>(std::size_t(row), list.size()), node);
        parentOf[node] = bin;
    }
    // The node must be in a bin. Its own children keep their entries, so a node can be taken and
    // inserted elsewhere with its subtree.
    void take(Node node)
    {
        auto& list = children[parentOf[node]];
        list.erase(std::find(list.begin(), list.end(), node));
        parentOf.erase(node);
    }
    // Writes the subtree as nested text, such as R(TranscodeBin(),n1). An empty bin still gets its
    // brackets, so it cannot pass for a clip of the same name.
    QString text(Node node) const
    {
        QString out = nameOf.at(node);
        auto const it = children.find(node);
        if (it == children.end())
            return out;
        QStringList parts;
        for (Node child : it->second)
            parts << text(child);
        return out + "(" + parts.join(',') + ")";
    }
};

// The model's tree read only through the item-model interface, checking parent links on the way.
QString modelText(BinTreeModel const& model, QModelIndex const& index, bool& consistent)
{
    // Must write the same format as ReferenceTree::text(), because the two strings are compared
    // directly.
    QString out = model.data(index, Qt::EditRole).toString();
    TOVA::LazyClip* node = model.getItem(index);
    if (!node || !node->isBinClip())
        return out;
    QStringList parts;
    for (int row = 0; row < model.rowCount(index); ++row) {
        QModelIndex const child = model.index(row, 0, index);
        // The flag is only ever cleared, so the caller has to start it at true.
        if (model.parent(child) != index)
            consistent = false;
        parts << modelText(model, child, consistent);
    }
    return out + "(" + parts.join(',') + ")";
}

} // namespace

// Each step makes one random edit in both the model and the reference, or undoes or redoes one in
// the model. The model's text must then equal the recorded state at the current position.
TEST_F(BinTreeModelCommandsTest, RandomEditsMatchAReferenceTreeAfterEveryStep)
{
    // A fixed seed makes a failing step repeatable with the same standard library; the
    // distribution's results may differ between libraries.
    unsigned const seed = 20261219;
    std::mt19937 random(seed);
    // Gives 0 to n - 1, so n must be at least 1.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };

    BinTreeModel model(nullptr, true);
    LazyClipPtr const root = bin(QStringLiteral("R"));
    model.setLazyRoot(root);
    // Qt's item-model checks walk the whole tree on every signal: on while the tree is small.
    auto tester = std::make_unique<QAbstractItemModelTester>(&model,
                                                             QAbstractItemModelTester::FailureReportingMode::Warning);
    // Static because a message handler is a plain function pointer and its lambda can capture
    // nothing. The assignment below starts the count again if the test is repeated in one process.
    static int warnings = 0;
    warnings = 0;
    QtMessageHandler const previous = qInstallMessageHandler([](QtMsgType type, QMessageLogContext const&,
                                                                QString const&) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            ++warnings;
    });

    ReferenceTree ref;
    // The reference uses addresses as keys. If a node dropped with a cut-off redo were freed, a
    // new one could get its address and be mistaken for it.
    std::vector<LazyClipPtr> keep; // every node ever made stays alive, as the stack holds them
    ref.addNode(root.get(), "R", true);
    LazyClipPtr const transcodes = root->toBinClip()->getContentAt(0);
    ref.addNode(transcodes.get(), "TranscodeBin", true);
    ref.insert(root.get(), 0, transcodes.get());
    std::vector<QString> history = {ref.text(root.get())};
    // Index of the current state in history; it moves by one with each command pushed, undone or
    // redone.
    std::size_t position = 0;
    int made = 0;

    // Every node in the tree below the root, in pre-order, with the index of each.
    auto walk = [&](std::function<void(QModelIndex const&)> const& visit) {
        std::function<void(QModelIndex const&)> down = [&](QModelIndex const& parent) {
            for (int row = 0; row < model.rowCount(parent); ++row) {
                QModelIndex const child = model.index(row, 0, parent);
                visit(child);
                down(child);
            }
        };
        down(model.getRootIndex());
    };
    auto isBin = [&](QModelIndex const& index) { return model.getItem(index)->isBinClip(); };
    // True if a is b itself or lies above it. It looks one way only, so callers that must rule out
    // both directions ask twice.
    auto related = [&](TOVA::LazyClip* a, TOVA::LazyClip* b) {
        for (TOVA::LazyClip* up = b; up; up = ref.parentOf.count(up) ? ref.parentOf[up] : nullptr)
            if (up == a)
                return true;
        return false;
    };
    // Call once per command, after the reference is edited. States beyond the position are cut
    // first, as the stack drops its redo commands: at position 5 of 8 states, six stay and the new
    // one becomes number 6.
    auto pushState = [&] {
        history.resize(position + 1);
        history.push_back(ref.text(root.get()));
        ++position;
    };
    auto rebuild = [&](QString const&) {
        // The reference follows the model's bins after an undo or redo; its text is compared with history.
        ref.children.clear();
        ref.parentOf.clear();
        std::function<void(TOVA::LazyClip*)> fill = [&](TOVA::LazyClip* node) {
            if (!node->isBinClip())
                return;
            ref.children[node];
            for (LazyClipPtr const& entry : node->toBinClip()->getContents()) {
                // Appending in the order of the bin's contents keeps the same order in the
                // reference.
                ref.insert(node, int(ref.children[node].size()), entry.get());
                fill(entry.get());
            }
        };
        fill(root.get());
    };

    int const steps = 3000;
    for (int step = 0; step < steps; ++step) {
        if (step == 300)
            tester.reset();
        // Collected anew each step because an edit makes old indexes stale. The root is in bins
        // but not in all, so it can be a target but is never removed or dropped.
        std::vector<QModelIndex> all;
        std::vector<QModelIndex> bins = {model.getRootIndex()};
        walk([&](QModelIndex const& index) {
            all.push_back(index);
            if (isBin(index))
                bins.push_back(index);
        });
        int const kind = pick(10);
        std::string what;
        // Of ten values, three add, two remove, two drop, two undo and one redoes. A tree of fewer
        // than four items always gets an add, so the later branches never pick from an empty list.
        if (kind < 3 || all.size() < 4) {
            // Add one to three clips, now and then a new bin, to a random bin.
            QModelIndex const target = bins[std::size_t(pick(int(bins.size())))];
            LazyClipList added;
            for (int n = 1 + pick(3); n > 0; --n) {
                ++made;
                bool const newBin = pick(4) == 0;
                LazyClipPtr const clip = newBin ? bin(QStringLiteral("b%1").arg(made)) : node(QStringLiteral("n%1").arg(made));
                keep.push_back(clip);
                ref.addNode(clip.get(), clip->getName(), newBin);
                added << clip;
            }
            TOVA::LazyClip* targetNode = model.getItem(target);
            for (LazyClipPtr const& clip : added)
                ref.insert(targetNode, int(ref.children[targetNode].size()), clip.get());
            // One recorded state for up to three clips: the whole batch has to be a single undo
            // step.
            model.addClips(added, target);
            pushState();
            what = "add";
        } else if (kind < 5) {
            // Remove one to three items, none below another.
            QModelIndexList chosen;
            std::vector<TOVA::LazyClip*> nodes;
            for (int n = 1 + pick(3); n > 0; --n) {
                QModelIndex const index = all[std::size_t(pick(int(all.size())))];
                TOVA::LazyClip* node = model.getItem(index);
                bool clash = false;
                // Drawing the same node twice is a clash too, so fewer items than drawn may be
                // left. The first draw is always kept.
                for (TOVA::LazyClip* other : nodes)
                    clash = clash || related(node, other) || related(other, node);
                if (!clash) {
                    chosen << index;
                    nodes.push_back(node);
                }
            }
            for (TOVA::LazyClip* node : nodes)
                ref.take(node);
            model.removeClips(chosen);
            pushState();
            what = "remove";
        } else if (kind < 7) {
            // Drop one to three items onto a bin or at a row of it.
            QModelIndex const target = bins[std::size_t(pick(int(bins.size())))];
            TOVA::LazyClip* targetNode = model.getItem(target);
            LazyClipList clips;
            QModelIndexList sources;
            std::vector<TOVA::LazyClip*> nodes;
            for (int n = 1 + pick(3); n > 0; --n) {
                QModelIndex const index = all[std::size_t(pick(int(all.size())))];
                TOVA::LazyClip* node = model.getItem(index);
                // A bin cannot go into itself or into anything below it. Items already in the
                // target are allowed, which gives moves inside one bin.
                bool clash = related(node, targetNode);
                for (TOVA::LazyClip* other : nodes)
                    clash = clash || related(node, other) || related(other, node);
                if (!clash) {
                    clips << model.getItemPtr(index);
                    sources << index;
                    nodes.push_back(node);
                }
            }
            // Nothing is pushed on the stack here, so no state may be recorded either.
            if (clips.isEmpty())
                continue;
            int const count = model.rowCount(target);
            // One time in three a drop onto the bin itself, otherwise a row from 0 to count, where
            // count is the end.
            int const row = pick(3) == 0 ? -1 : pick(count + 1);
            for (int p = int(nodes.size()) - 1; p >= 0; --p) {
                // Taken before the node is removed. If it already sits in a target of three, the
                // size is 3, two remain after the removal, and insert() cuts the row to the end.
                int const r = row >= 0 ? row : int(ref.children[targetNode].size());
                ref.take(nodes[std::size_t(p)]);
                ref.insert(targetNode, r, nodes[std::size_t(p)]);
            }
            binsApplication()->executeCommand(
                cmd::makeDropClipsCommand(&model, target, clips, sources, row, nullptr));
            pushState();
            what = "drop";
        } else if (kind < 9) {
            if (!stack().canUndo())
                continue;
            stack().undo();
            --position;
            rebuild(history[position]);
            what = "undo";
        } else {
            if (!stack().canRedo())
                continue;
            stack().redo();
            ++position;
            rebuild(history[position]);
            what = "redo";
        }
        bool consistent = true;
        QString const shown = modelText(model, model.getRootIndex(), consistent);
        ASSERT_EQ(shown, history[position]) << "step " << step << " (" << what << "), seed " << seed;
        // After an edit this text was only just recorded. After undo or redo it was read from the
        // bins themselves, so it checks them apart from the model's interface.
        ASSERT_EQ(ref.text(root.get()), history[position]) << "step " << step << " (" << what << ")";
        ASSERT_TRUE(consistent) << "step " << step;
        // The top level must hold the project and nothing else.
        ASSERT_EQ(model.rowCount(), 1);
        ASSERT_EQ(warnings, 0) << "item-model checks failed at step " << step << " (" << what << ")";
    }
    qInstallMessageHandler(previous);
}
