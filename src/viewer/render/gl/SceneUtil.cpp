/*
 * Gives each thread that draws its own OpenGL context and function table. makeCurrent() creates
 * the calling thread's context on demand, functions() then resolves and stores its table, and
 * getExistingContext() only looks that table up, so helpers such as setClearColor() do nothing
 * before functions() has succeeded on the same thread. Shader programs and GL object records are
 * keyed by the owner's address. m_mapLock guards all these maps.
 */
#include "viewer/render/gl/SceneUtil.h"

#include "viewer/render/gl/Shader.h"

#include "core/Logger.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>
#include <QThread>
#include <QWindow>

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>

namespace SCENE {

SceneUtil::SceneUtil(SceneWidget* window) : m_sceneWindow(window) {}

// Shaders go while the contexts still exist, and the table pointers go before the contexts that
// own the tables. After SceneWidget's destructor has done the same, the maps are already empty.
SceneUtil::~SceneUtil()
{
    clearShaders();
    clearQOpenGLFunctionsMap();
    clearQOpenGLContextMap();
}

void SceneUtil::setSurface(QWindow* surface)
{
    m_surface = surface;
}

void SceneUtil::setSurfaceFormat(QSurfaceFormat& format)
{
    m_surfaceFormat = format;
}

// The number is made on a thread's first call and kept in thread-local storage. Unlike system
// thread ids it is not reused, so a new thread cannot pick up an ended thread's context.
ProcessLifetimeUniqueIdentifier SceneUtil::getCurrentThread()
{
    if (!m_threadId.get())
        m_threadId.reset(new ProcessLifetimeUniqueIdentifier);
    return *m_threadId;
}

QOpenGLContext* SceneUtil::shareContext()
{
    std::lock_guard<std::recursive_mutex> lock(m_mapLock);
    return m_shareContext;
}

QOpenGLContext* SceneUtil::qOpenGLContext()
{
    ProcessLifetimeUniqueIdentifier const thread = getCurrentThread();
    std::lock_guard<std::recursive_mutex> lock(m_mapLock);
    auto const found = m_contexts.find(thread);
    if (found != m_contexts.end())
        return found->second;
    auto* context = new QOpenGLContext;
    if (m_shareContext) {
        Logger::Instance().log(8, "Creating and sharing new QTOpenGLContext context");
        context->setShareContext(m_shareContext);
    } else {
        Logger::Instance().log(8, m_surface ? "Creating new QTOpenGLContext context with scene"
                                            : "Creating new QTOpenGLContext context");
        // A QObject parent has to live in the same thread: a context made elsewhere stays unparented
        // and is deleted by the map.
        if (m_surface && m_surface->thread() == QThread::currentThread())
            context->setParent(m_surface);
    }
    context->setFormat(m_surfaceFormat);
    // A failed context is not stored, so the next call tries again.
    if (!context->create()) {
        Logger::Instance().log(1, "Can't create OpenGL context");
        delete context;
        return nullptr;
    }
    // The first context that succeeds becomes the one later contexts share with.
    if (!m_shareContext)
        m_shareContext = context;
    m_contexts[thread] = context;
    return context;
}

// Returns the function table, not a context; null until functions() has succeeded on this thread.
QOpenGLFunctions_2_0* SceneUtil::getExistingContext()
{
    ProcessLifetimeUniqueIdentifier const thread = getCurrentThread();
    std::lock_guard<std::recursive_mutex> lock(m_mapLock);
    auto const found = m_functions.find(thread);
    return found == m_functions.end() ? nullptr : found->second;
}

QOpenGLFunctions_2_0* SceneUtil::functions()
{
    if (QOpenGLFunctions_2_0* existing = getExistingContext())
        return existing;
    QOpenGLContext* context = qOpenGLContext();
    if (!context)
        return nullptr;
    Logger::Instance().log(8, "Initializing OpenGL functions context.");
    auto* table = context->versionFunctions<QOpenGLFunctions_2_0>();
    if (!table) {
        Logger::Instance().log(3, "Unable to retrieve OpenGL functions context.");
        printStackTrace();
        return nullptr;
    }
    // The table resolves its entry points against the current context.
    if (m_surface && QOpenGLContext::currentContext() != context)
        context->makeCurrent(m_surface);
    // The table is stored only after this succeeds, so getExistingContext() never hands out an
    // unresolved one.
    if (!table->initializeOpenGLFunctions()) {
        Logger::Instance().log(3, "Unable to initialize OpenGL functions on context.");
        printStackTrace();
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mapLock);
    m_functions[getCurrentThread()] = table;
    return table;
}

void SceneUtil::printStackTrace()
{
    void* addresses[100];
    int const count = backtrace(addresses, 100);
    Logger::Instance().log(3, "backtrace() returned %d addresses\n", count);
    char** symbols = backtrace_symbols(addresses, count);
    if (!symbols) {
        Logger::Instance().log(3, "backtrace_symbols\n");
        return;
    }
    for (int i = 0; i < count; ++i)
        Logger::Instance().log(3, "%s\n", symbols[i]);
    // backtrace_symbols() returns one allocated block that includes the strings, so a single free
    // is enough.
    std::free(symbols);
}

bool SceneUtil::makeCurrent()
{
    QOpenGLContext* context = qOpenGLContext();
    if (!context || !m_surface)
        return false;
    return context->makeCurrent(m_surface);
}

void SceneUtil::swapBuffers()
{
    // Set even when the window is not exposed and no swap follows: it records the request, not a
    // shown frame.
    m_swapRequested = true;
    if (m_surface && m_surface->isExposed() && makeCurrent())
        qOpenGLContext()->swapBuffers(m_surface);
}

void SceneUtil::setClearColor(float r, float g, float b, float a)
{
    if (QOpenGLFunctions_2_0* gl = getExistingContext())
        gl->glClearColor(r, g, b, a);
}

// The caller owns the returned image, which has the size of the current GL viewport. Null means no
// table, no surface or a failed makeCurrent().
QImage* SceneUtil::renderToImage()
{
    QOpenGLFunctions_2_0* gl = getExistingContext();
    if (!gl || !m_surface) {
        std::fputs("!gl", stdout);
        return nullptr;
    }
    if (!makeCurrent())
        return nullptr;
    GLint viewport[4] = {};
    gl->glGetIntegerv(GL_VIEWPORT, viewport);
    auto* image = new QImage(viewport[2], viewport[3], QImage::Format_ARGB32_Premultiplied);
    // QImage aligns rows to 4 bytes as well, so a row of 3 pixels takes 12 bytes on both sides.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_BGRA, GL_UNSIGNED_BYTE,
                     image->bits());
    // GL's first row is the bottom one.
    *image = image->mirrored(false, true);
    return image;
}

