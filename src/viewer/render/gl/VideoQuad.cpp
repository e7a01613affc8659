/*
 * Shows video frames on a quad, through GL pixel buffers and a shader where the card allows it and
 * through fixed-function drawing otherwise. On the buffer path a draw first copies the frame
 * uploaded by an earlier draw into textures, then takes the next frame, converts it to BGRA in
 * mapped pixel buffers and renders the active textures, so a frame is shown one draw after its
 * upload at the earliest. Textures and buffers circulate between free and used lists, each pool
 * behind its own mutex. Large conversions are split over worker threads while the caller waits.
 * initGLResources chooses the path and has to run before drawing.
 */
#include "viewer/render/gl/VideoQuad.h"

#include "platform/os/UsableCpuCount.h"

#include "viewer/render/gl/GLConstants.h"
#include "viewer/render/gl/Scene.h"
#include "viewer/render/gl/SceneUtil.h"
#include "viewer/render/gl/VideoQuadShader.h"

#include "viewer/render/Camera.h"
#include "viewer/render/PixelMaskingContext.h"
#include "viewer/render/QuadGeometry.h"
#include "viewer/render/ViewFramingContext.h"

#include "core/ApplicationStats.h"
#include "core/Logger.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/JobQueue.h"

#include <QOpenGLFunctions_2_0>
#include <QOpenGLShaderProgram>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace SCENE {

namespace {

// Number of workers a conversion may be split over. One hardware thread is left for the caller, so
// 4 threads give 3 slices unless MaxSlices is lower, and 1 gives 0, which conversionSlices turns
// into an inline conversion. A count of 0 means it is not known, and the maximum is used.
unsigned sliceCount(unsigned hardwareThreads)
{
    if (hardwareThreads == 0)
        return VideoQuad::MaxSlices;
    return std::min(hardwareThreads - 1, VideoQuad::MaxSlices);
}

} // namespace

// --- Conversions --------------------------------------------------------------------------------------

void VideoQuad::memcpyTask(uint8_t* destination, uint8_t const* source, uint64_t count)
{
    // The count is in pixels for every converter; here a pixel is 4 bytes on both sides.
    std::memcpy(destination, source, size_t(count * 4));
}

void VideoQuad::bgrToBGRA(uint8_t* destination, uint8_t const* source, uint64_t count)
{
    // The channel order stays as it is; only an opaque alpha is added, so 3 source bytes become 4.
    for (uint64_t i = 0; i < count; ++i, source += 3, destination += 4) {
        destination[0] = source[0];
        destination[1] = source[1];
        destination[2] = source[2];
        destination[3] = 255;
    }
}

// A source pixel is a big-endian 32-bit word with 10 bits each of red, green and blue from the top
// and 2 spare bits at the bottom. Each shift brings the upper 8 bits of a channel into the low
// byte, and the cast drops the rest. The bytes FF E0 00 00 hold red 1023, green 512 and blue 0,
// and come out as blue 0, green 128, red 255.
void VideoQuad::dpxToBGRA(uint8_t* destination, uint8_t const* source, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i, source += 4, destination += 4) {
        uint32_t const word = uint32_t(source[0]) << 24 | uint32_t(source[1]) << 16 |
                              uint32_t(source[2]) << 8 | uint32_t(source[3]);
        destination[0] = uint8_t(word >> 4);
        destination[1] = uint8_t(word >> 14);
        destination[2] = uint8_t(word >> 24);
        destination[3] = 255;
    }
}

// Has to agree with the converter that convertSlices picks: types other than BGRA8 and RGB10 go to
// bgrToBGRA, which reads 3 bytes a pixel. The size checks before an upload rely on this value too.
uint64_t VideoQuad::sourceBytesPerPixel(int pixelType)
{
    return pixelType == ZarnImage::BGRA8 || pixelType == ZarnImage::RGB10 ? 4 : 3;
}

// Returns (first pixel, pixel count) pairs that cover the image without gaps or overlap; an empty
// result tells the caller to convert inline.
std::vector<std::pair<uint64_t, uint64_t>> VideoQuad::conversionSlices(uint64_t pixels,
                                                                       unsigned hardwareThreads)
{
    unsigned const slices = sliceCount(hardwareThreads);
    // One hardware thread leaves no worker to split over: the caller converts the whole image.
    if (pixels <= InlineConversionPixels || slices == 0)
        return {};
    std::vector<std::pair<uint64_t, uint64_t>> result;
    // The division rounds down, so the last slice takes the remainder: 1000001 pixels over 4
    // slices give three of 250000 and a last one of 250001.
    uint64_t const share = pixels / slices;
    for (unsigned i = 0; i + 1 < slices; ++i)
        result.emplace_back(i * share, share);
    result.emplace_back(share * (slices - 1), pixels - share * (slices - 1));
    return result;
}

