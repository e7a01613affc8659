#pragma once

#include <QWidget>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

class BoostConnectionList;
class QLabel;
class QLineEdit;
class QPushButton;

namespace TOVA {
class Clip;
}

// The "Control" sub-panel of the audio panel: the audio of the clip the viewer shows, mute, and the
// requests to attach, clear or re-time its external audio.
class AudioControlWidget : public QWidget
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

    explicit AudioControlWidget(QWidget* parent = nullptr);
    ~AudioControlWidget() override;

    boost::signals2::signal<void(bool)> muteToggled;

    Clipptr_t currentClip() const { return m_clip; }
    QLineEdit* fileField() const { return m_file; }
    QLabel* timeCodeValue() const { return m_timeCode; }
    QLabel* frequencyValue() const { return m_frequency; }
    QLabel* timeCodeFrequencyValue() const { return m_tcFrequency; }
    QLabel* channelsValue() const { return m_channels; }
    QPushButton* muteButton() const { return m_mute; }
    QPushButton* attachButton() const { return m_attach; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* changeButton() const { return m_change; }

signals:
    void attachAudioRequested(Clipptr_t const& clip);
    void updateAttachedAudioTCRateOverride(Clipptr_t const& clip);
    void externalAudioChanged(Clipptr_t clip, bool videoWindowTimelineOnly);

public slots:
    void onClipChanged(Clipptr_t const& clip);
    void onExternalAudioChanged();
    void onMuteClicked(bool on);
    void onAttachExternalAudioClicked();
    void onClearExternalAudioClicked();
    void onChangeTCRateOverrideExternalAudioClicked();

private:
    QLineEdit* m_file;
    QLabel* m_timeCode;
    QLabel* m_frequency;
    QLabel* m_tcFrequency;
    QLabel* m_channels;
    QPushButton* m_attach;
    QPushButton* m_clear;
    QPushButton* m_change;
    QPushButton* m_mute;
    boost::shared_ptr<BoostConnectionList> m_connections;
    Clipptr_t m_clip;
    // The next refresh comes from a clip change and is not reported.
    bool m_suppress = false;
};
