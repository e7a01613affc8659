#pragma once
// The native window in which a viewer shows its picture: it owns the Metal scene, the video quad, the
// delay indicator and the audio that follows the picture, turns mouse and wheel input into zoom, pan,
// crop edits, pixel masks and colour picks, and re-emits the quad's playback reports on the GUI thread.

#include "viewer/render/SceneTypes.h"
#include "viewer/render/VideoQuadTypes.h"
#include "viewer/render/ViewFramingContext.h"

#include "platform/metal/Types.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWindow>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <memory>

class ClipFramingSettings;
class QKeyEvent;
class SDIOutputSystem;
class ZarnTovaMemorySettings;

namespace TIMELINE {
class TimeLine_Core;
struct frame_t;
} // namespace TIMELINE
namespace TOVA {
class Clip;
class IImageCache;
} // namespace TOVA
namespace CA {
class MetalLayer;
}

// 0 the main application's viewer, 1 the standalone player's, 2 a viewer without sound.
enum PlayerType : int32_t
{
    PlayerTypeMain = 0,
    PlayerTypeStandalone = 1,
    PlayerTypeSilent = 2,
};

namespace SCENE {

class AAPLRenderer;
class DelayIndicator;
class SceneMetal;
class VideoQuadMetal;

// What the scene window needs of the viewer panel that owns it.
class SceneWindowHost
{
public:
    virtual ~SceneWindowHost() = default;
    virtual void pause() = 0;
    virtual void keyPressHandler(QKeyEvent* event) = 0;
    // Drag-and-drop events over the picture, and the keys the window has that no press handler took (its
    // shortcut overrides and key releases); true when the host took the event.
    virtual bool hostEvent(QEvent* event) = 0;
};

// The audio that follows the picture (the audio engine's player behind a small adapter).
class SceneAudio
{
public:
    using TimelinePtr = boost::shared_ptr<TIMELINE::TimeLine_Core>;
    virtual ~SceneAudio() = default;
    virtual void play(uint64_t frame) = 0;
    virtual void stop() = 0;
    virtual void seekToFrame(uint64_t frame) = 0;
    virtual void setTimeLine(TimelinePtr const& timeline, uint64_t frameOffset, uint64_t sampleOffset) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual void shutdown() = 0;
};

class SceneMetalWidget : public QWindow
{
    Q_OBJECT

public:
    using TimelinePtr = boost::shared_ptr<TIMELINE::TimeLine_Core>;
    using ClipFramingSettingsPtr = boost::shared_ptr<ClipFramingSettings>;

    // The audio is made by the caller (none for player type 2).
    SceneMetalWidget(boost::shared_ptr<ZarnTovaMemorySettings> memorySettings, PlayerType playerType,
                     SceneWindowHost* host, std::unique_ptr<SceneAudio> audio = nullptr);
    ~SceneMetalWidget() override;

    // Receives the normalised image point under the mouse while paused.
    boost::function<void(float, float)> pointCallback;

    // Forwarding.
    TimelinePtr getTimeline(unsigned long& frame);
    TimelinePtr getDisplayedTimeline();
    // The frame the picture is on its way to: a seek not drawn yet, else the one on screen.
    TimelinePtr getHeadingTimeline(unsigned long& frame);
    boost::shared_ptr<TOVA::Clip> getClip(unsigned long& clipFrame);
    void clearVideoQuadCache();
    void enableCache();
    void disableCache();
    QString clipModeToStr(TOVA::Mode const& mode);
    void setClipMode(TOVA::Mode mode);
    void setActiveFrameType(FrameType type);
    void setDisplayMode(DisplayMode mode);
    void setChannelMode(ChannelMode mode);
    void setAspectRatioMode(AspectRatioMode mode, float value);
    void setDisplayModeAndActiveFrameType(DisplayMode mode, FrameType type);
    void clearScrubbingLastFrame();
    void setImageCache(boost::shared_ptr<TOVA::IImageCache> cache);
    void setSdiOutputSystem(boost::shared_ptr<SDIOutputSystem>& system);
    SceneState getSceneState() const;
    void display(TOVA::FrameList& frames, TimelinePtr& timeline);
    void setPlayMode(PlayMode mode, float rate);
    PlayMode getPlayMode() const { return m_playMode; }
    void setLoop(bool loop);
    void setTimeline(TimelinePtr timeline, unsigned long frame, bool force);
    void toggleGraphs();
    float getDisplayFramerate() const;
    void setZoom(ZoomMode mode, float factor);
    float zoomFactor() const { return m_zoomFactor; }
    void setForceSimpleMode(bool on) { m_forceSimpleMode = on; }

