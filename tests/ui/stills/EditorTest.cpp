/*
 * Drives the stills editor and its view by keys, mouse and menu handlers, and compares three
 * things that must agree: the file order in the clip, the texts of the rows and the selection. A
 * test builds a sequence, puts an editor harness on its clip, selects rows, sends a command and
 * reads all sides back. Packs make rows on screen and items differ in number, so several checks
 * convert between the two. Thumbnails arrive later through the event loop, so those tests poll
 * with a time limit.
 */
#include "ui/stills/Editor.h"

#include "StillsEditorSupport.h"
#include "core/LogSink.h"
#include "core/Logger.h"
#include "support/ModalScript.h"
#include "support/QtPrinters.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/stills/ThumbnailItem.h"
#include "ui/stills/View.h"
#include "ui/widgets/TovaErrorDialog.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>

using namespace plx::still_sequence;
using stillstest::EditorHarness;
using stillstest::Sequence;

namespace {

// Gives 0 to n - 1, which as an expected order means that no file has moved.
std::vector<int> iota(int n)
{
    std::vector<int> out(std::size_t(n), 0);
    std::iota(out.begin(), out.end(), 0);
    return out;
}

QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    // Separators are left out, since they are no commands and would only add entries to the list.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// Closes the next error box and keeps its text.
pellix::test::ModalScript::Step closeError(QString* text)
{
    // Only the pointer is captured, so the string it points to must live until the script has run.
    return [text](QWidget* widget) {
        if (!qobject_cast<TovaErrorDialog*>(widget))
            return false;
        *text = pellix::test::dialogText(widget);
        // Queued, so the box closes after this step has returned and not while its text is being
        // read.
        QMetaObject::invokeMethod(widget, "accept", Qt::QueuedConnection);
        return true;
    };
}

// Collects log lines so that a test can wait for one of them. The mutex lets lines be logged on
// one thread while another counts them.
struct LogCapture : LogSink
{
    void log(int, char const* line, char const*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines << QString::fromUtf8(line).trimmed();
    }
    void flush() override {}
    int count(QString const& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Counts whole lines equal to the text, not lines containing it; trimming in log removes
        // line ends that would spoil the match.
        return int(lines.count(text));
    }
    std::mutex mutex;
    QStringList lines;
};

class EditorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { pellix::test::startSharedTimelineContext(); }
};

} // namespace

TEST_F(EditorTest, LongSequencesStartWithTheirTailInOnePack)
{
    // The tail starts at row 9999. With 10999 files it holds exactly 1000, enough for one pack;
    // with 10998 it holds 999 and stays loose.
    for (auto const& [files, packed] : {std::pair{10998, false}, std::pair{10999, true}}) {
        Sequence sequence(files);
        ASSERT_TRUE(sequence.clip->is_loaded());
        EditorHarness harness(sequence.clip);
        Editor& editor = *harness.editor;
        // A fatal check, because the lookup of row 9999 below is dereferenced without a test.
        ASSERT_EQ(int(editor.items().size()), files);
        auto const* pack = *editor.items().get<ByRow>().find(9999);
        EXPECT_EQ(pack->isPack(), packed) << files;
        // 9999 single rows and one closed pack make 10000.
        int const rows = packed ? 10000 : files;
        EXPECT_EQ(editor.calcRowsInHeight(), rows);
        // Each row is 36 high, so the packed case is 360000 high whatever the pack holds.
        EXPECT_EQ(editor.scene()->sceneRect(), QRectF(-300, 0, 612, rows * 36.0));
        if (packed) {
            EXPECT_EQ(pack->blockSize(), 1000);
            EXPECT_FALSE(pack->isExpanded());
            // Row 10000 would be the first below the pack: 9999 + 1000 is 10999, one past the last
            // item.
            EXPECT_EQ(harness.view()->mapOntoItemMapRow(10000), files);
        }
        EXPECT_EQ(editor.selectedRow(), 0);
        EXPECT_EQ(editor.getRowText(files - 1), sequence.fileName(files - 1));
    }
}

