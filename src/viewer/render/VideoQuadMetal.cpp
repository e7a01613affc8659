/*
 * Runs a render pass in two steps: update takes the next frame from the engine into m_pass, and
 * draw uses it up, turns a new frame into textures and hands quad and overlays to the renderer.
 * m_currentFrame is the frame last taken, m_shownFrame the one reported to the viewer, and
 * m_picture what the renderer reads. A pass without a new frame draws the current one again.
 * Geometry goes the other way too: updateQuad stores the corners under m_geometryMutex, and the
 * picking methods work on a copy of them.
 */
#include "viewer/render/VideoQuadMetal.h"

#include "frames/TovaZarnImage.h"
#include "imaging/metal/MetalMemImageParameter.h"
#include "platform/metal/Buffer.h"
#include "platform/metal/Device.h"
#include "platform/metal/TextureDescriptor.h"
#include "viewer/render/Camera.h"
#include "viewer/render/PixelMaskingContext.h"
#include "viewer/render/QuadGeometry.h"
#include "viewer/render/SceneMetal.h"
#include "viewer/render/ViewFramingContext.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <utility>

namespace SCENE {

namespace {

// The device is made at the first call and kept. A failed creation is kept as well and not tried
// again, so callers test the result for null.
MTL::DevicePtr const& systemDevice()
{
    static MTL::DevicePtr const device = MTL::createSystemDefaultDevice();
    return device;
}

} // namespace

VideoQuadMetal::VideoQuadMetal(IScene* scene)
    : VideoQuadEngine(scene), m_leftFraming(boost::make_shared<ViewFramingContext>(scene)),
      m_rightFraming(boost::make_shared<ViewFramingContext>(scene)),
      m_pixelMasking(boost::make_shared<PixelMaskingContext>(scene))
{
    // With a scene of another type nothing is connected, and the disconnect in the destructor then
    // has no effect.
    if (auto* metalScene = dynamic_cast<SceneMetal*>(scene))
        m_fpsConnection =
            metalScene->frameRateMeasured.connect([this](float fps) { fpsUpdateNotification(fps); });
}

VideoQuadMetal::~VideoQuadMetal()
{
    // Disconnected first, so that a later frame rate signal does not call into an object being
    // taken down. The threads are shut down here in the body, while this class's members still
    // exist; the base destructor runs after they are gone.
    m_fpsConnection.disconnect();
    shutdownThreads();
}

void VideoQuadMetal::setPicture(Picture picture)
{
    boost::mutex::scoped_lock lock(m_actorLock);
    m_picture = std::move(picture);
    // With this flag set, renderMetal keeps the picture in passes whose current frame gives no
    // image, instead of clearing it. The upload of a new frame resets it.
    m_stillPicture = true;
}

void VideoQuadMetal::accept(ISceneVisitor* visitor)
{
    visitor->visit(this);
    if (m_pixelMasking)
        visitor->visit(m_pixelMasking.get());
    if (m_leftFraming)
        visitor->visit(m_leftFraming.get());
    if (m_rightFraming)
        visitor->visit(m_rightFraming.get());
}

bool VideoQuadMetal::update()
{
    // The frame is taken here, before the draw: the pass that shows a new frame is then the one paced as
    // new. Told a pass later, a frame that came late was paced as a repeat and the next followed at once.
    updateDisplayParameters();
    // Starts from an empty record, so a frame left by an update that no draw followed is dropped.
    // taken is set even when no frame comes: draw can then tell "asked, nothing new" from "not
    // asked" and does not take a second frame in the same pass.
    m_pass = PassFrame{};
    m_pass.taken = true;
    if (!isStopping())
        m_pass.frame = takeNextFrame(m_pass.passEnds);
    return bool(m_pass.frame);
}

void VideoQuadMetal::draw(IRenderer* renderer)
{
    updateDisplayParameters();
    // A draw without an update before it takes its frame itself.
    PassFrame pass = std::exchange(m_pass, PassFrame{});
    // m_pass is already emptied at this point, so a stopped quad does not keep the frame alive
    // through it.
    if (isStopping())
        return;
    bool passEnds = pass.passEnds;
    FrameDisplayInfoPtr frame = pass.taken ? std::move(pass.frame) : takeNextFrame(passEnds);
    // The engine can end the pass while handing out a frame; then nothing is drawn, neither the
    // quad nor the overlays.
    if (passEnds)
        return;
    if (frame)
        uploadNextFrameToMetal(frame);
    // Asked again, because a stop may have begun during the upload. A null frame still gets here:
    // the current picture is drawn again.
    if (!isStopping())
        renderMetal(renderer);
}

// Returns a texture over the image's own memory, or an empty pointer when the image has no usable
// buffer. An existing Metal image is taken first; otherwise the host pixels are wrapped once and
// the wrapper is stored on the image for the next call.
MTL::TexturePtr VideoQuadMetal::textureFor(TOVA::TovaZarnImage& image)
{
    boost::shared_ptr<ZarnImageProcessing::MetalMemImageParameter> metal = image.getMetalImage();
    if (!metal)
        metal = image.getViewerMetalImage();
    // Negative sizes become 0 before the conversion: -1 as uint64_t would be 18446744073709551615.
    uint64_t const width = uint64_t(std::max(0, image.getImageWidth()));
    uint64_t const height = uint64_t(std::max(0, image.getImageHeight()));
    if (!metal) {
        // Wrap the host pixels: the viewer asks for 8-bit BGRA rows of exactly width × 4 bytes.
        void* const bytes = image.getImageBuffer();
        // The buffer must hold every row: 1920 × 1080 needs 8294400 bytes, and one byte less gives
        // no texture.
        uint64_t const size = image.getImageBufferSize();
        if (!bytes || image.getPixelType() != ZarnImage::BGRA8 || size < width * height * 4 ||
            !systemDevice())
            return {};
        // The buffer only points at the pixels, and with no deallocator given Metal does not free
        // them. The image therefore has to outlive the buffer and its textures, which is why the
        // picture carries its frame as owner.
        MTL::BufferPtr const buffer =
            systemDevice()->newBufferWithBytesNoCopy(bytes, size, MTL::ResourceOptions(0), {});
        if (!buffer)
            return {};
        auto pooled = boost::make_shared<Metal::MemoryPool::BUFFER>();
        pooled->setMTLMem(buffer);
        pooled->setSize(size);
        pooled->setHostMemPtr(bytes);
        metal = boost::make_shared<ZarnImageProcessing::MetalMemImageParameter>("viewer image");
        metal->buffer = pooled;
        metal->width = width;
        metal->height = height;
        metal->stride = width * 4;
        metal->numChannels = 4;
        metal->bitDepth = 8;
        metal->pixelSize = 4;
        metal->bufferSize = size;
        image.setViewerMetalImage(metal);
    }
    if (!metal->buffer || !metal->buffer->mtlMem())
        return {};
    MTL::BufferPtr const& buffer = metal->buffer->mtlMem();
    MTL::TextureDescriptor descriptor =
        MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::BGRA8Unorm, width, height);
    // Metal requires a texture made from a buffer to have the buffer's storage mode, so the
    // options are copied from it rather than chosen here.
    descriptor.resourceOptions = buffer->resourceOptions();
    MTL::TexturePtr texture = buffer->newTexture(descriptor, 0, width * 4);
    if (texture)
        m_texturesMade.fetch_add(1);
    return texture;
}

