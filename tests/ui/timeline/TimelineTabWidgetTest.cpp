/*
 * Tests the timeline's tab bar, its tool drop-downs and its toolbar by sending real mouse and menu
 * events and reading back signals, geometry and text. The tab tests add pages, then click at
 * positions worked out from a button's size to tell switching from closing. Two of them apply the
 * program's style and put the bar in a small fixed panel to check that labels stay whole. The last
 * two tests do not use the tab bar: they cover how tools are chosen and registered, and how
 * toolbar buttons look and signal.
 */
#include "ui/timeline/TimelineTabWidget.h"

#include "ui/timeline/TimelineToolDropDown.h"
#include "ui/timeline/TimelineToolbar.h"
#include "ui/widgets/ApplicationStyleGuard.h"
#include "ui/widgets/TextFitCheck.h"
#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/model/ZarnTovaApplicationActions.h"

#include "TimelineUiTestSupport.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>

namespace {

class TimelineTabWidgetTest : public TimelineUiTest
{
protected:
    // Three tabs "A", "B", "C" in a shown tab bar.
    void fill(bool closable)
    {
        tabs.setTabsClosable(closable);
        tabs.setTabContextMenu(&menu);
        for (char const* name : {"A", "B", "C"})
            tabs.addTab(new QWidget, QString::fromLatin1(name));
        tabs.resize(300, 200);
        tabs.show();
        // Lets the layout settle, since the tests compute click positions from the buttons' real
        // sizes.
        QApplication::processEvents();
    }
    // The data a right click on tab `i` hands to the shared menu.
    QVariant menuDataOf(int i)
    {
        // Cleared first, so that a value left by an earlier call cannot pass for this one's.
        menu.setProperty("context_menu_data", QVariant());
        // Set up before the event is sent: a menu that runs its own event loop would hold
        // sendEvent until something closes it.
        QTimer::singleShot(20, &menu, &QMenu::close);
        QWidget* const button = tabs.tabButtons().at(i);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &event);
        return menu.property("context_menu_data");
    }

    // Declared before the tab widget, so it is destroyed after it and outlives the bar that was
    // given it.
    QMenu menu;
    TimelineTabWidget tabs;
};

TEST_F(TimelineTabWidgetTest, TheFirstTabBecomesCurrentAndLaterOnesDoNot)
{
    QSignalSpy changed(&tabs, &TimelineTabWidget::currentChanged);
    EXPECT_EQ(tabs.addTab(new QWidget, QStringLiteral("A")), 0);
    EXPECT_EQ(changed.size(), 1);
    // The second call also returns 0, so the result is not the index of the new tab, which would
    // be 1.
    EXPECT_EQ(tabs.addTab(new QWidget, QStringLiteral("B")), 0);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(tabs.tabButtons().at(0)->objectName(), QStringLiteral("TabLikeButton"));
    EXPECT_TRUE(tabs.tabButtons().at(0)->isChecked());
    // An index past the end leaves the current tab as it was.
    tabs.setCurrentIndex(5);
    EXPECT_EQ(tabs.currentIndex(), 0);
}

TEST_F(TimelineTabWidgetTest, WithoutClosableTabsThereAreNoCloseButtons)
{
    fill(false);
    QSignalSpy close(&tabs, &TimelineTabWidget::tabCloseRequested);
    for (QAbstractButton* button : tabs.tabButtons()) {
        EXPECT_TRUE(button->findChildren<QPushButton*>(QStringLiteral("TabLikeButtonCloseButton")).isEmpty());
        // Five pixels from the right edge is where a close button would sit. Without one the click
        // is an ordinary one, so after the loop the last tab clicked, index 2, is current.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() - 5, 2));
    }
    EXPECT_TRUE(close.isEmpty());
    EXPECT_EQ(tabs.currentIndex(), 2);
}

