// The action registry: ids that keep their numbers whatever else asks Qt for event types, the name and
// reset tables, and posting from several threads.
#include "surfaces/PLXActionEventHandler.h"

#include "surfaces/ActionEventReceiver.h"

#include "core/PLXActionEvent.h"
#include "core/WidgetApplication.h"
#include "prefs/LogCapture.h"
#include "support/ThreadAllocations.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace {

using H = PLXActionEventHandler;

// Unhinted requests made while the program loads, as a widget's layout event does; they must not take an
// action's id.
int const earlyRequests[3] = {QEvent::registerEventType(), QEvent::registerEventType(),
                              QEvent::registerEventType()};

// The stored-settings order: an action's id is 65535 minus its position here.
char const* const tableOrder[] = {
    "Input_PreviousPage",
    "Input_NextPage",
    "LGG_LiftResetDefault",
    "LGG_LiftResetMeta",
    "LGG_LiftRedChanged",
    "LGG_LiftGreenChanged",
    "LGG_LiftBlueChanged",
    "LGG_LiftXChanged",
    "LGG_LiftYChanged",
    "LGG_LiftBiasChanged",
    "LGG_LiftBias_Reset",
    "LGG_GammaResetDefault",
    "LGG_GammaResetMeta",
    "LGG_GammaRedChanged",
    "LGG_GammaGreenChanged",
    "LGG_GammaBlueChanged",
    "LGG_GammaXChanged",
    "LGG_GammaYChanged",
    "LGG_GammaBiasChanged",
    "LGG_GammaBias_Reset",
    "LGG_GainResetDefault",
    "LGG_GainResetMeta",
    "LGG_GainRedChanged",
    "LGG_GainGreenChanged",
    "LGG_GainBlueChanged",
    "LGG_GainXChanged",
    "LGG_GainYChanged",
    "LGG_GainBiasChanged",
    "LGG_GainBias_Reset",
    "Color_Kelvin",
    "Color_Tint",
    "Color_ISO",
    "Color_Quarn",
    "Color_Shadow",
    "Color_HLQ",
    "Color_Saturation",
    "Color_Contrast",
    "Color_Brightness",
    "Color_Exposure",
    "Color_Red",
    "Color_Green",
    "Color_Blue",
    "Color_Sharpness",
    "Color_Denoise",
    "Color_Kelvin_Reset",
    "Color_Tint_Reset",
    "Color_ISO_Reset",
    "Color_Quarn_Reset",
    "Color_Shadow_Reset",
    "Color_HLQ_Reset",
    "Color_Saturation_Reset",
    "Color_Contrast_Reset",
    "Color_Brightness_Reset",
    "Color_Exposure_Reset",
    "Color_Red_Reset",
    "Color_Green_Reset",
    "Color_Blue_Reset",
    "Color_Sharpness_Reset",
    "Color_Denoise_Reset",
    "Curve_Preset1_Save",
    "Curve_Preset1_Load",
    "Curve_Preset2_Save",
    "Curve_Preset2_Load",
    "Curve_Preset3_Save",
    "Curve_Preset3_Load",
    "Curve_Preset4_Save",
    "Curve_Preset4_Load",
    "Curve_Preset5_Save",
    "Curve_Preset5_Load",
    "Curve_Preset6_Save",
    "Curve_Preset6_Load",
    "Curve_Preset7_Save",
    "Curve_Preset7_Load",
    "Curve_Highlights_X",
    "Curve_Highlights_Y",
    "Curve_Highlights_ResetMeta",
    "Curve_Highlights_ResetDefault",
    "Curve_Lights_X",
    "Curve_Lights_Y",
    "Curve_Lights_ResetMeta",
    "Curve_Lights_ResetDefault",
    "Curve_Midtones_X",
    "Curve_Midtones_Y",
    "Curve_Midtones_ResetMeta",
    "Curve_Midtones_ResetDefault",
    "Curve_Darks_X",
    "Curve_Darks_Y",
    "Curve_Darks_ResetMeta",
    "Curve_Darks_ResetDefault",
    "Curve_Shadows_X",
    "Curve_Shadows_Y",
    "Curve_Shadows_ResetMeta",
    "Curve_Shadows_ResetDefault",
    "Curve_Next",
    "Curve_Prev",
    "Player_In",
    "Player_Out",
    "Player_Jog",
    "Player_Play",
    "Player_PlayRev",
    "Player_SkipForward",
    "Player_SkipBackwards",
    "Player_Stop",
    "Player_Snapshot",
    "Player_Loop",
    "Player_Mark",
    "Grade0_Copy",
    "Grade0_Paste",
    "Grade1_Copy",
    "Grade1_Paste",
    "Grade2_Copy",
    "Grade2_Paste",
    "Grade3_Copy",
    "Grade3_Paste",
    "Log_Warning",
    "Log_Error",
    "Color_Detail",
    "Color_Detail_Reset",
    "Player_In_Reset",
    "Player_Out_Reset",
    "CDL_PowerResetDefault",
    "CDL_PowerResetMeta",
    "CDL_PowerRedChanged",
    "CDL_PowerGreenChanged",
    "CDL_PowerBlueChanged",
    "CDL_PowerXChanged",
    "CDL_PowerYChanged",
    "CDL_PowerBiasChanged",
    "CDL_PowerBias_Reset",
    "CDL_SlopeResetDefault",
    "CDL_SlopeResetMeta",
    "CDL_SlopeRedChanged",
    "CDL_SlopeGreenChanged",
    "CDL_SlopeBlueChanged",
    "CDL_SlopeXChanged",
    "CDL_SlopeBiasChanged",
    "CDL_SlopeYChanged",
    "CDL_SlopeBias_Reset",
    "CDL_OffsetResetDefault",
    "CDL_OffsetResetMeta",
    "CDL_OffsetRedChanged",
    "CDL_OffsetGreenChanged",
    "CDL_OffsetBlueChanged",
    "CDL_OffsetXChanged",
    "CDL_OffsetYChanged",
    "CDL_OffsetBiasChanged",
    "CDL_OffsetBias_Reset",
    "Color_Exposure_Adjust",
    "Color_Exposure_Adjust_Reset",
};

