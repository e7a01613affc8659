#pragma once

#include "frames/Frame.h"
#include "ui/tools/scopes/ScopeData.h"
#include "ui/viewer/HistogramMode.h"

#include <QColor>
#include <QSize>
#include <QSplitter>

#include <boost/shared_ptr.hpp>

#include <optional>

class HistogramWidget;
class ImageAnalyzer;
class OutputTransformSettings;
class QImage;
class QTimer;
class Waveform;
class ZarnTovaPreferences;

// The scopes window: the histogram readout beside the waveform of the frame the viewer shows. It decides
// when the analysis runs and on which image, greys the scopes out when they are not to follow playback,
// and shows the picked point's colour in both.
class ScopesTool : public QSplitter
{
    Q_OBJECT
public:
    explicit ScopesTool(QWidget* parent = nullptr);
    ~ScopesTool() override;

    // The picked point in normalised image coordinates (y = 0 the first row of the buffer).
    void setCurrentPoint(float x, float y);

    HistogramWidget* getHistogramWidget() const { return histogramWidget; }
    QWidget* getWaveform() const { return waveformContainer; }
    QImage* getWaveformViewImage();
    int getWaveformViewXPos() const;
    int getWaveformViewYPos() const;
    QSize getWaveformViewSize() const;

    Waveform* getWaveformWindow() const { return waveform; }
    ImageAnalyzer* getAnalyzer() const { return analyzer; }
    bool isBusy() const { return busy; }
    QColor getCurrentColor() const { return currentColor; }

public slots:
    void setStillMode(bool is_still, bool is_mon_out, TOVA::Frame::FrameType activeFrameType,
                      TOVA::FrameList frames, const QSize& size);
    void onFinished();
    // The viewer shows a clip without picture: the scopes and the picked point show nothing.
    void showNoPicture();
    void setHistogramViewMode(bool mode_locked, HistogramMode mode);
    void connectTo(ZarnTovaPreferences const* prefs);
    void onUpdateScopesRealTimeEnabled(bool enabled);
    void onHistogramScaleChanged(HistogramScale scale);
    void showWaveform(bool show);
    void onWaveformExpanded();
    void onHistogramExpanded();
    void onResize();

signals:
    void setViewModeHistogram(bool mode_locked, HistogramMode mode);
    void setCurrentPointHistogram(const QColor& color);
    void setHistogramBins(HistogramData* data);
    void pictureCleared();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createWaveform();
    void offerLatestImage(bool still);
    void clearViews();

    ImageAnalyzer* analyzer = nullptr;
    Waveform* waveform = nullptr;
    QColor currentColor;
    bool busy = false;
    bool still = false;
    // Frames offered, and the count when the running analysis started.
    quint64 offered = 0;
    quint64 analysedOffer = 0;
    std::optional<HistogramScale> pendingScale;
    bool realTimeEnabled = false;
    // Set by showNoPicture until a picture is offered again: a run under way then must not bring back
    // the picture before.
    bool noPicture = false;
    // The size of the newest frame offered, which the run after a busy one analyses with it.
    QSize latestFrameSize{-1, -1};
    boost::shared_ptr<TOVA::TovaZarnImage> latestImage;
    boost::shared_ptr<TOVA::TovaZarnImage> analysedImage;
    HistogramWidget* histogramWidget = nullptr;
    QWidget* waveformContainer = nullptr;
    QTimer* resizeTimer = nullptr;
};
