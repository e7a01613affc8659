// The shortcut editor driven as a user drives it: rows selected in the table, keys pressed in the capture
// field, "+", "-", the reset buttons and the conflict dialog answered while it is open.
#include "ui/surfaces/KeyboardShortcutConflictDialog.h"
#include "ui/surfaces/KeyboardShortcutInputWidget.h"
#include "ui/surfaces/KeyboardShortcutTableModel.h"
#include "ui/surfaces/KeyboardShortcutTableView.h"

#include "core/WidgetApplication.h"
#include "prefs/KeyboardShortcutSettings.h"
#include "prefs/LogCapture.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMenu.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads the texts in Qt's portable form, so the expected sequences don't depend on the platform's
// or the language's key names. An empty list gives an empty result, which stands for an action
// without shortcuts.
QList<QKeySequence> keys(QStringList const& texts)
{
    QList<QKeySequence> sequences;
    for (QString const& text : texts)
        sequences << QKeySequence(text, QKeySequence::PortableText);
    return sequences;
}

// Sends both halves of a key stroke straight to the widget. The text is passed separately because
// a keyboard delivers a control character with Ctrl held: K is the 11th letter, so Ctrl+K comes
// with "\x0b", and O, the 15th, comes with "\x0f".
void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = {})
{
    QTest::sendKeyEvent(QTest::Press, target, key, text, modifiers);
    QTest::sendKeyEvent(QTest::Release, target, key, text, modifiers);
}

// Answers the next conflict dialog with one of its buttons and remembers what it listed.
class DialogAnswer : public QObject
{
public:
    // The dialog is modal, so the call that opens it doesn't return until it is closed, and the
    // answer has to come from a timer that fires meanwhile. The object must therefore exist before
    // the key press or selection that causes the conflict.
    explicit DialogAnswer(QString button) : m_button(std::move(button))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The cast gives null when no modal widget is open or when it is of another class; the
            // timer then tries again at its next tick.
            auto* const dialog =
                qobject_cast<KeyboardShortcutConflictDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // One title is added for each answer, so the size of the list tells how often a dialog
            // was found open.
            titles << dialog->windowTitle();
            auto* const box = dialog->findChild<QComboBox*>();
            // The list may be absent, hence the test of the pointer on each pass.
            for (int item = 0; box && item < box->count(); ++item)
                listed << box->itemText(item);
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == m_button)
                    button->click();
            }
        });
        // The timer repeats until this object is destroyed. Tests with several dialogs put each
        // object in its own block, so that an old answer can't click in a later dialog.
        m_timer.start(10);
    }

    QStringList titles;
    QStringList listed;

private:
    QString m_button;
    QTimer m_timer;
};

class KeyboardShortcutEditorTest : public ::testing::Test
{
protected:
    // Sets up four actions holding two, three, one and no shortcuts, which become rows 0 to 3 in
    // this order; the tests address them by these numbers. The shortcuts are assigned before the
    // group is passed to the settings and the model, as they are what the reset tests expect to
    // get back.
    KeyboardShortcutEditorTest()
    {
        define(m_open, "&Open", "file.open", {"Ctrl+O", "Ctrl+Shift+O"});
        define(m_save, "Save", "file.save", {"Ctrl+S", "F2", "Alt+S"});
        define(m_split, "&Split Clip", "timeline.split", {"Ctrl+K"});
        define(m_play, "Play", "player.play", {});
        m_group.addAction(&m_open);
        m_group.addAction(&m_save);
        m_group.addAction(&m_split);
        m_group.addAction(&m_play);
        m_settings.addGroup(&m_group);
        m_model.setShortcuts(m_group.getActions());
        m_view->setModel(&m_model);
        m_view->resize(400, 300);
        // The parts are looked up by type inside the view. The line edit is searched for within
        // the capture widget, so another line edit elsewhere in the view can't be picked up.
        m_input = m_view->findChild<KeyboardShortcutInputWidget*>();
        m_field = m_input->findChild<QLineEdit*>();
        m_slots = m_view->findChild<TovaDropDown*>();
        m_table = m_view->findChild<TovaTreeView*>();
    }

