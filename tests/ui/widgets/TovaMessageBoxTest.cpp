/*
 * Checks the message, question, save and error dialogs: their buttons, results, fit on the screen
 * and what they remember. exec() blocks, so a handler is registered first with whenActiveModal()
 * and presses keys or buttons once the dialog is up. In these cases accepting gives 1, Escape 0
 * and a further answer 2. The non-modal error dialog is driven through its message queue instead,
 * and keeps suppressed messages in a preferences file that the fixture places in a temporary
 * directory. Two layout cases are also run on screens of set sizes.
 */
#include "WidgetTestSupport.h"

#include "core/TovaSettings.h"
#include "support/ScreenRun.h"
#include "ui/widgets/TovaErrorDialog.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaSaveDiscardCancelDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Each case points the preferences file at a fresh INI file of its own.
class TovaMessageBoxTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        // The path is shared by the whole process, so it is saved here and put back in TearDown().
        // Otherwise later tests would be left with a path into a deleted directory.
        m_savedPath = TovaSettings::App_Preferences_Path;
        TovaSettings::App_Preferences_Path = m_dir.filePath("Preferences.ini");
    }
    void TearDown() override { TovaSettings::App_Preferences_Path = m_savedPath; }

    QString preferencesPath() const { return m_dir.filePath("Preferences.ini"); }

    // Runs exec() while the keys are sent to the dialog's focus widget once it is active.
    template <class Dialog> int execWithKeys(Dialog& dialog, QList<int> const& keys)
    {
        // Registered before exec(), which does not return until the dialog closes. The keys are
        // copied into the handler because it runs later. The focus widget is looked up again for
        // each key, since a key may move the focus; with none, the dialog itself gets the key.
        whenActiveModal(&dialog, [keys](QWidget* w) {
            for (int key : keys) {
                QWidget* focus = w->focusWidget() ? w->focusWidget() : w;
                QTest::keyClick(focus, static_cast<Qt::Key>(key));
            }
        });
        return dialog.exec();
    }

private:
    QTemporaryDir m_dir;
    QString m_savedPath;
};

// Checks the number of push buttons and the one size they share. A failed ASSERT_EQ leaves this
// helper alone, so the calling test goes on after a wrong count.
void expectHouseButtons(QWidget& dialog, int count)
{
    QList<QPushButton*> const buttons = dialog.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), count);
    for (QPushButton* button : buttons) {
        EXPECT_EQ(button->size(), QSize(90, 28)) << button->text().toStdString();
    }
}

