/*
 * Draws a time ruler whose ticks and time code labels are computed on one worker thread shared by
 * all rulers. A change of rectangle, scale or frame rate makes scaleChildren queue a job with
 * copies of what it needs; the worker computes it and calls back through the ruler's Token. The
 * callback stores the result as pending and emits updateRequested, which brings updateDisplay to
 * the ruler's own thread to make it current for paint. Mouse events on the ruler become scrubbing
 * signals with frame numbers.
 */
#include "ui/timeline/RulerItem.h"

#include "core/BoostConnectionList.h"
#include "core/ThreadName.h"
#include "time/TimeCode.h"
#include "timeline/TimeLine_Core.h"
#include "ui/timeline/TrackScale.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>

// Links a ruler to its jobs and can outlive it. The mutex is held both while a result is delivered
// and while the destructor clears the pointer, so a delivery either finishes first or finds null.
struct RulerItem::Token
{
    QMutex mutex;
    RulerItem* ruler = nullptr;
};

namespace {

// Runs the queued jobs one at a time, in order, on its own thread.
class RulerTickmarkCalculator
{
public:
    struct Job
    {
        double xStart = 0.0;
        double xEnd = 0.0;
        double labelHeight = 0.0;
        double labelWidth = 0.0;
        double rulerHeight = 0.0;
        TrackScale scale;
        double frameRate = 30.0;
        // The frame the timeline's first frame's record time code names.
        long recordStart = 0;
        // Called on the worker thread, without the queue lock held.
        std::function<void(boost::shared_ptr<RulerItem::RenderData> const&)> done;
        // The ruler the job belongs to, for dropping its queued jobs.
        void const* owner = nullptr;
    };

    RulerTickmarkCalculator() : m_worker([this] { run(); }) {}

    // A job being computed is finished first; those still queued are dropped. The join is retried
    // every 100 ms, with another wake-up each time.
    ~RulerTickmarkCalculator()
    {
        m_stop = true;
        // Woken at once, so that a sequence change does not wait out the first 100 ms.
        {
            boost::lock_guard<boost::mutex> const lock(m_queueMutex);
            m_wake.notify_all();
        }
        while (!m_worker.try_join_for(boost::chrono::milliseconds(100))) {
            boost::lock_guard<boost::mutex> const lock(m_queueMutex);
            m_wake.notify_all();
        }
    }

    void add(boost::shared_ptr<Job> const& job)
    {
        boost::lock_guard<boost::mutex> const lock(m_queueMutex);
        m_jobs.push_back(job);
        m_wake.notify_one();
    }

    // Does not reach a job the worker has already taken; the Token covers that case.
    void removeJobsOf(void const* owner)
    {
        boost::lock_guard<boost::mutex> const lock(m_queueMutex);
        m_jobs.erase(
            std::remove_if(m_jobs.begin(), m_jobs.end(),
                           [owner](boost::shared_ptr<Job> const& job) { return job->owner == owner; }),
            m_jobs.end());
    }

    bool running() const { return m_running; }

    // Works from the job alone and touches no shared state, so it needs no lock.
    static boost::shared_ptr<RulerItem::RenderData> compute(Job const& job)
    {
        boost::shared_ptr<RulerItem::RenderData> const data = boost::make_shared<RulerItem::RenderData>();
        // The width of one frame in the view.
        double const ppf = job.scale.mapToView(1);
        // Without a positive scale the step search would never end.
        if (!(ppf > 0.0) || job.xEnd <= job.xStart)
            return data;
        double const y = job.rulerHeight - 0.25 * job.labelHeight;
        // The step is the smallest whole number of frames at least 120 wide, which keeps each tick
        // on a frame: 50 per frame gives 150, and 200 per frame gives 200.
        double step = 0.0;
        do {
            step += ppf;
        } while (step < 120.0);
        TimeCode timeCode;
        for (double x = job.xStart; x < job.xEnd; x += step) {
            data->lines.emplace_back(x, 0.0, x, 5.0);
            std::int64_t const frame = job.scale.mapToModel(x);
            // The record start shifts the text alone; the label's frame still counts from the
            // timeline's start.
            timeCode.setFromFrameNum(float(job.frameRate), std::int32_t(frame + job.recordStart));
            data->labels.push_back(RulerItem::Label{x - 0.5 * job.labelWidth, y, frame, timeCode.toString()});
        }
        keepLabelsWhole(*data, job, step);
        return data;
    }

