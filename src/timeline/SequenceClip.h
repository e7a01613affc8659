#pragma once

#include "clip/kinds/ClipBase.h"

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {

// A sequence in a bin: wraps one timeline, shared with whoever else holds it, and forwards its name and id
// to it.
class SequenceClip : public ClipBase
{
public:
    // A new sequence of one video and four audio tracks, named `name`.
    explicit SequenceClip(QString const& name);
    explicit SequenceClip(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);
    ~SequenceClip() override;

    int getClipType() const override { return 8; }
    boost::shared_ptr<TIMELINE::TimeLine_Core> getSequence() const { return m_timeline; }
    QString name() const override;
    void setName(QString const& name) override;
    QString path() const override;
    QString getId() override;
    void setId(QString const& id) override;
    boost::shared_ptr<Clip> copy(bool first, bool second) override;

private:
    boost::shared_ptr<TIMELINE::TimeLine_Core> m_timeline;
};

} // namespace TOVA
