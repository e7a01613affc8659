/*
 * Checks user messages and user metadata in both directions on a CameraHost. Outgoing calls are
 * read back from host.sent as lines of text; incoming packets are played in with report() and
 * reach onUser or onMetadata, which append to the list given as the callback's user pointer.
 * Separate lists for set, get and current show that a packet reaches the callback for its type.
 */
#include "CameraHost.h"

#include <gtest/gtest.h>

namespace {

using Seen = std::vector<std::string>;

void onUser(const void* r, void* user)
{
    auto* d = static_cast<const mvn_user_cb_data_t*>(r);
    // A get brings no value, and building a std::string from a null pointer is undefined, so null
    // is replaced by a visible text.
    static_cast<Seen*>(user)->push_back(std::string(d->id) + "=" + (d->value ? d->value : "(none)"));
}

void onMetadata(const void* r, void* user)
{
    auto* d = static_cast<const mvn_user_metadata_cb_data_t*>(r);
    static_cast<Seen*>(user)->push_back(std::string(d->name) + ":" + std::to_string(d->registered) + ":" +
                                        std::to_string(d->value));
}

TEST(MvnUser, MessagesGoOutAndComeInByType)
{
    CameraHost host(true);
    Seen set, get, current, metadata;
    host.connection->callbacks[MVN_CB_USER_SET] = {&onUser, &set};
    host.connection->callbacks[MVN_CB_USER_GET] = {&onUser, &get};
    host.connection->callbacks[MVN_CB_USER_CURRENT] = {&onUser, &current};
    host.connection->callbacks[MVN_CB_USER_METADATA] = {&onMetadata, &metadata};

    EXPECT_EQ(mvn_user_send_set(host.connection, "slate", "A:12"), 0);
    EXPECT_EQ(mvn_user_send_get(host.connection, "slate", nullptr), 0);
    // A missing id, connection or value gives 1 and sends nothing, which is why only five packets
    // are expected from the eight calls.
    EXPECT_EQ(mvn_user_send_current(host.connection, nullptr, "x"), 1);
    EXPECT_EQ(mvn_user_send_set(nullptr, "slate", "x"), 1);
    EXPECT_EQ(mvn_user_metadata_register(host.connection, "Take", 7), 0);
    EXPECT_EQ(mvn_user_metadata_unregister(host.connection, "Take"), 0);
    EXPECT_EQ(mvn_user_metadata_send(host.connection, "Take", nullptr), 1);
    EXPECT_EQ(mvn_user_metadata_send(host.connection, "Take", "3"), 0);
    std::vector<std::string> seen;
    for (const SentPacket& p : host.sent) {
        std::string line = p.type + " " + p.name;
        for (const std::string& t : p.tokens)
            line += " " + t;
        seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"S USER slate A:12", "G USER slate", "S USRMDREG Take 7",
                                              "S USRMDUNR Take", "S USRMDSET Take 3"}));

    host.report("S", "USER", {"a", "1"});
    host.report("G", "USER", {"b"});
    host.report("C", "USER", {"c", "3"});
    host.report("C", "USER", {});
    // A value of 0 is reported as not registered and 4 as registered with that value. The packets
    // with too few tokens, here and above, reach no callback.
    host.report("S", "USRMDREG", {"Take", "0"});
    host.report("S", "USRMDREG", {"Scene", "4"});
    host.report("S", "USRMDREG", {"Short"});
    EXPECT_EQ(set, (Seen{"a=1"}));
    EXPECT_EQ(get, (Seen{"b=(none)"}));
    EXPECT_EQ(current, (Seen{"c=3"}));
    EXPECT_EQ(metadata, (Seen{"Take:0:0", "Scene:1:4"}));
}

TEST(MvnUser, VersionTests)
{
    EXPECT_STREQ(mvn_api_get_version(), "6.51.0");
    struct Case
    {
        unsigned minor;
        // Each feature is tried just below and at its first minor version, 40 for user messages
        // and 50 for metadata.
        int user, metadata;
    } const cases[] = {{39, 0, 0}, {40, 1, 0}, {49, 1, 0}, {50, 1, 1}};
    for (const Case& c : cases) {
        CameraHost host(true, 6, c.minor);
        EXPECT_EQ(mvn_user_is_supported(host.connection), c.user) << c.minor;
        EXPECT_EQ(mvn_user_metadata_is_supported(host.connection), c.metadata) << c.minor;
    }
    EXPECT_EQ(mvn_user_is_supported(nullptr), 0);
}

} // namespace
