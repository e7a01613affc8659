/*
 * Connects a source model to a table view through a row filter that a search field drives, and
 * adds copying, closing and position keeping around it. buildTable, open to derived windows,
 * creates the filter, view and field; until then the pointers are null, which updateRowVisibility
 * and copyToClipboard check for. Escape arrives as a key press, shortcut override or shortcut, and
 * event sends each to handleKey.
 */
#include "ui/bins/MetadataTableDialog.h"

#include "ui/bins/BinMetadataFilterModel.h"
#include "ui/bins/BinMetadataTableView.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcutEvent>

MetadataTableDialog::MetadataTableDialog(QWidget* parent) : TovaDialog(parent)
{
    setModal(false);
}

void MetadataTableDialog::buildTable(QAbstractItemModel* model,
                                     boost::shared_ptr<BinTableColumns> const& rows, QString const& viewName)
{
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("Type to search"));

    m_filter = new BinMetadataFilterModel(this);
    m_filter->setSourceModel(model);
    m_filter->setRows(rows);
    connect(m_search, &QLineEdit::textChanged, m_filter, &QSortFilterProxyModel::setFilterFixedString);

    m_view = new BinMetadataTableView(this);
    m_view->setObjectName(viewName);
    m_view->setAlternatingRowColors(true);
    m_view->setModel(m_filter);
    m_view->setItemDelegate(new TovaNoFocusItemDelegate(m_view));
}

void MetadataTableDialog::updateRowVisibility()
{
    // Clearing the field also resets the text filter through textChanged, so the recalculation
    // starts from an unsearched table.
    if (m_search)
        m_search->clear();
    if (m_filter)
        m_filter->recalculate();
}

void MetadataTableDialog::copyToClipboard(bool withNames)
{
    if (!m_view)
        return;
    QModelIndexList const selected = m_view->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    QString text;
    for (QModelIndex const& each : selected) {
        // Mapped to the source model so that column 0 of the same row can be read for the name.
        // Each selected cell gives one line: a cell 24 in a row named FPS gives FPS, a tab and 24
        // with names, else just 24.
        QModelIndex const cell = m_filter->mapToSource(each);
        if (withNames)
            text += cell.model()->index(cell.row(), 0).data().toString() + QLatin1Char('\t');
        text += cell.data().toString() + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

bool MetadataTableDialog::handleKey(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

bool MetadataTableDialog::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (handleKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        break;
    case QEvent::ShortcutOverride:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Accepting claims the key before a shortcut elsewhere can take it; the window closes
            // right here rather than on a later key press.
            event->accept();
            handleKey(Qt::Key_Escape);
            return true;
        }
        break;
    case QEvent::Shortcut: {
        QKeySequence const keys = static_cast<QShortcutEvent*>(event)->key();
        // The sequence includes modifiers, so only plain Escape matches, while the key events
        // above compare the key alone.
        if (keys.count() > 0 && keys[0] == Qt::Key_Escape && handleKey(Qt::Key_Escape))
            return true;
        break;
    }
    case QEvent::Hide:
        setProperty("last_pos", pos());
        break;
    case QEvent::Show:
        // Never hidden, it stays where its owner placed it rather than at the screen's corner.
        if (property("last_pos").isValid())
            move(property("last_pos").toPoint());
        break;
    default:
        break;
    }
    return TovaDialog::event(event);
}

void MetadataTableDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_C && event->modifiers() == Qt::ControlModifier) {
        copyToClipboard(false);
        return;
    }
    TovaDialog::keyPressEvent(event);
}

void MetadataTableDialog::contextMenuEvent(QContextMenuEvent* event)
{
    TovaMenu* menu = TovaWidgetFactory::newMenu(this);
    // popup returns at once, so the menu must outlive this call and deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Copy"), this, [this] { copyToClipboard(false); });
    menu->addAction(tr("Copy With Headers"), this, [this] { copyToClipboardWithHeaders(); });
    menu->popup(event->globalPos());
}
