/*
 * Shows only the bins of a bin tree model, by filtering it through a proxy on the file ending. The
 * view and its signals work with proxy indexes while the model and this class's own signals use
 * source indexes, so nearly every method maps between the two first. A change of the current row
 * goes out as binSelected. Edits from keys and the context menu act on the current bin and go to
 * the model, except renaming, which is only requested by signal.
 */
#include "ui/bins/BinSparseTreeView.h"

#include "clip/Clip.h"
#include "clip/ClipLabel.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace {

constexpr int TranscodeMode = 5;

// The escaped dot is part of the ending, so "a.transcodebinclip" does not match the second pattern
// alone and needs its own alternative.
QString binsExpression(int mode)
{
    return mode == TranscodeMode ? QStringLiteral("\\.transcodebinclip$|\\.binclip$") : QStringLiteral("\\.binclip$");
}

} // namespace

BinSparseTreeView::BinSparseTreeView(QWidget* parent) : TovaTreeView(parent), m_proxy(new QSortFilterProxyModel(this))
{
    // The text in column 2 is what the pattern is tested against. The proxy does not filter
    // recursively, so a bin below a rejected row stays hidden too.
    m_proxy->setFilterKeyColumn(2);
    m_proxy->setFilterRegularExpression(QRegularExpression(binsExpression(0)));
    m_proxy->setDynamicSortFilter(true);
    header()->hide();
    setIndentation(15);
    // The tree measures one row and takes its height for all, so rows must not differ in height.
    setUniformRowHeights(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    if (qApp && qGuiApp->devicePixelRatio() > 1.0)
        setIconSize(QSize(16, 16));
    connect(this, &QAbstractItemView::doubleClicked, this, &BinSparseTreeView::onDoubleClicked);
}

void BinSparseTreeView::setActiveModel(BinTreeModel* model, BinTreeSortModel*, QModelIndex const&,
                                       QItemSelectionModel*, BinContextMenu*)
{
    // Besides saving work, this keeps expandRequested from being connected twice, as that
    // connection is not a unique one.
    if (model == m_model)
        return;
    // Drops only the old model's signals to this view; the view's connections to itself stay.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_proxy->setSourceModel(model);
    setModel(m_proxy);
    if (!model)
        return;
    // For the first model this comes before currentChanged is connected, so choosing the root here
    // sends no binSelected.
    setCurrentIndex(m_proxy->mapFromSource(model->getRootIndex()));
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &BinSparseTreeView::onCurrentChanged,
            Qt::UniqueConnection);
    // The view outlives a change of model, so without UniqueConnection each new model would make
    // these slots run once more per signal.
    connect(this, &QTreeView::expanded, this, &BinSparseTreeView::onExpanded, Qt::UniqueConnection);
    connect(this, &QTreeView::collapsed, this, &BinSparseTreeView::onCollapsed, Qt::UniqueConnection);
    connect(model, &BinTreeModel::expandRequested, this, &BinSparseTreeView::onExpandRequested);
    expand(m_proxy->mapFromSource(model->getRootIndex()));
    // Has to follow the connection to expandRequested, or requests emitted during the call would
    // be lost.
    model->requestExpandNodes(QModelIndex());
    // The header has these sections only once the model is set; column 0 alone stays visible.
    for (int column = 1; column < model->columnCount(); ++column)
        header()->setSectionHidden(column, true);
}

void BinSparseTreeView::setModelRoot(QModelIndex const& sourceIndex)
{
    setCurrentIndex(m_proxy->mapFromSource(sourceIndex));
    // The root row may be current already, so currentChanged would not fire.
    if (sourceIndex.row() == 0)
        emit binSelected(sourceIndex);
}

void BinSparseTreeView::setModeBinSparseTreeView(ModeSettings const& mode)
{
    m_mode = int(mode);
    // Setting the expression filters again at once, so transcode bins appear or vanish with the
    // mode.
    m_proxy->setFilterRegularExpression(QRegularExpression(binsExpression(m_mode)));
}

void BinSparseTreeView::onExpanded(QModelIndex const& index)
{
    if (m_model)
        m_model->onExpanded(m_proxy->mapToSource(index));
}

void BinSparseTreeView::onCollapsed(QModelIndex const& index)
{
    if (m_model)
        m_model->onCollapsed(m_proxy->mapToSource(index));
}

void BinSparseTreeView::onExpandRequested(QModelIndex const& sourceIndex)
{
    expand(m_proxy->mapFromSource(sourceIndex));
}

void BinSparseTreeView::onCurrentChanged(QModelIndex const& current, QModelIndex const&)
{
    if (!m_model)
        return;
    QModelIndex source = m_proxy->mapToSource(current);
    // With no current row the root stands in, so receivers get the root instead of an invalid
    // index.
    if (!source.isValid())
        source = m_model->getRootIndex();
    emit binSelected(source);
}

QModelIndex BinSparseTreeView::currentSourceIndex() const
{
    return m_proxy->mapToSource(currentIndex());
}

bool BinSparseTreeView::isBinBelowRoot(QModelIndex const& sourceIndex) const
{
    // The common guard for renaming, deleting and the longer context menu: the root bin is
    // excluded, and so is everything while no model is set.
    return m_model && sourceIndex.isValid() && sourceIndex != m_model->getRootIndex();
}

