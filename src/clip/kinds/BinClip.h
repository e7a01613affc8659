#pragma once

#include "clip/kinds/ClipBase.h"

#include <QList>

namespace TOVA {

class LazyClip;

// Stand-in until the clip kinds are built: a named bin holding lazy clips in order.
class BinClip : public ClipBase
{
public:
    explicit BinClip(QString const& name) : m_name(name) {}
    int getClipType() const override { return 5; }
    QString name() const override { return m_name; }

    QList<boost::shared_ptr<LazyClip>> getContents() const { return m_contents; }
    void appendClips(QList<boost::shared_ptr<LazyClip>> const& clips) { m_contents.append(clips); }
    void removeClip(boost::shared_ptr<LazyClip> const& clip) { m_contents.removeOne(clip); }
    void removeAllClips() { m_contents.clear(); }
    int indexOfClip(boost::shared_ptr<LazyClip> const& clip) const { return m_contents.indexOf(clip); }

private:
    QString m_name;
    QList<boost::shared_ptr<LazyClip>> m_contents;
};

} // namespace TOVA
