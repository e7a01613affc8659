// An action id that something took before the registry could reserve it: the registry still hands out
// distinct ids and says which action moved.
#include "surfaces/PLXActionEventHandler.h"

#include "prefs/LogCapture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using H = PLXActionEventHandler;

int takenFirst = 0;

void takeAnActionId()
{
    takenFirst = QEvent::registerEventType(65534);
}

// The registry reserves its ids from the start-up array too; this object is linked ahead of the library, so
// its entry runs first.
[[gnu::used, gnu::section(".preinit_array")]] void (*const takeFirst)() = &takeAnActionId;

TEST(ActionIdClashTest, ATakenIdIsReportedAndTheIdsStayDistinct)
{
    ASSERT_EQ(takenFirst, 65534);
    LogCapture log;
    H::Instance();
    EXPECT_NE(H::PLXActionEvent_Input_PreviousPage, 65534);
    EXPECT_EQ(log.count("Action PLXActionEvent_Input_PreviousPage has id", 1), 1);
    std::set<int> ids;
    for (int id : H::ActionEventIDToNameMap.keys())
        ids.insert(id);
    EXPECT_EQ(ids.size(), 149u);
    EXPECT_EQ(ids.count(65534), 0u);
    EXPECT_FALSE(H::isMyEvent(QEvent::Type(takenFirst)));
}

} // namespace