TEST_F(EditorTest, DroppingTheSelectionMovesItsFiles)
{
    // Rows first to last, both included, are dropped onto dropRow; order lists the original file
    // numbers from top to bottom afterwards.
    struct Case
    {
        int first, last, dropRow;
        std::vector<int> order;
    };
    // A block dragged down ends on the target row: file 2 dropped on 5 takes row 5 and files 3 to
    // 5 move up, and files 1 to 3 dropped on 9 fill rows 7 to 9. Dragged up, the block takes the
    // target row and pushes the others down.
    for (Case const& c : {Case{2, 2, 5, {0, 1, 3, 4, 5, 2, 6, 7, 8, 9}},
                          Case{2, 2, 0, {2, 0, 1, 3, 4, 5, 6, 7, 8, 9}}, Case{2, 2, 2, iota(10)},
                          // Dropped inside itself: nothing moves.
                          Case{7, 9, 9, iota(10)}, Case{1, 3, 9, {0, 4, 5, 6, 7, 8, 9, 1, 2, 3}}}) {
        Sequence sequence(10);
        EditorHarness harness(sequence.clip);
        harness.select(c.first, c.last);
        // The range is half open, so its end is one past the last selected row.
        EXPECT_EQ(harness.view()->selectedRange(), std::make_pair(c.first, c.last + 1));
        harness.drop(c.dropRow);
        EXPECT_EQ(sequence.names(), sequence.namesOf(c.order)) << c.first << " onto " << c.dropRow;
        EXPECT_EQ(harness.rowTexts(), sequence.names()) << "the rows follow the clip";
        EXPECT_EQ(harness.view()->selectedItemCount(), 0);
        // Holds for the drops that move nothing as well.
        EXPECT_TRUE(harness.transaction->modified);
    }
}