TEST(TovaNonModalErrorDialogKey, FollowsTheStoredHash)
{
    struct Case
    {
        char const* utf8;
        char const* key;
    };
    // The keys are written out because the preferences file holds them: a hash that gave other
    // values would no longer find the stored entries, and suppressed messages would show again.
    // The last case is one character of two UTF-8 bytes, so it also pins how text beyond ASCII is
    // hashed.
    Case const cases[] = {
        {"", "0"},
        {"abc", "11093821970193"},
        {"\xc3\xa9", "175247773629"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(TovaNonModalErrorDialog::messageKey(QString::fromUtf8(c.utf8)), c.key) << c.utf8;
    }
}

TEST_F(TovaMessageBoxTest, InformationBoxIsTopLevelWithItsTitleAndText)
{
    TovaMessageBox box("The text", "The title");
    EXPECT_TRUE(box.isWindow());
    EXPECT_EQ(box.parentWidget(), nullptr);
    EXPECT_EQ(box.windowTitle(), "The title");
    EXPECT_EQ(box.text(), "The text");
    ASSERT_EQ(box.buttons().size(), 1);
    EXPECT_EQ(box.buttons()[0]->text(), "OK");
    EXPECT_EQ(box.buttons()[0]->size(), QSize(90, 28));
    // Equal limits give the box a fixed size.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_EQ(execWithKeys(box, {Qt::Key_Return}), 1);
    EXPECT_EQ(box.clickedButton(), box.buttons()[0]);
}

// A box with a long list (a load that warns about 3000 clips) fits the screen, its OK in reach, and its
// list scrolls; the text is whole. Offscreen here, and on a laptop's screen under a window manager.
TEST_F(TovaMessageBoxTest, ALongListFitsTheScreenAndScrolls)
{
    QStringList lines{QStringLiteral("Some clips were loaded without their settings:")};
    // The clip number is padded to four digits, so 7 becomes 0007.
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("/media/card/A001_C%1_0101AB.K7Q: the sidecar entry is empty")
                     .arg(i, 4, 10, QChar('0'));
    QString const text = lines.join('\n');
    TovaMessageBox box(text, "Warning Loading Project");
    EXPECT_EQ(box.text(), text);
    auto* const scroll = box.findChild<QPlainTextEdit*>(QStringLiteral("messageScrollArea"));
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->toPlainText(), text);
    // Set by the handler, so the test fails if the checks inside it did not run.
    bool checked = false;
    whenActiveModal(&box, [&](QWidget* shown) {
        QRect const area = shown->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(shown->frameGeometry())) << shown->frameGeometry().height();
        QAbstractButton* const ok = box.buttons().at(0);
        // mapTo() gives the button's corner in the dialog's coordinates; the whole button must lie
        // inside the dialog.
        EXPECT_TRUE(shown->rect().contains(QRect(ok->mapTo(shown, QPoint()), ok->size())));
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        checked = true;
        // Closes the dialog, so that the blocked exec() below returns.
        ok->click();
    });
    EXPECT_EQ(box.exec(), 1);
    EXPECT_TRUE(checked);
    // Return answers OK, wherever the focus is.
    TovaMessageBox again(text, "Warning Loading Project");
    EXPECT_EQ(execWithKeys(again, {Qt::Key_Return}), 1);
    // A short text stays as it was, without a scrolling part; so do a few lines that fit.
    TovaMessageBox brief("One clip was loaded without its settings.", "Warning Loading Project");
    EXPECT_FALSE(brief.findChild<QAbstractScrollArea*>());
    TovaMessageBox few(lines.mid(0, 8).join('\n'), "Warning Loading Project");
    EXPECT_FALSE(few.findChild<QAbstractScrollArea*>());
    // One line too long for the screen wraps in the scrolling part.
    TovaMessageBox wide(QStringLiteral("word ").repeated(8000), "Warning Loading Project");
    EXPECT_TRUE(wide.findChild<QPlainTextEdit*>(QStringLiteral("messageScrollArea")));
}

TEST(TovaMessageBoxScreenTest, ALongListFitsALaptopsScreen)
{
    // The variable marks the child process in which the named case is run. Skipping there keeps a
    // child from starting another child.
    if (qEnvironmentVariableIsSet("PELLIX_MESSAGE_BOX_SCREEN_CHILD"))
        GTEST_SKIP() << "the child runs the case itself";
    pellix::test::runCasesOnScreen("1366x768x24", "PELLIX_MESSAGE_BOX_SCREEN_CHILD",
                                   QStringLiteral("TovaMessageBoxTest.ALongListFitsTheScreenAndScrolls"));
}

// A refusal of one long sentence (a LUT's folder, its name and what is wrong on which line) wraps inside
// the box: every line is read, the box within the screen, its OK in reach.
TEST_F(TovaMessageBoxTest, AOneSentenceRefusalWrapsInsideTheBox)
{
    QString const text =
        QStringLiteral("/home/colourist/Projects/Night Exteriors/LUTs/Print Film Emulation Warm Highlights "
                       "v3.cube could not "
                       "be read as a 3D LUT: it holds 4000 of the 4913 entries of a size 17 cube, the last "
                       "on line 4006. The "
                       "clip is shown without a creative LUT; Undo puts back the LUT it had.");
    TovaMessageBox box(text, QStringLiteral("3D LUT"));
    bool checked = false;
    whenActiveModal(&box, [&](QWidget* shown) {
        auto* const label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_TRUE(label);
        QRect const inBox(label->mapTo(shown, QPoint()), label->size());
        EXPECT_TRUE(shown->rect().contains(inBox))
            << inBox.x() << "," << inBox.y() << " " << inBox.width() << "x" << inBox.height() << " in "
            << shown->width() << "x" << shown->height();
        EXPECT_TRUE(label->wordWrap());
        // heightForWidth() is the height the wrapped text needs at the label's actual width. A
        // smaller label would hide the last lines; the check below allows up to four lines of
        // spare height.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the last lines are cut";
        QFontMetrics const metrics(label->font());
        EXPECT_LE(label->height(), label->heightForWidth(label->width()) + 4 * metrics.height())
            << "the box is taller than its text";
        EXPECT_TRUE(shown->screen()->availableGeometry().contains(shown->frameGeometry()));
        QAbstractButton* const ok = box.buttons().at(0);
        EXPECT_TRUE(shown->rect().contains(QRect(ok->mapTo(shown, QPoint()), ok->size())));
        checked = true;
        ok->click();
    });
    EXPECT_EQ(box.exec(), 1);
    EXPECT_TRUE(checked);
}

