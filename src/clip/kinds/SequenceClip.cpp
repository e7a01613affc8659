/*
 * Presents a timeline as a clip. Name and id live in the timeline alone, and the path is made from
 * the name on each call, so a rename changes the path too.
 */
#include "clip/kinds/SequenceClip.h"

#include "timeline/TimeLine_Core.h"

namespace TOVA {

namespace {

// The factory hands over the whole pseudo-path; the sequence is known by its name alone.
QString sequenceName(QString const& name)
{
    // One suffix is cut: "Cut 1.sequence" becomes "Cut 1", and path() puts the ending back.
    // Without the cut it would appear twice.
    QLatin1String const suffix(".sequence");
    return name.endsWith(suffix) ? name.chopped(suffix.size()) : name;
}

} // namespace

SequenceClip::SequenceClip(QString const& name)
    : ClipBase(QString()), m_timeline(new TIMELINE::TimeLine_Core(false))
{
    // A new sequence starts with one video track followed by four audio tracks.
    m_timeline->AppendNewTrack(TIMELINE::TrackVideo, false);
    for (int i = 0; i < 4; ++i)
        m_timeline->AppendNewTrack(TIMELINE::TrackAudio, false);
    m_timeline->setName(sequenceName(name));
}

SequenceClip::SequenceClip(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline)
    : ClipBase(QString()), m_timeline(timeline)
{
}

SequenceClip::~SequenceClip()
{
    m_timeline.reset();
}

QString SequenceClip::name() const
{
    return m_timeline ? m_timeline->getName() : QString();
}

void SequenceClip::setName(QString const& name)
{
    if (m_timeline)
        m_timeline->setName(sequenceName(name));
}

QString SequenceClip::path() const
{
    return name() + QStringLiteral(".sequence");
}

QString SequenceClip::getId()
{
    return m_timeline ? m_timeline->getId() : QString();
}

void SequenceClip::setId(QString const& id)
{
    if (m_timeline)
        m_timeline->setId(id);
}

boost::shared_ptr<Clip> SequenceClip::copy(bool first, bool)
{
    // A clip without a timeline gives a copy without one, which the getters answer with empty
    // text.
    return boost::shared_ptr<Clip>(new SequenceClip(
        m_timeline ? m_timeline->copy(first, false) : boost::shared_ptr<TIMELINE::TimeLine_Core>()));
}

} // namespace TOVA
