/*
 * Connects a panel's keys and encoders to application actions, page by page, and shows the current
 * page's labels on its displays. The constructor opens the writer and, only if that is ready,
 * builds the label table, then the controls, then the mapping, whose display and sensitivity
 * updates use the first two. Input arrives as a control number; the control's name selects an
 * action on the current page, which either turns the page or goes to the event handler. Labels and
 * sensitivities both depend on the page, so a page change refreshes both.
 */
#include "surfaces/tangent_panel/TangentDevice.h"

#include "core/TovaSettings.h"
#include "prefs/TangentSettings.h"
#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/TangentControlNames.h"
#include "surfaces/tangent_panel/TangentCommand.h"
#include "surfaces/tangent_panel/TangentOSDevice.h"

#include <algorithm>
#include <map>
#include <vector>

namespace ZarnUiDevice {

namespace {

using H = PLXActionEventHandler;

// As wide as a real label, so an unassigned control leaves its neighbours in their columns.
std::string const blankLabel(10, ' ');

// The action is the event name without its "PLXActionEvent_" prefix, which initializeLabelMap puts
// back for the lookup.
struct Label
{
    char const* action;
    char const* text;
};

// Ten characters each: three labels and two spaces make one 32-character display line.
Label const labels[] = {
    {"LGG_LiftXChanged", "   LIFT   "}, {"LGG_LiftYChanged", "   LIFT   "},
    {"LGG_GammaXChanged", "  GAMMA   "}, {"LGG_GammaYChanged", "  GAMMA   "},
    {"LGG_GainXChanged", "   GAIN   "}, {"LGG_GainYChanged", "   GAIN   "},
    {"Color_Kelvin", "  KELVIN  "}, {"Color_Tint", "   TINT   "}, {"Color_ISO", "    ISO   "},
    {"Color_Quarn", "   Quarn  "}, {"Color_Shadow", "  SHADOW  "}, {"Color_HLQ", "    HLQ   "},
    {"Color_Saturation", "SATURATION"}, {"Color_Contrast", " CONTRAST "}, {"Color_Brightness", "BRIGHTNESS"},
    {"Color_Exposure", " EXPOSURE "}, {"Color_Exposure_Adjust", "EXP ADJUST"}, {"Color_Red", "    RED   "},
    {"Color_Green", "   GREEN  "}, {"Color_Blue", "   BLUE   "}, {"Color_Sharpness", " SHARPNESS"},
    {"Color_Denoise", "  DENOISE "}, {"Color_Detail", "  DETAIL  "},
    {"Curve_Highlights_X", "HIGHLIGHTS"}, {"Curve_Highlights_Y", "HIGHLIGHTS"},
    {"Curve_Lights_X", "  LIGHTS  "}, {"Curve_Lights_Y", "  LIGHTS  "},
    {"Curve_Midtones_X", " MIDTONES "}, {"Curve_Midtones_Y", " MIDTONES "},
    {"Curve_Darks_X", "   DARKS  "}, {"Curve_Darks_Y", "   DARKS  "},
    {"Curve_Shadows_X", "  SHADOWS "}, {"Curve_Shadows_Y", "  SHADOWS "},
    {"Curve_Preset1_Load", "L PRESET 1"}, {"Curve_Preset2_Load", "L PRESET 2"},
    {"Curve_Preset3_Load", "L PRESET 3"}, {"Curve_Preset4_Load", "L PRESET 4"},
    {"Curve_Preset5_Load", "L PRESET 5"}, {"Curve_Preset6_Load", "L PRESET 6"},
    {"Curve_Preset7_Load", "L PRESET 7"},
    {"Curve_Preset1_Save", "S PRESET 1"}, {"Curve_Preset2_Save", "S PRESET 2"},
    {"Curve_Preset3_Save", "S PRESET 3"}, {"Curve_Preset4_Save", "S PRESET 4"},
    {"Curve_Preset5_Save", "S PRESET 5"}, {"Curve_Preset6_Save", "S PRESET 6"},
    {"Curve_Preset7_Save", "S PRESET 7"},
    {"Player_In", "    IN    "}, {"Player_Out", "    OUT   "}, {"Player_Play", "   PLAY   "},
    {"Player_PlayRev", " PLAY REV "}, {"Player_SkipForward", "  SKIP F  "}, {"Player_SkipBackwards", "  SKIP B  "},
    {"Player_Stop", "   STOP   "}, {"Player_Snapshot", " SNAPSHOT "}, {"Player_Loop", "   LOOP   "},
    {"Player_Mark", "   MARK   "}, {"Grade0_Copy", "COPY GRADE"}, {"Grade0_Paste", " PST GRADE"},
    {"LGG_LiftBias_Reset", " LIFT BIAS"}, {"LGG_LiftResetDefault", " LIFT DEF "},
    {"LGG_LiftResetMeta", " LIFT META"}, {"LGG_GammaBias_Reset", "GAMMA BIAS"},
    {"LGG_GammaResetDefault", "GAMMA DEF "}, {"LGG_GammaResetMeta", "GAMMA META"},
    {"LGG_GainBias_Reset", " GAIN BIAS"}, {"LGG_GainResetDefault", " GAIN DEF "},
    {"LGG_GainResetMeta", " GAIN META"}, {"Input_NextPage", " NEXT PAGE"}, {"Input_PreviousPage", " PREV PAGE"},
    {"CDL_PowerBias_Reset", "POWER BIAS"}, {"CDL_PowerResetDefault", "POWER DEF "},
    {"CDL_PowerResetMeta", "POWER META"}, {"CDL_SlopeBias_Reset", "SLOPE BIAS"},
    {"CDL_SlopeResetDefault", "SLOPE DEF "}, {"CDL_SlopeResetMeta", "SLOPE META"},
    {"CDL_OffsetBias_Reset", "OFSET BIAS"}, {"CDL_OffsetResetDefault", "OFFSET DEF"},
    {"CDL_OffsetResetMeta", "OFSET META"},
    {"CDL_PowerXChanged", "  POWER   "}, {"CDL_PowerYChanged", "  POWER   "}, {"CDL_PowerBiasChanged", "POWER BIAS"},
    {"CDL_SlopeXChanged", "  SLOPE   "}, {"CDL_SlopeYChanged", "  SLOPE   "}, {"CDL_SlopeBiasChanged", "SLOPE BIAS"},
    {"CDL_OffsetXChanged", "  OFFSET  "}, {"CDL_OffsetYChanged", "  OFFSET  "},
    {"CDL_OffsetBiasChanged", "OFSET BIAS"},
};

} // namespace

// A control is one shared object filed in several maps, so a sensitivity set through analogsByName
// is seen by updateAnalog through analogsByNumber.
struct TangentDevice::PrivateImpl
{
    // Counted from 0, though the display shows it plus one. It stays 0 when no pages are
    // configured.
    int currentPage = 0;
    // Limits paging, while current() checks against the size of pages itself, so a mismatch
    // between the two cannot index past the list.
    int pageCount = 0;
    std::shared_ptr<OSDevice> deviceWriter;
    std::map<int, std::shared_ptr<InputKey>> keysByNumber;
    std::map<int, std::shared_ptr<InputAnalog>> analogsByNumber;
    std::map<std::string, std::shared_ptr<InputAnalog>> analogsByName;
    std::map<int, std::shared_ptr<InputComponent>> componentsById;
    // Keyed by action id and not by control, so a label follows its action to whichever control it
    // is assigned.
    std::map<int, std::string> labelMap;
    QList<TangentSettings::PageMap> pages;
    // Keyed by the full event name of the action, not by the control's name.
    QMap<QByteArray, int> sensitivities;

