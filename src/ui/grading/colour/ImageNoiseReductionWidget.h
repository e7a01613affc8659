/*
 * Declares a panel whose signals carry user edits out and whose slots take the model's state in,
 * with the rows chosen by the clip's colour version.
 */
#pragma once

#include <QWidget>

#include <boost/shared_ptr.hpp>

class QFrame;
class QGridLayout;
class QLabel;
class TovaCheckBox;
class TovaDropDown;

namespace TOVA {
class Clip;
} // namespace TOVA

using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

// The noise reduction panel: chroma noise reduction (QLM2 clips only) and the flashing-pixel level.
class ImageNoiseReductionWidget : public QWidget
{
    Q_OBJECT
public:
    ImageNoiseReductionWidget(int colorVersion, QWidget* parent = nullptr);

    // The model must offer the signals and slots that are named as text in the implementation.
    void connectTo(QObject* colourModel);

    TovaCheckBox* chromaBox() const { return m_chromaBox; }
    QFrame* separator() const { return m_separator; }
    TovaDropDown* levelBox() const { return m_levelBox; }
    QLabel* levelLabel() const { return m_levelLabel; }
    int currentLevel() const { return m_currentLevel; }
    int colorVersion() const { return m_colorVersion; }

signals:
    void resetImageNoiseReductionToMeta();
    void resetImageNoiseReductionToDefault();
    void editingStarted();
    void editingFinished();
    void resetChromaNoiseReductionToMeta();
    // Declared for the grading controller's reset wiring; no control of this widget emits them.
    void resetChromaNoiseReductionToDefault();
    void resetFlashingPixelAdjustmentToMeta();
    void resetFlashingPixelAdjustmentToDefault();
    void chromaNoiseReductionChanged(bool value);
    void onChromaNoiseReductionDelta(bool value);
    // Carries the old and the new level, unlike the chroma signals, which carry just the new
    // state.
    void onFlashingPixelAdjustmentDelta(int oldValue, int newValue);

public slots:
    void setFlashingPixelAdjustment(int level);
    void setChromaNoiseReduction(bool value);
    void setFlashingPixelAdjustmentEnabled(bool enabled);
    void setChromaNoiseReductionEnabled(bool enabled);
    void toggleShowAdvancedControls(bool flag);
    void onClipChanged(const Clipptr_t& clip);

private:
    void fillLevels(int level);
    void layOut();

    // Replaced at each layout, so do not keep a copy of this pointer.
    QGridLayout* m_grid = nullptr;
    TovaCheckBox* m_chromaBox;
    // The two spacers and the line belong to the chroma row and are shown only together with it.
    QWidget* m_upperSpacer;
    QFrame* m_separator;
    QWidget* m_lowerSpacer;
    TovaDropDown* m_levelBox;
    QLabel* m_levelLabel;
    // The last level that was set and found in the list; refilling the list selects it again.
    int m_currentLevel = 0;
    bool m_showAdvanced = false;
    // Compared with the next clip's version to decide whether a new layout is needed.
    int m_colorVersion;
};
