/*
 * Draws the waveform's counts as points, with a grid, level labels and a marker for the picked
 * point, in a window with an OpenGL context of its own. The window's thread keeps the settings and
 * the data; paintGL and renderToImage copy what a frame needs into a handover guarded by a mutex
 * and wake the drawing thread. That thread takes the handover, uploads what changed, draws, and
 * swaps or reads the pixels back. Where threaded OpenGL is not supported, the same turn runs at
 * once on the window's thread. The first resize sets up OpenGL; the drawing thread has to end
 * before the window's members go.
 */
#include "ui/tools/scopes/Waveform.h"

#include "core/Logger.h"
#include "core/PooledWork.h"
#include "core/TovaSettings.h"
#include "platform/os/MacRetinaDisplay.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "ui/tools/scopes/HistogramModeMenu.h"
#include "ui/tools/scopes/StaticText.h"
#include "ui/widgets/NoMemoryNotice.h"
#include "ui/widgets/TovaMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QExposeEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLShaderProgram>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <utility>

// The shader files compile into the shared resource library; nothing else references them.
int qInitResources_gl();

namespace {

// ST 2084, the curve whose levels read in nits.
constexpr OutputTransformSettings::OtsGamma kGammaPQ = 1004;

// Both lists need six entries: drawHud takes texts[k / 2] for k = 0, 2, ... 10.
QStringList labelTexts(bool nits)
{
    return nits ? QStringList{"0", "1", "10", "100", "1K", "10K"}
                : QStringList{"0%", "20%", "40%", "60%", "80%", "100%"};
}

QByteArray readShader(QString const& path, char const* warning)
{
    static std::once_flag registered;
    // The resources must be registered before the first ":/" path is opened; call_once keeps that
    // to one time for all shader files.
    std::call_once(registered, [] { qInitResources_gl(); });
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Logger::Instance().log(Logger::LevelWarning, "%s", warning);
        return QByteArray();
    }
    return file.readAll();
}

} // namespace

Waveform::Waveform(QSurfaceFormat const& surfaceFormat, QWidget*)
{
    // The surface type and the format have to be set before create() makes the native window.
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(surfaceFormat);
    // No parent: the context moves to the drawing thread.
    context = std::make_unique<QOpenGLContext>();
    // The context takes the window's own format, because making it current needs a compatible
    // surface.
    context->setFormat(surfaceFormat);
    if (!context->create())
        Logger::Instance().log(Logger::LevelError, "Error creating context for Waveform");
    create();
    // The general settings alone: a whole preferences model would load (and report on) the file again.
    ZarnTovaGeneralSettings general;
    TovaSettings store;
    general.loadSettings(store);
    // Decides the first set of labels; later changes come through
    // onMonitorTransformSettingsChanged.
    nitsLabels = general.getMonitorTransformSettings()->getGamma() == kGammaPQ;
}

Waveform::~Waveform()
{
    // First of all, since the drawing thread uses this object's members until it has ended. It
    // normally releases the OpenGL resources itself and leaves functions null, so the branch below
    // is then skipped.
    stopDrawingThread();
    // Without a drawing thread the window's thread lets the resources go.
    if (functions && context->thread() == QThread::currentThread() && context->makeCurrent(this)) {
        releaseGL();
        context->doneCurrent();
    }
    labels.reset();
    delete renderedImage;
    MacRetinaDisplay::stopNotifyWhenRetinaChanged(this);
}

// The context's thread, with the context current.
void Waveform::releaseGL()
{
    // Null programs are passed over and the pointers are cleared at the end, so this also works
    // after a setup without shaders.
    for (QOpenGLShaderProgram* program : {alphaProgram, plainProgram})
        if (program)
            program->removeAllShaders();
    if (functions) {
        functions->glDeleteBuffers(1, &positionsBuffer);
        functions->glDeleteBuffers(1, &valuesBuffer);
    }
    delete alphaProgram;
    delete plainProgram;
    alphaProgram = nullptr;
    plainProgram = nullptr;
    // The context owns the function table, so the pointer is dropped and not deleted.
    functions = nullptr;
}

// The data pointer counts only while its owner is set; setWaveformBin(nullptr) clears both.
WaveformData* Waveform::currentData() const
{
    return dataOwner ? data : nullptr;
}

