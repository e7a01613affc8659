// The panel writer over a socket pair: input reports become key changes and encoder deltas, display lines
// go out as report 0 with 40 bytes, and the node is found by its USB identity under a sysfs root.
#include "surfaces/tangent_panel/TangentOSDevice.h"

#include "PanelNode.h"
#include "core/TovaSettings.h"
#include "prefs/PreferencesTestSupport.h"
#include "surfaces/tangent_panel/TangentCommand.h"
#include "surfaces/UserInterfaceDevice.h"
#include "support/CapturingLogSink.h"

#include <QDir>

#include <boost/make_shared.hpp>

#include <fcntl.h>

namespace {

using ZarnUiDevice::KeyDown;
using ZarnUiDevice::KeyUp;

// Keys and encoders share one record so that a single vector keeps the order in which the two
// kinds arrived.
struct Input
{
    bool key;
    int number;
    double value; // the key state, or the encoder delta
    bool operator==(Input const&) const = default;
};

// Stands in for the device being served: it keeps the calls in order and has no control names to
// give.
class Recorder : public ZarnUiDevice::UserInterfaceDevice
{
public:
    Recorder() : UserInterfaceDevice(1) {}
    void updateKey(int key, ZarnUiDevice::KeyState state) override { inputs.push_back({true, key, double(state)}); }
    void updateAnalog(int encoder, double delta) override { inputs.push_back({false, encoder, delta}); }
    int getDeviceComponentId(std::string const&) override { return -1; }
    std::string getInputName(int) override { return {}; }
    std::string getName() const override { return "Recorder"; }

    std::vector<Input> inputs;
};

Input key(int number, ZarnUiDevice::KeyState state)
{
    return {true, number, double(state)};
}

Input encoder(int number, double delta)
{
    return {false, number, delta};
}

// m_device is declared before m_writer, which is given its address, so the writer is destroyed
// first.
class TangentOSDeviceTest : public PreferencesTest
{
protected:
    TangentOSDeviceTest() { m_writer.attach(m_node.takeHost()); }

    // Sends the reports and collects what the served device was told.
    std::vector<Input> decode(std::vector<std::vector<unsigned char>> const& reports)
    {
        // The reports are queued before the loop runs, and the writer still has to take them one
        // at a time: a press and its release must not merge. Emptying the list gives the next case
        // a fresh start.
        for (auto const& report : reports)
            m_node.sendReport(report);
        PanelNode::spin();
        return std::exchange(m_device.inputs, {});
    }

