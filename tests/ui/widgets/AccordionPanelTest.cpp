/*
 * Drives the accordion and tab strip widgets both by simulated mouse input and by direct calls,
 * then checks their geometry, visibility, signals and painted arrows. Cases that depend on real
 * layout show the widget and wait until it is exposed before they measure or click. The tab strip
 * cases share a fixture with one panel in a strip and the title bar tab that folds it; the others
 * build their own widgets. Folding is reached by click and by code, and either way the panel and
 * its button must agree afterwards.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/DrawerPanel.h"
#include "ui/widgets/TabStrip.h"
#include "ui/widgets/TovaPushButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>

#include <memory>

namespace {

TEST_F(WidgetsTest, FloatingWindowsHaveTheirTitleSizesAndFlags)
{
    AccordionWindow accordion;
    EXPECT_EQ(accordion.titleBar()->getSuperior(), 25);
    EXPECT_EQ(accordion.titleBar()->height(), 25);
    EXPECT_TRUE(accordion.titleBar()->isMovable());
    EXPECT_TRUE(accordion.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The window type is a value spread over several bits, so the hints are masked off and the
    // rest compared whole.
    EXPECT_EQ(accordion.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_EQ(AccordionTitleBar().height(), 20);

    DrawerWindow drawer;
    EXPECT_EQ(drawer.titleBar()->width(), 25);
    QRect const area = QGuiApplication::primaryScreen()->availableGeometry();
    drawer.setPercentOfScreen(0.5);
    // The cast drops the fraction: an available height of 1079 at 0.5 gives 539, not 540.
    EXPECT_EQ(drawer.height(), static_cast<int>(area.height() * 0.5));
    drawer.centerOnScreen();
    EXPECT_EQ(drawer.pos(), QPoint(area.left(), (area.height() - drawer.height()) / 2));
}

TEST_F(WidgetsTest, FloatingWindowCloseButtonHidesAndReports)
{
    QWidget owner;
    auto* window = new AccordionWindow(&owner);
    window->addCloseButton();
    auto* close = window->findChild<TovaPushButton*>("tovaResetButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "X");
    EXPECT_EQ(close->focusPolicy(), Qt::NoFocus);
    window->show();
    // The spy is attached after show(), so the count covers only what the click causes.
    QSignalSpy hidden(window, &AccordionWindow::windowHidden);
    close->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(hidden.count(), 1);
}

// A width of 0 selects the standard 374. A given width replaces that standard, hence the upper
// bound on the narrow case, but it is only a floor: a label with a minimum of 260 still wins over
// a requested 200.
TEST_F(WidgetsTest, FixedWidthWrapperAsksForItsMinimumWidth)
{
    std::unique_ptr<QWidget> standard(AccordionPanel::getFixedWidthWidget(new QLabel("x"), 0));
    EXPECT_GE(standard->sizeHint().width(), 374);
    std::unique_ptr<QWidget> narrow(AccordionPanel::getFixedWidthWidget(new QLabel("x"), 200));
    EXPECT_GE(narrow->sizeHint().width(), 200);
    EXPECT_LT(narrow->sizeHint().width(), 374);
    auto* wide = new QLabel("x");
    wide->setMinimumWidth(260);
    std::unique_ptr<QWidget> wider(AccordionPanel::getFixedWidthWidget(wide, 200));
    EXPECT_GE(wider->sizeHint().width(), 260);
}

TEST_F(WidgetsTest, AccordionScrollPaneShowsInsertedAndHidesRemovedPanels)
{
    AccordionScrollPane pane;
    pane.resize(300, 200);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    auto* panel = new AccordionPanel;
    auto* body = new QLabel("body");
    body->resize(100, 400);
    panel->addWidget(body);
    pane.addWidget(panel);
    EXPECT_FALSE(pane.panel()->titleBar()->isVisible());
    // The column is exactly as high as its content.
    EXPECT_EQ(pane.panel()->height(), panel->height());

    // The hidden panel is already in the pane, so inserting it again has to show it without
    // listing it twice; the count stays 1.
    panel->hide();
    pane.insertWidget(0, panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(pane.getWidgets().size(), 1);

    // Removal hides whatever widget it is handed, even one the pane never held.
    QLabel stranger("not in the pane");
    stranger.show();
    pane.removeWidget(&stranger);
    EXPECT_FALSE(stranger.isVisible());
    pane.removeWidget(panel);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(pane.getWidgets().isEmpty());
    // The panel outlives its removal, so the case deletes it. Should it still have a Qt parent,
    // its destructor detaches it first and nothing is deleted twice.
    delete panel;
}

TEST_F(WidgetsTest, AccordionTabDoesNotFold)
{
    AccordionTab tab("Title", new QLabel("content"));
    EXPECT_EQ(tab.titleBar()->titleText(), "Title");
    tab.setTitleText("Other");
    EXPECT_EQ(tab.titleBar()->titleText(), "Other");
    // The tab is never shown, so isVisible() would be false for any of its children; isHidden()
    // tells that this button was itself hidden.
    EXPECT_TRUE(tab.titleBar()->collapseButton()->isHidden());
}

// The arrow tells the panel's state: down while open, right once folded, whichever way it got there.
TEST_F(WidgetsTest, AccordionCollapseButtonPointsDownWhileOpenAndRightWhenFolded)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new AccordionPanel;
    panel->titleBar()->setTitleText("Looks");
    auto* body = new QLabel("body");
    body->setFixedHeight(80);
    panel->addWidget(body);
    layout->addWidget(panel);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QImage const down(":/images/window/collapse-arrow-down");
    QImage const right(":/images/window/collapse-arrow-right");
    ASSERT_FALSE(down.isNull());
    ASSERT_FALSE(right.isNull());
    auto* button = panel->titleBar()->findChild<TovaCollapseButton*>();
    ASSERT_NE(button, nullptr);
    // Grabs the button as painted now and compares it with both arrows. The second condition
    // matters as much as the first: without it, a picture that matched both images would pass in
    // either state.
    auto showsOnly = [&](QImage const& shown, QImage const& other) {
        QImage const grabbed = button->grab().toImage();
        return arrowMisses(grabbed, shown) == 0 && arrowMisses(grabbed, other) > 0;
    };
    ASSERT_FALSE(panel->isCollapsed());
    EXPECT_TRUE(showsOnly(down, right));
    // Folds by one setter and unfolds by the other, checking straight after each call without
    // running the event loop, so the arrow must not wait for an animation to end.
    panel->setCollapsedWithoutAnimation(true);
    EXPECT_TRUE(showsOnly(right, down));
    panel->setCollapsed(false);
    EXPECT_TRUE(showsOnly(down, right));
}

// Every case starts with the strip exposed and its only panel open. The size is asserted before
// first() is called, because first() on an empty list is undefined; a failed assertion here also
// keeps the case body from running.
class TabStripTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        tab->setWindowTitle("Looks");
        auto* body = new QLabel("body");
        body->resize(120, 200);
        tab->addWidget(body);
        strip.resize(50, 300);
        strip.addTab(tab);
        strip.addWidget(tab);
        strip.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
        ASSERT_EQ(strip.stripTitleBar()->tabs().size(), 1);
        stripTab = strip.stripTitleBar()->tabs().first();
    }

    TabStrip strip;
    TabStripTab* tab = new TabStripTab;
    TabStripTitleBarTab* stripTab = nullptr;
};

// The width is noted before the first click so that the second can be shown to restore it exactly.
TEST_F(TabStripTest, ATabClickFoldsItsPanelAtOnce)
{
    int const expanded = tab->width();
    QTest::mouseClick(stripTab, Qt::LeftButton);
    EXPECT_TRUE(tab->isCollapsed());
    EXPECT_FALSE(tab->titleBar()->isVisible());
    // No animation and no title: nothing is left.
    EXPECT_EQ(tab->width(), 0);
    QTest::mouseClick(stripTab, Qt::LeftButton);
    EXPECT_FALSE(tab->isCollapsed());
    EXPECT_TRUE(tab->titleBar()->isVisible());
    EXPECT_EQ(tab->width(), expanded);
}

// The button follows the panel, but collapsed is not emitted, so slots connected to it do not hear
// of a fold started by code.
TEST_F(TabStripTest, CollapsingFromCodeChecksTheTabSilently)
{
    QSignalSpy emitted(stripTab, &TabStripTitleBarTab::collapsed);
    tab->setCollapsedWithoutAnimation(true);
    EXPECT_TRUE(stripTab->button()->isChecked());
    EXPECT_EQ(emitted.count(), 0);
}

TEST_F(TabStripTest, SpacerTogglesOnTheLeftButtonOnly)
{
    TabStripTitleBarSpacer* spacer = strip.stripTitleBar()->findChild<TabStripTitleBarSpacer*>();
    ASSERT_NE(spacer, nullptr);
    QTest::mouseClick(spacer, Qt::RightButton);
    EXPECT_FALSE(tab->isCollapsed());
    QTest::mouseClick(spacer, Qt::LeftButton);
    EXPECT_TRUE(tab->isCollapsed());

    // The margin is not passed through unchanged: 5 comes out as 15 at the bottom of the column.
    strip.stripTitleBar()->setInferiorMargin(5);
    EXPECT_EQ(strip.stripTitleBar()->tabColumn()->contentsMargins().bottom(), 15);
}

TEST_F(WidgetsTest, TabStripWindowMovesOnlyFromAnEmptyPartOfItsStrip)
{
    TabStripWindow window;
    auto* tab = new TabStripTab;
    tab->setWindowTitle("Tab");
    window.addTab(tab);
    window.addWidget(tab);
    window.resize(60, 400);
    window.move(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TabStripTitleBar* bar = window.stripTitleBar();
    // Sends the events straight to the bar, so the bar itself must work out whether a tab lies
    // under the point. Global positions are mapped afresh for each event: once the window has
    // moved 30 down, the release lies 60 below the press, and a result of 30 shows that releasing
    // moves nothing further.
    auto dragFrom = [&](QPoint local) {
        QPoint const start = window.pos();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, bar->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(bar, &event);
        };
        send(QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, local + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, local + QPoint(0, 30), Qt::LeftButton, Qt::NoButton);
        return window.pos() - start;
    };
    QPoint const onTab = bar->tabs().first()->geometry().center();
    EXPECT_EQ(dragFrom(onTab), QPoint(0, 0));
    // Above the first spacer only the column's stretch lies: an empty part of the strip.
    EXPECT_EQ(dragFrom(QPoint(12, 2)), QPoint(0, 30));
}

} // namespace
