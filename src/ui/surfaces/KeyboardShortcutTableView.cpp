/*
 * Edits the shortcuts of the action selected in a table, one slot at a time, and settles clashes
 * with other actions. Selecting a row fills the slot drop-down from the action; a captured key
 * goes into the current slot, all slots are then written to the model, and only after that are
 * conflicts searched, because the search reads the live action. A clash opens a dialog that either
 * clears the other actions or empties the edited slot. Code that changes the selected action by
 * another route has to notify the model and call rebuildSlots(), or drop-down and action drift
 * apart.
 */
#include "ui/surfaces/KeyboardShortcutTableView.h"

#include "core/Logger.h"
#include "prefs/KeyboardShortcutSettings.h"
#include "ui/surfaces/KeyboardShortcutConflictDialog.h"
#include "ui/surfaces/KeyboardShortcutInputWidget.h"
#include "ui/surfaces/KeyboardShortcutTableModel.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaResetButtons.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QItemSelection>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void logWarning(char const* message)
{
    Logger::Instance().log(Logger::LevelWarning, "%s", message);
}

} // namespace

KeyboardShortcutTableView::KeyboardShortcutTableView(QWidget* parent)
    : QWidget(parent), m_table(new TovaTreeView(this)), m_input(new KeyboardShortcutInputWidget(this)),
      m_slots(TovaWidgetFactory::newComboBox(this)),
      m_addButton(TovaWidgetFactory::newPushButton(QStringLiteral("+"), this)),
      m_removeButton(TovaWidgetFactory::newPushButton(QStringLiteral("-"), this))
{
    auto* const layout = new QVBoxLayout(this);

    auto* const resetRow = new QHBoxLayout;
    resetRow->setContentsMargins(0, 0, 0, 0);
    resetRow->addStretch();
    // Connected by name through SLOT(), so renaming onResetAll() still compiles but breaks the
    // button at run time.
    resetRow->addLayout(TovaResetButtons::createTitleBarLayout(this, nullptr, SLOT(onResetAll())));
    layout->addLayout(resetRow);

    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // getSelectedIndex() expects exactly one selected row and treats other counts as no selection.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setRootIsDecorated(false);
    m_table->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_table);

    auto* const inputRow = new QHBoxLayout;
    m_slots->setMinimumWidth(110);
    m_slots->setFocusPolicy(Qt::NoFocus);
    // The activated signal fires only for the user's own choice, so code that sets the index also
    // calls onComboBoxChanged() itself.
    connect(m_slots, QOverload<int>::of(&QComboBox::activated), this,
            &KeyboardShortcutTableView::onComboBoxChanged);
    connect(m_input, &KeyboardShortcutInputWidget::shortcutChanged, this,
            &KeyboardShortcutTableView::onInputChanged);
    connect(m_input, &KeyboardShortcutInputWidget::reset, this, &KeyboardShortcutTableView::onResetInput);
    inputRow->addWidget(m_slots);
    inputRow->addWidget(m_input);
    layout->addLayout(inputRow);

    auto* const buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(0);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : {m_addButton, m_removeButton}) {
        button->setFixedSize(14, 15);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_addButton, &QPushButton::clicked, this, &KeyboardShortcutTableView::addAlternateShortcut);
    connect(m_removeButton, &QPushButton::clicked, this, &KeyboardShortcutTableView::removeShortcut);
    buttonRow->addWidget(m_addButton);
    buttonRow->addSpacing(2);
    buttonRow->addWidget(m_removeButton);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);

    // Nothing to edit until a row is chosen.
    m_input->setEnabled(false);
    m_addButton->setEnabled(false);
    m_removeButton->setEnabled(false);
}

void KeyboardShortcutTableView::setModel(QAbstractItemModel* model)
{
    m_table->setModel(model);
    m_model = dynamic_cast<KeyboardShortcutTableModel*>(model);
    if (!m_model)
        Logger::Instance().log(Logger::LevelSevere, "Internal error in KeyboardShortcutTableView");
    // The table gets its selection model in setModel(), so this connection has to come after that
    // call.
    if (m_table->selectionModel()) {
        connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &KeyboardShortcutTableView::onSelectionChanged);
    }
    // Unique, because the table stays the same when setModel() runs again, and a second connection
    // would call the slot twice per click.
    connect(m_table, &QAbstractItemView::clicked, this, &KeyboardShortcutTableView::onTableClicked,
            Qt::UniqueConnection);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &KeyboardShortcutTableView::fitColumns,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::rowsInserted, this, &KeyboardShortcutTableView::fitColumns,
                Qt::UniqueConnection);
    }
    fitColumns();
}

