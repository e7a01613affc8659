#pragma once
// Stand-in: the Metal video quad as the scene and the renderer see it — the picture on display, its
// channel mode, the stopped flag and whether a pass has a new frame. The video-quad work completes it
// with the display list and the precache thread.

#include "viewer/render/Actor.h"

#include "platform/metal/Texture.h"

#include <atomic>

namespace SCENE {

class VideoQuadMetal : public Actor
{
public:
    struct Picture
    {
        float width = 0;
        float height = 0;
        int32_t pixelType = 2;
        MTL::TexturePtr texture;
        bool hasMetalImage = false;
    };
    // Frames still to come; AlwaysNew makes every pass show a new frame.
    static constexpr int64_t AlwaysNew = -1;

    explicit VideoQuadMetal(IScene* scene) : m_scene(scene) {}
    virtual ~VideoQuadMetal() = default;

    void setPicture(Picture picture)
    {
        boost::mutex::scoped_lock lock(m_actorLock);
        m_picture = std::move(picture);
    }
    // Read by the renderer during the draw, which holds the actor lock.
    Picture const& picture() const { return m_picture; }
    int32_t getChannelMode() const { return m_channelMode.load(); }
    void setChannelMode(int32_t mode) { m_channelMode.store(mode); }
    bool isStopped() const { return m_stopped.load(); }
    void setStopped(bool stopped) { m_stopped.store(stopped); }
    void queueFrames(int64_t frames) { m_pendingFrames.store(frames); }

    void draw(IRenderer* renderer) override
    {
        if (!m_stopped.load() && isVisible())
            renderer->visit(this);
    }
    void accept(ISceneVisitor* visitor) override { visitor->visit(this); }
    bool update() override
    {
        int64_t pending = m_pendingFrames.load();
        while (pending != 0) {
            if (pending == AlwaysNew || m_pendingFrames.compare_exchange_weak(pending, pending - 1))
                return true;
        }
        return false;
    }
    bool isVideoQuad() override { return true; }
    char const* actorName() override { return "VideoQuadMetal"; }
    void notificationCheck() override {}

private:
    IScene* m_scene;
    Picture m_picture;
    std::atomic<int32_t> m_channelMode{0};
    std::atomic<bool> m_stopped{true};
    std::atomic<int64_t> m_pendingFrames{0};
};

} // namespace SCENE
