/*
 * Feeds frames to a single analysis thread and shows the results in a histogram and a waveform.
 * setStillMode() remembers the newest frame and starts a run if none is active; onFinished()
 * clears `busy` and, while still, starts another run if something newer arrived meanwhile.
 * `offered` and `analysedOffer` tell whether that is so. During playback, frames that arrive in a
 * run are skipped, which keeps the analysis from falling behind. Picked points are read from the
 * analysed frame, so the readout fits the curves.
 */
#include "ui/tools/scopes/ScopesTool.h"

#include "frames/TovaZarnImage.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/tools/scopes/Histogram.h"
#include "ui/tools/scopes/HistogramWidget.h"
#include "ui/tools/scopes/ImageAnalyzer.h"
#include "ui/tools/scopes/Waveform.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QSurfaceFormat>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdint>

ScopesTool::ScopesTool(QWidget* parent) : QSplitter(parent)
{
    setWindowTitle(tr("Scopes"));
    analyzer = new ImageAnalyzer(this);
    histogramWidget = new HistogramWidget;
    createWaveform();
    addWidget(histogramWidget);
    // The container's parent is the holder widget made in createWaveform(), which supplies the
    // margins, so the holder is what goes into the splitter.
    addWidget(waveformContainer->parentWidget());

    connect(analyzer, &QThread::finished, this, &ScopesTool::onFinished);
    connect(analyzer, &ImageAnalyzer::histogramDataReady, histogramWidget->histogram,
            &Histogram::setHistogramBins);
    connect(analyzer, &ImageAnalyzer::histogramDataReady, this, &ScopesTool::setHistogramBins);
    showWaveform(true);
    connect(histogramWidget->histogram, &Histogram::histogramScaleChanged, this,
            &ScopesTool::onHistogramScaleChanged);

    resize(317, 400);
    resizeTimer = new QTimer(this);
    // resizeEvent() starts this timer, and its timeout evens out the two panes.
    resizeTimer->setSingleShot(true);
    resizeTimer->setInterval(50);
    connect(resizeTimer, &QTimer::timeout, this, &ScopesTool::onResize);
}

ScopesTool::~ScopesTool()
{
    // The analyzer waits for a running extraction before the views it signals go.
    delete analyzer;
    analyzer = nullptr;
}

void ScopesTool::createWaveform()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    waveform = new Waveform(format);
    // The waveform is a native window, so it needs a container widget to sit in a layout. The
    // container takes ownership of the window.
    waveformContainer = QWidget::createWindowContainer(waveform);
    waveformContainer->setContentsMargins(0, 0, 0, 0);
    waveformContainer->setStyleSheet(QStringLiteral("QWidget { background-color: black; }"));
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(waveformContainer, 1);
}

void ScopesTool::setStillMode(bool is_still, bool is_mon_out, TOVA::Frame::FrameType activeFrameType,
                              TOVA::FrameList frames, const QSize& size)
{
    // Recorded even when nothing gets analysed below, because onFinished() decides by it whether
    // another run is due.
    still = is_still;
    // Without real-time scopes the views are grey during playback and live on a still frame. With
    // them, the views are grey just while `is_mon_out` is set.
    bool const gray = (!realTimeEnabled && !is_still) || (realTimeEnabled && is_mon_out);
    histogramWidget->histogram->setGrayOut(gray);
    waveform->setGrayOut(gray);
    if (gray || frames.isEmpty())
        return;

    // Searched from the back, so the last frame of the active type wins; without a match the first
    // frame in the list is used.
    auto const match = std::find_if(frames.crbegin(), frames.crend(), [&](TOVA::Frame const& frame) {
        return frame.frameType == activeFrameType;
    });
    latestImage = match != frames.crend() ? match->image : frames.first().image;
    latestFrameSize = size;
    noPicture = false;
    ++offered;
    // The frame is already stored and counted, so onFinished() can pick it up later.
    if (busy)
        return;
    busy = true;
    analysedOffer = offered;
    // No run is active here, so a scale that had to wait can be handed over.
    if (pendingScale) {
        analyzer->setHistogramScale(*pendingScale);
        pendingScale.reset();
    }
    // Kept apart from latestImage, which may move on to newer frames while this one is analysed.
    // setCurrentPoint() reads its colours here.
    analysedImage = latestImage;
    // Pixels are skipped just during real-time playback, where speed matters; a still frame is
    // counted in full.
    analyzer->setImage(latestImage, realTimeEnabled && !is_still, latestFrameSize);
    analyzer->start(QThread::InheritPriority);
}

// Wraps the stored image in a one-entry list and sends it through setStillMode() again, so the
// rules for grey views and busy runs apply here too. The type 0 given to the frame matches the one
// passed as active.
void ScopesTool::offerLatestImage(bool isStill)
{
    TOVA::Frame frame;
    frame.frameType = 0;
    frame.image = latestImage;
    TOVA::FrameList list;
    list << frame;
    setStillMode(isStill, false, 0, list, latestFrameSize);
}

void ScopesTool::onFinished()
{
    busy = false;
    if (noPicture) {
        // The data of the run just ended came in before this: they are of the picture that went.
        clearViews();
        return;
    }
    // While still, the scopes end on the frame shown: what was offered during the run (a step, a grade, a
    // new scale) gets one more run, with the newest frame.
    if (still && (offered != analysedOffer || pendingScale))
        offerLatestImage(true);
}