// The tables here leave out the prefix that every action name carries, so "Color_Kelvin" becomes
// "PLXActionEvent_Color_Kelvin", the form in which the registry looks names up.
QString fullName(char const* suffix)
{
    return QStringLiteral("PLXActionEvent_") + QLatin1String(suffix);
}

using Delivered = DeliveredAction;

// The registry is one object shared by the whole process, so a target set by one test would still
// be set in the next. Each test therefore starts without a target and has to set m_receiver itself
// if it expects events.
class ActionRegistryTest : public ::testing::Test
{
protected:
    ActionRegistryTest() { testapplication::shared<QCoreApplication>("test_surfaces"); }
    // This body runs before m_receiver is destroyed, so the registry lets go of the receiver while
    // it still exists.
    ~ActionRegistryTest() override { H::Instance().setActionEventTarget(nullptr); }

    // Sends what is queued for m_receiver on the calling thread and hands over the batch. The
    // exchange leaves the receiver's list empty, so each call returns just what was delivered
    // since the one before; an empty result means nothing was posted.
    std::vector<Delivered> deliver()
    {
        QCoreApplication::sendPostedEvents(&m_receiver);
        return std::exchange(m_receiver.received, {});
    }

    ActionEventReceiver m_receiver;
};

// Ids count down from 65534, so the first of the 149 actions has 65534 and the last 65535 - 149 =
// 65386. Stored settings refer to these numbers, so a new action belongs at the end of the table:
// inserted earlier, it would shift every id after it.
TEST_F(ActionRegistryTest, EveryIdIsItsTablePositionBelowTheTopOfTheUserRange)
{
    H::Instance();
    // The block of action ids runs from 65386 to 65534. A request made before the registry was
    // used may get 65535, just above the block, or something below it, but nothing inside.
    for (int request : earlyRequests)
        EXPECT_TRUE(request == 65535 || request < 65386) << request;
    // The same holds for a request made after the registry is set up: its id must not be
    // recognised as an action.
    int const later = QEvent::registerEventType();
    EXPECT_FALSE(H::isMyEvent(QEvent::Type(later)));

    ASSERT_EQ(std::size(tableOrder), 149u);
    EXPECT_EQ(H::PLXActionEvent_Input_PreviousPage, 65534);
    EXPECT_EQ(H::PLXActionEvent_Color_Exposure_Adjust_Reset, 65386);
    EXPECT_EQ(H::ActionEventIDToNameMap.size(), 149);
    int position = 0;
    for (char const* suffix : tableOrder) {
        // Raised before use, so positions start at 1: Input_PreviousPage gets 65534,
        // Input_NextPage 65533, and Color_Kelvin, the thirtieth entry, 65505.
        ++position;
        QString const name = fullName(suffix);
        // The lookup is checked in both directions, name to id and id back to name, so two swapped
        // entries or two names sharing one id would show up here.
        int const id = H::GetActionEventIDFromName(name);
        EXPECT_EQ(id, 65535 - position) << suffix;
        EXPECT_EQ(H::GetActionEventNameFromID(QEvent::Type(id)), name);
        EXPECT_TRUE(H::isMyEvent(QEvent::Type(id))) << suffix;
    }
}

