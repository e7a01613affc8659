/*
 * Turns control movements from the EuCon processors into action events, using one assignment table
 * per page copied from the settings store. An input method takes the mutex, looks up its control's
 * action on the current page, divides a relative movement by that action's sensitivity and hands
 * the result to PLXActionEventHandler; the two page actions are carried out here instead. The
 * page, the tables and the label map also feed the surface's displays, so a page step or a reload
 * ends in a refresh. The labels have to be loaded before the first mapping, because that refresh
 * reads them.
 */
#include "surfaces/eucon/EuConDevice.h"

#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "prefs/EuSettings.h"
#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/eucon/EuphonixNode.h"
#include "surfaces/eucon/ZarnColorProcessor.h"

#include <QList>
#include <QMap>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace ZarnUiDevice {

namespace {

using H = PLXActionEventHandler;

// Some of these texts serve two rows of labelTable, since the X and the Y action of one curve
// point or ball show the same name.
char const kelvin_label[] = "Kelvin";
char const tint_label[] = "Tint";
char const iso_label[] = "ISO";
char const quarn_label[] = "Quarn";
char const shadow_label[] = "Shadow";
char const hlq_label[] = "HLQ";
char const saturation_label[] = "Saturation";
char const contrast_label[] = "Contrast";
char const brightness_label[] = "Brightness";
char const exposure_label[] = "Exposure";
char const exposure_adjust_label[] = "Exp Adjust";
char const red_label[] = "Red";
char const green_label[] = "Green";
char const blue_label[] = "Blue";
char const sharpness_label[] = "Sharpness";
char const denoise_label[] = "Denoise";
char const detail_label[] = "Detail";
char const curve_highlights_in[] = "Highlights";
char const curve_lights_in[] = "Lights";
char const curve_midtones_in[] = "Midtones";
char const curve_darks_in[] = "Darks";
char const curve_shadows_in[] = "Shadows";
char const lgg_lift[] = "Lift";
char const lgg_lift_bias[] = "Lift Bias";
char const lgg_gamma[] = "Gamma";
char const lgg_gamma_bias[] = "Gamma Bias";
char const lgg_gain[] = "Gain";
char const lgg_gain_bias[] = "Gain Bias";
char const power_label[] = "Power";
char const power_bias[] = "Power Bias";
char const slope_label[] = "Slope";
char const slope_bias[] = "Slope Bias";
char const offset_label[] = "Offset";
char const offset_bias[] = "Offset Bias";

// Ties one action id to the text shown for it on the surface.
struct LabelRow
{
    // A pointer, because the id is read when initializeLabelMap runs; a copy would freeze the
    // value the static held when this table was built.
    int* action;
    char const* label;
};

// In the order of insertion; the first label of an action wins.
LabelRow const labelTable[] = {
    {&H::PLXActionEvent_Color_Kelvin, kelvin_label},
    {&H::PLXActionEvent_Color_Tint, tint_label},
    {&H::PLXActionEvent_Color_ISO, iso_label},
    {&H::PLXActionEvent_Color_Quarn, quarn_label},
    {&H::PLXActionEvent_Color_Shadow, shadow_label},
    {&H::PLXActionEvent_Color_HLQ, hlq_label},
    {&H::PLXActionEvent_Color_Saturation, saturation_label},
    {&H::PLXActionEvent_Color_Contrast, contrast_label},
    {&H::PLXActionEvent_Color_Brightness, brightness_label},
    {&H::PLXActionEvent_Color_Exposure, exposure_label},
    {&H::PLXActionEvent_Color_Exposure_Adjust, exposure_adjust_label},
    {&H::PLXActionEvent_Color_Red, red_label},
    {&H::PLXActionEvent_Color_Green, green_label},
    {&H::PLXActionEvent_Color_Blue, blue_label},
    {&H::PLXActionEvent_Color_Sharpness, sharpness_label},
    {&H::PLXActionEvent_Color_Denoise, denoise_label},
    {&H::PLXActionEvent_Color_Detail, detail_label},
    {&H::PLXActionEvent_Curve_Highlights_X, curve_highlights_in},
    {&H::PLXActionEvent_Curve_Highlights_Y, curve_highlights_in},
    {&H::PLXActionEvent_Curve_Lights_X, curve_lights_in},
    {&H::PLXActionEvent_Curve_Lights_Y, curve_lights_in},
    {&H::PLXActionEvent_Curve_Midtones_X, curve_midtones_in},
    {&H::PLXActionEvent_Curve_Midtones_Y, curve_midtones_in},
    {&H::PLXActionEvent_Curve_Darks_X, curve_darks_in},
    {&H::PLXActionEvent_Curve_Darks_Y, curve_darks_in},
    {&H::PLXActionEvent_Curve_Shadows_X, curve_shadows_in},
    {&H::PLXActionEvent_Curve_Shadows_Y, curve_shadows_in},
    {&H::PLXActionEvent_Curve_Preset1_Load, "Load Preset 1"},
    {&H::PLXActionEvent_Curve_Preset2_Load, "Load Preset 2"},
    {&H::PLXActionEvent_Curve_Preset3_Load, "Load Preset 3"},
    {&H::PLXActionEvent_Curve_Preset4_Load, "Load Preset 4"},
    {&H::PLXActionEvent_Curve_Preset5_Load, "Load Preset 5"},
    {&H::PLXActionEvent_Curve_Preset6_Load, "Load Preset 6"},
    {&H::PLXActionEvent_Curve_Preset7_Load, "Load Preset 7"},
    {&H::PLXActionEvent_Curve_Preset1_Save, "Save Preset 1"},
    {&H::PLXActionEvent_Curve_Preset2_Save, "Save Preset 2"},
    {&H::PLXActionEvent_Curve_Preset3_Save, "Save Preset 3"},
    {&H::PLXActionEvent_Curve_Preset4_Save, "Save Preset 4"},
    {&H::PLXActionEvent_Curve_Preset5_Save, "Save Preset 5"},
    {&H::PLXActionEvent_Curve_Preset6_Save, "Save Preset 6"},
    {&H::PLXActionEvent_Curve_Preset7_Save, "Save Preset 7"},
    {&H::PLXActionEvent_Player_In, "In"},
    {&H::PLXActionEvent_Player_Out, "Out"},
    {&H::PLXActionEvent_Player_Play, "Play"},
    {&H::PLXActionEvent_Player_PlayRev, "Play Reverse"},
    {&H::PLXActionEvent_Player_SkipForward, "Skip Forward"},
    {&H::PLXActionEvent_Player_SkipBackwards, "Skip Backwards"},
    {&H::PLXActionEvent_Player_Stop, "Stop"},
    {&H::PLXActionEvent_Player_Snapshot, "Snapshot"},
    {&H::PLXActionEvent_Player_Loop, "Loop"},
    {&H::PLXActionEvent_Player_Mark, "Mark"},
    {&H::PLXActionEvent_LGG_LiftBias_Reset, "Reset Lift Bias"},
    {&H::PLXActionEvent_LGG_LiftResetDefault, "Reset Lift Default"},
    {&H::PLXActionEvent_LGG_LiftResetMeta, "Reset Lift Meta"},
    {&H::PLXActionEvent_LGG_GammaBias_Reset, "Reset Gamma Bias"},
    {&H::PLXActionEvent_LGG_GammaResetDefault, "Reset Gamma Default"},
    {&H::PLXActionEvent_LGG_GammaResetMeta, "Reset Gamma Meta"},
    {&H::PLXActionEvent_LGG_GainBias_Reset, "Reset Gain Bias"},
    {&H::PLXActionEvent_LGG_GainResetDefault, "Reset Gain Default"},
    {&H::PLXActionEvent_LGG_GainResetMeta, "Reset Gain Meta"},
    {&H::PLXActionEvent_LGG_LiftXChanged, lgg_lift},
    {&H::PLXActionEvent_LGG_LiftYChanged, lgg_lift},
    {&H::PLXActionEvent_LGG_LiftBiasChanged, lgg_lift_bias},
    {&H::PLXActionEvent_LGG_GammaXChanged, lgg_gamma},
    {&H::PLXActionEvent_LGG_GammaYChanged, lgg_gamma},
    {&H::PLXActionEvent_LGG_GammaBiasChanged, lgg_gamma_bias},
    {&H::PLXActionEvent_LGG_GainXChanged, lgg_gain},
    {&H::PLXActionEvent_LGG_GainYChanged, lgg_gain},
    {&H::PLXActionEvent_LGG_GainBiasChanged, lgg_gain_bias},
    {&H::PLXActionEvent_CDL_PowerBias_Reset, "Reset Power Bias"},
    {&H::PLXActionEvent_CDL_PowerResetDefault, "Reset Power Default"},
    {&H::PLXActionEvent_CDL_PowerResetMeta, "Reset Power Meta"},
    {&H::PLXActionEvent_CDL_SlopeBias_Reset, "Reset Slope Bias"},
    {&H::PLXActionEvent_CDL_SlopeResetDefault, "Reset Slope Default"},
    {&H::PLXActionEvent_CDL_SlopeResetMeta, "Reset Slope Meta"},
    {&H::PLXActionEvent_CDL_OffsetBias_Reset, "Reset Offset Bias"},
    {&H::PLXActionEvent_CDL_OffsetResetDefault, "Reset Offset Default"},
    {&H::PLXActionEvent_CDL_OffsetResetMeta, "Reset Offset Meta"},
    {&H::PLXActionEvent_CDL_PowerXChanged, power_label},
    {&H::PLXActionEvent_CDL_PowerYChanged, power_label},
    {&H::PLXActionEvent_CDL_PowerBiasChanged, power_bias},
    {&H::PLXActionEvent_CDL_SlopeXChanged, slope_label},
    {&H::PLXActionEvent_CDL_SlopeYChanged, slope_label},
    {&H::PLXActionEvent_CDL_SlopeBiasChanged, slope_bias},
    {&H::PLXActionEvent_CDL_OffsetXChanged, offset_label},
    {&H::PLXActionEvent_CDL_OffsetYChanged, offset_label},
    {&H::PLXActionEvent_CDL_OffsetBiasChanged, offset_bias},
};

using Pages = QList<QMap<int, int>>;

} // namespace

