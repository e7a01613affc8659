#pragma once
// The OpenGL video quad: the precache engine fills the display list; this class stages each entry's
// images through pixel-unpack buffers into rectangle textures (converting them to 8-bit BGRA on the
// way) and draws them, with a fixed-function path when shaders are unavailable.

#include "viewer/render/gl/GLTextureResource.h"

#include "viewer/render/Actor.h"
#include "viewer/render/VideoQuadEngine.h"

#include <boost/function.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <array>
#include <list>
#include <memory>
#include <utility>
#include <vector>

namespace TOVA {
class TovaZarnImage;
}
namespace ZarnImageProcessing {
template <typename Item> class JobQueue;
}

namespace SCENE {

class PixelMaskingContext;
class SceneUtil;
class VideoQuadShader;
class ViewFramingContext;

class VideoQuad : public Actor, public VideoQuadEngine
{
public:
    static constexpr size_t PoolSize = 3;
    static constexpr uint64_t InlineConversionPixels = 524288;
    static constexpr unsigned MaxSlices = 7;

    using Converter = boost::function<void(uint8_t*, uint8_t const*, uint64_t)>;

    // One slice of a conversion.
    struct ConvertTask
    {
        uint8_t* destination = nullptr;
        uint8_t const* source = nullptr;
        uint64_t count = 0;
        bool complete = false;
        boost::mutex lock;
        boost::condition_variable_any done;
        Converter converter;

        void convert();
        void waitForComplete();
    };

    VideoQuad(IScene* scene, boost::shared_ptr<SceneUtil> sceneUtil);
    ~VideoQuad() override;

    void initGLResources(GraphicsCardInfo& info) override;
    void deinitGLResources(GraphicsCardInfo& info) override;
    void draw(IRenderer* renderer) override;
    void accept(ISceneVisitor* visitor) override;
    bool update() override { return m_redrawNeeded.exchange(false); }
    bool isVideoQuad() override { return true; }
    char const* actorName() override { return "VideoQuad"; }
    void notificationCheck() override { notificationCheckSlots(); }

    // Drops the shader and draws through the fixed-function path from now on.
    void fallBackToSimpleRendering();
    void renderGL(IRenderer* renderer);
    void shaderBasedRender(IRenderer* renderer);
    void simpleBasicGLRender(IRenderer* renderer);
    void updateQuad(float width, float height, float unused);
    bool getNormalizedCoords(float x, float y, float& nx, float& ny) const;

    void sizeTexture(boost::shared_ptr<GLTextureResource> texture, unsigned long width, unsigned long height);
    // The texture filter for the view: GL_NEAREST while pixel masking or at a whole zoom, else the chosen
    // one.
    int textureFilter() const;
    void sizePBO(boost::shared_ptr<GLPBOResource> pbo, unsigned long bytes);
    void uploadNextFrameToPBO(FrameDisplayInfoPtr& entry);
    bool uploadImageToPBO(boost::shared_ptr<GLPBOResource> pbo, boost::shared_ptr<TOVA::TovaZarnImage> image);
    void bindFramePBOToTexture();
    void bindPBOResourceToTextureResource(boost::shared_ptr<GLPBOResource> pbo,
                                          boost::shared_ptr<GLTextureResource> texture);

    static void memcpyTask(uint8_t* destination, uint8_t const* source, uint64_t count);
    static void bgrToBGRA(uint8_t* destination, uint8_t const* source, uint64_t count);
    static void dpxToBGRA(uint8_t* destination, uint8_t const* source, uint64_t count);
    // The slices (first pixel, pixel count) a large conversion is split into for the reported number of
    // hardware threads; empty when the conversion runs on the calling thread.
    static std::vector<std::pair<uint64_t, uint64_t>> conversionSlices(uint64_t pixels,
                                                                       unsigned hardwareThreads);
    // Converts an image of a pixel type to BGRA as the upload does: inline when small, else split over
    // the "PBConv" workers (BGRA) or one short-lived thread a slice (the other types).
    void convertSlices(uint8_t* destination, uint8_t const* source, uint64_t pixels, int pixelType);
    // Bytes per pixel the upload reads for an image pixel type.
    static uint64_t sourceBytesPerPixel(int pixelType);