// Runs on the window's thread while the context still belongs to it. When the context or its
// functions are not to be had, initialized stays false and the next resize tries again.
void Waveform::initializeGL()
{
    if (!context->makeCurrent(this)) {
        Logger::Instance().log(Logger::LevelError, "Waveform: Can't make context current.");
        return;
    }
    functions = context->versionFunctions<QOpenGLFunctions_2_1>();
    if (!functions || !functions->initializeOpenGLFunctions()) {
        functions = nullptr;
        Logger::Instance().log(Logger::LevelError, "Waveform: Failed to initialize OpenGL");
        context->doneCurrent();
        return;
    }
    initialized = true;
    functions->glClearColor(0, 0, 0, 0);
    functions->glEnable(GL_POINT_SMOOTH);
    functions->glEnable(GL_BLEND);
    functions->glEnable(GL_ALPHA_TEST);
    functions->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Cells without samples are discarded.
    functions->glAlphaFunc(GL_GREATER, 0);

    // Without shader support both programs stay null: the points, the marker and the grid are then
    // left out and the labels alone are drawn.
    if (QOpenGLShaderProgram::hasOpenGLShaderPrograms(context.get())) {
        char const* const vertexWarning = "Waveform: Unable to open vertex shader file.";
        QByteArray const alphaVertex =
            readShader(QStringLiteral(":/gl/zvp_shaders/vert_waveform_alpha.h"), vertexWarning);
        QByteArray const plainVertex =
            readShader(QStringLiteral(":/gl/zvp_shaders/vert_waveform.h"), vertexWarning);
        QByteArray const fragment = readShader(QStringLiteral(":/gl/zvp_shaders/frag_waveform.h"),
                                               "Waveform: Unable to open fragment shader file.");
        alphaProgram = new QOpenGLShaderProgram;
        alphaProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, alphaVertex);
        alphaProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment);
        alphaProgram->link();
        // Locations are known only after linking, so they are asked for here once and kept for the
        // frames.
        alphaIntensity = alphaProgram->uniformLocation("wf_intensity");
        alphaColor = alphaProgram->uniformLocation("wf_color");
        alphaGain = alphaProgram->uniformLocation("wf_gain");
        alphaType = alphaProgram->uniformLocation("wf_type");
        alphaMatrix = alphaProgram->uniformLocation("wf_matrix");
        alphaPos = alphaProgram->attributeLocation("wf_pos");
        alphaRgb = alphaProgram->attributeLocation("wf_rgb");
        plainProgram = new QOpenGLShaderProgram;
        plainProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, plainVertex);
        plainProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment);
        plainProgram->link();
        plainPos = plainProgram->attributeLocation("wf_pos");
        plainColor = plainProgram->uniformLocation("wf_color");
        plainMatrix = plainProgram->uniformLocation("wf_matrix");
    }

    // Names only; drawTurn gives both buffers their storage when the first positions arrive.
    functions->glGenBuffers(1, &positionsBuffer);
    functions->glGenBuffers(1, &valuesBuffer);
    // A context that is current on one thread can't be moved to another, so it is released before
    // startDrawingThread.
    context->doneCurrent();
    createStaticText();
    MacRetinaDisplay::notifyWhenRetinaChanged(this, [this] { onRetinaChanged(); });
    startDrawingThread();
}

void Waveform::startDrawingThread()
{
    // Without threaded OpenGL the window's thread draws, as it hands over.
    if (!QOpenGLContext::supportsThreadedOpenGL())
        return;
    drawingThread = QThread::create([this] { drawingLoop(); });
    drawingThread->setObjectName(QStringLiteral("Waveform"));
    // An object can be pushed only from the thread it lives in, so the moves come from here and
    // before the thread starts. The programs go along because releaseGL deletes them over there.
    context->moveToThread(drawingThread);
    for (QOpenGLShaderProgram* program : {alphaProgram, plainProgram})
        if (program)
            program->moveToThread(drawingThread);
    drawingThread->start();
}

void Waveform::stopDrawingThread()
{
    if (!drawingThread)
        return;
    {
        // Set under the mutex, so that the flag can't slip in between the loop's test and its wait
        // and leave the thread asleep.
        std::lock_guard lock(handoverMutex);
        handover.stop = true;
    }
    handoverChanged.notify_all();
    // After this the context lives on the application's thread again and the drawing thread
    // touches nothing here.
    drawingThread->wait();
    delete drawingThread;
    drawingThread = nullptr;
}