// State shared by the input, paging and reload paths. The methods here do not lock: the caller
// holds the mutex. As std::mutex is not recursive, the public methods that lock call these helpers
// and not one another.
struct EuConDevice::PrivateImpl
{
    mutable std::mutex mutex; // the mapping, the page and the display refresh
    // Counted from 0 and kept below pageCount, or 0 when there are no pages.
    unsigned int currentPage = 0;
    // Comes from the settings; a page list is used for input only when its length equals this
    // number.
    unsigned int pageCount = 0;
    std::map<int, std::string> labelMap;
    // One map per page, from control to action id. Knobs are keyed 0 to 5, balls and wheels by
    // unit 0 to 2, buttons by their ZarnColorControlId value.
    Pages knobs, knobKeys, ballX, ballY, buttons, wheels;
    // Keyed by action, not by control or page, so an action has the same sensitivity wherever it
    // is assigned.
    QMap<int, int> sensitivities;
    std::unique_ptr<EuphonixNode> node;

    // The action of a control on the current page, 0 when none; logs when the pages do not match.
    int action(Pages const& pages, int control, char const* message) const
    {
        // A list of another length does not belong to this page count, so its controls count as
        // unassigned. With a pageCount of 3 and two knob pages, even a knob on page 0 yields 0 and
        // a log line.
        if ((unsigned int)pages.size() != pageCount) {
            Logger::Instance().log(Logger::LevelSevere, "%s", message);
            return 0;
        }
        // Reached when there are no pages: empty lists match a pageCount of 0, but page 0 does not
        // exist. That is also the state before the first mapping, so it is not logged.
        if (currentPage >= pageCount)
            return 0;
        // The default of value() covers a control that this page does not list.
        return pages.at(int(currentPage)).value(control, 0);
    }

