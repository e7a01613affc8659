/*
 * Shows a chroma noise reduction tick box and a flashing-pixel level list, and relays edits
 * between them and a colour model. User actions leave as this widget's own signals, which
 * connectTo ties to the model, and the model's signals come back into the setter slots. The clip's
 * colour version decides which rows exist: onClipChanged compares it with the stored one and
 * layOut rebuilds the grid. The controls are created once and stay with the widget; only the grid
 * around them is replaced.
 */
#include "ui/grading/colour/ImageNoiseReductionWidget.h"

#include "clip/kinds/K7QClip.h"
#include "look/ClipLookTypeConversions.h"
#include "look/ClipLookTypes.h"
#include "ui/grading/colour/DisplayedRawClip.h"
#include "ui/grading/colour/PanelDropDown.h"
#include "ui/widgets/TovaCheckBox.h"
#include "ui/widgets/TovaDropDown.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace ImageNoiseReductionLevels {

// The order here is the order of the list entries. Each value is also stored as the entry's data,
// so levels are looked up by value and never by position.
int const Levels[] = {
    ClipLookTypes::FlashingPixelAdjustmentOff,
    ClipLookTypes::FlashingPixelAdjustmentMild,
    ClipLookTypes::FlashingPixelAdjustmentMedium,
    ClipLookTypes::FlashingPixelAdjustmentStrong,
};

// The colour version the widget lays itself out for: a missing, unloaded or non-raw clip counts as 2.
int colorVersionOf(Clipptr_t const& clip)
{
    // The null test has to come first, and the raw clip is asked for only once the clip is loaded.
    if (!clip || !clip->is_loaded())
        return 2;
    auto const raw = GradingColour::displayedRawClip(clip);
    return raw ? raw->getColorVersion() : 2;
}

} // namespace ImageNoiseReductionLevels

ImageNoiseReductionWidget::ImageNoiseReductionWidget(int colorVersion, QWidget* parent)
    : QWidget(parent), m_chromaBox(new TovaCheckBox(tr("Chroma Noise Reduction"), this, true)),
      m_upperSpacer(new QWidget(this)), m_separator(new QFrame(this)), m_lowerSpacer(new QWidget(this)),
      m_levelBox(new TovaDropDown(this)), m_levelLabel(new QLabel(tr("Flashing Pixel Adjust"), this)),
      m_colorVersion(colorVersion)
{
    m_chromaBox->setChecked(true);
    m_chromaBox->setMinimumHeight(19);
    m_upperSpacer->setMinimumHeight(3);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setStyleSheet(QStringLiteral("color: rgba(67,67,67,255);"));
    m_lowerSpacer->setMinimumHeight(3);
    GradingColour::setUpPanelDropDown(m_levelBox);

    // The list is filled and the tick set before the connections below exist, so building the
    // panel sends no edit signals.
    fillLevels(m_currentLevel);
    layOut();

    connect(m_chromaBox, SIGNAL(pressed()), this, SIGNAL(editingStarted()));
    connect(m_chromaBox, SIGNAL(released()), this, SIGNAL(editingFinished()));
    connect(m_chromaBox, SIGNAL(optionClicked()), this, SIGNAL(resetChromaNoiseReductionToMeta()));
    // One toggle sends two signals, the changed one first, because Qt calls connections in the
    // order they were made.
    connect(m_chromaBox, SIGNAL(toggled(bool)), this, SIGNAL(chromaNoiseReductionChanged(bool)));
    connect(m_chromaBox, SIGNAL(toggled(bool)), this, SIGNAL(onChromaNoiseReductionDelta(bool)));
    connect(m_levelBox, SIGNAL(valueDelta(int, int)), this, SIGNAL(onFlashingPixelAdjustmentDelta(int, int)));
}

// The connections go by signature text, so the model can be a plain QObject, but a renamed signal
// or slot shows up only as a run-time warning. Call it once per model: a second call would deliver
// each signal twice.
void ImageNoiseReductionWidget::connectTo(QObject* colourModel)
{
    connect(this, SIGNAL(resetImageNoiseReductionToMeta()), colourModel,
            SLOT(resetImageNoiseReductionToMeta()));
    connect(this, SIGNAL(resetImageNoiseReductionToDefault()), colourModel,
            SLOT(resetImageNoiseReductionToDefault()));
    // These two go to signals of the model, which passes them on to its own listeners.
    connect(this, SIGNAL(editingStarted()), colourModel, SIGNAL(colorCorrectionStarted()));
    connect(this, SIGNAL(editingFinished()), colourModel, SIGNAL(colorCorrectionFinished()));
    connect(this, SIGNAL(resetChromaNoiseReductionToMeta()), colourModel,
            SLOT(resetChromaNoiseReductionToMeta()));
    connect(this, SIGNAL(chromaNoiseReductionChanged(bool)), colourModel,
            SLOT(chromaNoiseReductionChanged(bool)));
    connect(this, SIGNAL(onChromaNoiseReductionDelta(bool)), colourModel,
            SLOT(onChromaNoiseReductionDelta(bool)));
    connect(this, SIGNAL(onFlashingPixelAdjustmentDelta(int, int)), colourModel,
            SLOT(onFlashingPixelAdjustmentDelta(int, int)));
    connect(colourModel, SIGNAL(setChromaNoiseReductionEnabled(bool)), this,
            SLOT(setChromaNoiseReductionEnabled(bool)));
    connect(colourModel, SIGNAL(setFlashingPixelAdjustmentEnabled(bool)), this,
            SLOT(setFlashingPixelAdjustmentEnabled(bool)));
    connect(colourModel, SIGNAL(setChromaNoiseReduction(bool)), this, SLOT(setChromaNoiseReduction(bool)));
    connect(colourModel, SIGNAL(setFlashingPixelAdjustment(int)), this,
            SLOT(setFlashingPixelAdjustment(int)));
}