    // The first shortcut in the list is the primary one and the rest are alternates. The object
    // name matters too: with "timeline.split" the table puts "Timeline" before the action's text,
    // while "file.open" shows just "Open".
    static void define(QAction& action, char const* text, char const* name, QStringList const& shortcuts)
    {
        action.setText(text);
        action.setObjectName(name);
        action.setShortcuts(keys(shortcuts));
    }

    // Selects the whole row through the selection model and drops the earlier selection, which
    // makes the view load the row. Selecting the row that is already selected is no change and
    // sends no signal, so tests that need a reload select another row in between.
    void select(int row)
    {
        m_table->selectionModel()->select(m_model.index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Calls the view's handler itself after setting the index, so the slot is loaded without
    // relying on a signal that a choice by the user would send.
    void chooseSlot(int item)
    {
        m_slots->setCurrentIndex(item);
        m_view->onComboBoxChanged(item);
    }

    QStringList slotLabels() const
    {
        QStringList labels;
        for (int item = 0; item < m_slots->count(); ++item)
            labels << m_slots->itemText(item);
        return labels;
    }

    // Finds a button by its visible text and returns null if there is none. The tests use the
    // result unchecked, so a changed caption would crash them instead of failing an expectation.
    QPushButton* button(QString const& text) const
    {
        for (QPushButton* candidate : m_view->findChildren<QPushButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    // Before any widget the fixture holds.
    QApplication* m_application = widgetApplication();
    // The actions are declared ahead of the group, the model and the view that refer to them.
    // Members are destroyed in reverse order, so the actions go last.
    QAction m_open;
    QAction m_save;
    QAction m_split;
    QAction m_play;
    KeyboardShortcutGroup m_group{"application"};
    KeyboardShortcutSettings m_settings;
    KeyboardShortcutTableModel m_model;
    // Comes after m_model so that the view is destroyed before the model it shows.
    std::unique_ptr<KeyboardShortcutTableView> m_view = std::make_unique<KeyboardShortcutTableView>();
    // This pointer and the three below refer to children of the view, which owns them; they are
    // filled in by the constructor.
    KeyboardShortcutInputWidget* m_input = nullptr;
    QLineEdit* m_field = nullptr;
    TovaDropDown* m_slots = nullptr;
    TovaTreeView* m_table = nullptr;
};

TEST_F(KeyboardShortcutEditorTest, TheCaptureFieldTakesOneCombinationWithShiftOnlyWhereTheTextLacksIt)
{
    KeyboardShortcutInputWidget field;
    auto* const edit = field.findChild<QLineEdit*>();
    QSignalSpy changed(&field, &KeyboardShortcutInputWidget::shortcutChanged);
    struct Case
    {
        char const* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        char const* captured; // portable text
    };
    // Shift is dropped where the key already expresses it, as "!" does, and kept where it doesn't:
    // letters, function keys, the space bar and combinations with Ctrl. The keypad flag is dropped
    // too, so a keypad 5 equals a plain 5. "Meta+Alt+Tab" has Qt's fixed order of modifiers,
    // whatever order they were given in.
    Case const cases[] = {
        {"Shift+1 gives !", Qt::Key_Exclam, Qt::ShiftModifier, "!", "!"},
        {"Shift+A", Qt::Key_A, Qt::ShiftModifier, "A", "Shift+A"},
        {"Shift+F1", Qt::Key_F1, Qt::ShiftModifier, "", "Shift+F1"},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, " ", "Shift+Space"},
        {"Ctrl+Shift+K", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "\x0b", "Ctrl+Shift+K"},
        {"Alt+Meta+Tab", Qt::Key_Tab, Qt::AltModifier | Qt::MetaModifier, "\t", "Meta+Alt+Tab"},
        {"keypad 5", Qt::Key_5, Qt::KeypadModifier, "5", "5"},
        {"a second key replaces the first", Qt::Key_PageDown, Qt::NoModifier, "", "PgDown"},
    };
    // The same field is used for each case without being emptied, so a sequence count of 1 also
    // shows that a new key replaces the old one instead of being appended as a second stroke.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        changed.clear();
        press(edit, c.key, c.modifiers, c.text);
        ASSERT_EQ(changed.count(), 1);
        QKeySequence const expected(QString::fromLatin1(c.captured), QKeySequence::PortableText);
        EXPECT_EQ(changed.at(0).at(0).value<QKeySequence>(), expected);
        EXPECT_EQ(field.getKeySequence(), expected);
        EXPECT_EQ(field.getKeySequence().count(), 1);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.captured));
    }