    // The sensitivity is a divisor: a delta of 6 with a stored 4 gives 1.5, and an action without
    // an entry passes its delta on unchanged. Dividing as double keeps the fraction.
    double scaled(int action, double delta) const
    {
        // At least 1, so a stored 0 or a negative value cannot flip or blow up the change.
        return delta / double(std::max(1, sensitivities.value(action, 1)));
    }

    // An action without a row in labelTable yields an empty text, which blanks its display.
    std::string label(int action) const
    {
        auto const it = labelMap.find(action);
        return it == labelMap.end() ? std::string() : it->second;
    }

    // Writes the current page's names to the surface. Needs the caller's lock, as it reads the
    // page, the tables and the labels together.
    void refreshDisplay()
    {
        // There is no processor when the node's start-up stopped early; the mapping still works
        // then, only without a display.
        ZarnColorProcessor* processor = node ? node->getColorProcessor() : nullptr;
        if (!processor || currentPage >= pageCount || currentPage >= (unsigned int)knobs.size())
            return;
        QMap<int, int> const& pageKnobs = knobs.at(int(currentPage));
        for (auto it = pageKnobs.cbegin(); it != pageKnobs.cend(); ++it)
            processor->setKnobCellName(it.key(), tEuString(label(it.value()).c_str()));
        // Checks the list's length itself, because the test above covers only the knobs. The
        // captured page cannot change meanwhile, as the mutex is held.
        auto show = [&](Pages const& pages, int offset) {
            // Lives outside the conditional so that the reference below can bind to it; both
            // branches are const lvalues, so no map is copied.
            QMap<int, int> const empty;
            QMap<int, int> const& page = currentPage < (unsigned int)pages.size() ? pages.at(int(currentPage)) : empty;
            for (int unit = 0; unit < 3; ++unit) {
                // A unit without an assignment asks for the label of action 0 and still gets
                // written, which replaces the name left by the page before.
                tEuString const text(label(page.value(unit, 0)).c_str());
                // Displays alternate between ball and wheel: offset 0 fills positions 0, 2 and 4,
                // offset 1 fills 1, 3 and 5. The wheel of unit 1 is therefore 2 * 1 + 1 = 3.
                processor->setTrackballOrWheelName(2 * unit + offset, text);
                processor->setTrackballOrWheelValue(2 * unit + offset, text);
            }
        };
        // A ball has one name display, so the name of its X action stands for both axes.
        show(ballX, 0);
        show(wheels, 1);
    }