// Sets a minimum width at which both columns fit beside the scroll bar. With a name column of 200,
// shortcuts needing 150, a scroll bar of 15 and no frame, that is 365.
void KeyboardShortcutTableView::fitColumns()
{
    if (!m_table->model() || m_table->model()->columnCount() < 2)
        return;
    QHeaderView* const header = m_table->header();
    m_table->resizeColumnToContents(0);
    // QTreeView makes sizeHintForColumn() protected while QAbstractItemView has it public, hence
    // the cast; the call is virtual and still reaches the tree's version.
    int const shortcuts = std::max(header->sectionSizeHint(1), static_cast<QAbstractItemView*>(m_table)->sizeHintForColumn(1));
    m_table->setMinimumWidth(m_table->columnWidth(0) + shortcuts + m_table->verticalScrollBar()->sizeHint().width() +
                             2 * m_table->frameWidth());
}

QModelIndex KeyboardShortcutTableView::getSelectedIndex()
{
    // Asks for column 1, the only one setData() accepts, so the index can go straight to the
    // model.
    QModelIndexList const rows =
        m_table->selectionModel() ? m_table->selectionModel()->selectedRows(1) : QModelIndexList();
    if (rows.size() == 1)
        return rows.first();
    Logger::Instance().log(Logger::LevelWarning,
                           "Unexpected size %d in KeyboardShortcutTableView::getSelectedIndex()",
                           int(rows.size()));
    return {};
}

int KeyboardShortcutTableView::getSelectedRow()
{
    QModelIndex const index = getSelectedIndex();
    if (index.isValid())
        return index.row();
    logWarning("Invalid index in KeyboardShortcutTableView::getSelectedIndex()");
    return -1;
}

// A non-null result also means that m_model is set, which findConflicts() and onResetInput() rely
// on.
QAction* KeyboardShortcutTableView::getSelectedAction()
{
    int const row = getSelectedRow();
    if (row < 0) {
        logWarning("Invalid row in KeyboardShortcutTableView::getSelectedAction()");
        return nullptr;
    }
    if (!m_model) {
        logWarning("No model in KeyboardShortcutTableView::getSelectedAction()");
        return nullptr;
    }
    return m_model->getAction(row);
}

void KeyboardShortcutTableView::onSelectionChanged(QItemSelection const&, QItemSelection const&)
{
    rebuildSlots();
}

// An action with two shortcuts gets the slots "Primary" and "Alternate 1", so a slot's index
// equals the shortcut's position in the action's list. Without a selected action the old slots
// stay.
void KeyboardShortcutTableView::rebuildSlots()
{
    QAction* const action = getSelectedAction();
    if (!action) {
        logWarning("No selected action in KeyboardShortcutTableView::onSelectionChanged()");
        return;
    }
    m_slots->clear();
    QList<QKeySequence> const shortcuts = action->shortcuts();
    for (int i = 0; i < shortcuts.size(); ++i) {
        QString const text = shortcuts.at(i).toString(QKeySequence::NativeText);
        Logger::Instance().log(Logger::LevelVerbose, "Sequence text=%s", text.toLocal8Bit().constData());
        m_slots->addItem(i == 0 ? QStringLiteral("Primary") : QStringLiteral("Alternate %1").arg(i), text);
    }
    // An action without shortcuts still needs a slot to type into; it carries no data until a key
    // is captured.
    if (shortcuts.isEmpty())
        m_slots->addItem(QStringLiteral("Primary"));
    m_slots->setCurrentIndex(0);
    onComboBoxChanged(0);
    m_input->setFocus();
    m_input->setEnabled(true);
    m_addButton->setEnabled(true);
    m_removeButton->setEnabled(true);
    findConflicts();
}

void KeyboardShortcutTableView::onComboBoxChanged(int item)
{
    m_input->setKeySequence(KeyboardShortcutAction::parseKeySequence(m_slots->itemData(item).toString(),
                                                                     QKeySequence::NativeText));
}

void KeyboardShortcutTableView::onInputChanged(QKeySequence const& sequence)
{
    m_slots->setItemData(m_slots->currentIndex(), sequence.toString(QKeySequence::NativeText));
    updateModel();
    findConflicts();
}