    changed.clear();
    // Escape, Return, Enter, Delete and modifiers on their own are neither captured nor treated as
    // a command to clear. The field keeps PgDown from the last case above.
    for (Qt::Key ignored : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Delete, Qt::Key_Shift,
                            Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt})
        press(edit, ignored);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(field.getKeySequence(), QKeySequence(Qt::Key_PageDown));
    EXPECT_EQ(edit->text(), QStringLiteral("PgDown"));

    // Backspace clears even with Ctrl held, and the change is reported as an empty sequence.
    press(edit, Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).value<QKeySequence>().isEmpty());
    EXPECT_TRUE(field.getKeySequence().isEmpty());
    EXPECT_TRUE(edit->text().isEmpty());

    // Shown, not captured, and no application shortcut fires while the field has the focus.
    changed.clear();
    field.setKeySequence(QKeySequence("Ctrl+J"));
    EXPECT_EQ(edit->text(), QStringLiteral("Ctrl+J"));
    // getKeySequence() returns what was captured by key press and not what is merely displayed, so
    // it stays empty here.
    EXPECT_TRUE(field.getKeySequence().isEmpty());
    EXPECT_EQ(changed.count(), 0);
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_J, Qt::ControlModifier, "\x0a");
    // Qt creates key events as accepted. Without this line the check below would pass even if the
    // field did nothing with the event.
    override.ignore();
    EXPECT_TRUE(QCoreApplication::sendEvent(edit, &override));
    // Accepting this event makes Qt deliver the key to the widget instead of triggering a
    // shortcut.
    EXPECT_TRUE(override.isAccepted());
    field.clear();
    // clear() sends its signal although no sequence had been captured since the last clearing.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(KeyboardShortcutEditorTest, SelectingARowListsItsSlotsAndCapturingFillsThem)
{
    // Until a row is selected there is no action to assign a key to, so capture and "+" are off.
    EXPECT_FALSE(m_input->isEnabled());
    EXPECT_FALSE(button("+")->isEnabled());
    select(1);
    // One slot per shortcut: the three of Save give the primary slot and two alternates.
    EXPECT_EQ(slotLabels(), (QStringList{"Primary", "Alternate 1", "Alternate 2"}));
    EXPECT_EQ(m_field->text(), QStringLiteral("Ctrl+S"));
    EXPECT_TRUE(m_input->isEnabled());
    EXPECT_TRUE(button("-")->isEnabled());

    // An action without shortcuts gets one empty primary slot.
    select(3);
    EXPECT_EQ(slotLabels(), QStringList{"Primary"});
    EXPECT_TRUE(m_field->text().isEmpty());
    press(m_field, Qt::Key_F6);
    // A captured key goes to the action at once, with no separate step to confirm it, and the
    // table reads it from there.
    EXPECT_EQ(m_play.shortcuts(), keys({"F6"}));
    EXPECT_EQ(m_model.data(m_model.index(3, 1), Qt::DisplayRole).toString(), QStringLiteral("F6"));

    // Backspace empties the current slot; the selector keeps it until the row is chosen again.
    select(1);
    chooseSlot(1);
    EXPECT_EQ(m_field->text(), QStringLiteral("F2"));
    press(m_field, Qt::Key_Backspace);
    // Emptying slot 1 removes F2 from the action, while the selector still shows three entries.
    EXPECT_EQ(m_save.shortcuts(), keys({"Ctrl+S", "Alt+S"}));
    EXPECT_EQ(m_slots->count(), 3);
    // Row 1 has to be left and chosen again, because selecting it twice in a row would change
    // nothing. The selector is then rebuilt from the two remaining shortcuts.
    select(0);
    select(1);
    EXPECT_EQ(m_slots->count(), 2);
}

