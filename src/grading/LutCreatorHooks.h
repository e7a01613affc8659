#pragma once

#include "look/ClipLookTypes.h"

#include <QString>

#include <functional>

// What the user chose in the LUT creator dialog.
struct LutCreatorChoice
{
    ClipLookTypes::ColorSpaceType colorSpace = ClipLookTypes::ColorSpaceRec709;
    ClipLookTypes::GammaCurveType gamma = ClipLookTypes::GammaRec709;
    ClipLookTypes::ToneMapType toneMap = ClipLookTypes::ToneMapType(1);
    ClipLookTypes::RollOffType rollOff = ClipLookTypes::RollOffType(2);
    int hdrPeakNits = 1000;
    int cubeSize = 33;
    QString location;
    QString title; // the dialog's window title, for the message that follows
};

// The LUT creator dialog and the message box live above the model: the user interface registers them at
// start-up, and the grading controller calls them when set.
class LutCreatorHooks
{
public:
    // Runs the dialog modally, preselected with the look's colour space and gamma; true when accepted,
    // with `choice` filled.
    using RunDialog = std::function<bool(ClipLookTypes::ColorSpaceType, ClipLookTypes::GammaCurveType,
                                         LutCreatorChoice& choice)>;
    using ShowMessage = std::function<void(QString const& text, QString const& title)>;

    static void setHooks(RunDialog runDialog, ShowMessage showMessage);
    static RunDialog runDialog();
    static ShowMessage showMessage();
};
