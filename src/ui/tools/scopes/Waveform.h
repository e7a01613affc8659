#pragma once

#include "look/OutputTransformSettings.h"
#include "ui/tools/scopes/ScopeData.h"
#include "ui/viewer/HistogramMode.h"

#include <QColor>
#include <QMatrix4x4>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QSurfaceFormat>
#include <QWindow>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class QAction;
class QImage;
class QOpenGLContext;
class QOpenGLFunctions_2_1;
class QOpenGLShaderProgram;
class QThread;
class StaticText;

// The waveform scope: an OpenGL window that plots the analysed per-column level counts as one point per
// (column, level) cell, its opacity growing with the count, with a graticule and level labels. A full
// frame's million cells take seconds to draw in a software OpenGL: the window's thread only hands the
// counts and the settings over, and the scope's own thread draws them, the newest over any not yet drawn.
class Waveform : public QWindow
{
    Q_OBJECT
public:
    Waveform(QSurfaceFormat const& format, QWidget* parent = nullptr);
    ~Waveform() override;

    void setGrayOut(bool gray);
    void setViewMode(bool mode_locked, HistogramMode mode);
    void setCurrentPoint(QPointF const& point, QColor const& color);
    // Draws what was handed over last and reads it back, waiting for the drawing; the image is the
    // waveform's and is replaced by the next call.
    QImage* renderToImage();

    bool isInitialized() const { return initialized; }
    HistogramMode getMode() const { return mode; }
    int getIntensity() const { return intensity; }
    bool getNitsLabels() const { return nitsLabels; }
    bool isModeLocked() const { return modeLocked; }
    std::uint64_t getUploadedPointCount() const { return uploadedPointCount; }
    // The texts of the labels last built, bottom to top.
    QStringList getLabelTexts() const;
    StaticText* getLabels() const { return labels.get(); }

public slots:
    void setWaveformBin(WaveformData* data);
    void setDisplayMode(HistogramMode mode);
    void updateIntensity(int percent);
    void onMonitorTransformSettingsChanged(const OutputTransformSettings* monitorTransformSettings);
    void onModeMenuTriggered(QAction* action);
    void onIntensityMenuTriggered(QAction* action);

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // What one drawing needs, taken on the window's thread.
    struct Scene
    {
        bool exposed = false;
        bool hasData = false;
        bool grayOut = false;
        HistogramMode mode = ModeParade;
        int intensity = 50;
        float gain = 0;
        bool hasCurrentPoint = false;
        float pointLuma[2] = {0, 0};
        float pointR[2] = {0, 0};
        float pointG[2] = {0, 0};
        float pointB[2] = {0, 0};
        // In device-independent pixels, and the framebuffer's.
        double width = 1, height = 1, ratio = 1;
        int pixelWidth = 1, pixelHeight = 1;
        std::shared_ptr<StaticText const> labels;
        bool nits = false;
    };
    // The hand-over to the drawing thread, guarded by handoverMutex.
    struct Handover
    {
        Scene scene;
        bool frameWanted = false;
        // Counts to upload: the positions only when the cell count changed.
        std::uint64_t pointCount = 0;
        std::shared_ptr<std::vector<float>> positions;
        std::shared_ptr<std::vector<float>> values;
        // Readbacks asked for and done.
        std::uint64_t readsAsked = 0;
        std::uint64_t readsDone = 0;
        std::shared_ptr<QImage> readImage;
        bool stop = false;
    };

    void initializeGL();
    void paintGL();
    Scene takeScene();
    void startDrawingThread();
    void stopDrawingThread();
    void drawingLoop();
    // One turn of the drawing: uploads, the viewport, the frame, and a readback when asked (the context's
    // thread).
    void drawHandedOver();
    void drawTurn();
    // Says on the window's thread that a turn found no memory.
    void tellNoMemoryFound();
    void sayNoMemoryUnsaid();
    void renderFrame(Scene const& scene);
    void drawRGB(Scene const& scene);
    void drawLuma(Scene const& scene);
    void drawHud(Scene const& scene);
    void releaseGL();
    void createStaticText();
    void onRetinaChanged();
    // The alpha program with both cell arrays bound, and undone.
    void bindCells(Scene const& scene);
    void releaseCells();
    // Data positions (0 to 1) onto a plot from x, that wide, between the top and bottom margins.
    static QMatrix4x4 plotMatrix(Scene const& scene, double x, double plotWidth);
    void drawPoints(QMatrix4x4 const& matrix, float r, float g, float b, int type);
    void drawMarker(QMatrix4x4 const& matrix, float const* point);
    WaveformData* currentData() const;

    bool initialized = false;
    std::unique_ptr<QOpenGLContext> context;
    QOpenGLFunctions_2_1* functions = nullptr;
    bool grayOut = false;
    bool modeLocked = false;
    WaveformData* data = nullptr;
    HistogramMode mode = ModeParade;
    std::shared_ptr<StaticText> labels;
    bool labelsNits = false;
    QSizeF labelCell{30, 12};
    QSizeF labelCellPixels{-1, -1};
    float pointLuma[2] = {0, 0};
    float pointR[2] = {0, 0};
    float pointG[2] = {0, 0};
    float pointB[2] = {0, 0};
    bool hasCurrentPoint = false;
    bool nitsLabels = false;
    float gain = 0;
    OutputTransformSettings monitorTransform;
    int intensity = 50;
    std::uint64_t uploadedPointCount = 0;
    QImage* renderedImage = nullptr;
    // The analyzer owning `data`; the structure goes with it.
    QPointer<QObject> dataOwner;

    // The drawing thread's own (the context is current there only).
    QOpenGLShaderProgram* alphaProgram = nullptr;
    QOpenGLShaderProgram* plainProgram = nullptr;
    int alphaIntensity = -1, alphaColor = -1, alphaGain = -1, alphaType = -1, alphaMatrix = -1;
    int alphaPos = -1, alphaRgb = -1;
    int plainPos = -1, plainColor = -1, plainMatrix = -1;
    unsigned positionsBuffer = 0;
    unsigned valuesBuffer = 0;
    std::uint64_t drawnPointCount = 0;
    int viewportWidth = -1, viewportHeight = -1;

    std::mutex handoverMutex;
    std::condition_variable handoverChanged;
    Handover handover;
    QThread* drawingThread = nullptr;
    // Whether the window is on screen now, for the drawing thread's swap (guarded by surfaceMutex).
    std::mutex surfaceMutex;
    bool exposedNow = false;
    // Set by a turn that found no memory, until a turn draws whole.
    std::atomic<bool> noMemorySaid{false};
    // Set when the drawing thread could not post that itself.
    std::atomic<bool> noMemoryUnsaid{false};
};
