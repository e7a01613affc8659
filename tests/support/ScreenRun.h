#pragma once

#include "support/ChildRun.h"
#include "support/WindowManager.h"
#include "support/XvfbDisplay.h"

#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace pellix::test {

// Runs the cases of a filter again in a child on a private X server of the given screen size, framed and
// placed by a window manager, as on a laptop ("1366x768x24") or a desk ("1920x1080x24"); the child knows
// itself by the variable. Skips where Xvfb or openbox is missing; fails on any failure or skip of the child.
inline void runCasesOnScreen(char const* screen, char const* childVariable, QString const& filter)
{
    XvfbDisplay display(screen);
    if (!display.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    if (!WindowManager::available())
        GTEST_SKIP() << "openbox or xprop is missing";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display.display()));
    WindowManager manager;
    QString const failure = manager.start(environment);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ChildRun const run = runCaseOnDisplay(display.display(), childVariable, filter);
    std::string const output = run.output.toStdString();
    ASSERT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_TRUE(run.output.contains("[  PASSED  ]")) << output;
    EXPECT_FALSE(run.output.contains("[  SKIPPED ]")) << output;
}

} // namespace pellix::test
