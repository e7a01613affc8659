/*
 * Offers two drop-downs, tone map and highlight roll-off, and keeps them in step with a colour
 * model. A user's choice goes from the box straight to the model as an old and new value; the
 * model's values return through the setter slots, which select silently. The roll-off list depends
 * on the advanced flag and is rebuilt when showAdvancedControls is called.
 */
#include "ui/grading/colour/ImageOutputTransformWidget.h"

#include "look/ClipLookTypeConversions.h"
#include "look/ClipLookTypes.h"
#include "ui/grading/colour/PanelDropDown.h"
#include "ui/widgets/TovaDropDown.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace ImageOutputTransformItems {

TovaDropDown* newBox(QWidget* parent)
{
    auto* box = new TovaDropDown(parent);
    GradingColour::setUpPanelDropDown(box);
    return box;
}

} // namespace ImageOutputTransformItems

ImageOutputTransformWidget::ImageOutputTransformWidget(OutputTransformSettings* monitorTransformSettings,
                                                       QWidget* parent)
    : QWidget(parent), m_grid(new QGridLayout(this)), m_monitorTransformSettings(monitorTransformSettings),
      m_toneMapBox(ImageOutputTransformItems::newBox(this)),
      m_toneMapLabel(new QLabel(tr("Output Tone Map"), this)),
      m_rollOffBox(ImageOutputTransformItems::newBox(this)),
      m_rollOffLabel(new QLabel(tr("Highlight Roll-Off"), this))
{
    using namespace ClipLookTypes;
    // The enum value is stored as item data, so the order shown can differ from the enum's order.
    for (ToneMapType value : {ToneMapLowContrast, ToneMapMediumContrast, ToneMapHighContrast, ToneMapNone})
        m_toneMapBox->addItem(ClipLookTypeConversions::getToneMapText(value), int(value));
    setToneMap(ToneMapMediumContrast);
    fillRollOffs();

    Qt::Alignment const cell = Qt::AlignLeft | Qt::AlignVCenter;
    m_grid->addWidget(m_toneMapBox, 0, 1, cell);
    m_grid->addWidget(m_toneMapLabel, 0, 2, cell);
    m_grid->addWidget(m_rollOffBox, 1, 1, cell);
    m_grid->addWidget(m_rollOffLabel, 1, 2, cell);
}

void ImageOutputTransformWidget::connectTo(QObject* colourModel)
{
    connect(this, SIGNAL(resetToMeta()), colourModel, SLOT(resetOutputTransformToMeta()));
    connect(this, SIGNAL(resetToDefault()), colourModel, SLOT(resetOutputTransformToDefault()));
    connect(m_rollOffBox, SIGNAL(valueDelta(int, int)), colourModel, SLOT(onHighlightRollOffDelta(int, int)));
    connect(m_toneMapBox, SIGNAL(valueDelta(int, int)), colourModel, SLOT(onToneMapDelta(int, int)));
    connect(colourModel, SIGNAL(setHighlightRollOff(int)), this, SLOT(setHighlightRollOff(int)));
    connect(colourModel, SIGNAL(setToneMap(int)), this, SLOT(setToneMap(int)));
}

// Blocks the box's signals so that a value set by code is not reported as a user's delta. A value
// missing from the list leaves the selection alone.
void ImageOutputTransformWidget::selectValue(TovaDropDown* box, int value)
{
    QSignalBlocker const blocker(box);
    int const index = box->findData(value, Qt::UserRole);
    if (index >= 0)
        box->setValue(index);
}

void ImageOutputTransformWidget::setHighlightRollOff(int value)
{
    selectValue(m_rollOffBox, value);
}

void ImageOutputTransformWidget::setToneMap(int value)
{
    selectValue(m_toneMapBox, value);
}

void ImageOutputTransformWidget::fillRollOffs()
{
    using namespace ClipLookTypes;
    QList<RollOffType> offered{RollOffVerySoft, RollOffSoft, RollOffMedium, RollOffHard};
    if (m_showAdvanced)
        offered.append(RollOffNone);
    {
        QSignalBlocker const blocker(m_rollOffBox);
        m_rollOffBox->clear();
        for (RollOffType value : offered)
            m_rollOffBox->addItem(ClipLookTypeConversions::getRollOffText(value), int(value));
    }
    // Each refill ends on medium, so a caller that wants to keep the selection must save it
    // beforehand.
    setHighlightRollOff(RollOffMedium);
}

void ImageOutputTransformWidget::showAdvancedControls(bool flag)
{
    // Read before the refill, which resets the box. A hard roll-off is restored under either flag;
    // with the flag off, RollOffNone is no longer listed and the box stays on medium.
    int const shown = m_rollOffBox->currentData(Qt::UserRole).toInt();
    m_showAdvanced = flag;
    fillRollOffs();
    setHighlightRollOff(shown);
}
