#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

namespace TIMELINE {

class Slug;

// The span on a track that dragged clips would take if dropped there, with the slug a drop would place.
class TrackPlaceholder
{
public:
    boost::signals2::signal<void()> moved;

    TrackPlaceholder(long start, long duration, bool knownSize, boost::shared_ptr<Slug> const& payload)
        : m_start(start), m_duration(duration), m_knownSize(knownSize), m_payload(payload)
    {
    }

    long Start() const { return m_start; }
    long Duration() const { return m_duration; }
    long End() const { return m_start + m_duration; }
    bool HasKnownSize() const { return m_knownSize; }
    boost::shared_ptr<Slug> GetPayload() const { return m_payload; }
    bool Contains(long frame) const { return m_start <= frame && frame < m_start + m_duration; }
    // No lower limit: the track computes a safe shift first.
    void Shift(long dx)
    {
        m_start += dx;
        moved();
    }

private:
    long m_start;
    long m_duration;
    bool m_knownSize;
    boost::shared_ptr<Slug> m_payload;
};

typedef boost::shared_ptr<TrackPlaceholder> TrackPlaceholderPtr;

} // namespace TIMELINE
