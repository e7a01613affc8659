/*
 * Drives a dock panel, its collapse bar and the buttons on that bar with simulated mouse events,
 * and checks sizes, signals and pixels. The parameterised test runs one scenario for each of the
 * four dock positions, measuring width or height as the side demands. Each test shows its window
 * and waits for exposure before it clicks or compares. Signal spies are connected before the
 * clicks they count, and their counts run on through the test.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/DockPanel.h"
#include "ui/widgets/PixmapCache.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>

using ZarnWorkspace::CollapseBarButton;
using ZarnWorkspace::DockPanel;
using ZarnWorkspace::SimpleCollapseBar;

namespace {

void clickAt(QWidget* widget, QPoint const& press, QPoint const& release,
             Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(widget, button, Qt::NoModifier, press);
    QTest::mouseRelease(widget, button, Qt::NoModifier, release);
}

// The flag picks the axis along which the dock folds: true measures widths, false heights, so one
// test body serves all four positions.
struct Side
{
    DockPanel::DockPosition position;
    bool horizontal;
};

class DockPanelSidesTest : public WidgetsTest, public ::testing::WithParamInterface<Side>
{
};

TEST_P(DockPanelSidesTest, CollapsingLeavesTheBarAndExpandingRestoresSizeAndLimits)
{
    Side const side = GetParam();
    QWidget window;
    window.resize(800, 800);
    auto* content = new QLabel("content");
    auto* dock = new DockPanel(side.position, content, &window);
    auto extent = [&](QWidget const* w) { return side.horizontal ? w->width() : w->height(); };
    auto minimum = [&](QWidget const* w) { return side.horizontal ? w->minimumWidth() : w->minimumHeight(); };
    auto maximum = [&](QWidget const* w) { return side.horizontal ? w->maximumWidth() : w->maximumHeight(); };
    // 316 is 300 for the content plus 16 for the bar; the later checks for 300, 16 and 316 all
    // rest on this sum.
    dock->resize(side.horizontal ? QSize(316, 500) : QSize(500, 316));
    if (side.horizontal) {
        dock->setMinimumWidth(100);
        dock->setMaximumWidth(600);
    } else {
        dock->setMinimumHeight(100);
        dock->setMaximumHeight(600);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(extent(content), 300);
    // The bar lies at the window edge: first for left and top, last for right and bottom.
    bool const barFirst = side.position == DockPanel::Left || side.position == DockPanel::Top;
    QWidget* bar = dock->collapseBar();
    EXPECT_EQ(side.horizontal ? bar->x() : bar->y(), barFirst ? 0 : 300);

    // A queued call must not run in the middle of the change.
    bool queuedRan = false;
    QSignalSpy before(dock, &DockPanel::mouseClickedDockBar);
    QSignalSpy after(dock, &DockPanel::doneClickedDockBar);
    clickAt(bar, QPoint(5, 5), QPoint(6, 6));
    EXPECT_TRUE(dock->isCollapsed());
    EXPECT_EQ(extent(dock), 16);
    EXPECT_TRUE(content->isHidden());
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(after.count(), 1);

    // Posted before the expanding click and checked straight after it. If the dock ran the event
    // loop while changing size, the flag would already be true.
    QMetaObject::invokeMethod(
        &window, [&] { queuedRan = true; }, Qt::QueuedConnection);
    clickAt(bar, QPoint(5, 5), QPoint(5, 5));
    EXPECT_FALSE(queuedRan);
    EXPECT_FALSE(dock->isCollapsed());
    EXPECT_EQ(extent(dock), 316);
    EXPECT_EQ(extent(content), 300);
    EXPECT_FALSE(content->isHidden());
    // The collapsed extent of 16 lies below the minimum of 100, so the limits cannot stay in force
    // while folded. Both must be back after expanding.
    EXPECT_EQ(minimum(dock), 100);
    EXPECT_EQ(maximum(dock), 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(queuedRan);

    // Programmatic toggles carry no click signals.
    dock->setCollapsed(true);
    dock->setCollapsed(true);
    EXPECT_TRUE(dock->isCollapsed());
    EXPECT_EQ(before.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(AllSides, DockPanelSidesTest,
                         ::testing::Values(Side{DockPanel::Left, true}, Side{DockPanel::Right, true},
                                           Side{DockPanel::Top, false}, Side{DockPanel::Bottom, false}));

TEST_F(WidgetsTest, CollapseBarCountsOnlyALeftClickInside)
{
    QPixmap open(10, 10);
    open.fill(Qt::white);
    QPixmap closed(10, 10);
    closed.fill(Qt::red);
    SimpleCollapseBar bar(open, closed);
    bar.resize(16, 400);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy clicked(&bar, QOverload<bool>::of(&SimpleCollapseBar::clicked));

    // Three gestures that must not count: a release at x 50, outside the 16-pixel bar, a release
    // without a press of its own, and a full click with the right button.
    clickAt(&bar, QPoint(5, 5), QPoint(50, 5));
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    clickAt(&bar, QPoint(5, 5), QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(bar.isCollapsed());

    // Builds the expected bar by hand: x is (16 - 10) / 2 = 3 and y is (400 - 10) / 2 = 195, on a
    // plain dark ground.
    auto reference = [&](QPixmap const& pixmap) {
        QImage image(16, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(43, 43, 43));
        QPainter painter(&image);
        painter.drawPixmap(3, 195, pixmap);
        return image;
    };
    // The 10-pixel picture sits at x 3, centred vertically; exact, nothing is scaled.
    EXPECT_EQ(differingPixels(bar.grab().toImage(), reference(open), 0), 0);
    // Sets the state without a signal. The grab below renders the bar afresh, so it shows the
    // other picture.
    bar.setCollapsedWithoutUpdate(true);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(differingPixels(bar.grab().toImage(), reference(closed), 0), 0);

    // The bar is collapsed at this point, so the click opens it and the signal carries the new
    // state, false.
    clickAt(&bar, QPoint(5, 5), QPoint(5, 5));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_FALSE(clicked.at(0).at(0).toBool());
}

TEST_F(WidgetsTest, CollapseBarButtonsFollowTheirTargetsAndTheDock)
{
    QWidget window;
    auto* content = new QLabel("content");
    auto* dock = new DockPanel(DockPanel::Left, content, &window);
    dock->resize(216, 400);
    // Declared after the window, so it is destroyed first and leaves the window's child list. In
    // the other order the window would delete an object on the stack.
    QWidget target(&window);
    TovaOrientationButton* button = dock->addCollapseBarButton(&target);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(button->orientation(), Qt::Vertical);
    EXPECT_TRUE(button->mirrored());
    EXPECT_EQ(button->width(), 16);
    EXPECT_EQ(button->objectName(), "checkablePushButton");
    EXPECT_TRUE(button->isChecked());
    // The link runs both ways: hiding the target unchecks the button, and clicking the unchecked
    // button shows the target again.
    target.hide();
    EXPECT_FALSE(button->isChecked());
    button->click();
    EXPECT_TRUE(target.isVisible());

    dock->toggleCollapsed();
    EXPECT_TRUE(button->isHidden());
    dock->toggleCollapsed();
    EXPECT_FALSE(button->isHidden());
}

} // namespace