TEST_F(TimelineTabWidgetTest, AReleaseAtTheCloseButtonsColumnsClosesWithoutSwitching)
{
    fill(true);
    QSignalSpy close(&tabs, &TimelineTabWidget::tabCloseRequested);
    QAbstractButton* const third = tabs.tabButtons().at(2);
    QPushButton* const closer = third->findChild<QPushButton*>(QStringLiteral("TabLikeButtonCloseButton"));
    ASSERT_NE(closer, nullptr);
    EXPECT_EQ(closer->size(), QSize(9, 9));
    // Nine pixels wide with three to spare, the button covers the columns from width - 12 to width
    // - 4. In a tab 21 high its top would be at (21 - 9) / 2 = 6.
    EXPECT_EQ(closer->pos(), QPoint(third->width() - 9 - 3, (third->height() - 9) / 2));
    // Just above and just below the close button, at its columns.
    for (int y : {0, third->height() - 1}) {
        SCOPED_TRACE(y);
        // Each height is counted on its own, so the size of 1 below holds for both rounds.
        close.clear();
        // width - 6 lies within the button's columns, while the two heights lie outside its rows.
        QPoint const at(third->width() - 6, y);
        QTest::mousePress(third, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(third, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(close.size(), 1);
        EXPECT_EQ(close.front().at(0).toInt(), 2);
        EXPECT_EQ(tabs.currentIndex(), 0);
    }
    // Left of the close button the tab switches.
    QTest::mouseClick(third, Qt::LeftButton, Qt::NoModifier, QPoint(third->width() - 13, 2));
    // The click at width - 13 fell one column left of the button's first, width - 12.
    EXPECT_EQ(tabs.currentIndex(), 2);
}

// Fifteen sequences in a short panel under the program's style: the tabs keep their height one under the
// other, each label whole, and the column scrolls to the tab made current.
TEST_F(TimelineTabWidgetTest, ManyTabsKeepTheirLabelsApartAndScrollIntoView)
{
    // Declared before the panel, so it is destroyed after the widgets that use the style.
    ApplicationStyleGuard const style;
    TovaApplicationStyle::apply(*qApp);
    // A docked panel shorter than the column of tabs, as the main window's timeline panel is.
    QWidget panel;
    // Shared among fifteen tabs, 220 pixels would leave less than 15 each, so tabs squeezed to fit
    // would fail the height check below.
    panel.setFixedSize(500, 220);
    auto* const layout = new QHBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* const many = new TimelineTabWidget;
    layout->addWidget(many);
    many->setTabsClosable(true);
    // Numbers are padded to two digits, "Sequence 01" to "Sequence 15", so the labels are equally
    // long.
    for (int i = 1; i <= 15; ++i)
        many->addTab(new QWidget, QStringLiteral("Sequence %1").arg(i, 2, 10, QLatin1Char('0')));
    panel.show();
    QApplication::processEvents();
    // Hides the fixture's own `tabs`, which this test leaves unused.
    TimelineTabWidget& tabs = *many;
    QList<QAbstractButton*> const& buttons = tabs.tabButtons();
    for (int i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(buttons[i]->text().toStdString());
        EXPECT_GE(buttons[i]->height(), buttons[i]->sizeHint().height());
        EXPECT_TRUE(textFits(buttons[i]));
        if (i > 0) {
            // Both rectangles are mapped to the tab widget, so they share one coordinate system
            // wherever the buttons are parented.
            QRect const above(buttons[i - 1]->mapTo(&tabs, QPoint(0, 0)), buttons[i - 1]->size());
            QRect const here(buttons[i]->mapTo(&tabs, QPoint(0, 0)), buttons[i]->size());
            EXPECT_FALSE(above.intersects(here));
        }
    }
    tabs.setCurrentIndex(14);
    QApplication::processEvents();
    QAbstractButton* const last = buttons.back();
    // The visible region is clipped by the parents, so it equals the whole button only if no part
    // is scrolled out of sight.
    EXPECT_EQ(last->visibleRegion().boundingRect(), last->rect()) << "the current tab is scrolled into view";
    // Near the left edge, well away from the close button's columns, so the click cannot close the
    // tab.
    QTest::mouseClick(last, Qt::LeftButton, Qt::NoModifier, QPoint(5, last->height() / 2));
    EXPECT_EQ(tabs.currentIndex(), 14);
}

// Tabs added to a bar already on the screen, as a project opened into a shown timeline panel adds them, and
// a tab renamed to a longer name: each shows whole in the column, and the bar keeps the panel's width.
TEST_F(TimelineTabWidgetTest, TabsAddedToAShownBarAndARenamedTabShowWhole)
{
    ApplicationStyleGuard const style;
    TovaApplicationStyle::apply(*qApp);
    QWidget panel;
    panel.setFixedSize(600, 220);
    auto* const layout = new QHBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* const shown = new TimelineTabWidget;
    layout->addWidget(shown);
    shown->setTabsClosable(true);
    shown->addTab(new QWidget, QStringLiteral("Sequence 01"));
    panel.show();
    // Waits until the panel is really on the screen; tabs added earlier would be laid out by the
    // first show and not test this case.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Empties the bar, so the three tabs that follow go into one that is visible but has no tabs.
    shown->removeTab(0);
    for (int i = 1; i <= 3; ++i)
        shown->addTab(new QWidget, QStringLiteral("Reel %1").arg(i));
    shown->setCurrentIndex(1);
    // Used after each change. A failed ASSERT leaves only the lambda, so the next stage still
    // runs.
    auto expectWhole = [&](char const* when) {
        SCOPED_TRACE(when);
        QApplication::processEvents();
        // A long name must not push the bar wider than its panel.
        EXPECT_EQ(shown->width(), panel.width());
        ASSERT_EQ(shown->tabButtons().size(), 3);
        for (QAbstractButton* const button : shown->tabButtons()) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_TRUE(button->isVisible());
            EXPECT_GE(button->width(), button->sizeHint().width());
            EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect());
            EXPECT_TRUE(textFits(button));
        }
    };
    expectWhole("added");
    // Far longer than the other names, so a button that kept its old width would fall short of its
    // new size hint.
    shown->setTabText(2, QStringLiteral("Reel 3 conform, second pass with the new music"));
    expectWhole("renamed");
}

