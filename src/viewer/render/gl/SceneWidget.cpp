/*
 * Hosts one scene in a window and turns window events and player commands into calls on the scene,
 * the video quad and the delay indicator. Setup has two stages: initQtWidgetSettings() builds
 * those objects, then an expose event sets up OpenGL and starts the scene. Hiding the window stops
 * the scene, and a later show or expose starts it again. Commands that arrive before the first
 * stage find null members and are dropped.
 */
#include "viewer/render/gl/SceneWidget.h"

#include "viewer/render/gl/Scene.h"
#include "viewer/render/gl/SceneUtil.h"
#include "viewer/render/gl/VideoQuad.h"

#include "viewer/render/DelayIndicator.h"
#include "prefs/ZarnTovaMemorySettings.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>
#include <QResizeEvent>
#include <QTimer>

#include <cstring>

namespace SCENE {

SceneWidget::SceneWidget(QWindow* parent)
    : QWindow(parent), m_sceneUtil(new SceneUtil(this)), m_notificationTimer(std::make_unique<QTimer>())
{
    setSurfaceType(QWindow::OpenGLSurface);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    // Has to be set before the native window is created. The contexts get the same format so that
    // they match the window.
    setFormat(format);
    m_sceneUtil->setSurface(this);
    m_sceneUtil->setSurfaceFormat(format);
}

SceneWidget::~SceneWidget()
{
    // The timer goes quiet first, then the scene and quad stop before either is released.
    m_notificationTimer->stop();
    if (m_scene)
        m_scene->stop();
    if (m_videoQuad)
        m_videoQuad->stop();
    m_scene.reset();
    m_videoQuad.reset();
    m_delayIndicator.reset();
    // The contexts go before the window they may be children of.
    m_sceneUtil->clearShaders();
    m_sceneUtil->clearQOpenGLFunctionsMap();
    m_sceneUtil->clearQOpenGLContextMap();
}

// Call before the window is first shown: expose events without a scene are ignored.
void SceneWidget::initQtWidgetSettings(boost::shared_ptr<ZarnTovaMemorySettings> memorySettings)
{
    m_memorySettings = std::move(memorySettings);
    GraphicsCardInfo info;
    m_scene = boost::shared_ptr<Scene>(new Scene(m_sceneUtil, unsigned(width()), unsigned(height()), info));
    QImage sheet(":/images/file_browser/spin_wheel");
    // Four bytes per pixel leave no row padding, so the whole sheet copies as one packed block.
    sheet = sheet.convertToFormat(QImage::Format_ARGB32);
    if (!sheet.isNull()) {
        std::vector<char> pixels(size_t(sheet.sizeInBytes()));
        std::memcpy(pixels.data(), sheet.constBits(), pixels.size());
        m_delayIndicator = boost::shared_ptr<DelayIndicator>(new DelayIndicator(
            m_scene.get(), unsigned(sheet.width()), unsigned(sheet.height()), pixels.data()));
        // Clamped before the cast: a height of 40 gives -24, which as unsigned would become
        // 4294967272.
        m_delayIndicator->setRectangle(0, unsigned(std::max(0, height() - 64)), 64, 64);
        m_delayIndicator->setVisible(false);
        m_scene->addActor(m_delayIndicator);
    }
    m_videoQuad = boost::shared_ptr<VideoQuad>(new VideoQuad(m_scene.get(), m_sceneUtil));
    m_scene->addActor(m_videoQuad);
    if (m_memorySettings)
        connect(m_memorySettings.get(), &ZarnTovaMemorySettings::onMaxMemoryChanged, this,
                &SceneWidget::onMaxMemoryChanged);
    // The timer fires through this thread's event loop, so notificationCheck() runs here, between
    // window events and render passes.
    connect(m_notificationTimer.get(), &QTimer::timeout, this, [this] {
        if (m_scene)
            m_scene->notificationCheck();
    });
    m_notificationTimer->start(NotificationIntervalMs);
}

// Needs gl's context to be current. A null gl gives the default info.
GraphicsCardInfo SceneWidget::gatherGraphicsCardInfo(QOpenGLFunctions_2_0* gl)
{
    GraphicsCardInfo info;
    if (!gl)
        return info;
    GLint maxTexture = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    info.maxTextureSize = maxTexture;
    // Mesa's software rasterisers do both stages on the processor.
    char const* renderer = reinterpret_cast<char const*>(gl->glGetString(GL_RENDERER));
    // A renderer name containing llvmpipe sets both flags below; a null name leaves them false.
    bool const software =
        renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
    info.softwareVertexProcessing = software;
    info.softwareFragmentProcessing = software;
    return info;
}

// Completes once; a failure before the flag is set leaves the work to the next expose event. It
// must run on the GUI thread, because tables are kept per thread and the render passes look up
// that thread's table.
void SceneWidget::initializeContext()
{
    if (m_glInitialized || !m_scene || !m_sceneUtil->makeCurrent())
        return;
    QOpenGLFunctions_2_0* gl = m_sceneUtil->functions();
    if (!gl)
        return;
    m_glInitialized = true;
    // The scene is stopped while its GL state is set up; exposeEvent() starts it again afterwards.
    m_scene->stop();
    GraphicsCardInfo info = gatherGraphicsCardInfo(gl);
    m_scene->initializeGLResources(info);
}

// Also arrives when the window stops being exposed, hence the isExposed() test.
void SceneWidget::exposeEvent(QExposeEvent*)
{
    if (!m_scene || !isExposed())
        return;
    initializeContext();
    m_scene->setBackgroundColor(0, 0, 0, 1);
    // A scene that is already running is left alone on repeated expose events.
    if (m_scene->isStopRequested() || !m_scene->isRenderThreadRunning())
        m_scene->start();
}

void SceneWidget::resizeEvent(QResizeEvent* event)
{
    if (!m_scene)
        return;
    // Before the function table exists the scene only stores this size and applies it when OpenGL
    // is set up.
    m_scene->resize(unsigned(event->size().width()), unsigned(event->size().height()), false, !isExposed());
    if (m_delayIndicator)
        m_delayIndicator->setRectangle(0, unsigned(std::max(0, event->size().height() - 32)), 32, 32);
}

// If the window is not exposed yet, the expose event that follows does the start.
void SceneWidget::showEvent(QShowEvent*)
{
    if (m_scene && isExposed() && m_scene->isStopRequested()) {
        m_scene->setBackgroundColor(0, 0, 0, 1);
        m_scene->start();
    }
}

void SceneWidget::hideEvent(QHideEvent*)
{
    stop();
}

void SceneWidget::play(bool autoAdjustFrameRate, bool autoAdjustFrameRateFromMax)
{
    if (!m_scene)
        return;
    m_scene->start();
    if (m_videoQuad)
        m_videoQuad->setSceneState(Playing);
    if (m_delayIndicator)
        m_delayIndicator->setVisible(false);
    m_scene->autoAdjustFramerateEnable(autoAdjustFrameRate, autoAdjustFrameRateFromMax);
}

void SceneWidget::pause()
{
    if (m_delayIndicator)
        m_delayIndicator->setVisible(false);
    if (m_scene)
        m_scene->pause();
    if (m_videoQuad)
        m_videoQuad->setSceneState(Paused);
}

void SceneWidget::stop()
{
    if (m_delayIndicator)
        m_delayIndicator->setVisible(false);
    if (m_scene)
        m_scene->stop();
}

void SceneWidget::resume()
{
    if (m_delayIndicator)
        m_delayIndicator->setVisible(false);
    if (m_scene)
        m_scene->resume();
}

void SceneWidget::setPlayMode(PlayMode mode, float frameRate)
{
    if (m_scene)
        m_scene->setPlayMode(mode, frameRate);
    if (m_videoQuad)
        m_videoQuad->setPlayMode(mode, frameRate);
}

void SceneWidget::setBackgroundColor(float r, float g, float b, float a)
{
    if (m_scene)
        m_scene->setBackgroundColor(r, g, b, a);
}

void SceneWidget::toggleGraphs()
{
    if (m_scene)
        m_scene->toggleGraphs();
}

// For the three fit modes the given factor is ignored and replaced by the scene's own value; other
// modes use it as passed.
void SceneWidget::setZoom(ZoomMode mode, float factor)
{
    if (!m_scene)
        return;
    if (mode == ZoomFitWidth || mode == ZoomFitHeight || mode == ZoomFitBoth)
        factor = m_scene->getZoom(mode);
    m_scene->setZoom(mode, factor);
}

// Without a quad the timeline is dropped, not kept for later.
void SceneWidget::setTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline, unsigned long frame,
                              bool reload)
{
    if (m_videoQuad)
        m_videoQuad->setTimeline(std::move(timeline), frame, reload);
}

