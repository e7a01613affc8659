/*
 * Builds the audio sync window, the widget inside it that joins waveform view, track controls and
 * zoom list, and the signal wiring between them. Clip and frame travel down from the window to the
 * widget and on to the view. Scrubber offsets come back up from the view and are handed to the
 * controls, while a slate search asked for by the controls goes straight to the view. The window
 * keeps the latest clip and frame itself and passes them down only while it is visible, so
 * showEvent has to replay them.
 */
#include "ui/audio/AudioSyncTool.h"

#include "ui/audio/AudioSyncControls.h"
#include "ui/audio/AudioWaveformView.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The widths are odd, so the current frame has equally many frames on both sides: 25 halves to 12
// for the label, and 12 + 1 + 12 makes 25 again.
constexpr int zoomFrameCounts[] = {5, 9, 15, 25, 35, 61, 151, 501, 1001};
// Has to be one of the widths above to be preselected, and has to equal the count that
// AudioWaveformView starts with, because preselecting it sends no signal.
constexpr int startFrameCount = 25;

} // namespace

AudioSyncZoomControl::AudioSyncZoomControl(QWidget* parent)
    : QWidget(parent), m_combo(TovaWidgetFactory::newComboBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_combo);
    for (int frames : zoomFrameCounts) {
        m_combo->addItem(tr("+/- %1 frames").arg(frames / 2), frames);
        if (frames == startFrameCount)
            m_combo->setCurrentIndex(m_combo->count() - 1);
    }
    // QComboBox::activated fires on a choice by the user and not on setCurrentIndex, so filling
    // the list above requests nothing.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, &AudioSyncZoomControl::onZoomComboBox);
}

void AudioSyncZoomControl::onZoomComboBox(int index)
{
    if (index >= 0 && index < m_combo->count())
        emit requestFrameCountChange(m_combo->itemData(index, Qt::UserRole).toInt());
}

AudioSyncWidget::AudioSyncWidget(QWidget* parent)
    : QWidget(parent), m_view(new AudioWaveformView), m_controls(new AudioSyncControls),
      m_zoom(new AudioSyncZoomControl)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The three children are made without a parent; the layout reparents them to this widget,
    // which then deletes them. Stretch 1 gives the view the spare width.
    layout->addWidget(m_view, 1);
    auto* column = new QVBoxLayout;
    column->addWidget(m_controls);
    column->addStretch();
    m_zoom->setFixedHeight(20);
    column->addWidget(m_zoom);
    layout->addLayout(column);

    connect(m_zoom, &AudioSyncZoomControl::requestFrameCountChange, this, &AudioSyncWidget::setFrameCount);
    connect(m_view, &AudioWaveformView::scrubberOffsetChanged, this,
            &AudioSyncWidget::onScrubberOffsetChanged);
    connect(m_controls, &AudioSyncControls::audioSourceChanged, this, &AudioSyncWidget::setAudioSource);
    connect(m_controls, &AudioSyncControls::requestFindSlatePoint, m_view,
            &AudioWaveformView::findSlatePoint);
    connect(m_controls, &AudioSyncControls::updateClipOnTimelineSig, this,
            &AudioSyncWidget::updateClipOnTimelineSig);
    // Comes after the connections, since a signal sent before them would reach nobody.
    m_controls->notifyObservers();
}

void AudioSyncWidget::setClip(Clipptr_t const& clip)
{
    // Compares pointers, so stepping through the frames of one clip does not set the clip again on
    // the view and the controls.
    if (clip == m_clip)
        return;
    m_clip = clip;
    m_view->setClip(clip);
    m_controls->setClip(clip);
}

void AudioSyncWidget::setFrame(nframe_t frame)
{
    m_view->setFrame(frame);
}

void AudioSyncWidget::setClipFrame(Clipptr_t const& clip, nframe_t frame)
{
    setClip(clip);
    setFrame(frame);
}

void AudioSyncWidget::setAudioSource(int trackIndex, AudioWaveformSourcePtr const& source)
{
    m_view->setAudioSource(trackIndex, source);
}

bool AudioSyncWidget::audioSyncOffsetFrames(double frames)
{
    return m_controls->audioSyncOffsetFrames(frames);
}

void AudioSyncWidget::setFrameCount(int frames)
{
    m_view->setFrameCount(frames);
}

void AudioSyncWidget::onScrubberOffsetChanged(int trackIndex, qint32 index)
{
    m_controls->setScrubberIndex(trackIndex, index);
}

AudioSyncTool::AudioSyncTool(QWidget* parent)
    : QWidget(parent), m_widget(new AudioSyncWidget), m_toolbar(new QWidget)
{
    setWindowTitle(tr("Audio Sync"));
    resize(798, 343);
    auto* toolbarLayout = new QHBoxLayout(m_toolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    toolbarLayout->addStretch();
    toolbarLayout->addSpacing(10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_widget);
    layout->addLayout(inner);
    connect(m_widget, &AudioSyncWidget::updateClipOnTimelineSig, this,
            &AudioSyncTool::updateClipOnTimelineSig);
}

AudioSyncTool::~AudioSyncTool()
{
    // No layout here takes the toolbar, so it may still be without a parent. The QPointer turns
    // null when a host has already deleted it, which prevents a second delete.
    if (m_toolbar && !m_toolbar->parent())
        delete m_toolbar;
}

void AudioSyncTool::setClipFrame(Clipptr_t const& clip, nframe_t frame)
{
    m_clip = clip;
    m_frame = frame;
    if (isVisible())
        m_widget->setClipFrame(clip, frame);
}

void AudioSyncTool::audioSyncOffsetFrameRight()
{
    m_widget->audioSyncOffsetFrames(1.0);
}

void AudioSyncTool::audioSyncOffsetFrameLeft()
{
    m_widget->audioSyncOffsetFrames(-1.0);
}

void AudioSyncTool::setFrameCount(int frames)
{
    m_widget->setFrameCount(frames);
}

void AudioSyncTool::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_clip)
        m_widget->setClipFrame(m_clip, m_frame);
}