void ImageNoiseReductionWidget::fillLevels(int level)
{
    m_levelBox->clear();
    for (int value : ImageNoiseReductionLevels::Levels) {
        m_levelBox->addItem(ClipLookTypeConversions::getFlashingPixelAdjustmentText(
                                static_cast<ClipLookTypes::FlashingPixelAdjustmentType>(value)),
                            value);
    }
    // Emptying the list loses the selection, so the level has to be chosen again by value.
    setFlashingPixelAdjustment(level);
}

void ImageNoiseReductionWidget::setFlashingPixelAdjustment(int level)
{
    // Without the blocker, a level coming from the model would go back to it as a user's delta.
    QSignalBlocker const blocker(m_levelBox);
    int const index = m_levelBox->findData(level, Qt::UserRole);
    // A level that is not in the list leaves both the box and the remembered level as they were.
    if (index < 0)
        return;
    m_currentLevel = level;
    m_levelBox->setValue(index);
}

void ImageNoiseReductionWidget::setChromaNoiseReduction(bool value)
{
    m_chromaBox->setValue(value);
}

void ImageNoiseReductionWidget::setFlashingPixelAdjustmentEnabled(bool enabled)
{
    m_levelBox->setEnabled(enabled);
    m_levelLabel->setEnabled(enabled);
}

void ImageNoiseReductionWidget::setChromaNoiseReductionEnabled(bool enabled)
{
    // Unticked as a click would untick it, so the model hears of a real change.
    if (!enabled)
        m_chromaBox->setChecked(false);
}

void ImageNoiseReductionWidget::toggleShowAdvancedControls(bool flag)
{
    if (flag == m_showAdvanced)
        return;
    m_showAdvanced = flag;
    fillLevels(m_currentLevel);
}

void ImageNoiseReductionWidget::onClipChanged(const Clipptr_t& clip)
{
    int const version = ImageNoiseReductionLevels::colorVersionOf(clip);
    // Clips of the same version share a layout. Going from a version 3 clip to no clip gives 2, so
    // the chroma rows disappear.
    if (version == m_colorVersion)
        return;
    m_colorVersion = version;
    layOut();
}

void ImageNoiseReductionWidget::layOut()
{
    // Everything is hidden first, since a widget left out of the new grid would otherwise stay
    // visible at its old place. Only direct children are taken: the inner parts of a drop-down,
    // once hidden, would not return when the drop-down is shown.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->hide();
    if (m_grid) {
        // Deleting a layout item frees the item, not the widget it holds, so the controls survive.
        // The old grid must be gone before the next one is made, because a widget accepts only one
        // layout.
        while (QLayoutItem* item = m_grid->takeAt(0))
            delete item;
        delete m_grid;
    }
    m_grid = new QGridLayout(this);
    auto* spacer = new QSpacerItem(100, 1, QSizePolicy::Minimum, QSizePolicy::Minimum);
    int levelRow = 0;
    if (m_colorVersion >= 3) {
        m_grid->addWidget(m_chromaBox, 0, 1, 1, 2, Qt::AlignLeft);
        m_grid->addWidget(m_upperSpacer, 1, 0, 1, 4);
        m_grid->addWidget(m_separator, 2, 0, 1, 4);
        m_grid->addWidget(m_lowerSpacer, 3, 0, 1, 4);
        for (QWidget* widget : {static_cast<QWidget*>(m_chromaBox), m_upperSpacer,
                                static_cast<QWidget*>(m_separator), m_lowerSpacer})
            widget->show();
        // The chroma rows take 0 to 3, so the level moves down to row 4; without them it sits in
        // row 0.
        levelRow = 4;
    }
    m_grid->addWidget(m_levelBox, levelRow, 1, 1, 2, Qt::AlignRight);
    m_grid->addWidget(m_levelLabel, levelRow, 3);
    m_levelBox->show();
    m_levelLabel->show();
    // The grid takes ownership of the spacer, which the takeAt loop frees at the next rebuild. It
    // spans five rows with the chroma block and one without.
    m_grid->addItem(spacer, 0, 3, levelRow + 1, 4);
    m_grid->setSpacing(2);
    // This must follow setSpacing, which sets both directions and would undo the zero.
    m_grid->setVerticalSpacing(0);
    m_grid->setContentsMargins(0, 10, 5, 10);
    adjustSize();
}