    // State for the viewer and its tests.
    bool usePboPath() const { return m_usePboPath; }
    bool glUnavailable() const { return m_glUnavailable; }
    bool hasShader() const { return bool(m_shader); }
    float aspectRatio() const { return getAspectRatio(); }
    std::array<Vertex, 4> vertices() const { return m_vertices; }
    std::vector<boost::shared_ptr<GLTextureResource>> activeTextures();
    size_t freePixelBufferCount();
    FrameDisplayInfoPtr stagedFrame() const { return m_stagedFrame; }
    FrameDisplayInfoPtr bindingFrame() const { return m_bindingFrame; }
    FrameDisplayInfoPtr shownFrame() const { return m_shownFrame; }
    uint32_t simpleTexture() const { return m_simpleTexture; }
    boost::shared_ptr<ViewFramingContext> getLeftFramingContext() const { return m_leftFraming; }
    boost::shared_ptr<ViewFramingContext> getRightFramingContext() const { return m_rightFraming; }
    boost::shared_ptr<PixelMaskingContext> getPixelMaskingContext() const { return m_pixelMasking; }
    // Stores the texture filter and shows the frame again with it.
    void setViewportMagFilter(int filter)
    {
        m_viewportMagFilter = filter;
        VideoQuadEngine::setViewportMagFilter(filter);
    }
    // The threads the conversion of large images uses (a test may pretend another machine).
    void setHardwareThreads(unsigned threads) { m_hardwareThreads = threads; }

protected:
    void onFrameUpdatePosted() override { m_redrawNeeded.store(true); }

private:
    void report(FrameDisplayInfoPtr const& entry);

    boost::shared_ptr<SceneUtil> m_sceneUtil;
    std::atomic<bool> m_redrawNeeded{false};
    boost::shared_ptr<ViewFramingContext> m_leftFraming;
    boost::shared_ptr<ViewFramingContext> m_rightFraming;
    boost::shared_ptr<PixelMaskingContext> m_pixelMasking;
    boost::signals2::scoped_connection m_fpsConnection;

    boost::mutex m_texturePoolMutex;
    boost::condition_variable_any m_texturePoolCondition;
    std::list<boost::shared_ptr<GLTextureResource>> m_allTextures, m_freeTextures;
    std::vector<boost::shared_ptr<GLTextureResource>> m_activeTextures;
    boost::mutex m_pixelBufferPoolMutex;
    boost::condition_variable_any m_pixelBufferPoolCondition;
    std::list<boost::shared_ptr<GLPBOResource>> m_allPixelBuffers, m_freePixelBuffers;
    std::vector<boost::shared_ptr<GLPBOResource>> m_inUsePixelBuffers;
    std::vector<uint32_t> m_textureNames;
    std::vector<uint32_t> m_bufferNames;
    // Every name of every initialisation: a new one replaces the pools, the destructor deletes them all.
    std::vector<uint32_t> m_madeTextures;
    std::vector<uint32_t> m_madeBuffers;

    bool m_usePboPath = false;
    bool m_glUnavailable = false;
    uint32_t m_simpleTexture = 0;
    uint32_t m_vertexBuffer = 0;
    uint32_t m_indexBuffer = 0;
    std::array<Vertex, 4> m_vertices{};
    std::array<uint16_t, 4> m_indices{0, 1, 3, 2};
    boost::shared_ptr<VideoQuadShader> m_shader;
    int m_viewportMagFilter;
    bool m_maskingWasEnabled = false;
    float m_lastRatio = -1.0f;

    std::array<ConvertTask, MaxSlices> m_tasks;
    std::array<boost::thread, MaxSlices> m_threads;
    std::unique_ptr<ZarnImageProcessing::JobQueue<ConvertTask*>> m_convertQueue;
    unsigned m_hardwareThreads;

    FrameDisplayInfoPtr m_stagedFrame;
    FrameDisplayInfoPtr m_bindingFrame;
    FrameDisplayInfoPtr m_shownFrame;
    uint64_t m_lastReportedListId = 0;
    FrameType m_lastReportedFrameType = 1;
    bool m_reportedOnce = false;
    std::vector<uint8_t> m_simplePixels;
};

} // namespace SCENE
