/*
 * Sends drag, drop and context menu events straight to the tab bar of a BinBrowserTabWidget and
 * checks which tab becomes current or is named in the widget's signals. Each kind of event is
 * tried on a tab and on the bare part of the bar beside the tabs, where no index may be reported.
 * The second test also covers the disabled placeholder tabs and the replacing of a tab's button.
 */
#include "ui/bins/BinBrowserTabWidget.h"

#include "BinsTestSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {

class BinBrowserTabWidgetTest : public BinsTest
{
protected:
    void SetUp() override
    {
        BinsTest::SetUp();
        for (char const* name : {"Dailies", "Selects", "Stills"})
            m_tabs.addTab(new QWidget, QString::fromLatin1(name));
        m_tabs.resize(600, 200);
        m_tabs.show();
        // The tab rectangles used for the event positions depend on the layout, so the window has
        // to be up first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_tabs));
        // Room beside the tabs, as a wide panel gives.
        bar()->setExpanding(false);
        bar()->resize(560, bar()->height());
        // Only the format is given and the data is empty; the tests compare the object's address,
        // not its content.
        m_data.setData("application/tova/bin/cliplist", QByteArray());
    }
    BinBrowserTabBar* bar() { return m_tabs.binTabBar(); }
    QPoint onTab(int index) { return bar()->tabRect(index).center(); }
    // A point of the bar right of the last tab.
    QPoint beside() { return QPoint(bar()->tabRect(2).right() + 20, bar()->tabRect(2).center().y()); }

    BinBrowserTabWidget m_tabs;
    QMimeData m_data;
};

TEST_F(BinBrowserTabWidgetTest, ADragOverATabMakesItCurrentAndADropReportsItsIndexAndData)
{
    // If the tabs filled the bar, this point would lie outside it and the checks for bare space
    // would prove nothing.
    ASSERT_LT(beside().x(), bar()->width());
    QDragEnterEvent overSecond(onTab(1), Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar(), &overSecond);
    EXPECT_EQ(m_tabs.currentIndex(), 1);
    EXPECT_TRUE(overSecond.isAccepted());
    QDragEnterEvent overNothing(beside(), Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar(), &overNothing);
    EXPECT_EQ(m_tabs.currentIndex(), 1);
    // Accepted without a tab underneath as well: Qt sends no further move events after a refused
    // enter, so the drag could not go on to a tab.
    EXPECT_TRUE(overNothing.isAccepted());

    QList<QPair<int, QMimeData const*>> drops;
    QObject::connect(&m_tabs, &BinBrowserTabWidget::clipsDropped, [&](int index, QMimeData const* data) {
        drops.append({index, data});
    });
    QDropEvent onThird(onTab(2), Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar(), &onThird);
    QDropEvent onNothing(beside(), Qt::CopyAction, &m_data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar(), &onNothing);
    // Two drops were sent and one is reported, so the drop on bare space must not arrive as index
    // -1.
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops.front().first, 2);
    EXPECT_EQ(drops.front().second, &m_data);
}

TEST_F(BinBrowserTabWidgetTest, ARightClickOnATabAsksForItsMenuAndEmptyTabsAreDisabledPlaceholders)
{
    QSignalSpy menus(&m_tabs, &BinBrowserTabWidget::tabContextMenuRequested);
    QContextMenuEvent onSecond(QContextMenuEvent::Mouse, onTab(1), bar()->mapToGlobal(onTab(1)));
    QApplication::sendEvent(bar(), &onSecond);
    QContextMenuEvent onNothing(QContextMenuEvent::Mouse, beside(), bar()->mapToGlobal(beside()));
    QApplication::sendEvent(bar(), &onNothing);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.front().front().toInt(), 1);

    m_tabs.setTabsClosable(true);
    // Close buttons are switched on before this, so a new tab would get one by default and the
    // placeholder has to lose it.
    m_tabs.addEmptyTab();
    m_tabs.addEmptyTab();
    ASSERT_EQ(m_tabs.count(), 5);
    for (int index : {3, 4}) {
        EXPECT_TRUE(m_tabs.tabText(index).isEmpty()) << index;
        EXPECT_FALSE(m_tabs.isTabEnabled(index)) << index;
        EXPECT_EQ(bar()->tabButton(index, QTabBar::RightSide), nullptr) << index;
    }
    // The placeholder added last is current even though it is disabled.
    EXPECT_EQ(m_tabs.currentIndex(), 4);
    EXPECT_NE(bar()->tabButton(0, QTabBar::RightSide), nullptr) << "real tabs keep their close buttons";

    auto* marker = new QWidget;
    m_tabs.setTabButton(0, marker);
    // The marker goes on the left, the side opposite the close buttons checked above.
    EXPECT_EQ(bar()->tabButton(0, QTabBar::LeftSide), marker);
}

} // namespace
