#include "ui/grading/panel/SettingsPanelPresetWidget.h"

SettingsPanelPresetWidget::SettingsPanelPresetWidget(PanelStateTracker* tracker, QString const& sideName,
                                                     AccordionSidePanel::PanelSide side, QWidget* parent)
    : QWidget(parent), m_tracker(tracker), m_layoutName(sideName), m_side(side)
{
}
