// Qt's QML libraries take user event ids while they load, before any initialiser of the program: the action
// ids, which stored control-surface assignments refer to, must not move for it.
#include "surfaces/PLXActionEventHandler.h"

#include "prefs/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QEvent>
#include <QList>
#include <QQmlEngine>

namespace {

using H = PLXActionEventHandler;

TEST(ActionIdsWithQmlTest, TheActionsKeepTheirIdsWhenTheQmlLibrariesAreLoaded)
{
    // Used, so that the library is loaded with the program.
    EXPECT_STREQ(QQmlEngine::staticMetaObject.className(), "QQmlEngine");
    LogCapture log;
    H::Instance();
    EXPECT_EQ(log.count("has id", 1), 0);
    EXPECT_EQ(H::PLXActionEvent_Input_PreviousPage, QEvent::MaxUser - 1);
    QList<int> ids = H::ActionEventIDToNameMap.keys();
    std::sort(ids.begin(), ids.end());
    ASSERT_EQ(ids.size(), 149);
    EXPECT_EQ(ids.first(), QEvent::MaxUser - 149);
    EXPECT_EQ(ids.last(), QEvent::MaxUser - 1);
}

} // namespace
