/*
 * Drags the grips that resize panels and checks the resulting sizes, limits and signals. A helper
 * plays a whole drag in global coordinates: press, a move to the midpoint, a move to the end,
 * release. The size follows the distance from the press and not from the previous move, so a press
 * must come before any direct call that resizes. Since a grip may move with the edge it drags, its
 * position is read again before each new drag.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/FoldingResizeHandle.h"

#include <QLabel>
#include <QSignalSpy>

namespace {

// A drag on global positions (the handles work on those alone), left button unless given.
void dragGlobal(QWidget* widget, QPoint const& from, QPoint const& to,
                Qt::MouseButton button = Qt::LeftButton)
{
    // The local position is worked out anew for each event, because the move before it may have
    // resized the parent and shifted the widget.
    auto send = [&](QEvent::Type type, QPoint const& global, Qt::MouseButtons held) {
        QPoint const local = widget->mapFromGlobal(global);
        QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, button);
    send(QEvent::MouseMove, (from + to) / 2, button);
    send(QEvent::MouseMove, to, button);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Wraps a label in a resizable container of height 150 and receives the handle through the pointer
// argument. The container is given its parent before the window is shown; added afterwards it
// would stay hidden.
class ResizeHandleTest : public WidgetsTest
{
protected:
    void SetUp() override
    {
        WidgetsTest::SetUp();
        content = new QLabel("content");
        container = AccordionResizeHandle::createResizableWidgetFrom(content, &handle);
        container->setParent(&window);
        container->setGeometry(0, 0, 200, 150);
        window.resize(400, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QLabel* content = nullptr;
    QWidget* container = nullptr;
    AccordionResizeHandle* handle = nullptr;
};

TEST_F(ResizeHandleTest, DragChangesTheContainerByTheDistanceWithinItsLimits)
{
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->parentWidget(), container);
    EXPECT_EQ(handle->cursor().shape(), Qt::SplitVCursor);
    QPoint const grip = handle->mapToGlobal(handle->rect().center());
    QSignalSpy resized(handle, &FoldingResizeHandle::panelResized);
    // The midpoint asks for 20 and the end for 40, both counted from the press, so 150 becomes 190
    // and not 210. Two moves still give one signal.
    dragGlobal(handle, grip, grip + QPoint(0, 40));
    EXPECT_EQ(container->height(), 190);
    EXPECT_EQ(resized.count(), 1);

    container->setMinimumHeight(60);
    QPoint const again = handle->mapToGlobal(handle->rect().center());
    // 190 - 500 would be negative and is held at the minimum of 60. Further down 60 + 800 is held
    // at 300 in the same way. A drag cut short by a limit still sends its signal.
    dragGlobal(handle, again, again - QPoint(0, 500));
    EXPECT_EQ(container->height(), 60);

    container->setMaximumHeight(300);
    QPoint const third = handle->mapToGlobal(handle->rect().center());
    dragGlobal(handle, third, third + QPoint(0, 800));
    EXPECT_EQ(container->height(), 300);
    EXPECT_EQ(resized.count(), 3);

    // Other buttons do nothing.
    QPoint const fourth = handle->mapToGlobal(handle->rect().center());
    dragGlobal(handle, fourth, fourth - QPoint(0, 100), Qt::RightButton);
    EXPECT_EQ(container->height(), 300);
    EXPECT_EQ(resized.count(), 3);
}

TEST_F(WidgetsTest, PanelGripFixesTheWidthButNeverBelowZero)
{
    QWidget window;
    auto* panel = new AccordionPanel(&window);
    panel->setGeometry(0, 0, 200, 120);
    FoldingPanelResizeWidget* grip = panel->createResizeWidget();
    grip->resize(14, 14);
    window.resize(400, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    panel->resize(220, 130);
    // The grip follows the panel's bottom right corner: a 14-pixel square lands at 206, 116.
    EXPECT_EQ(grip->pos(), QPoint(220 - 14, 130 - 14));

    QPoint const at = grip->mapToGlobal(QPoint(7, 7));
    dragGlobal(grip, at, at - QPoint(150, 0));
    EXPECT_EQ(panel->width(), 70);
    // The drag leaves 220 - 150 = 70, and the minimum width is set along with it, so a layout
    // cannot squeeze the panel below what the user chose.
    EXPECT_EQ(panel->minimumWidth(), 70);

    QPoint const again = grip->mapToGlobal(QPoint(7, 7));
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(7, 7), again, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press records the starting width of 70 that both calls below count from: 70 - 70 is 0,
    // and 70 - 90 = -20 is held at 0.
    QApplication::sendEvent(grip, &press);
    grip->resizeParent(QPoint(-70, 0));
    EXPECT_EQ(panel->width(), 0);
    grip->resizeParent(QPoint(-90, 0));
    EXPECT_EQ(panel->width(), 0);
}

TEST_F(WidgetsTest, PanelGripResizesOnlyAVisibleSibling)
{
    QWidget window;
    auto* panel = new AccordionPanel(&window);
    panel->setGeometry(0, 0, 200, 300);
    auto* siblingPanel = new AccordionPanel(&window);
    auto* sibling = new QLabel("sibling", &window);
    sibling->setGeometry(0, 0, 100, 100);
    auto* grip = new FoldingPanelResizeWidget(panel);
    // With both flags false and a sibling tracked below, the drag is applied to the sibling's
    // height.
    grip->setParentWindow(panel, false, false);
    grip->trackSibling(sibling, siblingPanel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // While the sibling's panel is folded, a drag of 40 leaves the sibling alone.
    siblingPanel->setCollapsedWithoutAnimation(true);
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(1, 1), grip->mapToGlobal(QPoint(1, 1)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grip, &press);
    grip->resizeParent(QPoint(0, 40));
    EXPECT_EQ(sibling->height(), 100);

    siblingPanel->setCollapsedWithoutAnimation(false);
    // No new press is needed: the height of 100 recorded by the earlier one still serves, giving
    // 140, and the recorded value itself does not change with the resize.
    grip->resizeParent(QPoint(0, 40));
    EXPECT_EQ(sibling->height(), 140);
    EXPECT_EQ(grip->originalSiblingHeight(), 100);
}

TEST_F(WidgetsTest, VerticalGripKeepsAboveItsMinimumHeight)
{
    QWidget target;
    target.resize(200, 300);
    DrawerVerticalResizeWidget grip;
    grip.setParentWindow(&target);
    grip.setMinimumHeight(100);
    grip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grip));
    QPoint const at = grip.mapToGlobal(QPoint(2, 2));
    // The target goes from 300 by way of 225 to 150, both above the limit of 100 set on the grip.
    dragGlobal(&grip, at, at - QPoint(0, 150));
    EXPECT_EQ(target.height(), 150);
    QPoint const again = grip.mapToGlobal(QPoint(2, 2));
    // Halfway the drag fixes 125; its end at exactly 100 is not above the minimum and changes nothing.
    dragGlobal(&grip, again, again - QPoint(0, 50));
    EXPECT_EQ(target.height(), 125);
    // As with the panel grip, the dragged size also becomes the target's minimum, here the last
    // height that was accepted.
    EXPECT_EQ(target.minimumHeight(), 125);
}

} // namespace