    // A label is centred on its tick where it fits. The view opens at the first tick and stops at the
    // ruler's end, so the labels there move inward to show whole, and their neighbours move aside to keep a
    // gap; no label moves off its tick.
    static void keepLabelsWhole(RulerItem::RenderData& data, Job const& job, double step)
    {
        std::vector<RulerItem::Label>& labels = data.labels;
        double const width = job.labelWidth;
        // About a character, where the ticks leave that much between centred labels.
        double const gap = std::clamp(step - width, 0.0, width / 8.0);
        // Left to right, pushing labels right but never past their tick. With width 80, step 120
        // and xStart 0 the gap is 10: the first label moves from -40 to 0, the second from 80 to
        // 90, and the third stays at 200.
        for (std::size_t i = 0; i < labels.size(); ++i) {
            double const least = i == 0 ? job.xStart : labels[i - 1].x + width + gap;
            labels[i].x = std::min(std::max(labels[i].x, least), data.lines[i].x1());
        }
        // Right to left, pulling labels left but never so far that they end before their tick.
        // With xEnd at 370 the label of tick 360 moves from 320 to 290. This pass runs last, so on
        // a very short ruler the right end wins and the first label may again start before xStart.
        for (std::size_t i = labels.size(); i-- > 0;) {
            double const most = i + 1 == labels.size() ? job.xEnd - width : labels[i + 1].x - width - gap;
            labels[i].x = std::max(std::min(labels[i].x, most), data.lines[i].x1() - width);
        }
    }

private:
    void run()
    {
        VOS::thread_setname("RulerTickmarkCalculator");
        m_running = true;
        while (!m_stop) {
            boost::shared_ptr<Job> job;
            {
                boost::unique_lock<boost::mutex> lock(m_queueMutex);
                // Tested again after each wake-up, since a wait can also return without a
                // notification.
                while (m_jobs.empty() && !m_stop)
                    m_wake.wait(lock);
                if (m_stop)
                    break;
                job = m_jobs.front();
                m_jobs.pop_front();
            }
            // Outside the queue lock, so rulers can add or remove jobs while this one is computed.
            job->done(compute(*job));
        }
        m_running = false;
    }

    // Guarded by m_queueMutex.
    std::deque<boost::shared_ptr<Job>> m_jobs;
    boost::mutex m_queueMutex;
    boost::condition_variable_any m_wake;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    // Last: the thread starts once everything it reads exists.
    boost::thread m_worker;
};

// Created by the first ruler and deleted with the last; the pointer and the count are guarded by
// the mutex below. Where the queue mutex is needed too, this one is taken first.
RulerTickmarkCalculator* s_tickmarkCalculator = nullptr;
int s_tickmarkRefCount = 0;
boost::mutex s_tickmarkRefCountMutex;

} // namespace

