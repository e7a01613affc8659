#pragma once

#include "viewer/render/SceneTypes.h"

#include <QWindow>

#include <boost/shared_ptr.hpp>

#include <memory>

class QOpenGLFunctions_2_0;
class SDIOutputSystem;
class QTimer;
class ZarnTovaMemorySettings;

namespace TIMELINE {
class TimeLine_Core;
}

namespace SCENE {

class DelayIndicator;
class Scene;
class SceneUtil;
class VideoQuad;

// The OpenGL scene window: one scene drawn into this window through its scene utility. The viewer
// window never builds it; it is the only way into the OpenGL backend.
class SceneWidget : public QWindow
{
    Q_OBJECT

public:
    static constexpr int NotificationIntervalMs = 25;

    explicit SceneWidget(QWindow* parent = nullptr);
    ~SceneWidget() override;

    void initQtWidgetSettings(boost::shared_ptr<ZarnTovaMemorySettings> memorySettings);

    void play(bool autoAdjustFrameRate, bool autoAdjustFrameRateFromMax);
    void pause();
    void stop();
    void resume();
    void setPlayMode(PlayMode mode, float frameRate);
    void setBackgroundColor(float r, float g, float b, float a);
    void toggleGraphs();
    void setZoom(ZoomMode mode, float factor);
    // The quad's precache and what it shows.
    void setTimeline(boost::shared_ptr<TIMELINE::TimeLine_Core> timeline, unsigned long frame, bool reload);
    void enableCache();
    void disableCache();
    void clearVideoQuadCache();
    void setSdiOutputSystem(boost::shared_ptr<SDIOutputSystem> system);
    float getFramerate() const;
    float getDisplayFramerate() const;
    bool isAutoAdjustFramerateEnabled() const;
    // The renderer facts the viewer needs, read from the current context.
    static GraphicsCardInfo gatherGraphicsCardInfo(QOpenGLFunctions_2_0* gl);

    boost::shared_ptr<Scene> const& scene() const { return m_scene; }
    boost::shared_ptr<SceneUtil> const& sceneUtil() const { return m_sceneUtil; }
    boost::shared_ptr<DelayIndicator> const& delayIndicator() const { return m_delayIndicator; }
    boost::shared_ptr<VideoQuad> const& videoQuad() const { return m_videoQuad; }
    bool glInitialized() const { return m_glInitialized; }

public slots:
    void onMaxMemoryChanged(int percent);

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void initializeContext();

    boost::shared_ptr<SceneUtil> m_sceneUtil;
    boost::shared_ptr<Scene> m_scene;
    boost::shared_ptr<DelayIndicator> m_delayIndicator;
    boost::shared_ptr<VideoQuad> m_videoQuad;
    boost::shared_ptr<ZarnTovaMemorySettings> m_memorySettings;
    std::unique_ptr<QTimer> m_notificationTimer;
    bool m_glInitialized = false;
};

} // namespace SCENE
