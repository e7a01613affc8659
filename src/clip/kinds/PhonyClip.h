#pragma once

#include "clip/kinds/ClipBase.h"

#include <QSize>

class ClipMetadataStore;

// A placeholder clip with fixed sample answers, for previewing metadata patterns without a real clip. Its
// metadata store, two looks and framing are process-wide and shared by every placeholder.
class PhonyClip : public TOVA::ClipBase
{
public:
    PhonyClip();

    QString path() const override;
    QString name() const override;
    QString base_name() const override;
    QString getId() override;
    QSize const& frame_size() const override { return m_frameSize; }
    QSize frame_size(TOVA::Mode) const override { return m_frameSize; }
    QSize source_size() const override { return QSize(3840, 2160); }
    long frame_count() const override { return 42; }
    TOVA::framerate_t frame_rate() const override;
    TOVA::framerate_t frame_rate_ex() const override;
    TOVA::framerate_t timecode_frame_rate() const override;
    unsigned long audio_channel_count() const override { return 2; }
    unsigned long audio_channel_mask() const override { return 2; }
    unsigned long audio_sample_rate() const override { return 44100; }
    unsigned long audio_sample_size() const override { return 42; }
    unsigned long long audio_sample_count() const override { return 420; }
    boost::shared_ptr<ClipMetadataStore> getMetadata() const override;
    boost::shared_ptr<ClipLookSettings> getMetaLookSettings() const override;
    boost::shared_ptr<ClipLookSettings> getLookSettings() const override;
    boost::shared_ptr<ClipFramingSettings> getFramingSettings() const override;
    // The placeholder itself: nothing is copied.
    boost::shared_ptr<TOVA::Clip> copy(bool, bool) override;

private:
    QSize m_frameSize;
};

// A new metadata store holding the sample values of one made-up raw clip under 95 keys.
boost::shared_ptr<ClipMetadataStore> gen_fake_metadata();
