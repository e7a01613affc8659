/*
 * Passes a fixed set of image slots between a renderer and a view. A slot goes from free to
 * drawing in nextDrawable, to waiting in present, to showing in takePresented, and back to free
 * when the view drops its drawable. Slot states change under one mutex, and waiters are woken when
 * a slot may have been freed. A second mutex guards the presented callback.
 */
#include "platform/metal/MetalLayer.h"

#include "platform/metal/Device.h"
#include "platform/metal/Texture.h"

#include <vector>

namespace CA {

MetalDrawable::~MetalDrawable()
{
    // A presented image belongs to the latest-frame slot now.
    if (!m_presented)
        m_layer->release(m_slot);
}

void MetalDrawable::present()
{
    if (m_presented)
        return;
    m_presented = true;
    m_layer->present(m_slot, m_texture);
}

void MetalLayer::setDevice(MTL::DevicePtr device)
{
    std::lock_guard lock(m_mutex);
    m_device = std::move(device);
}

MTL::Size MetalLayer::drawableSize() const
{
    std::lock_guard lock(m_mutex);
    return {m_width, m_height, 1};
}

void MetalLayer::setDrawableSize(uint64_t width, uint64_t height)
{
    std::lock_guard lock(m_mutex);
    // A size of 0 becomes 1, so a collapsed view still gets a texture with pixels.
    m_width = std::max<uint64_t>(1, width);
    m_height = std::max<uint64_t>(1, height);
}

bool MetalLayer::allowsNextDrawableTimeout() const
{
    std::lock_guard lock(m_mutex);
    return m_allowsTimeout;
}

void MetalLayer::setAllowsNextDrawableTimeout(bool allows)
{
    std::lock_guard lock(m_mutex);
    m_allowsTimeout = allows;
}

std::chrono::milliseconds MetalLayer::nextDrawableTimeout() const
{
    std::lock_guard lock(m_mutex);
    return m_timeout;
}

void MetalLayer::setNextDrawableTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(m_mutex);
    m_timeout = timeout;
}

// Expects the lock held and the slot free. The slot keeps its texture while the size matches, so
// after a resize each slot gets a new one only when it is next handed out.
MetalDrawablePtr MetalLayer::handOut(int slot, std::unique_lock<std::mutex>& lock)
{
    m_states[slot] = SlotState::Drawing;
    MTL::TexturePtr& texture = m_textures[slot];
    if (!texture || texture->width() != m_width || texture->height() != m_height) {
        auto descriptor = MTL::TextureDescriptor::texture2DDescriptor(pixelFormat(), m_width, m_height);
        descriptor.usage = MTL::TextureUsageRenderTarget | MTL::TextureUsageShaderRead;
        texture = m_device->newTexture(descriptor);
        if (!texture) {
            // Without a texture no drawable will exist to release the slot, so it is given back
            // here.
            m_states[slot] = SlotState::Free;
            return nullptr;
        }
    }
    MTL::TexturePtr handed = texture;
    lock.unlock();
    return std::make_shared<MetalDrawable>(shared_from_this(), std::move(handed), slot);
}

MetalDrawablePtr MetalLayer::nextDrawable()
{
    std::unique_lock lock(m_mutex);
    if (!m_device)
        return nullptr;
    auto freeSlot = [&] {
        for (int i = 0; i < MaximumDrawableCount; ++i)
            if (m_states[i] == SlotState::Free)
                return i;
        return -1;
    };
    if (m_allowsTimeout) {
        // The predicate is tested under the lock, which stays held into handOut, so the slot found
        // cannot be taken by another thread in between.
        if (!m_slotFreed.wait_for(lock, m_timeout, [&] { return freeSlot() >= 0; }))
            return nullptr;
    } else {
        m_slotFreed.wait(lock, [&] { return freeSlot() >= 0; });
    }
    return handOut(freeSlot(), lock);
}

void MetalLayer::setPresentedCallback(std::function<void()> callback)
{
    // Waits for a callback in progress, so once this returns the old one is no longer running.
    std::lock_guard callbackLock(m_callbackMutex);
    m_presented = std::move(callback);
}

void MetalLayer::setKeepsPresentedCopy(bool keeps)
{
    std::lock_guard lock(m_mutex);
    m_keepsPresentedCopy = keeps;
}

void MetalLayer::present(int slot, const MTL::TexturePtr& texture)
{
    MTL::TexturePtr copy;
    if (std::unique_lock lock(m_mutex); m_keepsPresentedCopy && m_device && texture) {
        lock.unlock();
        // The slot is not handed out again before it is presented, so its bytes are whole here.
        copy = m_device->newTexture(texture->descriptor());
        if (copy) {
            const MTL::Region region = MTL::Region::make2D(0, 0, texture->width(), texture->height());
            std::vector<uint8_t> bytes(texture->bytesPerRow() * texture->height());
            texture->getBytes(bytes.data(), texture->bytesPerRow(), region, 0);
            copy->replaceRegion(region, 0, bytes.data(), texture->bytesPerRow());
        }
    }
    {
        std::lock_guard lock(m_mutex);
        // Frees the older waiting image, so a slow view skips frames and does not hold up the
        // renderer. With slot 0 showing, 1 waiting and 2 drawing, nextDrawable has to wait;
        // presenting 2 frees 1.
        if (m_waiting >= 0 && m_waiting != slot)
            m_states[m_waiting] = SlotState::Free; // replaced before the view took it
        m_states[slot] = SlotState::Waiting;
        m_waiting = slot;
        m_lastPresented = copy ? copy : texture;
    }
    m_slotFreed.notify_all();
    // Held while calling, so that a view clearing its callback never sees a call after it has gone.
    std::lock_guard callbackLock(m_callbackMutex);
    // The slot mutex is already released, so the callback may call takePresented. It must not call
    // setPresentedCallback, which would lock the callback mutex again on the same thread.
    if (m_presented)
        m_presented();
}

MetalDrawablePtr MetalLayer::takePresented()
{
    std::unique_lock lock(m_mutex);
    if (m_waiting < 0)
        return nullptr;
    const int slot = m_waiting;
    // Emptying the latest-frame slot makes a second call return null until the next present. A
    // showing slot is also out of nextDrawable's reach until the returned drawable is destroyed.
    m_waiting = -1;
    m_states[slot] = SlotState::Showing;
    MTL::TexturePtr texture = m_textures[slot];
    lock.unlock();
    return std::make_shared<MetalDrawable>(shared_from_this(), std::move(texture), slot);
}

MTL::TexturePtr MetalLayer::lastPresentedTexture() const
{
    std::lock_guard lock(m_mutex);
    return m_lastPresented;
}

void MetalLayer::release(int slot)
{
    {
        std::lock_guard lock(m_mutex);
        // A waiting slot is left alone: it is freed by a newer image or after the view has taken
        // it.
        if (m_states[slot] == SlotState::Drawing || m_states[slot] == SlotState::Showing)
            m_states[slot] = SlotState::Free;
    }
    m_slotFreed.notify_all();
}

} // namespace CA
