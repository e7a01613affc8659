/*
 * Shows the look memories as a strip of tiles and turns mouse actions into calls on the thumbnail
 * model. The panel builds the model, the view and the context menu and ties them together. A
 * modified click goes from the view to onClicked, a right click goes to the menu, and both end in
 * storeAt or loadFrom on the model, which passes them to the bank. Tiles are redrawn through the
 * model's own signals, so nothing here refreshes the view.
 */
#include "ui/tools/look/LookMemoriesWidget.h"

#include "ui/widgets/FlexibleItemDelegate.h"
#include "ui/widgets/TovaMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

namespace {

// Draws a selected tile like any other.
class LookMemoriesItemDelegate : public FlexibleItemDelegate
{
public:
    explicit LookMemoriesItemDelegate(QObject* parent) : FlexibleItemDelegate(parent)
    {
        setCheckboxEnabled(false);
    }

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override
    {
        // The option is const, so the flag is taken off a copy; the other state bits still reach
        // the base painter.
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_Selected;
        FlexibleItemDelegate::paint(painter, plain, index);
    }
};

} // namespace

// --- Context menu ------------------------------------------------------------------------------------

LookMemoriesContextMenu::LookMemoriesContextMenu(LookMemoriesThumbnailModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
}

void LookMemoriesContextMenu::exec(QModelIndex const& index)
{
    if (m_busy)
        return;
    // The menu runs its own event loop, in which another request could arrive, so the flag is
    // raised before it opens and lowered once it closes.
    m_busy = true;
    TovaMenu menu;
    if (index.isValid()) {
        int const row = index.row();
        // Rows count from 0 and labels from 1: row 0 reads "Memory 1" with Alt+1, and row 5 reads
        // "Memory 6" with no shortcut.
        int const number = row + 1;
        // The last tile has no key of its own.
        bool const shortcut = row < 5;
        QAction* const store =
            menu.addAction(QStringLiteral("Copy Look from Viewer into Memory %1 (%2+Click)")
                               .arg(number)
                               .arg(QStringLiteral("Alt")),
                           this, SLOT(storeSelected()));
        // The row travels in the action's data, where indexOfSender reads it back.
        store->setData(row);
        if (shortcut)
            store->setShortcut(QKeySequence(QStringLiteral("Alt+%1").arg(number)));
        QAction* const load =
            menu.addAction(QStringLiteral("Paste Look from Memory %1 into the Viewer (%2+Click)")
                               .arg(number)
                               .arg(QStringLiteral("Ctrl")),
                           this, SLOT(loadSelected()));
        load->setData(row);
        if (shortcut)
            load->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(number)));
    }
    menu.exec(QCursor::pos());
    m_busy = false;
}

QModelIndex LookMemoriesContextMenu::indexOfSender() const
{
    // Works only inside a slot fired by an action, as sender() is null otherwise; the result is
    // then an invalid index.
    auto* const action = qobject_cast<QAction*>(sender());
    return action && m_model ? m_model->index(action->data().toInt(), 0) : QModelIndex();
}

void LookMemoriesContextMenu::storeSelected()
{
    if (qobject_cast<QAction*>(sender()))
        m_model->storeAt(indexOfSender());
}

void LookMemoriesContextMenu::loadSelected()
{
    if (qobject_cast<QAction*>(sender()))
        m_model->loadFrom(indexOfSender());
}

void LookMemoriesContextMenu::clearSelected()
{
    if (qobject_cast<QAction*>(sender()))
        m_model->clearAt(indexOfSender());
}

void LookMemoriesContextMenu::clearAll()
{
    // Clearing empties a memory without removing its row, so the row count holds steady during the
    // loop.
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->clearAt(m_model->index(row, 0));
}

// --- View --------------------------------------------------------------------------------------------

LookMemoriesThumbnailView::LookMemoriesThumbnailView(QWidget* parent) : QListView(parent)
{
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    // Each 105 by 70 cell holds the 100 by 50 icon and leaves 20 pixels of height for the number.
    // The fixed height of 140 is two such rows.
    setGridSize(QSize(105, 70));
    setIconSize(QSize(100, 50));
    setUniformItemSizes(true);
    setFixedHeight(140);
    setItemDelegate(new LookMemoriesItemDelegate(this));
    // These calls must follow setMovement, because Static movement switches dragging and dropping
    // off in QListView.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
}

// Tiles are labelled with digits, so the default search would move the current tile when a digit
// is typed.
void LookMemoriesThumbnailView::keyboardSearch(QString const&) {}

void LookMemoriesThumbnailView::startDrag(Qt::DropActions supportedActions)
{
    QListView::startDrag(supportedActions);
}

void LookMemoriesThumbnailView::dragEnterEvent(QDragEnterEvent* event)
{
    QListView::dragEnterEvent(event);
}

void LookMemoriesThumbnailView::dropEvent(QDropEvent* event)
{
    QListView::dropEvent(event);
}

void LookMemoriesThumbnailView::dragMoveEvent(QDragMoveEvent* event)
{
    QListView::dragMoveEvent(event);
    // Comes after the base class, which may have ignored the event over this spot. The model still
    // decides in dropMimeData whether the drop is taken.
    event->accept();
}

void LookMemoriesThumbnailView::contextMenuEvent(QContextMenuEvent* event)
{
    // Over empty space indexAt gives an invalid index, and the menu then gets no entries.
    if (m_menu)
        m_menu->exec(indexAt(event->pos()));
}

// --- Panel -------------------------------------------------------------------------------------------

LookMemoriesWidget::LookMemoriesWidget(QWidget* parent)
    : QWidget(parent), m_model(new LookMemoriesThumbnailModel(this)), m_view(new LookMemoriesThumbnailView),
      m_menu(new LookMemoriesContextMenu(m_model, this))
{
    // The model is declared ahead of the menu, so it was already built when the menu's constructor
    // received it.
    m_view->setModel(m_model);
    m_view->setContextMenu(m_menu);
    connect(m_view, SIGNAL(clicked(QModelIndex)), this, SLOT(onClicked(QModelIndex)));
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    // The view was created without a parent; adding it to the layout makes this widget its owner.
    layout->addWidget(m_view);
}

void LookMemoriesWidget::onClicked(QModelIndex index)
{
    // The clicked signal carries no modifiers, so they are read here. Alt is tested first: Alt and
    // Ctrl together store, and a plain click does nothing.
    Qt::KeyboardModifiers const modifiers = QGuiApplication::keyboardModifiers();
    if (modifiers & Qt::AltModifier)
        m_model->storeAt(index);
    else if (modifiers & Qt::ControlModifier)
        m_model->loadFrom(index);
}