TEST_F(ActionRegistryTest, NamesMatchExactlyAndForeignTypesAreNotActions)
{
    H::Instance();
    EXPECT_EQ(H::GetActionEventIDFromName("PLXActionEvent_Color_Kelvin"), H::PLXActionEvent_Color_Kelvin);
    // Wrong case, a missing prefix, a trailing space and an empty name all have to miss. A miss
    // gives 0, which is QEvent::None and so can't be mistaken for an action.
    for (char const* name :
         {"plxactionevent_color_kelvin", "Color_Kelvin", "PLXActionEvent_Color_Kelvin ", ""})
        EXPECT_EQ(H::GetActionEventIDFromName(name), 0) << name;
    // 65385 is one below the lowest action id. An unknown id gives a null string, not merely an
    // empty one.
    EXPECT_TRUE(H::GetActionEventNameFromID(QEvent::Type(65385)).isNull());
    // User and MaxUser are the two ends of Qt's user range. MaxUser is 65535, one above the
    // highest action, so a test for "any user event" would wrongly accept both.
    for (QEvent::Type type : {QEvent::None, QEvent::KeyPress, QEvent::Close, QEvent::User, QEvent::MaxUser})
        EXPECT_FALSE(H::isMyEvent(type)) << type;
}

TEST_F(ActionRegistryTest, AResetRequestPostsTheResetActionOfItsAnalogAction)
{
    // The keys are pointers, so the map is ordered by address and not by text. That does no harm,
    // as each pair is checked on its own. For a colour wheel the X action carries the reset of the
    // whole ball: LGG_LiftXChanged leads to LGG_LiftResetDefault, while its bias has a reset of
    // its own.
    std::map<char const*, char const*> const pairs = {
        {"Color_HLQ", "Color_HLQ_Reset"},
        {"Color_Shadow", "Color_Shadow_Reset"},
        {"Color_Quarn", "Color_Quarn_Reset"},
        {"Color_ISO", "Color_ISO_Reset"},
        {"Color_Tint", "Color_Tint_Reset"},
        {"Color_Kelvin", "Color_Kelvin_Reset"},
        {"Color_Detail", "Color_Detail_Reset"},
        {"Color_Denoise", "Color_Denoise_Reset"},
        {"Color_Sharpness", "Color_Sharpness_Reset"},
        {"Color_Blue", "Color_Blue_Reset"},
        {"Color_Green", "Color_Green_Reset"},
        {"Color_Red", "Color_Red_Reset"},
        {"Color_Exposure", "Color_Exposure_Reset"},
        {"Color_Exposure_Adjust", "Color_Exposure_Adjust_Reset"},
        {"Color_Brightness", "Color_Brightness_Reset"},
        {"Color_Contrast", "Color_Contrast_Reset"},
        {"Color_Saturation", "Color_Saturation_Reset"},
        {"LGG_LiftXChanged", "LGG_LiftResetDefault"},
        {"LGG_LiftBiasChanged", "LGG_LiftBias_Reset"},
        {"LGG_GammaXChanged", "LGG_GammaResetDefault"},
        {"LGG_GammaBiasChanged", "LGG_GammaBias_Reset"},
        {"LGG_GainXChanged", "LGG_GainResetDefault"},
        {"LGG_GainBiasChanged", "LGG_GainBias_Reset"},
        {"Curve_Highlights_X", "Curve_Highlights_ResetDefault"},
        {"Curve_Lights_X", "Curve_Lights_ResetDefault"},
        {"Curve_Midtones_X", "Curve_Midtones_ResetDefault"},
        {"Curve_Darks_X", "Curve_Darks_ResetDefault"},
        {"Curve_Shadows_X", "Curve_Shadows_ResetDefault"},
        {"CDL_PowerXChanged", "CDL_PowerResetDefault"},
        {"CDL_PowerBiasChanged", "CDL_PowerBias_Reset"},
        {"CDL_SlopeXChanged", "CDL_SlopeResetDefault"},
        {"CDL_SlopeBiasChanged", "CDL_SlopeBias_Reset"},
        {"CDL_OffsetXChanged", "CDL_OffsetResetDefault"},
        {"CDL_OffsetBiasChanged", "CDL_OffsetBias_Reset"},
    };
    ASSERT_EQ(pairs.size(), 34u);
    H& registry = H::Instance();
    registry.setActionEventTarget(&m_receiver);
    // Equal sizes, together with the loop below, show that the registry holds no reset pair that
    // is absent from this list.
    EXPECT_EQ(H::ActionEventIDToResetEventMap.size(), 34);
    for (auto const& [analog, reset] : pairs) {
        registry.dispatchResetEvent(H::GetActionEventIDFromName(fullName(analog)));
        // Delivered after every single request, so a reset that posted two events, or the event of
        // another pair, is pinned to the action that caused it.
        auto const delivered = deliver();
        ASSERT_EQ(delivered.size(), 1u) << analog;
        EXPECT_EQ(delivered[0].type, H::GetActionEventIDFromName(fullName(reset))) << analog;
        // A reset arrives like a button press: pressed, with an analog value of 0.0.
        EXPECT_TRUE(delivered[0].pressed);
        EXPECT_EQ(delivered[0].analogValue, 0.0);
    }
    // Red, Green, Blue and Y controls, and the reset actions themselves, have none.
    for (int id : {H::PLXActionEvent_LGG_LiftRedChanged, H::PLXActionEvent_CDL_SlopeYChanged,
                   H::PLXActionEvent_CDL_SlopeResetDefault, H::PLXActionEvent_Player_Play, 0})
        registry.dispatchResetEvent(id);
    // An id without a reset action is ignored. That includes 0, the result of looking up an
    // unknown name.
    EXPECT_TRUE(deliver().empty());
}

