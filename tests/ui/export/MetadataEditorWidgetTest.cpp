/*
 * Drives a live metadata editor with key presses, mouse clicks and menu actions, then checks its
 * text, caret, recent tags and token colours. The fixture empties the preferences and shows a new
 * editor before each test. A tag picked from the menu or the modal list goes into the line as a
 * name between bars and to the front of the recent tags, which are kept in the preferences and
 * head the menu. Tests that write those preferences directly must therefore call updateMenuItems()
 * before they read the menu.
 */
#include "ExportUiTestSupport.h"

#include "export/formats/tokens/MetadataStringBuilder.h"
#include "support/ModalScript.h"
#include "ui/export/settings/MetadataEditorWidget.h"
#include "ui/export/settings/MetadataList.h"
#include "ui/export/settings/SingleLineTextEdit.h"

#include <QAction>

#include <algorithm>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

using exportuitest::ExportUiTest;

namespace {

// The bars belong to the token's length, so this one takes 11 characters and the next one 9. Caret
// positions in the tests count them.
QString const clipName = QStringLiteral("|clip name|");
QString const reelId = QStringLiteral("|reel ID|");

class MetadataEditorWidgetTest : public ExportUiTest
{
protected:
    void SetUp() override
    {
        // The preferences have to be cleared before the editor is built, or tags from an earlier
        // test could reach its menu.
        ExportUiTest::SetUp();
        editor = std::make_unique<MetadataEditorWidget>(MetadataProviderPtr(new ExportMetadataProvider));
        editor->resize(400, 60);
        editor->show();
        // Key and focus checks need a window that is really on screen, so the test stops here if
        // it does not appear.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        edit()->setFocus();
        QApplication::setActiveWindow(editor.get());
    }

    SingleLineTextEdit* edit() const { return editor->textEdit(); }

    // Replaces the whole line and then places the caret, counted in characters of the plain text.
    // setPosition() also moves the anchor, so no selection is left over from the case before.
    void setText(QString const& text, int caret)
    {
        editor->setMetadataString(text);
        QTextCursor cursor = edit()->textCursor();
        cursor.setPosition(caret);
        edit()->setTextCursor(cursor);
    }

    int caret() const { return edit()->textCursor().position(); }

    // Leaves out separators and the action that opens the full list, so the result holds tag names
    // alone, in menu order.
    QStringList menuTexts() const
    {
        QStringList texts;
        for (QAction* action : editor->menu()->actions()) {
            if (!action->isSeparator() && action != editor->otherAction())
                texts << action->text();
        }
        return texts;
    }

    // Writes past the editor, which gets no signal from it. The first name given counts as the
    // most recent.
    void storeRecent(QStringList const& names)
    {
        TovaSettings settings;
        settings.setValue(QLatin1String(MetadataEditorWidget::RecentTagsKey), names);
    }

    // The foreground of the characters of the first token on the line.
    QColor tokenColour() const
    {
        // The colours are read from the formats laid over the block's layout, because highlighting
        // of that kind does not change the character formats in the document.
        QTextBlock const block = edit()->document()->firstBlock();
        for (QTextLayout::FormatRange const& range : block.layout()->formats()) {
            if (range.start == 0)
                return range.format.foreground().color();
        }
        // An invalid colour equals none of the expected ones, so a line without a token at its
        // start fails the comparison.
        return QColor();
    }