RulerItem::RulerItem(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline, TrackScale const& scale,
                     QGraphicsItem* parent)
    : QGraphicsItem(parent), m_rect(0, 0, 0, 18.0), m_scale(scale),
      m_pen(QBrush(QColor(165, 165, 165, 175)), 1, Qt::SolidLine), m_token(boost::make_shared<Token>())
{
    setObjectName(QStringLiteral("RulerItem"));
    m_token->ruler = this;
    {
        boost::lock_guard<boost::mutex> const lock(s_tickmarkRefCountMutex);
        if (s_tickmarkCalculator == nullptr)
            s_tickmarkCalculator = new RulerTickmarkCalculator();
        ++s_tickmarkRefCount;
    }
    // The signal is emitted on the worker thread, so the default connection type queues the slot
    // to the ruler's thread.
    connect(this, &RulerItem::updateRequested, this, &RulerItem::updateDisplay);
    m_labelFont = QApplication::font();
    m_labelFont.setPointSize(9);
    QFontMetrics const metrics(m_labelFont);
    // One measured width stands for every label, so the worker needs no font metrics.
    m_labelWidth = metrics.horizontalAdvance(QStringLiteral("XX:XX:XX:XX"));
    m_labelHeight = metrics.height();
    // Without this flag exposedRect in paint would be the whole item and not the part to be
    // redrawn.
    setFlag(ItemUsesExtendedStyleOption);
    setZValue(10.0);
    // Must exist before setTimeLine, which clears the list through followRate.
    m_connections = boost::make_shared<BoostConnectionList>();
    setTimeLine(timeline);
}

// Requests no ticks itself; updateRect does so once there is a timeline.
void RulerItem::setTimeLine(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline)
{
    m_timeline = timeline;
    followRate();
}

// Listens to changes of slugs and tracks and compares the frame rate after each. The old
// timeline's connections go first, so a null timeline leaves the ruler listening to nothing.
void RulerItem::followRate()
{
    m_connections->removeAll();
    TIMELINE::TimeLine_Core* const t = m_timeline.get();
    if (t == nullptr)
        return;
    m_connections->add(t->slugsInserted.connect([this](TIMELINE::SlugList) { onTimelineChanged(); }));
    m_connections->add(t->slugsRemoved.connect([this](TIMELINE::SlugList) { onTimelineChanged(); }));
    m_connections->add(t->trackAdded.connect([this](int) { onTimelineChanged(); }));
    m_connections->add(t->trackRemoved.connect([this] { onTimelineChanged(); }));
    m_connections->add(t->trackMoved.connect([this](int, int) { onTimelineChanged(); }));
    m_connections->add(t->visibilityChanged.connect([this] { onTimelineChanged(); }));
}

// m_rate is the rate of the last ticks requested, so changes that leave the rate alone queue no
// job.
void RulerItem::onTimelineChanged()
{
    // Only once ticks were asked for: the first come with the first rectangle.
    if (m_rate > 0.0 && getFrameRate() != m_rate) {
        scaleChildren();
        update();
    }
}

RulerItem::~RulerItem()
{
    // The handlers capture a bare this, so they are disconnected before anything else goes.
    m_connections->removeAll();
    {
        QMutexLocker const lock(&m_token->mutex);
        m_token->ruler = nullptr;
    }
    boost::lock_guard<boost::mutex> const lock(s_tickmarkRefCountMutex);
    --s_tickmarkRefCount;
    if (s_tickmarkRefCount > 0) {
        // The Token's address is the owner set in scaleChildren; other rulers' jobs stay queued.
        s_tickmarkCalculator->removeJobsOf(m_token.get());
        return;
    }
    // Waits for the worker with the count mutex held, so a job's callback must never take that
    // mutex or the join would not end.
    delete s_tickmarkCalculator;
    s_tickmarkCalculator = nullptr;
}

bool RulerItem::tickmarkCalculatorRunning()
{
    boost::lock_guard<boost::mutex> const lock(s_tickmarkRefCountMutex);
    return s_tickmarkCalculator != nullptr && s_tickmarkCalculator->running();
}

// Falls back to 30 without a timeline or with a rate that is not positive.
double RulerItem::getFrameRate() const
{
    if (m_timeline) {
        double const rate = m_timeline->getFrameRate();
        if (rate > 0.0)
            return rate;
    }
    return 30.0;
}

void RulerItem::scaleX()
{
    scaleChildren();
    update();
}

