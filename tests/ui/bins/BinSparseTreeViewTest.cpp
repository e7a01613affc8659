// The bins-only tree: which rows it shows per workspace, what its keys and context menu do to the current
// bin, and the bin it reports as chosen.
#include "BinsTestSupport.h"

#include "ui/bins/BinSidebar.h"
#include "ui/bins/BinSparseTreeView.h"
#include "ui/viewer/ModeSettings.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>

// Drives the tree as a user does, with keys, menus and the current row, over a small project: A
// holding A1 and a clip, and B beside it. The tree shows a filtered proxy of the bin model, so the
// cases name rows by source index and the helpers map these to the proxy before reading or
// selecting. Results are read from the rows shown, the undo stack and the signals sent.
class BinSparseTreeViewTest : public BinsTest
{
protected:
    void SetUp() override
    {
        BinsTest::SetUp();
        // The clip inside A gives the filter something to hide.
        m_root = bin(QStringLiteral("Project"),
                     {bin(QStringLiteral("A"), {bin(QStringLiteral("A1")), node("clip")}), bin(QStringLiteral("B"))});
        m_model.setLazyRoot(m_root);
        m_sidebar = std::make_unique<BinSidebar>(m_tree);
        m_tree->setActiveModel(&m_model, nullptr, QModelIndex(), nullptr, nullptr);
        m_sidebar->resize(200, 300);
        m_sidebar->show();
        // A fatal failure here keeps the test body from running against a window that never
        // appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_sidebar.get()));
    }
    // An invalid index maps to an invalid one, so passing QModelIndex() lists the top level.
    QStringList shownUnder(QModelIndex const& sourceParent) const
    {
        QSortFilterProxyModel* proxy = m_tree->proxy();
        QModelIndex const parent = proxy->mapFromSource(sourceParent);
        QStringList out;
        for (int row = 0; row < proxy->rowCount(parent); ++row)
            out << proxy->index(row, 0, parent).data().toString();
        return out;
    }
    // Gives an invalid index when no row has the name; shownUnder() would then list the top level
    // instead.
    QModelIndex source(QString const& name, QModelIndex const& parent) const
    {
        for (int row = 0; row < m_model.rowCount(parent); ++row)
            if (m_model.index(row, 0, parent).data().toString() == name)
                return m_model.index(row, 0, parent);
        return QModelIndex();
    }
    // The view accepts only indexes of its own model, the proxy, so a source index has to be
    // mapped first.
    void makeCurrent(QModelIndex const& sourceIndex) { m_tree->setCurrentIndex(m_tree->proxy()->mapFromSource(sourceIndex)); }
    static QStringList texts(QMenu* menu)
    {
        QStringList out;
        for (QAction* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }

    // Declared before the sidebar and so destroyed after it, which keeps the model alive while the
    // widgets go.
    BinTreeModel m_model{nullptr, true};
    LazyClipPtr m_root;
    BinSparseTreeView* m_tree = new BinSparseTreeView;
    std::unique_ptr<BinSidebar> m_sidebar;
};

TEST_F(BinSparseTreeViewTest, ShowsBinsOnlyAndTranscodeBinsInTheirWorkspace)
{
    QModelIndex const root = m_model.getRootIndex();
    EXPECT_EQ(shownUnder(QModelIndex()), QStringList({"Project"}));
    EXPECT_EQ(shownUnder(root), QStringList({"A", "B"}));
    EXPECT_EQ(shownUnder(source("A", root)), QStringList({"A1"}));
    m_tree->setModeBinSparseTreeView(ModeSettings(5));
    // SetUp adds no such bin: the model holds it all along and the proxy lets it through in this
    // mode only.
    EXPECT_EQ(shownUnder(root), QStringList({"A", "B", "TranscodeBin"}));
    m_tree->setModeBinSparseTreeView(ModeSettings(0));
    EXPECT_EQ(shownUnder(root), QStringList({"A", "B"}));
}

TEST_F(BinSparseTreeViewTest, TheRootBinCanBeNeitherDeletedNorRenamed)
{
    QSignalSpy rename(m_tree, &BinSparseTreeView::renameRequested);
    makeCurrent(m_model.getRootIndex());
    std::unique_ptr<QMenu> const menu(m_tree->makeContextMenu());
    EXPECT_EQ(texts(menu.get()), QStringList({"New Bin"}));
    for (auto key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return})
        QTest::keyClick(m_tree, key);
    m_tree->onDoubleClicked(m_tree->currentIndex());
    // None of the keys nor the double click pushed a command.
    EXPECT_EQ(stack().count(), 0);
    EXPECT_EQ(rename.count(), 0);