// Takes ownership of the shader; adding under the same key replaces the earlier one. The key is
// address plus index, so owner 4096 with index 2 gives 4098, and indices must stay below the
// owner's size to keep keys apart.
void SceneUtil::addShader(void* owner, Shader* shader, int index)
{
    std::lock_guard<std::recursive_mutex> lock(m_mapLock);
    m_shaders[reinterpret_cast<uintptr_t>(owner) + uintptr_t(index)] = boost::shared_ptr<Shader>(shader);
}

Shader* SceneUtil::findShader(void* owner, int index)
{
    std::lock_guard<std::recursive_mutex> lock(m_mapLock);
    auto const found = m_shaders.find(reinterpret_cast<uintptr_t>(owner) + uintptr_t(index));
    return found == m_shaders.end() ? nullptr : found->second.get();
}

void SceneUtil::clearShaders()
{
    std::lock_guard<std::recursive_mutex> lock(m_mapLock);
    for (auto& entry : m_shaders)
        if (entry.second)
            entry.second->removeAllShaders();
    m_shaders.clear();
}

// The shared context is left out of the loop and deleted last. Run this before the window deletes
// contexts parented to it, because the map holds raw pointers.
void SceneUtil::clearQOpenGLContextMap()
{
    std::lock_guard<std::recursive_mutex> lock(m_mapLock);
    for (auto& entry : m_contexts)
        if (entry.second != m_shareContext)
            delete entry.second;
    m_contexts.clear();
    delete m_shareContext;
    m_shareContext = nullptr;
}

void SceneUtil::clearQOpenGLFunctionsMap()
{
    std::lock_guard<std::recursive_mutex> lock(m_mapLock);
    m_functions.clear();
}

// Makes a zeroed record on first use. The reference stays valid while other owners come and go,
// since map nodes do not move, but the lock covers only the lookup.
GLActorObjects& SceneUtil::glObjects(void const* owner)
{
    std::lock_guard<std::recursive_mutex> lock(m_mapLock);
    return m_glObjects[owner];
}

// Drops only the record: the GL objects must be deleted first, as their names are lost with it.
void SceneUtil::forgetGLObjects(void const* owner)
{
    std::lock_guard<std::recursive_mutex> lock(m_mapLock);
    m_glObjects.erase(owner);
}

} // namespace SCENE