TEST(TovaMessageBoxScreenTest, AOneSentenceRefusalWrapsOnALaptopAndADesk)
{
    if (qEnvironmentVariableIsSet("PELLIX_MESSAGE_BOX_SCREEN_CHILD"))
        GTEST_SKIP() << "the child runs the case itself";
    // The case measures the dialog against the screen it is on, so a pass at one size says nothing
    // about the other.
    for (char const* screen : {"1366x768x24", "1920x1080x24"}) {
        SCOPED_TRACE(screen);
        pellix::test::runCasesOnScreen(
            screen, "PELLIX_MESSAGE_BOX_SCREEN_CHILD",
            QStringLiteral("TovaMessageBoxTest.AOneSentenceRefusalWrapsInsideTheBox"));
    }
}

TEST_F(TovaMessageBoxTest, QuestionBoxesAnswerReturnAndEscape)
{
    TovaYesNoMessageBox yesNo("Sure?", "Question");
    EXPECT_TRUE(yesNo.isWindow());
    expectHouseButtons(yesNo, 2);
    EXPECT_EQ(yesNo.minimumSize(), yesNo.maximumSize());
    EXPECT_EQ(execWithKeys(yesNo, {Qt::Key_Return}), 1);
    // The same object is run a second time, so the result of the first run must not carry over.
    EXPECT_EQ(execWithKeys(yesNo, {Qt::Key_Escape}), 0);
    // Wherever the focus is: on the No button, Return still accepts.
    whenActiveModal(&yesNo, [](QWidget* w) {
        // Qt lets a focused auto-default button answer Return, which on No would give 0. Here the
        // answer must still be 1.
        for (QPushButton* button : w->findChildren<QPushButton*>()) {
            if (button->text() == "No") {
                button->setFocus();
                QTest::keyClick(button, Qt::Key_Return);
            }
        }
    });
    EXPECT_EQ(yesNo.exec(), 1);

    TovaTwoButtonMessageBox two("Which?", "Choice", "Keep", "Drop");
    QStringList captions;
    for (QPushButton* button : two.findChildren<QPushButton*>()) {
        captions << button->text();
    }
    // Sorted so that the check does not rest on the order of the buttons in the dialog.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"Drop", "Keep"}));
    EXPECT_EQ(execWithKeys(two, {Qt::Key_Escape}), 0);
    EXPECT_EQ(execWithKeys(two, {Qt::Key_Return}), 1);

    // A third answer has a result of its own; Return and Escape keep theirs.
    TovaThreeButtonMessageBox three("Overwrite?", "Choice", "Yes", "No", "Skip Existing");
    ASSERT_EQ(three.findChildren<QPushButton*>().size(), 3);
    EXPECT_EQ(three.minimumSize(), three.maximumSize());
    EXPECT_GE(three.width(), two.width());
    EXPECT_EQ(execWithKeys(three, {Qt::Key_Return}), 1);
    EXPECT_EQ(execWithKeys(three, {Qt::Key_Escape}), 0);
    whenActiveModal(&three, [](QWidget* w) {
        for (QPushButton* button : w->findChildren<QPushButton*>())
            if (button->text() == "Skip Existing")
                button->click();
    });
    // 2 is nonzero like 1, so a caller has to compare the result rather than test it as true or
    // false.
    EXPECT_EQ(three.exec(), 2);
}

TEST_F(TovaMessageBoxTest, SaveDiscardCancelAnswersItsKeys)
{
    struct Case
    {
        QList<int> keys;
        int result;
    };
    // Return and S both save, D discards and Escape cancels. The letters work without a modifier
    // key.
    Case const cases[] = {
        {{Qt::Key_Return}, 1},
        {{Qt::Key_S}, 1},
        {{Qt::Key_D}, 2},
        {{Qt::Key_Escape}, 0},
    };
    for (Case const& c : cases) {
        // A new dialog for each case, so no focus or result is left over from the key before.
        TovaSaveDiscardCancelDialog dialog;
        dialog.setText("Save changes?");
        dialog.setInformativeText("They are lost otherwise.");
        EXPECT_EQ(execWithKeys(dialog, c.keys), c.result) << c.keys.first();
        expectHouseButtons(dialog, 3);
        QList<QLabel*> const labels = dialog.findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        EXPECT_EQ(labels[0]->font().weight(), 75);
    }
}