void SceneWidget::enableCache()
{
    if (m_videoQuad)
        m_videoQuad->startCache();
}

void SceneWidget::disableCache()
{
    if (m_videoQuad)
        m_videoQuad->stopCache();
}

// Works by restarting, so startCache() is called even if the cache was disabled before.
void SceneWidget::clearVideoQuadCache()
{
    disableCache();
    enableCache();
}

void SceneWidget::setSdiOutputSystem(boost::shared_ptr<SDIOutputSystem> system)
{
    if (m_videoQuad)
        m_videoQuad->setSdiSystem(system);
}

float SceneWidget::getFramerate() const
{
    return m_scene ? m_scene->getFramerate() : 0.0f;
}

float SceneWidget::getDisplayFramerate() const
{
    return m_scene ? m_scene->getDisplayFramerate() : 0.0f;
}

bool SceneWidget::isAutoAdjustFramerateEnabled() const
{
    return m_scene && m_scene->isAutoAdjustFramerateEnabled();
}

// Connected to the memory settings in initQtWidgetSettings(), so a changed limit goes straight to
// the quad.
void SceneWidget::onMaxMemoryChanged(int percent)
{
    if (m_videoQuad)
        m_videoQuad->onMaxMemoryChanged(percent);
}

} // namespace SCENE
