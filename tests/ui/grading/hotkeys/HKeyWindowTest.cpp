// The quick help lists the named actions' keys as this platform spells them, closes on H or Escape alone,
// and reopens where the user last closed it that way.
#include "ui/app/PlxTestApplication.h"

#include "ui/grading/hotkeys/HKeyWindow.h"
#include "ui/grading/hotkeys/HKeyWindowLauncher.h"
#include "support/ScreenRun.h"
#include "ui/widgets/ApplicationStyleGuard.h"
#include "ui/widgets/TovaApplicationStyle.h"

#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Joins the two cells of each row into one "key = action" line, so a test can compare the table as
// plain strings. item() returns null for a cell that was never set, so both cells of a row must be
// filled.
QStringList rows(HKeyWindow const& window)
{
    QStringList lines;
    QTableWidget* table = window.table();
    for (int row = 0; row < table->rowCount(); ++row)
        lines << table->item(row, 0)->text() + QStringLiteral(" = ") + table->item(row, 1)->text();
    return lines;
}

// The tests pass `actions` by pointer to a window or launcher that is a local of the test body, so
// the list outlives both. googletest builds a new fixture for each test, so the list starts empty.
class HKeyWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { plxApplication(); }

    // The object name counts as well as the text and key: the first test expects actions with
    // certain names to be left out although they have both.
    QAction* add(char const* name, char const* text, QKeySequence const& key)
    {
        auto* action = new QAction(QString::fromLatin1(text), &owner);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        actions << action;
        return action;
    }

    // Runs the launcher's modal showing and, inside it, the given steps.
    void launchAnd(HKeyWindowLauncher& launcher, std::function<void(HKeyWindow*)> steps)
    {
        // Shows that the steps did run; without it, expectations inside them could be skipped
        // unnoticed.
        bool ran = false;
        // Queued before launch(), which blocks while the modal window is up: the timer fires from
        // that window's own event loop, when the window can be driven.
        QTimer::singleShot(0, [&] {
            ran = true;
            steps(launcher.window());
            // Whatever the steps did, the showing ends here.
            if (launcher.window()->isVisible())
                launcher.window()->reject();
        });
        launcher.launch();
        EXPECT_TRUE(ran);
    }

    QObject owner;
    QList<QAction*> actions;
};

