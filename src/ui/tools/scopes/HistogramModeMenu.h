#pragma once

#include "ui/viewer/HistogramMode.h"

class QMenu;

// The checkable mode entries of the scopes' menus, "Overlay", "RGB", "Red", "Green", "Blue" and, for the
// waveform, "Luma"; each carries its mode as data and the current one is checked.
void addHistogramModeActions(QMenu& menu, HistogramMode current, bool withLuma);
