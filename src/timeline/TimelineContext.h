#pragma once

#include <boost/shared_ptr.hpp>

namespace ZarnSDI {
class Context;
}

// The process-wide processing context. For now it carries its lifecycle and the SDI output context: the
// decoding, image-processing, effect and GPU contexts join it with their subsystems.
class TimelineContext
{
public:
    TimelineContext();
    ~TimelineContext();

    // Created on first use; safe against concurrent first calls.
    static boost::shared_ptr<TimelineContext> shared();

    // Stops the graph workers and releases the contexts it owns; called once after the event loop.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }

    // The SDI devices found at start-up and the selected board; empty after shutdown.
    boost::shared_ptr<ZarnSDI::Context> sdiContext;

private:
    bool m_shutDown = false;
};
