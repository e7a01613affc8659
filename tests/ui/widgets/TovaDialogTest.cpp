/*
 * Checks the base dialog's window and size rules and the input dialogs built on the same look. The
 * static input calls block until their dialog closes, so a helper queues the typing and the
 * closing key first and then makes the call; the keys are delivered from inside the dialog's own
 * event loop. Other tests build an input dialog directly and look at its child widgets without
 * running it. The last test shows dialogs on screen, because the width needed for the title is
 * judged once they are open.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/TovaDialog.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaInputDialog.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

TEST_F(WidgetsTest, DialogsWithoutParentAreTopLevelAndFixItsSize)
{
    TovaDialog orphan;
    EXPECT_TRUE(orphan.isWindow());
    QWidget owner;
    TovaDialog child(&owner);
    EXPECT_EQ(child.parentWidget(), &owner);
    EXPECT_TRUE(child.isWindow());

    auto* layout = new QVBoxLayout(&orphan);
    layout->addWidget(new QLabel("Some text for the natural size"));
    orphan.setFixedSize();
    EXPECT_EQ(orphan.minimumSize(), orphan.maximumSize());
    EXPECT_EQ(orphan.size(), orphan.minimumSize());
    // With minimum and maximum equal, Qt clamps the request, so the size must come out unchanged.
    orphan.resize(orphan.width() + 100, orphan.height() + 100);
    EXPECT_EQ(orphan.size(), orphan.minimumSize());
}

// Runs a static input dialog: types into its field (when given), then sends the keys (the last closes it).
template <class Run> auto runInput(Run run, QString const& typed, QList<Qt::Key> const& keys)
{
    QWidget* seen = nullptr;
    // Must be queued before the call below, which does not return while the dialog is open;
    // nothing after it could send the keys.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 60000);
        whenActiveModal(QApplication::activeModalWidget(), [&, typed, keys](QWidget* dialog) {
            seen = dialog;
            QWidget* focus = dialog->focusWidget();
            // A null string means the field is left alone, which is how the item and Escape cases
            // pass no text. An empty but non-null string would still select the contents.
            if (!typed.isNull() && focus) {
                if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
                    edit->selectAll();
                } else if (auto* box = qobject_cast<QAbstractSpinBox*>(focus)) {
                    box->selectAll();
                }
                QTest::keyClicks(focus, typed);
            }
            for (Qt::Key key : keys) {
                // Keys go to the widget that had focus at the start, or to the dialog itself if
                // none had. Without a closing key at the end, the call would go on waiting.
                QTest::keyClick(focus ? focus : dialog, key);
            }
        });
    });
    auto result = run();
    // Shows that the dialog was really reached; a result alone could be the starting value handed
    // back.
    EXPECT_NE(seen, nullptr);
    return result;
}

TEST_F(WidgetsTest, InputDialogReturnsTheNumberTheTextOrTheItemIndex)
{
    bool ok = false;
    double const number =
        runInput([&] { return TovaInputDialog::getDouble(nullptr, "Gain", "Value:", 2, 0, 10, 2, &ok); },
                 "7.25", {Qt::Key_Return});
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(number, 7.25);

    QString const text = runInput(
        [&] { return TovaInputDialog::getText(nullptr, "Name", "Name:", QLineEdit::Normal, "old", &ok); },
        "new", {Qt::Key_Return});
    EXPECT_TRUE(ok);
    EXPECT_EQ(text, "new");

    // Starts at index 0, and one Down moves to "b", so the result is the index 1 and not the text.
    int const item = runInput(
        [&] {
            return TovaInputDialog::getItem(nullptr, "Pick", "Item:", {"a", "b", "c"}, 0, true, &ok);
        },
        QString(), {Qt::Key_Down, Qt::Key_Return});
    EXPECT_TRUE(ok);
    EXPECT_EQ(item, 1);
}

TEST_F(WidgetsTest, InputDialogEscapeReportsRejectionAndKeepsTheValue)
{
    // Starts as true so that the call has to write false; a flag left untouched would fail the
    // check.
    bool ok = true;
    double const number =
        runInput([&] { return TovaInputDialog::getDouble(nullptr, "Gain", "Value:", 42, 0, 10, 1, &ok); },
                 QString(), {Qt::Key_Escape});
    EXPECT_FALSE(ok);
    // Out of range: the nearest bound.
    EXPECT_DOUBLE_EQ(number, 10);

    ok = true;
    int const item = runInput(
        [&] {
            return TovaInputDialog::getItem(nullptr, "Pick", "Item:", {"a", "b", "c"}, 2, false, &ok);
        },
        QString(), {Qt::Key_Escape});
    EXPECT_FALSE(ok);
    EXPECT_EQ(item, 2);

    // Accepting an empty list still counts as accepted, so a caller has to check for index -1 as
    // well as the flag before using the result.
    int const none =
        runInput([&] { return TovaInputDialog::getItem(nullptr, "Pick", "Item:", {}, 0, false, &ok); },
                 QString(), {Qt::Key_Return});
    EXPECT_TRUE(ok);
    EXPECT_EQ(none, -1);
}

TEST_F(WidgetsTest, InputDialogBuildsOneFieldAndButtonsOfTheHouseSize)
{
    TovaInputDialog dialog(TovaInputDialog::DoubleInput, nullptr, "Title");
    EXPECT_EQ(dialog.windowTitle(), "Title");
    EXPECT_TRUE(dialog.isWindow());
    auto* box = dialog.findChild<TovaDoubleSpinBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_FALSE(box->keyboardTracking());
    QList<QAbstractButton*> buttons = dialog.findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (QAbstractButton* button : buttons) {
        EXPECT_EQ(button->size(), QSize(90, 28)) << button->text().toStdString();
    }
    // Decimals come before the value, because a double spin box rounds a value to its current
    // decimals when it is set. With three, 1.23456 shows as 1.235.
    dialog.setDoubleDecimals(3);
    dialog.setDoubleValue(1.23456);
    EXPECT_EQ(box->text(), "1.235");
    // Setters and readers of another mode do nothing.
    dialog.setTextValue("x");
    EXPECT_EQ(dialog.textValue(), QString());
    EXPECT_EQ(dialog.itemValue(), 0);

    // A mode outside the three keeps its value and asks for nothing.
    for (int const mode : {3, 7, -1}) {
        // The cast forces numbers that name no mode. Such a dialog has no field or buttons, so its
        // readers must cope without one and give zero or an empty text.
        TovaInputDialog none(static_cast<TovaInputDialog::InputMode>(mode));
        EXPECT_EQ(none.inputMode(), mode);
        EXPECT_EQ(none.findChildren<QAbstractButton*>().size(), 0);
        EXPECT_EQ(none.findChildren<QLineEdit*>().size(), 0);
        EXPECT_EQ(none.doubleValue(), 0);
        EXPECT_EQ(none.textValue(), QString());
        EXPECT_EQ(none.itemValue(), 0);
    }
}

TEST_F(WidgetsTest, TextInputStartsSelectedSoTypingReplacesIt)
{
    TovaInputDialog dialog(TovaInputDialog::TextInput);
    dialog.setTextValue("replace me");
    // Comes after the text is set, since setting a line edit's text clears its selection.
    dialog.setTextSelected();
    auto* edit = dialog.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), "replace me");
}

} // namespace

// A dialog whose contents are narrower than its title opens wide enough for the title, the window's
// icon and its three buttons, so that no window manager cuts the title; a fixed dialog stays fixed.
TEST_F(WidgetsTest, DialogsOpenWideEnoughForTheirTitle)
{
    for (bool const fixed : {false, true}) {
        SCOPED_TRACE(fixed);
        TovaDialog dialog;
        dialog.setWindowTitle("Copy Audio Metadata to Clip");
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel("Scene"));
        if (fixed)
            dialog.setFixedSize();
        // Taken before the dialog is shown, so the fixed case can prove that making room for the
        // title changes the width alone.
        int const height = dialog.sizeHint().height();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Title bars often use bold type, so the title is measured in bold, which is the wider
        // estimate.
        QFont bold = dialog.font();
        bold.setBold(true);
        QFontMetrics const metrics(bold);
        // Allows one font height each for the icon and the three buttons. With a font 15 pixels
        // high that is 60 pixels on top of the title.
        EXPECT_GE(dialog.width(), metrics.horizontalAdvance(dialog.windowTitle()) + 4 * metrics.height());
        if (fixed) {
            // Widening a fixed dialog has to move both limits together; moving one would leave it
            // resizable or hold it at the old width.
            EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
            EXPECT_EQ(dialog.size(), dialog.minimumSize());
            EXPECT_EQ(dialog.height(), height);
        }
    }
}
