#pragma once

#include <QString>

class QHBoxLayout;

// The caption between two grey lines that divides an effect editor into sections.
namespace EffectSectionHeader {
QHBoxLayout* create(QString const& title);
} // namespace EffectSectionHeader
