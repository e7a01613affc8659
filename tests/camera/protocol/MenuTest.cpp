/*
 * Checks how the menu tree is built from the camera's lists, cached, filtered and shown. A list
 * report adds a node's children and shows that node; later requests are answered from the cache,
 * and the camera is asked when something is not known yet. The playback state decides which items
 * are visible, so the tests report it before they send a menu. Titles that start with an
 * underscore are made from a parameter's label or list.
 */
#include "CreatorFixture.h"

#include <algorithm>

namespace {

// A menu list text: the parent's description first, then its children.
std::string menuList(const std::vector<std::string>& entries)
{
    std::string text = "0|0|";
    for (size_t i = 0; i < entries.size(); ++i)
        text += std::to_string(i) + "|" + entries[i] + "|";
    return text;
}

class MenuCamera : public CameraHost
{
public:
    MenuCamera() : CameraHost(true, 6, 50, true) {}
    // Behind the first three numbers come the mode bits, the node's number, its parent's number,
    // the title and a parameter name. Mode 1 is live, 2 is playback and 3 is both, so Live only is
    // node 1 under root 0. The last two entries must not show up: one names a parameter that does
    // not exist, the other has its third number at 0.
    void rootChildren()
    {
        report("C", "MENUTREE",
               {menuList({"0,1,1,3,0,-1,Menu,", "0,1,1,1,1,0,Live only,", "0,1,1,2,2,0,Playback only,",
                          "0,1,1,3,3,0,Both,", "20,1,1,3,4,0,_1:,MONITOR_BRIGHTNESS_SIDE_UI",
                          "20,1,1,3,5,0,Unknown parameter,NO_SUCH_PARAMETER", "0,1,0,3,6,0,Status off,"})});
    }
};

TEST(MvnMenu, ChildrenAreShownForTheCurrentMode)
{
    MenuCamera camera;
    camera.report("C", "PLASTA", {"0"});
    camera.rootChildren();
    ASSERT_EQ(camera.menus.size(), 1u);
    EXPECT_EQ(camera.menus[0].nodeId, 0);
    EXPECT_EQ(camera.menus[0].children, (std::vector<std::string>{"Live only", "Both", "Side"}));
    EXPECT_EQ(camera.menus[0].path, std::vector<std::string>{"Menu"});

    // A change of playback state sends the open node again with the other mode's items.
    camera.report("C", "PLASTA", {"1"});
    ASSERT_EQ(camera.menus.size(), 2u);
    EXPECT_EQ(camera.menus[1].children, (std::vector<std::string>{"Playback only", "Both", "Side"}));
}

TEST(MvnMenu, CachedChildrenAreSentAtOnceAndOthersAskTheCamera)
{
    MenuCamera camera;
    camera.report("C", "PLASTA", {"0"});
    camera.sent.clear();
    EXPECT_EQ(mvn_menu_get_children(camera.connection, 0), 0);
    EXPECT_EQ(camera.count("H", "MENUTREE"), 1u) << "the root's children are not known yet";
    EXPECT_TRUE(camera.menus.empty());
    camera.rootChildren();
    camera.sent.clear();
    camera.menus.clear();
    // The same call as before, now answered from the cache: one menu is delivered and nothing is
    // sent.
    EXPECT_EQ(mvn_menu_get_children(camera.connection, 0), 0);
    EXPECT_TRUE(camera.sent.empty());
    EXPECT_EQ(camera.menus.size(), 1u);

    // A child's own children arrive, and its path leads back to the root.
    camera.report("C", "MENUTREE", {menuList({"0,1,1,3,3,0,Both,", "0,1,1,3,7,3,Deeper,"})});
    ASSERT_EQ(camera.menus.size(), 2u);
    EXPECT_EQ(camera.menus[1].nodeId, 3);
    EXPECT_EQ(camera.menus[1].children, std::vector<std::string>{"Deeper"});
    // The path runs upwards, from the node itself to the root.
    EXPECT_EQ(camera.menus[1].path, (std::vector<std::string>{"Both", "Menu"}));
    // A node hidden in the current mode shows its parent instead.
    camera.report("C", "MENUTREE", {menuList({"0,1,1,1,1,0,Live only,", "0,1,1,3,8,1,Inner,"})});
    camera.report("C", "PLASTA", {"1"});
    // Node 1 was the open one and is valid in live mode alone, so the change to playback falls
    // back to its parent, the root.
    EXPECT_EQ(camera.menus.back().nodeId, 0);
}

TEST(MvnMenu, BadMenuListsChangeNothing)
{
    MenuCamera camera;
    camera.report("C", "PLASTA", {"0"});
    // The cases are no token, a text that is no list, a list without entries, an entry with too
    // few fields, and children for node 42, which is not in the tree. The root list sent
    // afterwards must still load, so none of them may leave anything behind.
    for (const std::vector<std::string>& tokens :
         std::vector<std::vector<std::string>>{{}, {"not a list"}, {"0|0|"}, {menuList({"1,2"})},
                                               {menuList({"0,1,1,3,42,0,Orphan,", "0,1,1,3,43,42,Child,"})}}) {
        camera.report("C", "MENUTREE", tokens);
        EXPECT_TRUE(camera.menus.empty());
    }
    camera.rootChildren();
    EXPECT_EQ(camera.menus.size(), 1u);
}

TEST(MvnMenu, NodeStatusIsCachedFromTheCamera)
{
    MenuCamera camera;
    camera.report("C", "PLASTA", {"0"});
    camera.rootChildren();
    camera.sent.clear();
    // Node 99 has no cached status, so the call returns 0 and the answer has to come later as a
    // report.
    EXPECT_EQ(mvn_menu_get_node_status(camera.connection, 99), 0);
    EXPECT_EQ(camera.count("G", "MENUST"), 1u);
    camera.report("C", "MENUST", {"3", "0", "0"});
    ASSERT_EQ(camera.menuStatuses.size(), 1u);
    EXPECT_EQ(camera.menuStatuses[0].node_id, 3);
    camera.sent.clear();
    EXPECT_EQ(mvn_menu_get_node_status(camera.connection, 3), 0);
    EXPECT_TRUE(camera.sent.empty());
    EXPECT_EQ(camera.menuStatuses.size(), 2u);
    // A status 2 of 0 hides a plain item.
    camera.menus.clear();
    // Node 3 is Both, whose second status was just reported as 0. It disappears although the menu
    // list itself has not been sent again.
    mvn_menu_get_children(camera.connection, 0);
    ASSERT_EQ(camera.menus.size(), 1u);
    EXPECT_EQ(camera.menus[0].children, (std::vector<std::string>{"Live only", "Side"}));
}

TEST(MvnMenu, TitlesMadeFromTheParametersLabel)
{
    CreatorCamera camera;
    uint32_t const id = CreatorCamera::id("MONITOR_BRIGHTNESS_SIDE_UI");
    ASSERT_EQ(camera.label("MONITOR_BRIGHTNESS_SIDE_UI"), "Side: Brightness");
    struct TitleCase
    {
        const char* title;
        const char* made;
    };
    // The number picks a part of Side: Brightness: 0 gives both parts without the colon, 1 the
    // part before it and 2 the part after it. A title without the underscore is copied unchanged,
    // and an unknown or missing number gives null.
    const std::vector<TitleCase> cases = {
        {"_0:", "Side Brightness"}, {"_1:", "Side"}, {"_2:", "Brightness"}, {"Plain: title", "Plain: title"},
        {"_9:", nullptr},           {"_", nullptr},
    };
    for (const TitleCase& tc : cases) {
        char* made = _mvn_allocate_and_format_menu_title(camera.connection, tc.title, int32_t(id));
        if (tc.made) {
            ASSERT_NE(made, nullptr) << tc.title;
            EXPECT_STREQ(made, tc.made);
        } else {
            EXPECT_EQ(made, nullptr) << tc.title;
        }
        mvn_free(made);
    }
    camera.setList("ISO", "0|1|100|100|200|200|400|400|");
    // The second number is an index into the parameter's list, counted from 0: among 100, 200 and
    // 400, index 2 is 400. The caller owns the returned text.
    char* entry = _mvn_allocate_and_format_menu_title(camera.connection, "_3:2:", MVN_PARAM_ISO);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry, "400");
    mvn_free(entry);
    EXPECT_EQ(mvn_menu_get_multi_action_list_leaf_flags(camera.connection, 35), 0x20008);
}

} // namespace
