// The analytics half of the logger: hits are queued by any thread and posted by one sender thread.
#include "core/AnalyticsUtils.h"
#include "core/Logger.h"
#include "core/PooledWork.h"
#include "core/UATracker.h"

#include <condition_variable>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <thread>

// Owns the hit queue and the thread that empties it. The logger's methods push hits under the
// lock, and the sender takes them out one at a time and posts them unlocked. An object serves one
// run only: once stopped it cannot be restarted, so setupAnalytics makes a new one.
class Logger::AnalyticsPrivate
{
public:
    struct Event
    {
        // Not owned. The tracker must outlive the sender, which is why each teardown path resets
        // m_analytics before m_tracker.
        UATracker_t* tracker = nullptr;
        trackingType type = UA_EVENT;
        UAOptions_t options;
    };

    AnalyticsPrivate() : m_sender([this] { submitQueue(); }) {}

    ~AnalyticsPrivate() { stop(false); }

    // Hits enter at the front and leave at the back, so they are posted in the order queued. One
    // queued after stop is never posted.
    void queueEvent(UATracker_t* tracker, trackingType type, UAOptions_t const& options)
    {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            m_queue.push_front({tracker, type, options});
        }
        m_wake.notify_all();
    }

    // With drain set, the sender posts what is queued before it ends; otherwise queued hits are dropped.
    void stop(bool drain)
    {
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            // A second call returns here, so the destructor's stop(false) after a stop(true)
            // neither changes the drain choice nor joins again.
            if (!m_running)
                return;
            m_running = false;
            m_drain = drain;
        }
        m_wake.notify_all();
        if (m_sender.joinable())
            m_sender.join();
    }

private:
    void submitQueue()
    {
        std::unique_lock<std::mutex> lock(m_queueLock);
        while (true) {
            // A hit queued while the sender was posting is seen here, not lost to a missed wake-up.
            m_wake.wait(lock, [this] { return !m_queue.empty() || !m_running; });
            // An empty queue here means stop was called, since the wait ends only on a hit or a
            // stop. With two hits left, stop(true) loops twice more and then ends; stop(false)
            // ends at once.
            if (m_queue.empty() || (!m_running && !m_drain))
                break;
            Event event = std::move(m_queue.back());
            m_queue.pop_back();
            // Posting runs unlocked, so threads that queue hits don't wait for it.
            lock.unlock();
            // A hit that finds no memory is dropped, as one the network loses; the next ones still go.
            if (!PooledWork::ranWhole([&event] { sendTracking(event.tracker, event.type, event.options); }))
                PooledWork::ranWhole(
                    [] { Logger::Instance().log(3, "Not enough memory to send a usage hit"); });
            lock.lock();
        }
        m_queue.clear();
    }

    std::mutex m_queueLock;
    std::condition_variable m_wake;
    std::deque<Event> m_queue;
    bool m_running = true;
    bool m_drain = false;
    // Declared last because the thread starts during construction and at once uses the lock, the
    // queue and the flags above.
    std::thread m_sender;
};

namespace {

struct Option
{
    int field;
    unsigned slotId;
    std::string value;
};

// Fills the entries from position 0 in list order; the longest list here, submitEvent's, has four.
UAOptions_t makeOptions(std::initializer_list<Option> list)
{
    UAOptions_t options;
    std::size_t i = 0;
    for (Option const& o : list)
        options.options[i++] = {o.field, o.slotId, o.value};
    return options;
}

} // namespace

Logger::AnalyticsPrivate* Logger::createAnalyticsPrivate()
{
    return new AnalyticsPrivate;
}

// Defined here because the header only declares AnalyticsPrivate, and deleting it needs the full
// type. The delete also stops and joins the sender.
void Logger::AnalyticsPrivateDeleter::operator()(AnalyticsPrivate* p) const
{
    delete p;
}

void Logger::TrackerDeleter::operator()(UATracker_t* t) const
{
    removeTracker(t);
}

void Logger::initializeEventNameVector()
{
    // The order must match the values of AnalyticsEventCategory: Export is 11 and picks the
    // twelfth name. A new category needs its name at the same position.
    m_eventNames = {
        "UI",          "OpenCL",        "CUDA",   "Control Surface", "APP_START",          "SDI Output",
        "ZARN THRUMM", "ZARN THRUMM-X", "Tether", "Log Level",       "GPU_FORCE_DISABLED", "Export",
        "Decode Error"};
}

