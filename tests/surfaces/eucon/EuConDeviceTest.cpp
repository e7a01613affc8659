// The EuCon device's pages over the settings store: what an input dispatches, sensitivities, paging and
// its bounds, reloads that shrink the pages, and reloads from one thread while another sends input.
#include "EuConFixture.h"

#include <atomic>
#include <thread>

namespace {

using ZarnUiDevice::EuConDevice;
using ZarnUiDevice::KeyDown;
using ZarnUiDevice::KeyUp;

class EuConDeviceTest : public EuConFixture
{
protected:
    // Turns "page0/knobs/2" into "external_ui/euphonix/mc_color/page0/knobs/2".
    static QByteArray key(QString const& suffix) { return ("external_ui/euphonix/mc_color/" + suffix).toLatin1(); }
    // Sensitivities are stored by action id and not by control: Color_Saturation, id 65499, is
    // found under "sensitivity/65499" on whichever page or knob it sits.
    static QByteArray sensitivity(int action) { return key(QStringLiteral("sensitivity/%1").arg(action)); }
};

TEST_F(EuConDeviceTest, DeltasAreDividedByTheSensitivityOfAtLeastOne)
{
    int const saturation = H::PLXActionEvent_Color_Saturation;
    struct Case
    {
        QVariant stored; // under Color_Saturation; invalid: not written
        double sent;
    };
    // A stored text that is no number is the action's default sensitivity, 100.
    Case const cases[] = {{1000, 0.003}, {100, 0.03}, {0, 3.0}, {-5, 3.0}, {"x", 0.03}};
    // Every case turns the knob by 3: 3 / 1000 = 0.003 and 3 / 100 = 0.03. A stored 0 or -5 counts
    // as 1 and gives 3.0, which rules out a division by zero and a reversed direction. The
    // settings are written first because the device reads them while it is constructed.
    for (Case const& c : cases) {
        write({{key("page0/knobs/2"), saturation}, {sensitivity(saturation), c.stored}});
        EuConDevice device(2);
        device.updateAnalogKnob(2, 3);
        auto const sent = posted();
        ASSERT_EQ(sent.size(), 1u) << c.stored.toString().toStdString();
        EXPECT_EQ(sent[0].type, saturation);
        EXPECT_DOUBLE_EQ(sent[0].analogValue, c.sent) << c.stored.toString().toStdString();
    }
}

TEST_F(EuConDeviceTest, UnassignedControlsSendNothingAndKnobPressesAreNeverPaging)
{
    // 0 stands for no action. NextPage on a knob press is posted like an ordinary action, for
    // press and release alike, and leaves the page where it is.
    write({{key("page0/knobs/1"), 0}, {key("page0/knob_keys/4"), H::PLXActionEvent_Input_NextPage}});
    EuConDevice device(2);
    // Start-up writes log lines of its own. Clearing them here lets the check below show that
    // unassigned and unknown controls are ignored silently.
    m_log->lines.clear();
    device.updateAnalogKnob(1, 4);   // stored 0
    device.updateAnalogKnob(9, 4);   // no such knob
    device.updateBallX(7, 1);
    device.updateKey(ZarnUiDevice::Nav, KeyDown); // no default
    device.updateKnobKey(4, KeyDown);
    device.updateKnobKey(4, KeyUp);
    device.updateKey(ZarnUiDevice::R1, KeyDown);
    device.updateKey(ZarnUiDevice::R1, KeyUp);
    EXPECT_EQ(posted(), (std::vector<Posted>{{H::PLXActionEvent_Input_NextPage, 0.0, true},
                                              {H::PLXActionEvent_Input_NextPage, 0.0, false},
                                              {H::PLXActionEvent_LGG_LiftBias_Reset, 0.0, true},
                                              {H::PLXActionEvent_LGG_LiftBias_Reset, 0.0, false}}));
    EXPECT_EQ(device.currentPage(), 0u);
    EXPECT_TRUE(m_log->lines.empty());
    EXPECT_EQ(device.getName(), "Euphonix MC Color");
    EXPECT_EQ(device.getInputName(3), std::string());
    EXPECT_EQ(device.getDeviceComponentId("Knob 1"), 0);
}

TEST_F(EuConDeviceTest, PageSwitchesStepWithinThePagesAndRefreshOnlyOnAChange)
{
    EuConDevice device(2);
    // Discards the calls made at start-up, so the counts below cover page switches alone.
    m_sim.take();
    device.updateKey(ZarnUiDevice::PageLeft, KeyDown); // on page 0: nothing
    EXPECT_TRUE(m_sim.take().filter("ChangeText").isEmpty());
    // The presses lead to pages 1, 2 and 3, and the fourth finds no further page. Releases must
    // not step as well. Each change rewrites 18 texts, six knob cells and twelve displays.
    for (int press = 0; press < 4; ++press) {
        device.updateKey(ZarnUiDevice::PageRight, KeyDown);
        device.updateKey(ZarnUiDevice::PageRight, KeyUp);
    }
    EXPECT_EQ(device.currentPage(), 3u);
    EXPECT_EQ(m_sim.take().filter("ChangeText").size(), 3 * 18); // three changes, the fourth stays
    EXPECT_TRUE(posted().empty());                                // page actions are never posted
    // Back to page 2 and forth to page 3: the CDL wheels, knob 0 and five empty knob cells.
    device.previousPage();
    device.nextPage();
    QStringList const shown = m_sim.take().filter("ChangeText");
    EXPECT_EQ(shown.size(), 2 * 18);
    // The quotes belong to the filter, so only a text that is exactly Power counts and not a
    // longer one containing it.
    EXPECT_EQ(shown.filter("\"Power\"").size(), 2);
    EXPECT_EQ(shown.filter("\"Exp Adjust\"").size(), 1);
    device.updateAnalogKnob(0, 100);
    EXPECT_EQ(posted(), (std::vector<Posted>{{H::PLXActionEvent_Color_Exposure_Adjust, 1.0, true}}));

    // Fewer pages after a reload: the last one is shown.
    write({{key("page_count"), 2}});
    // Page 3 no longer exists with two pages, so the device falls back to page 1, where knob 0 is
    // Color_Red: 10 / 100 = 0.1.
    device.updateMapping();
    EXPECT_EQ(device.pageCount(), 2u);
    EXPECT_EQ(device.currentPage(), 1u);
    device.updateAnalogKnob(0, 10);
    EXPECT_EQ(posted(), (std::vector<Posted>{{H::PLXActionEvent_Color_Red, 0.1, true}}));
    write({{key("page_count"), 0}});
    // Without pages there is no last page to fall back to: the index becomes 0, and both input and
    // paging do nothing.
    device.updateMapping();
    device.updateAnalogKnob(0, 10);
    device.nextPage();
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(device.currentPage(), 0u);
}

TEST_F(EuConDeviceTest, ReloadsOnOneThreadWhileInputArrivesOnOthers)
{
    write({{sensitivity(H::PLXActionEvent_Color_Quarn), 1}});
    EuConDevice device(2);
    std::atomic<bool> stop{false};
    std::vector<std::thread> inputs;
    for (int thread = 0; thread < 3; ++thread) {
        inputs.emplace_back([&] {
            while (!stop) {
                device.updateAnalogKnob(0, 1);
                device.updateKey(ZarnUiDevice::PageRight, KeyDown);
                device.updateKey(ZarnUiDevice::PageLeft, KeyDown);
                device.updateBallY(0, 1);
            }
        });
    }
    // The page count runs 1, 2, 3, 4 and starts over, so every fourth reload cuts four pages to
    // one while the input threads may be on a page that disappears.
    for (int reload = 0; reload < 40; ++reload) {
        write({{key("page_count"), 1 + reload % 4}});
        device.updateMapping();
    }
    // Has to come before the joins, as the input threads loop until they see it. Once they have
    // ended, the page and the page count can be compared without either changing.
    stop = true;
    for (auto& thread : inputs)
        thread.join();
    EXPECT_LT(device.currentPage(), device.pageCount());
    EXPECT_FALSE(m_log->contains("Device Configuration Error"));
    auto const sent = posted();
    EXPECT_FALSE(sent.empty());
    // Four actions for knob 0 and four for the Y axis of ball 0, matching the four pages. Any
    // other type would mean that input had met a mapping in the middle of a reload.
    for (Posted const& p : sent)
        EXPECT_TRUE(p.type == H::PLXActionEvent_Color_Quarn || p.type == H::PLXActionEvent_Color_Red ||
                    p.type == H::PLXActionEvent_Color_Kelvin || p.type == H::PLXActionEvent_Color_Exposure_Adjust ||
                    p.type == H::PLXActionEvent_LGG_LiftYChanged || p.type == H::PLXActionEvent_Curve_Shadows_Y ||
                    p.type == H::PLXActionEvent_Curve_Lights_Y || p.type == H::PLXActionEvent_CDL_PowerYChanged)
            << p;
}

} // namespace