// Sleeps until there is a stop, a wanted frame or an unanswered read. A stop goes before the other
// two, so frames still waiting at the end are dropped.
void Waveform::drawingLoop()
{
    for (;;) {
        {
            // The lock ends with this block, because drawHandedOver takes the same mutex.
            std::unique_lock lock(handoverMutex);
            handoverChanged.wait(lock, [this] {
                return handover.stop || handover.frameWanted || handover.readsAsked != handover.readsDone;
            });
            if (handover.stop)
                break;
        }
        drawHandedOver();
    }
    // Buffers and shaders can be deleted only with the context current, so they go before it is
    // handed back.
    if (context->makeCurrent(this)) {
        releaseGL();
        context->doneCurrent();
    }
    // Back to the window's thread, which deletes it.
    context->moveToThread(QCoreApplication::instance()->thread());
}

// Runs one turn and deals with a lack of memory. ranWhole gives false when the turn was broken
// off, which can happen at any allocation in it.
void Waveform::drawHandedOver()
{
    if (PooledWork::ranWhole([this] { drawTurn(); })) {
        noMemorySaid = false;
        return;
    }
    // No picture this turn; the next one draws. A run of such turns is said once.
    if (QOpenGLContext::currentContext() == context.get())
        context->doneCurrent();
    // Posting may find no memory too: the window's thread then says it when it next hands over.
    if (!noMemorySaid.exchange(true) && !PooledWork::ranWhole([this] {
            QMetaObject::invokeMethod(this, &Waveform::tellNoMemoryFound, Qt::QueuedConnection);
        }))
        noMemoryUnsaid = true;
    {
        // Outstanding reads count as answered, without an image; otherwise renderToImage would
        // wait for ever. It returns null in that case.
        std::lock_guard lock(handoverMutex);
        handover.readImage.reset();
        handover.readsDone = handover.readsAsked;
    }
    handoverChanged.notify_all();
}

void Waveform::tellNoMemoryFound()
{
    tellNoMemory(QStringLiteral("draw the waveform"));
}

// The exchange clears the flag as it reads it, so one unsaid notice is posted once however often
// this is called.
void Waveform::sayNoMemoryUnsaid()
{
    if (noMemoryUnsaid.exchange(false))
        QMetaObject::invokeMethod(this, &Waveform::tellNoMemoryFound, Qt::QueuedConnection);
}

// One turn of drawing: copies the handover under the mutex, works on the copy with the mutex free,
// then locks again to report back. The window's thread can hand over the next frame meanwhile.
void Waveform::drawTurn()
{
    Handover taken;
    {
        std::lock_guard lock(handoverMutex);
        taken.scene = handover.scene;
        // Cleared as it is taken: requests made before this share one frame, and one made during
        // the drawing gets a turn of its own.
        taken.frameWanted = std::exchange(handover.frameWanted, false);
        taken.pointCount = handover.pointCount;
        // Kept handed over until drawn: a turn that finds no memory leaves them to the next.
        taken.positions = handover.positions;
        taken.values = handover.values;
        taken.readsAsked = handover.readsAsked;
        taken.readsDone = handover.readsDone;
    }
    Scene const& scene = taken.scene;
    bool const reading = taken.readsAsked != taken.readsDone;
    if (!functions || !context->makeCurrent(this)) {
        std::lock_guard lock(handoverMutex);
        // Nothing can be drawn, but a waiting renderToImage must still be let go.
        handover.readsDone = taken.readsAsked;
        handoverChanged.notify_all();
        return;
    }
    // New positions mean a new number of points, so both buffers get new storage: two floats or 8
    // bytes a point for positions, three or 12 bytes for values. For 1000 points that is 8000 and
    // 12000 bytes.
    if (taken.positions) {
        drawnPointCount = taken.pointCount;
        functions->glBindBuffer(GL_ARRAY_BUFFER, positionsBuffer);
        functions->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(drawnPointCount * 8), taken.positions->data(),
                                GL_STATIC_DRAW);
        functions->glBindBuffer(GL_ARRAY_BUFFER, valuesBuffer);
        functions->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(drawnPointCount * 12),
                                taken.values ? taken.values->data() : nullptr, GL_STREAM_DRAW);
        functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else if (taken.values && taken.pointCount == drawnPointCount) {
        functions->glBindBuffer(GL_ARRAY_BUFFER, valuesBuffer);
        functions->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(drawnPointCount * 12),
                                   taken.values->data());
        functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // Viewport and matrices stay in the context between turns, so they are set only when the size
    // changes. This projection, in device pixels, places the labels; the shader programs are given
    // matrices of their own.
    if (scene.pixelWidth != viewportWidth || scene.pixelHeight != viewportHeight) {
        viewportWidth = scene.pixelWidth;
        viewportHeight = scene.pixelHeight;
        functions->glViewport(0, 0, viewportWidth, viewportHeight);
        functions->glMatrixMode(GL_PROJECTION);
        functions->glLoadIdentity();
        functions->glOrtho(0, viewportWidth, 0, viewportHeight, -1, 1);
        functions->glMatrixMode(GL_MODELVIEW);
        functions->glLoadIdentity();
    }
    std::shared_ptr<QImage> image;
    if (reading) {
        // The back buffer after a swap is undefined: draw the frame into it, then read it.
        renderFrame(scene);
        // These rows come bottom first; renderToImage turns them over.
        image = std::make_shared<QImage>(viewportWidth, viewportHeight, QImage::Format_ARGB32_Premultiplied);
        functions->glReadPixels(0, 0, viewportWidth, viewportHeight, GL_BGRA, GL_UNSIGNED_BYTE,
                                image->bits());
    }
    if (taken.frameWanted && scene.exposed) {
        renderFrame(scene);
        // The window may have gone from the screen meanwhile; a swap then has nowhere to go.
        std::lock_guard lock(surfaceMutex);
        // The mutex is held through the swap, so event() has to wait for it before the surface can
        // go.
        if (exposedNow && isExposed())
            context->swapBuffers(this);
    }
    context->doneCurrent();
    std::lock_guard lock(handoverMutex);
    // Dropped only if they are still the ones just drawn; newer ones handed over meanwhile stay
    // for the next turn. As this turn holds its own reference, a newer vector can't have the same
    // address.
    if (handover.positions == taken.positions)
        handover.positions.reset();
    if (handover.values == taken.values)
        handover.values.reset();
    if (reading) {
        handover.readImage = std::move(image);
        // The count taken at the start, not the present one: a read asked for during this turn has
        // not seen its scene drawn and needs another.
        handover.readsDone = taken.readsAsked;
        handoverChanged.notify_all();
    }
}