    boost::shared_ptr<SceneMetal> scene() const { return m_scene; }
    boost::shared_ptr<VideoQuadMetal> videoQuad() const { return m_videoQuad; }
    boost::shared_ptr<DelayIndicator> delayIndicator() const { return m_delayIndicator; }
    bool isPickingWhiteBalance() const { return m_pickingWhiteBalance; }
    bool isPickingColorMatch() const { return m_pickingColorMatch; }
    bool isPixelMaskingEnabled() const { return m_pixelMaskingEnabled; }
    bool cropGuidesShown() const { return m_cropGuidesShown; }
    bool framingEditable() const { return m_framingEditable; }
    ViewFramingContext::framingRegion hoverRegion() const { return m_hoverRegion; }
    // The image point of a window position (0, 0 for none) and whether it lies on the picture.
    QPointF imagePoint(QPointF const& position, bool& inside) const;

public slots:
    void play(bool autoAdjustFrameRate = false, bool autoAdjustFrameRateFromMax = false);
    void stop();
    void pause();
    void resume();
    void resumeFromFullscreenChange();
    void notificationCheckInterval();
    bool isAutoAdjustFramerateEnabled();
    float getAutoAdjustFramerate();
    float getAutoAdjustFramerateStableSeconds();
    void startWhiteBalancePicking();
    void startColorMatchPicking();
    void cancelWhiteBalancePicking();
    void cancelColorMatchPicking();
    void onFramingChanged(ClipFramingSettingsPtr settings);
    void onPixelMaskingEnabled(bool on);
    void onMaxMemoryChanged(int maxMemPct);
    void redrawCurrentFrame();
    // The same after an edit of the timeline's slugs: frames whose source did not change are kept.
    void redrawAfterEdit();
    // The look of a clip shown changed: paused, what is held of a look gone is made anew.
    void redrawIfLookChanged();
    void setViewportMagFilter(int filter);
    void refreshDisplay();

signals:
    void buffering(TimelinePtr timeline, size_t frame, float progress);
    void bufferingFrames(size_t numFramesCached, float progress);
    void playbackResuming(TimelinePtr timeline, size_t frame);
    void playbackStopped(TimelinePtr timeline, size_t frame);
    void frameUpdated(TimelinePtr timeline, size_t frame, int activeFrameType, TOVA::FrameList frameList,
                      int requestSource);
    void framingChanged(int, int, int, int, bool);
    void onMouseWheelMove(float);
    void onMouseDoubleClick();
    void handleWhiteBalance(QPointF pos);
    void handleColorMatch(QPointF posLeft, QPointF posRight);
    void colorMatchLeftEyePicked();
    void toggleLeftEye(bool enabled);
    void toggleRightEye(bool enabled);
    void onMouseMoved();
    void pixelMaskingPositionUpdated(QPointF);
    void addPixelMask(QPointF position);
    void turnOffPixelMaskEditing();
    void checkEnablePixelMasking(bool enabled);
    void setPixelMaskingCheckboxEnabled(bool enable);
    // Relayed from the viewer window: whether pixel masking can be applied, condition by condition.
    void checkedEnablePixelMasking2(bool pmEnabled, bool k7qclipLoaded, bool isColor, bool hasPin,
                                    bool validResolution, bool thrummIsOff, bool validCrop, bool validFit,
                                    bool validFlip, bool validRotation);

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    virtual void initialize();
    virtual void render();

private:
    void initQtWidgetSettings(boost::shared_ptr<ZarnTovaMemorySettings> const& memorySettings);
    void initMetal();
    boost::shared_ptr<ViewFramingContext> activeFraming() const;
    void framingUpdateMouseCoordinates(QPointF const& n);
    bool framingUpdateSceneCoordinates(QPointF const& n, bool command);
    void framingUpdateCallback(int x, int y, int w, int h, bool moved);
    void pixelMaskingUpdateMouseCoordinates(QPointF const& n, QPointF const& u);
    void pushEyedropperCursor();
    void endColorMatchPicking();
    void showDelayIndicator(bool shown);
    uint64_t timelineFrameOfDisplay();

    void frameBufferedUpdate(TimelinePtr timeline, unsigned long count, float progress);
    void bufferingUpdate(TimelinePtr timeline, unsigned long frame, float progress);
    void playbackResumingUpdate(TimelinePtr timeline, unsigned long frame);
    void playbackStoppedUpdate(TimelinePtr timeline, unsigned long frame);
    void frameUpdate(TimelinePtr timeline, unsigned long frame, FrameType type, TOVA::FrameList list,
                     int source);

    boost::shared_ptr<SceneMetal> m_scene;
    QTimer m_notificationTimer;
    GraphicsCardInfo m_graphicsCardInfo;
    SceneWindowHost* m_host;
    MTL::DevicePtr m_metalDevice;
    std::shared_ptr<AAPLRenderer> m_renderer;
    std::shared_ptr<CA::MetalLayer> m_metalLayer;
    boost::shared_ptr<VideoQuadMetal> m_videoQuad;
    std::unique_ptr<SceneAudio> m_audioPlayer;
    // Whether play was asked for since the last pause: only such a pause has a pace to report.
    bool m_playedSincePause = false;
    float m_zoomFactor = 1.0f;
    bool m_mousePressed = false;
    // A horizontal wheel changed the factor; the next vertical one applies it as it stands.
    bool m_wheelFactorHeld = false;
    QPointF m_lastPoint;
    bool m_pickingWhiteBalance = false;
    bool m_pickingColorMatch = false;
    QList<QPointF> m_colorMatchPoints;
    bool m_restoreLeftEye = false;
    bool m_suppressFramingSignal = false;
    bool m_leftEyeActive = false;
    bool m_cropGuidesShown = false;
    bool m_framingEditable = false;
    bool m_flipHorizontal = false;
    bool m_flipVertical = false;
    float m_rotation = 0;
    ViewFramingContext::framingRegion m_hoverRegion = ViewFramingContext::RegionNone;
    bool m_pixelMaskingEnabled = false;
    PlayerType m_playerType;
    QPointF m_lastMousePos;
    bool m_forceSimpleMode = false;
    PlayMode m_playMode = PlayMode1;
    boost::shared_ptr<DelayIndicator> m_delayIndicator;
    QImage m_spinWheel;
    boost::signals2::connection m_frameInViewConnection;
    boost::signals2::connection m_frameRequestedConnection;
    bool m_firstRenderPending = true;
};

} // namespace SCENE