void BinSparseTreeView::rename()
{
    QModelIndex const source = currentSourceIndex();
    if (isBinBelowRoot(source))
        emit renameRequested(m_model, source);
}

void BinSparseTreeView::deleteSelected()
{
    QModelIndex const source = currentSourceIndex();
    if (!isBinBelowRoot(source))
        return;
    // Moving the current row sends binSelected, and receivers may change the model, so the bin is
    // held by a persistent index. The move comes first so that the selection is already on another
    // row when the bin goes.
    QPersistentModelIndex const doomed(source);
    setCurrentIndex(moveCursor(QAbstractItemView::MoveUp, Qt::NoModifier));
    m_model->removeClips({doomed});
}

void BinSparseTreeView::addBin()
{
    if (m_model)
        m_model->addEmptyBin(QString(), currentSourceIndex());
}

// The text in missing is a printf format that must take exactly one int, the value; it is logged
// when the model has no column of that name.
void BinSparseTreeView::setColumnValue(char const* name, int value, char const* missing)
{
    if (!m_model)
        return;
    int const column = m_model->columnIndexByName(QString::fromLatin1(name));
    if (column < 0) {
        Logger::Instance().log(4, QString::asprintf(missing, value).toStdString().c_str());
        return;
    }
    QModelIndex const source = currentSourceIndex();
    // Writes to the named column in the current bin's own row, through the source model and not
    // the proxy.
    m_model->setData(m_model->index(source.row(), column, source.parent()), value, Qt::EditRole);
}

void BinSparseTreeView::labelSelected()
{
    // The value travels in the data of the action that fired. A direct call has no sender and does
    // nothing.
    auto const* action = qobject_cast<QAction const*>(sender());
    if (!action || action->data().toInt() < 0)
        return;
    setColumnValue("Label", action->data().toInt(), "Label column does not exist! Can't set label to %d");
}

void BinSparseTreeView::rateSelected()
{
    auto const* action = qobject_cast<QAction const*>(sender());
    if (!action)
        return;
    setColumnValue("Rating", action->data().toInt(), "Rating column does not exist! Can't set rating to %d");
}

void BinSparseTreeView::keyPressEvent(QKeyEvent* event)
{
    // Keys handled here do not reach the base class, so Return renames and has no other effect in
    // the tree.
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        deleteSelected();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        rename();
        return;
    default:
        TovaTreeView::keyPressEvent(event);
    }
}

// The caller deletes the menu after use, as contextMenuEvent() does.
QMenu* BinSparseTreeView::makeContextMenu()
{
    TovaMenu* menu = TovaWidgetFactory::newMenu(this);
    QAction* newBin = menu->addAction(tr("New Bin"), this, &BinSparseTreeView::addBin);
    newBin->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    QModelIndex const source = currentSourceIndex();
    // On the root, or with no current bin, New Bin is the only entry.
    if (!isBinBelowRoot(source))
        return menu;

    // These defaults stand when the clip cannot be had: 0 marks the "None" rating, while -1 equals
    // no label value and marks nothing.
    int rating = 0;
    int label = -1;
    if (BinTreeModel::LazyClipPtr const lazy = m_model->getClip(source))
        if (boost::shared_ptr<TOVA::Clip> const clip = lazy->getClip()) {
            rating = clip->getRating();
            if (boost::shared_ptr<ClipLabel> const clipLabel = clip->getLabel())
                label = int(clipLabel->getType());
        }
    menu->addSeparator();
    menu->addAction(tr("Delete"), this, &BinSparseTreeView::deleteSelected)->setShortcut(QKeySequence(Qt::Key_Delete));
    menu->addAction(tr("Rename..."), this, &BinSparseTreeView::renameSelected)
        ->setShortcut(QKeySequence(Qt::Key_Return));
    QMenu* labels = menu->addMenu(tr("Label"));
    for (int value = 0; value <= 6; ++value) {
        QAction* entry = labels->addAction(ClipLabel::toString(ClipLabel::LabelType(value)), this,
                                           &BinSparseTreeView::labelSelected);
        entry->setData(value);
        // Only the entry with the bin's present value is checkable, so it alone carries a check
        // mark.
        entry->setCheckable(value == label);
        entry->setChecked(value == label);
    }
    QMenu* ratings = menu->addMenu(tr("Rating"));
    for (int value = 0; value <= 5; ++value) {
        // The rating is drawn as that many stars, 3 as "***"; 0 would give an empty text and is
        // named instead.
        QAction* entry = ratings->addAction(value == 0 ? tr("None") : QString(value, QLatin1Char('*')), this,
                                            &BinSparseTreeView::rateSelected);
        entry->setData(value);
        entry->setCheckable(value == rating);
        entry->setChecked(value == rating);
    }
    return menu;
}

void BinSparseTreeView::contextMenuEvent(QContextMenuEvent*)
{
    // exec() runs its own event loop, in which another context menu event can arrive; the flag
    // keeps a second menu from opening over the first.
    if (m_menuOpen)
        return;
    m_menuOpen = true;
    // The menu opens at the pointer, not at the event's position, so one called up by key appears
    // there too.
    QPoint const at = QCursor::pos();
    QMenu* const menu = makeContextMenu();
    menu->exec(at);
    delete menu;
    m_menuOpen = false;
}