// Makes the frame current and builds its textures; returns false when it is current already, so a
// repeat costs no texture work. The frame must not be null.
bool VideoQuadMetal::uploadNextFrameToMetal(FrameDisplayInfoPtr& frame)
{
    runStopTest(*frame);
    if (frame == m_currentFrame)
        return false;
    // The former frame stays the shown one until renderMetal accepts the new one. If the new frame
    // has entries but no image in the first, the viewer is still told of the former.
    m_shownFrame = m_currentFrame;
    m_currentFrame = frame;
    m_stillPicture = false;
    m_textures.clear();
    // Read only (as everywhere a record is shared): a non-const access detaches the list, replacing its
    // storage under the precache, which reads the record on screen under its own lock.
    for (TOVA::Frame const& f : std::as_const(m_currentFrame->frames))
        if (f.image)
            if (MTL::TexturePtr texture = textureFor(*f.image))
                m_textures.push_back(std::move(texture));
    wakeParamWaiters();
    return true;
}

void VideoQuadMetal::renderMetal(IRenderer* renderer)
{
    // One copy of the settings serves the choices below, so a change from the user interface does
    // not split them within the pass.
    VideoQuadConfigurationParameters const a = activeParams();
    boost::shared_ptr<TOVA::TovaZarnImage> image;
    if (m_currentFrame && !m_currentFrame->frames.isEmpty() && m_currentFrame->frames.constFirst().image) {
        m_shownFrame = m_currentFrame;
        image = m_currentFrame->frames.constFirst().image;
        frameShown(*m_currentFrame);
        PixelMaskingContext::FrameImage masked;
        masked.width = float(image->getImageWidth());
        masked.height = float(image->getImageHeight());
        masked.pixelType = int32_t(image->getPixelType());
        if (auto metal = image->getViewerMetalImage() ? image->getViewerMetalImage() : image->getMetalImage())
            if (metal->buffer)
                masked.metalBuffer = metal->buffer->mtlMem();
        m_pixelMasking->setImageAndMode(&masked, a.channelMode);
        m_picture = {masked.width,
                     masked.height,
                     masked.pixelType,
                     m_textures.empty() ? MTL::TexturePtr() : m_textures.front(),
                     bool(masked.metalBuffer),
                     m_currentFrame};
    } else {
        // The timeline gave no frames for this position (its clip refused them): it is shown as such, so
        // the viewer hears of it and waits no longer.
        if (m_currentFrame && m_currentFrame->frames.isEmpty()) {
            m_shownFrame = m_currentFrame;
            frameShown(*m_currentFrame);
        }
        if (!m_stillPicture)
            m_picture = Picture();
    }
    // An empty picture has width 0: the quad is then left out and its corners keep the geometry of
    // the last picture.
    if (m_picture.width > 0) {
        updateQuad(m_picture.width, m_picture.height, 0);
        renderer->visit(this);
    }
    if (a.displayMode == 0 && a.showCropGuides) {
        if (a.activeFrameType == 1 || a.activeFrameType == 3)
            m_leftFraming->draw(renderer);
        else if (a.activeFrameType == 4)
            m_rightFraming->draw(renderer);
    }
    m_pixelMasking->draw(renderer);

    if (m_shownFrame) {
        uint64_t const key = m_shownFrame->frames.number;
        // Refused frames all have list number 0: each one delivered is news, for the viewer to say why.
        bool const newRefusal = key == 0 && m_shownFrame != m_lastNotifiedRefusal;
        if (!m_notifiedOnce || key != m_lastNotifiedKey || a.activeFrameType != m_lastNotifiedType ||
            newRefusal) {
            m_notifiedOnce = true;
            m_lastNotifiedKey = key;
            m_lastNotifiedType = a.activeFrameType;
            m_lastNotifiedRefusal = key == 0 ? m_shownFrame : FrameDisplayInfoPtr();
            frameUpdated(m_shownFrame->timeline, (unsigned long)displayedFrame(), a.activeFrameType,
                         m_shownFrame->frames);
        }
    } else {
        // With no frame shown yet there is no key to compare, so this empty report goes out in
        // every such pass.
        frameUpdated({}, (unsigned long)displayedFrame(), a.activeFrameType, {});
    }
}

