/*
 * Keeps the control surface's page assignments and sensitivities, and reads and writes them in the
 * settings store. For each group of controls there is a list with one map per page, from control
 * number to action id. One table, controlGroups, drives loading, saving and the adding of factory
 * pages, so the three agree on key names and control ranges. Factory assignments come from tables
 * of action names, turned into ids when asked for, and stand in for whatever the store does not
 * hold. Sensitivities are kept by action id, apart from the pages.
 */
#include "prefs/EuSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"
#include "surfaces/PLXActionEventHandler.h"

#include <QSettings>
#include <QStringList>

namespace {
// A damaged page count must not make loading build pages without end.
constexpr int MaxStoredEuPages = 64;
} // namespace

namespace ZarnUiDevice {

namespace {

// Ties a group's key in the store to the member list that holds its pages, its control numbers and
// the method that gives its factory action. The member pointers let one loop serve all the groups,
// so a new group needs a row in controlGroups and no new loop.
struct ControlGroup
{
    QString const& name;
    QList<EuSettings::ControlMap> EuSettings::*pages;
    // Both ends are included, and the numbers double as keys in the store. Buttons begin at 5, the
    // other groups at 0.
    int first;
    int last;
    // Called with the page first, then the control number as stored, without first taken off.
    int (EuSettings::*factory)(int, int) const;
};

// In the order they are read and written.
ControlGroup const controlGroups[] = {
    {ZarnPreferences::ballX, &EuSettings::ballX, 0, 2, &EuSettings::defaultForBallX},
    {ZarnPreferences::ballY, &EuSettings::ballY, 0, 2, &EuSettings::defaultForBallY},
    {ZarnPreferences::wheels, &EuSettings::wheels, 0, 2, &EuSettings::defaultForWheel},
    {ZarnPreferences::knobs, &EuSettings::knobs, 0, 5, &EuSettings::defaultForKnob},
    {ZarnPreferences::knobKeys, &EuSettings::knobKeys, 0, 5, &EuSettings::defaultForKnobKey},
    {ZarnPreferences::buttons, &EuSettings::buttons, 5, 30, &EuSettings::defaultForButton},
};

int id(char const* suffix)
{
    return PLXActionEventHandler::idOfSuffix(suffix);
}

using PageRow = char const* [4];

// Pages 0 to 3; null for no action.
PageRow const ballXDefaults[] = {
    {"LGG_LiftXChanged", "Curve_Shadows_X", "Curve_Lights_X", "CDL_PowerXChanged"},
    {"LGG_GammaXChanged", "Curve_Darks_X", "Curve_Highlights_X", "CDL_SlopeXChanged"},
    {"LGG_GainXChanged", "Curve_Midtones_X", nullptr, "CDL_OffsetXChanged"},
};
// Row for row the same actions as for X, with Y in the name.
PageRow const ballYDefaults[] = {
    {"LGG_LiftYChanged", "Curve_Shadows_Y", "Curve_Lights_Y", "CDL_PowerYChanged"},
    {"LGG_GammaYChanged", "Curve_Darks_Y", "Curve_Highlights_Y", "CDL_SlopeYChanged"},
    {"LGG_GainYChanged", "Curve_Midtones_Y", nullptr, "CDL_OffsetYChanged"},
};
// Pages 1 and 2, the curve and colour pages, give the wheels no action.
PageRow const wheelDefaults[] = {
    {"LGG_LiftBiasChanged", nullptr, nullptr, "CDL_PowerBiasChanged"},
    {"LGG_GammaBiasChanged", nullptr, nullptr, "CDL_SlopeBiasChanged"},
    {"LGG_GainBiasChanged", nullptr, nullptr, "CDL_OffsetBiasChanged"},
};
// One row for each knob from 0 to 5. The knob keys derive their actions from these names too, so a
// change here changes both.
PageRow const knobDefaults[] = {
    {"Color_Quarn", "Color_Red", "Color_Kelvin", "Color_Exposure_Adjust"},
    {"Color_Shadow", "Color_Green", "Color_Sharpness", nullptr},
    {"Color_Saturation", "Color_Blue", "Color_Denoise", nullptr},
    {"Color_Contrast", "Color_HLQ", "Color_Detail", nullptr},
    {"Color_Brightness", "Color_ISO", nullptr, nullptr},
    {"Color_Exposure", "Color_Tint", nullptr, nullptr},
};
// Switches R1 to R6.
PageRow const switchDefaults[] = {
    {"LGG_LiftBias_Reset", "Curve_Shadows_ResetMeta", "Curve_Lights_ResetMeta", "CDL_PowerBias_Reset"},
    {"LGG_LiftResetDefault", "Curve_Shadows_ResetDefault", "Curve_Lights_ResetDefault", "CDL_PowerResetDefault"},
    {"LGG_GammaBias_Reset", "Curve_Darks_ResetMeta", "Curve_Highlights_ResetMeta", "CDL_SlopeBias_Reset"},
    {"LGG_GammaResetDefault", "Curve_Darks_ResetDefault", "Curve_Highlights_ResetDefault", "CDL_SlopeResetDefault"},
    {"LGG_GainBias_Reset", "Curve_Midtones_ResetMeta", nullptr, "CDL_OffsetBias_Reset"},
    {"LGG_GainResetDefault", "Curve_Midtones_ResetDefault", nullptr, "CDL_OffsetResetDefault"},
};
// Switches 14 to 30, the same on every page.
char const* const pageIndependentSwitches[] = {
    "Input_PreviousPage", "Input_NextPage", nullptr, nullptr, "Player_SkipBackwards", "Player_SkipForward",
    "Player_PlayRev", "Player_Stop", "Player_Play", "Grade0_Copy", "Grade0_Paste", "Grade1_Copy",
    "Grade1_Paste", "Grade2_Copy", "Grade2_Paste", "Grade3_Copy", "Grade3_Paste",
};

// Takes the row count from the table itself, so a lookup outside the rows or beyond page 3 gives 0
// instead of reading past the end. Tables are laid out by control first: page 3 of row 0 in the
// wheel table is CDL_PowerBiasChanged.
template <std::size_t Rows>
int fromTable(PageRow const (&table)[Rows], int page, int row)
{
    if (page < 0 || page > 3 || row < 0 || row >= int(Rows))
        return 0;
    return id(table[row][page]);
}

// An action's name and the sensitivity it gets when the store has none.
struct Sensitivity
{
    char const* action;
    int value;
};

// Read in this order; only these actions are loaded.
Sensitivity const defaultSensitivities[] = {
    {"LGG_LiftRedChanged", 1000}, {"LGG_LiftGreenChanged", 1000}, {"LGG_LiftBlueChanged", 1000},
    {"LGG_LiftXChanged", 10000}, {"LGG_LiftYChanged", 10000},
    {"LGG_GammaRedChanged", 1000}, {"LGG_GammaGreenChanged", 1000}, {"LGG_GammaBlueChanged", 1000},
    {"LGG_GammaXChanged", 10000}, {"LGG_GammaYChanged", 10000},
    {"LGG_GainRedChanged", 1000}, {"LGG_GainGreenChanged", 1000}, {"LGG_GainBlueChanged", 1000},
    {"LGG_GainXChanged", 10000}, {"LGG_GainYChanged", 10000},
    {"LGG_LiftBiasChanged", 1000}, {"LGG_GammaBiasChanged", 1000}, {"LGG_GainBiasChanged", 1000},
    {"CDL_PowerRedChanged", 1000}, {"CDL_PowerGreenChanged", 1000}, {"CDL_PowerBlueChanged", 1000},
    {"CDL_PowerXChanged", 10000}, {"CDL_PowerYChanged", 10000},
    {"CDL_SlopeRedChanged", 1000}, {"CDL_SlopeGreenChanged", 1000}, {"CDL_SlopeBlueChanged", 1000},
    {"CDL_SlopeXChanged", 10000}, {"CDL_SlopeYChanged", 10000},
    {"CDL_OffsetRedChanged", 1000}, {"CDL_OffsetGreenChanged", 1000}, {"CDL_OffsetBlueChanged", 1000},
    {"CDL_OffsetXChanged", 10000}, {"CDL_OffsetYChanged", 10000},
    {"CDL_PowerBiasChanged", 1000}, {"CDL_SlopeBiasChanged", 1000}, {"CDL_OffsetBiasChanged", 1000},
    {"Color_Kelvin", 1}, {"Color_Tint", 100}, {"Color_ISO", 1}, {"Color_Quarn", 1000}, {"Color_Shadow", 100},
    {"Color_HLQ", 1000},
    {"Color_Saturation", 100}, {"Color_Contrast", 100}, {"Color_Brightness", 100}, {"Color_Exposure", 100},
    {"Color_Exposure_Adjust", 100}, {"Color_Red", 100}, {"Color_Green", 100}, {"Color_Blue", 100},
    {"Color_Sharpness", 1}, {"Color_Denoise", 1}, {"Color_Detail", 1},
    {"Curve_Highlights_X", 10}, {"Curve_Highlights_Y", 10}, {"Curve_Lights_X", 10}, {"Curve_Lights_Y", 10},
    {"Curve_Midtones_X", 10}, {"Curve_Midtones_Y", 10}, {"Curve_Darks_X", 10}, {"Curve_Darks_Y", 10},
    {"Curve_Shadows_X", 10}, {"Curve_Shadows_Y", 10},
};

// Opens three nested groups; each call needs one leaveSurfaceGroup, or later keys land under the
// wrong path.
void enterSurfaceGroup(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::externalUiGroup);
    settings.beginGroup(ZarnPreferences::euphonixGroup);
    settings.beginGroup(ZarnPreferences::mcColorGroup);
}

void leaveSurfaceGroup(QSettings& settings)
{
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
}

} // namespace