void VideoQuad::ConvertTask::convert()
{
    {
        // The entries of m_tasks are used again for later images, so the flag of the previous run
        // is cleared before the work starts.
        boost::mutex::scoped_lock guard(lock);
        complete = false;
    }
    // The pixels are converted outside the lock, which guards only the flag; a waiter can
    // therefore take the lock and go to sleep in the meantime.
    converter(destination, source, count);
    {
        boost::mutex::scoped_lock guard(lock);
        complete = true;
    }
    done.notify_all();
}

// Returns at once when the task has already finished. The loop tests the flag again after each
// wake-up, because a condition variable can wake without a notification.
void VideoQuad::ConvertTask::waitForComplete()
{
    boost::mutex::scoped_lock guard(lock);
    while (!complete)
        done.wait(guard);
}

// --- Life ---------------------------------------------------------------------------------------------

VideoQuad::VideoQuad(IScene* scene, boost::shared_ptr<SceneUtil> sceneUtil)
    : VideoQuadEngine(scene), m_sceneUtil(std::move(sceneUtil)),
      m_leftFraming(boost::make_shared<ViewFramingContext>(scene)),
      m_rightFraming(boost::make_shared<ViewFramingContext>(scene)),
      m_pixelMasking(boost::make_shared<PixelMaskingContext>(scene)), m_viewportMagFilter(GL_LINEAR),
      m_hardwareThreads(zarn::os::usableCpuCount())
{
    // Only a Scene offers the frame rate signal; with another IScene the connection stays empty,
    // and disconnecting it later does nothing. The handler captures this, so the destructor has to
    // cut the connection.
    if (auto* glScene = dynamic_cast<Scene*>(scene))
        m_fpsConnection =
            glScene->frameRateMeasured.connect([this](float fps) { fpsUpdateNotification(fps); });
    // The queue gets as many workers as an image has slices at most, so the slices of one image
    // can all run at the same time. It holds plain pointers: whoever adds a task keeps it alive
    // until it is complete.
    unsigned const workers = sliceCount(m_hardwareThreads);
    m_convertQueue = std::make_unique<ZarnImageProcessing::JobQueue<ConvertTask*>>(
        [](ConvertTask* const& task, int) { task->convert(); }, [] {}, int(workers), "PBConv");
    m_convertQueue->start();
}