// Sets the quad's shape for the picture size, then gives camera and overlays the same geometry, so
// that outlines and masks lie on the picture.
void VideoQuadMetal::updateQuad(float width, float height, float)
{
    VideoQuadConfigurationParameters const a = activeParams();
    float const e = quadHeight(a.aspectRatioMode, a.aspectRatioValue, width, height);
    // The quad is 1 wide and e high, so width over height is 1 / e: a height of 0.5625 stores
    // about 1.78. A height of 0 stores 1 instead of dividing by it.
    m_aspectRatio.store(e != 0 ? 1.0f / e : 1.0f);
    if (auto* metalScene = dynamic_cast<SceneMetal*>(m_scene))
        metalScene->withCamera([&](Camera& camera) { camera.setTarget(1.0f, e, width, height, 0.0f); });
    std::array<Vertex, 4> const v = centredQuad(e);
    {
        boost::mutex::scoped_lock lock(m_geometryMutex);
        m_vertices = v;
    }
    m_leftFraming->setViewSettings(v.data(), 4);
    m_rightFraming->setViewSettings(v.data(), 4);
    m_pixelMasking->setViewSettings(v.data(), 4);
}

std::array<Vertex, 4> VideoQuadMetal::vertices() const
{
    boost::mutex::scoped_lock lock(m_geometryMutex);
    return m_vertices;
}

bool VideoQuadMetal::contains(float x, float y) const
{
    std::array<Vertex, 4> const v = vertices();
    // Corner 0 is the top left and corner 2 the bottom right, with y growing upwards. Points on
    // the border count as inside.
    return v[0].x <= x && x <= v[2].x && v[2].y <= y && y <= v[0].y;
}

bool VideoQuadMetal::getNormalizedCoords(float x, float y, float& nx, float& ny) const
{
    // In the other display modes nx and ny are left untouched, so the caller must look at the
    // result first.
    if (activeParams().displayMode != 0)
        return false;
    normalizedQuadCoords(vertices(), x, y, nx, ny);
    return true;
}

FrameDisplayInfoPtr VideoQuadMetal::currentFrame() const
{
    return m_currentFrame;
}

} // namespace SCENE