TEST_F(HKeyWindowTest, RowsListTheActionsThenTheFixedKeys)
{
    add("player.play", "Play-Stop Toggle", QKeySequence(Qt::Key_Space));
    // An action without a key gets no row.
    add("player.none", "No Key", QKeySequence());
    // These five have a text and a key and still get no row: their names alone keep them out.
    for (char const* name : {"timeline.razor", "file.open_clip", "window.toggle_side_panels", "app.show_quick_help",
                             "edit.undo"})
        add(name, "Hidden", QKeySequence(Qt::Key_F7));
    // The ampersands mark mnemonics and are dropped from the row: "&Grab &Still" reads "Grab
    // Still".
    add("player.grab", "&Grab &Still", QKeySequence(Qt::Key_G));
    add("player.export", "Quick Export", QKeySequence(QStringLiteral("Ctrl+Alt+E"), QKeySequence::PortableText));
    // The capital T matters: this action is listed, as row 3, while the lower-case timeline.razor
    // is not.
    add("Timeline.case", "Other Case", QKeySequence(Qt::Key_F8));

    HKeyWindow window(&actions);
    QStringList const lines = rows(window);
    // Ten actions are added; one has no key and five are hidden by name, which leaves 4 rows ahead
    // of the 27 fixed ones.
    ASSERT_EQ(lines.size(), 4 + 27);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Space = Play-Stop Toggle", "G = Grab Still",
                                           "Ctrl+Alt+E = Quick Export", "F8 = Other Case"}));
    // The fixed rows start at index 4, so 4, 10, 17 and 19 are fixed rows 0, 6, 13 and 15. Listing
    // one more action above would shift all of them.
    EXPECT_EQ(lines.at(4), QStringLiteral("0  (Bin) = Give Clip a 0-star Rating"));
    EXPECT_EQ(lines.at(10), QStringLiteral("0  (Viewer) = Create a marker with a 0-star Rating"));
    EXPECT_EQ(lines.at(17), QStringLiteral("Ctrl+Shift+F = Toggle Fullscreen App Modes"));
    EXPECT_EQ(lines.at(19), QStringLiteral("Alt+1 = Copy Look from Viewer into Memory 1"));
    EXPECT_EQ(lines.last(), QStringLiteral("Ctrl+6 = Paste Look from Memory 6"));
    for (QString const& line : lines) {
        EXPECT_FALSE(line.contains(QLatin1String("Cmd"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("Opt"))) << line.toStdString();
    }

    QTableWidget* table = window.table();
    EXPECT_EQ(table->columnCount(), 2);
    // An exact match: enabled, so the row is not drawn as disabled, but neither selectable nor
    // editable.
    EXPECT_EQ(table->item(0, 0)->flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(table->item(0, 1)->flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 18);
    EXPECT_FALSE(table->showGrid());
    EXPECT_EQ(table->focusPolicy(), Qt::NoFocus);
    // The offscreen screen is 600 lines high: no taller than that.
    EXPECT_EQ(window.size(), QSize(375, 800).boundedTo(window.screen()->availableGeometry().size()));
    // A null action list is accepted and leaves just the fixed rows.
    EXPECT_EQ(rows(HKeyWindow(nullptr)).size(), 27);
}

TEST_F(HKeyWindowTest, OnlyHOrEscapeAloneOrAClickClose)
{
    // One launcher serves all the cases, so a showing also has to work after an earlier one that
    // was accepted or rejected.
    HKeyWindowLauncher launcher;
    launcher.setActions(&actions);
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    for (Case const& c : {Case{Qt::Key_H, Qt::NoModifier, true}, Case{Qt::Key_Escape, Qt::NoModifier, true},
                          Case{Qt::Key_H, Qt::ShiftModifier, false}, Case{Qt::Key_H, Qt::ControlModifier, false},
                          Case{Qt::Key_Q, Qt::NoModifier, false}, Case{Qt::Key_Escape, Qt::AltModifier, false}}) {
        SCOPED_TRACE(QKeySequence(int(c.key) | int(c.modifiers)).toString().toStdString());
        bool closedByKey = false;
        launchAnd(launcher, [&](HKeyWindow* window) {
            QTest::keyClick(window, c.key, c.modifiers);
            // Read inside the steps, because launchAnd rejects a window that is still open as soon
            // as they return. The result tells a close by key from a rejection, which hides the
            // window too.
            closedByKey = !window->isVisible() && window->result() == QDialog::Accepted;
        });
        EXPECT_EQ(closedByKey, c.closes);
    }
    bool clicked = false;
    launchAnd(launcher, [&](HKeyWindow* window) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        clicked = !window->isVisible() && window->result() == QDialog::Accepted;
    });
    EXPECT_TRUE(clicked);
}

TEST_F(HKeyWindowTest, ReopensWhereLastClosedWithAKey)
{
    HKeyWindowLauncher launcher;
    launcher.setActions(&actions);
    QPoint first;
    launchAnd(launcher, [&](HKeyWindow* window) {
        window->move(140, 90);
        // Read back rather than assumed to be 140, 90, since the platform may place the window
        // elsewhere.
        first = window->pos();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    QPoint reopened;
    launchAnd(launcher, [&](HKeyWindow* window) {
        reopened = window->pos();
        window->move(400, 300);
        // Closing from the title bar rejects: the moved place is not kept.
        window->close();
    });
    EXPECT_EQ(reopened, first);
    QPoint third;
    HKeyWindow* same = nullptr;
    launchAnd(launcher, [&](HKeyWindow* window) {
        third = window->pos();
        same = window;
    });
    // The second showing moved the window to 400, 300 and then closed it without a key, so the
    // place from the first showing still holds.
    EXPECT_EQ(third, first);
    // The launcher keeps one window across showings instead of building a new one.
    EXPECT_EQ(same, launcher.window());
}

// Under the program's style every row reads in the text colour on the table's base, not greyed out as a
// disabled row, and a click on it selects nothing.
TEST_F(HKeyWindowTest, RowsAreDrawnInTheTextColour)
{
    ApplicationStyleGuard const style;
    TovaApplicationStyle::apply(*qApp);
    add("player.play", "Play-Stop Toggle", QKeySequence(Qt::Key_Space));
    HKeyWindow window(&actions);
    window.show();
    QTableWidget* const table = window.table();
    QCoreApplication::processEvents();
    // The viewport is grabbed, not the whole table, because visualItemRect gives viewport
    // coordinates and these then index the image directly.
    QImage const shot = table->viewport()->grab().toImage();
    QPalette const palette = table->palette();
    int const base = qGray(palette.color(QPalette::Active, QPalette::Base).rgb());
    int const text = qGray(palette.color(QPalette::Active, QPalette::Text).rgb());
    // The check below is a share of this gap, so it means little if text and base are close in
    // grey.
    ASSERT_GT(std::abs(text - base), 100) << "the style's text stands out from its base";
    // The single action, the first fixed row and the last. The last must be in view without
    // scrolling: 28 rows of 18 pixels take 504.
    for (int row : {0, 1, table->rowCount() - 1}) {
        for (int column : {0, 1}) {
            // Clipped to the image so that pixel() stays in range; a cell out of view gives an
            // empty rectangle, a contrast of 0 and a failure.
            QRect const cell = table->visualItemRect(table->item(row, column)) & shot.rect();
            // The strongest pixel of the cell stands for its text colour, since the smoothed edges
            // of the letters lie between text and base.
            int contrast = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    contrast = std::max(contrast, std::abs(qGray(shot.pixel(x, y)) - base));
            // With a gap of 180, for example, some pixel must differ from the base by at least
            // 144.
            EXPECT_GE(contrast, std::abs(text - base) * 8 / 10)
                << table->item(row, column)->text().toStdString() << " is drawn greyed out";
        }
    }
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 1)).center());
    EXPECT_TRUE(table->selectedItems().isEmpty());
}

