/*
 * Shows a list of preset names with add and remove buttons and reports the user's actions as
 * signals, keeping no preset data itself. Adding announces a save, removing a delete, and a
 * finished rename a save under the new name followed by a delete of the old. A rename spans two
 * handlers: the double click stores the entry and its old name in m_renaming and m_oldName, and
 * the item change that follows checks the new name against the rest of the list.
 */
#include "ui/export/stills/StillsExportPresetWidget.h"

#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

StillsExportPresetWidget::StillsExportPresetWidget(QWidget* parent)
    : QWidget(parent),
      m_list(new QListWidget),
      m_add(TovaWidgetFactory::newPushButton(QStringLiteral("+"))),
      m_remove(TovaWidgetFactory::newPushButton(QStringLiteral("-")))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->setSpacing(0);
    layout->addSpacing(2);
    auto* label = new QLabel(QStringLiteral("Saved Presets"));
    label->setObjectName(QStringLiteral("BlackBackgroundLabel"));
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addSpacing(10);
    auto* row = new QHBoxLayout;
    m_add->setFixedSize(20, 20);
    m_remove->setFixedSize(20, 20);
    row->addWidget(m_add);
    row->addSpacing(2);
    row->addWidget(m_remove);
    row->addStretch();
    layout->addLayout(row);

    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->setViewMode(QListView::ListMode);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWordWrap(true);
    m_list->setItemDelegate(new TovaNoFocusItemDelegate(m_list));
    // In QListView, setMovement(Static) turns dragging off, so this has to come after it. DragOnly
    // then lets entries be dragged out while nothing can be dropped in.
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setSortingEnabled(false);

    connect(m_add, &QPushButton::clicked, this, &StillsExportPresetWidget::addPreset);
    connect(m_remove, &QPushButton::clicked, this, &StillsExportPresetWidget::removePreset);
    connect(m_list, &QListWidget::currentTextChanged, this, &StillsExportPresetWidget::exportPresetChanged);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &StillsExportPresetWidget::presetDoubleClicked);
    connect(m_list, &QListWidget::itemChanged, this, &StillsExportPresetWidget::presetDoneEditing);
    updateRemoveButton();
}

QString StillsExportPresetWidget::currentText() const
{
    QListWidgetItem const* item = m_list->currentItem();
    return item ? item->text() : QString();
}

QStringList StillsExportPresetWidget::names() const
{
    QStringList texts;
    for (int i = 0; i < m_list->count(); ++i)
        texts << m_list->item(i)->text();
    return texts;
}

// Adds 1 for each match, comparing exact text with case. The except entry is passed over, so a
// rename can look for its new name without finding itself.
int StillsExportPresetWidget::countNamed(QString const& name, QListWidgetItem const* except) const
{
    int count = 0;
    for (int i = 0; i < m_list->count(); ++i)
        count += m_list->item(i) != except && m_list->item(i)->text() == name;
    return count;
}

void StillsExportPresetWidget::setPresetList(QStringList const& names)
{
    // clear deletes the items, so a pending rename would be left pointing at a dead one.
    m_renaming = nullptr;
    m_list->clear();
    for (QString const& name : names) {
        auto* item = new QListWidgetItem(name);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_list->addItem(item);
    }
    updateRemoveButton();
}

void StillsExportPresetWidget::setCurrentPreset(QString const& name)
{
    // An unknown name, or one listed twice, leaves the selection alone; past this test the loop
    // meets a single match.
    if (countNamed(name) != 1)
        return;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->text() == name)
            m_list->setCurrentRow(i);
    }
}

// Takes the lowest free number: with "Export Preset 1" and "Export Preset 3" in the list, the new
// one is "Export Preset 2".
void StillsExportPresetWidget::addPreset()
{
    int n = 1;
    while (countNamed(QStringLiteral("Export Preset %1").arg(n)) > 0)
        ++n;
    QString const name = QStringLiteral("Export Preset %1").arg(n);
    auto* item = new QListWidgetItem(name);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_list->addItem(item);
    updateRemoveButton();
    // The save goes out before the entry becomes current, so listeners hear of the new preset
    // before exportPresetChanged names it.
    emit saveCurrentExportPreset(name);
    m_list->setCurrentItem(item);
}

void StillsExportPresetWidget::removePreset()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    // The item is about to be deleted, so the pending rename must not keep its address.
    if (item == m_renaming)
        m_renaming = nullptr;
    // Sent while the item still exists, since its text is needed. The item is used again below, so
    // it has to stay in the list until the signal returns.
    emit deleteExportPreset(item->text());
    // takeItem hands ownership to the caller, hence the delete.
    delete m_list->takeItem(m_list->row(item));
    updateRemoveButton();
}

void StillsExportPresetWidget::presetDoubleClicked(QListWidgetItem* item)
{
    // The pending rename belongs to this entry alone, so a change of another entry never ends it.
    m_oldName = item->text();
    m_renaming = item;
}

void StillsExportPresetWidget::presetDoneEditing(QListWidgetItem* item)
{
    // itemChanged comes for changes other than a rename too; those end here.
    if (!item || item != m_renaming)
        return;
    m_renaming = nullptr;
    QString const name = item->text();
    if (name == m_oldName)
        return;
    // An empty name, or one another entry already has, is undone: renaming "A" to an existing "B"
    // puts "A" back and sends no signal.
    if (name.isEmpty() || countNamed(name, item) > 0) {
        // Keeps the list from sending itemChanged for the restored text.
        QSignalBlocker const blocker(m_list);
        item->setText(m_oldName);
        return;
    }
    // For a rename from "A" to "B" this sends save "B", then delete "A", so the new name is
    // announced before the old one is dropped.
    emit saveCurrentExportPreset(name);
    emit deleteExportPreset(m_oldName);
}

void StillsExportPresetWidget::updateRemoveButton()
{
    // The last entry cannot be removed with the button. Called after each change in the number of
    // entries, and at construction.
    m_remove->setEnabled(m_list->count() > 1);
}