TEST_F(TimelineTabWidgetTest, AfterARemovalEachTabHandsItsNewIndexToTheMenu)
{
    fill(true);
    EXPECT_EQ(menuDataOf(2).toInt(), 2);
    tabs.removeTab(0);
    // There is no tab 7, so this removes nothing: three tabs less one leaves the 2 asserted next.
    tabs.removeTab(7);
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabButtons().at(0)->text(), QStringLiteral("B"));
    // "B" and "C" were at 1 and 2 before the removal. An index fixed when the tab was added would
    // still give those numbers.
    EXPECT_EQ(menuDataOf(0).toInt(), 0);
    EXPECT_EQ(menuDataOf(1).toInt(), 1);
    tabs.setTabText(1, QStringLiteral("C2"));
    // Renaming an index that does not exist is ignored.
    tabs.setTabText(9, QStringLiteral("none"));
    EXPECT_EQ(tabs.tabButtons().at(1)->text(), QStringLiteral("C2"));
}

TEST_F(TimelineTabWidgetTest, ToolsSelectAndRegisterUnderTheirNames)
{
    TimelineToolDropDown tools;
    // The last argument is the tool's id. The ids 0, 5, 3, 4 are out of order on purpose, so that
    // order of adding and order of id can be told apart below.
    tools.addTool(QStringLiteral("Select"), QKeySequence(QStringLiteral("A")), 0);
    tools.addTool(QStringLiteral("Zoom"), QKeySequence(QStringLiteral("Z")), 5);
    tools.addTool(QStringLiteral("Roll"), QKeySequence(QStringLiteral("R")), 3);
    QAction* const ripple =
        tools.addTool(QStringLiteral("Ripple"), QKeySequence(QStringLiteral("Shift+R")), 4);
    EXPECT_EQ(ripple->shortcutContext(), Qt::ApplicationShortcut);
    QSignalSpy changed(&tools, &TimelineToolDropDown::toolChanged);
    // No tool has id 2, so nothing is signalled.
    tools.useTool(2);
    EXPECT_TRUE(changed.isEmpty());
    tools.useTool(3);
    // Choosing the current tool again still signals, which gives the 2 below.
    tools.useTool(3);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 3);
    EXPECT_EQ(tools.button()->text(), QStringLiteral("Roll"));
    // Triggering a tool's action selects the tool and reports its id, just as useTool does.
    ripple->trigger();
    EXPECT_EQ(changed.last().at(0).toInt(), 4);

    QMenu into;
    tools.addToolActionsToMenu(&into);
    QStringList texts;
    for (QAction* action : into.actions())
        texts << action->text();
    // The menu keeps the order of adding.
    EXPECT_EQ(texts, (QStringList{"Select", "Zoom", "Roll", "Ripple"}));

    // A null target is accepted and does nothing.
    tools.addToolActionsToAppActions(nullptr);
    ZarnTovaApplicationActions actions;
    tools.addToolActionsToAppActions(&actions);
    QStringList names;
    for (QAction* action : actions.actions()) {
        names << action->objectName();
        // Holding a tool's shortcut down must not trigger it over and over.
        EXPECT_FALSE(action->autoRepeat());
    }
    // Here the order is by id: 0, 3, 4, 5, so Zoom comes last although it was added second. Each
    // name is the tool's text after "timeline.".
    EXPECT_EQ(names, (QStringList{"timeline.Select", "timeline.Roll", "timeline.Ripple", "timeline.Zoom"}));

    TimelineAudioDropDown layouts;
    for (auto const& [name, id] : {std::pair<char const*, int>{"Custom", 0}, {"Stereo", 1}})
        layouts.addTool(QString::fromLatin1(name), id);
    // Adding layouts selects none of them; the button shows this general label until one is used.
    EXPECT_EQ(layouts.button()->text(), QStringLiteral("Audio Layout"));
    QSignalSpy layout(&layouts, &TimelineAudioDropDown::toolChanged);
    layouts.useTool(1);
    EXPECT_EQ(layouts.button()->text(), QStringLiteral("Stereo"));
    ASSERT_EQ(layout.size(), 1);
    EXPECT_EQ(layout.front().at(0).toInt(), 1);
}

