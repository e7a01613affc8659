// The directly attached panel end to end: a socket pair stands in for its node, the preferences file for
// its settings. Keys and encoders go through the current page to posted actions, page keys step through
// the pages, and the displays show the labels of what is assigned.
#include "surfaces/tangent_panel/TangentDevice.h"

#include "PanelNode.h"
#include "prefs/PreferencesTestSupport.h"
#include "surfaces/ActionEventReceiver.h"
#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/TangentControlNames.h"
#include "surfaces/tangent_panel/TangentOSDevice.h"
#include "ui/surfaces/DeviceConfigPage.h"
#include "ui/surfaces/DeviceConfigPageFactory.h"

#include <set>

namespace {

using H = PLXActionEventHandler;
namespace T = ZarnUiDevice::Tangent;

// The defaulted equality lets a whole vector of actions be compared in one EXPECT_EQ, so their
// count and order matter as well as their content.
struct Posted
{
    int type;
    double analogValue;
    bool pressed;
    bool operator==(Posted const&) const = default;
};

// Key and encoder numbers of the controls the cases press.
int const upKey = 25;
int const downKey = 26;
int const f1Key = 33;
int const quarnEncoder = 0; // Display0_Encoder_A

class TangentDeviceTest : public PreferencesTest
{
protected:
    TangentDeviceTest() { H::Instance().setActionEventTarget(&m_receiver); }
    // The handler is a singleton that outlives the fixture, so it has to let go of the receiver
    // before m_receiver is destroyed; otherwise later actions would go to a dead object.
    ~TangentDeviceTest() override { H::Instance().setActionEventTarget(nullptr); }

    // Builds the device with a factory for its writer. The writer is attached to the host end of
    // m_node, so reports sent by press and turn reach the device, and its display lines come back
    // through m_node.displayReports().
    std::unique_ptr<ZarnUiDevice::TangentDevice> makeDevice()
    {
        return std::make_unique<ZarnUiDevice::TangentDevice>(1, [this](ZarnUiDevice::UserInterfaceDevice* device) {
            auto writer = std::make_shared<ZarnUiDevice::LinuxTangentOSDevice>(device);
            writer->attach(m_node.takeHost());
            return writer;
        });
    }
    // Sends a key down and its release. Keys are one bit each, eight to a byte: key 33 is bit 1 of
    // byte 4, so the first report has 0x02 there. The empty second report clears the bit, which is
    // the release.
    void press(int key)
    {
        m_node.sendReport(PanelNode::report({{key / 8, (unsigned char)(1u << (key % 8))}}));
        m_node.sendReport(PanelNode::report({}));
        PanelNode::spin();
    }
    // Encoder counts follow the six key bytes, one signed byte each: encoder 12 sits at byte 18,
    // and a delta of -3 travels as 0xFD.
    void turn(int encoder, signed char delta)
    {
        m_node.sendReport(PanelNode::report({{6 + encoder, (unsigned char)delta}}));
        PanelNode::spin();
    }
    // Actions reach the receiver as posted Qt events, so they have to be flushed before reading.
    // The exchange empties the list, so a call returns what arrived since the previous call.
    std::vector<Posted> posted()
    {
        QCoreApplication::sendPostedEvents(&m_receiver);
        std::vector<Posted> out;
        for (DeliveredAction const& action : std::exchange(m_receiver.received, {}))
            out.push_back({action.type, action.analogValue, action.pressed});
        return out;
    }
    // The text of a display report: bytes 5-39.
    static std::string text(std::string const& report) { return report.substr(6); }
    // What a display line shows: the text padded to 35 bytes.
    static std::string line(std::string const& text) { return text + std::string(35 - text.size(), ' '); }

