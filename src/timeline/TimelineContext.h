#pragma once

#include <boost/shared_ptr.hpp>

// The process-wide processing context. For now it only carries its lifecycle: the decoding,
// image-processing, effect, SDI-output and GPU contexts join it with their subsystems.
class TimelineContext
{
public:
    // Created on first use; safe against concurrent first calls.
    static boost::shared_ptr<TimelineContext> shared();

    // Stops the graph workers and releases the contexts it owns; called once after the event loop.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }

private:
    bool m_shutDown = false;
};
