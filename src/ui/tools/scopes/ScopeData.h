#pragma once

#include <QMetaType>
#include <QMutex>
#include <QObject>

#include <array>
#include <cstdint>
#include <vector>

// How the histogram is normalised for display.
enum HistogramScale : int
{
    // Four times the mean bin count (over the 256 bins, of the mean of the three channels).
    ScaleAverage = 32,
    // The largest bin count of any channel.
    ScalePeak = 64
};

struct ScopePoint
{
    float x = 0;
    float y = 0;
};

// The histogram of the last analysed frame. Written by the analysis thread, read by the views; every field
// below the mutex is guarded by it.
struct HistogramData
{
    QMutex mutex;
    // 1 / normaliser; 0 when nothing was counted, and then the views draw neither curves nor bars.
    float scale = 0;
    float lowClip = 0;
    float highClip = 0;
    // Red, green, blue: x the bin, y its count.
    std::array<std::array<ScopePoint, 256>, 3> points{};
    // The analyzer that owns this structure; views hold it weakly and drop the data when it goes.
    QObject* owner = nullptr;
};

// The per-column level counts of the last analysed frame, point p = level x columns + column.
struct WaveformData
{
    QMutex mutex;
    std::vector<float> positions;
    std::vector<float> values;
    std::uint64_t pointCount = 0;
    float gain = 0;
    QObject* owner = nullptr;
};

Q_DECLARE_METATYPE(HistogramScale)
Q_DECLARE_METATYPE(HistogramData*)
Q_DECLARE_METATYPE(WaveformData*)
