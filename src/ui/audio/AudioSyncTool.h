#pragma once

#include "playback/AudioWaveformSource.h"

#include <QPointer>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include <cstdint>

class AudioSyncControls;
class AudioWaveformView;
class QComboBox;

namespace TOVA {
class Clip;
}

// How many frames the sync tool's waveform view spans.
class AudioSyncZoomControl : public QWidget
{
    Q_OBJECT
public:
    explicit AudioSyncZoomControl(QWidget* parent = nullptr);
    QComboBox* comboBox() const { return m_combo; }

signals:
    void requestFrameCountChange(int frames);

public slots:
    void onZoomComboBox(int index);

private:
    QComboBox* m_combo;
};

// The waveform view of the sync tool with its two track controls and the zoom control.
class AudioSyncWidget : public QWidget
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;
    using nframe_t = int64_t;

    explicit AudioSyncWidget(QWidget* parent = nullptr);

    void setClip(Clipptr_t const& clip);
    void setFrame(nframe_t frame);
    AudioWaveformView* view() const { return m_view; }
    AudioSyncControls* controls() const { return m_controls; }
    AudioSyncZoomControl* zoom() const { return m_zoom; }

signals:
    void updateClipOnTimelineSig(Clipptr_t clip);

public slots:
    void setClipFrame(Clipptr_t const& clip, nframe_t frame);
    void setAudioSource(int trackIndex, AudioWaveformSourcePtr const& source);
    bool audioSyncOffsetFrames(double frames);
    void setFrameCount(int frames);
    void onScrubberOffsetChanged(int trackIndex, qint32 index);

private:
    AudioWaveformView* m_view;
    AudioSyncControls* m_controls;
    AudioSyncZoomControl* m_zoom;
    Clipptr_t m_clip;
};

// The "Audio Sync" tool window: lines up a clip's external audio with its picture by hand.
class AudioSyncTool : public QWidget
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;
    using nframe_t = int64_t;

    explicit AudioSyncTool(QWidget* parent = nullptr);
    ~AudioSyncTool() override;

    QWidget* getToolbar() const { return m_toolbar; }
    AudioSyncWidget* widget() const { return m_widget; }

signals:
    void updateClipOnTimelineSig(Clipptr_t clip);

public slots:
    void setClipFrame(Clipptr_t const& clip, nframe_t frame);
    void audioSyncOffsetFrameRight();
    void audioSyncOffsetFrameLeft();
    void setFrameCount(int frames);

protected:
    void showEvent(QShowEvent* event) override;

private:
    AudioSyncWidget* m_widget;
    Clipptr_t m_clip;
    nframe_t m_frame = 0;
    // Handed to the host, which may take it into its layout; deleted here only while it has no parent.
    QPointer<QWidget> m_toolbar;
};
