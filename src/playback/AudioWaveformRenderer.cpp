/*
 * Turns a window of a clip's audio into peaks and then into image tiles on a worker thread.
 * setup() stores the window while no render is running; once the thread is started, run() sets up
 * and loads the stream, has the peaks calculated and emits the tiles from left to right. The peaks
 * stay in m_waveform between runs, so a repaint can skip loading. Peaks, blank width and sample
 * index have a lock each because other threads may query them during a render.
 */
#include "playback/AudioWaveformRenderer.h"

#include "audio/AudioRounding.h"
#include "core/Logger.h"
#include "core/ThreadName.h"

#include <QPainter>
#include <QPainterPath>

#include <boost/make_shared.hpp>

AudioWaveformRenderer::AudioWaveformRenderer(QObject* parent)
    : QThread(parent), m_waveform(boost::make_shared<AudioWaveform>())
{
    // The tile pointer type must be known to Qt's meta-type system before a queued signal can
    // carry it to another thread.
    qRegisterMetaType<AudioWaveformTilePtr>("AudioWaveformTilePtr");
}

AudioWaveformRenderer::~AudioWaveformRenderer()
{
    stopRender();
}

// Signals are blocked before the flag is raised, so a tile finished during the wait is not
// emitted. The flag is polled in the drawing loops, so a stop during loading or analysis lasts
// until that step ends. It is cleared after wait(), as clearing it earlier would let the old
// render go on, while leaving it set would cancel the next one.
void AudioWaveformRenderer::stopRender()
{
    bool const blocked = blockSignals(true);
    m_cancel = true;
    wait();
    m_cancel = false;
    blockSignals(blocked);
}

void AudioWaveformRenderer::setup(boost::shared_ptr<TOVA::Clip> const& clip,
                                  AudioWaveformStreamPtr const& stream, AudioWaveformSourcePtr const& source,
                                  int64_t startFrame, uint64_t frameCount, int32_t width, int32_t height,
                                  int32_t lowScale, int32_t highScale)
{
    // run() reads the window members without a lock, so the thread must have ended before they
    // change.
    stopRender();
    // Compared with the stored values, so this has to come before the assignments below.
    bool const sameWindow = frameCount == m_frameCount && startFrame == m_startFrame && width == m_width &&
                            height == m_height && clip == m_clip && stream == m_stream && source == m_source;
    // The old peaks are reused when the window is the same and the low scale differs; a repeated
    // identical setup analyses again.
    m_needsAnalysis = !(sameWindow && lowScale != m_lowScale);
    m_clip = clip;
    m_stream = stream;
    m_source = source;
    m_startFrame = startFrame;
    m_frameCount = frameCount;
    m_width = width;
    m_height = height;
    m_lowScale = lowScale;
    m_highScale = highScale;
}

int32_t AudioWaveformRenderer::getWaveformBlockCount() const
{
    QMutexLocker locker(&m_waveformMutex);
    return m_waveform->getBlockCount();
}

// calculate() runs under the same mutex, so a call during the analysis waits for it to end.
AudioWaveformPeak AudioWaveformRenderer::getWaveformPeak(int32_t block) const
{
    QMutexLocker locker(&m_waveformMutex);
    return m_waveform->getPeak(block);
}

int32_t AudioWaveformRenderer::getBlankWidth() const
{
    QReadLocker locker(&m_blankWidthLock);
    return m_blankWidth;
}

void AudioWaveformRenderer::setBlankWidth(int32_t width)
{
    QWriteLocker locker(&m_blankWidthLock);
    m_blankWidth = width;
}

int64_t AudioWaveformRenderer::getSampleIndex() const
{
    QReadLocker locker(&m_sampleIndexLock);
    return m_sampleIndex;
}

void AudioWaveformRenderer::setSampleIndex(int64_t index)
{
    QWriteLocker locker(&m_sampleIndexLock);
    m_sampleIndex = index;
}

