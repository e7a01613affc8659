#pragma once

#include "clip/kinds/ClipBase.h"

namespace TOVA {

// Stand-in until the clip kinds are built: a frame range of a clip held as a clip of its own.
class StillClip : public ClipBase
{
public:
    StillClip(boost::shared_ptr<Clip> const& clip, long first, long last, QString const& stillId,
              QByteArray const& sidecar);
    int getClipType() const override { return 13; }
    boost::shared_ptr<Clip> copy(bool first, bool second) override;
    bool is_loaded() const override { return m_clip && m_clip->is_loaded(); }
    long frame_count() const override { return m_last - m_first + 1; }
    long getFirstFrame() const override { return m_first; }
    long getLastFrame() const override { return m_last; }

    boost::shared_ptr<Clip> getClip() const { return m_clip; }
    QString getStillId() const { return m_stillId; }

protected:
    bool hasSidecar() const override { return true; }

private:
    boost::shared_ptr<Clip> m_clip;
    long m_first;
    long m_last;
    QString m_stillId;
    QByteArray m_sidecar;
};

} // namespace TOVA
