/*
 * Checks the queue of camera notifications, of which the client sees just the head. A full report
 * adds or updates an entry and a report with the id alone removes it, after which the next entry
 * is shown. The host records each step as an event number with id and title: 0 for shown, 1 for
 * updated, 2 for removed.
 */
#include "CameraHost.h"

#include <gtest/gtest.h>

namespace {

using Events = std::vector<std::pair<int, std::string>>;

// id, title, message, kind, flags, options, timed, group
void notify(CameraHost& host, const std::string& id, const std::string& title, bool timed, int group)
{
    host.report("C", "NOTIFY", {id, title, "message", "1", "0", "OK|Cancel", timed ? "1" : "0",
                                std::to_string(group)});
}

TEST(MvnNotification, OnlyTheHeadIsShownAndRemovingItShowsTheNext)
{
    CameraHost host(true);
    notify(host, "n1", "Card full", false, 1);
    notify(host, "n2", "Battery low", false, 2);
    EXPECT_EQ(host.notifications, (Events{{0, "n1:Card full"}}));

    notify(host, "n2", "Battery very low", false, 2); // not the head: updated silently
    notify(host, "n1", "Card nearly full", false, 1);
    EXPECT_EQ(host.notifications.back(), (std::pair<int, std::string>{1, "n1:Card nearly full"}));

    host.notifications.clear();
    host.report("C", "NOTIFY", {"n1"});
    // The update that n2 received silently while it waited appears now that it is the head.
    EXPECT_EQ(host.notifications, (Events{{2, "n1:Card nearly full"}, {0, "n2:Battery very low"}}));

    host.notifications.clear();
    EXPECT_EQ(mvn_notification_get(host.connection), 0);
    EXPECT_EQ(host.notifications, (Events{{0, "n2:Battery very low"}}));
}

TEST(MvnNotification, TimedOnesOfOneGroupAreNotQueuedTwice)
{
    CameraHost host(true);
    notify(host, "t1", "Timed", true, 5);
    // t2 is dropped because it is timed and t1, also timed, already holds group 5. u1 shares the
    // group but is untimed, so it is queued.
    notify(host, "t2", "Same group", true, 5);
    notify(host, "u1", "Untimed", false, 5);
    host.notifications.clear();
    host.report("C", "NOTIFY", {"t1"});
    EXPECT_EQ(host.notifications, (Events{{2, "t1:Timed"}, {0, "u1:Untimed"}})) << "t2 was never queued";

    // A timeout removes only a timed head; a response goes to the camera only for the head.
    host.notifications.clear();
    mvn_notification_timeout(host.connection, "u1");
    EXPECT_TRUE(host.notifications.empty());
    mvn_notification_response(host.connection, "other", 1);
    // The response for other is ignored because u1 is the head, so one packet goes out.
    mvn_notification_response(host.connection, "u1", 1);
    ASSERT_EQ(host.count("S", "NOTIFYR"), 1u);
    EXPECT_EQ(host.sent.back().tokens, (std::vector<std::string>{"u1", "1"}));

    notify(host, "t3", "Timed alone", true, 6);
    // Removing u1 makes t3 the head, without which its timeout would have no effect.
    host.report("C", "NOTIFY", {"u1"});
    host.notifications.clear();
    mvn_notification_timeout(host.connection, "t3");
    EXPECT_EQ(host.notifications, (Events{{2, "t3:Timed alone"}}));
}

TEST(MvnNotification, DeletingTheConnectionWithNotificationsPendingReportsNothing)
{
    auto* host = new CameraHost(true);
    notify(*host, "a", "First", false, 1);
    notify(*host, "b", "Second", false, 2);
    notify(*host, "c", "Third", true, 3);
    host->notifications.clear();
    mvn_delete_camera_connection(host->connection);
    // The connection is gone after the call above, so the host must not keep a pointer to it when
    // it is deleted.
    host->connection = nullptr;
    EXPECT_TRUE(host->notifications.empty());
    delete host;
}

} // namespace
