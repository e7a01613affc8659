/*
 * Gives every surface action a fixed event number and posts actions as Qt events to one target
 * object. At start-up reserveActionIds registers an event type for each entry of actionTable and
 * stores it in the matching static int. The constructor, run by the first Instance() call, checks
 * those numbers and builds the name and reset maps from them. The dispatch methods all end in
 * post, which drops an event when there is no target or the id is not in the maps. The order is
 * therefore reservation, first Instance(), setActionEventTarget, then dispatching.
 */
#include "surfaces/PLXActionEventHandler.h"

#include "core/Logger.h"
#include "core/PLXActionEvent.h"

#include <QCoreApplication>

#include <array>
#include <utility>

// Each of these ints holds the event number of one action once the reservation has run. Their
// zeros are constant initialisers, in place before any code runs, so they do not overwrite what
// the early reservation stores; a value computed at run time would. The number follows from the
// position in actionTable, not from the order here: the first entry gets QEvent::MaxUser - 1,
// which is 65534, and each later one gets one less.
int PLXActionEventHandler::PLXActionEvent_Input_PreviousPage = 0;
int PLXActionEventHandler::PLXActionEvent_Input_NextPage = 0;
// The Lift actions fill positions 2 to 10 of the table, counted from 0, and so have the ids 65532
// down to 65524.
int PLXActionEventHandler::PLXActionEvent_LGG_LiftResetDefault = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_LiftResetMeta = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_LiftRedChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_LiftGreenChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_LiftBlueChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_LiftXChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_LiftYChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_LiftBiasChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_LiftBias_Reset = 0;
// Same layout as Lift, nine positions further on: LiftXChanged is 65527, GammaXChanged 65518 and
// GainXChanged 65509.
int PLXActionEventHandler::PLXActionEvent_LGG_GammaResetDefault = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GammaResetMeta = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GammaRedChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GammaGreenChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GammaBlueChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GammaXChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GammaYChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GammaBiasChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GammaBias_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GainResetDefault = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GainResetMeta = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GainRedChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GainGreenChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GainBlueChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GainXChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GainYChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GainBiasChanged = 0;
int PLXActionEventHandler::PLXActionEvent_LGG_GainBias_Reset = 0;
// Fifteen adjusting actions are followed by their fifteen resets in the same order, so Kelvin is
// 65505 and its reset 65490. The distance of 15 does not hold for Color_Detail or
// Color_Exposure_Adjust, so a reset has to be looked up through resetTable and not calculated.
int PLXActionEventHandler::PLXActionEvent_Color_Kelvin = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Tint = 0;
int PLXActionEventHandler::PLXActionEvent_Color_ISO = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Quarn = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Shadow = 0;
int PLXActionEventHandler::PLXActionEvent_Color_HLQ = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Saturation = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Contrast = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Brightness = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Exposure = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Red = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Green = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Blue = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Sharpness = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Denoise = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Kelvin_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Tint_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_ISO_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Quarn_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Shadow_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_HLQ_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Saturation_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Contrast_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Brightness_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Exposure_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Red_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Green_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Blue_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Sharpness_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Denoise_Reset = 0;
// Save comes before Load for each preset, which makes two ids per preset: 65475 and 65474 for the
// first, 65463 and 65462 for the seventh.
int PLXActionEventHandler::PLXActionEvent_Curve_Preset1_Save = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset1_Load = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset2_Save = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset2_Load = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset3_Save = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset3_Load = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset4_Save = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset4_Load = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset5_Save = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset5_Load = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset6_Save = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset6_Load = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset7_Save = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Preset7_Load = 0;
// Each curve zone takes four ids in the order X, Y, ResetMeta, ResetDefault; Highlights has 65461
// to 65458. The two resets stand the other way round than in the LGG and CDL groups, so an offset
// within one group cannot be reused in the other.
int PLXActionEventHandler::PLXActionEvent_Curve_Highlights_X = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Highlights_Y = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Highlights_ResetMeta = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Highlights_ResetDefault = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Lights_X = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Lights_Y = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Lights_ResetMeta = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Lights_ResetDefault = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Midtones_X = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Midtones_Y = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Midtones_ResetMeta = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Midtones_ResetDefault = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Darks_X = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Darks_Y = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Darks_ResetMeta = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Darks_ResetDefault = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Shadows_X = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Shadows_Y = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Shadows_ResetMeta = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Shadows_ResetDefault = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Next = 0;
int PLXActionEventHandler::PLXActionEvent_Curve_Prev = 0;
// No player action has a partner in resetTable, so dispatchResetEvent posts nothing for them.
int PLXActionEventHandler::PLXActionEvent_Player_In = 0;
int PLXActionEventHandler::PLXActionEvent_Player_Out = 0;
int PLXActionEventHandler::PLXActionEvent_Player_Jog = 0;
int PLXActionEventHandler::PLXActionEvent_Player_Play = 0;
int PLXActionEventHandler::PLXActionEvent_Player_PlayRev = 0;
int PLXActionEventHandler::PLXActionEvent_Player_SkipForward = 0;
int PLXActionEventHandler::PLXActionEvent_Player_SkipBackwards = 0;
int PLXActionEventHandler::PLXActionEvent_Player_Stop = 0;
int PLXActionEventHandler::PLXActionEvent_Player_Snapshot = 0;
int PLXActionEventHandler::PLXActionEvent_Player_Loop = 0;
int PLXActionEventHandler::PLXActionEvent_Player_Mark = 0;
int PLXActionEventHandler::PLXActionEvent_Grade0_Copy = 0;
int PLXActionEventHandler::PLXActionEvent_Grade0_Paste = 0;
int PLXActionEventHandler::PLXActionEvent_Grade1_Copy = 0;
int PLXActionEventHandler::PLXActionEvent_Grade1_Paste = 0;
int PLXActionEventHandler::PLXActionEvent_Grade2_Copy = 0;
int PLXActionEventHandler::PLXActionEvent_Grade2_Paste = 0;
int PLXActionEventHandler::PLXActionEvent_Grade3_Copy = 0;
int PLXActionEventHandler::PLXActionEvent_Grade3_Paste = 0;
// These two are ordinary actions, posted like the others; the messages logged here go through
// Logger and do not use them.
int PLXActionEventHandler::PLXActionEvent_Log_Warning = 0;
int PLXActionEventHandler::PLXActionEvent_Log_Error = 0;
// Detail and its reset have 65418 and 65417, far from the other Color actions. Moving them up
// beside those in the table would shift the id of every entry in between.
int PLXActionEventHandler::PLXActionEvent_Color_Detail = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Detail_Reset = 0;
// Player_In and Player_Out are not linked to these resets, which have to be dispatched by their
// own ids, 65416 and 65415.
int PLXActionEventHandler::PLXActionEvent_Player_In_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_Player_Out_Reset = 0;
// The CDL groups have the nine-entry layout of the LGG groups: Power starts at 65414, Slope at
// 65405 and Offset at 65396.
int PLXActionEventHandler::PLXActionEvent_CDL_PowerResetDefault = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_PowerResetMeta = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_PowerRedChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_PowerGreenChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_PowerBlueChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_PowerXChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_PowerYChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_PowerBiasChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_PowerBias_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_SlopeResetDefault = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_SlopeResetMeta = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_SlopeRedChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_SlopeGreenChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_SlopeBlueChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_SlopeXChanged = 0;
// Bias stands before Y here and in the table, unlike in Power and Offset, which gives 65399 to
// Bias and 65398 to Y. Swapping the table entries to match the other groups would exchange the two
// numbers.
int PLXActionEventHandler::PLXActionEvent_CDL_SlopeBiasChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_SlopeYChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_SlopeBias_Reset = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_OffsetResetDefault = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_OffsetResetMeta = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_OffsetRedChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_OffsetGreenChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_OffsetBlueChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_OffsetXChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_OffsetYChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_OffsetBiasChanged = 0;
int PLXActionEventHandler::PLXActionEvent_CDL_OffsetBias_Reset = 0;
// The last two table entries, with the lowest ids, 65387 and 65386. A new action keeps all
// existing numbers only if it is appended after them, with the array size raised from 149; it
// would then ask for 65385.
int PLXActionEventHandler::PLXActionEvent_Color_Exposure_Adjust = 0;
int PLXActionEventHandler::PLXActionEvent_Color_Exposure_Adjust_Reset = 0;