// The order matters: the signal is cut first so that no frame rate callback reaches a
// half-destroyed object, then the threads are told to stop, waiters on both pools are woken, and
// the queue and conversion threads end. GL names are deleted last, when no worker can still be
// writing.
VideoQuad::~VideoQuad()
{
    m_fpsConnection.disconnect();
    shutdownThreads();
    m_texturePoolCondition.notify_all();
    m_pixelBufferPoolCondition.notify_all();
    m_convertQueue.reset();
    for (boost::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
    // GL names go with the context they were made in, when it is still there.
    if (QOpenGLFunctions_2_0* gl = m_sceneUtil ? m_sceneUtil->getExistingContext() : nullptr) {
        // Deleting needs the context to be current. The lists hold the names from each run of
        // initGLResources, including those of pools that a later run replaced.
        if (m_sceneUtil->makeCurrent()) {
            if (!m_madeTextures.empty())
                gl->glDeleteTextures(GLsizei(m_madeTextures.size()), m_madeTextures.data());
            if (!m_madeBuffers.empty())
                gl->glDeleteBuffers(GLsizei(m_madeBuffers.size()), m_madeBuffers.data());
            if (m_simpleTexture)
                gl->glDeleteTextures(1, &m_simpleTexture);
        }
    }
}

void VideoQuad::accept(ISceneVisitor* visitor)
{
    visitor->visit(this);
    if (m_pixelMasking)
        visitor->visit(m_pixelMasking.get());
    if (m_leftFraming)
        visitor->visit(m_leftFraming.get());
    if (m_rightFraming)
        visitor->visit(m_rightFraming.get());
}

std::vector<boost::shared_ptr<GLTextureResource>> VideoQuad::activeTextures()
{
    // The list is copied under the lock, but its entries are shared: the textures behind the
    // pointers can still be changed by a later draw.
    boost::mutex::scoped_lock lock(m_texturePoolMutex);
    return m_activeTextures;
}

size_t VideoQuad::freePixelBufferCount()
{
    // The count is a snapshot; a draw may take or return buffers as soon as the lock is gone.
    boost::mutex::scoped_lock lock(m_pixelBufferPoolMutex);
    return m_freePixelBuffers.size();
}

// --- GL resources -------------------------------------------------------------------------------------

void VideoQuad::initGLResources(GraphicsCardInfo&)
{
    // Where both pools are locked, the texture mutex comes first, here and in
    // bindFramePBOToTexture. Taking them the other way round elsewhere could deadlock.
    boost::mutex::scoped_lock textureLock(m_texturePoolMutex);
    boost::mutex::scoped_lock bufferLock(m_pixelBufferPoolMutex);
    bool failed = false;
    // An earlier call found no GL functions. If they are there now, the pools are still not built,
    // and the call ends in simple rendering.
    if (m_glUnavailable) {
        m_usePboPath = false;
        failed = true;
    }
    QOpenGLFunctions_2_0* gl = m_sceneUtil ? m_sceneUtil->functions() : nullptr;
    if (!gl) {
        m_glUnavailable = true;
        return;
    }
    if (!failed) {
        m_usePboPath = true;
        m_freeTextures.clear();
        m_allTextures.clear();
        m_textureNames.assign(PoolSize, 0);
        gl->glGenTextures(GLsizei(PoolSize), m_textureNames.data());
        // The names are recorded before the error check, so that the destructor can delete them
        // even when this setup fails.
        m_madeTextures.insert(m_madeTextures.end(), m_textureNames.begin(), m_textureNames.end());
        if (GLenum const error = gl->glGetError()) {
            m_usePboPath = false;
            Logger::Instance().log(
                1, "Video Card Initialization Failed: Failed to generate GL buffers for Textures. gl err: %d",
                int(error));
            failed = true;
        } else {
            // Each texture starts in the free list and is also kept in m_allTextures. Its storage
            // is allocated later by sizeTexture, when the size of a frame is known.
            for (uint32_t const name : m_textureNames) {
                auto texture = boost::make_shared<GLTextureResource>();
                texture->textureId = name;
                m_freeTextures.push_back(texture);
                m_allTextures.push_back(texture);
            }
        }
        m_freePixelBuffers.clear();
        m_allPixelBuffers.clear();
        m_inUsePixelBuffers.clear();
        m_bufferNames.assign(PoolSize, 0);
        gl->glGenBuffers(GLsizei(PoolSize), m_bufferNames.data());
        m_madeBuffers.insert(m_madeBuffers.end(), m_bufferNames.begin(), m_bufferNames.end());
        if (GLenum const error = gl->glGetError()) {
            Logger::Instance().log(
                1, "Video Card Initialization Failed: Failed to generate GL buffers for PBO. gl err: %d",
                int(error));
            m_usePboPath = false;
            failed = true;
        } else {
            for (uint32_t const name : m_bufferNames) {
                auto pbo = boost::make_shared<GLPBOResource>();
                pbo->bufferId = name;
                m_freePixelBuffers.push_back(pbo);
                m_allPixelBuffers.push_back(pbo);
                // glGenBuffers only reserves a name; the first bind creates the buffer object.
                // Binding each one here brings a failure to light before a frame depends on it.
                gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, name);
                if (GLenum const error = gl->glGetError()) {
                    Logger::Instance().log(
                        1,
                        "Video Card Initialization Failed: Failed to bind GL_PIXEL_UNPACK_BUFFER PBO "
                        "glId: %d. err: %d",
                        int(name), int(error));
                    failed = true;
                    break;
                }
            }
            gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        }
    }
    // The quad's buffers are made whichever path is chosen. Only their storage is reserved here,
    // for 4 vertices and 4 indices of 2 bytes; updateQuad fills them.
    gl->glGenBuffers(1, &m_vertexBuffer);
    m_madeBuffers.push_back(m_vertexBuffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    gl->glBufferData(GL_ARRAY_BUFFER, 4 * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glGenBuffers(1, &m_indexBuffer);
    m_madeBuffers.push_back(m_indexBuffer);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, 4 * 2, nullptr, GL_STREAM_DRAW);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    bool const programs = QOpenGLShaderProgram::hasOpenGLShaderPrograms();
    // The shader path needs all three: both pools made, no error on the way and GLSL support.
    // Anything less, or a shader that fails to build, falls through to simple rendering.
    if (m_usePboPath && !failed && programs) {
        setUseShader(true);
        m_shader = boost::make_shared<VideoQuadShader>(VideoQuadShader::FragmentResource, m_sceneUtil);
        if (m_shader->init_uniforms(true, m_shader->getStartupDefines())) {
            // updateQuad uses neither pool, so both locks are dropped before it runs. It gives the
            // vertex and index buffers valid contents before the first frame arrives.
            textureLock.unlock();
            bufferLock.unlock();
            updateQuad(1.0f, 0.5f, 0.0f);
            Logger::Instance().log(5, "GL Initialized using shader based rendering.");
            return;
        }
        Logger::Instance().log(1, "Video Card Initialization Failed: Unable to initialize shader uniforms.");
    } else if (!programs) {
        Logger::Instance().log(1, "Video Card Initialization Failed: OpenGL Shaders 1.20 not Supported.");
    }
    fallBackToSimpleRendering();
}

// Clearing m_shader is what switches renderGL to the simple path, and clearing m_usePboPath stops
// draw() from uploading or binding pixel buffers. The texture is made once and kept if this runs
// again.
void VideoQuad::fallBackToSimpleRendering()
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->functions();
    m_usePboPath = false;
    if (!m_simpleTexture)
        gl->glGenTextures(1, &m_simpleTexture);
    m_shader.reset();
    Logger::Instance().log(
        1, "Video Card Initialization Failed: Switching to Simple Rendering.\nVideo card did not "
           "meet requirements.  Advanced display features have been disabled.");
    setUseShader(false);
}

// Only the shader is dropped here; textures and buffers stay until the destructor deletes them.
void VideoQuad::deinitGLResources(GraphicsCardInfo&)
{
    if (m_shader) {
        m_shader->removeAllShaders();
        m_shader.reset();
    }
}

