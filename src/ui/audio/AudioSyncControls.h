#pragma once

#include "playback/AudioWaveformSource.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QList>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include <cstdint>

class AudioClipData;
class BoostConnectionList;
class QAction;
class QComboBox;
class TovaPushButton;

namespace TOVA {
class Clip;
}

// The scrubber and slate boxes of a sync track: the full 32-bit range, the wheel, no step buttons.
class AudioSyncLargeSpinBox : public TovaSpinBox
{
    Q_OBJECT
public:
    AudioSyncLargeSpinBox() : TovaSpinBox(nullptr, true, false) {}
};

// The channel combo box of one sync track and the waveform source the chosen item gives.
class AudioSyncTrackChannelControl : public QWidget
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;
    // The kinds of the combo box items (not those of the sources).
    enum ChannelKind : int
    {
        NoChannel = 0,
        ExternalChannel = 1,
        CameraChannel = 2,
    };
    static constexpr int ChannelRole = Qt::UserRole;
    static constexpr int KindRole = Qt::UserRole + 1;

    explicit AudioSyncTrackChannelControl(QWidget* parent = nullptr);
    ~AudioSyncTrackChannelControl() override;

    void setClip(Clipptr_t const& clip);
    void updateExternalAudioChannels();
    void setChannel(int channel, int kind);
    AudioWaveformSourcePtr getSource() const { return m_source; }
    QString getChannelComboBoxText() const;
    void setChannelIndex(int index);
    void setChannelIndex(QString const& text);
    void setDefaultChannelIndex(int index);
    void notifyObservers();
    QComboBox* comboBox() const { return m_combo; }

signals:
    void sourceChanged(AudioWaveformSourcePtr const& source);

public slots:
    void onChannelChanged(int index);

private:
    void addItem(QString const& text, int channel, int kind);

    QComboBox* m_combo;
    AudioWaveformSourcePtr m_source;
    Clipptr_t m_clip;
    boost::shared_ptr<AudioClipData> m_externalData;
    int32_t m_cameraChannel = -1;
    int32_t m_externalChannel = -1;
};

// One track of the sync tool: its channel, scrubber position and slate point.
class AudioSyncTrackControls : public QWidget
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

    explicit AudioSyncTrackControls(int trackIndex, QWidget* parent = nullptr);
    ~AudioSyncTrackControls() override;

    void setClip(Clipptr_t const& clip);
    void setScrubberIndex(int32_t index);
    void setSlateIndex(int32_t index);
    void setSlatePoint(int32_t position);
    void onExternalAudioChanged();
    void notifyObservers();
    void setChannelIndex(int index);
    void setDefaultChannelIndex(int index);

    AudioSyncTrackChannelControl* channelControl() const { return m_channel; }
    AudioSyncLargeSpinBox* scrubberBox() const { return m_scrubber; }
    AudioSyncLargeSpinBox* slateBox() const { return m_slate; }
    TovaPushButton* slateButton() const { return m_slateButton; }
    QList<QAction*> taskActions() const { return m_taskActions; }
    QAction* clearSlateAction() const { return m_clearSlate; }

signals:
    void sourceChanged(int trackIndex, AudioWaveformSourcePtr const& source);
    void requestFindSlatePoint(int trackIndex);
    void internalDisableWriteControls(bool disabled);
    void updateClipOnTimelineSig(Clipptr_t clip);

public slots:
    void onSourceChanged(AudioWaveformSourcePtr const& source);
    void onSetSlatePointClicked();
    void onAudioSlateAltClicked();
    void onFindSlatePointClicked();
    void onSlateIndexChanged();
    void onSetSlateOffsetClicked();
    bool onSetSlateOffsetClicked(double frames);

private:
    bool showsExternal() const;

    int m_trackIndex;
    AudioSyncTrackChannelControl* m_channel;
    AudioSyncLargeSpinBox* m_scrubber;
    AudioSyncLargeSpinBox* m_slate;
    TovaPushButton* m_slateButton;
    QAction* m_clearSlate;
    QList<QAction*> m_taskActions;
    QAction* m_setSlateOffset;
    Clipptr_t m_clip;
    boost::shared_ptr<BoostConnectionList> m_connections;
    QString m_channelText;
};

// The two tracks of the sync tool.
class AudioSyncControls : public QWidget
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

    explicit AudioSyncControls(QWidget* parent = nullptr);

    void setClip(Clipptr_t const& clip);
    void notifyObservers();
    QList<AudioSyncTrackControls*> const& tracks() const { return m_tracks; }

signals:
    void audioSourceChanged(int trackIndex, AudioWaveformSourcePtr const& source);
    void requestFindSlatePoint(int trackIndex);
    void updateClipOnTimelineSig(Clipptr_t clip);

public slots:
    void setScrubberIndex(int trackIndex, qint32 index);
    void setSlateIndex(int trackIndex, qint32 index);
    bool audioSyncOffsetFrames(double frames);

private:
    QList<AudioSyncTrackControls*> m_tracks;
};

// The samples a slate moves for an offset in video frames of the clip at the audio's rate, from the exact
// frame-rate fraction, halves rounded towards plus infinity; false when the rates give no number.
bool slateOffsetSamples(boost::shared_ptr<TOVA::Clip> const& clip, unsigned long sampleRate, double frames,
                        int64_t& samples);