EuSettings::EuSettings() = default;

EuSettings::~EuSettings() = default;

void EuSettings::loadSettings(QSettings const& constSettings)
{
    // Groups are entered and left again, so the store ends as it was given.
    QSettings& settings = const_cast<QSettings&>(constSettings);
    // Emptied first, since pages are appended below and a second load would otherwise add to the
    // first.
    for (ControlGroup const& group : controlGroups)
        (this->*group.pages).clear();
    sensitivities.clear();
    enterSurfaceGroup(settings);
    PreferenceReader const reader(settings);
    // A count of 0 or below reads no page.
    int const pages = reader.readInt(ZarnPreferences::pageCount, 4, std::numeric_limits<int>::min(), MaxStoredEuPages);
    for (int page = 0; page < pages; ++page) {
        // Page numbers in the store count from 0.
        settings.beginGroup(ZarnPreferences::pageNumWithPlaceholder.arg(page));
        for (ControlGroup const& group : controlGroups) {
            settings.beginGroup(group.name);
            ControlMap map;
            // Reads just the control numbers of the group's range; other keys in the store are
            // ignored. An absent one gets the factory action for this page, so a stored page 4 or
            // above falls back to 0 except for switches 14 to 30.
            for (int control = group.first; control <= group.last; ++control)
                map.insert(control, reader.readInt(QString::number(control), (this->*group.factory)(page, control)));
            (this->*group.pages).append(map);
            settings.endGroup();
        }
        settings.endGroup();
    }
    // Sensitivities lie beside the pages, not inside one, so they hold for an action whichever
    // page it is on.
    settings.beginGroup(ZarnPreferences::sensitivity);
    for (Sensitivity const& row : defaultSensitivities)
        addSensitivity(settings, id(row.action), row.value);
    settings.endGroup();
    leaveSurfaceGroup(settings);
}

