#pragma once

#include <QEvent>
#include <QHash>
#include <QString>

#include <atomic>

class QObject;

// The one vocabulary of control-surface actions. Every action has a Qt event type of its own (its id), held
// in a member named after it; surfaces post action events of that type to one target, the main window,
// whose listeners compare the type with these members. The ids are reserved while the program loads, each
// with the hint 65535 minus its position in the table, so stored surface assignments keep their meaning.
class PLXActionEventHandler
{
public:
    static PLXActionEventHandler& Instance();

    PLXActionEventHandler(PLXActionEventHandler const&) = delete;
    PLXActionEventHandler& operator=(PLXActionEventHandler const&) = delete;

    // Null stops all posting.
    void setActionEventTarget(QObject* target);

    static bool isMyEvent(QEvent::Type type);
    // 0 for a name that is not registered.
    static int GetActionEventIDFromName(QString const& name);
    // The id of "PLXActionEvent_" + suffix, the registry made first; 0 for none.
    static int idOfSuffix(char const* suffix);
    // A null string for an id that is not registered.
    static QString GetActionEventNameFromID(QEvent::Type type);

    // These post (never send) an action event to the target, if one is set; an id the table does not hold
    // is dropped, so no Qt built-in event is ever posted.
    void dispatchButtonEvent(int id, bool pressed);
    void dispatchActionEvent(int id, int value, double analogValue, bool pressed);
    void dispatchAnalogEvent(int id, double analogValue);
    // Posts the reset action of an analog action; nothing for an action without one.
    void dispatchResetEvent(int id);

    static int PLXActionEvent_Input_PreviousPage;
    static int PLXActionEvent_Input_NextPage;

    static int PLXActionEvent_LGG_LiftResetDefault;
    static int PLXActionEvent_LGG_LiftResetMeta;
    static int PLXActionEvent_LGG_LiftRedChanged;
    static int PLXActionEvent_LGG_LiftGreenChanged;
    static int PLXActionEvent_LGG_LiftBlueChanged;
    static int PLXActionEvent_LGG_LiftXChanged;
    static int PLXActionEvent_LGG_LiftYChanged;
    static int PLXActionEvent_LGG_LiftBiasChanged;
    static int PLXActionEvent_LGG_LiftBias_Reset;

    static int PLXActionEvent_LGG_GammaResetDefault;
    static int PLXActionEvent_LGG_GammaResetMeta;
    static int PLXActionEvent_LGG_GammaRedChanged;
    static int PLXActionEvent_LGG_GammaGreenChanged;
    static int PLXActionEvent_LGG_GammaBlueChanged;
    static int PLXActionEvent_LGG_GammaXChanged;
    static int PLXActionEvent_LGG_GammaYChanged;
    static int PLXActionEvent_LGG_GammaBiasChanged;
    static int PLXActionEvent_LGG_GammaBias_Reset;

    static int PLXActionEvent_LGG_GainResetDefault;
    static int PLXActionEvent_LGG_GainResetMeta;
    static int PLXActionEvent_LGG_GainRedChanged;
    static int PLXActionEvent_LGG_GainGreenChanged;
    static int PLXActionEvent_LGG_GainBlueChanged;
    static int PLXActionEvent_LGG_GainXChanged;
    static int PLXActionEvent_LGG_GainYChanged;
    static int PLXActionEvent_LGG_GainBiasChanged;
    static int PLXActionEvent_LGG_GainBias_Reset;

    static int PLXActionEvent_Color_Kelvin;
    static int PLXActionEvent_Color_Tint;
    static int PLXActionEvent_Color_ISO;
    static int PLXActionEvent_Color_Quarn;
    static int PLXActionEvent_Color_Shadow;
    static int PLXActionEvent_Color_HLQ;
    static int PLXActionEvent_Color_Saturation;
    static int PLXActionEvent_Color_Contrast;
    static int PLXActionEvent_Color_Brightness;
    static int PLXActionEvent_Color_Exposure;
    static int PLXActionEvent_Color_Red;
    static int PLXActionEvent_Color_Green;
    static int PLXActionEvent_Color_Blue;
    static int PLXActionEvent_Color_Sharpness;
    static int PLXActionEvent_Color_Denoise;

    static int PLXActionEvent_Color_Kelvin_Reset;
    static int PLXActionEvent_Color_Tint_Reset;
    static int PLXActionEvent_Color_ISO_Reset;
    static int PLXActionEvent_Color_Quarn_Reset;
    static int PLXActionEvent_Color_Shadow_Reset;
    static int PLXActionEvent_Color_HLQ_Reset;
    static int PLXActionEvent_Color_Saturation_Reset;
    static int PLXActionEvent_Color_Contrast_Reset;
    static int PLXActionEvent_Color_Brightness_Reset;
    static int PLXActionEvent_Color_Exposure_Reset;
    static int PLXActionEvent_Color_Red_Reset;
    static int PLXActionEvent_Color_Green_Reset;
    static int PLXActionEvent_Color_Blue_Reset;
    static int PLXActionEvent_Color_Sharpness_Reset;
    static int PLXActionEvent_Color_Denoise_Reset;