    PanelNode m_node;
    ActionEventReceiver m_receiver;
};

TEST_F(TangentDeviceTest, TheFirstPageIsShownOnTheFifteenDisplayLines)
{
    auto const device = makeDevice();
    auto const reports = m_node.displayReports();
    ASSERT_EQ(reports.size(), 15u);
    std::string const blank(10, ' ');
    std::string const expected[15][3] = {
        // display, line
        {"0", "0", "   Quarn     SHADOW   SATURATION"},
        {"1", "0", " CONTRAST  BRIGHTNESS  EXPOSURE "},
        {"2", "0", "    RED       GREEN      BLUE   "},
        {"0", "1", ""}, {"1", "1", ""}, {"2", "1", ""},
        {"0", "2", "              LIFT   "},
        {"1", "2", "             GAMMA   "},
        {"2", "2", "              GAIN         P.1"},
        {"0", "3", ""}, {"1", "3", ""}, {"2", "3", ""},
        {"0", "4", blank + " " + blank + " " + blank},
        {"1", "4", blank + " " + blank + " " + blank},
        {"2", "4", blank + " " + blank + " " + blank},
    };
    for (int i = 0; i < 15; ++i) {
        std::string const& report = reports[std::size_t(i)];
        ASSERT_EQ(report.size(), 41u);
        EXPECT_EQ(report.substr(0, 6), std::string({0, 0, char(expected[i][0][0] - '0'), char(expected[i][1][0] - '0'),
                                                    0, 0x20}))
            << i;
        EXPECT_EQ(text(report), line(expected[i][2])) << i;
    }
    EXPECT_EQ(device->getName(), "Tangent Wave CP300");
    EXPECT_EQ(device->getKeys().size(), 41u);
    EXPECT_EQ(device->getAnalogs().size(), 19u);
}

TEST_F(TangentDeviceTest, ControlsAreKnownByNameNumberAndComponentId)
{
    auto const device = makeDevice();
    std::set<std::string> names;
    for (char const* name : T::keyNames)
        names.insert(name);
    for (char const* name : T::analogNames)
        names.insert(name);
    // A set drops duplicates, so 60 means that the 41 key names and 19 encoder names are distinct.
    EXPECT_EQ(names.size(), 60u);
    EXPECT_STREQ(T::Ball0_X, "Ball0_X");
    struct Case
    {
        char const* name;
        int component;
    };
    // Component ids run through the keys first: PLAY is 40, the last key, and encoder 0,
    // Display0_Encoder_A, follows at 41. An unknown name gives -1, and a number past the end gives
    // an empty name.
    for (Case const& c : {Case{"Ball0_X", 54}, Case{"PLAY", 40}, Case{"Display0_Encoder_A", 41}, Case{"Ball2_Y", 59},
                          Case{"F7", 27}, Case{"Nothing", -1}}) {
        EXPECT_EQ(device->getDeviceComponentId(c.name), c.component) << c.name;
        if (c.component >= 0) {
            EXPECT_EQ(device->getInputName(c.component), c.name);
        }
    }
    EXPECT_EQ(device->getInputName(99), "");
}

TEST_F(TangentDeviceTest, KeysAndEncodersPostTheActionsOfTheCurrentPage)
{
    write({{"external_ui/tangent_wave/sensitivity/PLXActionEvent_Color_Shadow", 0}});
    auto const device = makeDevice();
    press(f1Key);
    EXPECT_EQ(posted(), (std::vector<Posted>{{H::PLXActionEvent_Curve_Preset1_Load, 0.0, true},
                                             {H::PLXActionEvent_Curve_Preset1_Load, 0.0, false}}));
    // The value posted is the encoder count over the sensitivity, so -3 at 100 gives -0.03, and -3
    // at a stored 0 stays -3.0 instead of being divided by zero.
    turn(quarnEncoder, -3); // sensitivity 100
    turn(1, -3);            // Color_Shadow, sensitivity 0 divides by 1
    turn(12, 2);            // the playback dial, sensitivity 1
    auto const analog = posted();
    ASSERT_EQ(analog.size(), 3u);
    EXPECT_EQ(analog[0].type, H::PLXActionEvent_Color_Quarn);
    EXPECT_DOUBLE_EQ(analog[0].analogValue, -0.03);
    EXPECT_EQ(analog[1].type, H::PLXActionEvent_Color_Shadow);
    EXPECT_DOUBLE_EQ(analog[1].analogValue, -3.0);
    EXPECT_EQ(analog[2].type, H::PLXActionEvent_Player_Jog);
    EXPECT_DOUBLE_EQ(analog[2].analogValue, 2.0);

    // This action is left in the receiver until after paging: the encoder turns by 5 on both
    // pages, and just the one from page 0 may come out.
    turn(3 + 1, 5);          // Display1_Encoder_B on page 0: brightness
    m_node.displayReports(); // what construction sent
    press(upKey);            // page 2: Display1_Encoder_B has no action there
    EXPECT_EQ(device->currentPage(), 1);
    EXPECT_EQ(m_node.displayReports().size(), 15u);
    turn(3 + 1, 5);
    auto const afterPaging = posted();
    ASSERT_EQ(afterPaging.size(), 1u); // the page keys post nothing themselves
    EXPECT_EQ(afterPaging[0].type, H::PLXActionEvent_Color_Brightness);
}

TEST_F(TangentDeviceTest, PageKeysStopAtBothEndsAndReleasesNeverPage)
{
    auto const device = makeDevice();
    m_node.displayReports();
    press(downKey); // on the first page
    EXPECT_EQ(device->currentPage(), 0);
    EXPECT_TRUE(m_node.displayReports().empty());
    // currentPage() counts from 0: three presses lead from page 0 to page 3, the last of the four
    // pages here.
    for (int page = 1; page < 4; ++page)
        press(upKey);
    EXPECT_EQ(device->currentPage(), 3);
    m_node.displayReports();
    press(upKey); // on the last page
    EXPECT_EQ(device->currentPage(), 3);
    EXPECT_TRUE(m_node.displayReports().empty());
    EXPECT_TRUE(posted().empty());
    // This also checks the release: had it paged as well, the press would have led from 3 to 1.
    press(downKey);
    EXPECT_EQ(device->currentPage(), 2);
}

TEST_F(TangentDeviceTest, TheTenthPageShowsItsNumberAndARefreshKeepsThePageWhileItExists)
{
    write({{"external_ui/tangent_wave/page_count", 10}});
    auto const device = makeDevice();
    for (int page = 1; page < 10; ++page)
        press(upKey);
    // A page step sends 15 more reports, so the page now shown is in the last 15, and 8 is the row
    // with the page number. The size check keeps the unsigned subtraction from wrapping.
    auto reports = m_node.displayReports();
    ASSERT_GE(reports.size(), 15u);
    EXPECT_EQ(text(reports[reports.size() - 15 + 8]), line("           " + std::string("   GAIN   ") + "      P.10"));

    device->updateMapping();
    EXPECT_EQ(device->currentPage(), 9);

    // Pages deleted while the panel showed a later one: the last page left is shown.
    write({{"external_ui/tangent_wave/page_count", 2}});
    device->updateMapping();
    EXPECT_EQ(device->currentPage(), 1);
    reports = m_node.displayReports();
    ASSERT_GE(reports.size(), 15u);
    EXPECT_EQ(text(reports[reports.size() - 15 + 8]), line("           " + std::string(" MIDTONES ") + "      P.2"));
    press(upKey);
    EXPECT_EQ(device->currentPage(), 1);

    // No page at all: nothing is read, every label is blank and input posts nothing.
    write({{"external_ui/tangent_wave/page_count", 0}});
    device->updateMapping();
    EXPECT_EQ(device->currentPage(), 0);
    EXPECT_EQ(device->labelForControl("Ball0_X"), std::string(10, ' '));
    press(f1Key);
    turn(quarnEncoder, 1);
    press(upKey);
    EXPECT_TRUE(posted().empty());
}

TEST_F(TangentDeviceTest, WithoutAPanelTheDeviceHasNoControlsButStillOffersItsPage)
{
    pellix::test::TempDir emptySysfs;
    // The device below gets no writer factory and looks for a panel itself; the empty root keeps
    // hardware on the test machine from being found.
    write({{ZarnUiDevice::LinuxTangentOSDevice::SysfsRootKey, QString::fromStdString(emptySysfs.path())}});
    ZarnUiDevice::TangentDevice device(1);
    EXPECT_TRUE(device.getKeys().empty());
    EXPECT_TRUE(device.getAnalogs().empty());
    device.updateKey(upKey, ZarnUiDevice::KeyDown);
    device.updateAnalog(quarnEncoder, 4);
    EXPECT_TRUE(posted().empty());
    std::unique_ptr<ZarnUiDevice::DeviceConfigPage> const page(ZarnUiDevice::newConfigurationPage(&device));
    EXPECT_NE(page, nullptr);
}

} // namespace