    std::unique_ptr<MetadataEditorWidget> editor;
};

TEST_F(MetadataEditorWidgetTest, KeysTreatATokenAsOneCharacter)
{
    // The line is 21 characters long: the clip token spans 0 to 11, the underscore 11 to 12 and
    // the reel token 12 to 21.
    QString const pattern = clipName + QStringLiteral("_") + reelId;
    int const afterClip = clipName.size();
    struct Case
    {
        char const* what;
        int caret;
        QKeySequence::StandardKey key;
        QString text;
        int caretAfter;
        int anchorAfter;
    };
    // Moves carry the anchor along, while selections leave it behind: selecting right from 0 ends
    // with the caret at 11 and the anchor at 0. The word deletions are expected to do nothing at
    // all, even at 12, just past the underscore.
    Case const cases[] = {
        {"delete before the token", 0, QKeySequence::Delete, QStringLiteral("_") + reelId, 0, 0},
        {"move left from after it", afterClip, QKeySequence::MoveToPreviousChar, pattern, 0, 0},
        {"move right from before it", 0, QKeySequence::MoveToNextChar, pattern, afterClip, afterClip},
        {"select right from before it", 0, QKeySequence::SelectNextChar, pattern, afterClip, 0},
        {"select left from after it", afterClip, QKeySequence::SelectPreviousChar, pattern, 0, afterClip},
        {"delete word forward", 0, QKeySequence::DeleteEndOfWord, pattern, 0, 0},
        {"delete word back", afterClip, QKeySequence::DeleteStartOfWord, pattern, afterClip, afterClip},
        {"delete word back outside", afterClip + 1, QKeySequence::DeleteStartOfWord, pattern, afterClip + 1,
         afterClip + 1},
        // Outside a token the keys keep their plain meaning.
        {"delete the underscore", afterClip, QKeySequence::Delete, clipName + reelId, afterClip, afterClip},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        setText(pattern, c.caret);
        QKeySequence const sequence(c.key);
        // A platform may have no binding for a standard key. Sending an empty sequence would let
        // the cases that expect no change pass without testing anything.
        ASSERT_FALSE(sequence.isEmpty());
        QTest::keySequence(edit(), sequence);
        EXPECT_EQ(edit()->toPlainText(), c.text);
        EXPECT_EQ(edit()->textCursor().position(), c.caretAfter);
        EXPECT_EQ(edit()->textCursor().anchor(), c.anchorAfter);
    }
}

TEST_F(MetadataEditorWidgetTest, BackspaceAfterATokenRemovesItWhole)
{
    // The caret starts at 12, right after the closing bar, and the 11 characters of the token go
    // at once, which leaves it at 1 between the two letters.
    setText(QStringLiteral("a") + clipName + QStringLiteral("b"), 1 + clipName.size());
    QTest::keyClick(edit(), Qt::Key_Backspace);
    EXPECT_EQ(edit()->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(caret(), 1);
    // Outside a token it takes one character.
    QTest::keyClick(edit(), Qt::Key_Backspace);
    EXPECT_EQ(edit()->toPlainText(), QStringLiteral("b"));
}

TEST_F(MetadataEditorWidgetTest, ReturnAndEnterAreLeftToTheWindowAround)
{
    // Position 3 is inside the token, where a line break would split it.
    setText(clipName, 3);
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The event is built by hand so that its accepted flag can be read afterwards. Qt passes
        // an ignored key press on to the parent widgets, which is how a surrounding dialog gets to
        // act on Return.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(edit(), &press);
        EXPECT_FALSE(press.isAccepted());
        EXPECT_EQ(edit()->toPlainText(), clipName);
        EXPECT_EQ(edit()->document()->blockCount(), 1);
    }
}

TEST_F(MetadataEditorWidgetTest, AClickInsideATokenLandsOnItsNearerEdge)
{
    QString const pattern = QStringLiteral("x") + clipName; // the token spans 1 to 12, middle 6
    struct Case
    {
        int clickAt;
        int lands;
    };
    // Clicks before the middle go to 1 and those from the middle on go to 12, so 5 and 6 lie on
    // either side of the switch. A click at 1 is already on an edge and stays there.
    for (Case const c : {Case{3, 1}, Case{5, 1}, Case{6, 12}, Case{10, 12}, Case{1, 1}}) {
        SCOPED_TRACE(c.clickAt);
        // The caret goes back to 0 each time, a place no case lands on, so a click that did
        // nothing would be noticed.
        setText(pattern, 0);
        QTextCursor at(edit()->document());
        at.setPosition(c.clickAt);
        // cursorRect() answers in viewport coordinates, so the click has to go to the viewport and
        // not to the editor itself.
        QRect const rect = edit()->cursorRect(at);
        QTest::mouseClick(edit()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left(), rect.center().y()));
        EXPECT_EQ(caret(), c.lands);
        EXPECT_FALSE(edit()->textCursor().hasSelection());
    }
}