// The constructor fills the maps, not the reservation: that runs before the initialisers of static
// objects, when a map may not have been constructed yet. Nothing after the constructor changes
// them.
QHash<QString, int> PLXActionEventHandler::ActionEventNameToIDMap;
QHash<int, QString> PLXActionEventHandler::ActionEventIDToNameMap;
// Holds only the actions that have a reset; a missing key means there is nothing to post.
QHash<int, int> PLXActionEventHandler::ActionEventIDToResetEventMap;
// Atomic because the target can be set on one thread while post reads it on another. The object is
// not owned, so the pointer has to be replaced or set to null before the object is destroyed.
std::atomic<QObject*> PLXActionEventHandler::mActionEventTarget{nullptr};

namespace {

using H = PLXActionEventHandler;

// Links the variable of an action to its text name. PLX_ACTION makes both from one suffix, so they
// cannot drift apart.
struct ActionEntry
{
    // An address instead of a number: it is known at compile time, which lets the table be
    // constant while the number is stored later.
    int* id;
    char const* name;
};

// clang-format off
#define PLX_ACTION(suffix) ActionEntry{&H::PLXActionEvent_##suffix, "PLXActionEvent_" #suffix}
// clang-format on

// The table order is part of the stored-settings format: the position gives the id. Constant-initialised, so
// that the reservation below can read it before any initialiser has run.
constinit std::array<ActionEntry, 149> const actionTable{{
    PLX_ACTION(Input_PreviousPage),
    PLX_ACTION(Input_NextPage),
    PLX_ACTION(LGG_LiftResetDefault),
    PLX_ACTION(LGG_LiftResetMeta),
    PLX_ACTION(LGG_LiftRedChanged),
    PLX_ACTION(LGG_LiftGreenChanged),
    PLX_ACTION(LGG_LiftBlueChanged),
    PLX_ACTION(LGG_LiftXChanged),
    PLX_ACTION(LGG_LiftYChanged),
    PLX_ACTION(LGG_LiftBiasChanged),
    PLX_ACTION(LGG_LiftBias_Reset),
    PLX_ACTION(LGG_GammaResetDefault),
    PLX_ACTION(LGG_GammaResetMeta),
    PLX_ACTION(LGG_GammaRedChanged),
    PLX_ACTION(LGG_GammaGreenChanged),
    PLX_ACTION(LGG_GammaBlueChanged),
    PLX_ACTION(LGG_GammaXChanged),
    PLX_ACTION(LGG_GammaYChanged),
    PLX_ACTION(LGG_GammaBiasChanged),
    PLX_ACTION(LGG_GammaBias_Reset),
    PLX_ACTION(LGG_GainResetDefault),
    PLX_ACTION(LGG_GainResetMeta),
    PLX_ACTION(LGG_GainRedChanged),
    PLX_ACTION(LGG_GainGreenChanged),
    PLX_ACTION(LGG_GainBlueChanged),
    PLX_ACTION(LGG_GainXChanged),
    PLX_ACTION(LGG_GainYChanged),
    PLX_ACTION(LGG_GainBiasChanged),
    PLX_ACTION(LGG_GainBias_Reset),
    PLX_ACTION(Color_Kelvin),
    PLX_ACTION(Color_Tint),
    PLX_ACTION(Color_ISO),
    PLX_ACTION(Color_Quarn),
    PLX_ACTION(Color_Shadow),
    PLX_ACTION(Color_HLQ),
    PLX_ACTION(Color_Saturation),
    PLX_ACTION(Color_Contrast),
    PLX_ACTION(Color_Brightness),
    PLX_ACTION(Color_Exposure),
    PLX_ACTION(Color_Red),
    PLX_ACTION(Color_Green),
    PLX_ACTION(Color_Blue),
    PLX_ACTION(Color_Sharpness),
    PLX_ACTION(Color_Denoise),
    PLX_ACTION(Color_Kelvin_Reset),
    PLX_ACTION(Color_Tint_Reset),
    PLX_ACTION(Color_ISO_Reset),
    PLX_ACTION(Color_Quarn_Reset),
    PLX_ACTION(Color_Shadow_Reset),
    PLX_ACTION(Color_HLQ_Reset),
    PLX_ACTION(Color_Saturation_Reset),
    PLX_ACTION(Color_Contrast_Reset),
    PLX_ACTION(Color_Brightness_Reset),
    PLX_ACTION(Color_Exposure_Reset),
    PLX_ACTION(Color_Red_Reset),
    PLX_ACTION(Color_Green_Reset),
    PLX_ACTION(Color_Blue_Reset),
    PLX_ACTION(Color_Sharpness_Reset),
    PLX_ACTION(Color_Denoise_Reset),
    PLX_ACTION(Curve_Preset1_Save),
    PLX_ACTION(Curve_Preset1_Load),
    PLX_ACTION(Curve_Preset2_Save),
    PLX_ACTION(Curve_Preset2_Load),
    PLX_ACTION(Curve_Preset3_Save),
    PLX_ACTION(Curve_Preset3_Load),
    PLX_ACTION(Curve_Preset4_Save),
    PLX_ACTION(Curve_Preset4_Load),
    PLX_ACTION(Curve_Preset5_Save),
    PLX_ACTION(Curve_Preset5_Load),
    PLX_ACTION(Curve_Preset6_Save),
    PLX_ACTION(Curve_Preset6_Load),
    PLX_ACTION(Curve_Preset7_Save),
    PLX_ACTION(Curve_Preset7_Load),
    PLX_ACTION(Curve_Highlights_X),
    PLX_ACTION(Curve_Highlights_Y),
    PLX_ACTION(Curve_Highlights_ResetMeta),
    PLX_ACTION(Curve_Highlights_ResetDefault),
    PLX_ACTION(Curve_Lights_X),
    PLX_ACTION(Curve_Lights_Y),
    PLX_ACTION(Curve_Lights_ResetMeta),
    PLX_ACTION(Curve_Lights_ResetDefault),
    PLX_ACTION(Curve_Midtones_X),
    PLX_ACTION(Curve_Midtones_Y),
    PLX_ACTION(Curve_Midtones_ResetMeta),
    PLX_ACTION(Curve_Midtones_ResetDefault),
    PLX_ACTION(Curve_Darks_X),
    PLX_ACTION(Curve_Darks_Y),
    PLX_ACTION(Curve_Darks_ResetMeta),
    PLX_ACTION(Curve_Darks_ResetDefault),
    PLX_ACTION(Curve_Shadows_X),
    PLX_ACTION(Curve_Shadows_Y),
    PLX_ACTION(Curve_Shadows_ResetMeta),
    PLX_ACTION(Curve_Shadows_ResetDefault),
    PLX_ACTION(Curve_Next),
    PLX_ACTION(Curve_Prev),
    PLX_ACTION(Player_In),
    PLX_ACTION(Player_Out),
    PLX_ACTION(Player_Jog),
    PLX_ACTION(Player_Play),
    PLX_ACTION(Player_PlayRev),
    PLX_ACTION(Player_SkipForward),
    PLX_ACTION(Player_SkipBackwards),
    PLX_ACTION(Player_Stop),
    PLX_ACTION(Player_Snapshot),
    PLX_ACTION(Player_Loop),
    PLX_ACTION(Player_Mark),
    PLX_ACTION(Grade0_Copy),
    PLX_ACTION(Grade0_Paste),
    PLX_ACTION(Grade1_Copy),
    PLX_ACTION(Grade1_Paste),
    PLX_ACTION(Grade2_Copy),
    PLX_ACTION(Grade2_Paste),
    PLX_ACTION(Grade3_Copy),
    PLX_ACTION(Grade3_Paste),
    PLX_ACTION(Log_Warning),
    PLX_ACTION(Log_Error),
    PLX_ACTION(Color_Detail),
    PLX_ACTION(Color_Detail_Reset),
    PLX_ACTION(Player_In_Reset),
    PLX_ACTION(Player_Out_Reset),
    PLX_ACTION(CDL_PowerResetDefault),
    PLX_ACTION(CDL_PowerResetMeta),
    PLX_ACTION(CDL_PowerRedChanged),
    PLX_ACTION(CDL_PowerGreenChanged),
    PLX_ACTION(CDL_PowerBlueChanged),
    PLX_ACTION(CDL_PowerXChanged),
    PLX_ACTION(CDL_PowerYChanged),
    PLX_ACTION(CDL_PowerBiasChanged),
    PLX_ACTION(CDL_PowerBias_Reset),
    PLX_ACTION(CDL_SlopeResetDefault),
    PLX_ACTION(CDL_SlopeResetMeta),
    PLX_ACTION(CDL_SlopeRedChanged),
    PLX_ACTION(CDL_SlopeGreenChanged),
    PLX_ACTION(CDL_SlopeBlueChanged),
    PLX_ACTION(CDL_SlopeXChanged),
    PLX_ACTION(CDL_SlopeBiasChanged),
    PLX_ACTION(CDL_SlopeYChanged),
    PLX_ACTION(CDL_SlopeBias_Reset),
    PLX_ACTION(CDL_OffsetResetDefault),
    PLX_ACTION(CDL_OffsetResetMeta),
    PLX_ACTION(CDL_OffsetRedChanged),
    PLX_ACTION(CDL_OffsetGreenChanged),
    PLX_ACTION(CDL_OffsetBlueChanged),
    PLX_ACTION(CDL_OffsetXChanged),
    PLX_ACTION(CDL_OffsetYChanged),
    PLX_ACTION(CDL_OffsetBiasChanged),
    PLX_ACTION(CDL_OffsetBias_Reset),
    PLX_ACTION(Color_Exposure_Adjust),
    PLX_ACTION(Color_Exposure_Adjust_Reset),
}};

#undef PLX_ACTION

// Pairs an action with the one that resets it, by address, so that the numbers are read only when
// the constructor builds its map. Of each LGG and CDL control and each curve zone, only X stands
// for the whole and leads to ResetDefault; Y, the single colour channels and the ResetMeta actions
// have no pair. Resetting by the Y id therefore does nothing. A new pair also needs the array size
// of 34 raised, and without a pair a new action cannot be reset through dispatchResetEvent.
std::array<std::pair<int const*, int const*>, 34> const resetTable{{
    {&H::PLXActionEvent_Color_HLQ, &H::PLXActionEvent_Color_HLQ_Reset},
    {&H::PLXActionEvent_Color_Shadow, &H::PLXActionEvent_Color_Shadow_Reset},
    {&H::PLXActionEvent_Color_Quarn, &H::PLXActionEvent_Color_Quarn_Reset},
    {&H::PLXActionEvent_Color_ISO, &H::PLXActionEvent_Color_ISO_Reset},
    {&H::PLXActionEvent_Color_Tint, &H::PLXActionEvent_Color_Tint_Reset},
    {&H::PLXActionEvent_Color_Kelvin, &H::PLXActionEvent_Color_Kelvin_Reset},
    {&H::PLXActionEvent_Color_Detail, &H::PLXActionEvent_Color_Detail_Reset},
    {&H::PLXActionEvent_Color_Denoise, &H::PLXActionEvent_Color_Denoise_Reset},
    {&H::PLXActionEvent_Color_Sharpness, &H::PLXActionEvent_Color_Sharpness_Reset},
    {&H::PLXActionEvent_Color_Blue, &H::PLXActionEvent_Color_Blue_Reset},
    {&H::PLXActionEvent_Color_Green, &H::PLXActionEvent_Color_Green_Reset},
    {&H::PLXActionEvent_Color_Red, &H::PLXActionEvent_Color_Red_Reset},
    {&H::PLXActionEvent_Color_Exposure, &H::PLXActionEvent_Color_Exposure_Reset},
    {&H::PLXActionEvent_Color_Exposure_Adjust, &H::PLXActionEvent_Color_Exposure_Adjust_Reset},
    {&H::PLXActionEvent_Color_Brightness, &H::PLXActionEvent_Color_Brightness_Reset},
    {&H::PLXActionEvent_Color_Contrast, &H::PLXActionEvent_Color_Contrast_Reset},
    {&H::PLXActionEvent_Color_Saturation, &H::PLXActionEvent_Color_Saturation_Reset},
    {&H::PLXActionEvent_LGG_LiftXChanged, &H::PLXActionEvent_LGG_LiftResetDefault},
    {&H::PLXActionEvent_LGG_LiftBiasChanged, &H::PLXActionEvent_LGG_LiftBias_Reset},
    {&H::PLXActionEvent_LGG_GammaXChanged, &H::PLXActionEvent_LGG_GammaResetDefault},
    {&H::PLXActionEvent_LGG_GammaBiasChanged, &H::PLXActionEvent_LGG_GammaBias_Reset},
    {&H::PLXActionEvent_LGG_GainXChanged, &H::PLXActionEvent_LGG_GainResetDefault},
    {&H::PLXActionEvent_LGG_GainBiasChanged, &H::PLXActionEvent_LGG_GainBias_Reset},
    {&H::PLXActionEvent_Curve_Highlights_X, &H::PLXActionEvent_Curve_Highlights_ResetDefault},
    {&H::PLXActionEvent_Curve_Lights_X, &H::PLXActionEvent_Curve_Lights_ResetDefault},
    {&H::PLXActionEvent_Curve_Midtones_X, &H::PLXActionEvent_Curve_Midtones_ResetDefault},
    {&H::PLXActionEvent_Curve_Darks_X, &H::PLXActionEvent_Curve_Darks_ResetDefault},
    {&H::PLXActionEvent_Curve_Shadows_X, &H::PLXActionEvent_Curve_Shadows_ResetDefault},
    {&H::PLXActionEvent_CDL_PowerXChanged, &H::PLXActionEvent_CDL_PowerResetDefault},
    {&H::PLXActionEvent_CDL_PowerBiasChanged, &H::PLXActionEvent_CDL_PowerBias_Reset},
    {&H::PLXActionEvent_CDL_SlopeXChanged, &H::PLXActionEvent_CDL_SlopeResetDefault},
    {&H::PLXActionEvent_CDL_SlopeBiasChanged, &H::PLXActionEvent_CDL_SlopeBias_Reset},
    {&H::PLXActionEvent_CDL_OffsetXChanged, &H::PLXActionEvent_CDL_OffsetResetDefault},
    {&H::PLXActionEvent_CDL_OffsetBiasChanged, &H::PLXActionEvent_CDL_OffsetBias_Reset},
}};

// A taken id is reported when the registry is built, once the logger can be reached.
void reserveActionIds()
{
    // The top of Qt's range for user events, 65535. The loop lowers it before use, so this number
    // itself is not requested.
    int hint = QEvent::MaxUser;
    for (ActionEntry const& entry : actionTable) {
        // Lowered once per entry whatever the registration returns. registerEventType() gives the
        // hint if it is free and otherwise another number, or -1 when none is left; if 65533 were
        // taken, the third entry would still ask for 65532.
        --hint;
        *entry.id = QEvent::registerEventType(hint);
    }
}

// Before the initialisers of the shared libraries too: Qt's QML libraries take unhinted ids from the top of the
// range while they load, and an action that lost its id would no longer match the stored assignments. Qt's
// registry is constant-initialised, so it can be asked this early.
#ifndef PELLIX_SHARED_MODULE
[[gnu::used, gnu::section(".preinit_array")]] void (*const reserveActionIdsFirst)() = &reserveActionIds;
#endif

} // namespace

