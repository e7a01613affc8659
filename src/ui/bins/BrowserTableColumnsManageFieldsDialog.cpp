/*
 * Lists the saved field sets so that they can be renamed in place or deleted, and changes the file
 * only on OK. Each item shows the set's name and keeps its group key as user data, which ties an
 * edited text to its group. Deletions from the keyboard or the menu meet in onDelete(), which
 * collects the keys in m_deleted until accept() applies them.
 */
#include "ui/bins/BrowserTableColumnsManageFieldsDialog.h"

#include "core/SettingsFile.h"
#include "ui/bins/BrowserTableColumnsDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QVBoxLayout>

BrowserTableColumnsManageFieldsDialog::BrowserTableColumnsManageFieldsDialog(QWidget* parent)
    : TovaDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(tr("Manage Saved Fields"));
    m_list->setUniformItemSizes(true);
    m_list->installEventFilter(this);
    SettingsFile sets(BrowserTableColumnsDialog::fieldSetsPath());
    for (QString const& group : sets.childGroups()) {
        auto* item = new QListWidgetItem(sets.value(group + QStringLiteral("/name")).toString(), m_list);
        item->setData(Qt::UserRole, group);
        // List items are not editable by default; without this flag no name could be changed.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    }
    if (m_list->count() > 0)
        m_list->item(0)->setSelected(true);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_list);
    inner->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 0, 10, 10);
    outer->addLayout(inner);
}

void BrowserTableColumnsManageFieldsDialog::accept()
{
    SettingsFile sets(BrowserTableColumnsDialog::fieldSetsPath());
    // Writes every remaining name, changed or not. Deleted items have left the list already, so
    // this loop does not write their groups.
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem const* item = m_list->item(i);
        sets.setValue(item->data(Qt::UserRole).toString() + QStringLiteral("/name"), item->text());
    }
    for (QString const& group : m_deleted)
        sets.remove(group);
    // Writes the changes out before the dialog closes, so that the next reader of the file finds
    // them.
    sets.sync();
    TovaDialog::accept();
}

bool BrowserTableColumnsManageFieldsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list) {
        if (event->type() == QEvent::KeyPress && keyPressHandler(static_cast<QKeyEvent*>(event)))
            return true;
        if (event->type() == QEvent::ContextMenu) {
            contextMenuHandler(static_cast<QContextMenuEvent*>(event));
            return true;
        }
    }
    return TovaDialog::eventFilter(watched, event);
}

bool BrowserTableColumnsManageFieldsDialog::keyPressHandler(QKeyEvent* event)
{
    // Other keys return false and reach the list as usual, so moving through it still works.
    if (event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace)
        return false;
    onDelete();
    return true;
}

void BrowserTableColumnsManageFieldsDialog::contextMenuHandler(QContextMenuEvent* event)
{
    QMenu* menu = TovaWidgetFactory::newMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Delete"), this, &BrowserTableColumnsManageFieldsDialog::onDelete);
    menu->popup(event->globalPos());
}

void BrowserTableColumnsManageFieldsDialog::onDelete()
{
    // selectedItems() returns a list of its own, so items may be deleted during the loop. The key
    // is read first because deleting an item also takes it out of the widget.
    for (QListWidgetItem* item : m_list->selectedItems()) {
        m_deleted << item->data(Qt::UserRole).toString();
        delete item;
    }
}