int EuSettings::defaultForBallX(int page, int unit) const
{
    return fromTable(ballXDefaults, page, unit);
}

int EuSettings::defaultForBallY(int page, int unit) const
{
    return fromTable(ballYDefaults, page, unit);
}

int EuSettings::defaultForWheel(int page, int unit) const
{
    return fromTable(wheelDefaults, page, unit);
}

int EuSettings::defaultForKnob(int page, int knob) const
{
    return fromTable(knobDefaults, page, knob);
}

// The key under a knob resets what the knob changes, by adding _Reset to its action's name: knob 0
// on page 0 has Color_Quarn, so its key gets Color_Quarn_Reset. A knob without an action is caught
// first, since the suffix alone would be looked up otherwise.
int EuSettings::defaultForKnobKey(int page, int knob) const
{
    if (page < 0 || page > 3 || knob < 0 || knob > 5 || !knobDefaults[knob][page])
        return 0;
    return id((QByteArray(knobDefaults[knob][page]) + "_Reset").constData());
}

int EuSettings::defaultForButton(int page, int control) const
{
    // Controls 5 to 10 are rows 0 to 5, so control 7 on page 0 is LGG_GammaBias_Reset.
    if (control >= 5 && control <= 10)
        return fromTable(switchDefaults, page, control - 5);
    // Control 14 is entry 0 and control 30 is entry 16, Grade3_Paste. The page is not looked at,
    // so pages beyond 3 get these actions too.
    if (control >= 14 && control <= 30)
        return id(pageIndependentSwitches[control - 14]);
    // Controls 11 to 13 have no factory action.
    return 0;
}

