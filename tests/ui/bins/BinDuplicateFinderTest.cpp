/*
 * Checks that a search for duplicates in one column of a bin tree reports the later clips whose
 * value an earlier clip already had. Most tests build a tree in a BinTreeModel, start a finder at
 * its root and read what duplicatesFound delivers before start() returns, so the slot has to be
 * connected first. A finder that has reported drops its parent and waits for a deferred delete,
 * which the tests run by hand because no event loop is turning. The last test leaves the model
 * aside and holds the hashed lookup of seen values to a plain comparison one by one.
 */
#include "ui/bins/model/BinDuplicateFinder.h"

#include "BinsTestSupport.h"

#include <QDateTime>
#include <QPointer>
#include <QSize>

#include <functional>

namespace {

struct Report
{
    bool emitted = false;
    QStringList names;
    QString field;
};

class BinDuplicateFinderTest : public BinsTest
{
protected:
    // Runs a finder over the model's root bin and records its one report.
    Report find(BinTreeModel& model, int column)
    {
        Report report;
        // A finder that reports nothing stays a child of this object and is destroyed with it when
        // find() returns.
        QObject owner;
        // The guarded pointer turns null when the finder is destroyed, so its deletion can be
        // checked without touching freed memory.
        QPointer<BinDuplicateFinder> const finder =
            new BinDuplicateFinder(&model, column, model.getRootIndex(), &owner);
        QObject::connect(finder, &BinDuplicateFinder::duplicatesFound,
                         [&](QList<QModelIndex> const& found, QString const& field) {
                             report.emitted = true;
                             report.field = field;
                             for (QModelIndex const& index : found)
                                 report.names << model.getItemPtr(index)->getName();
                         });
        finder->start();
        if (report.emitted) {
            // Reported finders leave their caller and go with the event loop.
            EXPECT_EQ(finder->parent(), nullptr);
            // Naming the event type runs the pending deletion now; otherwise it would wait for
            // control to return to an event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(finder.isNull());
        } else {
            EXPECT_EQ(finder->parent(), &owner);
        }
        return report;
    }
    int nameColumn(BinTreeModel& model) { return model.columnIndexByName(QStringLiteral("Name")); }
};

TEST_F(BinDuplicateFinderTest, LaterClipsWithASeenValueAreReportedAcrossSubBins)
{
    struct Case
    {
        char const* what;
        // A builder rather than a finished tree, so that a case makes its nodes when its turn
        // comes and shares none with another case.
        std::function<LazyClipPtr()> tree;
        QStringList expected;
    };
    // A first occurrence is remembered, not reported: x, x, x, z gives {x, x}. The empty bin still
    // gets its report, a signal with an empty list.
    Case const cases[] = {
        {"flat", [] { return bin("root", {node("x"), node("y"), node("x")}); }, {"x"}},
        {"top-level first", [] { return bin("root", {node("x"), bin("sub", {node("x")})}); }, {"x"}},
        {"three of a kind", [] { return bin("root", {node("x"), node("x"), bin("sub", {node("x"), node("z")})}); },
         {"x", "x"}},
        {"empty", [] { return bin("root"); }, {}},
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.what);
        BinTreeModel model(nullptr, true);
        model.setLazyRoot(each.tree());
        Report const report = find(model, nameColumn(model));
        EXPECT_TRUE(report.emitted);
        EXPECT_EQ(report.names, each.expected);
        EXPECT_EQ(report.field, "Name");
    }
}