void ScopesTool::showNoPicture()
{
    // Every frame of a playing audio clip comes here: the views are cleared once.
    if (noPicture)
        return;
    noPicture = true;
    latestImage.reset();
    analysedImage.reset();
    clearViews();
}

void ScopesTool::clearViews()
{
    // Null data makes the views drop their pointers into the analyzer. The signals below let
    // listeners outside this widget do the same.
    histogramWidget->histogram->setHistogramBins(nullptr);
    waveform->setWaveformBin(nullptr);
    histogramWidget->clearLabelColors();
    currentColor = QColor();
    emit setHistogramBins(nullptr);
    emit pictureCleared();
}

void ScopesTool::setCurrentPoint(float x, float y)
{
    TOVA::TovaZarnImage* const image = analysedImage.get();
    if (!image || image->isDecoding() || !image->isDecodeOk())
        return;
    int const w = image->getImageWidth(), h = image->getImageHeight();
    if (w <= 0 || h <= 0)
        return;
    // The coordinates are fractions of the picture and are clamped to valid pixels: with a width
    // of 1920, x = 1.0 gives 1920 and becomes 1919, and a negative x becomes 0.
    unsigned const column = std::min(unsigned(std::max(x * float(w), 0.0f)), unsigned(w - 1));
    unsigned const row = std::min(unsigned(std::max(y * float(h), 0.0f)), unsigned(h - 1));
    ZarnImage::PixelType const type = image->getPixelType();
    std::uint64_t const bpp = ZarnImage::getBytesPerChannel(type) * ZarnImage::getNumChannels(type);
    std::uint64_t const offset = (std::uint64_t(row) * std::uint64_t(w) + column) * bpp;
    // getRGB() takes an int offset, so a pixel beyond that range reads as black instead of using
    // an overflowed offset.
    currentColor = offset <= std::uint64_t(INT32_MAX) ? image->getRGB(int(offset)) : QColor(0, 0, 0);
    histogramWidget->setLabelColors(currentColor);
    waveform->setCurrentPoint(QPointF(x, y), currentColor);
    histogramWidget->histogram->setCurrentPoint(currentColor);
    emit setCurrentPointHistogram(currentColor);
}

void ScopesTool::setHistogramViewMode(bool mode_locked, HistogramMode mode)
{
    histogramWidget->histogram->setViewMode(mode_locked, mode);
    waveform->setViewMode(mode_locked, mode);
    emit setViewModeHistogram(mode_locked, mode);
}

void ScopesTool::connectTo(ZarnTovaPreferences const* prefs)
{
    connect(prefs, &ZarnTovaPreferences::updateScopesRealTimeEnabled, this,
            &ScopesTool::onUpdateScopesRealTimeEnabled);
    connect(prefs, &ZarnTovaPreferences::monitorTransformSettingsChanged, waveform,
            &Waveform::onMonitorTransformSettingsChanged);
}

void ScopesTool::onUpdateScopesRealTimeEnabled(bool enabled)
{
    // Takes effect with the next frame offered; the views are not refreshed here.
    realTimeEnabled = enabled;
}

void ScopesTool::onHistogramScaleChanged(HistogramScale scale)
{
    // The running analysis reads the scale: a new one waits for the next run.
    if (busy) {
        pendingScale = scale;
        return;
    }
    // The normalising is part of the analysis, so the stored frame has to be analysed again before
    // the new scale shows.
    analyzer->setHistogramScale(scale);
    offerLatestImage(still);
}

void ScopesTool::showWaveform(bool show)
{
    // The unique connection makes repeated calls with true harmless, as the slot is still called
    // once per signal. Hiding cuts just this link; the analysis goes on for the histogram.
    if (show)
        connect(analyzer, &ImageAnalyzer::waveformDataReady, waveform, &Waveform::setWaveformBin,
                Qt::UniqueConnection);
    else
        disconnect(analyzer, &ImageAnalyzer::waveformDataReady, waveform, &Waveform::setWaveformBin);
}

void ScopesTool::onWaveformExpanded()
{
    waveform->resize(waveform->width(), waveform->height() - 1);
}

void ScopesTool::onHistogramExpanded()
{
    Histogram* const view = histogramWidget->histogram;
    view->resize(view->width(), view->height() - 1);
}

void ScopesTool::onResize()
{
    // At a width of 317 both panes ask for 158 pixels, so a divider moved by hand returns to the
    // middle after a resize.
    int const half = width() / 2;
    setSizes({half, half});
}

void ScopesTool::resizeEvent(QResizeEvent* event)
{
    // A timer that is already running is not restarted, so a long drag evens out the panes about
    // every 50 ms instead of waiting for its end.
    QSplitter::resizeEvent(event);
    if (resizeTimer && !resizeTimer->isActive())
        resizeTimer->start();
}

void ScopesTool::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window,
    // and need no new analysis.
    if (!event->spontaneous())
        offerLatestImage(still);
}

QImage* ScopesTool::getWaveformViewImage()
{
    return waveform ? waveform->renderToImage() : nullptr;
}

// Relative to the holder widget around the container, not to this splitter.
int ScopesTool::getWaveformViewXPos() const
{
    return waveform ? waveformContainer->x() : -1;
}

int ScopesTool::getWaveformViewYPos() const
{
    return waveform ? waveformContainer->y() : -1;
}

QSize ScopesTool::getWaveformViewSize() const
{
    return waveform ? waveformContainer->size() : QSize();
}