#ifdef PELLIX_SHARED_MODULE
// Built as a shared library, which can hold no start-up array entry: each program that links it carries the
// entry (startup/ReserveActionIdsFirst.cpp), which calls this.
void reserveActionIdsAtStartUp()
{
    // Must run once per process: a second pass would find its hints taken by the first and store
    // other numbers in the ids.
    reserveActionIds();
}
#endif

PLXActionEventHandler& PLXActionEventHandler::Instance()
{
    // Built on the first call, and only once even if several threads arrive together. By then the
    // ids must be reserved, as the constructor reads them.
    static PLXActionEventHandler instance;
    return instance;
}

PLXActionEventHandler::PLXActionEventHandler()
{
    // The target and the maps are static and outlive any one object, so construction starts them
    // afresh. A target stored before the first Instance() call would be lost here.
    mActionEventTarget = nullptr;
    ActionEventNameToIDMap.clear();
    ActionEventIDToNameMap.clear();
    // Repeats the countdown of reserveActionIds; the two must start and step alike, or every
    // action would be reported as wrong.
    int hint = QEvent::MaxUser;
    for (ActionEntry const& entry : actionTable) {
        --hint;
        // Also catches a reservation that has not run: the first entry would then be logged with
        // id 0 instead of 65534.
        if (*entry.id != hint) {
            Logger::Instance().log(Logger::LevelSevere, "Action %s has id %d instead of %d", entry.name,
                                   *entry.id, hint);
        }
        // The maps take the number actually held, even after a mismatch, so that lookups agree
        // with the static ints that other code reads.
        ActionEventNameToIDMap.insert(QString::fromLatin1(entry.name), *entry.id);
        ActionEventIDToNameMap.insert(*entry.id, QString::fromLatin1(entry.name));
    }
    // The addresses are followed here, after the reservation, so the map holds final numbers:
    // 65505 leads to 65490 for Kelvin.
    for (auto const& [action, reset] : resetTable)
        ActionEventIDToResetEventMap.insert(*action, *reset);
}