// Copies the settings into a value, so that the drawing thread reads none of the members the
// window's thread changes. Both callers hold handoverMutex, so nothing in here may lock it.
Waveform::Scene Waveform::takeScene()
{
    // The labels follow the monitor's curve and the screen's ratio when a frame is asked for.
    if (!labels || labelsNits != nitsLabels ||
        MacRetinaDisplay::convertSizeToRetina(this, labelCell) != labelCellPixels)
        createStaticText();
    Scene scene;
    scene.exposed = isExposed();
    // Greyed out or without data the points are left out, while the grid and labels are still
    // drawn.
    scene.hasData = currentData() != nullptr && !grayOut;
    scene.grayOut = grayOut;
    scene.mode = mode;
    scene.intensity = intensity;
    scene.gain = gain;
    scene.hasCurrentPoint = hasCurrentPoint;
    std::copy(pointLuma, pointLuma + 2, scene.pointLuma);
    std::copy(pointR, pointR + 2, scene.pointR);
    std::copy(pointG, pointG + 2, scene.pointG);
    std::copy(pointB, pointB + 2, scene.pointB);
    scene.width = width();
    scene.height = height();
    scene.ratio = devicePixelRatio();
    // At least one pixel each way: a width of 0 would leave glOrtho with an empty range. A width
    // of 301 at a ratio of 1.5 gives 451.5, cut to 451.
    scene.pixelWidth = std::max(int(double(width()) * scene.ratio), 1);
    scene.pixelHeight = std::max(int(double(height()) * scene.ratio), 1);
    scene.labels = labels;
    scene.nits = nitsLabels;
    return scene;
}

bool Waveform::event(QEvent* e)
{
    // The drawing ends before the window's surface goes.
    if (e->type() == QEvent::PlatformSurface && static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() ==
                                                    QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        // Waits for a swap under way and keeps later ones from starting.
        std::lock_guard lock(surfaceMutex);
        exposedNow = false;
    }
    return QWindow::event(e);
}

void Waveform::resizeEvent(QResizeEvent*)
{
    // Until this has worked, functions is null and paintGL returns without drawing.
    if (!initialized)
        initializeGL();
    MacRetinaDisplay::setToRetina(this);
    if (isExposed())
        paintGL();
}

void Waveform::exposeEvent(QExposeEvent* event)
{
    QWindow::exposeEvent(event);
    {
        // Expose events also come when the window leaves the screen, so the flag goes both ways;
        // paintGL then does nothing.
        std::lock_guard lock(surfaceMutex);
        exposedNow = isExposed();
    }
    paintGL();
}

