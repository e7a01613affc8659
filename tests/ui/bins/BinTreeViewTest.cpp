// The bin list view through the bin's sort proxy: visible columns and their stored lists, zoom, keys,
// the context menu, drops onto a bin row, and no type-ahead search.
#include "BinsTestSupport.h"

#include "clip/ClipMimeData.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/BinTreeView.h"
#include "ui/bins/BrowserTableColumnsDialog.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/widgets/PanelLookCheck.h"
#include "ui/widgets/TovaApplicationStyle.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Records each request; the first one asks again while it is open.
class RecordingMenu : public BinContextMenu
{
public:
    // The view is still inside its own handler here, so a nested event it passed on would leave
    // two calls after one click. The size check sends that event for the first call only, which
    // keeps the recursion bounded.
    void exec(boost::shared_ptr<TOVA::LazyClip> const& item, QModelIndex const& index, int selected) override
    {
        calls.append({item, index, selected});
        if (calls.size() == 1 && view) {
            QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(5, 5));
            QCoreApplication::sendEvent(view->viewport(), &again);
        }
    }
    struct Call
    {
        // Null when the request came from empty space; the index is then invalid too.
        boost::shared_ptr<TOVA::LazyClip> item;
        QModelIndex index;
        int selected;
    };
    QList<Call> calls;
    // Not owned. While it is null, exec records the call and sends no nested event.
    QAbstractItemView* view = nullptr;
};

} // namespace

