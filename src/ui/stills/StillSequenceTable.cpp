/*
 * Shows the file names of a still-sequence clip as table rows and turns menu actions and drops
 * into commands for that clip. An edit does not touch the rows itself: apply() hands a command to
 * the clip, and the rows change when the clip's fileMapSignal reaches onClipUpdated(). A row's
 * number is the file's position in the clip's file map, so ranges pass between the two unchanged.
 * The constructor leaves the table empty, and populateRows() does the first fill. Names are read
 * from the file map under its lock.
 */
#include "ui/stills/StillSequenceTable.h"

#include "core/Logger.h"
#include "ui/stills/Editor.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QDir>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QSet>
#include <QStandardItemModel>

#include <algorithm>

namespace plx::still_sequence {

QString const StillSequenceTable::kItemToolTip =
    QStringLiteral("Click and drag this row to reorder frames in the TIFF sequence");

namespace {

// Repainting stays off while a drop is handled and comes back however the handling ends.
class UpdatesSuspended
{
public:
    explicit UpdatesSuspended(QWidget* widget) : m_widget(widget) { m_widget->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { m_widget->setUpdatesEnabled(true); }
    // A copy would switch updates back on when it was destroyed, while the first object was still
    // meant to hold them off.
    UpdatesSuspended(UpdatesSuspended const&) = delete;
    UpdatesSuspended& operator=(UpdatesSuspended const&) = delete;

private:
    QWidget* m_widget;
};

} // namespace

StillSequenceTable::StillSequenceTable(TOVA::StillSequenceClip* clip, QWidget* parent)
    : QTableView(parent), m_clip(clip), m_model(new QStandardItemModel(this))
{
    setDragDropMode(QAbstractItemView::DragDrop);
    // Names come from the file map; editing a cell in place would change the shown text and not
    // the sequence.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting would break the rule that row number equals file position, on which every command
    // range rests.
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setModel(m_model);

    m_menu = new TovaMenu(this);
    auto add = [this](QString const& text, void (StillSequenceTable::*slot)()) {
        connect(m_menu->addAction(text), &QAction::triggered, this, slot);
    };
    add(QStringLiteral("Cut"), &StillSequenceTable::onCutAction);
    add(QStringLiteral("Copy"), &StillSequenceTable::onCopyAction);
    add(QStringLiteral("Paste"), &StillSequenceTable::onPasteAction);
    m_menu->addSeparator();
    add(QStringLiteral("Delete"), &StillSequenceTable::onDeleteAction);
    add(QStringLiteral("Replace"), &StillSequenceTable::onReplaceAction);
    add(QStringLiteral("Insert Before"), &StillSequenceTable::onInsertAction);

    // A null clip is allowed: the table then stays empty and apply() does nothing.
    if (m_clip)
        m_clipConnection =
            m_clip->fileMapSignal.connect([this](TOVA::StillSequenceChange const& c) { onClipUpdated(c); });
}

StillSequenceTable::~StillSequenceTable()
{
    // The connected lambda captures this, so the link is cut before any member of the table is
    // destroyed.
    m_clipConnection.disconnect();
}

// Looks the position up in the map's ByPos index and gives an empty string when there is no clip
// or no such position. The update visitor calls this while the clip is signalling, so the lock has
// to be obtainable at that point.
QString StillSequenceTable::fileNameAt(int pos) const
{
    if (!m_clip)
        return {};
    auto const locked = m_clip->acquireFileMapLock();
    auto const& byPos = locked.map().get<TOVA::ByPos>();
    auto const it = byPos.find(pos);
    return it == byPos.end() ? QString() : it->fileName;
}

QStandardItem* StillSequenceTable::newRowItem(QString const& name) const
{
    auto* const item = new QStandardItem(name);
    item->setToolTip(kItemToolTip);
    return item;
}

void StillSequenceTable::populateRows()
{
    m_model->clear();
    m_menuTarget = QPersistentModelIndex();
    // The names are copied out so that the lock is released before the model changes and its
    // signals run other code.
    std::vector<QString> names;
    if (m_clip) {
        auto const locked = m_clip->acquireFileMapLock();
        for (auto const& file : locked.map().get<TOVA::ByPos>())
            names.push_back(file.fileName);
    }
    m_model->setRowCount(int(names.size()));
    // clear() dropped the column and its header as well as the rows, so both are set up again on
    // every fill.
    m_model->setColumnCount(1);
    m_model->setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("File Name")));
    for (std::size_t pos = 0; pos < names.size(); ++pos) {
        QStandardItem* const item = newRowItem(names[pos]);
        // Rows inserted later keep the default QStandardItem flags, which add ItemIsEditable to
        // these; NoEditTriggers keeps the user from editing them all the same.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
                       Qt::ItemIsEnabled);
        m_model->setItem(int(pos), 0, item);
    }
    verticalHeader()->setFont(QFont(QStringLiteral("Arial"), 9));
    verticalHeader()->setDefaultSectionSize(14);
    verticalHeader()->setFont(QFont(QStringLiteral("Arial"), 18));
    // select() does not move the current index, so this line does not itself cause a
    // currentRowChanged.
    if (m_model->rowCount() > 0)
        selectionModel()->select(m_model->index(0, 0), QItemSelectionModel::ClearAndSelect);
}