TEST_F(KeyboardShortcutEditorTest, PlusAddsANumberedSlotAndMinusRemovesOneAndRenumbers)
{
    select(0);
    // Open has two shortcuts, so the new slot is the third entry. It is selected straight away,
    // ready for a key press.
    button("+")->click();
    EXPECT_EQ(slotLabels(), (QStringList{"Primary", "Alternate 1", "Alternate 2"}));
    EXPECT_EQ(m_slots->currentIndex(), 2);
    EXPECT_TRUE(m_field->text().isEmpty());
    // Leaving the row with the new slot still empty must not add an empty shortcut to the action.
    select(2);
    EXPECT_EQ(m_open.shortcuts(), keys({"Ctrl+O", "Ctrl+Shift+O"}));

    select(1);
    // Slot 1 holds F2, so "-" takes out that one. Alt+S moves up from the second alternate to the
    // first, which the label list and the next choice confirm.
    chooseSlot(1);
    button("-")->click();
    EXPECT_EQ(m_save.shortcuts(), keys({"Ctrl+S", "Alt+S"}));
    EXPECT_EQ(slotLabels(), (QStringList{"Primary", "Alternate 1"}));
    chooseSlot(1);
    EXPECT_EQ(m_field->text(), QStringLiteral("Alt+S"));

    // With only the primary slot, "-" clears it instead.
    select(2);
    button("-")->click();
    // The slot itself stays, so the row can still take a new shortcut.
    EXPECT_TRUE(m_split.shortcuts().isEmpty());
    EXPECT_EQ(slotLabels(), QStringList{"Primary"});
}

TEST_F(KeyboardShortcutEditorTest, AConflictIsAssignedOrCancelledInTheDialog)
{
    // The timeline action shows without its mnemonic in the table, with it in the dialog.
    EXPECT_EQ(m_model.data(m_model.index(2, 0), Qt::DisplayRole).toString(),
              QStringLiteral("Timeline Split Clip"));
    EXPECT_EQ(m_model.data(m_model.index(0, 0), Qt::EditRole).toString(), QStringLiteral("Open"));
    {
        DialogAnswer assign("Assign");
        select(3);
        // Ctrl+K belongs to Split Clip, so this call opens the dialog and returns after it has
        // been answered.
        press(m_field, Qt::Key_K, Qt::ControlModifier, "\x0b");
        EXPECT_EQ(assign.titles, QStringList{"Keyboard Shortcut Conflict"});
        EXPECT_EQ(assign.listed, QStringList{"&Split Clip"});
    }
    // "Assign" gives the key to Play and takes it from Split Clip.
    EXPECT_EQ(m_play.shortcuts(), keys({"Ctrl+K"}));
    EXPECT_TRUE(m_split.shortcuts().isEmpty());

    {
        // Every other action that holds it is cleared entirely, alternates too.
        DialogAnswer cancel("Cancel");
        // Row 3 is still selected, so this line changes nothing; choosing slot 0 by hand is what
        // loads the slot again.
        select(3);
        chooseSlot(0);
        press(m_field, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, "\x0f");
        EXPECT_EQ(cancel.listed, QStringList{"&Open"});
    }
    // "Cancel" leaves Open as it was but doesn't bring back Play's former Ctrl+K: the slot being
    // edited ends up empty.
    EXPECT_TRUE(m_play.shortcuts().isEmpty());
    EXPECT_EQ(m_open.shortcuts(), keys({"Ctrl+O", "Ctrl+Shift+O"}));

    {
        DialogAnswer assign("Assign");
        select(3);
        press(m_field, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, "\x0f");
        EXPECT_EQ(assign.listed, QStringList{"&Open"});
    }
    EXPECT_EQ(m_play.shortcuts(), keys({"Ctrl+Shift+O"}));
    // Open loses Ctrl+O as well, although just its alternate was in conflict.
    EXPECT_TRUE(m_open.shortcuts().isEmpty());

    // A row whose primary shortcut is taken asks as soon as it is selected.
    m_split.setShortcut(QKeySequence("Ctrl+Shift+O"));
    // The answer must be in place before select(), since here the dialog is opened by the
    // selection and not by a key press.
    DialogAnswer cancel("Cancel");
    select(2);
    EXPECT_EQ(cancel.titles.size(), 1);
    // Cancelling takes the shortcut from the row just selected; Play, which held it before, isn't
    // the one cleared.
    EXPECT_TRUE(m_split.shortcuts().isEmpty());
}

