#pragma once

#include "platform/metal/PixelFormat.h"
#include "platform/metal/Types.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace CA {

class MetalLayer;

// One of the layer's images: its texture is drawn into, then presented.
class MetalDrawable
{
public:
    MetalDrawable(std::shared_ptr<MetalLayer> layer, MTL::TexturePtr texture, int slot)
        : m_layer(std::move(layer)), m_texture(std::move(texture)), m_slot(slot)
    {
    }
    ~MetalDrawable();
    MetalDrawable(const MetalDrawable&) = delete;
    MetalDrawable& operator=(const MetalDrawable&) = delete;

    const MTL::TexturePtr& texture() const { return m_texture; }
    const std::shared_ptr<MetalLayer>& layer() const { return m_layer; }
    // Hands the image to the layer's latest-frame slot; a second call does nothing.
    void present();

private:
    std::shared_ptr<MetalLayer> m_layer;
    MTL::TexturePtr m_texture;
    int m_slot;
    bool m_presented = false;
};

using MetalDrawablePtr = std::shared_ptr<MetalDrawable>;

// The layer a Metal view draws into: three BGRA images of the drawable size, handed out one at a time.
// A presented image waits in the latest-frame slot until the view has shown it (a newer one replaces it
// there); the layer keeps the texture last presented readable, with or without a window.
class MetalLayer : public std::enable_shared_from_this<MetalLayer>
{
public:
    static constexpr int MaximumDrawableCount = 3;

    MetalLayer() = default;

    const MTL::DevicePtr& device() const { return m_device; }
    void setDevice(MTL::DevicePtr device);
    MTL::PixelFormat pixelFormat() const { return MTL::PixelFormat::BGRA8Unorm; }
    int maximumDrawableCount() const { return MaximumDrawableCount; }

    // Pixels: the view sets it to its geometry × device pixel ratio.
    MTL::Size drawableSize() const;
    void setDrawableSize(uint64_t width, uint64_t height);

    bool allowsNextDrawableTimeout() const;
    void setAllowsNextDrawableTimeout(bool allows);
    std::chrono::milliseconds nextDrawableTimeout() const;
    void setNextDrawableTimeout(std::chrono::milliseconds timeout);

    // A free image of the current drawable size, waiting while all are in use: at most the time-out (then
    // null) when time-outs are allowed, else until one is free. Null without a device.
    MetalDrawablePtr nextDrawable();

    // The view's side. Called, on the presenting thread, each time an image enters the latest-frame slot.
    void setPresentedCallback(std::function<void()> callback);
    // The image in the latest-frame slot, taken out of it; null when none waits. It is given back by
    // dropping it.
    MetalDrawablePtr takePresented();
    // The texture presented last. Its slot may be drawn into again while it is read; a layer that keeps
    // presented copies answers a copy taken as it was presented instead (for checks of a running render).
    MTL::TexturePtr lastPresentedTexture() const;
    void setKeepsPresentedCopy(bool keeps);

    // Used by MetalDrawable.
    void present(int slot, const MTL::TexturePtr& texture);
    void release(int slot);

private:
    enum class SlotState
    {
        Free,
        Drawing, // handed out by nextDrawable
        Waiting, // in the latest-frame slot
        Showing, // taken by the view
    };

    MetalDrawablePtr handOut(int slot, std::unique_lock<std::mutex>& lock);

    mutable std::mutex m_mutex;
    std::condition_variable m_slotFreed;
    MTL::DevicePtr m_device;
    uint64_t m_width = 1;
    uint64_t m_height = 1;
    bool m_allowsTimeout = true;
    std::chrono::milliseconds m_timeout{1000};
    SlotState m_states[MaximumDrawableCount] = {SlotState::Free, SlotState::Free, SlotState::Free};
    MTL::TexturePtr m_textures[MaximumDrawableCount];
    int m_waiting = -1;
    MTL::TexturePtr m_lastPresented;
    bool m_keepsPresentedCopy = false;
    std::mutex m_callbackMutex;
    std::function<void()> m_presented;
};

using MetalLayerPtr = std::shared_ptr<MetalLayer>;

} // namespace CA
