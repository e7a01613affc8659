/*
 * Keeps the control layout of a Tangent panel as pages, each a map from control name to action id,
 * together with one sensitivity number per action. Loading builds each page from the factory
 * tables and lays the stored values over it, so the tables supply whatever the store lacks. Saving
 * writes pages and sensitivities back in full under the same groups. The tables name actions by
 * suffix, which is turned into an id when a page is built; 0 stands for no action.
 */
#include "prefs/TangentSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"
#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/TangentControlNames.h"

#include <QSettings>

namespace {
// A damaged page count must not make loading build pages without end.
constexpr int MaxStoredTangentPages = 64;
} // namespace

namespace ZarnUiDevice {

TangentSettings::TangentSettings() = default;

// A page past the end gives an empty map. The comparison comes before the cast to int, so a huge
// page number cannot turn into a valid index.
TangentSettings::PageMap TangentSettings::configurationForPage(unsigned long page) const
{
    return page < (unsigned long)m_pages.size() ? m_pages.at(int(page)) : PageMap();
}

// A number at or past the end adds one page at the next free index: with 4 pages, both 4 and 9
// create page 4. New pages therefore have to be set in ascending order to land on their own
// numbers.
void TangentSettings::setConfigurationForPage(unsigned long page, PageMap const& map)
{
    if (page < (unsigned long)m_pages.size())
        m_pages[int(page)] = map;
    else
        m_pages.append(map);
}

namespace {

using H = PLXActionEventHandler;

// For suffixes that are known to be there; table entries that may be null go through idOrNone().
int id(char const* suffix)
{
    return H::idOfSuffix(suffix);
}

struct Sensitivity
{
    char const* action;
    // Used when the store has no number for the action.
    int value;
};

// Read back in this order; only these actions are loaded.
Sensitivity const defaultSensitivities[] = {
    {"LGG_LiftRedChanged", 1000}, {"LGG_LiftGreenChanged", 1000}, {"LGG_LiftBlueChanged", 1000},
    {"LGG_LiftXChanged", 10000}, {"LGG_LiftYChanged", 10000},
    {"LGG_GammaRedChanged", 1000}, {"LGG_GammaGreenChanged", 1000}, {"LGG_GammaBlueChanged", 1000},
    {"LGG_GammaXChanged", 10000}, {"LGG_GammaYChanged", 10000},
    {"LGG_GainRedChanged", 1000}, {"LGG_GainGreenChanged", 1000}, {"LGG_GainBlueChanged", 1000},
    {"LGG_GainXChanged", 10000}, {"LGG_GainYChanged", 10000},
    {"LGG_LiftBiasChanged", 1000}, {"LGG_GammaBiasChanged", 1000}, {"LGG_GainBiasChanged", 1000},
    {"Color_Kelvin", 1},
    {"Color_Tint", 100}, {"Color_ISO", 100}, {"Color_Quarn", 100}, {"Color_Shadow", 100},
    {"Color_HLQ", 1000},
    {"Color_Saturation", 100}, {"Color_Contrast", 100}, {"Color_Brightness", 100}, {"Color_Exposure", 100},
    {"Color_Exposure_Adjust", 100}, {"Color_Red", 100}, {"Color_Green", 100}, {"Color_Blue", 100},
    {"Color_Sharpness", 1}, {"Color_Denoise", 1}, {"Color_Detail", 1},
    {"Curve_Highlights_X", 10}, {"Curve_Highlights_Y", 10}, {"Curve_Lights_X", 10}, {"Curve_Lights_Y", 10},
    {"Curve_Midtones_X", 10}, {"Curve_Midtones_Y", 10}, {"Curve_Darks_X", 10}, {"Curve_Darks_Y", 10},
    {"Curve_Shadows_X", 10}, {"Curve_Shadows_Y", 10},
    {"Player_Jog", 1},
    {"CDL_PowerRedChanged", 1000}, {"CDL_PowerGreenChanged", 1000}, {"CDL_PowerBlueChanged", 1000},
    {"CDL_PowerXChanged", 10000}, {"CDL_PowerYChanged", 10000},
    {"CDL_SlopeRedChanged", 1000}, {"CDL_SlopeGreenChanged", 1000}, {"CDL_SlopeBlueChanged", 1000},
    {"CDL_SlopeXChanged", 10000}, {"CDL_SlopeYChanged", 10000},
    {"CDL_OffsetRedChanged", 1000}, {"CDL_OffsetGreenChanged", 1000}, {"CDL_OffsetBlueChanged", 1000},
    {"CDL_OffsetXChanged", 10000}, {"CDL_OffsetYChanged", 10000},
    {"CDL_PowerBiasChanged", 1000}, {"CDL_SlopeBiasChanged", 1000}, {"CDL_OffsetBiasChanged", 1000},
};

// Controls that do the same on every page.
struct Fixed
{
    char const* control;
    char const* action;
};

// An entry reaches a page only if its control is also in Tangent::keyNames or
// Tangent::analogNames, since factoryPage() asks for those names alone. The same goes for the two
// tables below.
Fixed const fixedControls[] = {
    {"F1", "Curve_Preset1_Load"}, {"F2", "Curve_Preset2_Load"}, {"F3", "Curve_Preset3_Load"},
    {"F4", "Curve_Preset4_Load"}, {"F5", "Curve_Preset5_Load"}, {"F6", "Curve_Preset6_Load"},
    {"F7", "Curve_Preset7_Load"}, {"F8", "Curve_Prev"}, {"F9", "Curve_Next"},
    {"PREV", "Player_SkipBackwards"}, {"NEXT", "Player_SkipForward"}, {"PLAY_REV", "Player_PlayRev"},
    {"PLAY", "Player_Play"}, {"STOP", "Player_Stop"}, {"Playback_Dial", "Player_Jog"},
    {"UP", "Input_NextPage"}, {"DOWN", "Input_PreviousPage"},
};

// Display encoders and their pushes on pages 0, 1 and 3; null is no action.
struct Encoder
{
    char const* control;
    char const* page0;
    char const* page1;
    char const* page3;
};

// On each page a push carries the reset of the action its encoder has, so the two rows of a pair
// should be changed together.
Encoder const encoderControls[] = {
    {"Display0_Encoder_A", "Color_Quarn", "Color_HLQ", "Color_Exposure_Adjust"},
    {"Display0_Encoder_A_Button", "Color_Quarn_Reset", "Color_HLQ_Reset", "Color_Exposure_Adjust_Reset"},
    {"Display0_Encoder_B", "Color_Shadow", "Color_ISO", nullptr},
    {"Display0_Encoder_B_Button", "Color_Shadow_Reset", "Color_ISO_Reset", nullptr},
    {"Display0_Encoder_C", "Color_Saturation", "Color_Tint", nullptr},
    {"Display0_Encoder_C_Button", "Color_Saturation_Reset", "Color_Tint_Reset", nullptr},
    {"Display1_Encoder_A", "Color_Contrast", "Color_Kelvin", nullptr},
    {"Display1_Encoder_A_Button", "Color_Contrast_Reset", "Color_Kelvin_Reset", nullptr},
    {"Display1_Encoder_B", "Color_Brightness", nullptr, nullptr},
    {"Display1_Encoder_B_Button", "Color_Brightness_Reset", nullptr, nullptr},
    {"Display1_Encoder_C", "Color_Exposure", nullptr, nullptr},
    {"Display1_Encoder_C_Button", "Color_Exposure_Reset", nullptr, nullptr},
    {"Display2_Encoder_A", "Color_Red", "Color_Sharpness", nullptr},
    {"Display2_Encoder_A_Button", "Color_Red_Reset", "Color_Sharpness_Reset", nullptr},
    {"Display2_Encoder_B", "Color_Green", "Color_Denoise", nullptr},
    {"Display2_Encoder_B_Button", "Color_Green_Reset", "Color_Denoise_Reset", nullptr},
    {"Display2_Encoder_C", "Color_Blue", "Color_Detail", nullptr},
    {"Display2_Encoder_C_Button", "Color_Blue_Reset", "Color_Detail_Reset", nullptr},
};

// Trackball units on pages 1, 2, 3 and every other page.
struct Ball
{
    char const* control;
    char const* page1;
    char const* page2;
    char const* page3;
    // Serves page 0 and the pages from 4 up, so page 4 starts with the same trackball layout as
    // page 0.
    char const* other;
};

// Balls 0, 1 and 2 control lift, gamma and gain by default, and power, slope and offset on page 3.
// The curve points take two pages: shadows, darks and midtones on page 1, lights and highlights on
// page 2, where ball 2 is left without actions.
Ball const ballControls[] = {
    {"Ball0_O", "Curve_Shadows_ResetMeta", "Curve_Lights_ResetMeta", "CDL_PowerBias_Reset", "LGG_LiftBias_Reset"},
    {"Ball0_DOT", "Curve_Shadows_ResetDefault", "Curve_Lights_ResetDefault", "CDL_PowerResetDefault",
     "LGG_LiftResetDefault"},
    {"Ball0_Dial", nullptr, nullptr, "CDL_PowerBiasChanged", "LGG_LiftBiasChanged"},
    {"Ball0_X", "Curve_Shadows_X", "Curve_Lights_X", "CDL_PowerXChanged", "LGG_LiftXChanged"},
    {"Ball0_Y", "Curve_Shadows_Y", "Curve_Lights_Y", "CDL_PowerYChanged", "LGG_LiftYChanged"},
    {"Ball1_O", "Curve_Darks_ResetMeta", "Curve_Highlights_ResetMeta", "CDL_SlopeBias_Reset",
     "LGG_GammaBias_Reset"},
    {"Ball1_DOT", "Curve_Darks_ResetDefault", "Curve_Highlights_ResetDefault", "CDL_SlopeResetDefault",
     "LGG_GammaResetDefault"},
    {"Ball1_Dial", nullptr, nullptr, "CDL_SlopeBiasChanged", "LGG_GammaBiasChanged"},
    {"Ball1_X", "Curve_Darks_X", "Curve_Highlights_X", "CDL_SlopeXChanged", "LGG_GammaXChanged"},
    {"Ball1_Y", "Curve_Darks_Y", "Curve_Highlights_Y", "CDL_SlopeYChanged", "LGG_GammaYChanged"},
    {"Ball2_O", "Curve_Midtones_ResetMeta", nullptr, "CDL_OffsetBias_Reset", "LGG_GainBias_Reset"},
    {"Ball2_DOT", "Curve_Midtones_ResetDefault", nullptr, "CDL_OffsetResetDefault", "LGG_GainResetDefault"},
    {"Ball2_Dial", nullptr, nullptr, "CDL_OffsetBiasChanged", "LGG_GainBiasChanged"},
    {"Ball2_X", "Curve_Midtones_X", nullptr, "CDL_OffsetXChanged", "LGG_GainXChanged"},
    {"Ball2_Y", "Curve_Midtones_Y", nullptr, "CDL_OffsetYChanged", "LGG_GainYChanged"},
};

// Turns an empty table cell into 0 without passing null on to the id lookup.
int idOrNone(char const* suffix)
{
    return suffix ? id(suffix) : 0;
}

} // namespace

int TangentSettings::loadValueAsInt(QSettings& settings, QString const& key, int defaultValue)
{
    // An empty key is answered before the store is touched.
    if (key.isEmpty())
        return defaultValue;
    return PreferenceReader(settings).readInt(key, defaultValue);
}

// Searches the fixed, encoder and trackball tables in this order and stops at the first match, so
// a control listed in two of them follows the earlier one. Ball2_X, for example, gives
// LGG_GainXChanged on page 0, Curve_Midtones_X on page 1 and 0 on page 2. A control found in no
// table gives 0.
int TangentSettings::defaultForControl(int page, QByteArray const& control)
{
    for (Fixed const& fixed : fixedControls) {
        // control is a QByteArray, so this compares the texts and not two pointers.
        if (control == fixed.control)
            return id(fixed.action);
    }
    for (Encoder const& encoder : encoderControls) {
        if (control != encoder.control)
            continue;
        // Display0_Encoder_A gives Color_Quarn on page 0, Color_HLQ on page 1 and
        // Color_Exposure_Adjust on page 3. Page 2 and the pages from 4 up have no encoder actions.
        switch (page) {
        case 0: return idOrNone(encoder.page0);
        case 1: return idOrNone(encoder.page1);
        case 3: return idOrNone(encoder.page3);
        default: return 0;
        }
    }
    for (Ball const& ball : ballControls) {
        if (control != ball.control)
            continue;
        switch (page) {
        case 1: return idOrNone(ball.page1);
        case 2: return idOrNone(ball.page2);
        case 3: return idOrNone(ball.page3);
        default: return idOrNone(ball.other);
        }
    }
    return 0;
}

TangentSettings::PageMap TangentSettings::factoryPage(int page)
{
    // Every listed control gets an entry, even one without an action, because loadSettings() looks
    // up only the names it finds in this map.
    PageMap map;
    for (char const* name : Tangent::keyNames)
        map.insert(name, defaultForControl(page, name));
    for (char const* name : Tangent::analogNames)
        map.insert(name, defaultForControl(page, name));
    return map;
}

void TangentSettings::loadSettings(QSettings const& constSettings)
{
    using namespace ZarnPreferences;
    // Groups are entered and left again, so the store ends as it was given.
    QSettings& settings = const_cast<QSettings&>(constSettings);
    // The pages are built anew, so loading a second time does not append to the first set.
    m_pages.clear();
    settings.beginGroup(externalUiGroup);
    settings.beginGroup(tangentGroup);
    PreferenceReader const reader(settings);
    // A count of 0 or below reads no page.
    int const pages = reader.readInt(pageCount, 4, std::numeric_limits<int>::min(), MaxStoredTangentPages);
    // Without a stored count there are 4 pages, 0 to 3, the ones the factory tables tell apart.
    for (int page = 0; page < pages; ++page) {
        settings.beginGroup(pageNumWithPlaceholder.arg(page));
        PageMap map = factoryPage(page);
        // Only values are assigned, so the map keeps its keys during the loop. Stored controls
        // that the factory page does not know are not read.
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = reader.readInt(QString::fromLatin1(it.key()), it.value());
        m_pages.append(map);
        settings.endGroup();
    }
    // This group lies beside the page groups, not inside one: a single set of sensitivities serves
    // all pages.
    settings.beginGroup(sensitivity);
    for (Sensitivity const& entry : defaultSensitivities) {
        // The key in the store is the name obtained from the id, not the suffix in the table. It
        // is also the key in m_sensitivities, so saving writes to the same place.
        QString const name = H::GetActionEventNameFromID(QEvent::Type(id(entry.action)));
        m_sensitivities.insert(name.toUtf8(), loadValueAsInt(settings, name, entry.value));
    }
    // The three groups are left by hand, so a return added further up would have to leave them
    // too.
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
}

void TangentSettings::saveSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(externalUiGroup);
    settings.beginGroup(tangentGroup);
    // Page groups of an earlier, longer save are not removed; the count hides them. Saving 2 pages
    // over 4 leaves groups for pages 2 and 3 behind, but the next load stops after page 1.
    settings.setValue(pageCount, m_pages.size());
    for (int page = 0; page < m_pages.size(); ++page) {
        settings.beginGroup(pageNumWithPlaceholder.arg(page));
        PageMap const& map = m_pages.at(page);
        // The store holds ids and not names, so renumbering the actions would change what saved
        // pages do. Entries equal to the factory layout are written as well, so a later change to
        // the tables does not reach controls that have been saved.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            settings.setValue(QString::fromUtf8(it.key()), it.value());
        settings.endGroup();
    }
    settings.beginGroup(sensitivity);
    for (auto it = m_sensitivities.cbegin(); it != m_sensitivities.cend(); ++it)
        settings.setValue(QString::fromUtf8(it.key()), it.value());
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
}

} // namespace ZarnUiDevice