void AudioWaveformRenderer::run()
{
    VOS::thread_setname("AudioWaveformRenderer");
    if (!m_needsAnalysis) {
        drawWaveform();
        return;
    }
    if (!m_stream || !m_stream->setup(m_clip, m_frameCount, m_source, m_startFrame)) {
        Logger::Instance().log(Logger::LevelVerbose, "stream can't be setup");
        // Without a usable stream the whole width becomes one blank tile with its middle line.
        setBlankWidth(m_width);
        drawBlankWaveform();
        return;
    }
    if (!m_stream->load()) {
        Logger::Instance().log(Logger::LevelVerbose, "stream can't be loaded");
        return;
    }
    AudioWaveformBufferPtr const buffer = m_stream->getBuffer();
    if (!buffer) {
        Logger::Instance().log(Logger::LevelVerbose, "bad stream buffer");
        return;
    }
    AudioWaveformStream::Info const info = m_stream->getInfo();
    setSampleIndex(info.startSample);
    int32_t blocks = m_width;
    int32_t blank = 0;
    if (m_source && m_source->getSourceType() == AudioWaveformSource::CameraAudio && m_startFrame < 0 &&
        m_frameCount > 0) {
        // A camera source starts reading at sample 0 at the earliest, so the part of the window
        // before frame 0 becomes blank columns. A start of -25 with 100 frames in 400 columns
        // gives 25 * 400 / 100 = 100 blank columns and leaves 300 blocks.
        blank = int32_t(AudioRounding::nearest(float(-m_startFrame) * float(m_width) / float(m_frameCount)));
        blank = std::min(blank, m_width);
        blocks = m_width - blank;
    }
    setBlankWidth(blank);
    bool calculated = false;
    {
        QMutexLocker locker(&m_waveformMutex);
        calculated = m_waveform->calculate(buffer->getBuffer(), buffer->getSize(), info.sampleCount, blocks);
    }
    if (!calculated) {
        Logger::Instance().log(Logger::LevelVerbose, "bad waveform");
        return;
    }
    // Emitted after the mutex is released: a directly connected slot that asks for a peak would
    // otherwise lock the non-recursive mutex twice.
    emit peaksCalculated();
    drawWaveform();
}

// Block and x advance together, with x ahead by the blank width. For 120 columns and no blank part
// the tiles start at 0, 50 and 100 and are 50, 50 and 20 columns wide.
void AudioWaveformRenderer::drawWaveform()
{
    drawBlankWaveform();
    int32_t const blocks = getWaveformBlockCount();
    int32_t x = getBlankWidth();
    int32_t block = 0;
    while (x < m_width && !m_cancel && block < blocks) {
        int32_t const columns = std::min(AudioWaveformTileSet::TileWidth, m_width - x);
        emit tileReady(boost::make_shared<AudioWaveformTile>(drawTile(block, columns), double(x)));
        block += columns;
        x += columns;
    }
}

QImage AudioWaveformRenderer::drawTile(int32_t firstBlock, int32_t columns) const
{
    QImage image(std::max(columns, 1), std::max(m_height, 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(QColor(255, 0, 0));
    int const half = m_height / 2;
    painter.drawLine(0, half, columns, half);
    QPainterPath path(QPointF(0, half));
    QMutexLocker locker(&m_waveformMutex);
    // A scale of 0 stands for the full 32-bit range. The default low scale is negative, so a
    // negative low gives a positive ratio and moves down: at height 100 a low of -1073741824 lands
    // at 50 + 0.5 * 50 = 75, and a high of 1073741824 at about 25.
    float const lowScale = m_lowScale ? float(m_lowScale) : -2147483648.0f;
    float const highScale = m_highScale ? float(m_highScale) : 2147483647.0f;
    for (int32_t i = 0; i < columns && !m_cancel; ++i) {
        float const low = float(m_waveform->getLowPeak(firstBlock + i));
        float const high = float(m_waveform->getHighPeak(firstBlock + i));
        path.lineTo(i, half + low / lowScale * half);
        path.lineTo(i, half - high / highScale * half);
    }
    // The path holds all it needs by now, so other readers of the peaks need not wait for the
    // painting.
    locker.unlock();
    if (!m_cancel)
        painter.drawPath(path);
    return image;
}

void AudioWaveformRenderer::drawBlankWaveform()
{
    int32_t const blank = getBlankWidth();
    if (blank <= 0)
        return;
    QImage image(blank, std::max(m_height, 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(QColor(255, 0, 0));
    painter.drawLine(0, m_height / 2, blank, m_height / 2);
    painter.end();
    emit tileReady(boost::make_shared<AudioWaveformTile>(image, 0.0));
}