    // Moves one page without wrapping round and tells whether the page changed, so that a caller
    // can skip a needless refresh.
    bool stepPage(bool forward)
    {
        // Adding 1 on the left avoids pageCount - 1, which would wrap to a huge number for a
        // pageCount of 0. With 3 pages, page 2 gives 3 >= 3 and stays.
        if (forward ? currentPage + 1 >= pageCount : currentPage == 0)
            return false;
        // The -1 is converted to unsigned and the sum wraps back to one less; this holds because
        // page 0 was turned away above.
        currentPage += forward ? 1 : -1;
        return true;
    }
};

// Builds the state first, then starts the EuCon side, then loads the assignments. If the node does
// not become ready, labels and mapping are left out, pageCount stays 0 and input finds no action.
EuConDevice::EuConDevice(int deviceId) : UserInterfaceDevice(deviceId), d(std::make_unique<PrivateImpl>())
{
    // Stored in d before initialize runs, so the node can already be reached through this device
    // while it starts.
    d->node = std::make_unique<EuphonixNode>(this);
    d->node->initialize();
    if (d->node->deviceReady()) {
        // Has to precede updateMapping, whose refresh would otherwise find an empty label map and
        // write blank names.
        initializeLabelMap();
        updateMapping();
    }
}

// The rest of d, with its mutex and pages, is still complete while the node goes, so a late
// callback finds valid state.
EuConDevice::~EuConDevice()
{
    d->node.reset(); // the processors call this device until they are gone
}

void EuConDevice::initializeLabelMap()
{
    // The handler instance is obtained before the table's pointers are followed to the action ids.
    PLXActionEventHandler::Instance();
    std::lock_guard<std::mutex> lock(d->mutex);
    // emplace leaves an existing key alone, which is what makes the first label win and a repeated
    // call harmless.
    for (LabelRow const& row : labelTable)
        d->labelMap.emplace(*row.action, row.label);
}

