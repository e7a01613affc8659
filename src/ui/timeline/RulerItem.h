#pragma once

#include "ui/timeline/TimelineTypes.h"

#include <QFont>
#include <QGraphicsItem>
#include <QLineF>
#include <QMutex>
#include <QObject>
#include <QPen>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <vector>

class BoostConnectionList;
class TrackScale;

// The 18-pixel time ruler at the top of a timeline scene: ticks and time codes, and scrubbing by press
// and drag. The ticks are computed on one worker thread that all rulers share.
class RulerItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    struct Label
    {
        double x = 0.0;
        double y = 0.0;
        std::int64_t frame = 0;
        QString text;
    };

    struct RenderData
    {
        std::vector<QLineF> lines;
        std::vector<Label> labels;
    };

    // What a job reads of its ruler, so that the worker never reaches the ruler itself.
    struct Token;

    RulerItem(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, TrackScale const& scale,
              QGraphicsItem* parent = nullptr);
    ~RulerItem() override;

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

    void setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);
    void scaleX();
    void scaleChildren();
    double getFrameRate() const;
    // Calculator thread.
    void onRenderDataCalculated(boost::shared_ptr<RenderData> const& data);
    boost::shared_ptr<RenderData> currentRenderData() const { return m_current; }

    // Whether the shared worker thread is running.
    static bool tickmarkCalculatorRunning();

public slots:
    void updateRect(QRectF const& sceneRect);
    void updateDisplay();

signals:
    void moved(std::size_t frame);
    void scrubbingStarted(nframe_t frame);
    void scrubbingFinished();
    void updateRequested();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    nframe_t frameAt(QGraphicsSceneMouseEvent* event) const;
    // The time codes count at the timeline's rate, which its first clip sets: each change of its slugs or
    // tracks that changes the rate counts them again.
    void followRate();
    void onTimelineChanged();

    boost::shared_ptr<TIMELINE::TimeLine_Core> m_timeline;
    QRectF m_rect;
    TrackScale const& m_scale;
    bool m_dragged = false;
    QMutex m_renderDataMutex;
    boost::shared_ptr<RenderData> m_pending;
    boost::shared_ptr<RenderData> m_current;
    QFont m_labelFont;
    QPen m_pen;
    int m_labelWidth = 0;
    int m_labelHeight = 0;
    boost::shared_ptr<Token> m_token;
    // The rate of the last ticks asked for.
    double m_rate = 0.0;
    boost::shared_ptr<BoostConnectionList> m_connections;
};
