/*
 * Declares a panel that keeps a shared handle on one clip and pairs a slider with a spin box for
 * each of two blend parameters. Edits arrive in the private slots and are announced through the
 * signals, while setClip and the updateWidgets overloads take state from outside. Sliders work in
 * whole positions and spin boxes in real values, so toPosition links the two scales: 0.2509
 * becomes 250.
 */
#pragma once

#include "clip/Clip.h"

#include <QWidget>

#include <boost/shared_ptr.hpp>

// Clip.h is included in full because the nested TOVA::Clip::HdrMode needs the complete class;
// these types appear only as pointers or inside a shared_ptr, so a declaration is enough.
class ClipLookSettings;
class HdrBlendSettings;
class QStackedLayout;
class TovaDoubleSpinBox;
class TovaDropDown;
class TovaSlider;

using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

// The HDR panel: how the exposures of the clip in the viewer are blended and the one parameter of the
// chosen blend. It writes the clip's blend settings directly, with no undo step, and announces its edits.
class HdrWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HdrWidget(QWidget* parent = nullptr);
    ~HdrWidget() override;

    void connectTo(QObject* gradingModel, QObject* viewer);
    void updateWidgets(boost::shared_ptr<HdrBlendSettings> const& settings);
    void updateWidgets(boost::shared_ptr<ClipLookSettings> const& look);
    void setupHdrSettingsMenu(TOVA::Clip::HdrMode mode);
    Clipptr_t getClip() const { return m_clip; }

    TovaDropDown* modeBox() const { return m_modeBox; }
    TovaSlider* blendBiasSlider() const { return m_biasSlider; }
    TovaDoubleSpinBox* blendBiasSpinBox() const { return m_biasSpinBox; }
    TovaSlider* highlightCompressionSlider() const { return m_compressionSlider; }
    TovaDoubleSpinBox* highlightCompressionSpinBox() const { return m_compressionSpinBox; }
    int currentPage() const;

public slots:
    void setClip(const Clipptr_t& clip);

signals:
    void editingStarted();
    void editingFinished();
    void changed();
    void batchUpdateRequested();

private slots:
    void onHdrModeIndexChanged(int index);
    void onHdrBlendBiasSliderPressed();
    void onHdrBlendBiasSliderReleased();
    void onHdrBlendBiasSliderMoved(int position);
    void onHdrBlendBiasSliderChanged(int position);
    void onHdrBlendBiasSpinBoxChanged();
    void onHdrHighlightCompressionSliderPressed();
    void onHdrHighlightCompressionSliderReleased();
    void onHdrHighlightCompressionSliderMoved(int position);
    void onHdrHighlightCompressionSliderChanged(int position);
    void onHdrHighlightCompressionSpinBoxChanged();

private:
    boost::shared_ptr<HdrBlendSettings> currentSettings() const;
    // A slider position: the value, thousandths truncated toward zero.
    static int toPosition(float value);
    // The control to act on is a parameter, so the bias pair and the compression pair can go
    // through the same two helpers.
    void applySlider(int position, TovaDoubleSpinBox* spinBox);
    void applySpinBox(TovaDoubleSpinBox* spinBox, TovaSlider* slider);

    Clipptr_t m_clip;
    boost::shared_ptr<HdrBlendSettings> m_shownSettings;
    // None of these raw pointers has a default value, so the constructor must set them before an
    // accessor is used.
    TovaDropDown* m_modeBox;
    TovaSlider* m_biasSlider;
    TovaDoubleSpinBox* m_biasSpinBox;
    TovaSlider* m_compressionSlider;
    TovaDoubleSpinBox* m_compressionSpinBox;
    QStackedLayout* m_pages;
    QWidget* m_container;
};