// The order of the tests is the priority: masking, then a pixel-exact camera, then the filter set
// for the viewport. The result serves for both shrinking and enlarging.
int VideoQuad::textureFilter() const
{
    // Pixel masking and whole zooms show image pixels as they are: a filter would blend neighbours.
    if (m_pixelMasking && m_pixelMasking->getEnabled())
        return GL_NEAREST;
    if (m_sceneUtil)
        if (boost::shared_ptr<Camera> const camera = m_sceneUtil->getCamera(); camera && camera->pixelExact())
            return GL_NEAREST;
    return m_viewportMagFilter;
}

// Sets the filter on each call, but allocates storage only when the size differs from the last one
// or masking was switched since the previous call. Must run with no pixel unpack buffer bound,
// since GL would then read the null pointer as an offset into that buffer instead of as a request
// for empty storage.
void VideoQuad::sizeTexture(boost::shared_ptr<GLTextureResource> texture, unsigned long width,
                            unsigned long height)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->getExistingContext();
    if (!gl)
        return;
    bool const enabled = m_pixelMasking && m_pixelMasking->getEnabled();
    bool const previous = m_maskingWasEnabled;
    m_maskingWasEnabled = enabled;
    GLint const filter = textureFilter();
    gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture->textureId);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, filter);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, filter);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (width != texture->width || height != texture->height || previous != enabled) {
        gl->glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        if (GLenum const error = gl->glGetError())
            Logger::Instance().log(11, "GL Texture Size ERROR: %d", int(error));
        texture->width = width;
        texture->height = height;
    }
    gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
}

// Storage is allocated again only when the byte count changes, so a run of equally sized frames
// reuses it. On that early return nothing is bound, so callers bind the buffer themselves.
void VideoQuad::sizePBO(boost::shared_ptr<GLPBOResource> pbo, unsigned long bytes)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->getExistingContext();
    if (!gl || bytes == pbo->size)
        return;
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pbo->bufferId);
    gl->glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
    if (GLenum const error = gl->glGetError())
        Logger::Instance().log(11, "GL PBO Size ERROR: %d Size: %lu ID: %d", int(error), bytes,
                               int(pbo->bufferId));
    pbo->size = bytes;
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

// --- Upload -------------------------------------------------------------------------------------------

void VideoQuad::uploadNextFrameToPBO(FrameDisplayInfoPtr& entry)
{
    {
        // The pool stays locked for the whole conversion, so freePixelBufferCount() waits while a
        // frame is uploaded.
        boost::mutex::scoped_lock lock(m_pixelBufferPoolMutex);
        // Buffers still in use here belong to a frame that was uploaded but never bound to
        // textures. They go back first, so that a skipped frame does not drain the pool.
        for (auto const& pbo : m_inUsePixelBuffers)
            m_freePixelBuffers.push_back(pbo);
        m_inUsePixelBuffers.clear();
        auto const needed = size_t(entry->frames.size());
        // A frame needs one buffer for each of its images, and all of them at once. When the pool
        // cannot supply them, the frame is not uploaded and nothing is taken from the pool.
        if (m_freePixelBuffers.size() < needed) {
            Logger::Instance().log(4, "Out of PBO resources. Needed: %d only Had: %d", int(needed),
                                   int(m_freePixelBuffers.size()));
            return;
        }
        for (size_t i = 0; i < needed; ++i) {
            m_inUsePixelBuffers.push_back(m_freePixelBuffers.front());
            m_freePixelBuffers.pop_front();
        }
        {
            ZarnPerformanceMonitoring::ContextTimedStat timed(80);
            for (size_t i = 0; i < needed; ++i) {
                // The error of an earlier use is cleared, because bindPBOResourceToTextureResource
                // blanks part of the texture instead of copying when it finds one.
                m_inUsePixelBuffers[i]->error = 0;
                uploadImageToPBO(m_inUsePixelBuffers[i], entry->frames.at(int(i)).image);
            }
        }
        runStopTest(*entry);
        // The frame waits as staged only while another one is still to be bound; otherwise it
        // moves straight to m_bindingFrame, where the next draw picks it up.
        m_stagedFrame = entry;
        if (!m_bindingFrame) {
            m_bindingFrame = entry;
            m_stagedFrame.reset();
        }
    }
    wakeParamWaiters();
}

