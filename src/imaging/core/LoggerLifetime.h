#pragma once

namespace ZarnPerformanceMonitoring {
class ApplicationStats;
}

namespace ZarnImageProcessing {

// Whether the logger can still be used. At exit the static logger may go before objects that log or count
// statistics while they are destroyed (a pool, an OpenCL context kept by a holder that outlives it); those
// ask first. Their constructors ask once as well, so that the watch behind the answer exists from then on
// and goes before the logger does.
bool loggerAlive();

// The logger's statistics table while the logger lives, else null.
ZarnPerformanceMonitoring::ApplicationStats* liveStats();

} // namespace ZarnImageProcessing