TEST_F(MetadataEditorWidgetTest, StoredTextDropsTheNoneTokenAndLineFeeds)
{
    // The token is dropped at the start and at the end, and only the text between remains. Line
    // feeds below vanish without a space in their place, so "Day" and "01" become "Day01".
    editor->setMetadataString(QStringLiteral("|(none)|_") + clipName + QStringLiteral("|(none)|"));
    EXPECT_EQ(editor->getMetadataString(), QStringLiteral("_") + clipName);
    editor->setMetadataString(QStringLiteral("Day\n01\n") + reelId);
    EXPECT_EQ(editor->getMetadataString(), QStringLiteral("Day01") + reelId);
    // Appending would normally open a new paragraph, and the text brings a line feed of its own;
    // neither may survive, so the block count stays at 1.
    edit()->appendPlainText(QStringLiteral("\n_end"));
    EXPECT_EQ(editor->getMetadataString(), QStringLiteral("Day01") + reelId + QStringLiteral("_end"));
    EXPECT_EQ(edit()->document()->blockCount(), 1);
    // Rich text never gets in.
    edit()->appendHtml(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(editor->getMetadataString(), QStringLiteral("Day01") + reelId + QStringLiteral("_end"));
}

TEST_F(MetadataEditorWidgetTest, MenuShowsRecentTagsThenDefaults)
{
    storeRecent({QStringLiteral("ISO"), QStringLiteral("shutter"), QStringLiteral("lens")});
    editor->updateMenuItems();
    QStringList const threeRecent = menuTexts();
    // The menu holds ten tags: three recent ones, then the seven defaults.
    ASSERT_EQ(threeRecent.size(), 10);
    EXPECT_EQ(threeRecent.mid(0, 3), (QStringList{"ISO", "shutter", "lens"}));
    EXPECT_EQ(threeRecent.mid(3), (QStringList{"clip name", "reel ID", "camera", "FPS", "clip #",
                                               "preferred timecode", "timestamp"}));

    QStringList many;
    for (int i = 0; i < 12; ++i)
        many << QStringLiteral("tag %1").arg(i);
    // With twelve stored, the first ten fill the menu, leaving out the last two and all the
    // defaults.
    storeRecent(many);
    editor->updateMenuItems();
    EXPECT_EQ(menuTexts(), many.mid(0, 10));
}

TEST_F(MetadataEditorWidgetTest, InsertingMovesTheTagToTheFrontAndKeepsTen)
{
    // A second editor stands for another field of the same dialog. It learns of new tags only
    // through this connection, which makes it rebuild its menu from the shared preferences.
    MetadataEditorWidget other(MetadataProviderPtr(new ExportMetadataProvider));
    QObject::connect(editor.get(), &MetadataEditorWidget::recentTagsChanged, &other,
                     &MetadataEditorWidget::updateMenuItems);
    QSignalSpy changed(editor.get(), &MetadataEditorWidget::recentTagsChanged);

    // Without focus the token goes to the end of the line, wherever the caret is.
    setText(QStringLiteral("ab"), 1);
    edit()->clearFocus();
    // With no recent tags stored, the menu starts with the defaults, so "reel ID" is second. The
    // check below stops the test if that order changes.
    QAction* reel = editor->menu()->actions().at(1);
    ASSERT_EQ(reel->text(), QStringLiteral("reel ID"));
    reel->trigger();
    EXPECT_EQ(editor->getMetadataString(), QStringLiteral("ab") + reelId);
    EXPECT_EQ(MetadataEditorWidget::recentTags(), QStringList{"reel ID"});
    // One insertion announces the change once.
    EXPECT_EQ(changed.count(), 1);

    // With focus it goes in at the caret, replacing the selection.
    edit()->setFocus();
    QTextCursor cursor = edit()->textCursor();
    // Selects the "a" of "ab", so the camera token has to take its place and leave the "b" behind
    // it.
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    edit()->setTextCursor(cursor);
    ASSERT_TRUE(edit()->hasFocus());
    QAction* camera = nullptr;
    // The action is found by its text because the insertion above has already rearranged the menu.
    for (QAction* action : editor->menu()->actions()) {
        if (action->text() == QStringLiteral("camera"))
            camera = action;
    }
    ASSERT_NE(camera, nullptr);
    camera->trigger();
    EXPECT_EQ(editor->getMetadataString(), QStringLiteral("|camera|b") + reelId);
    EXPECT_EQ(MetadataEditorWidget::recentTags(), (QStringList{"camera", "reel ID"}));
    // The other editor's menu follows.
    EXPECT_EQ(other.menu()->actions().at(0)->text(), QStringLiteral("camera"));

    // Again: moved to the front, not doubled.
    editor->menu()->actions().at(1)->trigger();
    EXPECT_EQ(MetadataEditorWidget::recentTags(), (QStringList{"reel ID", "camera"}));

    // Ten more distinct names push the oldest out.
    QStringList names{"FPS", "clip #", "frame #", "timestamp", "ISO", "tint", "lens", "scene", "take",
                      "shot"};
    for (QString const& name : names) {
        // An action carrying the name as its data stands in for a menu entry, so names the menu
        // does not list can be inserted too. It reaches the slot through a real signal, as a menu
        // action would.
        QAction probe;
        probe.setData(name);
        // A name missing from the token table could not become a token, so the test stops here
        // instead of failing later with a confusing list.
        ASSERT_NE(MetadataStringBuilder::getTokenNumber(name), -1) << name.toStdString();
        QObject::connect(&probe, &QAction::triggered, editor.get(), &MetadataEditorWidget::tagActionTriggered);
        probe.trigger();
    }
    // The last name inserted comes first. With the two tags from before there would be twelve, so
    // camera and reel ID drop out.
    QStringList expected = names;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(MetadataEditorWidget::recentTags(), expected);
    EXPECT_EQ(menuTexts(), expected);
}

TEST_F(MetadataEditorWidgetTest, TokenListInsertsTheChosenNameOnly)
{
    MetadataList list(MetadataProviderPtr(new ExportMetadataProvider));
    ASSERT_GT(list.listView()->model()->rowCount(), 100);
    // The token that stored text drops must not be on offer either, at least not as the first row.
    EXPECT_NE(list.listView()->model()->index(0, 0).data().toString(), QStringLiteral("(none)"));

    setText(QString(), 0);
    edit()->clearFocus();
    pellix::test::ModalScript script;
    // Both steps are queued before the first trigger(), because that call does not return until
    // the modal list is closed. Each opening of the list uses up one step.
    script
        .then([](QWidget* modal) {
            auto* dialog = qobject_cast<MetadataList*>(modal);
            if (!dialog)
                return false;
            QListView* view = dialog->listView();
            // The row is looked up by its full text, so the test depends neither on the order of
            // the list nor on longer names containing this one.
            QModelIndexList const hits =
                view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("reel ID"), 1,
                                     Qt::MatchExactly);
            if (hits.isEmpty())
                return false;
            view->setCurrentIndex(hits.first());
            dialog->accept();
            return true;
        })
        .then([](QWidget* modal) {
            // Accepted with nothing current: nothing goes in.
            auto* dialog = qobject_cast<MetadataList*>(modal);
            if (!dialog)
                return false;
            dialog->listView()->setCurrentIndex(QModelIndex());
            dialog->accept();
            return true;
        });
    editor->otherAction()->trigger();
    EXPECT_EQ(editor->getMetadataString(), reelId);
    EXPECT_EQ(MetadataEditorWidget::recentTags(), QStringList{"reel ID"});
    editor->otherAction()->trigger();
    // An empty choice must leave both the line and the recent tags as the first round left them; a
    // repeated insertion would show up as a second token here.
    EXPECT_EQ(editor->getMetadataString(), reelId);
    EXPECT_EQ(MetadataEditorWidget::recentTags(), QStringList{"reel ID"});
    EXPECT_TRUE(script.done());
}