// Fills the destination with 4 bytes a pixel and returns only when every slice is done, so the
// caller may unmap or read the memory right afterwards. Slices never overlap, so the workers need
// no lock on the pixels. The threaded branch uses the members m_tasks and m_threads, so two calls
// must not run at once.
void VideoQuad::convertSlices(uint8_t* destination, uint8_t const* source, uint64_t pixels, int pixelType)
{
    Converter const converter = pixelType == ZarnImage::BGRA8   ? Converter(&VideoQuad::memcpyTask)
                                : pixelType == ZarnImage::RGB10 ? Converter(&VideoQuad::dpxToBGRA)
                                                                : Converter(&VideoQuad::bgrToBGRA);
    uint64_t const sourceBytes = sourceBytesPerPixel(pixelType);
    std::vector<std::pair<uint64_t, uint64_t>> const slices = conversionSlices(pixels, m_hardwareThreads);
    if (slices.empty()) {
        converter(destination, source, pixels);
        return;
    }
    if (pixelType == ZarnImage::BGRA8) {
        std::vector<std::unique_ptr<ConvertTask>> tasks;
        for (auto const& slice : slices) {
            auto task = std::make_unique<ConvertTask>();
            // Offsets are counted in pixels and scaled for each side: slice 2 of a BGR image with
            // 250000 pixels a slice starts 1500000 bytes into the source and 2000000 bytes into
            // the destination.
            task->destination = destination + slice.first * 4;
            task->source = source + slice.first * sourceBytes;
            task->count = slice.second;
            task->converter = converter;
            tasks.push_back(std::move(task));
        }
        for (auto const& task : tasks)
            m_convertQueue->addJob(task.get());
        // The tasks live in this function and the queue holds only their addresses, so each has to
        // be waited for before the vector goes.
        for (auto const& task : tasks)
            task->waitForComplete();
        return;
    }
    // Other types run on a thread of their own for each slice instead of the queue. The thread
    // holds a reference to its entry in m_tasks, and the joins below keep that entry from being
    // refilled while it works.
    for (size_t i = 0; i < slices.size(); ++i) {
        ConvertTask& task = m_tasks[i];
        task.destination = destination + slices[i].first * 4;
        task.source = source + slices[i].first * sourceBytes;
        task.count = slices[i].second;
        task.converter = converter;
        if (m_threads[i].joinable())
            m_threads[i].detach();
        m_threads[i] = boost::thread([&task] { task.convert(); });
    }
    for (size_t i = 0; i < slices.size(); ++i)
        m_threads[i].join();
}

// Converts one image into a mapped pixel buffer that GL later copies to a texture. Without a
// context or an image the buffer is left untouched.
bool VideoQuad::uploadImageToPBO(boost::shared_ptr<GLPBOResource> pbo,
                                 boost::shared_ptr<TOVA::TovaZarnImage> image)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->getExistingContext();
    if (!gl || !image)
        return true;
    // Negative sizes count as zero before the cast, which would otherwise turn them into huge
    // unsigned values. The buffer is sized for the BGRA result, not for the source: 1920 x 1080
    // needs 8294400 bytes, even when a 3-byte source has only 6220800.
    auto const width = uint64_t(std::max(0, image->getImageWidth()));
    auto const height = uint64_t(std::max(0, image->getImageHeight()));
    pbo->width = width;
    pbo->height = height;
    sizePBO(pbo, (unsigned long)(width * height * 4));
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pbo->bufferId);
    auto* destination = static_cast<uint8_t*>(gl->glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY));
    if (!destination) {
        if (GLenum const error = gl->glGetError())
            Logger::Instance().log(1, "glMapBuffer returned glId: %d gl err: %d", int(pbo->bufferId),
                                   int(error));
    } else {
        uint64_t const pixels = width * height;
        int const type = int(image->getPixelType());
        unsigned long available = 0;
        auto const* source = reinterpret_cast<uint8_t const*>(image->getDecodeBuffer(available));
        // An image smaller than its size and type promise would be read past its end.
        if (!source || uint64_t(available) < pixels * sourceBytesPerPixel(type)) {
            Logger::Instance().log(1,
                                   "Viewer image too small to upload: %lu bytes for %llu x %llu of type %d",
                                   available, (unsigned long long)width, (unsigned long long)height, type);
            // The buffer is cleared to zeros so that the texture does not show old or undefined
            // memory.
            std::memset(destination, 0, size_t(pixels * 4));
        } else {
            convertSlices(destination, source, pixels, type);
        }
        // The buffer has to be unmapped before GL may copy from it. A false result means that its
        // contents were lost while it was mapped.
        if (!gl->glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER))
            Logger::Instance().log(1, "PBO Pointer unmap returned false! glId: %d", int(pbo->bufferId));
    }
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // The error is kept with the buffer because it is acted on later, when the buffer is bound to
    // a texture.
    if (GLenum const error = gl->glGetError())
        pbo->error = int(error);
    return true;
}