// On the screen it opens on, framed by a window manager: 375 x 800 where that fits, and no taller than the
// screen's available area where it does not, its rows scrolling.
TEST_F(HKeyWindowTest, OpensInsideTheScreenAtItsSizeWhereItFits)
{
    // HKeyWindowScreenTest below names this variable and this test when it starts the run on a
    // private display; in an ordinary run the test skips.
    if (qEnvironmentVariableIsEmpty("PELLIX_HKEY_SCREEN_CHILD"))
        GTEST_SKIP() << "only run on the private display";
    add("player.play", "Play", QKeySequence(Qt::Key_Space));
    HKeyWindowLauncher launcher;
    launcher.setActions(&actions);
    launchAnd(launcher, [](HKeyWindow* window) {
        // A failed ASSERT leaves just this lambda; launchAnd then closes the window, so the modal
        // loop still ends.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Until the window manager adds its frame, both rectangles are equal. A timeout is not a
        // failure here: the expectations below decide.
        static_cast<void>(QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 5000));
        // The window manager answers the fit on its own time, later on a busy machine.
        static_cast<void>(QTest::qWaitFor(
            [&] { return window->screen()->availableGeometry().contains(window->frameGeometry()); }, 5000));
        QRect const area = window->screen()->availableGeometry();
        QRect const frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.y() << "+" << frame.height() << " in " << area.height();
        EXPECT_EQ(window->width(), 375);
        // 800 lines and a frame need some room, so the full height is required from 900 available
        // lines up. A 768-line screen never gets here.
        if (area.height() >= 900) {
            EXPECT_EQ(window->height(), 800);
        }
        QTableWidget* const table = window->table();
        QRect const shown(table->mapToGlobal(QPoint(0, 0)), table->size());
        EXPECT_TRUE(area.contains(shown));
        // The last row can be scrolled to.
        table->scrollToBottom();
        QCoreApplication::processEvents();
        int const last = table->rowCount() - 1;
        EXPECT_LE(table->visualItemRect(table->item(last, 0)).bottom(), table->viewport()->height());
    });
}

TEST(HKeyWindowScreenTest, FitsALaptopAndADeskScreen)
{
    plxApplication();
    // With the variable set this test skips, so the run on the private display does not start
    // another.
    if (!qEnvironmentVariableIsEmpty("PELLIX_HKEY_SCREEN_CHILD"))
        GTEST_SKIP() << "already on the private display";
    // 768 lines are fewer than the window's 800, so its height must be cut; 1080 leave room for
    // all of it.
    for (char const* screen : {"1366x768x24", "1920x1080x24"}) {
        SCOPED_TRACE(screen);
        pellix::test::runCasesOnScreen(screen, "PELLIX_HKEY_SCREEN_CHILD",
                                       QStringLiteral("HKeyWindowTest.OpensInsideTheScreenAtItsSizeWhereItFits"));
    }
}

} // namespace