TEST_F(TovaMessageBoxTest, ErrorDialogForgetsSuppressedKindsWithTheObject)
{
    TovaErrorDialog first;
    EXPECT_EQ(first.windowTitle(), "Error");
    expectHouseButtons(first, 1);
    int shown = 0;
    // Unticking the box and accepting together suppress the kind of message. The counter shows how
    // often a dialog came up.
    auto uncheckAndOk = [&](QWidget* w) {
        ++shown;
        QCheckBox* again = w->findChild<QCheckBox*>();
        EXPECT_TRUE(again->isVisible());
        EXPECT_TRUE(again->isChecked());
        again->setChecked(false);
        QTest::keyClick(w, Qt::Key_Return);
    };
    whenActiveModal(&first, uncheckAndOk);
    first.showMessage("Disk full", "disk");
    EXPECT_EQ(shown, 1);
    // Suppressed for this object: returns at once.
    first.showMessage("Disk full again", "disk");
    // The text was new but the kind the same, so suppression goes by the second argument and not
    // by the text.
    EXPECT_EQ(shown, 1);

    TovaErrorDialog second;
    whenActiveModal(&second, uncheckAndOk);
    second.showMessage("Disk full", "disk");
    EXPECT_EQ(shown, 2);
    // This dialog keeps its suppressed kinds in the object and writes nothing to the preferences
    // file, so the second object showed the message again.
    EXPECT_TRUE(QSettings(preferencesPath(), QSettings::IniFormat).allKeys().isEmpty());
}

TEST_F(TovaMessageBoxTest, NonModalErrorDialogQueuesAndRemembersAcrossRestarts)
{
    QString const text = QString::fromUtf8("Caf\xc3\xa9 render failed");
    {
        TovaNonModalErrorDialog dialog(nullptr, false);
        dialog.postMessage(text);
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
        // Posted while the first message is still up, so it joins the queue and the shown text
        // stays as it is.
        dialog.postMessage("Second");
        EXPECT_EQ(dialog.pendingMessages(), QStringList{"Second"});
        QLabel* label = dialog.findChild<QLabel*>();
        EXPECT_EQ(label->text(), text);

        // The untick takes effect through OK, which stores this message's key. The second message
        // is unticked too but dismissed with reject(), so the new dialog at the end shows it
        // again.
        dialog.findChild<QCheckBox*>()->setChecked(false);
        dialog.findChild<QPushButton*>()->click();
        // OK closes and shows the queued message at once.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(label->text(), "Second");
        EXPECT_TRUE(dialog.pendingMessages().isEmpty());
        // Escape (reject) stores nothing.
        dialog.findChild<QCheckBox*>()->setChecked(false);
        dialog.reject();
    }
    QSettings stored(preferencesPath(), QSettings::IniFormat);
    stored.beginGroup("ignoredErrorMessages");
    EXPECT_EQ(stored.childKeys(), QStringList{TovaNonModalErrorDialog::messageKey(text)});
    // A missing key would also read as false, so it is the key list checked above that proves the
    // entry was written.
    EXPECT_EQ(stored.value(TovaNonModalErrorDialog::messageKey(text)).toBool(), false);
    stored.endGroup();

    // A new dialog, as after a restart, reads the same file.
    TovaNonModalErrorDialog restarted(nullptr, false);
    restarted.postMessage(text);
    EXPECT_FALSE(restarted.isVisible());
    restarted.postMessage("Second");
    EXPECT_TRUE(restarted.isVisible());
}

TEST_F(TovaMessageBoxTest, SuppressedQueuedMessageLeavesTheRestWaiting)
{
    {
        // Writes the entry that an untick and OK would leave: the message's key set to false. The
        // scope ends the settings object before the dialog is made.
        TovaSettings settings;
        settings.beginGroup("ignoredErrorMessages");
        settings.setValue(TovaNonModalErrorDialog::messageKey("hidden"), false);
    }
    TovaNonModalErrorDialog dialog(nullptr, false);
    dialog.postMessage("first");
    dialog.postMessage("hidden");
    dialog.postMessage("third");
    // Accepting takes "hidden" from the queue and finds it suppressed. The dialog then stays
    // closed and does not go on to "third", which remains queued.
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.pendingMessages(), QStringList{"third"});
    dialog.postMessage("fourth");
    // With the dialog closed, a new post is shown at once, ahead of the "third" that was already
    // waiting.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findChild<QLabel*>()->text(), "fourth");
}

} // namespace