TEST_F(MetadataEditorWidgetTest, TokensAreRedAndDimmedWhenDisabled)
{
    // The two bar-delimited words touch, so the unknown one starts at 11, exactly where the known
    // token ends.
    setText(clipName + QStringLiteral("|no such token|"), 0);
    EXPECT_EQ(tokenColour(), QColor(255, 0, 0));
    editor->setEnabled(false);
    // Disabling halves the red from 255 to 127, and enabling has to bring back the full value
    // without any change to the text.
    EXPECT_EQ(tokenColour(), QColor(127, 0, 0));
    editor->setEnabled(true);
    EXPECT_EQ(tokenColour(), QColor(255, 0, 0));
    // A bar-delimited word that is no table name is plain text.
    for (QTextLayout::FormatRange const& range : edit()->document()->firstBlock().layout()->formats())
        EXPECT_LT(range.start, clipName.size());
}

TEST_F(MetadataEditorWidgetTest, PreviewFillsThePatternFromTheDemonstrationClip)
{
    setText(QStringLiteral("Shot_") + clipName, 0);
    QString const preview = editor->preview()->text();
    EXPECT_TRUE(preview.startsWith(QStringLiteral("Shot_")));
    // A bar left in the preview would mean that the token was copied instead of being replaced by
    // a value from the clip.
    EXPECT_FALSE(preview.contains(QLatin1Char('|')));
    EXPECT_TRUE(editor->preview()->isReadOnly());
}

} // namespace