TEST_F(KeyboardShortcutEditorTest, ResetsRestoreTheDefaultsAndCancelRestoresTheSnapshot)
{
    select(1);
    press(m_field, Qt::Key_F9);
    // Only the current slot is replaced; the alternates stay in place.
    EXPECT_EQ(m_save.shortcuts(), keys({"F9", "F2", "Alt+S"}));
    m_input->findChild<QPushButton*>("resetToDefaultButton")->click();
    EXPECT_EQ(m_save.shortcuts(), keys({"Ctrl+S", "F2", "Alt+S"}));
    EXPECT_EQ(m_field->text(), QStringLiteral("Ctrl+S"));

    // Moves two actions away from their defaults in opposite ways, one losing its shortcuts and
    // one gaining one, so the reset has to both restore and remove.
    m_open.setShortcuts({});
    m_play.setShortcut(QKeySequence("F12"));
    m_table->selectionModel()->clearSelection();
    {
        // The capture starts after the selection was cleared, so the messages counted come from
        // the reset. A missing selection is logged but doesn't keep the actions from being reset.
        LogCapture log;
        m_view->onResetAll();
        EXPECT_EQ(log.count("", 4), 4);
        EXPECT_EQ(log.count("Unexpected size 0 in KeyboardShortcutTableView::getSelectedIndex()", 4), 1);
        EXPECT_EQ(log.count("No selected action in KeyboardShortcutTableView::onSelectionChanged()", 4), 1);
    }
    EXPECT_EQ(m_open.shortcuts(), keys({"Ctrl+O", "Ctrl+Shift+O"}));
    EXPECT_TRUE(m_play.shortcuts().isEmpty());

    // Edits, a conflict resolution and a reset-all, then the rows change; cancelling restores every action
    // as it last entered the table, also one no longer in the rows, and leaves others alone.
    m_play.setShortcut(QKeySequence("F8"));
    // Each call of setShortcuts() takes a snapshot of the actions passed in. Play is recorded with
    // F8 here, then drops out of the rows with the next call and keeps that snapshot.
    m_model.setShortcuts({&m_open, &m_save, &m_play});
    m_model.setShortcuts({&m_open, &m_save});
    // Changed while Play is no longer in the table; cancelling must still bring back F8.
    m_play.setShortcuts({});
    select(1);
    m_view->onResetAll();
    press(m_field, Qt::Key_F10);
    // Takes row numbers, and row 0 is Open, whose shortcuts are cleared.
    m_view->resolveConflicts({0});
    EXPECT_TRUE(m_open.shortcuts().isEmpty());
    // Split Clip last entered the table in the fixture, with Ctrl+K, so that is what comes back
    // and not F5.
    m_split.setShortcut(QKeySequence("F5"));
    // Never passed to the model, so there is no snapshot of it and cancelling leaves F4 alone.
    QAction stranger;
    stranger.setShortcut(QKeySequence("F4"));
    m_model.cancelChanges();
    EXPECT_EQ(m_open.shortcuts(), keys({"Ctrl+O", "Ctrl+Shift+O"}));
    EXPECT_EQ(m_save.shortcuts(), keys({"Ctrl+S", "F2", "Alt+S"}));
    EXPECT_EQ(m_play.shortcuts(), keys({"F8"}));
    EXPECT_EQ(m_split.shortcuts(), keys({"Ctrl+K"}));
    EXPECT_EQ(stranger.shortcuts(), keys({"F4"}));
    // The snapshot isn't used up by the first call, so cancelling again gives the same result.
    m_model.cancelChanges();
    EXPECT_EQ(m_play.shortcuts(), keys({"F8"}));
}