void StillSequenceTable::currentChanged(QModelIndex const& current, QModelIndex const&)
{
    scrollTo(current);
    // When there is no current index any more, current is invalid and listeners get -1.
    emit currentRowChanged(current.row());
}

QList<QStandardItem*> StillSequenceTable::selectedItems() const
{
    QList<QStandardItem*> items;
    for (QModelIndex const& index : selectionModel()->selectedIndexes())
        if (QStandardItem* const item = m_model->itemFromIndex(index))
            items << item;
    return items;
}

// Reads the selection, not the view's current index. With several rows selected it returns the one
// selectedIndexes() lists first, which need not be the topmost.
int StillSequenceTable::currentRow() const
{
    QModelIndexList const selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

int StillSequenceTable::currentColumn() const
{
    QModelIndexList const selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().column();
}

QStandardItem* StillSequenceTable::itemAt(QPoint const& point) const
{
    // A point below the last row has no valid index, so the result is null; dropEvent() relies on
    // that.
    return m_model->itemFromIndex(indexAt(point));
}

// For the texts "3", "3" and "a.tif" the set holds 3 and 0, so the result is 2.
int StillSequenceTable::getRowCount(QList<QStandardItem*> const& items)
{
    QSet<int> numbers;
    for (QStandardItem* const item : items)
        numbers.insert(item->text().toInt());
    return numbers.size();
}

void StillSequenceTable::updateRowSize(int first, int last)
{
    verticalHeader()->setFont(QFont(QStringLiteral("Arial"), 9));
    // The height matches the default section size set in populateRows(); change both together or
    // the rows will differ.
    for (int row = first; row < last; ++row)
        setRowHeight(row, 14);
    verticalHeader()->setFont(QFont(QStringLiteral("Arial"), 18));
}

void StillSequenceTable::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A click outside the rows stores an invalid index, so menuTargetRow() then gives -1 and
        // Paste, Insert and Replace do nothing.
        m_menuTarget = QPersistentModelIndex(indexAt(event->pos()));
        m_menu->move(event->globalPos() + QPoint(10, 10));
        // show() returns at once, unlike exec(), so the press still reaches QTableView before an
        // action is chosen.
        m_menu->show();
    }
    QTableView::mousePressEvent(event);
}

int StillSequenceTable::menuTargetRow() const
{
    return m_menuTarget.isValid() ? m_menuTarget.row() : -1;
}

std::pair<int, int> StillSequenceTable::actionRange() const
{
    // The right-clicked row is the action's row only when nothing is selected: an earlier right click
    // must not widen a later selection's Delete or Cut.
    QList<int> rows;
    for (QStandardItem* const item : selectedItems())
        rows << item->row();
    if (rows.isEmpty() && menuTargetRow() >= 0)
        rows << menuTargetRow();
    if (rows.isEmpty())
        return {0, 0};
    // The end is one past the highest row: selected rows 4, 2 and 3 give {2, 5}.
    auto const [low, high] = std::minmax_element(rows.begin(), rows.end());
    return {*low, *high + 1};
}

void StillSequenceTable::apply(TOVA::StillSequenceCmd const& cmd)
{
    if (m_clip)
        m_clip->applyCmd(cmd);
}

void StillSequenceTable::fillClipboard()
{
    // Cleared before anything else, so copying with nothing selected leaves an empty list and a
    // later Paste does nothing. The list belongs to this table and is not the system clipboard.
    m_clipboard.clear();
    if (!m_clip)
        return;
    // Names can repeat in a sequence: the row's position tells which file it is.
    QList<int> rows;
    for (QStandardItem* const item : selectedItems())
        if (item->column() == 0)
            rows << item->row();
    // The selection is not promised in row order, and Paste inserts the paths in the order they
    // are stored.
    std::sort(rows.begin(), rows.end());
    auto const locked = m_clip->acquireFileMapLock();
    auto const& byPos = locked.map().get<TOVA::ByPos>();
    for (int row : rows)
        if (auto const it = byPos.find(row); it != byPos.end())
            m_clipboard << it->fullPath;
}

void StillSequenceTable::onDeleteAction()
{
    auto const [first, last] = actionRange();
    if (first == last)
        return;
    apply(TOVA::DeleteCmd{first, last});
}

void StillSequenceTable::onCutAction()
{
    // The paths are taken first: after the delete, the same row numbers would lead to other files
    // or none.
    fillClipboard();
    auto const [first, last] = actionRange();
    apply(TOVA::DeleteCmd{first, last});
}

void StillSequenceTable::onCopyAction()
{
    fillClipboard();
}

