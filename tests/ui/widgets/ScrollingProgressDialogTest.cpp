/*
 * Checks when the progress dialogs appear, how they are cancelled, and which lines of a scrolling
 * dialog can be run by a double click. The timing cases report half the work at once, expect the
 * dialog to stay hidden, and then wait for it with a generous limit. The case on runnable lines
 * lets commands create files in a temporary folder, so the existence of a file shows whether its
 * command ran. Cases that send keys or clicks first wait until the window is active or exposed.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/ScrollingProgressDialog.h"
#include "ui/widgets/TovaProgressDialog.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// The dialog's text area (its only QTextEdit child).
QTextEdit* textArea(QDialog& dialog)
{
    return dialog.findChild<QTextEdit*>();
}

// Double-clicks the text area on the first character of the given line.
void doubleClickLine(QDialog& dialog, int line)
{
    QTextEdit* text = textArea(dialog);
    // Lines count from 0, and each line of the label text is a block of its own in the document.
    QTextCursor cursor(text->document()->findBlockByNumber(line));
    // One step to the right puts the point inside the line's text instead of at its left edge.
    // cursorRect answers in viewport coordinates, which is why the click goes to the viewport.
    cursor.movePosition(QTextCursor::Right);
    QPoint const at = text->cursorRect(cursor).center();
    QTest::mouseDClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(WidgetsTest, ScrollingDialogShowsOnlyAfterItsMinimumDuration)
{
    ScrollingProgressDialog dialog;
    EXPECT_EQ(dialog.minimumDuration(), 4000);
    dialog.setMinimumDuration(1500);
    QElapsedTimer clock;
    // Started before the first setValue, so that a wait begun by that call is measured in full.
    clock.start();
    dialog.setValue(0);
    dialog.setValue(50);
    // Half done at once: the estimate is far below the minimum duration.
    EXPECT_FALSE(dialog.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isVisible(), 60000);
    // Coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 1500 * 95 / 100);

    QSignalSpy canceled(&dialog, &ScrollingProgressDialog::canceled);
    // Reaching the maximum hides the dialog by itself, which must not count as cancelling.
    dialog.setValue(100);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.wasCanceled());
    EXPECT_EQ(canceled.count(), 0);
    EXPECT_GE(dialog.sizeHint().width(), 200);
}

TEST_F(WidgetsTest, ScrollingDialogCancelsByEscapeUntilItsButtonIsRemoved)
{
    ScrollingProgressDialog dialog("Working", "Stop", 0, 10);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QPushButton* cancel = dialog.findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Stop");
    QSignalSpy canceled(&dialog, &ScrollingProgressDialog::canceled);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_TRUE(dialog.wasCanceled());
    dialog.reset();
    EXPECT_FALSE(dialog.wasCanceled());

    dialog.setCancelButtonText(QString());
    // The button has to be gone as soon as the call returns, not at some later turn of the event
    // loop. With it goes the Escape key's power to cancel, so the signal count below stays at 1.
    EXPECT_EQ(dialog.findChild<QPushButton*>(), nullptr);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(canceled.count(), 1);
}

TEST_F(WidgetsTest, ScrollingDialogShowsTextPlainAndRunsOnlyTaggedLines)
{
    QTemporaryDir dir;
    QString const ran = dir.filePath("ran");
    QString const forged = dir.filePath("forged");
    ScrollingProgressDialog dialog;
    dialog.resize(500, 300);
    dialog.setLabelText("output <b>bold</b>\n<u><i>touch " + forged + "</i></u>\n<execute>touch " + ran +
                        "</Execute>\nlast line");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // Only the execute tags are taken out of the text; other markup stays as typed.
    EXPECT_EQ(dialog.labelText(),
              "output <b>bold</b>\n<u><i>touch " + forged + "</i></u>\ntouch " + ran + "\nlast line");
    EXPECT_EQ(dialog.executableLines(), QStringList{"touch " + ran});
    QTextEdit* text = textArea(dialog);
    QTextBlock const tagged = text->document()->findBlockByNumber(2);
    QTextCharFormat const runnable = tagged.begin().fragment().charFormat();
    EXPECT_TRUE(runnable.fontUnderline());
    EXPECT_TRUE(runnable.fontItalic());
    // The underline and italics must end with the tagged line and not run on into the next.
    QTextCharFormat const after = text->document()->findBlockByNumber(3).begin().fragment().charFormat();
    EXPECT_FALSE(after.fontUnderline());
    EXPECT_FALSE(after.fontItalic());

    // The forged line is only text; the tagged one starts, without a shell.
    doubleClickLine(dialog, 1);
    // Clicked second, so once its file exists the forged line has had the earlier chance to run.
    doubleClickLine(dialog, 2);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ran), 60000);
    // Allows a wrongly started command a little more time to create its file before its absence is
    // checked.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(forged));
}

TEST_F(WidgetsTest, ProgressDialogsUseTheHouseCancelButtonAndTheApplicationWidget)
{
    // The text "Stop" is passed on purpose: the button must read "Cancel" all the same, unlike in
    // the plain ScrollingProgressDialog, which shows the text it is given.
    TovaProgressDialog progress("Label", "Stop", 0, 10);
    QList<QPushButton*> buttons = progress.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "Cancel");
    EXPECT_STREQ(buttons[0]->metaObject()->className(), "TovaPushButton");
    EXPECT_EQ(buttons[0]->styleSheet(), "QPushButton { padding: 10px; margin: 5px; }");
    EXPECT_TRUE(progress.isWindow());

    TovaScrollingProgressDialog scrolling;
    buttons = scrolling.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "Cancel");
    EXPECT_TRUE(scrolling.isWindow());
}

TEST_F(WidgetsTest, TovaProgressDialogShowsOnlyAfterItsMinimumDuration)
{
    TovaProgressDialog progress("Label", "Stop", 0, 100);
    progress.setMinimumDuration(1500);
    QElapsedTimer clock;
    clock.start();
    progress.setValue(0);
    progress.setValue(50);
    EXPECT_FALSE(progress.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(progress.isVisible(), 60000);
    // Coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 1500 * 95 / 100);
}

} // namespace
