#pragma once

#include "clip/kinds/ClipBase.h"

namespace TOVA {

// Stand-in until the clip kinds are built: an audio file at a frame rate; loaded when the file exists.
class AudioClip : public ClipBase
{
public:
    AudioClip(QString const& path, unsigned long rateNumerator, unsigned long rateDenominator,
              QList<boost::shared_ptr<K7QMarker>>* markers);
    int getClipType() const override { return 4; }
    framerate_t frame_rate() const override { return m_rate; }

    // Ends with "WAV" or "mp3", in any case.
    static bool isAudioPath(QString const& path);

protected:
    bool hasSidecar() const override { return true; }

private:
    framerate_t m_rate;
};

} // namespace TOVA