// May be called again: the old sender is drained and joined, then a new sender and tracker are
// made. Of the custom dimensions only slot 5 is set here; slots 1 to 4 have their own setters,
// which do nothing before this call.
void Logger::setupAnalytics(std::string const& trackingId, std::string const& clientId,
                            std::string const& userAgent, std::string const& language, int screenWidth,
                            int screenHeight)
{
    initializeEventNameVector();
    if (m_tracker) {
        // Hits queued for the old tracker go out before it is replaced.
        if (m_analytics)
            m_analytics->stop(true);
        m_analytics.reset();
        m_tracker.reset();
    }
    if (!m_analytics)
        m_analytics.reset(createAnalyticsPrivate());
    m_tracker.reset(createTracker(trackingId, clientId, ""));
    m_tracker->userAgent = userAgent;
    m_tracker->endpoint = AnalyticsUtils::collectionUrl(AnalyticsUtils::collectionHost());
    UATracker_t* t = m_tracker.get();
    setParameter(t, UA_ANONYMIZE_IP, 0, "1");
    setParameter(t, UA_APP_ID, 0, "com.zarn.Pellix");
    setParameter(t, UA_APP_NAME, 0, "Pellix Pro");
    setParameter(t, UA_APP_VERSION, 0, "60.0.24");
    setParameter(t, UA_USER_LANGUAGE, 0, language);
    setParameter(t, UA_SCREEN_RESOLUTION, 0,
                 std::to_string(screenWidth) + "x" + std::to_string(screenHeight));
    setParameter(t, UA_CUSTOM_DIMENSION, 5, "linux-x64");
    setTrackerOption(t, UA_OPTION_QUEUE, false);
}

void Logger::startAnalyticsSession()
{
    if (!m_tracker || !m_analytics)
        return;
    m_analytics->queueEvent(m_tracker.get(), UA_APPVIEW, makeOptions({{UA_SESSION_CONTROL, 0, "start"}}));
}

void Logger::endAnalyticsSession()
{
    if (!m_tracker || !m_analytics)
        return;
    // Each counter goes out as one event whose value is its count, ahead of the session end.
    for (auto const& [name, count] : m_counters)
        submitEvent(AnalyticsEventCategory::UI, "Color Correction", name, count);
    m_analytics->queueEvent(m_tracker.get(), UA_APPVIEW, makeOptions({{UA_SESSION_CONTROL, 0, "end"}}));
}

void Logger::submitEvent(AnalyticsEventCategory category, std::string const& action, std::string const& label,
                         int value)
{
    if (!m_tracker || !m_analytics)
        return;
    std::size_t const index = std::size_t(category);
    // A category beyond the table is sent with an empty name instead of reading past the end.
    std::string const name = index < m_eventNames.size() ? m_eventNames[index] : std::string();
    m_analytics->queueEvent(m_tracker.get(), UA_EVENT,
                            makeOptions({{UA_EVENT_CATEGORY, 0, name},
                                         {UA_EVENT_ACTION, 0, action},
                                         {UA_EVENT_LABEL, 0, label},
                                         {UA_EVENT_VALUE, 0, std::to_string(value)}}));
}

void Logger::screenView(std::string const& screenName)
{
    if (!m_tracker || !m_analytics)
        return;
    for (auto const& [name, count] : m_counters)
        submitEvent(AnalyticsEventCategory::UI, "Color Correction", name, count);
    // Each screen view reports only the counts since the previous one: three increments send 3,
    // and the next count starts again at 1.
    m_counters.clear();
    m_analytics->queueEvent(m_tracker.get(), UA_SCREENVIEW, makeOptions({{UA_SCREEN_NAME, 0, screenName}}));
}

void Logger::sendException(std::string const& description, bool fatal)
{
    if (!m_tracker || !m_analytics)
        return;
    m_analytics->queueEvent(m_tracker.get(), UA_EXCEPTION,
                            makeOptions({{UA_EXCEPTION_DESCRIPTION, 0, description},
                                         {UA_EXCEPTION_FATAL, 0, fatal ? "1" : "0"}}));
}

// Needs no tracker, so counts made before setupAnalytics are kept and go out with the first screen
// view or session end.
void Logger::incrementCCCounter(std::string const& name)
{
    ++m_counters[name];
}

void Logger::setGpu(std::string const& gpu)
{
    if (m_tracker)
        setParameter(m_tracker.get(), UA_CUSTOM_DIMENSION, 1, gpu);
}

void Logger::setGpuRam(std::string const& gpuRam)
{
    if (m_tracker)
        setParameter(m_tracker.get(), UA_CUSTOM_DIMENSION, 2, gpuRam);
}

void Logger::setProcessingPipe(std::string const& pipe)
{
    if (m_tracker)
        setParameter(m_tracker.get(), UA_CUSTOM_DIMENSION, 3, pipe);
}

void Logger::setHasThrumm(bool present, ThrummType kind)
{
    if (!m_tracker)
        return;
    std::string value = "no";
    // The kind matters only when a card is present; present with ThrummNone gives "unknown".
    if (present)
        value = kind == ThrummCard ? "ZARN Thrumm" : kind == ThrummXCard ? "ZARN Thrumm-X" : "unknown";
    setParameter(m_tracker.get(), UA_CUSTOM_DIMENSION, 4, value);
}

void Logger::cleanupAnalytics()
{
    if (!m_tracker) {
        m_analytics.reset();
        return;
    }
    endAnalyticsSession();
    // The session end is queued last; the sender posts it before it stops.
    if (m_analytics)
        m_analytics->stop(true);
    m_analytics.reset();
    // The sender has been joined by now, so no queued hit still points to the tracker.
    cleanTracker(m_tracker.get());
    m_tracker.reset();
}

void Logger::shutdownAnalyticsNoSubmit()
{
    // Destroying the queue drops the waiting hits, but the join still waits for one that is being
    // posted.
    m_analytics.reset();
    if (m_tracker)
        m_tracker->configured = false;
    m_tracker.reset();
}
