/*
 * Exercises collapsible panels, upright and sideways, through their layout, their titles, their
 * folding animation and the mouse handling of their title bars. The expected sizes are sums of a
 * 20-pixel title and the fixed sizes of the blocks put inside. Mouse events are built by hand and
 * sent directly to the title bar, so handlers have run by the time the helper returns. The
 * animation test needs a running event loop, which its waiting calls provide; the other folds are
 * made without animation or checked by state.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/AccordionPanel.h"
#include "ui/widgets/DrawerPanel.h"

#include <QFontInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// Reports the left button as held for presses and moves and none for a release. For a move the
// caller passes no button as the cause, as Qt does, since the held state alone marks a drag.
QMouseEvent mouseAt(QEvent::Type type, QWidget* widget, QPoint const& local, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Qt::MouseButtons const held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    return QMouseEvent(type, local, widget->mapToGlobal(local), button, held, modifiers);
}

void send(QWidget* widget, QMouseEvent event)
{
    QApplication::sendEvent(widget, &event);
}

// Returns a widget without a parent. A panel it is added to takes it over; once removed again it
// belongs to the caller.
QWidget* block(int width, int height)
{
    auto* widget = new QLabel("block");
    widget->resize(width, height);
    return widget;
}

TEST_F(WidgetsTest, EmptyPanelLaysOutToItsTitleSize)
{
    AccordionPanel panel;
    panel.resize(200, 100);
    QSignalSpy total(&panel, &FoldingPanel::totalHeightChanged);
    panel.layoutWidgets();
    EXPECT_EQ(panel.height(), 20);
    ASSERT_EQ(total.count(), 1);
    EXPECT_EQ(total.at(0).at(0).toInt(), 20);

    // Adding lays the panel out at once, 20 + 50 = 70, with no call to do so.
    panel.addWidget(block(100, 50));
    EXPECT_EQ(panel.height(), 70);
    panel.setCollapsedWithoutAnimation(true);
    EXPECT_EQ(panel.height(), 20);
    total.clear();
    // A folded panel keeps its 20 pixels when it gains a widget, yet its total size counts it: 20
    // + 50 + 30 = 100. As the shown height does not change, no signal is sent.
    panel.addWidget(block(100, 30));
    EXPECT_EQ(panel.totalSize(), 100);
    EXPECT_EQ(panel.height(), 20);
    EXPECT_EQ(total.count(), 0);

    // Without a title bar the title size is 0, so a collapsed panel has no height at all.
    panel.setTitleBarEnabled(false);
    // The panel is still folded here, so it is opened first to make the second call a real change.
    panel.setCollapsedWithoutAnimation(false);
    panel.setCollapsedWithoutAnimation(true);
    EXPECT_EQ(panel.height(), 0);
}

TEST_F(WidgetsTest, UnavailablePanelsCarryTheSuffixOnce)
{
    QWidget window;
    auto* panel = new AccordionPanel(&window);
    panel->addWidget(block(100, 50));
    // A child counts as visible only when its window is shown, so the visibility checks need this
    // first.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    panel->setWindowTitle("Color");
    auto* bar = static_cast<AccordionTitleBar*>(panel->titleBar());

    panel->setPanelAvailable(false);
    panel->setPanelAvailable(false);
    EXPECT_EQ(bar->titleText(), "Color -- Not Available");
    EXPECT_EQ(panel->height(), 20);
    EXPECT_FALSE(panel->isVisible());

    // Toggled while unavailable: the flag flips, the size stays.
    QSignalSpy collapsed(panel, &FoldingPanel::collapsed);
    panel->toggleCollapsed();
    EXPECT_TRUE(panel->isCollapsed());
    EXPECT_EQ(collapsed.count(), 1);
    EXPECT_EQ(panel->height(), 20);
    // Toggled back, or the panel would return folded and the height of 70 below would not be
    // reached.
    panel->toggleCollapsed();

    panel->setPanelAvailable(true);
    EXPECT_EQ(bar->titleText(), "Color");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->height(), 70);
    // The suffix is cut from a title that already carries it, so a title read back while the panel
    // was unavailable does not keep it.
    panel->setWindowTitle("Color -- Not Available");
    EXPECT_EQ(bar->titleText(), "Color");
}

TEST_F(WidgetsTest, NestedPanelsAreIndentedAndInactiveOnesTakeNoSpace)
{
    AccordionPanel outer;
    outer.resize(300, 10);
    auto* nested = new AccordionPanel;
    nested->addWidget(block(100, 40));
    auto* hidden = block(100, 30);
    // Hidden on purpose: a plain widget keeps its space even when hidden, whereas a panel gives up
    // its own by being inactive.
    hidden->hide();
    auto* inactive = new AccordionPanel;
    inactive->addWidget(block(100, 25));
    inactive->setActive(false);
    outer.addWidgets({nested, hidden, inactive});
    outer.setInferiorMargin(15);
    outer.layoutWidgets();
    // Title 20, nested 20 + 40, the hidden plain widget its 30; the inactive panel nothing.
    EXPECT_EQ(outer.totalSize(), 20 + 60 + 30);
    // The outer margin of 15 arrives as 30 one level down, and the nested title bar's layout is
    // indented by the same amount.
    EXPECT_EQ(nested->inferiorMargin(), 30);
    EXPECT_EQ(nested->titleBar()->layout()->contentsMargins().left(), 30);
    EXPECT_EQ(nested->y(), 20);
    EXPECT_EQ(hidden->y(), 80);
}

TEST_F(WidgetsTest, FoldingAnimatesInAboutHundredFiftyMilliseconds)
{
    AccordionPanel panel;
    panel.resize(200, 10);
    panel.addWidget(block(100, 200));
    ASSERT_EQ(panel.height(), 220);
    // Heights are sampled every 5 ms while the animation runs. The longest gap between samples is
    // kept too, so that a stalled machine can be told from a fold that jumps.
    QList<int> heights;
    QObject::connect(&panel, &FoldingPanel::totalHeightChanged, [] {});
    QTimer sampler;
    QElapsedTimer clock;
    qint64 lastSample = 0, longestGap = 0;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        heights << panel.height();
        longestGap = std::max(longestGap, clock.elapsed() - lastSample);
        lastSample = clock.elapsed();
    });
    sampler.start(5);
    clock.start();
    QSignalSpy collapsed(&panel, &FoldingPanel::collapsed);
    panel.setCollapsed(true);
    // The flag and the signal change at once, before the height has moved; code that needs the
    // final height has to wait for it.
    EXPECT_TRUE(panel.isCollapsed());
    ASSERT_EQ(collapsed.count(), 1);
    // Spins the event loop, without which neither the animation nor the sampler would advance. The
    // long limit serves slow machines.
    QTRY_COMPARE_WITH_TIMEOUT(panel.height(), 20, 60000);
    // Coarse timers may run a little early; the animation is not instant.
    EXPECT_GE(clock.elapsed(), 150 * 90 / 100);
    // Its middle shows, unless this thread was held up for longer than the whole animation.
    bool const inBetween =
        std::any_of(heights.begin(), heights.end(), [](int h) { return h > 20 && h < 220; });
    EXPECT_TRUE(inBetween || longestGap >= 150) << longestGap;

    QSignalSpy expanded(&panel, &FoldingPanel::finishedExpanding);
    panel.toggleCollapsed();
    ASSERT_TRUE(expanded.wait(60000));
    EXPECT_EQ(panel.height(), 220);
}

TEST_F(WidgetsTest, TitleBarClicksOnlyInItsLeftHalf)
{
    AccordionPanel panel;
    panel.resize(200, 10);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    FoldingTitleBar* bar = panel.titleBar();
    // The clickable half is worked out from this width: with 200 pixels, x 99 is accepted and x
    // 150 is not.
    ASSERT_EQ(bar->width(), 200);
    QSignalSpy clicked(bar, &FoldingTitleBar::clicked);
    auto click = [&](QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier,
                     Qt::MouseButton button = Qt::LeftButton) {
        send(bar, mouseAt(QEvent::MouseButtonPress, bar, at, button, mods));
        send(bar, mouseAt(QEvent::MouseButtonRelease, bar, at, button, mods));
    };
    click(QPoint(150, 10));
    EXPECT_EQ(clicked.count(), 0);
    click(QPoint(50, 10), Qt::ControlModifier);
    EXPECT_EQ(clicked.count(), 0);
    click(QPoint(50, 10), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 0);
    click(QPoint(99, 10));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(panel.isCollapsed());

    // A movable bar never folds by a click.
    bar->setMovable(true);
    click(QPoint(20, 10));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(WidgetsTest, MovableTitleBarDragsItsWindowPastAThreshold)
{
    AccordionPanel panel;
    panel.resize(200, 100);
    panel.titleBar()->setMovable(true);
    panel.move(300, 300);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Read back after showing, as the window system may place the window elsewhere than asked.
    QPoint const start = panel.pos();
    FoldingTitleBar* bar = panel.titleBar();
    send(bar, mouseAt(QEvent::MouseButtonPress, bar, QPoint(10, 10), Qt::LeftButton));
    // 2 + 2 = 4 pixels from the press is still under the threshold, so the window stays.
    send(bar, mouseAt(QEvent::MouseMove, bar, QPoint(12, 12), Qt::NoButton));
    EXPECT_EQ(panel.pos(), start);
    // The small movements add up: 3 + 2 more makes 5 and the window jumps by all of it.
    send(bar, mouseAt(QEvent::MouseMove, bar, QPoint(13, 12), Qt::NoButton));
    EXPECT_EQ(panel.pos(), start + QPoint(3, 2));
    send(bar, mouseAt(QEvent::MouseButtonRelease, bar, QPoint(13, 12), Qt::LeftButton));
}

TEST_F(WidgetsTest, RepeatedInsertsAndEmptyRemovesDoNotRelayout)
{
    AccordionPanel panel;
    panel.resize(200, 10);
    auto* widget = block(100, 40);
    panel.addWidget(widget);
    QSignalSpy total(&panel, &FoldingPanel::totalHeightChanged);
    // Inserting a widget the panel already holds neither duplicates it nor sends a signal.
    panel.insertWidget(0, widget);
    EXPECT_EQ(total.count(), 0);
    EXPECT_EQ(panel.getWidgets().size(), 1);

    panel.removeAllWidgets();
    EXPECT_EQ(total.count(), 1);
    EXPECT_EQ(widget->parent(), nullptr);
    panel.removeAllWidgets();
    EXPECT_EQ(total.count(), 1);
    // Removal cleared the parent without deleting the widget, so the test has to free it.
    delete widget;
}

TEST_F(WidgetsTest, TitleBarsHaveTheirSizesAndMargins)
{
    AccordionTitleBar accordion;
    EXPECT_EQ(accordion.height(), 20);
    EXPECT_EQ(accordion.getSuperior(), 20);
    DrawerTitleBar drawer;
    EXPECT_EQ(drawer.width(), 20);
    drawer.setInferiorMargin(6);
    // The bottom margin is the given 6 plus a fixed 10.
    EXPECT_EQ(drawer.column()->contentsMargins().bottom(), 16);

    DrawerPanel panel;
    panel.resize(10, 120);
    panel.addWidget(block(60, 100));
    // A drawer folds sideways, so title and content add up in width: 20 + 60 = 80.
    EXPECT_EQ(panel.width(), 80);
    panel.setWindowTitle("Stills");
    auto* label = static_cast<DrawerTitleBar*>(panel.titleBar())->label();
    EXPECT_EQ(label->text(), "Stills");
    // Turned: taller than wide.
    EXPECT_GT(label->height(), label->width());
    QFont const font = DrawerTitleBarLabel::titleFont();
    // QFont returns the family that was asked for, QFontInfo the one really used. The latter two
    // checks depend on the fonts and substitutions of the test environment.
    EXPECT_EQ(font.family(), "ITC Stone Sans Semibold");
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_EQ(QFontInfo(font).family(), "DejaVu Sans");
    EXPECT_TRUE(QFontInfo(font).bold());
}

} // namespace
