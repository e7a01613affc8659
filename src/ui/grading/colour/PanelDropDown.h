#pragma once

class TovaDropDown;

namespace GradingColour {

// The look of the level and transform drop-downs of the noise reduction and output transform panels.
void setUpPanelDropDown(TovaDropDown* box);

} // namespace GradingColour
