#include "timeline/SequenceClip.h"

#include "clip/ClipFactory.h"
#include "timeline/TimeLine_Core.h"

// The link-time anchor of this file (see the model library's link options).
extern "C" int const pellixSequenceClipMaker = 1;

namespace TOVA {

namespace {

// The factory hands over the whole pseudo-path; the sequence is known by its name alone.
QString sequenceName(QString const& name)
{
    QLatin1String const suffix(".sequence");
    return name.endsWith(suffix) ? name.chopped(suffix.size()) : name;
}

// The clip factory sits on a lower floor and makes sequence clips through this maker, set while statics
// start up. Every program that links the model pulls this file in by `pellixSequenceClipMaker`, so the
// maker is set even where nothing names a sequence clip directly.
[[maybe_unused]] bool const sequenceClipMakerSet = [] {
    ClipFactory::setSequenceClipMaker(
        {[](QString const& path) { return ClipFactory::ClipPtr(new SequenceClip(path)); },
         [](boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline) {
             return ClipFactory::ClipPtr(new SequenceClip(timeline));
         },
         [](ClipFactory::ClipPtr const& clip) { return boost::dynamic_pointer_cast<SequenceClip>(clip); }});
    return true;
}();

} // namespace

SequenceClip::SequenceClip(QString const& name)
    : ClipBase(QString()), m_timeline(new TIMELINE::TimeLine_Core(false))
{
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
    return boost::shared_ptr<Clip>(new SequenceClip(
        m_timeline ? m_timeline->copy(first, false) : boost::shared_ptr<TIMELINE::TimeLine_Core>()));
}

} // namespace TOVA
