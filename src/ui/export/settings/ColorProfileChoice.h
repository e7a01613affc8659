#pragma once

class QComboBox;

namespace ColorProfileChoice {

// "None" with an empty path, then every installed profile by description with its path as the value.
void fill(QComboBox* box);

} // namespace ColorProfileChoice
