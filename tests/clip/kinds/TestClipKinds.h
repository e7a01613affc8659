// Small clip kinds for the still and stereo tests: a clip with a frame range, markers, a poster frame, a
// replaceable look, time codes that record the frame asked, counted sidecar saves and a stand-in graph.
#pragma once

#include "clip/ClipPath.h"
#include "clip/kinds/ClipBase.h"
#include "frames/FrameContext.h"
#include "imaging/core/GraphNode.h"
#include "imaging/core/ImageProcessingComponent.h"
#include "time/TimeCode.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <boost/make_shared.hpp>

#include <vector>

namespace pellix::test {

// The binary's one application object, made on first use: the still and stereo clips draw with Qt's
// image classes.
inline void ensureGuiApplication()
{
    // QGuiApplication keeps references to argc and argv, so they have to be static to outlive this
    // call.
    static int argc = 1;
    static char name[] = "test_clip_kinds";
    static char* argv[] = {name, nullptr};
    // The application is never deleted and stays until the process ends. Later calls find the
    // instance and do nothing.
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv);
}

// A graph stage that does nothing; its name says which eye built it.
class NamedStage : public ZarnImageProcessing::ImageProcessingComponent
{
public:
    explicit NamedStage(std::string name) : ImageProcessingComponent(nullptr), m_name(std::move(name)) {}
    std::string friendlyName() override { return m_name; }

private:
    std::string m_name;
};

// Setters store plain values without checking them against the frame count. The public fields let
// a test choose what the clip reports and read back which calls reached it.
class RangeClip : public TOVA::ClipBase
{
public:
    explicit RangeClip(QString const& path, long frames = 100) : ClipBase(path), m_frames(frames) {}

