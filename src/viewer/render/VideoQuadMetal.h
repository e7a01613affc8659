#pragma once
// The scene actor that shows the viewer's picture: the precache engine below it fills the display list,
// this class wraps the decoded host frames as Metal textures without copying them and draws them.

#include "viewer/render/Actor.h"
#include "viewer/render/VideoQuadEngine.h"

#include "platform/metal/Texture.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <vector>

namespace TOVA {
class TovaZarnImage;
}

namespace SCENE {

class PixelMaskingContext;
class ViewFramingContext;

class VideoQuadMetal : public Actor, public VideoQuadEngine
{
public:
    // What the renderer draws for the quad in this pass.
    struct Picture
    {
        float width = 0;
        float height = 0;
        int32_t pixelType = 2;
        MTL::TexturePtr texture;
        bool hasMetalImage = false;
        // The frame whose host pixels the texture wraps without a copy; a pass that draws the texture
        // holds it until the pass has run.
        boost::shared_ptr<void const> owner;
    };

    explicit VideoQuadMetal(IScene* scene);
    virtual ~VideoQuadMetal();

    // Shows a picture outside the display list (a still the caller made itself) until the next frame.
    void setPicture(Picture picture);
    // Read by the renderer during the draw, which holds the actor lock.
    Picture const& picture() const { return m_picture; }
    bool isStopped() const { return isStopping(); }

    void draw(IRenderer* renderer) override;
    void accept(ISceneVisitor* visitor) override;
    bool update() override;
    bool isPlaying() override { return getSceneState() == Playing; }
    bool isVideoQuad() override { return true; }
    void setActorName(char const*) override {}
    char const* actorName() override { return "VideoQuadMetal"; }
    void notificationCheck() override { notificationCheckSlots(); }

    bool uploadNextFrameToMetal(FrameDisplayInfoPtr& frame);
    void renderMetal(IRenderer* renderer);
    void updateQuad(float width, float height, float unused);

    boost::shared_ptr<ViewFramingContext> getLeftFramingContext() const { return m_leftFraming; }
    boost::shared_ptr<ViewFramingContext> getRightFramingContext() const { return m_rightFraming; }
    boost::shared_ptr<PixelMaskingContext> getPixelMaskingContext() const { return m_pixelMasking; }

    // Picture geometry for mouse picking (scene units).
    bool contains(float x, float y) const;
    bool getNormalizedCoords(float x, float y, float& nx, float& ny) const;
    std::array<Vertex, 4> vertices() const;

    // Textures made so far (each new current frame makes one per image; a repeat makes none).
    uint64_t texturesMade() const { return m_texturesMade.load(); }
    FrameDisplayInfoPtr currentFrame() const;

private:
    MTL::TexturePtr textureFor(TOVA::TovaZarnImage& image);

    boost::signals2::scoped_connection m_fpsConnection;
    boost::shared_ptr<ViewFramingContext> m_leftFraming;
    boost::shared_ptr<ViewFramingContext> m_rightFraming;
    boost::shared_ptr<PixelMaskingContext> m_pixelMasking;

    // Render-thread state.
    // What the pass's update took from the display list, for its draw.
    struct PassFrame
    {
        bool taken = false;
        bool passEnds = false;
        FrameDisplayInfoPtr frame;
    } m_pass;
    FrameDisplayInfoPtr m_currentFrame;
    FrameDisplayInfoPtr m_shownFrame;
    std::vector<MTL::TexturePtr> m_textures;
    Picture m_picture;
    bool m_stillPicture = false;
    uint64_t m_lastNotifiedKey = 0;
    FrameType m_lastNotifiedType = -1;
    // The refused frame reported last; it holds no images.
    FrameDisplayInfoPtr m_lastNotifiedRefusal;
    bool m_notifiedOnce = false;
    std::atomic<uint64_t> m_texturesMade{0};
    // The four corners; read by the GUI's picking, written by the drawing.
    mutable boost::mutex m_geometryMutex;
    std::array<Vertex, 4> m_vertices{};
    std::array<uint16_t, 4> m_indices{0, 1, 3, 2};
};

} // namespace SCENE