// Adds one page at the end of every group's list, in memory only. The argument picks which factory
// page to copy, not where it goes: with four pages present, passing 0 makes a fifth one that
// starts out like the first.
void EuSettings::appendFactoryPage(int page)
{
    for (ControlGroup const& group : controlGroups) {
        ControlMap map;
        for (int control = group.first; control <= group.last; ++control)
            map.insert(control, (this->*group.factory)(page, control));
        (this->*group.pages).append(map);
    }
}

// Reads one action's sensitivity under its id as the key, so the caller must have the sensitivity
// group open. An action already in the map keeps its value and the store is not read again.
void EuSettings::addSensitivity(QSettings& settings, int action, int defaultValue)
{
    if (!sensitivities.contains(action))
        sensitivities.insert(action, PreferenceReader(settings).readInt(QString::number(action), defaultValue));
}

void EuSettings::saveSettings(QSettings& settings)
{
    enterSurfaceGroup(settings);
    // The button list stands for the page count of all groups; pages another list has beyond it
    // are not written.
    settings.setValue(ZarnPreferences::pageCount, buttons.size());
    for (int page = 0; page < buttons.size(); ++page) {
        settings.beginGroup(ZarnPreferences::pageNumWithPlaceholder.arg(page));
        for (ControlGroup const& group : controlGroups) {
            QList<ControlMap> const& pages = this->*group.pages;
            // A group with fewer pages is left out for this page, and loading then fills it with
            // factory actions.
            if (page >= pages.size())
                continue;
            settings.beginGroup(group.name);
            ControlMap const& map = pages.at(page);
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                settings.setValue(QString::number(it.key()), it.value());
            settings.endGroup();
        }
        settings.endGroup();
    }
    settings.beginGroup(ZarnPreferences::sensitivity);
    // Writes whatever the map holds, while loading asks only for the actions in
    // defaultSensitivities.
    for (auto it = sensitivities.cbegin(); it != sensitivities.cend(); ++it)
        settings.setValue(QString::number(it.key()), it.value());
    settings.endGroup();
    leaveSurfaceGroup(settings);
}

} // namespace ZarnUiDevice