// Replaces the action's whole shortcut list with the slots in their order, even if only one slot
// has changed.
void KeyboardShortcutTableView::updateModel()
{
    QModelIndex const index = getSelectedIndex();
    if (!index.isValid()) {
        logWarning("Invalid index in KeyboardShortcutTableView::onInputChanged()");
        return;
    }
    if (!m_model) {
        logWarning("No model in KeyboardShortcutTableView::onInputChanged()");
        return;
    }
    QStringList texts;
    for (int item = 0; item < m_slots->count(); ++item)
        texts << m_slots->itemData(item).toString();
    m_model->setData(index, texts.join(QLatin1Char('\n')), Qt::EditRole);
}

void KeyboardShortcutTableView::findConflicts()
{
    QAction* const action = getSelectedAction();
    if (!action)
        return;
    QList<QKeySequence> const shortcuts = action->shortcuts();
    int const position = m_slots->currentIndex();
    // setData() skips empty slots, so the list can be shorter than the drop-down: with one
    // shortcut and an empty Alternate 1 selected, position 1 is not below size 1 and there is
    // nothing to check.
    if (position < 0 || position >= shortcuts.size())
        return;
    QKeySequence const sequence = shortcuts.at(position);
    if (sequence.isEmpty())
        return;
    QList<KeyboardShortcutConflictDialog::ConflictingAction> conflicts;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QAction* const other = m_model->getAction(row);
        if (other && other != action && other->shortcuts().contains(sequence))
            conflicts << KeyboardShortcutConflictDialog::ConflictingAction(other, row);
    }
    if (conflicts.isEmpty())
        return;
    KeyboardShortcutConflictDialog dialog(sequence, conflicts, this);
    // The shortcut is already in the edited action at this point, so declining has to take it out
    // again.
    if (dialog.exec() == QDialog::Accepted)
        resolveConflicts(dialog.getConflictingRows());
    else
        clearInput();
}

void KeyboardShortcutTableView::resolveConflicts(QList<int> const& rows)
{
    if (!m_model)
        return;
    for (int row : rows) {
        if (QAction* const action = m_model->getAction(row)) {
            // The other action loses all its shortcuts, not just the clashing one. This bypasses
            // setData(), so the changed cell is announced by hand.
            action->setShortcuts(QList<QKeySequence>());
            m_model->emitDataChanged(m_model->index(row, 1));
        }
    }
    m_table->viewport()->update();
}

void KeyboardShortcutTableView::clearInput()
{
    // Emits nothing, so the direct call below is the only one to reach onInputChanged().
    m_input->setKeySequence(QKeySequence());
    onInputChanged(QKeySequence());
}

void KeyboardShortcutTableView::removeShortcut()
{
    // The last slot is emptied instead of removed, which leaves the drop-down an entry to type
    // into.
    if (m_slots->count() < 2) {
        clearInput();
        return;
    }
    m_slots->removeItem(m_slots->currentIndex());
    // Has to precede the rebuild, which reads the action and numbers the slots afresh: once
    // Alternate 1 is removed, the former Alternate 2 takes its name.
    updateModel();
    rebuildSlots();
}

void KeyboardShortcutTableView::addAlternateShortcut()
{
    // The count serves as both index and number of the new slot: with Primary and Alternate 1 it
    // is 2, giving "Alternate 2" at index 2. The action stays unchanged until a key is captured.
    int const item = m_slots->count();
    m_slots->addItem(QStringLiteral("Alternate %1").arg(item));
    m_slots->setCurrentIndex(item);
    onComboBoxChanged(item);
}

void KeyboardShortcutTableView::onResetInput()
{
    QAction* const action = getSelectedAction();
    if (!action) {
        logWarning("No selected action in KeyboardShortcutTableView::onResetInput()");
        return;
    }
    KeyboardShortcutAction::resetToDefaultShortcuts(action);
    QModelIndex const index = getSelectedIndex();
    if (!index.isValid()) {
        logWarning("No selected index in KeyboardShortcutTableView::onResetInput()");
        return;
    }
    m_model->emitDataChanged(index);
    // Also searches for conflicts, so a default that another action has taken meanwhile opens the
    // dialog.
    rebuildSlots();
}

void KeyboardShortcutTableView::onTableClicked(QModelIndex const&)
{
    m_input->setFocus();
}

void KeyboardShortcutTableView::onResetAll()
{
    if (!m_model)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row)
        KeyboardShortcutAction::resetToDefaultShortcuts(m_model->getAction(row));
    // The resets went straight to the actions, so the table learns of them through this signal.
    m_model->emitAllDataChanged();
    rebuildSlots();
}