    Recorder m_device;
    PanelNode m_node;
    ZarnUiDevice::LinuxTangentOSDevice m_writer{&m_device};
};

TEST_F(TangentOSDeviceTest, ReportsBecomeKeyChangesAndEncoderDeltas)
{
    using R = PanelNode;
    struct Case
    {
        char const* what;
        std::vector<std::vector<unsigned char>> reports;
        std::vector<Input> expected;
    };
    // The cases share one writer, which remembers the keys of the last report, so a case that
    // presses a key ends with an empty report; otherwise the release would show up in the next
    // case. Byte 4 with 0x81 has bits 0 and 7 set, keys 4 * 8 + 0 = 32 and 39. Encoder counts are
    // two's complement: 0xFD is -3, 0x80 is -128, and byte 24 is encoder 24 - 6 = 18.
    Case const cases[] = {
        {"key 3 down, then up", {R::report({{0, 0x08}}), R::report({})}, {key(3, KeyDown), key(3, KeyUp)}},
        {"keys 32 and 39", {R::report({{4, 0x81}}), R::report({})},
         {key(32, KeyDown), key(39, KeyDown), key(32, KeyUp), key(39, KeyUp)}},
        {"byte 5 holds key 40 only", {R::report({{5, 0xFE}}), R::report({{5, 0x01}}), R::report({})},
         {key(40, KeyDown), key(40, KeyUp)}},
        {"signed encoder counts", {R::report({{6, 0xFD}, {7, 0x7F}, {24, 0x80}})},
         {encoder(0, -3.0), encoder(1, 127.0), encoder(18, -128.0)}},
        {"the same movement twice is two movements", {R::report({{10, 0x01}}), R::report({{10, 0x01}})},
         {encoder(4, 1.0), encoder(4, 1.0)}},
        {"a report shorter than 25 bytes is dropped", {R::report({{0, 0x01}}, 24)}, {}},
        {"longer reports decode their first 25 bytes", {R::report({{0, 0x02}, {30, 0xFF}}, 64), R::report({})},
         {key(1, KeyDown), key(1, KeyUp)}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(decode(c.reports), c.expected) << c.what;
}

// Keys are compared with the previous report, starting from no key down, so the first report gives
// a press and the identical second one nothing. Byte 2 with 0x04 is key 2 * 8 + 2 = 18. Encoder
// counts differ: they are movements, and a repeated one counts again.
TEST(TangentOSDeviceStartTest, AKeyHeldAtStartIsReportedDownOnce)
{
    testapplication::shared<QApplication>("test_surfaces_tangent_panel");
    Recorder device;
    PanelNode node;
    ZarnUiDevice::LinuxTangentOSDevice writer(&device);
    writer.attach(node.takeHost());
    EXPECT_TRUE(writer.deviceReady());
    node.sendReport(PanelNode::report({{2, 0x04}}));
    node.sendReport(PanelNode::report({{2, 0x04}}));
    PanelNode::spin();
    EXPECT_EQ(device.inputs, (std::vector<Input>{key(18, KeyDown)}));
}

TEST_F(TangentOSDeviceTest, DisplayLinesGoOutAsReportZeroWithFortyBytes)
{
    struct Case
    {
        char const* what;
        std::string data;
        std::string text; // bytes 5-39
    };
    // Whatever the length of the text, 35 bytes of it go out, and getLength() stays 37 for 0 as
    // for 40 characters.
    Case const cases[] = {
        {"short", "ABC", "ABC" + std::string(32, ' ')},
        {"empty", "", std::string(35, ' ')},
        {"cut at 35", std::string(40, 'x'), std::string(35, 'x')},
    };
    for (Case const& c : cases) {
        ZarnUiDevice::TangentCommand command(0, 2, 4, 0, c.data);
        EXPECT_EQ(command.getLength(), 37);
        m_writer.write(command);
        auto const reports = m_node.displayReports();
        ASSERT_EQ(reports.size(), 1u) << c.what;
        // The length is given because the header starts with a zero byte, which would end a plain
        // C string at once.
        EXPECT_EQ(reports[0], std::string("\x00\x00\x02\x04\x00\x20", 6) + c.text) << c.what;
    }
}

TEST_F(TangentOSDeviceTest, APanelThatGoesAwayIsNoLongerWatched)
{
    boost::shared_ptr<pellix::test::CapturingSink> const log = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(log);
    m_node.closePanel();
    // A node at its end stays readable: without giving it up the loop would spin on it.
    EXPECT_TRUE(PanelNode::until([&] { return log->contains("The Tangent panel stopped sending"); }));
    // A node still watched would be read again at every turn, and its end said again.
    PanelNode::spin(1000);
    int stopped = 0;
    // A captured line is a pair of level and text; adding the bool counts the matches.
    for (auto const& line : log->lines)
        stopped += line.second.find("stopped sending") != std::string::npos;
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(m_device.inputs.empty());
}

TEST_F(TangentOSDeviceTest, ThePanelNodeIsFoundByItsIdentityUnderTheSysfsRoot)
{
    pellix::test::TempDir sysfs;
    // Lays out one device folder as sysfs does, with the identity in the uevent file. The file is
    // closed when the lambda returns, so its content is there for the search.
    auto const entry = [&](char const* name, char const* uevent) {
        QString const folder = QString::fromStdString(sysfs.path()) + "/class/hidraw/" + name + "/device";
        QDir().mkpath(folder);
        QFile file(folder + "/uevent");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(uevent);
    };
    EXPECT_EQ(ZarnUiDevice::LinuxTangentOSDevice::findPanelNode(sysfs.path()), "");
    entry("hidraw0", "DRIVER=hid-generic\nHID_ID=0003:0000046D:0000C52B\nHID_NAME=Mouse\n");
    entry("hidraw7", "DRIVER=hid-generic\nHID_ID=0003:000004D8:0000FDCF\nHID_NAME=Panel\n");
    // One digit more than the panel's product number: the identity has to match to its end, not
    // just as a prefix.
    entry("hidraw9", "HID_ID=0003:000004D8:0000FDCF0\n");
    EXPECT_EQ(ZarnUiDevice::LinuxTangentOSDevice::findPanelNode(sysfs.path()), "/dev/hidraw7");

    // A matching node that cannot be opened is a warning, and the writer stays not ready.
    boost::shared_ptr<pellix::test::CapturingSink> const log = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(log);
    entry("hidraw7", "HID_ID=0003:000004D8:0000FDCF\n");
    // The node path is built from the folder name, so the renamed folder still matches by its
    // identity but leads to a /dev entry that does not exist, and opening it fails.
    QDir(QString::fromStdString(sysfs.path()) + "/class/hidraw").rename("hidraw7", "no-such-node-for-tests");
    write({{ZarnUiDevice::LinuxTangentOSDevice::SysfsRootKey, QString::fromStdString(sysfs.path())}});
    Recorder device;
    ZarnUiDevice::LinuxTangentOSDevice writer(&device);
    writer.initialize();
    EXPECT_FALSE(writer.deviceReady());
    ASSERT_FALSE(log->lines.empty());
    EXPECT_EQ(log->lines.back().first, Logger::LevelWarning);
    EXPECT_NE(log->lines.back().second.find("/dev/no-such-node-for-tests"), std::string::npos);

    ZarnUiDevice::TangentCommand command(0, 0, 0, 0, "lost");
    writer.write(command); // not ready: nothing to write to, and no failure
}

} // namespace