TEST_F(ActionRegistryTest, DispatchPostsOnlyTheTablesIdsAndOnlyToATarget)
{
    H& registry = H::Instance();
    {
        // No target is set yet, so these 3000 calls have to return before they create an event.
        // Instance() is called ahead of this scope to keep the registry's own set-up out of the
        // count.
        pellix::test::AllocationCount allocations;
        for (int i = 0; i < 1000; ++i) {
            registry.dispatchButtonEvent(H::PLXActionEvent_Player_Play, true);
            registry.dispatchAnalogEvent(H::PLXActionEvent_Color_Kelvin, 0.5);
            registry.dispatchResetEvent(H::PLXActionEvent_Color_Kelvin);
        }
        EXPECT_EQ(allocations.count(), 0);
    }

    // Actions dispatched without a target are dropped, not kept: setting one afterwards brings
    // none of them back.
    registry.setActionEventTarget(&m_receiver);
    EXPECT_TRUE(deliver().empty());

    {
        LogCapture log;
        // Close and KeyPress are Qt's own types and 65385 lies just below the block. Even with a
        // target set, each is refused with one log line, whichever dispatch method it came
        // through.
        registry.dispatchButtonEvent(QEvent::Close, true);
        registry.dispatchActionEvent(QEvent::KeyPress, 1, 1.0, true);
        registry.dispatchAnalogEvent(65385, 1.0);
        EXPECT_TRUE(deliver().empty());
        EXPECT_EQ(log.count("Dropped action event of unknown type", 4), 3);
    }

    // The three methods differ in what they fill in. An analog event arrives with value 0 and
    // pressed set, a button event with analog value 0.0, and dispatchActionEvent passes all its
    // arguments through unchanged.
    registry.dispatchAnalogEvent(H::PLXActionEvent_Player_Jog, -0.25);
    registry.dispatchButtonEvent(H::PLXActionEvent_Player_Stop, false);
    registry.dispatchActionEvent(H::PLXActionEvent_Curve_Next, 7, 1.5, false);
    // Posted, never sent: nothing arrives before the event loop runs.
    EXPECT_TRUE(m_receiver.received.empty());
    auto const delivered = deliver();
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].type, H::PLXActionEvent_Player_Jog);
    EXPECT_EQ(delivered[0].value, 0);
    EXPECT_EQ(delivered[0].analogValue, -0.25);
    EXPECT_TRUE(delivered[0].pressed);
    EXPECT_EQ(delivered[1].type, H::PLXActionEvent_Player_Stop);
    EXPECT_EQ(delivered[1].analogValue, 0.0);
    EXPECT_FALSE(delivered[1].pressed);
    EXPECT_EQ(delivered[2].value, 7);
    EXPECT_EQ(delivered[2].analogValue, 1.5);
    EXPECT_FALSE(delivered[2].pressed);

    // A null target detaches the receiver, and dispatching goes back to dropping events.
    registry.setActionEventTarget(nullptr);
    registry.dispatchButtonEvent(H::PLXActionEvent_Player_Play, true);
    EXPECT_TRUE(deliver().empty());
}