TEST_F(EditorTest, PacksCondenseCountAndRefuseOverlaps)
{
    Sequence sequence(20);
    EditorHarness harness(sequence.clip);
    Editor& editor = *harness.editor;
    View& view = *harness.view();

    harness.select(9, 13);
    harness.rightClick(9);
    EXPECT_EQ(menuTexts(editor.menu()).filter(QStringLiteral("Condense")).size(), 1);
    harness.key(Qt::Key_W);
    auto const* pack = *editor.items().get<ByRow>().find(9);
    ASSERT_TRUE(pack->isPack());
    EXPECT_EQ(pack->blockSize(), 5);
    // Five files fold into one row: 20 - 5 + 1.
    EXPECT_EQ(editor.calcRowsInHeight(), 16);
    harness.settle();
    auto const labels = editor.rowLabels();
    // Labels number the files, not the rows. The pack on row 9 starts with file 10 and holds five,
    // so the row below it reads 15.
    EXPECT_EQ(labels.value(9), QStringLiteral("10"));
    EXPECT_EQ(labels.value(10), QStringLiteral("15"));
    EXPECT_EQ(view.mapOntoItemMapRow(10), 14);

    // A press below the pack selects the item shown there, and the menu acts on it too.
    harness.press(10);
    EXPECT_EQ(view.selectedRange(), std::make_pair(14, 15));
    harness.rightClick(10);
    EXPECT_EQ(view.menuCommandTargetRow(), 14);
    // The selected row counts rows on screen, while the menu target and the selected range count
    // items: row 10 here is item 14.
    EXPECT_EQ(editor.selectedRow(), 10);
    harness.mouse(QEvent::MouseButtonRelease, 10, Qt::LeftButton);

    // A Shift press on the pack head takes in its whole block: the range holds a pack.
    harness.select(8, 9);
    EXPECT_EQ(view.selectedRange(), std::make_pair(8, 14));
    QString message;
    {
        // Set up before the key is sent, because the box has to be answered while that key is
        // still being handled.
        pellix::test::ModalScript script;
        script.then(closeError(&message));
        harness.key(Qt::Key_W);
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(message, QStringLiteral("Cannot condense a sequence containing another condensed pack."));
    // The refusal changes nothing: row 8 stays single and the old pack keeps its five files.
    EXPECT_FALSE((*editor.items().get<ByRow>().find(8))->isPack());
    EXPECT_EQ(pack->blockSize(), 5);
    view.clearSelection();

    // A pack first in the selection offers Expand or Condense by its state; an empty one offers neither.
    harness.select(9, 9);
    EXPECT_EQ(view.selectedRange(), std::make_pair(9, 14));
    harness.rightClick(9);
    QStringList texts = menuTexts(editor.menu());
    EXPECT_TRUE(texts.contains(QStringLiteral("Expand")) && texts.contains(QStringLiteral("Destroy Pack")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Condense")));
    harness.key(Qt::Key_E);
    // Expanding brings back all 20 rows but the item remains a pack, which is why the menu still
    // offers to destroy it.
    EXPECT_TRUE(pack->isExpanded());
    EXPECT_EQ(editor.calcRowsInHeight(), 20);
    harness.select(9, 9);
    harness.rightClick(9);
    texts = menuTexts(editor.menu());
    EXPECT_TRUE(texts.contains(QStringLiteral("Condense")) && texts.contains(QStringLiteral("Destroy Pack")));
    harness.key(Qt::Key_D);
    EXPECT_FALSE(pack->isPack());
    harness.rightClick(3);
    texts = menuTexts(editor.menu());
    EXPECT_FALSE(texts.contains(QStringLiteral("Reverse")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Condense")) || texts.contains(QStringLiteral("Expand")));
    EXPECT_EQ(sequence.names(), sequence.namesOf(iota(20))) << "packs never touch the files";
}

TEST_F(EditorTest, CutCopyAndPasteGoThroughTheEditorsList)
{
    Sequence sequence(10);
    EditorHarness harness(sequence.clip);
    Editor& editor = *harness.editor;

    harness.key(Qt::Key_P);
    EXPECT_EQ(sequence.names().size(), 10) << "no clipboard, no target: nothing";

    harness.select(2, 4);
    harness.key(Qt::Key_C);
    // This key cuts: the files leave the clip and their full paths go to the editor's own list.
    EXPECT_EQ(sequence.names(), sequence.namesOf({0, 1, 5, 6, 7, 8, 9}));
    ASSERT_EQ(editor.clipboardList().size(), 3);
    EXPECT_EQ(editor.clipboardList().first(), QString::fromStdString(sequence.name(2)));

    harness.rightClick(3);
    harness.key(Qt::Key_P);
    // Row 3 held file 6 after the cut, and the pasted files go in above it.
    EXPECT_EQ(sequence.names(), sequence.namesOf({0, 1, 5, 2, 3, 4, 6, 7, 8, 9}));
    harness.key(Qt::Key_P);
    EXPECT_EQ(sequence.names().size(), 13) << "the list stays for the next paste";
    EXPECT_EQ(harness.rowTexts(), sequence.names());

    // Copy of nothing selected takes the right-clicked row only.
    harness.rightClick(0);
    // Called directly, as the C key would also remove the row.
    editor.onCopyAction();
    EXPECT_EQ(editor.clipboardList(), QStringList{QString::fromStdString(sequence.name(0))});
    editor.onCopyFullPathToClipboardAction();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(sequence.name(0)));

    // Delete without a selection removes the target row; Reverse needs a selection.
    harness.key(Qt::Key_K);
    EXPECT_EQ(sequence.names().size(), 12);
    harness.select(0, 2);
    harness.key(Qt::Key_R);
    // Removing row 0 left files 1, 5 and 2 on top, so reversing those three gives 2, 5, 1.
    EXPECT_EQ(sequence.names().mid(0, 3), sequence.namesOf({2, 5, 1}));
    EXPECT_EQ(harness.rowTexts(), sequence.names());
}

// Each shown row is numbered, and no number or row band stands where no row is left, after a delete, a cut
// and a paste alike, before Accept.
TEST_F(EditorTest, RowNumbersFollowEachEditAtOnce)
{
    Sequence sequence(5);
    EditorHarness harness(sequence.clip);
    Editor& editor = *harness.editor;
    // Compares the whole map, so a number left below the last row fails just like a missing or
    // wrong one. Items and rows match one to one here because the test makes no packs.
    auto numbered = [&] {
        harness.settle();
        QMap<int, QString> expected;
        for (int row = 0; row < int(editor.items().size()); ++row)
            expected.insert(row, QString::number(row + 1));
        EXPECT_EQ(editor.rowLabels(), expected);
        for (int row : editor.rowBackgrounds())
            EXPECT_LT(row, int(editor.items().size())) << "a row band below the last row";
    };
    numbered();
    // Deletes from the end, so that rows 3 and 4 are left without a file.
    harness.select(3, 4);
    harness.key(Qt::Key_K);
    ASSERT_EQ(sequence.names(), sequence.namesOf({0, 1, 2}));
    numbered();
    harness.select(0, 1);
    harness.key(Qt::Key_C);
    ASSERT_EQ(sequence.names(), sequence.namesOf({2}));
    numbered();
    harness.rightClick(0);
    harness.key(Qt::Key_P);
    // Pasting above row 0 puts the two cut files back before file 2, which restores the original
    // order.
    ASSERT_EQ(sequence.names(), sequence.namesOf({0, 1, 2}));
    numbered();
}

TEST_F(EditorTest, ReplaceChecksTheImageSizeFirst)
{
    Sequence sequence(4);
    // One replacement has a different image size and must be refused; the other has the default
    // size, like the edited sequence, and must be taken.
    Sequence other(1, 32, 16);
    Sequence same(1);
    EditorHarness harness(sequence.clip);
    Editor& editor = *harness.editor;
    harness.rightClick(1);

    QString message;
    QString caption;
    {
        pellix::test::ModalScript script;
        // The steps run in this order: first the file choice, whose caption is kept, then the
        // error box that the choice leads to.
        script.chooseFile(QString::fromStdString(other.name(0)), &caption).then(closeError(&message));
        editor.onReplaceAction();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(caption, QStringLiteral("Select Image"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Warning: "))) << message.toStdString();
    EXPECT_EQ(sequence.names(), sequence.namesOf({0, 1, 2, 3}));
    // A refused replacement must not mark the transaction as changed.
    EXPECT_FALSE(harness.transaction->modified);

    {
        pellix::test::ModalScript script;
        script.chooseFile(QString::fromStdString(same.name(0)));
        editor.onReplaceAction();
        EXPECT_TRUE(script.done());
    }
    // Kept in a variable so that the lock is still held while the map entry is read.
    auto const locked = sequence.clip->acquireFileMapLock();
    EXPECT_EQ(locked.map().get<TOVA::ByPos>().find(1)->fullPath, QString::fromStdString(same.name(0)));
    EXPECT_TRUE(harness.transaction->modified);
    EXPECT_EQ(Editor::createDialogFilter(), QStringLiteral("Stills (*.tif *.tiff *.dpx)"));
}

TEST_F(EditorTest, ThumbnailsLoadAndTheIdleEditorRunsNoTimers)
{
    Sequence sequence(6, 32, 16);
    EditorHarness harness(sequence.clip);
    Editor& editor = *harness.editor;
    QPixmap mini;
    // Keeps only the latest picture sent to the mini view.
    QObject::connect(&editor, &Editor::selectedRowThumbnailChanged, [&](QPixmap const& p) { mini = p; });
    auto allLoaded = [&] {
        for (ThumbnailItem* item : editor.items())
            if (!item->loaded())
                return false;
        return true;
    };
    QElapsedTimer waited;
    waited.start();
    // Waiting runs the event loop, which lets results be delivered. The limit of one minute turns
    // a stalled load into a failed check instead of an endless test.
    while (!allLoaded() && waited.elapsed() < 60000)
        QTest::qWait(10);
    ASSERT_TRUE(allLoaded());
    for (ThumbnailItem* item : editor.items())
        EXPECT_EQ(item->fullsizeThumbnail().size(), QSize(640, 320));
    harness.settle(600); // the moves' animations end
    // Every row on screen paints its own loaded frame, the first one included.
    for (ThumbnailItem* item : editor.items()) {
        // A row without a graphics item has nothing painted to compare.
        if (!item->qgItem())
            continue;
        QImage const shown = item->qgItem()->pixmap().toImage();
        // Scaled to the painted size with the fast method, so that the images can be compared
        // pixel by pixel.
        QImage const expected = item->fullsizeThumbnail()
                                    .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                    .toImage();
        // Both go to one format first, since images of different formats do not compare equal.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32))
            << "row " << item->m_row;
    }

    // Installed on the application, it sees the timer events of all objects on the main thread.
    // Returning false passes each event on, so counting does not change what happens.
    struct TimerCounter : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Timer)
                ++count;
            return false;
        }
        int count = 0;
    } counter;
    qApp->installEventFilter(&counter);
    QElapsedTimer idle;
    idle.start();
    // Keeps handling events for 1.2 seconds, so a repeating timer with a shorter interval would be
    // caught.
    while (idle.elapsed() < 1200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(counter.count, 0);

    // Stepping down shows the next row's thumbnail in the mini view at once.
    harness.key(Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(editor.selectedRow(), 1);
    EXPECT_EQ(editor.miniViewRow(), 1);
    EXPECT_EQ(mini.size(), QSize(640, 320));

    // After a colour change the kept picture is stale: the mini view waits for the new decode.
    QSignalSpy minis(&editor, &Editor::selectedRowThumbnailChanged);
    editor.reset();
    // Read before the event loop runs again: the reset itself must not send the old picture.
    EXPECT_EQ(minis.size(), 0);
    // Returns false when the minute is over, so a decode that never arrives fails here.
    EXPECT_TRUE(minis.wait(60000));
}

TEST_F(EditorTest, RowsDeletedWhileTheirThumbnailsLoadGoWhenTheirResultsArrive)
{
    auto capture = boost::make_shared<LogCapture>();
    Logger::Instance().addSink(capture);
    // The logger is shared by the whole program, so its level is remembered and put back at the
    // end.
    int const oldLevel = Logger::Instance().logLevel();
    // Raises the level to at least 4 and never lowers one that is already higher.
    Logger::Instance().setLogLevel(std::max(oldLevel, 4));

    Sequence sequence(40, 64, 32);
    EditorHarness harness(sequence.clip, {700, 1200});
    for (int round = 0; round < 3; ++round) {
        // A fresh load pass queues every row in view; the rows go before any result is taken.
        for (ThumbnailItem* item : harness.editor->items())
            item->setLoaded(false);
        harness.view()->loadThumbnailsInView();
        harness.view()->onLoadThumbnailsInView();
        harness.select(0, 4);
        harness.key(Qt::Key_K);
        // Kept very short, so that results can still be outstanding when the next round begins.
        harness.settle(5);
    }
    QElapsedTimer waited;
    waited.start();
    // This line in the log is the sign that a result came in for a row already due for deletion.
    // The text must match the logged line exactly; if that wording changes, the loop runs its full
    // minute and the check below fails.
    while (capture->count(QStringLiteral("if(frontElem->thumbnail->deleteScheduled())")) == 0 &&
           waited.elapsed() < 60000)
        QTest::qWait(10);
    harness.settle(300);
    EXPECT_GT(capture->count(QStringLiteral("if(frontElem->thumbnail->deleteScheduled())")), 0);
    // Three rounds of five deletions leave 25 of 40, and as they were taken from the top, files 15
    // to 39 remain.
    EXPECT_EQ(int(harness.editor->items().size()), 25);
    EXPECT_EQ(harness.rowTexts(), sequence.names());
    std::vector<int> rest(25);
    std::iota(rest.begin(), rest.end(), 15);
    EXPECT_EQ(sequence.names(), sequence.namesOf(rest));
    // Only non-fatal checks stand above, so a failure among them does not skip this.
    Logger::Instance().setLogLevel(oldLevel);
}

TEST_F(EditorTest, ShiftHeldArrowsAccelerate)
{
    Sequence sequence(30);
    EditorHarness harness(sequence.clip);
    Editor& editor = *harness.editor;
    harness.key(Qt::Key_Q, Qt::ControlModifier); // outside the table: moves nothing, resets the step
    EXPECT_EQ(editor.selectedRow(), 0);
    // The arrows' own presses while Shift is held, as the view receives them.
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // Handled before the call returns, so the new row can be read at once.
        QApplication::sendEvent(harness.view(), &event);
        return editor.selectedRow();
    };
    std::vector<int> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(press(Qt::Key_Down, Qt::ShiftModifier));
    rows.push_back(press(Qt::Key_Up, Qt::ShiftModifier));
    rows.push_back(press(Qt::Key_Up, Qt::NoModifier));
    // Held Shift makes the steps grow: 1, 2, 3 lead to rows 1, 3 and 6. Turning round starts again
    // at one step, to 5, and a press without Shift also moves by one, to 4.
    EXPECT_EQ(rows, (std::vector<int>{1, 3, 6, 5, 4}));
    EXPECT_EQ(sequence.names(), sequence.namesOf(iota(30)));
}

TEST_F(EditorTest, ReversingKeepsPacksOnTheirRows)
{
    Sequence sequence(8);
    EditorHarness harness(sequence.clip);
    Editor& editor = *harness.editor;
    harness.select(0, 1);
    harness.key(Qt::Key_W);
    // Looks the row up afresh each time, so that the checks after the reversal see the item
    // standing there then.
    auto row = [&](int r) { return *editor.items().get<ByRow>().find(r); };
    ASSERT_TRUE(row(0)->isPack());
    harness.key(Qt::Key_E); // nothing selected: no change
    harness.select(0, 0);
    harness.key(Qt::Key_E);
    ASSERT_TRUE(row(0)->isExpanded());
    harness.select(0, 3);
    EXPECT_EQ(harness.view()->selectedRange(), std::make_pair(0, 4));
    harness.key(Qt::Key_R);
    // Files 0 to 3 swap ends, but the pack stays on rows 0 and 1 and now covers files 3 and 2.
    EXPECT_EQ(sequence.names(), sequence.namesOf({3, 2, 1, 0, 4, 5, 6, 7}));
    EXPECT_EQ(harness.rowTexts(), sequence.names());
    EXPECT_TRUE(row(0)->isPack());
    EXPECT_EQ(row(0)->blockSize(), 2);
    // File 0 headed the pack before and has moved to row 3 without taking it along.
    EXPECT_FALSE(row(3)->isPack());
}
