// The whole way from the surface simulator on 127.0.0.1 through the simulated runtime and its thread to the
// posted actions, and the names of the page in use back to the surface.
#include "EuConFixture.h"
#include "EuConSurfaceSimulator.h"

#include <QThread>

#include <chrono>
#include <cstdlib>

namespace {

int const waitMs = 5000;

class EuConSurfaceTest : public EuConFixture
{
protected:
    EuConSurfaceTest()
    {
        EXPECT_TRUE(m_surface.listen());
        ::setenv("EUCON_SURFACE_PORT", std::to_string(m_surface.port()).c_str(), 1);
    }
    ~EuConSurfaceTest() override { ::unsetenv("EUCON_SURFACE_PORT"); }

    // The posted actions once there are that many, or what came within the time.
    std::vector<Posted> waitFor(std::size_t count)
    {
        std::vector<Posted> all;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (all.size() < count && std::chrono::steady_clock::now() < deadline) {
            auto const more = posted();
            all.insert(all.end(), more.begin(), more.end());
            QThread::msleep(2);
        }
        QThread::msleep(50); // and nothing more
        auto const more = posted();
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    std::vector<std::string> texts(int count)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i)
            if (auto const line = m_surface.readLine(waitMs))
                lines.push_back(*line);
        return lines;
    }

    EuConSurfaceSimulator m_surface;
};

std::vector<std::string> page(std::vector<std::string> const& knobs, std::vector<std::string> const& balls,
                              std::vector<std::string> const& wheels)
{
    std::vector<std::string> lines;
    for (std::size_t knob = 0; knob < knobs.size(); ++knob)
        lines.push_back("TEXT MC Color\t-1\t" + std::to_string(knob) + "\t" + knobs[knob]);
    // Name displays 42 to 47 and value displays 48 to 53, in the order Trackball 1, Wheel 1, ...
    for (int unit = 0; unit < 3; ++unit)
        for (int number : {42 + 2 * unit, 48 + 2 * unit})
            lines.push_back("TEXT MC Color\t" + std::to_string(number) + "\t-1\t" + balls[std::size_t(unit)]);
    for (int unit = 0; unit < 3; ++unit)
        for (int number : {43 + 2 * unit, 49 + 2 * unit})
            lines.push_back("TEXT MC Color\t" + std::to_string(number) + "\t-1\t" + wheels[std::size_t(unit)]);
    return lines;
}

TEST_F(EuConSurfaceTest, ControlsOnTheSurfaceBecomeActionsAndThePageNamesComeBack)
{
    ZarnUiDevice::EuConDevice device(2);
    ASSERT_TRUE(device.node()->deviceReady());
    ASSERT_TRUE(m_surface.waitForClient(waitMs));
    EXPECT_EQ(texts(18), page({"Quarn", "Shadow", "Saturation", "Contrast", "Brightness", "Exposure"},
                              {"Lift", "Gamma", "Gain"}, {"Lift Bias", "Gamma Bias", "Gain Bias"}));

    int const quarn = H::PLXActionEvent_Color_Quarn;
    ASSERT_TRUE(m_surface.confirm("MC Color", 3, 0, 0, 0));
    ASSERT_TRUE(m_surface.event("MC Color", 43, 3, 0, 0, 0, 0, 0, 65534));
    ASSERT_TRUE(m_surface.event("MC Color", 43, 22, 0, 0, 1));       // Play
    ASSERT_TRUE(m_surface.event("MC Color", 43, 4, 15, 0, 1));       // soft key 16
    ASSERT_TRUE(m_surface.event("MC Edit Control", 43, 0, 0, 0, 0, -7));
    ASSERT_TRUE(m_surface.event("MC Transport", 43, 13, 0, 0, 1));   // Play Reverse
    ASSERT_TRUE(m_surface.event("Nobody", 43, 22, 0, 0, 1));         // no such processor
    EXPECT_EQ(waitFor(5), (std::vector<Posted>{{quarn, -0.001, true},
                                                {H::PLXActionEvent_Player_Play, 0.0, true},
                                                {H::PLXActionEvent_Curve_Prev, 0.0, true},
                                                {H::PLXActionEvent_Player_Jog, -7.0, true},
                                                {H::PLXActionEvent_Player_PlayRev, 0.0, true}}));

    // Page Right: the names of page 2 reach the surface from the runtime's thread.
    ASSERT_TRUE(m_surface.event("MC Color", 43, 15, 0, 0, 1));
    EXPECT_EQ(texts(18), page({"Red", "Green", "Blue", "HLQ", "ISO", "Tint"}, {"Shadows", "Darks", "Midtones"},
                              {"", "", ""}));
    EXPECT_EQ(device.currentPage(), 1u);
}

} // namespace
