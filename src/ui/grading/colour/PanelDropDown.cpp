/*
 * Applies one fixed set of sizes to a drop-down, so that panels using it look alike.
 */
#include "ui/grading/colour/PanelDropDown.h"

#include "ui/widgets/TovaDropDown.h"

namespace GradingColour {

void setUpPanelDropDown(TovaDropDown* box)
{
    box->setMaximumHeight(20);
    box->setMinimumWidth(200);
    box->setMaxVisibleItems(20);
    box->setContentsMargins(0, 4, 0, 4);
    box->setIconSize(QSize(120, 16));
}

} // namespace GradingColour
