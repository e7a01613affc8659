/*
 * Shows a store's presets as an editable list and writes changes to the store as they happen.
 * exec() fills the model with items that hold a row id and the store; an edited name reaches the
 * store through PresetItem::setData(), a deletion through deleteSelected(). Delete keys get there
 * by two routes, the event filter on the list and the dialog's own key handler, and the context
 * menu offers both actions.
 */
#include "ui/effects/EffectPresetManagerDialog.h"

#include "core/Logger.h"
#include "ui/effects/EffectPresetDb.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QShortcut>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// One user preset; a new name typed into the list renames it in the store.
class PresetItem : public QStandardItem
{
public:
    // The base constructor sets the text while the object is still a plain QStandardItem, so the
    // override of setData() below is not called and filling the list renames nothing.
    PresetItem(QString const& name, int rowId, boost::shared_ptr<EffectPresetDb> const& store)
        : QStandardItem(name), m_rowId(rowId), m_store(store)
    {
    }

    int rowId() const { return m_rowId; }

    void setData(QVariant const& value, int role) override
    {
        // The model passes a committed edit on with EditRole, and setText() would come in as
        // DisplayRole; both therefore write to the store. Other roles go straight to the base
        // class.
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            QString const name = value.toString();
            Logger::Instance().log(11, "Renaming %d to %s", m_rowId, name.toUtf8().constData());
            if (!m_store || !m_store->renamePreset(m_rowId, name))
                TovaWidgetFactory::showMessageBox(
                    QObject::tr("Couldn't rename preset to %1").arg(name), QObject::tr("Error Renaming Preset"));
        }
        QStandardItem::setData(value, role);
    }

private:
    int m_rowId;
    // Shared, so the store lives at least as long as an item that may still write to it.
    boost::shared_ptr<EffectPresetDb> m_store;
};

} // namespace

EffectPresetManagerDialog::EffectPresetManagerDialog(QWidget* parent)
    : TovaDialog(parent), m_model(new QStandardItemModel(this)), m_list(new QListView(this))
{
    setWindowTitle(tr("Manage Presets"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TovaNoFocusItemDelegate(m_list));
    m_list->setObjectName(QStringLiteral("ListViewWithBorders"));
    m_list->setToolTip(tr("Double-click to rename. Backspace to delete. Right-click to show a menu."));
    m_list->installEventFilter(this);

    TovaPushButton* const close = TovaWidgetFactory::newPushButton(tr("Close"), this);
    close->setFixedSize(90, 28);
    connect(close, SIGNAL(clicked()), this, SLOT(accept()));
    // Closes with accept(), like the button, instead of QDialog's reject() on Escape: renames and
    // deletions are already stored, so there is nothing to cancel.
    auto* const escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, SIGNAL(activated()), this, SLOT(accept()));

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_list);
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

int EffectPresetManagerDialog::exec(boost::shared_ptr<EffectPresetDb> const& store, QString const& classId)
{
    // Must be set before the presets are read, because addPreset() hands m_store to each new item.
    m_store = store;
    // Lets the same dialog run again without keeping the rows of the previous call.
    m_model->clear();
    if (m_store)
        m_store->iteratePresets(classId, [this](QString const& name, int rowId) { addPreset(name, rowId); });
    if (m_model->rowCount() == 0)
        return QDialog::Rejected;
    // Gives the delete keys and the menu a current row from the start.
    m_list->setCurrentIndex(m_model->index(0, 0));
    // Without arguments this is the base dialog's exec(), brought in by the using declaration, not
    // a recursion.
    return exec();
}

void EffectPresetManagerDialog::addPreset(QString const& name, int rowId)
{
    m_model->appendRow(new PresetItem(name, rowId, m_store));
}

int EffectPresetManagerDialog::presetCount() const
{
    return m_model->rowCount();
}

void EffectPresetManagerDialog::deleteSelected()
{
    TovaYesNoMessageBox question(tr("Are you sure you want to delete this preset? This action cannot be undone."),
                                 tr("Delete Preset"), this);
    if (!question.exec())
        return;
    // The cast relies on addPreset() being the only place that adds rows, with PresetItem objects.
    // With no current row itemFromIndex() gives null and nothing is deleted.
    auto* const item = static_cast<PresetItem*>(m_model->itemFromIndex(m_list->currentIndex()));
    if (!item)
        return;
    QString const name = item->text();
    Logger::Instance().log(11, "Removing effect preset %s", name.toUtf8().constData());
    // The store goes first, so a preset it could not delete stays in the list.
    if (m_store && m_store->removePreset(item->rowId()))
        m_model->removeRow(item->row());
    else
        TovaWidgetFactory::showMessageBox(tr("Unable to remove effect preset %1.").arg(name),
                                          tr("Error Removing Preset"));
}

void EffectPresetManagerDialog::renameSelected()
{
    // Only opens the editor in the list; the store is written when the edit is committed, in
    // PresetItem::setData().
    m_list->edit(m_list->currentIndex());
}

bool EffectPresetManagerDialog::isDeleteKey(int key)
{
    return key == Qt::Key_Backspace || key == Qt::Key_Delete;
}

void EffectPresetManagerDialog::keyPressEvent(QKeyEvent* event)
{
    // Covers key presses that reach the dialog while another widget, such as the Close button, has
    // the focus; those on the list are consumed in eventFilter().
    if (isDeleteKey(event->key()))
        deleteSelected();
    TovaDialog::keyPressEvent(event);
}

bool EffectPresetManagerDialog::eventFilter(QObject* watched, QEvent* event)
{
    // While a name is edited its editor has the keys, not the list.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* const key = static_cast<QKeyEvent*>(event);
        // Accepted, or the key would go on to the dialog and ask a second time.
        if (isDeleteKey(key->key())) {
            deleteSelected();
            key->accept();
            return true;
        }
    }
    return TovaDialog::eventFilter(watched, event);
}

void EffectPresetManagerDialog::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_menuOpen)
        return;
    // exec() runs an event loop of its own, in which another context menu event can arrive; the
    // flag makes the handler ignore it until this menu has closed.
    m_menuOpen = true;
    TovaMenu menu(this);
    menu.addAction(tr("Delete"), this, SLOT(deleteSelected()));
    menu.addAction(tr("Rename"), this, SLOT(renameSelected()));
    menu.exec(event->globalPos());
    m_menuOpen = false;
}