class BinTreeViewTest : public BinsTest
{
protected:
    void SetUp() override
    {
        BinsTest::SetUp();
        // Target is entry 0, alpha 1 and beta 2, ahead of the transcode bin that the model
        // appends.
        m_root = bin(QStringLiteral("Project"), {bin(QStringLiteral("Target")), node("alpha"), node("beta")});
        m_model.setLazyRoot(m_root);
        m_sort.setSourceModel(&m_model);
        m_sort.setFilterFlags(0xfff);
        m_sort.setFilterMetaFlags(0xfff);
        m_sort.setRootIndex(m_model.getRootIndex());
        m_view = std::make_unique<BinTreeView>(&m_model, &m_sort, &m_menu);
        // The view sits on the proxy, so it needs the proxy's index for the root, not the model's
        // own.
        m_view->setRootIndex(m_sort.mapFromSource(m_model.getRootIndex()));
        m_view->resize(500, 300);
        m_menu.view = m_view.get();
        m_view->show();
        // Row rectangles and mouse positions are only meaningful once the window is laid out and
        // exposed. A failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void TearDown() override
    {
        // The view goes first, as it holds pointers to the model, proxy and menu and must not
        // outlive the base fixture's teardown.
        m_view.reset();
        BinsTest::TearDown();
    }
    // Returns an index of the proxy; map it to the source before handing it to the model.
    QModelIndex entry(QString const& name) const { return entryOf(*m_view, name); }

    BinTreeModel m_model{nullptr, true};
    BinTreeSortModel m_sort;
    RecordingMenu m_menu;
    std::unique_ptr<BinTreeView> m_view;
    LazyClipPtr m_root;
};

TEST_F(BinTreeViewTest, VisibleColumnsMatchNamesExactlyAndAreStoredInTheRootBin)
{
    auto enabledNames = [&] { return m_view->getVisibleColumns(false); };
    QStringList const all = enabledNames();
    // An empty list does not hide everything: it means all columns.
    m_view->setVisibleColumns(false, {});
    EXPECT_EQ(enabledNames(), all);
    // "camera" differs from "Camera" in case, so it matches no column and is dropped, from the
    // stored list as well.
    m_view->setVisibleColumns(false, {"Name", "camera"});
    EXPECT_EQ(enabledNames(), QStringList({"Name"}));
    EXPECT_TRUE(m_view->header()->isSectionHidden(m_model.columnIndexByName("Camera")));
    EXPECT_FALSE(m_view->header()->isSectionHidden(0));
    EXPECT_EQ(m_model.getRoot()->getViewSettings().tableColumns, QStringList({"Name"}));
    // With no known name left, the view falls back to all columns instead of showing none.
    m_view->setVisibleColumns(false, {"No Such Column"});
    EXPECT_EQ(enabledNames(), all);

    // Both stored lists round-trip, and the full list keeps deciding the full table's sections.
    QStringList const restricted = {m_model.getColumnsRestricted()->get(0)->name(),
                                    m_model.getColumnsRestricted()->get(3)->name()};
    m_view->setVisibleColumns(false, {"Name", "Path"});
    // The first argument picks the list. Writing the restricted one must leave Name and Path in
    // place as the full one.
    m_view->setVisibleColumns(true, restricted);
    EXPECT_EQ(m_view->getVisibleColumns(true), restricted);
    EXPECT_EQ(m_model.getRoot()->getViewSettings().restrictedTableColumns, restricted);
    EXPECT_EQ(m_view->getVisibleColumns(false), QStringList({"Name", "Path"}));
}

TEST_F(BinTreeViewTest, ZoomAndKeys)
{
    m_view->zoom(10);
    EXPECT_EQ(m_view->iconSize(), QSize(120, 60));
    EXPECT_EQ(m_view->getZoom(), 10);

    QSignalSpy rating(m_view.get(), &BinTreeView::ratingRequested);
    QSignalSpy rename(m_view.get(), &BinTreeView::renameRequested);
    // Ctrl+Return reports through the same signal as a double click, so whoever handles opening
    // needs just one connection.
    QSignalSpy open(m_view.get(), &QAbstractItemView::doubleClicked);
    QSignalSpy remove(m_view.get(), &BinTreeView::deleteRequested);
    // The keys act on the current row, so one has to be set first.
    m_view->setCurrentIndex(entry("alpha"));
    QTest::keyClick(m_view.get(), Qt::Key_3);
    // 7 is no rating, so the single signal recorded is the 3 from the key before.
    QTest::keyClick(m_view.get(), Qt::Key_7);
    ASSERT_EQ(rating.count(), 1);
    EXPECT_EQ(rating[0][0].toInt(), 3);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    ASSERT_EQ(rename.count(), 1);
    // The signal's index goes straight into the source model, so it must already be mapped from
    // the proxy.
    EXPECT_EQ(m_model.getItemPtr(rename[0][0].value<QModelIndex>())->getName(), "alpha");
    QTest::keyClick(m_view.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(rename.count(), 1);
    QTest::keyClick(m_view.get(), Qt::Key_Backspace);
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    EXPECT_EQ(remove.count(), 2);

    // Letters do not jump to a matching row.
    QTest::keyClicks(m_view.get(), "be");
    EXPECT_EQ(m_view->currentIndex().data().toString(), "alpha");
}

TEST_F(BinTreeViewTest, ContextMenuOnEmptySpaceCarriesNoItemAndIsNotReentered)
{
    // The selection must still be counted when the click misses every row: no item, no index, yet
    // one selected.
    m_view->selectionModel()->select(entry("alpha"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // At y 290 in a view 300 high the point lies well below the few rows.
    QContextMenuEvent empty(QContextMenuEvent::Mouse, QPoint(250, 290));
    QCoreApplication::sendEvent(m_view->viewport(), &empty);
    // One call, although the menu sent a second event while open: the view dropped that one.
    ASSERT_EQ(m_menu.calls.size(), 1);
    EXPECT_FALSE(m_menu.calls[0].item);
    EXPECT_FALSE(m_menu.calls[0].index.isValid());
    EXPECT_EQ(m_menu.calls[0].selected, 1);

    QRect const row = m_view->visualRect(entry("beta"));
    // Sent after the first menu has returned, so it also shows that the block on nested requests
    // is lifted again.
    QContextMenuEvent onRow(QContextMenuEvent::Mouse, row.center());
    QCoreApplication::sendEvent(m_view->viewport(), &onRow);
    ASSERT_EQ(m_menu.calls.size(), 2);
    EXPECT_EQ(m_menu.calls[1].item->getName(), "beta");
}

TEST_F(BinTreeViewTest, AClipDroppedOnABinRowMovesInOneUndoStep)
{
    QModelIndex const alpha = m_sort.mapToSource(entry("alpha"));
    // The caller owns the mime data and it has to live until the drop is delivered. It is built by
    // the source model, hence the mapped index.
    std::unique_ptr<QMimeData> const data(m_model.mimeData({alpha}));
    QPoint const at = m_view->visualRect(entry("Target")).center();
    // Enter and move come before the drop, because Qt's item views work out the drop position
    // while the drag moves.
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view->viewport(), &move);
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // As the drag manager delivers it: not yet taken.
    drop.setAccepted(false);
    QCoreApplication::sendEvent(m_view->viewport(), &drop);
    LazyClipPtr const target = m_root->toBinClip()->getContentAt(0);
    EXPECT_EQ(names(target), QStringList({"alpha"}));
    // The move takes alpha out of the root and puts it into Target, yet it must be one command so
    // that a single undo reverses both halves.
    EXPECT_EQ(stack().count(), 1);
    stack().undo();
    EXPECT_TRUE(names(target).isEmpty());
}

// The full table's every caption whole at its column's first width, also once the columns are chosen again.
TEST_F(BinTreeViewTest, EveryHeaderCaptionShowsWholeAtItsColumnsFirstWidth)
{
    // Applied before the view is built, since the width a caption needs depends on the style.
    TovaApplicationStyle::ensureApplied();
    BinTreeView view(&m_model, &m_sort, &m_menu);
    QHeaderView* const header = view.header();
    // The first pass sees a new view's widths, the second the widths after columns have been
    // hidden and chosen again.
    for (bool const chosenAgain : {false, true}) {
        SCOPED_TRACE(chosenAgain);
        if (chosenAgain)
            view.setVisibleColumns(false, {"Name", "Clip Original Image Pipeline", "Clip Current Image Pipeline"});
        // A hidden section has size 0, so every section is shown before its caption is measured.
        for (int i = 0; i < header->count(); ++i)
            header->setSectionHidden(i, false);
        // Wider than the whole header, so no caption is cut off merely because the header had to
        // scroll.
        view.resize(header->length() + 40, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        // The last section's right edge equals the header's length only while the header is not
        // scrolled, which the caption check relies on.
        ASSERT_EQ(header->sectionViewportPosition(header->count() - 1) + header->sectionSize(header->count() - 1),
                  header->length());
        EXPECT_TRUE(panellook::captionsWhole(header, header->rect()));
    }
}

// Choosing the columns again keeps the widths of the columns kept; a column added starts at its caption.
TEST_F(BinTreeViewTest, ChosenColumnsKeepTheirWidths)
{
    QHeaderView* const header = m_view->header();
    int const camera = m_model.columnIndexByName("Camera");
    int const clip = m_model.columnIndexByName("Clip");
    int const duration = m_model.columnIndexByName("Duration");
    m_view->setVisibleColumns(false, {"Name", "Camera", "Clip", "Reel"});
    EXPECT_EQ(header->sectionSize(0), 180);

    // Clip dragged narrower than its caption, as far as the header lets it.
    int const narrow = header->minimumSectionSize();
    // If the header's minimum were as wide as the caption, a kept width could not be told from one
    // reset to the caption.
    ASSERT_LT(narrow, header->sectionSizeHint(clip));
    header->resizeSection(camera, 300);
    header->resizeSection(clip, narrow);
    // Queued beforehand because trigger() does not return until the dialog closes; the timer fires
    // inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<BrowserTableColumnsDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // Only Duration is ticked. The boxes of the columns already shown stay as they are, so
        // those columns count as kept.
        for (QCheckBox* box : dialog->checkBoxes())
            if (box->text() == QLatin1String("Duration"))
                box->setChecked(true);
        dialog->accept();
    });
    m_view->editColumnsAction()->trigger();

    ASSERT_FALSE(header->isSectionHidden(duration));
    EXPECT_EQ(header->sectionSize(0), 180);
    EXPECT_EQ(header->sectionSize(camera), 300);
    // Kept even though it is too narrow for the caption: the caption's width applies to newly
    // added columns such as Duration, not to a width the user chose.
    EXPECT_EQ(header->sectionSize(clip), narrow);
    EXPECT_GE(header->sectionSize(duration), header->sectionSizeHint(duration));
}
