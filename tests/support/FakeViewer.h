// The viewer window as the panels and tools wired to it see it: its signals, which the tests emit, and the
// slots those panels call, which count. Every signature is spelt as the viewer window spells it, so a
// connection by name that finds the fake finds the real window too.
#pragma once

#include "frames/Frame.h"

#include <QList>
#include <QObject>
#include <QSize>

#include <boost/shared_ptr.hpp>

#include <utility>
#include <vector>

class ClipFramingSettings;

namespace TOVA {
class Clip;
} // namespace TOVA

class FakeViewer : public QObject
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

    // The clip the viewer now shows, as the colour panels hear it.
    void display(Clipptr_t const& clip) { emit sigDisplayChangedCC(clip); }
    // The clip the viewer now shows, as the framing tool hears it.
    void show(Clipptr_t const& clip) { emit sigDisplayChangedFramingTool(clip); }
    // A drag of the framing rectangle in the picture.
    void drag(int x, int y, int w, int h, bool moved) { emit framingChanged(x, y, w, h, moved); }

    boost::shared_ptr<ClipFramingSettings> drawn;
    int draws = 0;
    int started = 0;
    int finished = 0;
    int changes = 0;
    std::vector<std::pair<Clipptr_t, bool>> updated;

signals:
    void sigDisplayChangedCC(Clipptr_t clip);
    void sigDisplayChangedFramingTool(Clipptr_t clip);
    void sigDisplayChangedAudioTracks(QList<int> tracks, bool isVideoWindowTimeline);
    void stillImageTesting(bool still, bool flag, int activeFrameType, TOVA::FrameList frames, QSize size);
    void decodeModeChanged(int mode);
    void addClipsToBinRequested(QList<Clipptr_t> clips);
    void framingChanged(int x, int y, int w, int h, bool moved);
    void nextClipClicked();
    void prevClipClicked();

public slots:
    void onFramingChanged(boost::shared_ptr<ClipFramingSettings> settings)
    {
        drawn = std::move(settings);
        ++draws;
    }
    void onColorCorrectionStarted() { ++started; }
    void onColorCorrectionFinished() { ++finished; }
    void onColorCorrectionChanged() { ++changes; }
    void onUpdateClipOnTimeline(Clipptr_t clip, bool videoWindowTimelineOnly)
    {
        updated.emplace_back(std::move(clip), videoWindowTimelineOnly);
    }
};
