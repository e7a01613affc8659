// The analytics half of the logger. Until the hit sender exists, no tracker is ever created, so every
// operation but the counters does nothing, as it does before set-up or without consent.
#include "core/Logger.h"

class Logger::AnalyticsPrivate
{
};

struct UATracker_t
{
};

Logger::AnalyticsPrivate* Logger::createAnalyticsPrivate()
{
    return new AnalyticsPrivate;
}

void Logger::AnalyticsPrivateDeleter::operator()(AnalyticsPrivate* p) const
{
    delete p;
}

void Logger::TrackerDeleter::operator()(UATracker_t* t) const
{
    delete t;
}

void Logger::initializeEventNameVector()
{
    m_eventNames = {
        "UI",          "OpenCL",        "CUDA",   "Control Surface", "APP_START",          "SDI Output",
        "ZARN THRUMM", "ZARN THRUMM-X", "Tether", "Log Level",       "GPU_FORCE_DISABLED", "Export",
        "Decode Error"};
}

void Logger::setupAnalytics(std::string const&, std::string const&, std::string const&, std::string const&,
                            int, int)
{
    initializeEventNameVector();
}

void Logger::startAnalyticsSession() {}
void Logger::endAnalyticsSession() {}
void Logger::submitEvent(AnalyticsEventCategory, std::string const&, std::string const&, int) {}
void Logger::screenView(std::string const&) {}
void Logger::sendException(std::string const&, bool) {}

void Logger::incrementCCCounter(std::string const& name)
{
    ++m_counters[name];
}

void Logger::setGpu(std::string const&) {}
void Logger::setGpuRam(std::string const&) {}
void Logger::setProcessingPipe(std::string const&) {}
void Logger::setHasThrumm(bool, ThrummType) {}

void Logger::cleanupAnalytics()
{
    m_analytics.reset();
    m_tracker.reset();
}

void Logger::shutdownAnalyticsNoSubmit()
{
    m_analytics.reset();
    m_tracker.reset();
}
