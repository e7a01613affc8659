#pragma once

#include <QMetaType>

// What the scopes draw: a bit set that the viewer sends with its channel selection and that the histogram
// and waveform menus choose from. The histogram tests ModeParade first, the waveform ModeLuma, then
// ModeParade; otherwise the channel bits that are set are drawn overlaid.
enum HistogramMode : unsigned
{
    ModeR = 1,
    ModeG = 2,
    ModeB = 4,
    ModeOverlay = 7,
    ModeParade = 8,
    ModeLuma = 16
};

Q_DECLARE_METATYPE(HistogramMode)
