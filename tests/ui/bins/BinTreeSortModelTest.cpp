// The bin sort and filter proxy: the shown bin, its ancestors, the kind and metadata filters, sorting and
// the clips in display order.
#include "BinsTestSupport.h"

#include "timeline/SequenceClip.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/model/BrowserFilter.h"

#include <QItemSelectionModel>
#include <QSignalSpy>

// Puts the sort proxy over a real bin model and compares the names it shows with a small known
// tree. Project holds A and a loose clip, and A holds zeta, the bin Sub and alpha, with inner
// inside Sub. Each test picks the shown bin with setRootIndex before looking at rows, since the
// proxy's row filter depends on it. The tests speak in source indexes, which the helper maps to
// the proxy.
class BinTreeSortModelTest : public BinsTest
{
protected:
    // All twelve low bits set, so no kind is held back; tests narrow the view by passing fewer
    // bits.
    static constexpr int AllKinds = 0xfff;
    static constexpr int AllMeta = 0xfff;

    void SetUp() override
    {
        BinsTest::SetUp();
        m_sub = bin(QStringLiteral("Sub"), {node("inner")});
        m_a = bin(QStringLiteral("A"), {node("zeta"), m_sub, node("alpha")});
        m_root = bin(QStringLiteral("Project"), {m_a, node("loose")});
        // The root goes in before the proxy is connected, so the proxy starts on a filled tree.
        m_model.setLazyRoot(m_root);
        m_sort.setSourceModel(&m_model);
        m_sort.setFilterFlags(AllKinds);
        m_sort.setFilterMetaFlags(AllMeta);
    }
    QModelIndex rootIndex() const { return m_model.getRootIndex(); }
    // Worked out anew on each call, because a plain model index must not be kept once rows are
    // added or removed.
    QModelIndex aIndex() const { return m_model.index(0, 0, rootIndex()); }
    // Expects a parent the proxy still lets through. One that is filtered out maps to an invalid
    // index, and the loop would then list the top level instead.
    QStringList shown(QModelIndex const& sourceParent)
    {
        QModelIndex const parent = m_sort.mapFromSource(sourceParent);
        QStringList out;
        for (int row = 0; row < m_sort.rowCount(parent); ++row)
            out << m_sort.index(row, 0, parent).data().toString();
        return out;
    }

    // Declared before the proxy, so it is destroyed after it and the proxy's source outlives the
    // proxy.
    BinTreeModel m_model{nullptr, true};
    BinTreeSortModel m_sort;
    LazyClipPtr m_sub;
    LazyClipPtr m_a;
    LazyClipPtr m_root;
};

TEST_F(BinTreeSortModelTest, ShowsOnlyTheDirectEntriesOfTheShownBin)
{
    // An invalid index stands for the level above the root row, where Project is the only entry.
    m_sort.setRootIndex(QModelIndex());
    EXPECT_EQ(shown(QModelIndex()), QStringList({"Project"}));
    EXPECT_EQ(m_sort.getBinModel(), &m_model);

    // Row 1 of A is Sub, two levels below the root row, so both Project and A must stay as
    // ancestors while loose, zeta and alpha go.
    m_sort.setRootIndex(m_model.index(1, 0, aIndex()));
    // The path to the shown bin stays mappable; the ancestors' other entries go.
    EXPECT_EQ(shown(rootIndex()), QStringList({"A"}));
    EXPECT_EQ(shown(aIndex()), QStringList({"Sub"}));
    EXPECT_EQ(shown(m_model.index(1, 0, aIndex())), QStringList({"inner"}));

    m_sort.setRootIndex(aIndex());
    EXPECT_EQ(shown(aIndex()), QStringList({"zeta", "Sub", "alpha"}));
    // Whatever the filters, a sub-bin's entries are never shown.
    EXPECT_TRUE(shown(m_model.index(1, 0, aIndex())).isEmpty());
}

