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

class QAction;
class QImage;
class QOpenGLContext;
class QOpenGLFunctions_2_1;
class QOpenGLShaderProgram;
class StaticText;

// The waveform scope: an OpenGL window that plots the analysed per-column level counts as one point per
// (column, level) cell, its opacity growing with the count, with a graticule and level labels.
class Waveform : public QWindow
{
    Q_OBJECT
public:
    Waveform(QSurfaceFormat const& format, QWidget* parent = nullptr);
    ~Waveform() override;

    void setGrayOut(bool gray);
    void setViewMode(bool mode_locked, HistogramMode mode);
    void setCurrentPoint(QPointF const& point, QColor const& color);
    // Reads the framebuffer back; the image is the waveform's and is replaced by the next call.
    QImage* renderToImage();

    bool isInitialized() const { return initialized; }
    HistogramMode getMode() const { return mode; }
    int getIntensity() const { return intensity; }
    bool getNitsLabels() const { return nitsLabels; }
    bool isModeLocked() const { return modeLocked; }
    std::uint64_t getUploadedPointCount() const { return uploadedPointCount; }
    // The texts of the labels last built, bottom to top.
    QStringList getLabelTexts() const;
    StaticText* getLabels() const { return labels; }

public slots:
    void setWaveformBin(WaveformData* data);
    void setDisplayMode(HistogramMode mode);
    void updateIntensity(int percent);
    void onMonitorTransformSettingsChanged(const OutputTransformSettings* monitorTransformSettings);
    void onModeMenuTriggered(QAction* action);
    void onIntensityMenuTriggered(QAction* action);

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void initializeGL();
    void resizeGL(int w, int h);
    void paintGL();
    // Draws the plots and the graticule into the back buffer of the current context.
    void renderFrame();
    void drawRGB();
    void drawLuma();
    void drawHud();
    void createStaticText();
    void onRetinaChanged();
    // The alpha program with both cell arrays bound, and undone.
    void bindCells();
    void releaseCells();
    // Data positions (0 to 1) onto a plot from x, that wide, between the top and bottom margins.
    QMatrix4x4 plotMatrix(double x, double plotWidth) const;
    void drawPoints(QMatrix4x4 const& matrix, float r, float g, float b, int type);
    void drawMarker(QMatrix4x4 const& matrix, float const* point);
    WaveformData* currentData() const;

    bool initialized = false;
    QOpenGLContext* context = nullptr;
    QOpenGLFunctions_2_1* functions = nullptr;
    bool grayOut = false;
    bool modeLocked = false;
    WaveformData* data = nullptr;
    HistogramMode mode = ModeParade;
    StaticText* labels = nullptr;
    QSizeF labelCell{30, 12};
    QSizeF labelCellPixels{-1, -1};
    float pointLuma[2] = {0, 0};
    float pointR[2] = {0, 0};
    float pointG[2] = {0, 0};
    float pointB[2] = {0, 0};
    bool hasCurrentPoint = false;
    bool nitsLabels = false;
    OutputTransformSettings monitorTransform;
    QOpenGLShaderProgram* alphaProgram = nullptr;
    QOpenGLShaderProgram* plainProgram = nullptr;
    int alphaIntensity = -1, alphaColor = -1, alphaGain = -1, alphaType = -1, alphaMatrix = -1;
    int alphaPos = -1, alphaRgb = -1;
    int plainPos = -1, plainColor = -1, plainMatrix = -1;
    int intensity = 50;
    unsigned positionsBuffer = 0;
    unsigned valuesBuffer = 0;
    std::uint64_t uploadedPointCount = 0;
    QImage* renderedImage = nullptr;
    // The analyzer owning `data`; the structure goes with it.
    QPointer<QObject> dataOwner;
};
