#pragma once

#include "viewer/render/gl/ProcessLifetimeUniqueIdentifier.h"

#include <QOpenGLContext>
#include <QPointer>
#include <QSurfaceFormat>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/tss.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class QImage;
class QOpenGLFunctions_2_0;
class QWindow;

namespace SCENE {

class Camera;
class SceneWidget;
class Shader;

// The GL objects one actor owns; the actor classes are shared with the Metal backend and keep none.
struct GLActorObjects
{
    std::array<uint32_t, 4> buffers{};
    uint32_t texture = 0;
    // A quad buffer's indices and the byte count of their last upload.
    std::vector<uint16_t> indices;
    size_t indexBytes = 0;
    bool uploaded = false;
};

// One per OpenGL scene window: a context and function table per thread (all sharing the first
// context), the shader programs of the actors and a few window operations.
class SceneUtil
{
public:
    explicit SceneUtil(SceneWidget* window);
    ~SceneUtil();
    SceneUtil(SceneUtil const&) = delete;
    SceneUtil& operator=(SceneUtil const&) = delete;

    void setSurface(QWindow* surface);
    QWindow* surface() const { return m_surface; }
    SceneWidget* sceneWindow() const { return m_sceneWindow; }
    void setSurfaceFormat(QSurfaceFormat& format);
    void setCamera(boost::shared_ptr<Camera> camera) { m_camera = std::move(camera); }
    boost::shared_ptr<Camera> getCamera() const { return m_camera; }

    QOpenGLContext* qOpenGLContext();
    QOpenGLFunctions_2_0* functions();
    QOpenGLFunctions_2_0* getExistingContext();
    bool glFunctionsInitialized() { return getExistingContext() != nullptr; }
    ProcessLifetimeUniqueIdentifier getCurrentThread();
    QOpenGLContext* shareContext();

    bool makeCurrent();
    void doneCurrent() {}
    void swapBuffers();
    bool swapRequested() const { return m_swapRequested; }
    void setClearColor(float r, float g, float b, float a);
    QImage* renderToImage();

    void addShader(void* owner, Shader* shader, int index);
    template <class T> T* getShader(void* owner, int index)
    {
        return dynamic_cast<T*>(findShader(owner, index));
    }
    void clearShaders();
    void clearQOpenGLContextMap();
    void clearQOpenGLFunctionsMap();

    // The GL names of an actor's buffers and textures, made on first use.
    GLActorObjects& glObjects(void const* owner);
    void forgetGLObjects(void const* owner);

    void setCudaDevice(int32_t device) { m_cudaDevice = device; }
    int32_t getCudaDevice() const { return m_cudaDevice; }
    boost::mutex& lock() { return m_lock; }
    boost::recursive_mutex& sceneLock() { return m_sceneLock; }

    static void printStackTrace();

private:
    Shader* findShader(void* owner, int index);

    SceneWidget* m_sceneWindow;
    boost::shared_ptr<Camera> m_camera;
    boost::mutex m_lock;
    bool m_swapRequested = false;
    QWindow* m_surface = nullptr;
    QSurfaceFormat m_surfaceFormat;
    // Parented to the window when made on its thread, so it may go with it.
    QPointer<QOpenGLContext> m_shareContext;
    std::map<uintptr_t, boost::shared_ptr<Shader>> m_shaders;
    int32_t m_cudaDevice = 0;
    boost::thread_specific_ptr<ProcessLifetimeUniqueIdentifier> m_threadId;
    std::map<ProcessLifetimeUniqueIdentifier, QOpenGLContext*> m_contexts;
    std::map<ProcessLifetimeUniqueIdentifier, QOpenGLFunctions_2_0*> m_functions;
    boost::recursive_mutex m_sceneLock;
    // Serialises the maps and the registry: every drawing thread reaches them.
    std::recursive_mutex m_mapLock;
    std::map<void const*, GLActorObjects> m_glObjects;
};

} // namespace SCENE