// Hands the frame over to the drawing; without a drawing thread it is drawn at once.
void Waveform::paintGL()
{
    sayNoMemoryUnsaid();
    if (!isExposed() || !functions)
        return;
    {
        std::lock_guard lock(handoverMutex);
        // A scene not yet taken is replaced, so several calls in a row end in one frame with the
        // newest settings.
        handover.scene = takeScene();
        handover.frameWanted = true;
    }
    // The mutex is free again here, as drawHandedOver locks it on this same thread.
    if (drawingThread)
        handoverChanged.notify_all();
    else
        drawHandedOver();
}

// The points come first, so the grid and labels lie over them. Luma goes before the channels when
// the mode holds both.
void Waveform::renderFrame(Scene const& scene)
{
    functions->glClear(GL_COLOR_BUFFER_BIT);
    if (scene.hasData) {
        if (scene.mode & ModeLuma)
            drawLuma(scene);
        else
            drawRGB(scene);
    }
    drawHud(scene);
}

void Waveform::setWaveformBin(WaveformData* newData)
{
    if (!newData) {
        // Nothing to draw any more (the viewer shows no picture).
        data = nullptr;
        dataOwner = nullptr;
        hasCurrentPoint = false;
        if (isExposed() && functions)
            paintGL();
        return;
    }
    // Counts that arrive while the window is hidden are not taken; the data before stays.
    if (!isExposed() || !functions)
        return;
    data = newData;
    dataOwner = newData->owner;
    // The marker belongs to the picture before. A caller that wants one calls setCurrentPoint
    // after this.
    hasCurrentPoint = false;
    {
        // A copy of the counts goes to the drawing: the analysis writes the next ones meanwhile.
        QMutexLocker dataLock(&newData->mutex);
        // Takes no more points than both arrays can fill. With a pointCount of 1000, 2000 position
        // floats and 2700 value floats it is min(1000, min(1000, 900)) = 900.
        std::uint64_t const count = std::min<std::uint64_t>(
            newData->pointCount, std::min(newData->positions.size() / 2, newData->values.size() / 3));
        auto values = std::make_shared<std::vector<float>>(
            newData->values.begin(), newData->values.begin() + std::ptrdiff_t(count * 3));
        gain = newData->gain;
        std::lock_guard lock(handoverMutex);
        // Positions are copied only when the number of points changes: the same number is taken to
        // mean the same positions.
        if (count != uploadedPointCount) {
            uploadedPointCount = count;
            handover.positions = std::make_shared<std::vector<float>>(
                newData->positions.begin(), newData->positions.begin() + std::ptrdiff_t(count * 2));
        }
        handover.pointCount = count;
        handover.values = std::move(values);
    }
    // Both locks have ended by now; paintGL takes handoverMutex again.
    paintGL();
}