void PLXActionEventHandler::setActionEventTarget(QObject* target)
{
    // Null turns delivery off: post then returns without logging. Events already posted to the
    // previous target stay in its queue.
    mActionEventTarget = target;
}

bool PLXActionEventHandler::isMyEvent(QEvent::Type type)
{
    // Decided by the map and not by a number range, so Qt's own events and types registered
    // elsewhere give false. Until the constructor has filled the map, every type does.
    return ActionEventIDToNameMap.contains(int(type));
}

int PLXActionEventHandler::idOfSuffix(char const* suffix)
{
    // A missing suffix gives the same 0 as an unknown one.
    if (!suffix)
        return 0;
    Instance(); // the ids exist once the registry has been made
    // "LGG_LiftXChanged" becomes "PLXActionEvent_LGG_LiftXChanged" and gives 65527.
    return GetActionEventIDFromName(QStringLiteral("PLXActionEvent_") + QLatin1String(suffix));
}

int PLXActionEventHandler::GetActionEventIDFromName(QString const& name)
{
    // The full name with its prefix is needed, in the exact case. 0 can mean unknown because it is
    // QEvent::None, which is not registered for any action; post would drop it with a warning.
    return ActionEventNameToIDMap.value(name, 0);
}

QString PLXActionEventHandler::GetActionEventNameFromID(QEvent::Type type)
{
    // An unknown type gives a null string, so no separate test is needed before the lookup.
    return ActionEventIDToNameMap.value(int(type));
}

