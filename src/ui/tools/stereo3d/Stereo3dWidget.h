/*
 * Declares a panel in which each convergence direction is an Axis: a flag for the direction, a
 * spin box, a slider and three remembered values. The private convergence methods take an Axis as
 * argument, so one body can serve both directions, while the public slots and setters are named
 * per direction. The clip being edited is kept in one shared pointer, and the signals tell
 * listeners about colour match picking, convergence and the start and end of editing.
 */
#pragma once

#include "ui/tools/framing/FramingTypes.h"

#include <QWidget>

#include <boost/shared_ptr.hpp>

// Forward declarations are enough because the class holds these widgets by pointer only; a source
// that calls into them needs their headers.
class QGroupBox;
class QPushButton;
class TovaEyeDropperButton;
class TovaPushButton;
class TovaSlider;
class TovaSpinBox;

namespace TOVA {
// boost::shared_ptr accepts an incomplete type as long as the clip is created and used where its
// definition is visible.
class Clip3d;
} // namespace TOVA

// The stereo 3D panel: eye offset, locked looks, swapped eyes and convergence of the viewer's 3D clip.
// Convergence is applied live while the user types or drags and becomes one undo entry per edit; the
// controls hold twice the clip's convergence in pixels.
class Stereo3dWidget : public QWidget
{
    Q_OBJECT
public:
    explicit Stereo3dWidget(QWidget* parent = nullptr);
    ~Stereo3dWidget() override;

    // Returns a copy of the pointer, so a caller shares ownership and may keep the clip alive
    // after the panel has moved on. It is null while no clip is held.
    boost::shared_ptr<TOVA::Clip3d> getClip() const { return m_clip; }
    void internalSetOffset(int offset);
    void internalSetLockLooks(bool lock);
    void internalSetHorizontalConvergence(int value);
    void internalSetVerticalConvergence(int value);
    bool validHorizontalConvergenceValue(int value) const;
    bool validVerticalConvergenceValue(int value) const;

    TovaSpinBox* offsetSpinBox() const { return m_offset; }
    QPushButton* lockLooksButton() const;
    TovaSpinBox* horizontalSpinBox() const { return m_horizontal.spin; }
    TovaSpinBox* verticalSpinBox() const { return m_vertical.spin; }
    TovaSlider* horizontalSlider() const { return m_horizontal.slider; }
    TovaSlider* verticalSlider() const { return m_vertical.slider; }
    QGroupBox* colorMatchGroup() const { return m_colorMatch; }

signals:
    void colorMatchPickingStarted();
    void colorMatchPickingFinished();
    void cancelColorMatchPicking();
    void clearColorMatch();
    void convergenceChanged();
    void editingStarted();
    void editingFinished();

public slots:
    void setClip(Clipptr_t const& clip);
    void onOffsetSpinBoxEdited();
    void onOffsetPlusButtonClicked();
    void onOffsetMinusButtonClicked();
    void onLockLooksButtonClicked(bool checked);
    void onSwapEyesButtonClicked();
    void onHorizontalConvergenceChanged(int value);
    void onVerticalConvergenceChanged(int value);
    void onHorizontalConvergenceDelta(int oldValue, int newValue);
    void onVerticalConvergenceDelta(int oldValue, int newValue);
    void onHITSliderPressed();
    void onVITSliderPressed();
    void onHITSliderReleased();
    void onVITSliderReleased();
    void resetStereo3dToMeta();
    void resetStereo3dToDefault();
    void onColorMatchPickerClicked();
    void onColorMatchLeftEyePicked();
    void onColorMatchFinished();
    void onCancelColorMatchClicked();
    void onClearColorMatchClicked();

private:
    // Every member but the flag has a default, so Axis{true} sets the direction and leaves the
    // widget pointers null and the values 0.
    struct Axis
    {
        bool horizontal;
        TovaSpinBox* spin = nullptr;
        TovaSlider* slider = nullptr;
        int lastAccepted = 0;
        int press = 0;
        // The clip's value as the last command (or the loaded clip) left it; a delta starts there.
        int committed = 0;
    };

    void buildConvergenceRow(Axis& axis, QString const& label, QWidget* parent, class QVBoxLayout* layout);
    bool valid(bool horizontal, int value) const;
    void liveConvergence(Axis& axis, int value);
    void convergenceDelta(Axis& axis, int oldValue, int newValue);
    void sliderMoved(Axis& axis, int value);
    void sliderReleased(Axis& axis);
    void pushConvergence(Axis const& axis, int oldValue, int newValue);
    void internalSetConvergence(Axis& axis, int value);
    void loadConvergence(Axis& axis, int clipValue);
    void pushOffset(int offset);

    boost::shared_ptr<TOVA::Clip3d> m_clip;
    // Unlike the pointers in Axis, the widget pointers from here on have no default: the
    // constructor has to set them before an accessor such as colorMatchGroup() reads one.
    TovaSpinBox* m_offset;
    TovaPushButton* m_lockLooks;
    bool m_picking = false;
    TovaPushButton* m_leftEye;
    TovaPushButton* m_rightEye;
    TovaPushButton* m_stopPicking;
    TovaPushButton* m_clearColorMatch;
    QGroupBox* m_colorMatch;
    Axis m_horizontal{true};
    Axis m_vertical{false};
};