TEST_F(TimelineTabWidgetTest, TheToolbarsButtonsCarryTheirNamesTipsAndPictures)
{
    TimelineToolDropDown* const tools = new TimelineToolDropDown;
    QSlider* const width = new QSlider(Qt::Horizontal);
    QSlider* const height = new QSlider(Qt::Horizontal);
    TimelineToolbar toolbar(tools, width, height);
    // The toolbar becomes the parent of the drop-down, which is why the test allocates it and
    // never deletes it.
    EXPECT_EQ(tools->parentWidget(), &toolbar);
    struct Case
    {
        char const* name;
        char const* tip;
        char const* image;
    };
    for (Case const& c :
         {Case{"addSlugButton", "Drag to create a slug", ":/images/timeline/icons/slug_regular"},
          Case{"splitButton", "Split a clip at the scrubber position",
               ":/images/timeline/icons/split_regular"}}) {
        SCOPED_TRACE(c.name);
        QPushButton* const button = toolbar.findChild<QPushButton*>(QString::fromLatin1(c.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.tip));
        EXPECT_EQ(button->size(), QSize(20, 20));
        QString const image = QString::fromLatin1(c.image);
        QString const name = QString::fromLatin1(c.name);
        // The rule selects by object name, so the name and the style sheet must change together.
        // Both states show the same picture.
        EXPECT_EQ(button->styleSheet(), "#" + name + ":open { border-image: url(" + image + "); }#" + name +
                                            ":closed { border-image: url(" + image + "); }");
        // A path that cannot be loaded gives a null pixmap, which the comparison of style sheet
        // text would not notice.
        EXPECT_FALSE(QPixmap(image).isNull());
    }
    QSignalSpy split(&toolbar, &TimelineToolbar::splitButtonClicked);
    toolbar.findChild<QPushButton*>(QStringLiteral("splitButton"))->click();
    EXPECT_EQ(split.size(), 1);
}

} // namespace