TEST_F(BinTreeSortModelTest, FiltersByKindAndTreatsUnloadedClipsAsUnratedAndUnlabelled)
{
    m_sort.setRootIndex(aIndex());
    m_sort.setFilterFlags(BrowserFilter::Bins);
    EXPECT_EQ(shown(aIndex()), QStringList({"Sub"}));
    m_sort.setFilterFlags(AllKinds);
    // Rating 0 (bit 0) and no label (bit 6) are what an unloaded clip has.
    m_sort.setFilterMetaFlags(AllMeta & ~0x1);
    EXPECT_TRUE(shown(aIndex()).isEmpty());
    // Starts again from the full mask, so rating 0 is allowed once more and only the missing label
    // can hide the rows.
    m_sort.setFilterMetaFlags(AllMeta & ~0x40);
    EXPECT_TRUE(shown(aIndex()).isEmpty());
    // Filtering must work without loading clips; otherwise showing a large bin would load all of
    // it.
    EXPECT_FALSE(m_a->toBinClip()->getContentAt(0)->isClipLoaded());
}

TEST_F(BinTreeSortModelTest, RepeatedRequestsChangeNothing)
{
    m_sort.setRootIndex(aIndex());
    // A sort shows up as layoutChanged and a narrower filter as rowsRemoved, so unchanged counts
    // mean that no work was repeated.
    QSignalSpy layout(&m_sort, &QAbstractItemModel::layoutChanged);
    QSignalSpy removed(&m_sort, &QAbstractItemModel::rowsRemoved);
    m_sort.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(shown(aIndex()), QStringList({"Sub", "alpha", "zeta"}));
    int const sorts = layout.count();
    m_sort.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(layout.count(), sorts);
    m_sort.sort(0, Qt::DescendingOrder);
    // The exact reverse of the ascending order: Sub moves from first to last, so bins are not
    // pinned to the top.
    EXPECT_EQ(shown(aIndex()), QStringList({"zeta", "alpha", "Sub"}));

    m_sort.setFilterFlags(BrowserFilter::Bins);
    int const after = removed.count();
    // Zeta and alpha must really have been removed here, or the equal count after the repeat would
    // prove nothing.
    EXPECT_GT(after, 0);
    m_sort.setFilterFlags(BrowserFilter::Bins);
    EXPECT_EQ(removed.count(), after);
}

TEST_F(BinTreeSortModelTest, SortedClipsSkipSequencesAndSubBinEntries)
{
    QModelIndex const seq = m_model.addEmptySequence(QStringLiteral("Seq"), aIndex(), false);
    ASSERT_TRUE(seq.isValid());
    m_sort.setRootIndex(aIndex());
    m_sort.sort(0, Qt::DescendingOrder);
    // Takes the bin as a proxy index but returns clips, not indexes. Seq, Sub and Sub's inner are
    // left out.
    QList<LazyClipPtr> const clips = m_sort.getSortedClips(m_sort.mapFromSource(aIndex()));
    QStringList out;
    for (LazyClipPtr const& clip : clips)
        out << clip->getName();
    EXPECT_EQ(out, QStringList({"zeta", "alpha"}));
}

TEST_F(BinTreeSortModelTest, SelectedSourceRowsCountOnlyWholeRows)
{
    m_sort.setRootIndex(aIndex());
    QModelIndex const parent = m_sort.mapFromSource(aIndex());
    QItemSelectionModel selection(&m_sort);
    int const last = m_sort.columnCount(parent) - 1;
    // Row 0 is selected across its full width, while row 2 gets just one cell and so must not
    // count.
    selection.select(QItemSelection(m_sort.index(0, 0, parent), m_sort.index(0, last, parent)),
                     QItemSelectionModel::Select);
    selection.select(m_sort.index(2, 1, parent), QItemSelectionModel::Select);
    QModelIndexList const rows = m_sort.getSelectedSourceRows(&selection);
    ASSERT_EQ(rows.size(), 1);
    // The result is a source index in column 0. No sort is active, so proxy row 0 is also source
    // row 0, zeta.
    EXPECT_EQ(rows[0], m_model.index(0, 0, aIndex()));
}