// Order is promised only among the events of one thread; how the three threads interleave is left
// open.
TEST_F(ActionRegistryTest, EventsFromThreeThreadsArriveOnTheTargetsThreadInEachThreadsOrder)
{
    H& registry = H::Instance();
    registry.setActionEventTarget(&m_receiver);
    constexpr int Threads = 3;
    constexpr int PerThread = 500;
    // Each thread posts its own action, so the event type later tells which thread sent it.
    int const ids[Threads] = {H::PLXActionEvent_Color_Kelvin, H::PLXActionEvent_Player_Jog,
                              H::PLXActionEvent_CDL_SlopeXChanged};
    std::atomic<int> ready{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t) {
        posters.emplace_back([&, t] {
            // Each thread reports in and then spins until all three have done so. Otherwise the
            // first could finish its 500 posts before the last had started, and nothing would run
            // concurrently.
            ++ready;
            while (ready < Threads) {
            }
            for (int i = 0; i < PerThread; ++i) {
                // The value carries the sequence number and the other fields follow its parity, so
                // a receiver can tell whether the fields of one event belong together.
                if (i % 2)
                    registry.dispatchActionEvent(ids[t], i, 0.0, true);
                else
                    registry.dispatchActionEvent(ids[t], i, -0.5, false);
            }
        });
    }
    // All posters must be finished before delivery, so that a single deliver() finds the complete
    // 1500 events in the queue.
    for (std::thread& poster : posters)
        poster.join();

    auto const delivered = deliver();
    ASSERT_EQ(delivered.size(), size_t(Threads * PerThread));
    // Holds the next expected sequence number for each action. A missing entry starts at 0, so the
    // first event of a thread must carry 0, the next 1 and so on; a lost, doubled or reordered
    // event breaks the count.
    std::map<int, int> next;
    for (Delivered const& event : delivered) {
        // False if a dispatch had called the receiver directly from the posting thread.
        EXPECT_TRUE(event.onTargetThread);
        EXPECT_EQ(event.value, next[event.type]++) << event.type;
        EXPECT_EQ(event.pressed, event.value % 2 == 1);
    }
    for (int id : ids)
        EXPECT_EQ(next[id], PerThread);
}

} // namespace
