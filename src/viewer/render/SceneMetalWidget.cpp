/*
 * Runs the viewer's video window: it builds a scene with a video picture and a delay indicator,
 * and turns Qt events and player calls into work on them. Transport calls switch the quad's state,
 * the scene's running and the audio together, and the quad's callbacks come back as Qt signals and
 * audio starts or stops. Mouse input is mapped from window pixels to normalized picture
 * coordinates, which then feed cropping, pixel masking and colour picking. The scene and quad are
 * made in the constructor, stopped on hide, started again on expose or show, and torn down in a
 * fixed order by the destructor. Flags such as m_playedSincePause, m_hoverRegion and
 * m_suppressFramingSignal carry state from one event to a later one.
 */
#include "viewer/render/SceneMetalWidget.h"

#include "prefs/ZarnTovaMemorySettings.h"
#include "viewer/render/AAPLRenderer.h"
#include "viewer/render/DelayIndicator.h"
#include "viewer/render/PixelMaskingContext.h"
#include "viewer/render/SceneMetal.h"
#include "viewer/render/SceneShaders.h"
#include "viewer/render/VideoQuadMetal.h"

#include "clip/Clip.h"
#include "clip/kinds/Clip3d.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "platform/metal/Device.h"
#include "platform/metal/MetalLayer.h"
#include "platform/metal/MetalView.h"
#include "timeline/TimeLine_Core.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <QWheelEvent>

#include <boost/make_shared.hpp>

#include <utility>

