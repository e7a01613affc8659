#pragma once

#include "playback/AudioWaveform.h"
#include "playback/AudioWaveformSource.h"
#include "playback/AudioWaveformStream.h"
#include "playback/AudioWaveformTileSet.h"

#include <QMutex>
#include <QReadWriteLock>
#include <QThread>

#include <boost/shared_ptr.hpp>

#include <atomic>

namespace TOVA {
class Clip;
}

// Loads a waveform window, reduces it to peaks and paints it in tiles of 50 columns, on a thread of its
// own, so the display fills in while it works. A change of vertical scale alone only repaints.
class AudioWaveformRenderer : public QThread
{
    Q_OBJECT
public:
    explicit AudioWaveformRenderer(QObject* parent = nullptr);
    ~AudioWaveformRenderer() override;

    void setup(boost::shared_ptr<TOVA::Clip> const& clip, AudioWaveformStreamPtr const& stream,
               AudioWaveformSourcePtr const& source, int64_t startFrame, uint64_t frameCount, int32_t width,
               int32_t height, int32_t lowScale, int32_t highScale);
    void cancel() { m_cancel = true; }
    // Cancels a running render and waits for it, with no signal of it arriving afterwards.
    void stopRender();

    int32_t getWaveformBlockCount() const;
    AudioWaveformPeak getWaveformPeak(int32_t block) const;
    int32_t getBlockFromX(int32_t x) const { return x - getBlankWidth(); }
    int32_t getXFromBlock(int32_t block) const { return block + getBlankWidth(); }
    int32_t getBlankWidth() const;
    void setBlankWidth(int32_t width);
    int64_t getSampleIndex() const;
    void setSampleIndex(int64_t index);
    bool needsAnalysis() const { return m_needsAnalysis; }

    // A tile of `columns` columns from block `firstBlock`: black, a red middle line and the peaks.
    QImage drawTile(int32_t firstBlock, int32_t columns) const;

signals:
    void tileReady(AudioWaveformTilePtr tile);
    void peaksCalculated();

protected:
    void run() override;

private:
    void drawWaveform();
    void drawBlankWaveform();

    std::atomic<bool> m_cancel{false};
    AudioWaveformStreamPtr m_stream;
    boost::shared_ptr<AudioWaveform> m_waveform;
    boost::shared_ptr<TOVA::Clip> m_clip;
    AudioWaveformSourcePtr m_source;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint64_t m_frameCount = 0;
    int64_t m_startFrame = 0;
    int32_t m_blankWidth = 0;
    int64_t m_sampleIndex = -1;
    int32_t m_lowScale = 0;
    int32_t m_highScale = 0;
    bool m_needsAnalysis = true;
    mutable QReadWriteLock m_sampleIndexLock;
    mutable QReadWriteLock m_blankWidthLock;
    mutable QMutex m_waveformMutex;
};