void StillSequenceTable::onPasteAction()
{
    if (m_clipboard.isEmpty() || menuTargetRow() < 0)
        return;
    // The list is kept after a paste, so the same files can be pasted again elsewhere.
    apply(TOVA::InsertCmd{menuTargetRow(), Editor::filesFromPaths(m_clipboard), false});
}

QStringList StillSequenceTable::chooseImages() const
{
    return TovaWidgetFactory::getOpenFileNames(QStringLiteral("Select Image"), QDir::homePath(),
                                               Editor::createDialogFilter());
}

void StillSequenceTable::onInsertAction()
{
    Logger::Instance().log(8, "StillSequenceTable::onInsertAction()");
    QStringList const paths = chooseImages();
    // The target is checked after the dialog closes, because rows may have changed while it was
    // open and the persistent index then follows its row or lapses.
    if (paths.isEmpty() || menuTargetRow() < 0)
        return;
    apply(TOVA::InsertCmd{menuTargetRow(), Editor::filesFromPaths(paths), false});
}

// Starts at the right-clicked row even when other rows are selected, unlike Delete, which prefers
// the selection.
void StillSequenceTable::onReplaceAction()
{
    QStringList const paths = chooseImages();
    if (paths.isEmpty() || menuTargetRow() < 0)
        return;
    apply(TOVA::ReplaceCmd{menuTargetRow(), Editor::filesFromPaths(paths), false});
}

// Takes the selected rows as the dragged block and sends a single move command. The base class
// handler is not called, so the model does not rearrange items on its own.
void StillSequenceTable::dropEvent(QDropEvent* event)
{
    UpdatesSuspended const suspended(this);
    QList<QStandardItem*> const selected = selectedItems();
    QStandardItem* const target = itemAt(event->pos());
    if (selected.isEmpty() || !target)
        return;
    int const source = std::min_element(selected.begin(), selected.end(),
                                        [](auto* a, auto* b) { return a->row() < b->row(); })[0]
                           ->row();
    int dest = target->row();
    if (source == dest)
        return;
    int const n =
        int(std::count_if(selected.begin(), selected.end(), [](auto* i) { return i->column() == 0; }));
    // A block that would run past the end is placed so that it ends on the target row. With 10
    // rows, a block of 3 dropped on row 8 gives 8 + 3 = 11, so dest becomes 6 and the block fills
    // rows 6 to 8.
    if (dest + n > m_model->rowCount())
        dest = dest - n + 1;
    apply(TOVA::MoveCmd{source, source + n, dest});
    event->setDropAction(event->proposedAction());
    event->accept();
}

// Reads each name afresh from the clip, so the change needs to carry just a range. The range is
// cut off at the model's last row.
void StillSequenceTable::refreshTexts(int first, int last)
{
    for (int row = first; row < last && row < m_model->rowCount(); ++row)
        if (QStandardItem* const item = m_model->item(row, 0))
            item->setText(fileNameAt(row));
}

void StillSequenceTable::onClipUpdated(TOVA::StillSequenceChange const& change)
{
    // One overload per kind of change: apply_visitor will not compile if a kind in the variant has
    // no overload that accepts it.
    struct Visitor : boost::static_visitor<void>
    {
        StillSequenceTable* table;
        void operator()(TOVA::StillSequenceChanged const& u) const { table->refreshTexts(u.first, u.last); }
        void operator()(TOVA::StillSequenceDeleted const& u) const
        {
            // removeRows takes a count, not an end: first 2 and last 5 remove 3 rows.
            table->m_model->removeRows(u.first, u.last - u.first);
        }
        void operator()(TOVA::StillSequenceInserted const& u) const
        {
            int const before = table->m_model->rowCount();
            table->m_model->insertRows(u.first, u.last - u.first);
            // The names are looked up in the clip, so it must already hold the new files when it
            // sends this change.
            for (int row = u.first; row < u.last; ++row)
                table->m_model->setItem(row, 0, table->newRowItem(table->fileNameAt(row)));
            // An insert above the selected row shifts its number without a currentChanged() call,
            // so the number is sent again.
            emit table->currentRowChanged(table->currentRow());
            table->updateRowSize(before, table->m_model->rowCount());
        }
        void operator()(TOVA::StillSequenceMoved const& u) const
        {
            // Refreshes the whole span between the old and new places, since the files in between
            // shift too. Moving [2, 4) to 6 rewrites rows 2 to 7; moving [6, 8) to 2 rewrites the
            // same rows. Only texts change, so the selection keeps its row numbers.
            if (u.first < u.dest)
                table->refreshTexts(u.first, u.dest + u.last - u.first);
            else
                table->refreshTexts(u.dest, u.last);
        }
        // Nothing else reverses while the table is shown, but if it happens the names must follow.
        void operator()(TOVA::StillSequenceReversed const& u) const { table->refreshTexts(u.first, u.last); }
    };
    Visitor visitor;
    visitor.table = this;
    boost::apply_visitor(visitor, change);
}

} // namespace plx::still_sequence
