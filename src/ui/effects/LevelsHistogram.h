#pragma once

#include <QList>
#include <QPointF>
#include <QVector>
#include <QWidget>

#include <boost/shared_ptr.hpp>

class QAction;

namespace LevelsNamespace {
// Channel bits; all three is the overlay.
enum HistogramMode : int
{
    Red = 1,
    Green = 2,
    Blue = 4,
    Overlay = 7,
};
} // namespace LevelsNamespace

// The red, green and blue histograms of the viewer's paused frame, with the input black, gamma and
// white points marked over them. Blank while the clip plays or before any histogram arrived.
class LevelsHistogram : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Bins = 256;

    explicit LevelsHistogram(QWidget* parent = nullptr);

    LevelsNamespace::HistogramMode mode() const { return m_mode; }
    bool hasData() const { return m_hasData; }
    bool isGreyedOut() const { return m_greyedOut; }

public slots:
    // The buffer holds 768 unsigned 32-bit counts (red, green, blue bins) and is read only during the call.
    void updateLevels(bool still, boost::shared_ptr<void> histogram);
    void onInputPositionsUpdated(QList<int> const& positions);
    void setHistogramMode(LevelsNamespace::HistogramMode mode);
    void onMenuTriggered(QAction* action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setGreyedOut(bool greyedOut);

    bool m_still = false;
    bool m_greyedOut = false;
    bool m_hasData = false;
    float m_scale = 0.f;
    QVector<QPointF> m_points[3];
    LevelsNamespace::HistogramMode m_mode = LevelsNamespace::Overlay;
    QList<int> m_markers{0, 127, 255};
};