// Moves the uploaded frame from its pixel buffers into textures and makes them the active ones. It
// runs at the start of a draw, before the next upload reclaims the buffers.
void VideoQuad::bindFramePBOToTexture()
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->getExistingContext();
    if (gl && m_bindingFrame && !m_bindingFrame->frames.isEmpty()) {
        boost::mutex::scoped_lock textureLock(m_texturePoolMutex);
        boost::mutex::scoped_lock bufferLock(m_pixelBufferPoolMutex);
        auto const count = size_t(m_bindingFrame->frames.size());
        // The counts differ when the buffers in use do not belong to this frame, for example when
        // an upload found the pool too small and left the list empty. The textures shown so far
        // then stay active.
        if (m_inUsePixelBuffers.size() == count) {
            // The old textures go to the back of the free list and new ones come from the front,
            // so the pool rotates and a texture just shown is the last to be overwritten.
            for (auto const& texture : m_activeTextures)
                m_freeTextures.push_back(texture);
            m_activeTextures.clear();
            if (m_freeTextures.size() < count) {
                Logger::Instance().log(1, "Out of texture resources.");
                return;
            }
            {
                ZarnPerformanceMonitoring::ContextTimedStat timed(81);
                for (size_t i = 0; i < count; ++i) {
                    boost::shared_ptr<GLTextureResource> texture = m_freeTextures.front();
                    m_freeTextures.pop_front();
                    bindPBOResourceToTextureResource(m_inUsePixelBuffers[i], texture);
                    texture->frameNumber = m_bindingFrame->frame;
                    texture->frame = m_bindingFrame->frames.at(int(i));
                    m_activeTextures.push_back(texture);
                    // The copy has been issued by now, and GL runs commands in order, so the
                    // buffer can go back to the pool straight away.
                    m_freePixelBuffers.push_back(m_inUsePixelBuffers[i]);
                    m_shownFrame = m_bindingFrame;
                }
            }
            frameShown(*m_bindingFrame);
            // These buffers are in the free list again. Left here, they would be added a second
            // time by the next upload, and two images could then share one buffer.
            m_inUsePixelBuffers.clear();
            gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        }
    }
    // A staged frame moves up. With none staged this becomes null, and the next upload puts its
    // frame here directly.
    m_bindingFrame = m_stagedFrame;
    m_stagedFrame.reset();
}

void VideoQuad::bindPBOResourceToTextureResource(boost::shared_ptr<GLPBOResource> pbo,
                                                 boost::shared_ptr<GLTextureResource> texture)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->getExistingContext();
    if (!gl)
        return;
    // Sizing comes before the bind below, because sizeTexture allocates with a null pointer and
    // needs the unpack buffer unbound.
    sizeTexture(texture, (unsigned long)pbo->width, (unsigned long)pbo->height);
    if (pbo->error == 0) {
        gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pbo->bufferId);
        gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture->textureId);
        // With a pixel unpack buffer bound, the last argument is an offset into it: null means
        // that the copy starts at the first byte.
        gl->glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, 0, GLsizei(pbo->width), GLsizei(pbo->height),
                            GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        if (GLenum const error = gl->glGetError())
            Logger::Instance().log(1, "GL PBO To Texture ERROR: %d", int(error));
        gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    } else {
        Logger::Instance().log(
            1,
            "Graphics card failed to copy image to texture, please try a lower quality mode. PBO: "
            "%d Error: %d",
            int(pbo->bufferId), pbo->error);
        gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture->textureId);
        // The unpack buffer has to be unbound here, or the address of the zeros would be taken as
        // an offset into it. Only the 64 x 64 corner of the texture is blanked.
        gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        static uint8_t const zeros[64 * 64 * 4] = {};
        gl->glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, 0, 64, 64, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                            zeros);
    }
    gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
}

// --- Drawing ------------------------------------------------------------------------------------------

void VideoQuad::draw(IRenderer* renderer)
{
    updateDisplayParameters();
    if (m_usePboPath)
        bindFramePBOToTexture();
    // Tested again before rendering as well, since stopping can begin while a frame is taken and
    // uploaded.
    if (isStopping())
        return;
    bool passEnds = false;
    FrameDisplayInfoPtr entry = takeNextFrame(passEnds);
    // The end of a pass leaves this draw without an upload or a render.
    if (passEnds) {
        m_stagedFrame = m_bindingFrame;
        return;
    }
    // Without a new frame the active textures are simply drawn again. On the simple path nothing
    // is uploaded here, since simpleBasicGLRender looks up its own frame.
    if (entry && m_usePboPath)
        uploadNextFrameToPBO(entry);
    if (!isStopping())
        renderGL(renderer);
}

void VideoQuad::renderGL(IRenderer* renderer)
{
    if (m_shader)
        shaderBasedRender(renderer);
    else
        simpleBasicGLRender(renderer);
}

