/*
 * Makes one widget serve both as a QWidget and as a ClipFramingSource, so other code can ask for
 * the current framing without knowing the controls. Framings come in through update() or
 * updateCrop(), and edits go out as framingDelta with the states before and after. The slots named
 * after a control expect its new value to be in place already, since they read it back from there.
 */
#pragma once

#include "ui/tools/framing/ClipFramingSource.h"

#include <QWidget>

#include <memory>

// The framing tool: shows one framing and reports every change of its controls as a named edit, keeping a
// centre crop centred, edge crops at their edge, a locked aspect ratio and the rectangle inside the source.
// It never changes a clip itself.
class ClipFramingWidget : public QWidget, public ClipFramingSource
{
    Q_OBJECT
public:
    explicit ClipFramingWidget(QWidget* parent = nullptr);
    ~ClipFramingWidget() override;

    ClipFramingSettingsPtr getFramingSettings() const override;

    int getCropSetting() const;
    bool isCropEnabled() const;
    int getOriginX() const;
    int getOriginY() const;
    int getWidth() const;
    int getHeight() const;
    int getCropSourceWidth() const;
    int getCropSourceHeight() const;
    bool getUseClipSourceSize() const;
    int getFitType() const;
    bool getFlipHorizontal() const;
    bool getFlipVertical() const;
    float getRotation() const;
    bool getAspectLocked() const;
    int getAspectRatio() const;
    int getAspectSetting() const;

    bool isNoCropSetting() const;
    bool isFitWidthSetting() const;
    bool isNoRotation() const;
    bool isNoFlip() const;

    void setControlsDisabled(bool disabled);

signals:
    // The name labels the edit, for example "Framing Width". The slots for user edits send both
    // flags as true; update() sends undoredo as false.
    void framingDelta(const QString& name, ClipFramingSettingsPtr before, ClipFramingSettingsPtr after,
                      bool notify, bool undoredo);
    void setFramingToUserAction();
    void setFramingToUserTitle();
    void setFramingToFrameGuide();

public slots:
    void updateActions(bool userAction, bool titleAction, bool frameGuide);
    // Hides the repaint overloads of QWidget::update(); on this type a repaint has to be requested
    // as QWidget::update().
    void update(ClipFramingSettingsPtr settings, bool notifyObservers);
    void updateCrop(ClipFramingSettingsPtr settings);
    void setCropEnabled(bool enabled);
    void setFitEnabled(bool enabled);
    void setFlipEnabled(bool enabled);
    void setRotationEnabled(bool enabled);
    void updateCropPreset(int index);
    void onOriginXDelta(int oldValue, int newValue);
    void onOriginYDelta(int oldValue, int newValue);
    void onWidthDelta(int oldValue, int newValue);
    void onHeightDelta(int oldValue, int newValue);
    void updateResolution(int index);
    void updateSourceWidth();
    void updateSourceHeight();
    void updateFit(int index);
    void updateFlipHorizontal(bool checked);
    void updateFlipVertical(bool checked);
    void updateRotation(int index);
    void updateAspectLocked(bool checked);
    void updateAspectRatio(int index);
    void onFramingDelta(const QString& name, bool notify, bool undoredo);

private:
    // Tells validateInputs() which control the user changed, and so which value leads while the
    // others adapt.
    enum InputSource
    {
        SourceOriginX = 0,
        SourceOriginY = 1,
        SourceWidth = 2,
        SourceHeight = 3,
        SourceAspectRatio = 4,
        SourceAspectLock = 5
    };

    struct Private;

    void buildControls();
    void updateCropControlsEnabled();
    void validateInputs(InputSource source, int oldValue);

    // A shared_ptr fixes its deleter when the object is made, so it can be destroyed even where
    // Private is an incomplete type.
    std::shared_ptr<Private> d;
};
