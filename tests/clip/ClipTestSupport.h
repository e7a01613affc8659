// A clip kind for the tests of the clip core: a ClipBase whose sidecar saves are counted.
#pragma once

#include "clip/kinds/ClipBase.h"

#include <atomic>

namespace pellix::test {

class TestClip : public TOVA::ClipBase
{
public:
    // The type is fixed here, while the frame count and HDR mode start at 0 and NoHdr and can
    // change later.
    explicit TestClip(QString const& path = QString(), int type = 0) : ClipBase(path), m_type(type) {}

    int getClipType() const override { return m_type; }
    HdrMode getHdrMode() const override { return m_hdrMode; }
    long frame_count() const override { return m_frames; }
    // Counts the call before answering, so a save told to fail through saveResult is counted too.
    // Nothing is written to disk.
    bool saveToVmk() override
    {
        ++saves;
        return saveResult;
    }
    QString getVmkErrorMessage() const override { return QStringLiteral("disk full"); }

    void setFrames(long frames) { m_frames = frames; }
    void setHdrMode(HdrMode mode) { m_hdrMode = mode; }

    // Atomic, so saves from several threads are counted without a race. saveResult is a plain bool
    // and must be set before such threads start.
    std::atomic<int> saves{0};
    bool saveResult = true;

protected:
    bool hasSidecar() const override { return true; }

private:
    int m_type;
    long m_frames = 0;
    HdrMode m_hdrMode = NoHdr;
};

inline boost::shared_ptr<TestClip> makeTestClip(QString const& path = QString(), int type = 0)
{
    return boost::shared_ptr<TestClip>(new TestClip(path, type));
}

} // namespace pellix::test