namespace SCENE {

namespace {

constexpr char const* kSpinWheel = ":/images/file_browser/spin_wheel";
constexpr char const* kEyedropper = ":/images/palette/eyedropper";

// imagePoint() returns a default point, (0, 0), when a position has no picture coordinates, so
// that value stands for "no point" here. The exact corner (0, 0) counts as missing too.
bool isNoPoint(QPointF const& p)
{
    return p.x() == 0 && p.y() == 0;
}

} // namespace

// A silent player drops the audio it is given and keeps m_audioPlayer null. Code that touches the
// audio therefore tests the pointer first.
SceneMetalWidget::SceneMetalWidget(boost::shared_ptr<ZarnTovaMemorySettings> memorySettings,
                                   PlayerType playerType, SceneWindowHost* host,
                                   std::unique_ptr<SceneAudio> audio)
    : m_host(host), m_audioPlayer(playerType == PlayerTypeSilent ? nullptr : std::move(audio)),
      m_playerType(playerType)
{
    initQtWidgetSettings(memorySettings);
}

// Runs before the scene is built, because the scene takes the renderer and the layer made here.
// With no Metal device it returns early and leaves both unset.
void SceneMetalWidget::initMetal()
{
    registerSceneShaders();
    m_metalDevice = MTL::createSystemDefaultDevice();
    if (!m_metalDevice)
        return;
    m_renderer = AAPLRenderer::initWithMetalDevice(m_metalDevice, m_metalDevice->newDefaultLibrary(),
                                                   MTL::PixelFormat::BGRA8Unorm);
    if (m_renderer)
        m_renderer->resetRenderStats();
    m_metalLayer = CA::MetalView::forWindow(this)->layer();
    m_metalLayer->setDevice(m_metalDevice);
    m_metalLayer->setAllowsNextDrawableTimeout(true);
}

void SceneMetalWidget::initQtWidgetSettings(boost::shared_ptr<ZarnTovaMemorySettings> const& memorySettings)
{
    // The render layer presents into a raster surface on this platform.
    setSurfaceType(QSurface::RasterSurface);
    // Qt applies the surface type when the platform window is created, so it is set before
    // initMetal() hands this window to the Metal view.
    initMetal();
    if (memorySettings)
        connect(memorySettings.get(), &ZarnTovaMemorySettings::onMaxMemoryChanged, this,
                &SceneMetalWidget::onMaxMemoryChanged);
    m_graphicsCardInfo = GraphicsCardInfo();
    // A window without a size yet still gets a scene of at least 1 x 1, so a width of 0 becomes 1.
    // resizeEvent() applies the same lower bound.
    m_scene = boost::make_shared<SceneMetal>(this, (unsigned long)std::max(1, width()),
                                             (unsigned long)std::max(1, height()), m_graphicsCardInfo,
                                             m_renderer, m_metalLayer);

    m_spinWheel = QImage(QString::fromLatin1(kSpinWheel)).convertToFormat(QImage::Format_ARGB32);
    // bits() points into m_spinWheel's own buffer, and the pointer stays valid only while that
    // image is neither modified nor destroyed. The conversion to ARGB32 fixes the layout at four
    // bytes per pixel.
    m_delayIndicator = boost::make_shared<DelayIndicator>(m_scene.get(), (unsigned long)m_spinWheel.width(),
                                                          (unsigned long)m_spinWheel.height(),
                                                          reinterpret_cast<char*>(m_spinWheel.bits()));
    // Places the 64 x 64 indicator at the far end of the y range: a height of 480 gives y = 416,
    // and a height of 40 would give -24 but is held at 0.
    m_delayIndicator->setRectangle(0, (unsigned long)std::max(0, height() - 64), 64, 64);
    m_scene->addActor(m_delayIndicator);

    m_videoQuad = boost::make_shared<VideoQuadMetal>(m_scene.get());
    m_scene->addActor(m_videoQuad);
    m_videoQuad->setDisplayMode(0);
    // The callbacks capture a bare this, so the quad must not call them once the window is gone.
    // The destructor stops and releases the quad for that reason.
    m_videoQuad->addFrameBufferedCallback(
        [this](TimelinePtr t, unsigned long n, float p) { frameBufferedUpdate(std::move(t), n, p); });
    m_videoQuad->addBufferingCallback(
        [this](TimelinePtr t, unsigned long f, float p) { bufferingUpdate(std::move(t), f, p); });
    m_videoQuad->addPlaybackResumingCallback(
        [this](TimelinePtr t, unsigned long f) { playbackResumingUpdate(std::move(t), f); });
    m_videoQuad->addPlaybackStoppedCallback(
        [this](TimelinePtr t, unsigned long f) { playbackStoppedUpdate(std::move(t), f); });
    m_videoQuad->addFrameUpdateCallback(
        [this](TimelinePtr t, unsigned long f, FrameType type, TOVA::FrameList list, int source) {
            frameUpdate(std::move(t), f, type, std::move(list), source);
        });
    // Worker-thread signals: they only switch the indicator.
    m_frameInViewConnection = m_videoQuad->frameInView.connect([this] { showDelayIndicator(false); });
    m_frameRequestedConnection = m_videoQuad->frameRequested.connect([this] { showDelayIndicator(true); });

    // Fires every 25 ms, about 40 times a second, and lets the scene run its notification check on
    // the thread that owns this window.
    m_notificationTimer.setInterval(25);
    m_notificationTimer.setSingleShot(false);
    connect(&m_notificationTimer, &QTimer::timeout, this, &SceneMetalWidget::notificationCheckInterval);
    m_notificationTimer.start();
}

// The order matters. The timer goes first so no notification check meets a half-dismantled scene,
// then the sources of new work are stopped, then the renderer drains, and only after that are the
// scene and the quad released.
SceneMetalWidget::~SceneMetalWidget()
{
    m_notificationTimer.stop();
    if (m_videoQuad)
        m_videoQuad->setSceneState(Stopped);
    // From here on, a new frameInView or frameRequested emission no longer reaches
    // showDelayIndicator(), which uses a member released further down.
    m_frameInViewConnection.disconnect();
    m_frameRequestedConnection.disconnect();
    if (m_scene)
        m_scene->stop();
    if (m_videoQuad)
        m_videoQuad->stop();
    // Passes still on the queue read the quad's frames and run on the shared rasteriser threads.
    if (m_renderer)
        m_renderer->waitUntilIdle();
    m_scene.reset();
    m_videoQuad.reset();
    m_delayIndicator.reset();
    if (m_audioPlayer) {
        m_audioPlayer->shutdown();
        m_audioPlayer.reset();
    }
}

void SceneMetalWidget::showDelayIndicator(bool shown)
{
    if (m_delayIndicator)
        m_delayIndicator->setVisible(shown);
}

// --- forwarding -----------------------------------------------------------------------------------------

SceneMetalWidget::TimelinePtr SceneMetalWidget::getTimeline(unsigned long& frame)
{
    // Without a quad, frame keeps whatever value the caller put in it, so callers in this class
    // start it at 0.
    return m_videoQuad ? m_videoQuad->getDisplayedTimeline(frame) : TimelinePtr();
}

// Differs from getTimeline() while a seek is still decoding: this is where the picture is going,
// the other is what is on screen.
SceneMetalWidget::TimelinePtr SceneMetalWidget::getHeadingTimeline(unsigned long& frame)
{
    return m_videoQuad ? m_videoQuad->getHeadingTimeline(frame) : TimelinePtr();
}

SceneMetalWidget::TimelinePtr SceneMetalWidget::getDisplayedTimeline()
{
    unsigned long frame = 0;
    return getTimeline(frame);
}

// Translates the displayed timeline frame into the clip lying there and the frame within that
// clip. With no timeline displayed, the result is empty and clipFrame is not written.
boost::shared_ptr<TOVA::Clip> SceneMetalWidget::getClip(unsigned long& clipFrame)
{
    unsigned long frame = 0;
    TimelinePtr const timeline = getTimeline(frame);
    if (!timeline)
        return {};
    clipFrame = (unsigned long)timeline->getClipFrame(long(frame)).clipFrame;
    return timeline->getClip(long(frame));
}

// Returns 0 when there is no quad, so a caller cannot tell that case from the first frame.
uint64_t SceneMetalWidget::timelineFrameOfDisplay()
{
    unsigned long frame = 0;
    getTimeline(frame);
    return frame;
}

// Both where the picture is heading, not what is on screen: a late redraw must not undo a seek still
// decoding, nor bring back a source the viewer has just left.
void SceneMetalWidget::redrawCurrentFrame()
{
    // During playback the request is dropped, not kept for later.
    if (!m_videoQuad || m_videoQuad->activeParams().sceneState == Playing)
        return;
    m_videoQuad->refreshDisplay();
}

void SceneMetalWidget::redrawAfterEdit()
{
    if (!m_videoQuad || m_videoQuad->activeParams().sceneState == Playing)
        return;
    m_videoQuad->refreshAfterEdit();
}

// Unlike the two redraw calls above, this one reaches the quad while playing as well.
void SceneMetalWidget::redrawIfLookChanged()
{
    if (m_videoQuad)
        m_videoQuad->lookChanged();
}

// Works by stopping the cache and starting it again, so the cache is running afterwards even if it
// had been stopped before the call.
void SceneMetalWidget::clearVideoQuadCache()
{
    if (m_videoQuad) {
        m_videoQuad->stopCache();
        m_videoQuad->startCache();
    }
}

void SceneMetalWidget::enableCache()
{
    if (m_videoQuad)
        m_videoQuad->startCache();
}

void SceneMetalWidget::disableCache()
{
    if (m_videoQuad)
        m_videoQuad->stopCache();
}

QString SceneMetalWidget::clipModeToStr(TOVA::Mode const& mode)
{
    return clipModeText(mode);
}

void SceneMetalWidget::setClipMode(TOVA::Mode mode)
{
    if (m_videoQuad)
        m_videoQuad->setClipMode(mode);
}

void SceneMetalWidget::setActiveFrameType(FrameType type)
{
    if (m_videoQuad)
        m_videoQuad->setActiveFrameType(type);
}

void SceneMetalWidget::setDisplayMode(DisplayMode mode)
{
    if (m_videoQuad)
        m_videoQuad->setDisplayMode(mode);
}

void SceneMetalWidget::setChannelMode(ChannelMode mode)
{
    if (m_videoQuad)
        m_videoQuad->setChannelMode(mode);
}

void SceneMetalWidget::setAspectRatioMode(AspectRatioMode mode, float value)
{
    if (m_videoQuad)
        m_videoQuad->setAspectRatioMode(mode, value);
}

void SceneMetalWidget::setDisplayModeAndActiveFrameType(DisplayMode mode, FrameType type)
{
    if (m_videoQuad)
        m_videoQuad->setDisplayModeAndActiveFrameType(mode, type);
}

void SceneMetalWidget::setViewportMagFilter(int filter)
{
    if (m_videoQuad)
        m_videoQuad->setViewportMagFilter(filter);
}

void SceneMetalWidget::refreshDisplay()
{
    if (m_videoQuad)
        m_videoQuad->refreshDisplay();
}

void SceneMetalWidget::clearScrubbingLastFrame()
{
    if (m_videoQuad)
        m_videoQuad->clearScrubbingLastFrame();
}

void SceneMetalWidget::setImageCache(boost::shared_ptr<TOVA::IImageCache> cache)
{
    if (m_videoQuad)
        m_videoQuad->setImageCache(std::move(cache));
}

void SceneMetalWidget::setSdiOutputSystem(boost::shared_ptr<SDIOutputSystem>& system)
{
    if (m_videoQuad)
        m_videoQuad->setSdiSystem(system);
}

void SceneMetalWidget::onMaxMemoryChanged(int maxMemPct)
{
    m_videoQuad->onMaxMemoryChanged(maxMemPct);
}

SceneState SceneMetalWidget::getSceneState() const
{
    return m_videoQuad->getSceneState();
}

void SceneMetalWidget::display(TOVA::FrameList& frames, TimelinePtr& timeline)
{
    if (!m_videoQuad)
        return;
    // The list is emptied first, so the given frames replace the earlier ones and are not queued
    // behind them.
    m_videoQuad->clearDisplayList();
    m_videoQuad->addFrameList(frames, timeline);
}

// Scene and quad both receive the mode and rate. The audio is not told: play() and
// playbackResumingUpdate() ask the quad for its next mode before they start any sound.
void SceneMetalWidget::setPlayMode(PlayMode mode, float rate)
{
    m_playMode = mode;
    if (m_scene)
        m_scene->setPlayMode(mode, rate);
    if (m_videoQuad)
        m_videoQuad->setPlayMode(mode, rate);
}

void SceneMetalWidget::setLoop(bool loop)
{
    if (m_videoQuad)
        m_videoQuad->setLoop(loop);
    if (m_audioPlayer)
        m_audioPlayer->setLoop(loop);
}

void SceneMetalWidget::setTimeline(TimelinePtr timeline, unsigned long frame, bool force)
{
    if (m_videoQuad)
        m_videoQuad->setTimeline(timeline, frame, force);
    if (m_audioPlayer) {
        // The audio gets the new timeline before the seek, so that frame is looked up in the new
        // timeline and not in the previous one.
        m_audioPlayer->setTimeLine(timeline, 0, 0);
        m_audioPlayer->seekToFrame(frame);
    }
}

void SceneMetalWidget::toggleGraphs()
{
    if (m_scene)
        m_scene->toggleGraphs();
}

void SceneMetalWidget::notificationCheckInterval()
{
    if (m_scene)
        m_scene->notificationCheck();
}

float SceneMetalWidget::getDisplayFramerate() const
{
    return m_scene ? m_scene->getDisplayFramerate() : 0.0f;
}

bool SceneMetalWidget::isAutoAdjustFramerateEnabled()
{
    return m_scene && m_scene->isAutoAdjustFramerateEnabled();
}

float SceneMetalWidget::getAutoAdjustFramerate()
{
    return m_scene ? m_scene->getAutoAdjustFramerate() : 0.0f;
}

float SceneMetalWidget::getAutoAdjustFramerateStableSeconds()
{
    return m_scene ? m_scene->getAutoAdjustFramerateStableSeconds() : 0.0f;
}

// --- transport ------------------------------------------------------------------------------------------

void SceneMetalWidget::play(bool autoAdjustFrameRate, bool autoAdjustFrameRateFromMax)
{
    // The scene runs from its first picture on while nothing plays; the pace of this playback is measured
    // from here, not from that picture.
    bool const startsPlaying = m_videoQuad->getSceneState() != Playing;
    // startsPlaying had to be read before the quad is set to Playing below. A play() call during
    // playback leaves the timing measurements as they are.
    m_scene->start();
    if (startsPlaying)
        m_scene->resetTimingInfo();
    // Tells the next pause() or resumeFromFullscreenChange() that a real playback is ending, so
    // its timing is kept. Both clear the flag as they read it.
    m_playedSincePause = true;
    m_videoQuad->setSceneState(Playing);
    if (!m_audioPlayer)
        return;
    uint64_t frame = timelineFrameOfDisplay();
    TimelinePtr const timeline = getDisplayedTimeline();
    // Pressing play on the last frame starts the sound from the beginning. With a total of 100,
    // frame 99 gives 99 + 1 >= 100 and becomes 0, while frame 98 stays 98.
    if (timeline && frame + 1 >= timeline->Total())
        frame = 0;
    // Sound is started only in PlayMode1; in another mode the audio player is left as it was.
    if (m_videoQuad->getNextPlayMode() == PlayMode1)
        m_audioPlayer->play(frame);
    m_scene->autoAdjustFramerateEnable(autoAdjustFrameRate, autoAdjustFrameRateFromMax);
}

void SceneMetalWidget::pause()
{
    // A pause of a picture at rest (a seek, a change of view) played nothing: it measures no pace.
    if (!std::exchange(m_playedSincePause, false))
        m_scene->resetTimingInfo();
    m_videoQuad->setSceneState(Paused);
    m_scene->pause();
    if (m_audioPlayer)
        m_audioPlayer->stop();
    // A wait for frames may have left the indicator on, and nothing is being waited for once
    // playback is paused.
    showDelayIndicator(false);
}

void SceneMetalWidget::stop()
{
    m_videoQuad->setSceneState(Stopped);
    m_scene->stop();
}

// Ends in Paused, not Playing: the quad passes through Playing on its way there. No sound is
// started and m_playedSincePause is not set, so a later pause() resets the timing.
void SceneMetalWidget::resume()
{
    m_videoQuad->setSceneState(Playing);
    m_videoQuad->setSceneState(Paused);
    m_scene->resume();
}

// Does the same as pause(), but starts the scene first and leaves the delay indicator alone. The
// picture is at rest afterwards, even if it was playing before.
void SceneMetalWidget::resumeFromFullscreenChange()
{
    m_scene->start();
    if (!std::exchange(m_playedSincePause, false))
        m_scene->resetTimingInfo();
    m_videoQuad->setSceneState(Paused);
    m_scene->pause();
    if (m_audioPlayer)
        m_audioPlayer->stop();
}

// --- quad callbacks (GUI thread) ------------------------------------------------------------------------

void SceneMetalWidget::frameBufferedUpdate(TimelinePtr, unsigned long count, float progress)
{
    emit bufferingFrames(count, progress);
}

// Sound stops as soon as the picture has to wait; playbackResumingUpdate() starts it again. While
// Playing, a progress of 0.5 shows the indicator and steps the automatic frame rate down, and
// 0.995 hides it. When not Playing, 0.5 hides it too and the rate stays untouched.
void SceneMetalWidget::bufferingUpdate(TimelinePtr timeline, unsigned long frame, float progress)
{
    emit buffering(timeline, frame, progress);
    if (m_audioPlayer)
        m_audioPlayer->stop();
    if (progress > 0.99f || m_videoQuad->getSceneState() != Playing) {
        showDelayIndicator(false);
    } else {
        showDelayIndicator(true);
        m_scene->autoAdjustFramerate(AutoAdjustStepDown);
    }
}

void SceneMetalWidget::playbackResumingUpdate(TimelinePtr timeline, unsigned long frame)
{
    emit playbackResuming(timeline, frame);
    // The sound restarts at the frame the quad reports, so both continue from the same place. The
    // mode test matches the one in play().
    if (m_audioPlayer && m_videoQuad->getNextPlayMode() == PlayMode1)
        m_audioPlayer->play(frame);
    showDelayIndicator(false);
}

void SceneMetalWidget::playbackStoppedUpdate(TimelinePtr timeline, unsigned long frame)
{
    emit playbackStopped(timeline, frame);
    if (m_audioPlayer)
        m_audioPlayer->stop();
    showDelayIndicator(false);
}

void SceneMetalWidget::frameUpdate(TimelinePtr timeline, unsigned long frame, FrameType type,
                                   TOVA::FrameList list, int source)
{
    emit frameUpdated(timeline, frame, type, list, source);
}

// --- geometry -------------------------------------------------------------------------------------------

void SceneMetalWidget::setZoom(ZoomMode mode, float factor)
{
    // The modes 0 to 8 index this table directly: 0 gives 0.25, 3 gives 1.0 and 8 gives 8.0. The
    // enum order and the table must change together.
    static constexpr float steps[] = {0.25f, 0.5f, 0.7f, 1.0f, 1.25f, 1.5f, 2.0f, 4.0f, 8.0f};
    if (mode >= 0 && mode <= 8)
        m_zoomFactor = steps[mode];
    else if (mode >= ZoomFitWidth && mode <= ZoomFitBoth)
        m_zoomFactor = m_scene->getZoom(mode);
    else if (mode == ZoomCustom)
        m_zoomFactor = factor;
    // The scene gets the mode as well as the factor. A mode that matches no branch above is passed
    // on with the previous factor.
    m_scene->setZoom(mode, m_zoomFactor);
}

// Gives the position in normalized picture coordinates, or (0, 0) when the quad has none for it.
// inside is decided separately and is already set when that empty point is returned.
QPointF SceneMetalWidget::imagePoint(QPointF const& position, bool& inside) const
{
    inside = false;
    if (!m_scene || !m_videoQuad)
        return {};
    // Qt counts y downwards from the top, while the scene mapping takes it upwards from the
    // bottom. The bottom of a QRect is top + height - 1, hence the + 1: in a window 600 high, y =
    // 10 becomes 590.
    float const flippedY = float(geometry().bottom() - geometry().top() + 1) - float(position.y());
    float sx = 0, sy = 0;
    m_scene->mapWindowToSceneCoords(float(position.x()), flippedY, sx, sy);
    inside = m_videoQuad->contains(sx, sy);
    float nx = 0, ny = 0;
    if (!m_videoQuad->getNormalizedCoords(sx, sy, nx, ny))
        return {};
    return {nx, ny};
}

// --- events ---------------------------------------------------------------------------------------------

bool SceneMetalWidget::event(QEvent* e)
{
    // Input, exposure and resizing can change what the resting picture should show.
    if (m_scene && e->type() != QEvent::UpdateRequest)
        m_scene->requestRedraw();
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        // The host sees drag events first, but its answer is ignored and QWindow handles them as
        // well.
        if (m_host)
            m_host->hostEvent(e);
        return QWindow::event(e);
    case QEvent::KeyPress:
        // Escape is not used up here: QWindow::event() still delivers it to keyPressEvent(), and
        // so to the host.
        if (m_pixelMaskingEnabled && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
            emit turnOffPixelMaskEditing();
        return QWindow::event(e);
    // A window's keys reach no widget: the panel hands them on as its own widgets' keys go.
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease:
        // Here the host's answer counts: true ends the handling, and QWindow does not see the key.
        if (m_host && m_host->hostEvent(e))
            return true;
        return QWindow::event(e);
    // This event is left out of the redraw request above. It serves only to bring about the first
    // start in render().
    case QEvent::UpdateRequest:
        render();
        return true;
    default:
        return QWindow::event(e);
    }
}

// Leaves the scene stopped, so the caller has to start it again when the window should draw.
void SceneMetalWidget::initialize()
{
    m_scene->stop();
}

// Does its work once. exposeEvent() clears the same flag, so whichever of the two comes first
// performs the initial stop, and later update requests return at once.
void SceneMetalWidget::render()
{
    if (!m_firstRenderPending)
        return;
    m_firstRenderPending = false;
    initialize();
    m_scene->start();
    m_videoQuad->startCache();
}

void SceneMetalWidget::exposeEvent(QExposeEvent* e)
{
    QWindow::exposeEvent(e);
    if (m_firstRenderPending) {
        m_firstRenderPending = false;
        initialize();
    }
    m_scene->setBackgroundColor(0, 0, 0, 1);
    // Qt also sends expose events when a window stops being visible, so the event alone is no
    // reason to start drawing.
    if (isExposed()) {
        // Brings back what hideEvent() stopped. The two tests keep a quad or a scene that is
        // already running from being started again.
        if (m_videoQuad->isStopping())
            m_videoQuad->startCache();
        if (m_scene->isStopRequested())
            m_scene->start();
    }
}

// Does the same restart as exposeEvent(), for a window that is already exposed when the show event
// arrives. Otherwise the later expose event takes care of it.
void SceneMetalWidget::showEvent(QShowEvent* e)
{
    if (isExposed()) {
        if (m_videoQuad->isStopping())
            m_videoQuad->startCache();
        if (m_scene->isStopRequested()) {
            m_scene->setBackgroundColor(0, 0, 0, 1);
            m_scene->start();
        }
    }
    QWindow::showEvent(e);
}

void SceneMetalWidget::hideEvent(QHideEvent* e)
{
    m_videoQuad->stop();
    m_scene->stop();
    QWindow::hideEvent(e);
}

void SceneMetalWidget::resizeEvent(QResizeEvent* e)
{
    unsigned long const w = (unsigned long)std::max(1, e->size().width());
    unsigned long const h = (unsigned long)std::max(1, e->size().height());
    m_scene->resize(w, h, false, !isExposed());
    // From the first resize on, the indicator is 32 x 32 instead of the initial 64 x 64. A height
    // of 480 puts it at y = 448, and a height below 32 at 0.
    m_delayIndicator->setRectangle(0, (unsigned long)std::max(0, int(h) - 32), 32, 32);
}

void SceneMetalWidget::keyPressEvent(QKeyEvent* e)
{
    if (m_host)
        m_host->keyPressHandler(e);
    QWindow::keyPressEvent(e);
}

void SceneMetalWidget::wheelEvent(QWheelEvent* e)
{
    // A vertical turn takes precedence, and the horizontal one counts only when there is no
    // vertical part. Beyond this point only the sign of delta matters, so a delta of 240 makes the
    // same single step as 120.
    int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    if (std::abs(delta) >= 120)
        delta /= 120;
    // A fit's factor follows the view: the viewer's relayout and the picture's arrival change it after the
    // fit was chosen, so the step starts from the size shown now (unless a horizontal wheel holds a factor).
    if (!m_wheelFactorHeld) {
        // Zero means that the camera is not in a fit mode, in which case m_zoomFactor already
        // holds the factor to start from.
        float const shown = m_scene->withCamera([](Camera& camera) {
            ZoomMode const mode = camera.zoomMode();
            return mode >= ZoomFitWidth && mode <= ZoomFitBoth ? camera.customFactorOf(mode) : 0.0f;
        });
        if (shown > 0.0f)
            m_zoomFactor = shown;
    }
    // Each event changes the factor by 5 percent of its current value, so one step up and one down
    // do not cancel out: 1.0 becomes 1.05 and then 0.9975. Zooming out ends at 0.1; zooming in has
    // no limit here.
    if (delta > 0) {
        m_zoomFactor += 0.05f * m_zoomFactor;
    } else if (delta < 0) {
        m_zoomFactor -= 0.05f * m_zoomFactor;
        if (m_zoomFactor <= 0.1f)
            m_zoomFactor = 0.1f;
    }
    // A horizontal wheel changes the factor; the next vertical one applies it.
    m_wheelFactorHeld = e->angleDelta().y() == 0;
    if (e->angleDelta().y() != 0) {
        emit onMouseWheelMove(m_zoomFactor);
        m_scene->setZoom(ZoomCustom, m_zoomFactor);
    }
    e->accept();
}

void SceneMetalWidget::mousePressEvent(QMouseEvent* e)
{
    m_lastMousePos = e->localPos();
    // While a colour is being picked, a press starts no drag: m_mousePressed is not set, and the
    // pick itself happens on release.
    if (m_pickingWhiteBalance || m_pickingColorMatch)
        return;
    e->accept();
    m_mousePressed = true;
    bool inside = false;
    QPointF const p = imagePoint(e->localPos(), inside);
    if (!isNoPoint(p))
        m_lastPoint = p;
}

void SceneMetalWidget::mouseMoveEvent(QMouseEvent* e)
{
    emit onMouseMoved();
    QPointF const current = e->localPos();
    QPointF previous = m_lastMousePos;
    // A stored coordinate of 0 is treated as not yet set and replaced by the current one, so that
    // axis does not move. From (0, 50) to (30, 60) the view shifts by 0 in x and -10 in y.
    if (previous.x() == 0)
        previous.setX(current.x());
    if (previous.y() == 0)
        previous.setY(current.y());
    m_lastMousePos = current;
    bool inside = false;
    QPointF const n = imagePoint(current, inside);
    SceneState const state = m_videoQuad->getSceneState();

    if (m_mousePressed) {
        bool const command = e->modifiers().testFlag(Qt::ControlModifier);
        bool handled = false;
        if (m_cropGuidesShown && state == Paused)
            handled = framingUpdateSceneCoordinates(n, command);
        // Cropping gets the drag first; the view is moved only if cropping declined it and the
        // control modifier is up.
        if (!command && !handled && m_scene) {
            // Both axes are divided by the width, so a pixel counts the same in either direction.
            // In a window 800 wide, dragging 80 pixels to the right passes -0.1 for x.
            float const w = float(std::max(1, width()));
            m_scene->moveViewport(float(previous.x() - current.x()) / w,
                                  float(previous.y() - current.y()) / w);
        }
        m_lastPoint = n;
        if (command && handled)
            redrawCurrentFrame();
    } else if (((inside && !isNoPoint(n)) || m_pixelMaskingEnabled) && state == Paused) {
        // With pixel masking on, this is also reached off the picture, and the callback may then
        // receive (0, 0).
        if (pointCallback)
            pointCallback(float(n.x()), float(n.y()));
        if (m_cropGuidesShown)
            framingUpdateMouseCoordinates(n);
    }

    // Runs whether or not a button is down and in any playback state. The zoomed scene position
    // decides whether the pointer is on the picture, and the unzoomed one is then handed to the
    // mask.
    if (m_pixelMaskingEnabled) {
        float const flippedY = float(geometry().bottom() - geometry().top() + 1) - float(current.y());
        float sx = 0, sy = 0;
        m_scene->mapWindowToSceneCoords(float(current.x()), flippedY, sx, sy);
        if (m_videoQuad->contains(sx, sy)) {
            float ux = 0, uy = 0;
            m_scene->mapWindowToUnzoomedSceneCoords(float(current.x()), flippedY, ux, uy);
            pixelMaskingUpdateMouseCoordinates(n, {ux, uy});
        }
    }
}

void SceneMetalWidget::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    m_mousePressed = false;
    bool inside = false;
    QPointF p = imagePoint(e->localPos(), inside);
    // A release off the picture picks nothing and leaves the picking mode on, so the user can try
    // again.
    if (isNoPoint(p))
        return;
    if (m_pickingWhiteBalance) {
        // The click is in the picture as displayed, so the flips and a quarter turn are undone to
        // reach the point in the clip. A horizontal flip turns x = 0.2 into 0.8.
        if (m_flipHorizontal)
            p.setX(1 - p.x());
        if (m_flipVertical)
            p.setY(1 - p.y());
        // The angle is a float and is compared with a margin of 0.1 degrees. At 90 the point (0.2,
        // 0.7) becomes (0.7, 0.8), and at -90 it becomes (0.3, 0.2).
        if (m_rotation >= 89.9f && m_rotation <= 90.1f)
            p = QPointF(p.y(), 1 - p.x());
        else if (m_rotation >= -90.1f && m_rotation <= -89.9f)
            p = QPointF(1 - p.y(), p.x());
        QGuiApplication::restoreOverrideCursor();
        // Cleared before the signal, so that a slot which calls startWhiteBalancePicking() begins
        // a new pick instead of switching this one off.
        m_pickingWhiteBalance = false;
        emit handleWhiteBalance(p);
    }
    if (m_pickingColorMatch) {
        m_colorMatchPoints.append(p);
        // The first click belongs to the left eye. It switches the view to the right eye and keeps
        // the mode on; the second click completes the pair.
        if (m_colorMatchPoints.size() < 2) {
            Logger::Instance().log(11, "Color Match Left eye: (%f, %f)", p.x(), p.y());
            m_videoQuad->setActiveFrameType(4);
            emit toggleLeftEye(false);
            emit toggleRightEye(true);
            emit colorMatchLeftEyePicked();
        } else {
            Logger::Instance().log(11, "Color Match Right eye: (%f, %f)", p.x(), p.y());
            // The signal has to come before endColorMatchPicking(), which empties the list of
            // points.
            emit handleColorMatch(m_colorMatchPoints[0], m_colorMatchPoints[1]);
            endColorMatchPicking();
        }
    }
}

void SceneMetalWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    e->accept();
    if (!m_pixelMaskingEnabled) {
        emit onMouseDoubleClick();
        return;
    }
    bool inside = false;
    QPointF const p = imagePoint(e->localPos(), inside);
    if (inside && !isNoPoint(p)) {
        if (m_host)
            m_host->pause();
        // The clicked point only decides whether the picture was hit. The mask position comes from
        // the masking context, where the last mouse move over the picture stored it.
        if (auto masking = m_videoQuad->getPixelMaskingContext()) {
            float x = 0, y = 0;
            masking->getValuesInTextureSpace(x, y);
            emit addPixelMask(QPointF(x, y));
        }
    } else {
        emit onMouseDoubleClick();
    }
}

// --- framing --------------------------------------------------------------------------------------------

boost::shared_ptr<ViewFramingContext> SceneMetalWidget::activeFraming() const
{
    // Which eye is active was settled by the last onFramingChanged(). The result can be null, and
    // the callers check it.
    return m_leftEyeActive ? m_videoQuad->getLeftFramingContext() : m_videoQuad->getRightFramingContext();
}

void SceneMetalWidget::framingUpdateMouseCoordinates(QPointF const& n)
{
    if (!m_framingEditable)
        return;
    boost::shared_ptr<ViewFramingContext> const framing = activeFraming();
    if (!framing)
        return;
    // The region found here is kept for the drag that may follow. Hovering is not evaluated while
    // the button is down, so a grabbed edge stays grabbed even when the pointer leaves it.
    framing->getFramingRegion(float(n.x()), float(n.y()), m_hoverRegion);
    switch (m_hoverRegion) {
    case ViewFramingContext::RegionTopLeft:
    case ViewFramingContext::RegionBottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case ViewFramingContext::RegionTopRight:
    case ViewFramingContext::RegionBottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case ViewFramingContext::RegionTop:
    case ViewFramingContext::RegionBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case ViewFramingContext::RegionLeft:
    case ViewFramingContext::RegionRight:
        setCursor(Qt::SizeHorCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
    framing->setCropSettings(ViewFramingContext::RegionNone, float(n.x()), float(n.y()), false, false);
}

// Returns true when the drag was used for the crop, which stops mouseMoveEvent() from moving the
// view. Inside the crop or away from its edges that happens only with the control modifier held.
bool SceneMetalWidget::framingUpdateSceneCoordinates(QPointF const& n, bool command)
{
    if (!m_framingEditable)
        return false;
    if ((m_hoverRegion == ViewFramingContext::RegionNone ||
         m_hoverRegion == ViewFramingContext::RegionInside) &&
        !command)
        return false;
    // onFramingChanged() leaves the signal suppressed. Clearing the flag before the settings
    // change lets the updates of this drag out as framingChanged.
    m_suppressFramingSignal = false;
    boost::shared_ptr<ViewFramingContext> const framing = activeFraming();
    if (!framing)
        return false;
    framing->setCropSettings(m_hoverRegion, float(n.x()), float(n.y()), command, true);
    return true;
}

void SceneMetalWidget::framingUpdateCallback(int x, int y, int w, int h, bool moved)
{
    if (!m_suppressFramingSignal)
        emit framingChanged(x, y, w, h, moved);
}

void SceneMetalWidget::onFramingChanged(ClipFramingSettingsPtr settings)
{
    if (!m_videoQuad)
        return;
    // Null settings only hide the guides; the framing flags and the contexts keep their earlier
    // values.
    if (!settings) {
        m_videoQuad->setShowCropGuides(false);
        return;
    }
    unsigned long clipFrame = 0;
    boost::shared_ptr<TOVA::Clip> const clip = getClip(clipFrame);
    if (!clip)
        return;
    boost::shared_ptr<ViewFramingContext> const left = m_videoQuad->getLeftFramingContext();
    if (!left)
        return;
    // Set before any settings are loaded, so the contexts' updates are not sent back as if the
    // user had made them. It stays set until the next crop drag clears it.
    m_suppressFramingSignal = true;
    boost::shared_ptr<ViewFramingContext> const right = m_videoQuad->getRightFramingContext();
    if (!right)
        return;
    auto const callback = [this](int x, int y, int w, int h, bool moved) {
        framingUpdateCallback(x, y, w, h, moved);
    };
    // A crop can be dragged only on a picture that is neither flipped nor rotated. In stereo this
    // must hold for both eyes.
    auto const editable = [](ClipFramingSettings const& s) {
        return !s.getFlipHorizontally() && !s.getFlipVertically() && s.getRotation() == 0;
    };
    auto const cropped = [](ClipFramingSettings const& s) {
        return s.isCropEnabled() && s.getCropSetting() != 0;
    };
    float const aspect = m_videoQuad->getAspectRatio();
    // The clip must report type 3 and also be a Clip3d; otherwise it is handled as a single
    // picture.
    auto const stereo = clip->getClipType() == 3 ? boost::dynamic_pointer_cast<TOVA::Clip3d>(clip) : nullptr;
    if (!stereo) {
        // A single picture uses the left context alone. The right one is disabled and loses its
        // callback, so nothing set for an earlier stereo clip can still report.
        m_leftEyeActive = true;
        m_cropGuidesShown = cropped(*settings);
        m_framingEditable = editable(*settings);
        m_flipHorizontal = settings->getFlipHorizontally();
        m_flipVertical = settings->getFlipVertically();
        m_rotation = settings->getRotation();
        left->setFramingSettings(settings, aspect, 0, 0);
        left->setOnUpdateCallback(callback);
        right->setEnabled(false);
        right->setOnUpdateCallback({});
        m_videoQuad->setShowCropGuides(m_cropGuidesShown);
        return;
    }
    ClipFramingSettingsPtr const ls =
        stereo->getLeftClip() ? stereo->getLeftClip()->getFramingSettings() : nullptr;
    ClipFramingSettingsPtr const rs =
        stereo->getRightClip() ? stereo->getRightClip()->getFramingSettings() : nullptr;
    // If either eye has no settings, the flags, contexts and guides stay as they were.
    if (!ls || !rs)
        return;
    // The convergence is applied to the eyes with opposite signs: a horizontal value of 4 shifts
    // the left by -4 and the right by 4.
    int const h = stereo->getHorizontalConvergence(), v = stereo->getVerticalConvergence();
    bool const leftCrop = cropped(*ls), rightCrop = cropped(*rs);
    m_cropGuidesShown = leftCrop || rightCrop;
    m_framingEditable = editable(*ls) && editable(*rs);
    left->setFramingSettings(ls, aspect, -h, -v);
    right->setFramingSettings(rs, aspect, h, v);
    // Only the active eye keeps a callback, so framingChanged speaks for one eye at a time. The
    // guides drawn follow that eye's crop, although m_cropGuidesShown is true when either eye is
    // cropped.
    if (stereo->isLeftActive()) {
        m_leftEyeActive = true;
        left->setOnUpdateCallback(callback);
        right->setOnUpdateCallback({});
        m_videoQuad->setShowCropGuides(leftCrop);
    } else if (stereo->isRightActive()) {
        m_leftEyeActive = false;
        left->setOnUpdateCallback({});
        right->setOnUpdateCallback(callback);
        m_videoQuad->setShowCropGuides(rightCrop);
    }
}

// --- pixel masking and picking --------------------------------------------------------------------------

void SceneMetalWidget::onPixelMaskingEnabled(bool on)
{
    if (!m_videoQuad)
        return;
    // Quad and scene are stopped before the mask is switched, so the change does not happen in a
    // running scene. The lines at the end bring the picture back paused, in the same way as
    // resume().
    m_videoQuad->setSceneState(Stopped);
    m_scene->stop();
    unsigned long clipFrame = 0;
    boost::shared_ptr<PixelMaskingContext> const masking = m_videoQuad->getPixelMaskingContext();
    if (!getClip(clipFrame) || !masking)
        return;
    m_pixelMaskingEnabled = on;
    masking->setEnabled(on);
    // Override cursors form a stack in Qt, so the cursor pushed on enabling is popped on
    // disabling.
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    m_videoQuad->setSceneState(Playing);
    m_videoQuad->setSceneState(Paused);
    m_scene->resume();
}

void SceneMetalWidget::pixelMaskingUpdateMouseCoordinates(QPointF const& n, QPointF const& u)
{
    boost::shared_ptr<PixelMaskingContext> const masking = m_videoQuad->getPixelMaskingContext();
    if (!masking)
        return;
    // The context has to take the new position first, because the texture coordinates read back
    // below and sent out are worked out from it.
    masking->setMaskingSettings(float(n.x()), float(n.y()), float(u.x()), float(u.y()), false, false);
    float x = 0, y = 0;
    masking->getValuesInTextureSpace(x, y);
    emit pixelMaskingPositionUpdated(QPointF(x, y));
}

void SceneMetalWidget::pushEyedropperCursor()
{
    QPixmap const eyedropper(QString::fromLatin1(kEyedropper));
    // The hot spot is at x = 0, y = 10 of the image, so that pixel marks the picked point. If the
    // image cannot be loaded, a cross cursor takes its place.
    QGuiApplication::setOverrideCursor(eyedropper.isNull() ? QCursor(Qt::CrossCursor)
                                                           : QCursor(eyedropper, 0, 10));
}

void SceneMetalWidget::startWhiteBalancePicking()
{
    // A second call while picking acts as a cancel: it restores the cursor and sends no point.
    if (m_pickingWhiteBalance) {
        m_pickingWhiteBalance = false;
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    m_pickingWhiteBalance = true;
    pushEyedropperCursor();
}

void SceneMetalWidget::cancelWhiteBalancePicking()
{
    QGuiApplication::restoreOverrideCursor();
    m_pickingWhiteBalance = false;
}

void SceneMetalWidget::startColorMatchPicking()
{
    // Unlike the white balance pick, a repeated call changes nothing, so a first point already
    // chosen is kept.
    if (m_pickingColorMatch)
        return;
    m_pickingColorMatch = true;
    if (m_videoQuad) {
        // Read before the type is switched to 3, or the earlier view would be lost. Types 1 and 3
        // return to 1 at the end, and any other returns to 4.
        FrameType const previous = m_videoQuad->getActiveFrameType();
        m_videoQuad->setActiveFrameType(3);
        m_restoreLeftEye = previous == 1 || previous == 3;
    } else {
        m_restoreLeftEye = true;
    }
    emit toggleRightEye(false);
    emit toggleLeftEye(true);
    pushEyedropperCursor();
}

// Ends a completed pick as well as a cancelled one. Emptying the points makes the next pick start
// with the left eye again.
void SceneMetalWidget::endColorMatchPicking()
{
    m_videoQuad->setActiveFrameType(m_restoreLeftEye ? 1 : 4);
    emit toggleLeftEye(m_restoreLeftEye);
    emit toggleRightEye(!m_restoreLeftEye);
    m_pickingColorMatch = false;
    QGuiApplication::restoreOverrideCursor();
    m_colorMatchPoints.clear();
}

void SceneMetalWidget::cancelColorMatchPicking()
{
    endColorMatchPicking();
}

} // namespace SCENE