void PLXActionEventHandler::dispatchButtonEvent(int id, bool pressed)
{
    // Press and release are separate events that differ only in the flag; both numbers stay zero.
    post(id, 0, 0.0, pressed);
}

void PLXActionEventHandler::dispatchActionEvent(int id, int value, double analogValue, bool pressed)
{
    post(id, value, analogValue, pressed);
}

void PLXActionEventHandler::dispatchAnalogEvent(int id, double analogValue)
{
    // A turn has no release, so the flag is fixed to true and the amount travels in analogValue
    // alone.
    post(id, 0, analogValue, true);
}

void PLXActionEventHandler::dispatchResetEvent(int id)
{
    // Translates the action into its reset: for LiftXChanged, 65527, the event posted is
    // LiftResetDefault, 65532. An id without a pair ends here silently, without the warning that
    // post gives for an unknown one.
    auto const reset = ActionEventIDToResetEventMap.constFind(id);
    if (reset != ActionEventIDToResetEventMap.constEnd())
        post(reset.value(), 0, 0.0, true);
}

void PLXActionEventHandler::post(int id, int value, double analogValue, bool pressed)
{
    // Read once into a local, so the null test and the posting use the same object even if another
    // thread changes the target in between.
    QObject* const target = mActionEventTarget;
    if (!target)
        return;
    // A surface or an edited settings file may name any number; only the table's ids are actions.
    if (!ActionEventIDToNameMap.contains(id)) {
        // The warning can appear only while a target is set, since the test above returns first.
        Logger::Instance().log(Logger::LevelWarning, "Dropped action event of unknown type %d", id);
        return;
    }
    // The event queue takes ownership and deletes the event after delivery, so it must come from
    // new. The call returns at once, and the target handles the event later in the event loop of
    // its own thread, which lets a device thread dispatch without waiting.
    QCoreApplication::postEvent(target, new PLXActionEvent(id, value, analogValue, pressed),
                                Qt::NormalEventPriority);
}
