/*
 * Exercises two models that receive log lines through direct log() calls and announce them by
 * signal. The console model stores a line within the call, but only while enabled, and drops the
 * oldest beyond 500. The panel model keeps chosen levels only and stores them later, when the GUI
 * event loop runs, announcing each batch as a first index and a count.
 */
#include "core/ConsoleWindowModel.h"
#include "core/StatusPanelModel.h"

#include "core/WidgetApplication.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ConsoleWindowModelTest, StoresOnlyWhileEnabledAndKeepsTheNewest500)
{
    ConsoleWindowModel model;
    int added = 0;
    model.logAdded.connect([&] { ++added; });
    model.log(8, "hidden\r\n", "[p]");
    EXPECT_EQ(model.lineCount(), 0);
    model.setEnabled(true);
    for (int i = 1; i <= 600; ++i)
        model.log(i % 12, QString("message %1\r\n").arg(i).toUtf8().constData(), "[p]");
    // The signal fires for each stored line, including the last 100, which each push out an old
    // one.
    EXPECT_EQ(added, 600);
    ASSERT_EQ(model.lineCount(), 500);
    // 600 lines less the 100 oldest leaves 101 to 600 at indexes 0 to 499.
    EXPECT_EQ(model.textAt(0), "message 101\r\n");
    EXPECT_EQ(model.textAt(499), "message 600\r\n");
    model.setEnabled(false);
    model.log(8, "hidden again", "");
    EXPECT_EQ(model.textAt(499), "message 600\r\n");
    model.clear();
    EXPECT_EQ(model.lineCount(), 0);
}

TEST(StatusPanelModelTest, KeepsLevelsOneAndThreeAsErrorsAndTwoAsWarnings)
{
    ASSERT_NE(widgetApplication(), nullptr);
    StatusPanelModel model;
    QList<QPair<int, int>> fired;
    model.linesAdded.connect([&](int first, int count) { fired << qMakePair(first, count); });
    for (int level : {0, 1, 2, 3, 4, 5, 8, 11})
        model.log(level, QString("level %1").arg(level).toUtf8().constData(), "[p]");
    // Storing waits for the GUI thread's event loop.
    EXPECT_EQ(model.lineCount(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(model.lineCount(), 3);
    EXPECT_EQ(model.textAt(0), "level 1");
    EXPECT_EQ(model.typeAt(0), StatusPanelModel::Error);
    EXPECT_EQ(model.typeAt(1), StatusPanelModel::Warning);
    EXPECT_EQ(model.typeAt(2), StatusPanelModel::Error);
    // One batch for the lines of a turn, and the next turn's lines after them.
    EXPECT_EQ(fired, (QList<QPair<int, int>>{{0, 3}}));
    // Joining before the next call fixes the order, so the other thread's line takes index 3.
    std::thread([&] { model.log(2, "from another thread", ""); }).join();
    model.log(1, "and this one", "");
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, (QList<QPair<int, int>>{{0, 3}, {3, 2}}));
    EXPECT_EQ(model.textAt(3), "from another thread");
    EXPECT_EQ(model.typeAt(3), StatusPanelModel::Warning);
    model.clear();
    EXPECT_EQ(model.lineCount(), 0);
}

} // namespace
