#pragma once

#include "ui/tools/scopes/ScopeData.h"

#include <QSize>
#include <QThread>

#include <boost/shared_ptr.hpp>

#include <atomic>

namespace TOVA {
class TovaZarnImage;
} // namespace TOVA

// The scopes' analysis thread: counts the 8-bit red, green and blue levels of one decoded frame over the
// whole image and per column, and publishes them in the histogram and waveform structures it owns.
// Everything but run() is called on the GUI thread; the caller starts a run only when the last one ended.
class ImageAnalyzer : public QThread
{
    Q_OBJECT
public:
    explicit ImageAnalyzer(QObject* parent = nullptr);
    ~ImageAnalyzer() override;

    void setImage(boost::shared_ptr<TOVA::TovaZarnImage> image, bool subsample, QSize const& referenceSize);
    void setHistogramScale(HistogramScale scale);
    void cancel();

    // The column step of a frame width: with subsampling, wider frames take every 2nd, 4th or 8th pixel.
    static int columnStep(int width, bool subsample);
    // The waveform's display gain for a frame of `bytes` bytes analysed into `columns` columns.
    static float waveformGain(std::uint64_t bytes, int columns);

    HistogramData* getHistogramData() { return &histogramData; }
    WaveformData* getWaveformData() { return &waveformData; }

signals:
    void histogramDataReady(HistogramData* p_data);
    void waveformDataReady(WaveformData* data);

protected:
    void run() override;

private:
    void extract(TOVA::TovaZarnImage& source);

    // Both written by the GUI thread while a run may read them.
    std::atomic<bool> cancelRequested{false};
    boost::shared_ptr<TOVA::TovaZarnImage> image;
    bool subsample = false;
    QSize referenceSize{-1, -1};
    std::atomic<int> histogramScale{ScaleAverage};
    HistogramData histogramData;
    WaveformData waveformData;
};