    // Null when there is no page to read.
    TangentSettings::PageMap const* current() const
    {
        return currentPage >= 0 && currentPage < pages.size() ? &pages.at(currentPage) : nullptr;
    }
    // Returns 0 both when there is no page and when the page does not list the control; updateKey
    // and updateAnalog take 0 as nothing to do.
    int actionFor(std::string const& control) const
    {
        TangentSettings::PageMap const* const page = current();
        return page ? page->value(QByteArray::fromStdString(control), 0) : 0;
    }
};

// If the writer is not ready, the control maps stay empty, so updateKey and updateAnalog return at
// their lookup and getKeys and getAnalogs give empty lists.
TangentDevice::TangentDevice(int deviceId, WriterFactory const& writerFactory)
    : UserInterfaceDevice(deviceId), d(std::make_unique<PrivateImpl>())
{
    d->deviceWriter = writerFactory ? writerFactory(this) : deviceWriterFactory(this);
    d->deviceWriter->initialize();
    if (d->deviceWriter->deviceReady()) {
        initializeLabelMap();
        initializeControls();
        updateMapping();
    }
}

TangentDevice::~TangentDevice() = default;

int TangentDevice::currentPage() const
{
    return d->currentPage;
}

int TangentDevice::pageCount() const
{
    return d->pageCount;
}

void TangentDevice::initializeLabelMap()
{
    H::Instance();
    for (Label const& label : labels) {
        int const id = H::GetActionEventIDFromName(QStringLiteral("PLXActionEvent_") + QLatin1String(label.action));
        // If two names resolve to the same id, the later table entry wins.
        d->labelMap[id] = label.text;
    }
}

// A key's number doubles as its component id, while encoders count from 0 and get ids from
// FirstAnalogComponentId up. The two id ranges must not overlap, or an encoder would replace a key
// in componentsById.
void TangentDevice::initializeControls()
{
    for (int key = 0; key < Tangent::KeyCount; ++key)
        addKey(Tangent::keyNames[std::size_t(key)], key, key);
    for (int encoder = 0; encoder < Tangent::AnalogCount; ++encoder)
        addAnalog(Tangent::analogNames[std::size_t(encoder)], encoder, Tangent::FirstAnalogComponentId + encoder);
}

void TangentDevice::addKey(std::string const& name, int key, int component)
{
    auto const control = std::make_shared<InputKey>(name, key, this);
    d->keysByNumber[key] = control;
    d->componentsById[component] = control;
}

void TangentDevice::addAnalog(std::string const& name, int encoder, int component)
{
    auto const control = std::make_shared<InputAnalog>(name, encoder, this);
    d->analogsByNumber[encoder] = control;
    // Only encoders are filed by name; updateSensitivity relies on this to tell them from the keys
    // on a page.
    d->analogsByName[name] = control;
    d->componentsById[component] = control;
}

// Rereads all settings and brings the page index back into range before anything is drawn. With
// index 4 and three pages left, min(4, 2) selects index 2; with no pages, min(0, -1) is -1 and max
// raises it to 0.
void TangentDevice::updateMapping()
{
    TangentSettings settings;
    {
        // The inner scope ends the store's life before the panel is updated; the loaded values
        // live on in settings.
        TovaSettings store;
        settings.loadSettings(store);
    }
    d->pageCount = int(settings.numberOfConfiguredPages());
    d->pages = settings.getConfiguration();
    d->sensitivities = settings.sensitivityMap();
    // Pages deleted while the panel showed a later one: show the last that is left.
    d->currentPage = std::max(0, std::min(d->currentPage, d->pageCount - 1));
    updateDisplay();
    updateSensitivity();
}

// Works from the pages already in memory; updateMapping is what reads the settings again.
void TangentDevice::pageChanged()
{
    updateDisplay();
    updateSensitivity();
}

void TangentDevice::previousPage()
{
    if (d->currentPage > 0) {
        --d->currentPage;
        pageChanged();
    }
}

void TangentDevice::nextPage()
{
    // Paging does not wrap: with three pages, index 2 gives 3 < 3, and the panel is not redrawn.
    if (d->currentPage + 1 < d->pageCount) {
        ++d->currentPage;
        pageChanged();
    }
}

void TangentDevice::updateKey(int key, KeyState state)
{
    auto const found = d->keysByNumber.find(key);
    if (found == d->keysByNumber.end())
        return;
    int const action = d->actionFor(found->second->getName());
    if (action == 0)
        return;
    bool const pressed = state == KeyDown;
    // Page turns are handled inside the device and act on the press alone, since acting on the
    // release as well could turn a second page. Other actions get both press and release.
    if (action == H::PLXActionEvent_Input_PreviousPage) {
        if (pressed)
            previousPage();
    } else if (action == H::PLXActionEvent_Input_NextPage) {
        if (pressed)
            nextPage();
    } else {
        H::Instance().dispatchButtonEvent(action, pressed);
    }
}

void TangentDevice::updateAnalog(int encoder, double delta)
{
    auto const found = d->analogsByNumber.find(encoder);
    if (found == d->analogsByNumber.end())
        return;
    int const action = d->actionFor(found->second->getName());
    if (action == 0)
        return;
    // Sensitivity is a divisor, so a larger value makes the encoder slower: a delta of 6 at
    // sensitivity 3 sends 2. The lower bound of 1 prevents division by zero and passes the delta
    // unchanged when the sensitivity is 0.
    H::Instance().dispatchAnalogEvent(action, delta / std::max(1.0, found->second->sensitivity));
}

// Must run after each page change, because the same encoder may drive another action there.
// Encoders the page does not list keep their old value, which has no effect as actionFor gives 0
// for them.
void TangentDevice::updateSensitivity()
{
    TangentSettings::PageMap const* const page = d->current();
    if (!page)
        return;
    for (auto it = page->cbegin(); it != page->cend(); ++it) {
        auto const analog = d->analogsByName.find(it.key().toStdString());
        if (analog == d->analogsByName.end())
            continue;
        // The page stores action ids but the sensitivities are stored by event name, hence the
        // conversion. An action with no entry gets 0.
        QByteArray const name = H::GetActionEventNameFromID(QEvent::Type(it.value())).toUtf8();
        analog->second->setSensitivity(double(d->sensitivities.value(name, 0)));
    }
}

// Gives the blank label in three cases: no current page, a control the page does not list, and an
// action without an entry in the label table.
std::string TangentDevice::labelForControl(std::string const& name) const
{
    TangentSettings::PageMap const* const page = d->current();
    QByteArray const key = QByteArray::fromStdString(name);
    if (!page || !page->contains(key))
        return blankLabel;
    auto const label = d->labelMap.find(page->value(key));
    return label == d->labelMap.end() ? blankLabel : label->second;
}

void TangentDevice::setDisplay(int display, int line, std::string const& text)
{
    // The command and its report buffer end with this call, so a writer that sends later has to
    // copy the bytes during write().
    TangentCommand command(0, uint8_t(display), uint8_t(line), 0, text);
    d->deviceWriter->write(command);
}

void TangentDevice::setDisplay(int display, int line, std::string const& a, std::string const& b,
                               std::string const& c)
{
    // Three ten-character labels start at columns 0, 11 and 22 and fill 32 characters, within the
    // 35 a TangentCommand accepts.
    setDisplay(display, line, a + " " + b + " " + c);
}

// Rewrites all five lines of the three displays, so nothing from the previous page remains.
void TangentDevice::updateDisplay()
{
    // Builds control names such as "Display1_Encoder_B". They must match the names used as keys in
    // the page maps, or the label comes out blank.
    auto const name = [](char const* prefix, int unit, char const* suffix) {
        return prefix + std::to_string(unit) + suffix;
    };
    for (int line = 0; line < 5; ++line) {
        for (int display = 0; display < 3; ++display) {
            switch (line) {
            case 0:
                setDisplay(display, line, labelForControl(name("Display", display, "_Encoder_A")),
                           labelForControl(name("Display", display, "_Encoder_B")),
                           labelForControl(name("Display", display, "_Encoder_C")));
                break;
            case 2: {
                // Eleven spaces put the ball's label in the middle column, under the second
                // encoder label. Only the X axis is looked up, so an action assigned to Y alone
                // does not show.
                std::string text = std::string(11, ' ') + labelForControl(name("Ball", display, "_X"));
                if (display == 2)
                    text += "      P." + std::to_string(d->currentPage + 1);
                setDisplay(display, line, text);
                break;
            }
            case 4:
                setDisplay(display, line, labelForControl(name("Display", display, "_A")),
                           labelForControl(name("Display", display, "_B")),
                           labelForControl(name("Display", display, "_C")));
                break;
            default: setDisplay(display, line, std::string());
            }
        }
    }
}

// Searches by ascending id, so the lowest id wins if a name occurs twice; -1 means no such
// control.
int TangentDevice::getDeviceComponentId(std::string const& name)
{
    for (auto const& [id, component] : d->componentsById) {
        if (component->getName() == name)
            return id;
    }
    return -1;
}

std::string TangentDevice::getInputName(int component)
{
    auto const found = d->componentsById.find(component);
    return found == d->componentsById.end() ? std::string() : found->second->getName();
}

// The map's order makes the list ascend by key number. The pointers are shared with the device,
// not copies of the controls.
std::vector<std::shared_ptr<InputKey>> TangentDevice::getKeys() const
{
    std::vector<std::shared_ptr<InputKey>> keys;
    for (auto const& entry : d->keysByNumber)
        keys.push_back(entry.second);
    return keys;
}

std::vector<std::shared_ptr<InputAnalog>> TangentDevice::getAnalogs() const
{
    std::vector<std::shared_ptr<InputAnalog>> analogs;
    for (auto const& entry : d->analogsByNumber)
        analogs.push_back(entry.second);
    return analogs;
}

} // namespace ZarnUiDevice