    // Made only now, so selections from the steps above aren't counted.
    QSignalSpy chosen(m_tree, &BinSparseTreeView::binSelected);
    m_tree->setModelRoot(m_model.getRootIndex());
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(BinSparseTreeViewTest, DeleteMovesUpFirstAndTheMenuOffersLabelsAndRatings)
{
    QModelIndex const root = m_model.getRootIndex();
    makeCurrent(source("B", root));
    QSignalSpy rename(m_tree, &BinSparseTreeView::renameRequested);
    QTest::keyClick(m_tree, Qt::Key_Return);
    ASSERT_EQ(rename.count(), 1);
    // The second argument of the signal is the index to rename.
    EXPECT_EQ(rename[0][1].value<QModelIndex>().data().toString(), "B");

    std::unique_ptr<QMenu> const menu(m_tree->makeContextMenu());
    // Separators count as actions, so Label is at 4 and Rating at 5 below.
    EXPECT_EQ(texts(menu.get()), QStringList({"New Bin", "-", "Delete", "Rename...", "Label", "Rating"}));
    QMenu* labels = menu->actions()[4]->menu();
    ASSERT_EQ(labels->actions().size(), 7);
    EXPECT_EQ(labels->actions().first()->text(), "None");
    EXPECT_EQ(labels->actions().last()->text(), "None");
    QMenu* ratings = menu->actions()[5]->menu();
    EXPECT_EQ(texts(ratings), QStringList({"None", "*", "**", "***", "****", "*****"}));
    EXPECT_TRUE(ratings->actions()[0]->isChecked());
    // Entry 2 is two stars, as entry 0 is "None".
    ratings->actions()[2]->trigger();
    EXPECT_EQ(stack().undoText(), "Set Rating");

    QTest::keyClick(m_tree, Qt::Key_Delete);
    EXPECT_EQ(m_tree->currentIndex().data().toString(), "A");
    // Read from the project itself, not the proxy, so the bin the tree hides is listed as well.
    EXPECT_EQ(names(m_root), QStringList({"A", "TranscodeBin"}));
    // The rating and the delete; asking for a rename pushes nothing.
    EXPECT_EQ(stack().count(), 2);
}

TEST_F(BinSparseTreeViewTest, ASecondContextMenuWhileOneIsOpenIsIgnored)
{
    makeCurrent(source("A", m_model.getRootIndex()));
    QWidget* first = nullptr;
    QWidget* during = nullptr;
    // The event sent below doesn't return while its menu is open, so both timers fire inside the
    // menu's event loop: the first asks for another menu, the second looks at which is open and
    // closes it.
    QTimer::singleShot(50, [&] {
        first = QApplication::activePopupWidget();
        QContextMenuEvent again(QContextMenuEvent::Keyboard, QPoint(5, 5));
        QCoreApplication::sendEvent(m_tree->viewport(), &again);
    });
    QTimer::singleShot(150, [&] {
        during = QApplication::activePopupWidget();
        if (during)
            during->close();
    });
    QContextMenuEvent open(QContextMenuEvent::Keyboard, QPoint(5, 5));
    QCoreApplication::sendEvent(m_tree->viewport(), &open);
    // Without this, two null pointers would pass as equal when no menu opened at all.
    ASSERT_TRUE(first);
    EXPECT_EQ(during, first);
}