// Recomputes the quad for an image size; the last parameter is not used. The quad is 1 wide and c
// high, so a c of 0.5 stores an aspect ratio of 2, and a c of 0 stores 1 to avoid the division.
void VideoQuad::updateQuad(float width, float height, float)
{
    VideoQuadConfigurationParameters const a = activeParams();
    float const c = quadHeight(a.aspectRatioMode, a.aspectRatioValue, width, height);
    m_aspectRatio.store(c != 0 ? 1.0f / c : 1.0f);
    // A call with size 0 x 0 only asks for the ratio to be applied again, so it ends here when
    // that has not changed. Calls with a real size always go on, as the camera needs the image
    // size.
    if (width == 0 && height == 0 && c == m_lastRatio)
        return;
    m_lastRatio = c;
    if (m_sceneUtil)
        if (boost::shared_ptr<Camera> camera = m_sceneUtil->getCamera())
            camera->setTarget(1.0f, c, width, height, 0.0f);
    m_vertices = centredQuad(c);
    // The vertices run around the quad, which suits GL_QUADS. A triangle strip has to cross over,
    // so the last two are swapped: 0, 1, 3 and then 1, 3, 2 cover the whole area.
    m_indices = {0, 1, 3, 2};
    // Only the shader path draws from the GL buffers; simple rendering reads m_vertices directly.
    if (m_shader && m_sceneUtil)
        if (QOpenGLFunctions_2_0* gl = m_sceneUtil->getExistingContext()) {
            gl->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
            gl->glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof m_vertices, m_vertices.data());
            gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
            gl->glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, sizeof m_indices, m_indices.data());
            gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
            gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
    m_leftFraming->setViewSettings(m_vertices.data(), 4);
    m_rightFraming->setViewSettings(m_vertices.data(), 4);
    m_pixelMasking->setViewSettings(m_vertices.data(), 4);
}