void RulerItem::scaleChildren()
{
    boost::shared_ptr<RulerTickmarkCalculator::Job> const job =
        boost::make_shared<RulerTickmarkCalculator::Job>();
    job->xStart = 0.0;
    // The rectangle starts at -30, so a scene 1000 wide gives an end of 970.
    job->xEnd = m_rect.left() + m_rect.width();
    job->labelHeight = m_labelHeight;
    job->labelWidth = m_labelWidth;
    job->rulerHeight = m_rect.height();
    job->scale = m_scale;
    job->frameRate = getFrameRate();
    job->recordStart = m_timeline ? m_timeline->recordStart() : 0;
    m_rate = job->frameRate;
    job->owner = m_token.get();
    // A weak pointer, so that queued jobs do not keep the Token alive after its ruler.
    boost::weak_ptr<Token> const weak = m_token;
    job->done = [weak](boost::shared_ptr<RenderData> const& data) {
        boost::shared_ptr<Token> const token = weak.lock();
        if (!token)
            return;
        // Held throughout the delivery, which makes the ruler's destructor wait for it.
        QMutexLocker const lock(&token->mutex);
        if (token->ruler != nullptr)
            token->ruler->onRenderDataCalculated(data);
    };
    boost::lock_guard<boost::mutex> const lock(s_tickmarkRefCountMutex);
    s_tickmarkCalculator->add(job);
}

// Runs on the worker thread and so leaves m_current alone. A newer result replaces a pending one
// not yet shown.
void RulerItem::onRenderDataCalculated(boost::shared_ptr<RenderData> const& data)
{
    {
        QMutexLocker const lock(&m_renderDataMutex);
        m_pending = data;
    }
    emit updateRequested();
}

void RulerItem::updateRect(QRectF const& sceneRect)
{
    // Qt requires this before the bounds change, or the scene's index would keep the old
    // rectangle.
    prepareGeometryChange();
    m_rect = QRectF(-30.0, 0, sceneRect.width(), 18.0);
    if (m_timeline) {
        scaleChildren();
        update();
    }
}

void RulerItem::updateDisplay()
{
    {
        QMutexLocker const lock(&m_renderDataMutex);
        // m_current is changed here and read in paint, not by the worker, so paint takes no lock.
        m_current = m_pending;
    }
    update();
}

void RulerItem::paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget*)
{
    QRectF const exposed = option->exposedRect;
    painter->fillRect(exposed, QColor(20, 20, 20));
    // Until the first result arrives the ruler is a plain dark strip.
    if (!m_current)
        return;
    painter->setPen(m_pen);
    painter->setFont(m_labelFont);
    for (QLineF const& line : m_current->lines) {
        if (exposed.contains(QRectF(line.p1(), QSizeF(1.0, 5.0))))
            painter->drawLine(QLine(int(line.x1()), int(line.y1()), int(line.x2()), int(line.y2())));
    }
    for (Label const& label : m_current->labels) {
        if (exposed.intersects(QRectF(QPointF(label.x, label.y), QSizeF(m_labelWidth, m_labelHeight))))
            painter->drawText(QPoint(int(label.x), int(label.y)), label.text);
    }
}

// The ruler begins 30 to the left of frame 0; positions there count as frame 0.
nframe_t RulerItem::frameAt(QGraphicsSceneMouseEvent* event) const
{
    return std::max<nframe_t>(0, m_scale.mapToModel(event->pos().x()));
}

void RulerItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepting the press makes this item the mouse grabber, which brings it the moves and the
    // release.
    event->accept();
    emit scrubbingStarted(frameAt(event));
}

void RulerItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    m_dragged = true;
    emit moved(std::size_t(frameAt(event)));
}

void RulerItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // A click without a drag has sent no position yet, so it is sent here; after a drag the last
    // move has already done so. Clearing the flag readies it for the next press.
    if (!m_dragged)
        emit moved(std::size_t(frameAt(event)));
    m_dragged = false;
    emit scrubbingFinished();
}
