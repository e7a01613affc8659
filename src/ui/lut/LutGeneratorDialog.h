#pragma once

#include "look/ClipLookTypes.h"
#include "look/OutputTransformSettings.h"
#include "ui/widgets/TovaDialog.h"

class QLineEdit;
class TovaCorrectionControl;
class TovaDropDown;

// The modal choice of output transform and lattice for a creative 3D LUT made from the current look.
// It writes nothing itself and keeps nothing between uses.
class LutGeneratorDialog : public TovaDialog
{
    Q_OBJECT
public:
    LutGeneratorDialog();

    // Registers the dialog and its success message with the grading controller.
    static void registerHooks();

    int colorSpace() const;
    int gamma() const;
    int toneMap() const;
    int rollOff() const;
    int cubeSize() const;
    int hdrPeakNits() const;
    QString location() const;
    void setColorSpace(ClipLookTypes::ColorSpaceType colorSpace);
    void setGamma(ClipLookTypes::GammaCurveType gamma);

    TovaDropDown* colorSpaceBox() const { return m_colorSpace; }
    TovaDropDown* gammaBox() const { return m_gamma; }
    TovaDropDown* toneMapBox() const { return m_toneMap; }
    TovaDropDown* rollOffBox() const { return m_rollOff; }
    TovaDropDown* cubeSizeBox() const { return m_cubeSize; }
    TovaCorrectionControl* hdrPeakNitsControl() const { return m_hdrPeakNits; }

public slots:
    void onGammaComboBoxChanged(int index);
    void onBrowseClicked();

private:
    void applyEnablingRule();

    OutputTransformSettings m_settings;
    TovaDropDown* m_colorSpace;
    TovaDropDown* m_gamma;
    TovaCorrectionControl* m_hdrPeakNits;
    TovaDropDown* m_toneMap;
    TovaDropDown* m_rollOff;
    TovaDropDown* m_cubeSize;
    QLineEdit* m_location;
};
