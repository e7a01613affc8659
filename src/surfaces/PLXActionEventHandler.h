#pragma once

#include <QEvent>

// The action ids of the control-surface and shortcut actions: each is an event type registered with Qt
// when the program starts, held in a member named after the action. Receivers compare an action event's
// type with them. Only the grading and player actions exist so far; the registry adds the others with their
// devices.
class PLXActionEventHandler
{
public:
    inline static int const PLXActionEvent_Color_Kelvin = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Tint = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_ISO = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Quarn = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Shadow = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_HLQ = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Saturation = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Contrast = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Brightness = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Exposure = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Exposure_Adjust = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Red = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Green = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Blue = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_LiftRedChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_LiftGreenChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_LiftBlueChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_GammaRedChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_GammaGreenChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_GammaBlueChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_GainRedChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_GainGreenChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_GainBlueChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Denoise = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Sharpness = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Detail = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_LiftResetDefault = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_GammaResetDefault = QEvent::registerEventType();
    inline static int const PLXActionEvent_LGG_GainResetDefault = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Kelvin_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Tint_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_ISO_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Quarn_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Shadow_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_HLQ_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Saturation_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Contrast_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Brightness_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Exposure_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Exposure_Adjust_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Red_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Green_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Blue_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Denoise_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Sharpness_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Color_Detail_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_PowerXChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_PowerYChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_PowerBiasChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_PowerBias_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_SlopeXChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_SlopeYChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_SlopeBiasChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_SlopeBias_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_OffsetXChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_OffsetYChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_OffsetBiasChanged = QEvent::registerEventType();
    inline static int const PLXActionEvent_CDL_OffsetBias_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_In = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_In_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_Out = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_Out_Reset = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_Jog = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_Play = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_PlayRev = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_SkipForward = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_SkipBackwards = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_Stop = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_Snapshot = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_Loop = QEvent::registerEventType();
    inline static int const PLXActionEvent_Player_Mark = QEvent::registerEventType();
};