// Sets up what the points of a frame share; drawPoints relies on it and releaseCells undoes it.
// The intensity goes from percent to a fraction, 40 becoming 0.4.
void Waveform::bindCells(Scene const& scene)
{
    alphaProgram->bind();
    alphaProgram->setUniformValue(alphaIntensity, float(scene.intensity) / 100.0f);
    alphaProgram->setUniformValue(alphaGain, scene.gain);
    functions->glEnableVertexAttribArray(GLuint(alphaPos));
    functions->glEnableVertexAttribArray(GLuint(alphaRgb));
    // glVertexAttribPointer remembers the buffer bound at that moment, so each bind has to come
    // right before its pointer call; nullptr means the start of that buffer.
    functions->glBindBuffer(GL_ARRAY_BUFFER, positionsBuffer);
    functions->glVertexAttribPointer(GLuint(alphaPos), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    functions->glBindBuffer(GL_ARRAY_BUFFER, valuesBuffer);
    functions->glVertexAttribPointer(GLuint(alphaRgb), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void Waveform::releaseCells()
{
    functions->glDisableVertexAttribArray(GLuint(alphaPos));
    functions->glDisableVertexAttribArray(GLuint(alphaRgb));
    // drawMarker and drawHud pass pointers to plain memory, which OpenGL would take for offsets if
    // a buffer were still bound.
    functions->glBindBuffer(GL_ARRAY_BUFFER, 0);
    alphaProgram->release();
}

// Maps 0..1 in both directions to the plot, in logical units with 10 left free below and above.
// The last step applies first: scale, shift, projection. In a window 344 by 220 with x = 34 and
// plotWidth = 300, the point (0.5, 0.25) lands at 34 + 150 = 184 and 10 + 50 = 60.
QMatrix4x4 Waveform::plotMatrix(Scene const& scene, double x, double plotWidth)
{
    QMatrix4x4 m;
    m.ortho(0, float(scene.width), 0, float(scene.height), -1, 1);
    m.translate(float(x), 10);
    m.scale(float(plotWidth), float(scene.height - 20));
    return m;
}

void Waveform::drawPoints(QMatrix4x4 const& matrix, float r, float g, float b, int type)
{
    alphaProgram->setUniformValue(alphaMatrix, matrix);
    alphaProgram->setUniformValue(alphaColor, r, g, b);
    alphaProgram->setUniformValue(alphaType, type);
    functions->glDrawArrays(GL_POINTS, 0, GLsizei(drawnPointCount));
}

// Draws one point of x and level through the plot's matrix. It must follow releaseCells, which
// unbinds the array buffer.
void Waveform::drawMarker(QMatrix4x4 const& matrix, float const* point)
{
    plainProgram->bind();
    plainProgram->setUniformValue(plainMatrix, matrix);
    plainProgram->setUniformValue(plainColor, 1.0f, 0.5f, 0.0f, 1.0f);
    GLfloat size = 1;
    // The point size is context state that the cells use too, so it is put back after the marker
    // is drawn six times as large.
    functions->glGetFloatv(GL_POINT_SIZE, &size);
    functions->glPointSize(size * 6);
    functions->glEnableVertexAttribArray(GLuint(plainPos));
    functions->glVertexAttribPointer(GLuint(plainPos), 2, GL_FLOAT, GL_FALSE, 0, point);
    functions->glDrawArrays(GL_POINTS, 0, 1);
    functions->glDisableVertexAttribArray(GLuint(plainPos));
    functions->glPointSize(size);
    plainProgram->release();
}

void Waveform::drawRGB(Scene const& scene)
{
    if (!alphaProgram || drawnPointCount == 0)
        return;
    double const w = scene.width;
    struct Channel
    {
        float r, g, b;
        int type;
        float const* marker;
    };
    // The type goes to the shader and is also the bit tested against the mode when the channels
    // share one plot.
    Channel const channels[3] = {{1.0f, 0.0392f, 0.0392f, 1, scene.pointR},
                                 {0.0392f, 1.0f, 0.0392f, 2, scene.pointG},
                                 {0.0392f, 0.0392f, 1.0f, 4, scene.pointB}};

    bindCells(scene);
    bool const parade = (scene.mode & ModeParade) != 0;
    // The margins, 34 on the left for the labels and 10 on the right, make up the 44. A width of
    // 344 gives panels of 100 that start at 34, 134 and 234.
    double const panel = (w - 44) / 3.0;
    for (int c = 0; c < 3; ++c) {
        if (parade)
            drawPoints(plotMatrix(scene, 34 + c * panel, panel), channels[c].r, channels[c].g, channels[c].b,
                       channels[c].type);
        else if (scene.mode & channels[c].type)
            drawPoints(plotMatrix(scene, 34, w - 44), channels[c].r, channels[c].g, channels[c].b,
                       channels[c].type);
    }
    releaseCells();

    if (!scene.hasCurrentPoint || !plainProgram)
        return;
    if (parade) {
        for (int c = 0; c < 3; ++c)
            drawMarker(plotMatrix(scene, 34 + c * panel, panel), channels[c].marker);
    } else {
        // One marker, at the highest selected channel in the order blue, green, red.
        float const* marker = (scene.mode & ModeB)   ? scene.pointB
                              : (scene.mode & ModeG) ? scene.pointG
                                                     : scene.pointR;
        drawMarker(plotMatrix(scene, 34, w - 44), marker);
    }
}

void Waveform::drawLuma(Scene const& scene)
{
    if (!alphaProgram || drawnPointCount == 0)
        return;
    QMatrix4x4 const m = plotMatrix(scene, 34, scene.width - 44);
    bindCells(scene);
    drawPoints(m, 0.66f, 0.66f, 1.0f, ModeLuma);
    releaseCells();
    if (scene.hasCurrentPoint && plainProgram)
        drawMarker(m, scene.pointLuma);
}

// Works in device pixels, unlike plotMatrix, so the margins are multiplied by the ratio to meet
// the plot's edges. At a height of 220 and a ratio of 2, step is (440 - 40) / 10 = 40 and the
// lines run from 20 to 420.
void Waveform::drawHud(Scene const& scene)
{
    double const r = scene.ratio;
    double const wd = scene.width * r, hd = scene.height * r;
    double const step = (hd - 20 * r) / 10.0;
    if (plainProgram) {
        // Eleven level lines and the upright axis make 12 lines, so 24 vertices of two floats.
        GLfloat vertices[24 * 2];
        int v = 0;
        for (int k = 0; k <= 10; ++k) {
            float const y = float(10 * r + k * step);
            vertices[v++] = float(34 * r);
            vertices[v++] = y;
            vertices[v++] = float(wd - 10 * r);
            vertices[v++] = y;
        }
        vertices[v++] = float(34 * r);
        vertices[v++] = float(10 * r);
        vertices[v++] = float(34 * r);
        vertices[v++] = float(10 * r + 10 * step);
        QMatrix4x4 m;
        m.ortho(0, float(wd), 0, float(hd), -1, 1);
        plainProgram->bind();
        plainProgram->setUniformValue(plainMatrix, m);
        plainProgram->setUniformValue(plainColor, 1.0f, 0.5f, 0.0f, 0.3f);
        functions->glEnableVertexAttribArray(GLuint(plainPos));
        functions->glVertexAttribPointer(GLuint(plainPos), 2, GL_FLOAT, GL_FALSE, 0, vertices);
        functions->glDrawArrays(GL_LINES, 0, 24);
        functions->glDisableVertexAttribArray(GLuint(plainPos));
        // Released before the labels: with a program bound, glRasterPos would go through its
        // vertex shader and not the matrices set in drawTurn.
        plainProgram->release();
    }
    if (!scene.labels)
        return;
    QStringList const texts = labelTexts(scene.nits);
    // Labels stand at every second line, 6 pixels below it to centre the text. At a height of 220
    // and a ratio of 1 they start at 4 and end at 204, so no raster position falls below the view.
    for (int k = 0; k <= 10; k += 2)
        scene.labels->draw(0, 10 * r + k * step - 6, texts[k / 2]);
}

// Builds the labels for the present curve and cell size, noting both so that takeScene can tell
// when they are out of date. It belongs on the window's thread, as it paints into pixmaps.
void Waveform::createStaticText()
{
    QSizeF const cell = MacRetinaDisplay::convertSizeToRetina(this, labelCell);
    labelCellPixels = cell;
    QFont font(QStringLiteral("ITC Stone Sans Semibold"));
    // The size grows with the cell: a width of 60 gives 11 * 2 = 22 points, and up to 30 it stays
    // 11.
    font.setPointSize(cell.width() > 30 ? int(11 * (cell.width() / 30)) : 11);
    // Where that face is missing the one drawn instead may be wider: the widest label must fit its cell
    // whole, or its first figures fall outside the scope.
    QStringList const texts = labelTexts(nitsLabels);
    auto widest = [&texts](QFont const& f) {
        QFontMetricsF const metrics(f);
        qreal width = 0;
        for (QString const& text : texts)
            width = std::max(width, metrics.horizontalAdvance(text));
        return width;
    };
    // Goes down a point at a time until the widest label leaves a pixel free, but stops at 5 even
    // if it does not fit.
    while (font.pointSize() > 5 && widest(font) > cell.width() - 1)
        font.setPointSize(font.pointSize() - 1);
    // A new one each time: the drawing may still read the one before.
    auto built = std::make_shared<StaticText>(font);
    built->append(labelTexts(nitsLabels), QRectF(QPointF(0, 0), cell), QColor(255, 127, 0),
                  Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVCenter);
    labels = std::move(built);
    labelsNits = nitsLabels;
}

// Tries the texts of both sets and lists those that have an image; a text that was not built gives
// a null one.
QStringList Waveform::getLabelTexts() const
{
    QStringList built;
    if (labels)
        for (QString const& text : labelTexts(false) + labelTexts(true))
            if (!labels->image(text).isNull() && !built.contains(text))
                built << text;
    return built;
}

void Waveform::onRetinaChanged()
{
    QSizeF const cell = MacRetinaDisplay::convertSizeToRetina(this, labelCell);
    // The notice may come without a change of the cell's size, and the labels then stay as they
    // are.
    if (qFuzzyCompare(cell.width(), labelCellPixels.width()) &&
        qFuzzyCompare(cell.height(), labelCellPixels.height()))
        return;
    createStaticText();
    resize(size());
}

void Waveform::setGrayOut(bool gray)
{
    if (gray == grayOut)
        return;
    grayOut = gray;
    if (isExposed())
        paintGL();
}

// The lock only disables the mode menu of the right click; setDisplayMode still changes the mode
// and leaves the lock alone.
void Waveform::setViewMode(bool mode_locked, HistogramMode newMode)
{
    modeLocked = mode_locked;
    mode = newMode;
    paintGL();
}

void Waveform::setDisplayMode(HistogramMode newMode)
{
    mode = newMode;
    paintGL();
}

void Waveform::updateIntensity(int percent)
{
    intensity = percent;
    paintGL();
}

// Keeps x and a level for each plot, both as fractions of it, since plotMatrix stretches 0..1. The
// luma weights add up to 1, so white sits at 1 and pure green at 0.7152.
void Waveform::setCurrentPoint(QPointF const& point, QColor const& color)
{
    hasCurrentPoint = true;
    float const x = float(point.x());
    pointLuma[0] = x;
    pointLuma[1] = float(0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF());
    pointR[0] = x;
    pointR[1] = float(color.redF());
    pointG[0] = x;
    pointG[1] = float(color.greenF());
    pointB[0] = x;
    pointB[1] = float(color.blueF());
    paintGL();
}

void Waveform::onMonitorTransformSettingsChanged(const OutputTransformSettings* monitorTransformSettings)
{
    if (!monitorTransformSettings)
        return;
    monitorTransform = *monitorTransformSettings;
    // Asks for no frame; takeScene sees the difference from labelsNits and rebuilds the labels
    // when the next one is wanted.
    nitsLabels = monitorTransform.getGamma() == kGammaPQ;
}

void Waveform::onModeMenuTriggered(QAction* action)
{
    // Each action carries its mode as a number in its data.
    mode = HistogramMode(action->data().toUInt());
    paintGL();
}

void Waveform::onIntensityMenuTriggered(QAction* action)
{
    intensity = action->data().toInt();
    paintGL();
}

// Has a frame drawn and read back, and blocks the window's thread until that is done. The image
// stays the waveform's: it is deleted by the next call or the destructor, so a caller must not
// delete it or keep it longer.
QImage* Waveform::renderToImage()
{
    delete renderedImage;
    renderedImage = nullptr;
    if (!functions)
        return nullptr;
    std::shared_ptr<QImage> image;
    {
        std::unique_lock lock(handoverMutex);
        handover.scene = takeScene();
        // A ticket: if four reads were asked for before, this one is the fifth and waits until
        // readsDone reaches 5.
        std::uint64_t const ticket = ++handover.readsAsked;
        if (drawingThread) {
            handoverChanged.notify_all();
            // The wait gives the mutex up, so the drawing can take the scene and answer.
            handoverChanged.wait(lock, [&] { return handover.readsDone >= ticket; });
        } else {
            // The drawing locks the mutex itself, here on the same thread.
            lock.unlock();
            drawHandedOver();
            lock.lock();
        }
        // Moved out, so a later read that fails can't return this picture.
        image = std::move(handover.readImage);
    }
    sayNoMemoryUnsaid();
    if (!image)
        return nullptr;
    renderedImage = new QImage(image->mirrored(false, true));
    return renderedImage;
}

void Waveform::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QWindow::mousePressEvent(event);
        return;
    }
    event->accept();
    // On the stack, as exec() returns only once the menu is closed; the submenus are its children
    // and go with it.
    TovaMenu menu;
    TovaMenu* modeMenu = new TovaMenu(tr("Mode"), &menu);
    addHistogramModeActions(*modeMenu, mode, true);
    // Connected to the submenu and not the whole menu, so each handler sees only actions whose
    // data it can read.
    connect(modeMenu, &QMenu::triggered, this, &Waveform::onModeMenuTriggered);
    modeMenu->setEnabled(!modeLocked);
    menu.addMenu(modeMenu);

    TovaMenu* intensityMenu = new TovaMenu(tr("Intensity"), &menu);
    for (int value = 10; value <= 100; value += 10) {
        QAction* action = intensityMenu->addAction(QStringLiteral("%1").arg(value));
        action->setCheckable(true);
        action->setData(value);
        // An intensity between the steps, such as 45, leaves all of them unchecked.
        action->setChecked(value == intensity);
    }
    connect(intensityMenu, &QMenu::triggered, this, &Waveform::onIntensityMenuTriggered);
    menu.addMenu(intensityMenu);
    menu.exec(event->globalPos());
}