void VideoQuad::shaderBasedRender(IRenderer* renderer)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->getExistingContext();
    if (!m_shader || !gl)
        return;
    // The lock is held to the end of the draw. The mutex is not recursive, so nothing called from
    // here may go through activeTextures().
    boost::mutex::scoped_lock lock(m_texturePoolMutex);
    if (m_activeTextures.empty())
        return;
    float matrix[16];
    std::copy(renderer->projectionMatrix(), renderer->projectionMatrix() + 16, matrix);
    // The first texture sets the shape of the quad for all of them.
    updateQuad(float(m_activeTextures.front()->width), float(m_activeTextures.front()->height), 0);
    // The zoom may have changed since the textures were sized.
    GLint const filter = textureFilter();
    for (size_t i = 0; i < m_activeTextures.size(); ++i) {
        // The unit is stored with the texture before the list is handed to bind_uniforms: texture
        // 0 sits on unit 0, texture 1 on unit 1 and so on.
        m_activeTextures[i]->textureUnit = int(i);
        gl->glActiveTexture(GLenum(GL_TEXTURE0 + i));
        gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, m_activeTextures[i]->textureId);
        gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, filter);
        gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, filter);
    }
    gl->glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    auto const vertexLocation = GLuint(m_shader->vertexLocation()),
               texLocation = GLuint(m_shader->texCoordLocation());
    gl->glEnableVertexAttribArray(vertexLocation);
    // A vertex takes 32 bytes: three floats of position at offset 0 and two of texture coordinates
    // at offset 12. A change to Vertex has to be matched in both calls and in the fixed-function
    // drawing.
    gl->glVertexAttribPointer(vertexLocation, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
    gl->glEnableVertexAttribArray(texLocation);
    gl->glVertexAttribPointer(texLocation, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    VideoQuadConfigurationParameters params = activeParams();
    m_shader->bind_uniforms(matrix, m_activeTextures, params, m_leftFraming, m_rightFraming, gl);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    // Four 16-bit indices, none outside 0 to 3, are read from the start of the bound index buffer.
    gl->glDrawRangeElements(GL_TRIANGLE_STRIP, 0, 3, 4, GL_UNSIGNED_SHORT, nullptr);
    gl->glDisableVertexAttribArray(vertexLocation);
    gl->glDisableVertexAttribArray(texLocation);
    m_shader->release();
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Guides appear only in display mode 0, the left ones for frame types 1 and 3 and the right
    // ones for 4; any other type draws none.
    if (params.displayMode == 0 && params.showCropGuides) {
        if (params.activeFrameType == 1 || params.activeFrameType == 3)
            m_leftFraming->draw(renderer);
        else if (params.activeFrameType == 4)
            m_rightFraming->draw(renderer);
    }
    if (TOVA::Frame const& first = m_activeTextures.front()->frame; first.image) {
        PixelMaskingContext::FrameImage masked;
        masked.width = float(first.image->getImageWidth());
        masked.height = float(first.image->getImageHeight());
        masked.pixelType = int32_t(first.image->getPixelType());
        m_pixelMasking->setImageAndMode(&masked, params.channelMode);
    }
    m_pixelMasking->draw(renderer);
    // Each unit used above is unbound and unit 0 made active again, so that later drawing finds no
    // leftover textures.
    for (size_t i = 0; i < m_activeTextures.size(); ++i) {
        gl->glActiveTexture(GLenum(GL_TEXTURE0 + i));
        gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    }
    gl->glActiveTexture(GL_TEXTURE0);
    // The textures of a frame all carry its number, so any of them would do. It is stored before
    // report(), which passes the displayed frame on.
    m_displayedFrame.store(m_activeTextures.back()->frameNumber);
    report(m_shownFrame);
    // What the scene window learnt of the renderer stands in for the per-context query.
    static std::once_flag checked;
    // The flag is static and so shared by all quads: only the first one to get this far logs the
    // renderer's fallbacks.
    std::call_once(checked, [this] {
        GraphicsCardInfo const& card = m_scene ? m_scene->getHardwareInfo() : GraphicsCardInfo();
        if (card.softwareVertexProcessing)
            Logger::Instance().log(8, "VideoQuad::Intialized software fallback vertex shader!");
        if (card.softwareFragmentProcessing)
            Logger::Instance().log(8, "VideoQuad::Intialized software fallback fragment shader!");
    });
}

// Tells listeners which frame is on screen. The same frame is often drawn many times, so a call is
// passed on only when the frame list's number or the active frame type has changed.
void VideoQuad::report(FrameDisplayInfoPtr const& entry)
{
    FrameType const type = activeParams().activeFrameType;
    // With no frame known, an empty timeline and list are sent, and the stored values for the
    // comparison stay as they are.
    if (!entry) {
        frameUpdated({}, (unsigned long)displayedFrame(), type, {});
        return;
    }
    // The m_reportedOnce flag lets the first report through even if its values happen to equal the
    // initial ones.
    if (m_reportedOnce && entry->frames.number == m_lastReportedListId && type == m_lastReportedFrameType)
        return;
    m_reportedOnce = true;
    m_lastReportedListId = entry->frames.number;
    m_lastReportedFrameType = type;
    frameUpdated(entry->timeline, (unsigned long)displayedFrame(), type, entry->frames);
}

// Draws the first image of a frame without shaders or pixel buffers, loading the texture anew on
// each call. The front of the display list is preferred; when the list is empty, the frame drawn
// last is shown again.
void VideoQuad::simpleBasicGLRender(IRenderer* renderer)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil ? m_sceneUtil->getExistingContext() : nullptr;
    if (!gl)
        return;
    float const* matrix = renderer->projectionMatrix();
    m_shownFrame = m_bindingFrame;
    FrameDisplayInfoPtr entry;
    {
        // Only the shared pointer is copied under the lock; it keeps the frame alive while the
        // slow conversion and upload run without blocking the list.
        boost::mutex::scoped_lock lock(m_displayMutex);
        if (!m_displayList.empty())
            entry = m_displayList.front();
    }
    if (!entry)
        entry = m_shownFrame;
    if (!entry || entry->frames.isEmpty() || !entry->frames.constFirst().image)
        return;
    boost::shared_ptr<TOVA::TovaZarnImage> const image = entry->frames.constFirst().image;
    int const w = std::max(0, image->getImageWidth()), h = std::max(0, image->getImageHeight());
    unsigned long available = 0;
    auto const* source = reinterpret_cast<uint8_t const*>(image->getDecodeBuffer(available));
    uint64_t const count = uint64_t(w) * uint64_t(h);
    int const type = int(image->getPixelType());
    // GL reads 4 bytes a pixel: an image of another type is converted first, and one smaller than its
    // size promises is not drawn.
    if (!source || uint64_t(available) < count * sourceBytesPerPixel(type))
        return;
    uint8_t const* pixels = source;
    if (type != ZarnImage::BGRA8) {
        // The buffer is a member, so images of the same size reuse its memory from draw to draw.
        m_simplePixels.resize(size_t(count * 4));
        convertSlices(m_simplePixels.data(), source, count, type);
        pixels = m_simplePixels.data();
    }
    gl->glEnable(GL_TEXTURE_RECTANGLE_ARB);
    auto const start = std::chrono::steady_clock::now();
    gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, m_simpleTexture);
    GLint const filter = textureFilter();
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, filter);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, filter);
    gl->glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    auto const micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
    // The texture upload is counted under the same number as the pixel buffer upload of the other
    // path, in whole milliseconds: 900 microseconds count as 0.
    Logger::Instance().stats().addStat(80, uint64_t(micros / 1000));
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    // The matrix is stored row by row, while fixed-function GL expects columns, hence the
    // transposing load.
    gl->glLoadTransposeMatrixf(matrix);
    gl->glPushMatrix();
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    gl->glPushMatrix();
    updateQuad(float(w), float(h), 0);
    gl->glBegin(GL_QUADS);
    for (Vertex const& v : m_vertices) {
        // A rectangle texture is addressed in pixels, so the quad's coordinates are scaled by the
        // image size: a u of 1 on an image 1920 wide becomes 1920.
        gl->glTexCoord2f(v.u * float(w), v.v * float(h));
        gl->glVertex3f(v.x, v.y, v.z);
    }
    gl->glEnd();
    gl->glPopMatrix();
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPopMatrix();
    gl->glDisable(GL_TEXTURE_RECTANGLE_ARB);
    gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
    // Remembering the frame here is what lets the next call show it again when the display list is
    // empty.
    m_bindingFrame = entry;
    m_displayedFrame.store(entry->frame);
    report(entry);
    wakeParamWaiters();
}

// Maps a point to coordinates on the quad as last laid out by updateQuad. Outside display mode 0
// it returns false and leaves nx and ny untouched, so the caller has to check the result first.
bool VideoQuad::getNormalizedCoords(float x, float y, float& nx, float& ny) const
{
    if (activeParams().displayMode != 0)
        return false;
    normalizedQuadCoords(m_vertices, x, y, nx, ny);
    return true;
}

} // namespace SCENE