    // Both flags are ignored. Markers and look are copied as pointers, so the two clips share
    // those objects, while save counts and recorded calls start afresh in the copy.
    boost::shared_ptr<TOVA::Clip> copy(bool, bool) override
    {
        boost::shared_ptr<RangeClip> other(new RangeClip(path(), m_frames));
        other->m_in = m_in;
        other->m_out = m_out;
        other->m_markers = m_markers;
        other->m_look = m_look;
        other->reportedSize = reportedSize;
        other->sampleRate = sampleRate;
        return other;
    }
    QString base_name() const override { return extractK7QBaseFilename(QFileInfo(path()).fileName()); }
    long frame_count() const override { return m_frames; }
    TOVA::framerate_t frame_rate() const override
    {
        // The fraction and fps state the same rate and must be changed together, along with the
        // 24.0f in timeCodeAt.
        TOVA::framerate_t rate;
        rate.numerator = 24;
        rate.denominator = 1;
        rate.fps = 24.0;
        return rate;
    }
    long getIn() const override { return m_in; }
    long getOut() const override { return m_out; }
    void setIn(unsigned long frame) override { m_in = long(frame); }
    void setOut(unsigned long frame) override { m_out = long(frame); }
    void setPosterFrame(long frame) override { m_poster = frame; }
    long getPosterFrame() const override { return m_poster; }
    void addMarker(boost::shared_ptr<K7QMarker> const& marker) override { m_markers << marker; }
    void removeAllMarkers() override { m_markers.clear(); }
    QList<boost::shared_ptr<K7QMarker>> getMarkers() const override { return m_markers; }
    unsigned long audio_channel_count() const override { return 2; }
    unsigned long audio_sample_rate() const override { return sampleRate; }
    QSize frame_size(TOVA::Mode) const override { return frameSize; }
    // Falls back on the base class until a look is set. Setting a null look brings that fallback
    // back.
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override
    {
        return m_look ? m_look : ClipBase::getLookSettings();
    }
    void setLookSettings(boost::shared_ptr<ClipLookSettings> const& look) override { m_look = look; }
    bool getAbsoluteTimeCode(TimeCode& code, long frame) const override { return timeCodeAt(code, frame); }
    // The offset tells edge codes from the other two kinds: asking for frame 5 records 1005 in
    // timeCodeFrames.
    bool getEdgeTimeCode(TimeCode& code, long frame) const override { return timeCodeAt(code, frame + 1000); }
    bool getPreferredTimeCode(TimeCode& code, long frame) const override { return timeCodeAt(code, frame); }
    bool saveToVmk() override { return countSave(); }
    bool saveToVmk(QString const& target) override
    {
        // The target is noted before the result is known, so savedTo also lists saves that report
        // failure.
        savedTo << target;
        return countSave();
    }
    bool saveToVmk(QByteArray& data) override
    {
        // On failure the caller's data is left as it was. On success it names the clip's path, so
        // a test can tell whose sidecar it holds.
        if (!countSave())
            return false;
        data = "<sidecar eye=\"" + path().toUtf8() + "\"/>";
        return true;
    }
    bool loadVmk(QByteArray const& data) override
    {
        // The data is only recorded; nothing in the clip changes.
        loaded << data;
        return true;
    }
    // The graph of one frame: a stage named after the clip, reporting `reportedSize` (the first output's
    // size when that is zero); none when `noPicture`.
    NodePtr createDecodeGraph(TOVA::Context*, TOVA::FrameContext const& request, std::string& key,
                              unsigned long& width, unsigned long& height) override
    {
        // Recorded before the noPicture check, so refused requests are counted too. In that case
        // key, width and height stay as the caller passed them.
        requests.push_back(request);
        if (noPicture)
            return NodePtr();
        // The key is appended to, not replaced, so several clips can add to one key in turn. Path
        // L at frame 5 adds [L:5].
        key.append(1, '[').append(path().toStdString()).append(1, ':');
        key.append(std::to_string(request.frame)).append(1, ']');
        std::uint64_t w = reportedSize.width(), h = reportedSize.height();
        // Only the width is tested for zero. If the request has no outputs either, the size
        // reported is 0 by 0.
        if (w == 0 && !request.outputs.empty()) {
            w = request.outputs.front().width;
            h = request.outputs.front().height;
        }
        width = (unsigned long)w;
        height = (unsigned long)h;
        auto node = boost::make_shared<ZarnImageProcessing::GraphNode>();
        // The stage bears the clip's path, which lets a test find out from the graph which clip
        // built it.
        node->addComponent(boost::make_shared<NamedStage>(path().toStdString()));
        return node;
    }

    QSize reportedSize{0, 0};
    bool noPicture = false; // the graph of an eye that cannot develop its frames
    QSize frameSize{640, 360};
    unsigned long sampleRate = 48000;
    // Set to false, it makes all three saveToVmk overloads report failure.
    bool saveResult = true;
    int saves = 0;
    QStringList savedTo;
    QList<QByteArray> loaded;
    std::vector<TOVA::FrameContext> requests;
    // Mutable because the time code getters that fill it are const.
    mutable std::vector<long> timeCodeFrames;

protected:
    bool hasSidecar() const override { return true; }

private:
    // Shared by all the save overloads. The call is counted even when the result is failure.
    bool countSave()
    {
        ++saves;
        return saveResult;
    }
    bool timeCodeAt(TimeCode& code, long frame) const
    {
        timeCodeFrames.push_back(frame);
        code.setFromFrameNum(24.0f, std::int32_t(frame));
        return true;
    }

    long m_frames;
    long m_in = 0;
    // Starts at 0 and not at the last frame, so a test that needs a range must call setOut itself.
    long m_out = 0;
    long m_poster = 0;
    QList<boost::shared_ptr<K7QMarker>> m_markers;
    boost::shared_ptr<ClipLookSettings> m_look;
};

inline boost::shared_ptr<RangeClip> makeRangeClip(QString const& path, long frames = 100)
{
    return boost::shared_ptr<RangeClip>(new RangeClip(path, frames));
}

} // namespace pellix::test
