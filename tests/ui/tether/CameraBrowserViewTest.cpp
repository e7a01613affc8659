/*
 * Runs the camera browser against cameras simulated on loopback addresses and checks what its
 * table shows and which address a click hands on. Discovery runs in the background, so the tests
 * spin the event loop until the rows are there or the Refresh button, disabled during a run, is
 * enabled again. Clicks on cells are emitted as the table's own signals and watched at the view
 * with signal spies, whose counts grow through the whole test.
 */
#include "ui/tether/CameraBrowserView.h"
#include "TetherTestSupport.h"
#include "camera/stream/DiscoveryCameras.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace K7QStreamServer;

namespace {

// A cell without an item gives an empty string, so the list keeps one entry per column.
QStringList row(QTableWidget* table, int r)
{
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c)
        out << (table->item(r, c) ? table->item(r, c)->text() : QString());
    return out;
}

QStringList headerTexts(QTableWidget* table)
{
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c)
        out << table->horizontalHeaderItem(c)->text();
    return out;
}

} // namespace

TEST(CameraBrowserView, ListsTheCamerasAndHandsTheClickedAddressOn)
{
    ensureApplication();
    auto first = discoveryCamera("127.0.0.2", "CAMA", "PINA");
    auto second = discoveryCamera("127.0.0.3", "CAMB", "PINB");
    CameraBrowserView view(nullptr, Qt::WindowFlags(), &loopbackOnly);
    view.resize(500, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* table = view.findChild<QTableWidget*>();
    auto* refresh = view.findChild<QPushButton*>();
    ASSERT_TRUE(table && refresh);
    QSignalSpy clicked(&view, &CameraBrowserView::onCameraClicked);
    QSignalSpy doubleClicked(&view, &CameraBrowserView::onCameraDoubleClicked);

    // The first run starts with the view; "Refresh" during it is ignored by the browser.
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_FALSE(refresh->isEnabled());
    ASSERT_TRUE(spin([&] { return table->rowCount() == 2; }, 60000));
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(headerTexts(table), (QStringList{"Name", "Type", "Pin", "IP Address"}));
    EXPECT_EQ(row(table, 0), (QStringList{"CAMA", "Model CAMA", "PINA", "127.0.0.2"}));
    EXPECT_EQ(row(table, 1), (QStringList{"CAMB", "Model CAMB", "PINB", "127.0.0.3"}));
    EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable);

    // The table's own signals, as its mouse handling sends them.
    emit table->itemClicked(table->item(1, 2));
    ASSERT_EQ(clicked.count(), 1);
    // The click was on the Pin column, yet the address of that row is sent.
    EXPECT_EQ(clicked.at(0).at(0).toString(), "127.0.0.3");
    emit table->itemDoubleClicked(table->item(0, 0));
    // An item outside the table has no row there, so it must be ignored; the clicked count of 2
    // near the end would be 3 otherwise.
    QTableWidgetItem stray("elsewhere");
    emit table->itemClicked(&stray); // not the table's
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked.at(0).at(0).toString(), "127.0.0.2");

    // While connected the view takes no clicks.
    view.onConnectionStateChanged(true);
    EXPECT_FALSE(view.isEnabled());
    view.onConnectionStateChanged(false);
    EXPECT_TRUE(view.isEnabled());

    // A shorter list replaces the rows, and clicks use the latest list.
    first.reset();
    // The condition never holds, so this just runs the event loop for 200 ms after the first
    // camera is gone.
    spin([] { return false; }, 200);
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_FALSE(refresh->isEnabled());
    ASSERT_TRUE(spin([&] { return refresh->isEnabled(); }, 60000));
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(row(table, 0).at(0), "CAMB");
    emit table->itemClicked(table->item(0, 3));
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(0).toString(), "127.0.0.3");
}

TEST(CameraBrowserView, NoCameraShowsTheHeadersAndNoRow)
{
    ensureApplication();
    CameraBrowserView view(nullptr, Qt::WindowFlags(), &loopbackOnly);
    auto* table = view.findChild<QTableWidget*>();
    auto* refresh = view.findChild<QPushButton*>();
    QTest::mouseClick(refresh, Qt::LeftButton);
    // A run that finds nothing must still end and enable the button, or this wait times out.
    ASSERT_TRUE(spin([&] { return refresh->isEnabled(); }, 60000));
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(headerTexts(table), (QStringList{"Name", "Type", "Pin", "IP Address"}));
}
