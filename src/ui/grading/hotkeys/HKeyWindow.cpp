/*
 * Fills a two-column table with shortcuts and their descriptions and closes on Escape, H or a
 * mouse release. The constructor takes the rows from the actions that keyTextFor() lets through,
 * then adds the fixed ones, both by way of addKeyTableRow(). Key handling sits in event(), ahead
 * of QDialog's own, so that each way of closing handled here ends in accept(); HKeyWindowLauncher
 * stores the window's position on the accepted signal.
 */
#include "ui/grading/hotkeys/HKeyWindow.h"

#include "ui/widgets/ScreenFit.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

// Keys that no named action carries, listed after the actions' own.
std::array<std::pair<char const*, char const*>, 27> const FixedRows = {{
    {"0  (Bin)", "Give Clip a 0-star Rating"},
    {"1  (Bin)", "Give Clip a 1-star Rating"},
    {"2  (Bin)", "Give Clip a 2-star Rating"},
    {"3  (Bin)", "Give Clip a 3-star Rating"},
    {"4  (Bin)", "Give Clip a 4-star Rating"},
    {"5  (Bin)", "Give Clip a 5-star Rating"},
    {"0  (Viewer)", "Create a marker with a 0-star Rating"},
    {"1  (Viewer)", "Create a marker with a 1-star Rating"},
    {"2  (Viewer)", "Create a marker with a 2-star Rating"},
    {"3  (Viewer)", "Create a marker with a 3-star Rating"},
    {"4  (Viewer)", "Create a marker with a 4-star Rating"},
    {"5  (Viewer)", "Create a marker with a 5-star Rating"},
    {"Ctrl+F", "Toggle Fullscreen Viewer"},
    {"Ctrl+Shift+F", "Toggle Fullscreen App Modes"},
    {"Ctrl+G", "Toggle Grade On and Off"},
    {"Alt+1", "Copy Look from Viewer into Memory 1"},
    {"Alt+2", "Copy Look from Viewer into Memory 2"},
    {"Alt+3", "Copy Look from Viewer into Memory 3"},
    {"Alt+4", "Copy Look from Viewer into Memory 4"},
    {"Alt+5", "Copy Look from Viewer into Memory 5"},
    {"Alt+6", "Copy Look from Viewer into Memory 6"},
    {"Ctrl+1", "Paste Look from Memory 1"},
    {"Ctrl+2", "Paste Look from Memory 2"},
    {"Ctrl+3", "Paste Look from Memory 3"},
    {"Ctrl+4", "Paste Look from Memory 4"},
    {"Ctrl+5", "Paste Look from Memory 5"},
    {"Ctrl+6", "Paste Look from Memory 6"},
}};

// These have a window or menu of their own that shows their keys.
char const* const UnlistedPrefixes[] = {"timeline.", "file.", "window.", "app.show_quick_help", "edit."};

// Modifiers rule a key out, so Ctrl+H and Shift+Escape do not close the window.
bool isCloseKey(int key, Qt::KeyboardModifiers modifiers)
{
    return modifiers == Qt::NoModifier && (key == Qt::Key_Escape || key == Qt::Key_H);
}

} // namespace

HKeyWindow::HKeyWindow(QList<QAction*> const* actions, QWidget* parent)
    : QDialog(parent), m_table(new QTableWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    m_table->setShowGrid(false);
    // Keeps the keyboard focus off the table, which would otherwise take key presses before the
    // dialog's event() sees them.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    // The style's minimum would otherwise hold the rows taller than 18.
    m_table->verticalHeader()->setMinimumSectionSize(18);
    m_table->verticalHeader()->setDefaultSectionSize(18);
    // Has to come before the first row is added, since the items are placed in columns 0 and 1.
    m_table->setColumnCount(2);

    if (actions != nullptr)
        for (QAction const* action : *actions) {
            QString const key = keyTextFor(action);
            // Drops the mnemonic mark of menu texts, so "&Play" is listed as "Play".
            if (!key.isEmpty())
                addKeyTableRow(key, action->text().remove(QLatin1Char('&')));
        }
    for (auto const& [key, description] : FixedRows)
        addKeyTableRow(QString::fromLatin1(key), QString::fromLatin1(description));

    // Measures the rows present now, so it follows the filling; a row added later through
    // addKeyTableRow() does not widen the columns.
    m_table->resizeColumnsToContents();
    resize(375, 800);
    ScreenFit::install(this);
}

// Decides whether an action is listed as well as what its key column says. An action without a
// shortcut is left out, and so is one whose object name starts with an unlisted prefix, such as
// "edit.undo". An action with no object name matches no prefix and is listed.
QString HKeyWindow::keyTextFor(QAction const* action)
{
    if (action == nullptr)
        return {};
    // The portable form already spells Ctrl and Alt, the keys this platform's users press.
    QString const key = action->shortcut().toString(QKeySequence::PortableText);
    if (key.isEmpty())
        return {};
    QString const name = action->objectName();
    for (char const* prefix : UnlistedPrefixes)
        if (name.startsWith(QLatin1String(prefix)))
            return {};
    return key;
}

// Appends at the end, so the order of calls is the order shown. The table takes ownership of both
// items.
void HKeyWindow::addKeyTableRow(QString const& key, QString const& description)
{
    int const row = m_table->rowCount();
    m_table->insertRow(row);
    // Enabled, so drawn in the text colour and not greyed out, but neither selectable nor editable.
    auto* keyItem = new QTableWidgetItem(key);
    keyItem->setFlags(Qt::ItemIsEnabled);
    auto* descriptionItem = new QTableWidgetItem(description);
    descriptionItem->setFlags(Qt::ItemIsEnabled);
    m_table->setItem(row, 0, keyItem);
    m_table->setItem(row, 1, descriptionItem);
}

bool HKeyWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isCloseKey(key->key(), key->modifiers())) {
            // QDialog would answer Escape with reject(), which does not emit accepted, and the
            // launcher would then miss the position.
            accept();
            return true;
        }
        // Other keys stop here and do not reach QDialog's key handling, so Enter does not act on
        // the dialog.
        event->ignore();
        return false;
    }
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isCloseKey(key->key(), key->modifiers())) {
            // Accepting the override makes Qt deliver the key as an ordinary press, handled above,
            // instead of triggering a shortcut bound to it.
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::Shortcut: {
        QKeySequence const sequence = static_cast<QShortcutEvent*>(event)->key();
        // Swallows a shortcut event for a bare Escape or H. Modifiers are part of the compared
        // value, so Ctrl+H does not match.
        if (sequence.count() == 1
            && (sequence[0] == int(Qt::Key_Escape) || sequence[0] == int(Qt::Key_H)))
            return true;
        return false;
    }
    default:
        return QDialog::event(event);
    }
}

void HKeyWindow::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    accept();
}