// Reads everything from the store first and only then swaps it in under the lock, so input sees
// either the old tables or the new ones. If page 3 was current and two pages remain, page 1
// becomes current.
void EuConDevice::updateMapping()
{
    EuSettings settings;
    {
        // The inner scope destroys the store as soon as the settings are read, before the mutex is
        // taken.
        TovaSettings store(nullptr);
        settings.loadSettings(store);
    }
    std::lock_guard<std::mutex> lock(d->mutex);
    // Changes under the same lock as the lists below; a new count beside old lists would make
    // action() reject them.
    d->pageCount = (unsigned int)settings.numberOfConfiguredPages();
    d->knobs = settings.knobs;
    d->knobKeys = settings.knobKeys;
    d->ballX = settings.ballX;
    d->ballY = settings.ballY;
    d->wheels = settings.wheels;
    d->buttons = settings.buttons;
    d->sensitivities = settings.sensitivities;
    // Fewer pages than before: stay on the last one.
    if (d->currentPage >= d->pageCount)
        d->currentPage = d->pageCount ? d->pageCount - 1 : 0;
    // Still under the lock, so the names shown belong to the tables just stored.
    d->refreshDisplay();
}

// An unassigned knob yields 0 and is ignored. The lock stays held through the dispatch, so page
// and sensitivity come from one mapping.
void EuConDevice::updateAnalogKnob(int knob, double delta)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (int const action = d->action(d->knobs, knob, "Device Configuration Error."))
        PLXActionEventHandler::Instance().dispatchAnalogEvent(action, d->scaled(action, delta));
}

// Forwards both press and release, as true and false; a key press has no amount, so no sensitivity
// applies.
void EuConDevice::updateKnobKey(int knob, KeyState state)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (int const action = d->action(d->knobKeys, knob, "Device Configuration Error"))
        PLXActionEventHandler::Instance().dispatchButtonEvent(action, state == KeyDown);
}

// The two axes of a ball are looked up separately, so X and Y may drive unrelated actions, each
// with its own sensitivity.
void EuConDevice::updateBallX(int unit, double delta)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (int const action = d->action(d->ballX, unit, "Device Configuration Error"))
        PLXActionEventHandler::Instance().dispatchAnalogEvent(action, d->scaled(action, delta));
}

void EuConDevice::updateBallY(int unit, double delta)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (int const action = d->action(d->ballY, unit, "Device Configuration Error"))
        PLXActionEventHandler::Instance().dispatchAnalogEvent(action, d->scaled(action, delta));
}

// A ring is keyed by the same unit number as its ball but has its own page list.
void EuConDevice::updateWheel(int unit, double delta)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (int const action = d->action(d->wheels, unit, "Device Configuration Error"))
        PLXActionEventHandler::Instance().dispatchAnalogEvent(action, d->scaled(action, delta));
}

// Handles a switch of the surface, given its ZarnColorControlId value. Page actions are consumed
// here; any other action goes to the handler with its press or release.
void EuConDevice::updateKey(int control, KeyState state)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    int const action = d->action(d->buttons, control, "Device Configuration Error");
    if (!action)
        return;
    bool const previous = action == H::PLXActionEvent_Input_PreviousPage;
    if (previous || action == H::PLXActionEvent_Input_NextPage) {
        // Only the press turns the page; acting on the release too would move two pages per push.
        // At the first or last page nothing changes and the refresh is skipped.
        if (state == KeyDown && d->stepPage(!previous))
            d->refreshDisplay();
        // Also reached on the release, so the handler gets neither half of a page key.
        return;
    }
    PLXActionEventHandler::Instance().dispatchButtonEvent(action, state == KeyDown);
}

// Does the same step as the page key but refreshes even when page 0 is already showing.
void EuConDevice::previousPage()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->stepPage(false);
    d->refreshDisplay();
}

void EuConDevice::nextPage()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->stepPage(true);
    d->refreshDisplay();
}

// Rewrites the names without changing the page or reading the settings again.
void EuConDevice::updateDisplay()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->refreshDisplay();
}

// Takes the lock because the page may change on another thread. A result of 0 can also mean that
// no pages exist; pageCount tells the two apart.
unsigned int EuConDevice::currentPage() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->currentPage;
}

unsigned int EuConDevice::pageCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->pageCount;
}

// The device keeps ownership, so the pointer is valid only as long as the device lives.
EuphonixNode* EuConDevice::node() const
{
    return d->node.get();
}

} // namespace ZarnUiDevice