TEST_F(KeyboardShortcutEditorTest, TheModelRefusesWhatItCannotShowOrStore)
{
    EXPECT_EQ(m_model.columnCount(), 2);
    EXPECT_EQ(m_model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));
    EXPECT_EQ(m_model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Shortcut"));
    // Column 2 is one past the last, and its heading is empty.
    EXPECT_EQ(m_model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString());
    EXPECT_FALSE(m_model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    // The shortcuts of a row are joined with line breaks, primary first; setData() below takes
    // text of the same form.
    EXPECT_EQ(m_model.data(m_model.index(1, 1), Qt::DisplayRole).toString(),
              QStringLiteral("Ctrl+S\nF2\nAlt+S"));
    EXPECT_FALSE(m_model.data(m_model.index(1, 1), Qt::ToolTipRole).isValid());
    // Rows 0 to 3 exist, so 4 and -1 are the nearest numbers outside and give a null action.
    EXPECT_EQ(m_model.getAction(4), nullptr);
    EXPECT_EQ(m_model.getAction(-1), nullptr);
    EXPECT_EQ(m_model.flags(m_model.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    // The name column can't be edited: the call returns false, the action keeps its shortcuts and
    // no change is announced.
    EXPECT_FALSE(m_model.setData(m_model.index(1, 0), "F3"));
    EXPECT_EQ(m_save.shortcuts(), keys({"Ctrl+S", "F2", "Alt+S"}));
    EXPECT_EQ(changed.count(), 0);
    // The text is split at line breaks, and empty lines and names that aren't keys are left out.
    // Of the four lines two remain, F3 and Shift+F3.
    EXPECT_TRUE(m_model.setData(m_model.index(1, 1), "F3\n\nCtrl+Frobnicate\nShift+F3"));
    EXPECT_EQ(m_save.shortcuts(), keys({"F3", "Shift+F3"}));
    // When no line is usable the call still succeeds and leaves the action without shortcuts.
    EXPECT_TRUE(m_model.setData(m_model.index(1, 1), "\nFrobnicate\n"));
    EXPECT_TRUE(m_save.shortcuts().isEmpty());
    // One signal for each of the two accepted edits and none for the refused one.
    EXPECT_EQ(changed.count(), 2);

    LogCapture log;
    KeyboardShortcutTableView view;
    QStandardItemModel other;
    // The view works with its own kind of model: another class and a null pointer each cause one
    // logged error, and no action is selected afterwards.
    view.setModel(&other);
    view.setModel(nullptr);
    EXPECT_EQ(log.count("Internal error in KeyboardShortcutTableView", 1), 2);
    EXPECT_EQ(view.getSelectedAction(), nullptr);
    // With nothing selected the reset ends in a log message instead of reaching for an action.
    view.onResetInput();
    EXPECT_EQ(log.count("No selected action in KeyboardShortcutTableView::onResetInput()", 4), 1);
}

} // namespace