TEST_F(BinDuplicateFinderTest, WhichOfTwoEqualClipsIsReportedFollowsTheWalkOrder)
{
    // The same two clips serve both passes, so their place in the tree alone decides: with top
    // first, inSub is reported; with the sub-bin first, top is.
    LazyClipPtr const top = node("x");
    LazyClipPtr const inSub = node("x");
    for (bool subFirst : {false, true}) {
        SCOPED_TRACE(subFirst);
        BinTreeModel model(nullptr, true);
        model.setLazyRoot(subFirst ? bin("root", {bin("sub", {inSub}), top})
                                   : bin("root", {top, bin("sub", {inSub})}));
        QList<QModelIndex> found;
        BinDuplicateFinder* const finder = new BinDuplicateFinder(&model, nameColumn(model), model.getRootIndex(),
                                                                  nullptr);
        QObject::connect(finder, &BinDuplicateFinder::duplicatesFound,
                         [&](QList<QModelIndex> const& indexes, QString const&) { found = indexes; });
        finder->start();
        ASSERT_EQ(found.size(), 1);
        // Both clips are named x, so the item pointer is what tells them apart.
        EXPECT_EQ(model.getItemPtr(found.first()), subFirst ? top : inSub);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(BinDuplicateFinderTest, SequencesAreNeverComparedOrReported)
{
    BinTreeModel model(nullptr, true);
    model.setLazyRoot(bin("root"));
    QModelIndex const root = model.getRootIndex();
    // Both take the first free name; a clip of that name after them has nothing to repeat.
    QModelIndex const first = model.addEmptySequence(QString(), root, false);
    QModelIndex const second = model.addEmptySequence(QString(), root, false);
    // Equal names are the precondition here; with two different names the empty report below would
    // prove nothing.
    ASSERT_EQ(model.getItemPtr(first)->getName(), model.getItemPtr(second)->getName());
    model.addClips({node(model.getItemPtr(first)->getName())}, root);
    ASSERT_EQ(model.rowCount(root), 4); // with the transcode bin
    Report const report = find(model, nameColumn(model));
    EXPECT_TRUE(report.emitted);
    EXPECT_TRUE(report.names.isEmpty());
}

TEST_F(BinDuplicateFinderTest, NoColumnOrNoLoadableClipReportsNothing)
{
    BinTreeModel model(nullptr, true);
    model.setLazyRoot(bin("root", {node("x"), node("x")}));
    // One past the last column and -1 are both out of range. No signal is sent at all, unlike for
    // an empty bin, although the two clips named x would match by name.
    EXPECT_FALSE(find(model, model.getColumns()->size()).emitted);
    EXPECT_FALSE(find(model, -1).emitted);

    // The nodes name files that do not exist, so a column read from the clip has nothing to compare.
    int needsClip = -1;
    for (int i = 0; i < model.getColumns()->size() && needsClip < 0; ++i)
        if (model.getColumns()->get(i)->requiresClip())
            needsClip = i;
    ASSERT_GE(needsClip, 0);
    EXPECT_FALSE(find(model, needsClip).emitted);
}

TEST_F(BinDuplicateFinderTest, ClipsOfGeneratedFilesAreComparedByTheirLoadedValues)
{
    // Two clips of one size and one of another: the width column repeats once.
    LazyClipList entries;
    // The third entry repeats the width of the first, so entries.at(2) is the one to be reported.
    for (uint32_t width : {64u, 96u, 64u}) {
        entries << LazyClipPtr(new TOVA::LazyClip(rawClip(2, width, 32), 0));
    }
    BinTreeModel model(nullptr, true);
    LazyClipPtr const root = bin("root", entries);
    model.setLazyRoot(root);
    int const width = model.columnIndexByName(QStringLiteral("Resolution"));
    ASSERT_GE(width, 0);
    // Makes sure the compared values come from the loaded clips and not from what an unloaded
    // entry already knows.
    ASSERT_TRUE(model.getColumns()->get(width)->requiresClip());
    QList<QModelIndex> found;
    auto* const finder = new BinDuplicateFinder(&model, width, model.getRootIndex(), nullptr);
    QObject::connect(finder, &BinDuplicateFinder::duplicatesFound,
                     [&](QList<QModelIndex> const& indexes, QString const&) { found = indexes; });
    finder->start();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(model.getItemPtr(found.first()), entries.at(2));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(BinDuplicateFinderTest, ValuesOfMixedKindsMatchAsQVariantEqualityDoes)
{
    // The hashed lookup must agree with comparing every seen value in turn.
    QList<QVariant> const values = {QVariant(1), QVariant(1.0), QVariant(QStringLiteral("1")), QVariant(2.5),
                                    QVariant(QStringLiteral("2.5")), QVariant(), QVariant(QString()),
                                    QVariant(QDate(2026, 1, 2)), QVariant(QStringLiteral("2026-01-02")),
                                    QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4))),
                                    QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4))), QVariant(true),
                                    QVariant(QStringLiteral("true")), QVariant(QSize(2, 3)),
                                    QVariant(QSize(2, 3)), QVariant(QByteArray("1")), QVariant(7), QVariant(7u)};
    QList<int> expected;
    // Only values that repeat nothing are kept here. Equality across kinds need not carry over
    // from one pair to the next, so a value that equals only an earlier repeat does not count as
    // seen.
    QList<QVariant> seen;
    for (int i = 0; i < values.size(); ++i) {
        bool repeat = false;
        for (QVariant const& each : seen)
            if (each == values.at(i)) {
                repeat = true;
                break;
            }
        if (repeat)
            expected << i;
        else
            seen << values.at(i);
    }
    // Identical pairs such as the two QSize(2, 3) values, where index 14 repeats index 13, keep
    // the comparison from passing on two empty lists.
    ASSERT_FALSE(expected.isEmpty());
    BinDuplicateFinder::SeenValues hashed;
    QList<int> repeated;
    for (int i = 0; i < values.size(); ++i)
        if (hashed.seenBefore(values.at(i)))
            repeated << i;
    EXPECT_EQ(repeated, expected);
}

} // namespace