    static int PLXActionEvent_Curve_Preset1_Save;
    static int PLXActionEvent_Curve_Preset1_Load;
    static int PLXActionEvent_Curve_Preset2_Save;
    static int PLXActionEvent_Curve_Preset2_Load;
    static int PLXActionEvent_Curve_Preset3_Save;
    static int PLXActionEvent_Curve_Preset3_Load;
    static int PLXActionEvent_Curve_Preset4_Save;
    static int PLXActionEvent_Curve_Preset4_Load;
    static int PLXActionEvent_Curve_Preset5_Save;
    static int PLXActionEvent_Curve_Preset5_Load;
    static int PLXActionEvent_Curve_Preset6_Save;
    static int PLXActionEvent_Curve_Preset6_Load;
    static int PLXActionEvent_Curve_Preset7_Save;
    static int PLXActionEvent_Curve_Preset7_Load;

    static int PLXActionEvent_Curve_Highlights_X;
    static int PLXActionEvent_Curve_Highlights_Y;
    static int PLXActionEvent_Curve_Highlights_ResetMeta;
    static int PLXActionEvent_Curve_Highlights_ResetDefault;
    static int PLXActionEvent_Curve_Lights_X;
    static int PLXActionEvent_Curve_Lights_Y;
    static int PLXActionEvent_Curve_Lights_ResetMeta;
    static int PLXActionEvent_Curve_Lights_ResetDefault;
    static int PLXActionEvent_Curve_Midtones_X;
    static int PLXActionEvent_Curve_Midtones_Y;
    static int PLXActionEvent_Curve_Midtones_ResetMeta;
    static int PLXActionEvent_Curve_Midtones_ResetDefault;
    static int PLXActionEvent_Curve_Darks_X;
    static int PLXActionEvent_Curve_Darks_Y;
    static int PLXActionEvent_Curve_Darks_ResetMeta;
    static int PLXActionEvent_Curve_Darks_ResetDefault;
    static int PLXActionEvent_Curve_Shadows_X;
    static int PLXActionEvent_Curve_Shadows_Y;
    static int PLXActionEvent_Curve_Shadows_ResetMeta;
    static int PLXActionEvent_Curve_Shadows_ResetDefault;

    static int PLXActionEvent_Curve_Next;
    static int PLXActionEvent_Curve_Prev;

    static int PLXActionEvent_Player_In;
    static int PLXActionEvent_Player_Out;
    static int PLXActionEvent_Player_Jog;
    static int PLXActionEvent_Player_Play;
    static int PLXActionEvent_Player_PlayRev;
    static int PLXActionEvent_Player_SkipForward;
    static int PLXActionEvent_Player_SkipBackwards;
    static int PLXActionEvent_Player_Stop;
    static int PLXActionEvent_Player_Snapshot;
    static int PLXActionEvent_Player_Loop;
    static int PLXActionEvent_Player_Mark;

    static int PLXActionEvent_Grade0_Copy;
    static int PLXActionEvent_Grade0_Paste;
    static int PLXActionEvent_Grade1_Copy;
    static int PLXActionEvent_Grade1_Paste;
    static int PLXActionEvent_Grade2_Copy;
    static int PLXActionEvent_Grade2_Paste;
    static int PLXActionEvent_Grade3_Copy;
    static int PLXActionEvent_Grade3_Paste;

    static int PLXActionEvent_Log_Warning;
    static int PLXActionEvent_Log_Error;

    static int PLXActionEvent_Color_Detail;
    static int PLXActionEvent_Color_Detail_Reset;
    static int PLXActionEvent_Player_In_Reset;
    static int PLXActionEvent_Player_Out_Reset;

    static int PLXActionEvent_CDL_PowerResetDefault;
    static int PLXActionEvent_CDL_PowerResetMeta;
    static int PLXActionEvent_CDL_PowerRedChanged;
    static int PLXActionEvent_CDL_PowerGreenChanged;
    static int PLXActionEvent_CDL_PowerBlueChanged;
    static int PLXActionEvent_CDL_PowerXChanged;
    static int PLXActionEvent_CDL_PowerYChanged;
    static int PLXActionEvent_CDL_PowerBiasChanged;
    static int PLXActionEvent_CDL_PowerBias_Reset;

    static int PLXActionEvent_CDL_SlopeResetDefault;
    static int PLXActionEvent_CDL_SlopeResetMeta;
    static int PLXActionEvent_CDL_SlopeRedChanged;
    static int PLXActionEvent_CDL_SlopeGreenChanged;
    static int PLXActionEvent_CDL_SlopeBlueChanged;
    static int PLXActionEvent_CDL_SlopeXChanged;
    static int PLXActionEvent_CDL_SlopeBiasChanged;
    static int PLXActionEvent_CDL_SlopeYChanged;
    static int PLXActionEvent_CDL_SlopeBias_Reset;

    static int PLXActionEvent_CDL_OffsetResetDefault;
    static int PLXActionEvent_CDL_OffsetResetMeta;
    static int PLXActionEvent_CDL_OffsetRedChanged;
    static int PLXActionEvent_CDL_OffsetGreenChanged;
    static int PLXActionEvent_CDL_OffsetBlueChanged;
    static int PLXActionEvent_CDL_OffsetXChanged;
    static int PLXActionEvent_CDL_OffsetYChanged;
    static int PLXActionEvent_CDL_OffsetBiasChanged;
    static int PLXActionEvent_CDL_OffsetBias_Reset;

    static int PLXActionEvent_Color_Exposure_Adjust;
    static int PLXActionEvent_Color_Exposure_Adjust_Reset;

    static QHash<QString, int> ActionEventNameToIDMap;
    static QHash<int, QString> ActionEventIDToNameMap;
    static QHash<int, int> ActionEventIDToResetEventMap;

private:
    PLXActionEventHandler();

    void post(int id, int value, double analogValue, bool pressed);

    static std::atomic<QObject*> mActionEventTarget;
};
