/*
 * Lets the user pick a camera or external audio channel for each of two sync tracks and move the
 * clip's audio slate point. A channel choice becomes a waveform source, which travels by signals
 * from the combo box control through its track to the outer widget. The track enables its slate
 * box and task actions according to the kind of source that arrives. When the clip's audio reports
 * a change, the track rebuilds its external rows and refreshes the slate box. setClip has to come
 * first, because the rows are built from the clip.
 */
#include "ui/audio/AudioSyncControls.h"

#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "clip/Clip.h"
#include "core/Application.h"
#include "core/BoostConnectionList.h"
#include "playback/AudioFrameRate.h"
#include "ui/audio/AudioMatchCommands.h"
#include "ui/widgets/TovaInputDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

#include <cmath>
#include <limits>

namespace {

// Saturates instead of wrapping: 2147483650 becomes 2147483647. Callers do their sums in 64 bits
// and narrow the result here.
int32_t clampToInt32(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Gives null for a missing clip, missing base audio or audio without data, so the slate setters
// need a single test.
boost::shared_ptr<ClipBaseAudio> audioWithData(boost::shared_ptr<TOVA::Clip> const& clip)
{
    boost::shared_ptr<ClipBaseAudio> audio = clip ? clip->getBaseAudio() : nullptr;
    return audio && audio->audioDataExists() ? audio : nullptr;
}

} // namespace

// Writes `samples` only on success; a null clip, an invalid frame rate, a zero sample rate or a
// result beyond 32 bits returns false and leaves it untouched.
bool slateOffsetSamples(boost::shared_ptr<TOVA::Clip> const& clip, unsigned long sampleRate, double frames,
                        int64_t& samples)
{
    if (!clip)
        return false;
    TIMELINE::FrameRate const rate = audioFrameRate(clip->frame_rate());
    if (!rate.isValid() || sampleRate == 0)
        return false;
    // With 48000 samples per second and a rate of 30000/1001, one frame is 48000 * 1001 / 30000 =
    // 1601.6 samples, which rounds to 1602.
    double const exact = frames * double(sampleRate) * double(rate.den) / double(rate.num);
    // Must precede the cast: converting a double that is not finite or does not fit the integer
    // type is undefined.
    if (!std::isfinite(exact) || std::fabs(exact) > double(std::numeric_limits<int32_t>::max()))
        return false;
    // Adding a half and flooring moves halves upwards on both sides of zero: 2.5 becomes 3, but
    // -2.5 becomes -2.
    samples = int64_t(std::floor(exact + 0.5));
    return true;
}

// ---- AudioSyncTrackChannelControl

AudioSyncTrackChannelControl::AudioSyncTrackChannelControl(QWidget* parent)
    : QWidget(parent), m_combo(TovaWidgetFactory::newComboBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_combo);
    connect(m_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AudioSyncTrackChannelControl::onChannelChanged);
}

AudioSyncTrackChannelControl::~AudioSyncTrackChannelControl() = default;

void AudioSyncTrackChannelControl::addItem(QString const& text, int channel, int kind)
{
    // The first row put into an empty combo box is selected at once, before its roles are set.
    // Missing data reads as 0, which is NoChannel, so the blank row has to be added first.
    m_combo->addItem(text);
    int const row = m_combo->count() - 1;
    m_combo->setItemData(row, channel, ChannelRole);
    m_combo->setItemData(row, kind, KindRole);
}

// Lays the rows out as one blank row followed by the camera channels; updateExternalAudioChannels
// appends the external ones behind them. A null clip leaves the control as it was.
void AudioSyncTrackChannelControl::setClip(Clipptr_t const& clip)
{
    if (!clip)
        return;
    // Stored first: selecting the remembered channel below builds its source for this clip, not the last.
    m_clip = clip;
    // Clearing resets the source through onChannelChanged, but the remembered channel numbers
    // survive, and the search below depends on that.
    m_combo->clear();
    addItem(QString(), 0, NoChannel);
    int const cameraChannels = int(clip->audio_channel_count());
    for (int n = 1; n <= cameraChannels; ++n)
        addItem(tr("Camera Audio %1").arg(n), n - 1, CameraChannel);
    // m_cameraChannel is -1 unless a camera channel was the last one chosen. Then, or when this
    // clip has fewer channels, no row matches and the blank row stays current.
    for (int row = 0; row < m_combo->count(); ++row) {
        if (m_combo->itemData(row, KindRole).toInt() == CameraChannel &&
            m_combo->itemData(row, ChannelRole).toInt() == m_cameraChannel) {
            m_combo->setCurrentIndex(row);
            break;
        }
    }
}

void AudioSyncTrackChannelControl::updateExternalAudioChannels()
{
    if (!m_clip)
        return;
    boost::shared_ptr<ClipBaseAudio> const audio = m_clip->getBaseAudio();
    if (!audio)
        return;
    int const selected = m_combo->currentIndex();
    if (audio->isExternalAudio()) {
        // Removing rows moves the selection: nothing is applied until the rows are back.
        {
            QSignalBlocker const block(m_combo);
            // Runs from the end because removing a row shifts the rows after it.
            for (int row = m_combo->count() - 1; row >= 0; --row) {
                if (m_combo->itemData(row, KindRole).toInt() == ExternalChannel)
                    m_combo->removeItem(row);
            }
        }
        auto const external = boost::dynamic_pointer_cast<ClipExternalAudio>(audio);
        boost::shared_ptr<AudioClipData> const data = external ? external->getAudioClip() : nullptr;
        int const channels = data ? int(data->GetChannels()) : 0;
        for (int n = 1; n <= channels; ++n)
            addItem(tr("External Audio %1").arg(n), n - 1, ExternalChannel);
        for (int row = 0; row < m_combo->count(); ++row) {
            if (m_combo->itemData(row, KindRole).toInt() == ExternalChannel &&
                m_combo->itemData(row, ChannelRole).toInt() == m_externalChannel) {
                // Blocked because m_externalData still belongs to the previous file until the loop
                // is over; a signal here would build a source from it.
                QSignalBlocker const block(m_combo);
                m_combo->setCurrentIndex(row);
                break;
            }
        }
        m_externalData = data;
    }
    // The row that was current on entry takes precedence over the match above. If the new list is
    // too short for it, the combo box keeps the row it is on.
    if (selected < m_combo->count()) {
        QSignalBlocker const block(m_combo);
        m_combo->setCurrentIndex(selected);
    }
    // Once, with the rebuilt rows: the track keeps its row and takes the new file's data.
    onChannelChanged(m_combo->currentIndex());
}

// Turns a row into a source by way of its roles. Index -1, which Qt reports for an emptied list,
// clears the source and still tells the observers.
void AudioSyncTrackChannelControl::onChannelChanged(int index)
{
    if (index < 0 || index >= m_combo->count()) {
        m_source.reset();
        emit sourceChanged(m_source);
        return;
    }
    setChannel(m_combo->itemData(index, ChannelRole).toInt(), m_combo->itemData(index, KindRole).toInt());
}

// At most one of the two remembered channel numbers is set, the other being -1. The blank row
// drops the source but keeps both numbers, so setClip can find the camera channel again after
// clearing the list.
void AudioSyncTrackChannelControl::setChannel(int channel, int kind)
{
    if (kind == CameraChannel) {
        if (m_clip) {
            m_externalChannel = -1;
            m_cameraChannel = channel;
            m_source = boost::make_shared<AudioWaveformCameraSource>(m_clip, channel);
        }
    } else if (kind == ExternalChannel) {
        if (m_clip && m_externalData) {
            m_externalChannel = channel;
            m_cameraChannel = -1;
            m_source = boost::make_shared<AudioWaveformExternalSource>(m_clip, m_externalData, channel);
        }
    } else {
        m_source.reset();
    }
    emit sourceChanged(m_source);
}

QString AudioSyncTrackChannelControl::getChannelComboBoxText() const
{
    return m_combo->currentText();
}

void AudioSyncTrackChannelControl::setChannelIndex(int index)
{
    // A new selection applies itself through currentIndexChanged; an index outside the list selects none.
    int const before = m_combo->currentIndex();
    m_combo->setCurrentIndex(index);
    // Qt sends no signal when the row stays the same, so the source is rebuilt and announced by
    // hand.
    if (m_combo->currentIndex() == before)
        onChannelChanged(index);
}

void AudioSyncTrackChannelControl::setChannelIndex(QString const& text)
{
    int const row = m_combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0)
        setChannelIndex(row);
}

// Acts only while the blank row is current, so a channel carried over from the previous clip is
// not replaced.
void AudioSyncTrackChannelControl::setDefaultChannelIndex(int index)
{
    if (m_combo->currentIndex() == 0)
        setChannelIndex(index);
}

void AudioSyncTrackChannelControl::notifyObservers()
{
    emit sourceChanged(m_source);
}

// ---- AudioSyncTrackControls

AudioSyncTrackControls::AudioSyncTrackControls(int trackIndex, QWidget* parent)
    : QWidget(parent), m_trackIndex(trackIndex), m_channel(new AudioSyncTrackChannelControl),
      m_scrubber(new AudioSyncLargeSpinBox), m_slate(new AudioSyncLargeSpinBox),
      m_slateButton(TovaWidgetFactory::newPushButton(this)),
      m_connections(boost::make_shared<BoostConnectionList>())
{
    // A spin box limits setValue to its range, and positions may be negative or very large, so the
    // range covers every int.
    int const lowest = std::numeric_limits<int>::min();
    int const highest = std::numeric_limits<int>::max();
    m_scrubber->setRange(lowest, highest);
    m_scrubber->setReadOnly(true);
    m_scrubber->setToolTip(tr("Scrubber position"));
    m_slate->setRange(lowest, highest);
    m_slate->setToolTip(tr("Audio slate position"));
    // This also fires when the box merely loses focus; setSlatePoint ignores an unchanged
    // position, so that does no harm.
    connect(m_slate, &QAbstractSpinBox::editingFinished, this, &AudioSyncTrackControls::onSlateIndexChanged);

    m_slateButton->setObjectName(QStringLiteral("AudioSyncSlateButton"));
    // Without focus, a click on the button does not end editing in the slate box, which would
    // first set the half-typed value as the slate point.
    m_slateButton->setFocusPolicy(Qt::NoFocus);
    m_slateButton->setToolTip(tr("Set audio slate point to scrubber position"));
    connect(m_slateButton, &QPushButton::clicked, this, [this] { onSetSlatePointClicked(); });
    TovaMenu* slateMenu = TovaWidgetFactory::newMenu(this);
    m_clearSlate = slateMenu->addAction(tr("Clear Audio Slate"));
    connect(m_clearSlate, &QAction::triggered, this, &AudioSyncTrackControls::onAudioSlateAltClicked);
    m_slateButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_slateButton, &QWidget::customContextMenuRequested, slateMenu,
            [this, slateMenu](QPoint const& at) { slateMenu->popup(m_slateButton->mapToGlobal(at)); });

    // The task menu has no parent widget; the button's owner (this) deletes it.
    TovaMenu* tasks = TovaWidgetFactory::newMenu(nullptr);
    connect(this, &QObject::destroyed, tasks, &QObject::deleteLater);
    QAction* setPoint = tasks->addAction(tr("Set Audio Slate Point"));
    connect(setPoint, &QAction::triggered, this, [this] { onSetSlatePointClicked(); });
    QAction* find = tasks->addAction(tr("Find Slate Point in View"));
    connect(find, &QAction::triggered, this, &AudioSyncTrackControls::onFindSlatePointClicked);
    tasks->addSeparator();
    m_setSlateOffset = tasks->addAction(tr("Set Slate Offset..."));
    // The lambda selects the overload that asks for the number; the slot's name alone would be
    // ambiguous.
    connect(m_setSlateOffset, &QAction::triggered, this, [this] { onSetSlateOffsetClicked(); });
    m_taskActions = {setPoint, find, m_setSlateOffset};
    TovaPushButton* taskButton = TovaWidgetFactory::newContextMenuButton(tasks, this);
    taskButton->setToolTip(tr("Perform tasks with this audio track"));

    // The enabled state is more than display: the overload of onSetSlateOffsetClicked that takes a
    // number reads it from m_setSlateOffset to decide whether this track may be moved.
    connect(this, &AudioSyncTrackControls::internalDisableWriteControls, m_slate, &QWidget::setDisabled);
    for (QAction* action : m_taskActions)
        connect(this, &AudioSyncTrackControls::internalDisableWriteControls, action, &QAction::setDisabled);
    connect(m_channel, &AudioSyncTrackChannelControl::sourceChanged, this,
            &AudioSyncTrackControls::onSourceChanged);

    // The group box, the channel control and both spin boxes start without a parent; the layouts
    // hand them over to this widget's tree, which then deletes them.
    auto* group = new QGroupBox(tr("Track %1").arg(trackIndex + 1));
    auto* rows = new QVBoxLayout(group);
    auto* channelRow = new QHBoxLayout;
    channelRow->addWidget(m_channel);
    channelRow->addWidget(taskButton);
    rows->addLayout(channelRow);
    auto* slateRow = new QHBoxLayout;
    slateRow->setSpacing(0);
    slateRow->addWidget(m_scrubber);
    slateRow->addSpacing(25);
    slateRow->addWidget(m_slateButton);
    slateRow->addSpacing(2);
    slateRow->addWidget(m_slate);
    rows->addLayout(slateRow);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
}

AudioSyncTrackControls::~AudioSyncTrackControls() = default;

bool AudioSyncTrackControls::showsExternal() const
{
    AudioWaveformSourcePtr const source = m_channel->getSource();
    return source && source->getSourceType() == AudioWaveformSource::ExternalAudio;
}

// The order matters: the channel text is read before the rows are cleared, the external rows are
// added by onExternalAudioChanged, and only then can the text be looked up again.
void AudioSyncTrackControls::setClip(Clipptr_t const& clip)
{
    m_clip = clip;
    m_connections->removeAll();
    if (!clip || !clip->getBaseAudio())
        return;
    m_channelText = m_channel->getChannelComboBoxText();
    m_channel->setClip(clip);
    m_connections->add(clip->getBaseAudio()->audioChanged.connect([this] { onExternalAudioChanged(); }));
    // Called by hand because the signal reports later changes, not the audio the clip already has.
    onExternalAudioChanged();
    QComboBox* combo = m_channel->comboBox();
    // Looked up by text because row numbers differ between clips. "External Audio 2" is row 4 with
    // two camera channels but row 6 with four.
    int const row = combo->findText(m_channelText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row >= 0) {
        // The signal is blocked and the slot called directly, so the source is built exactly once,
        // even if the row was already current.
        QSignalBlocker const block(combo);
        combo->setCurrentIndex(row);
        m_channel->onChannelChanged(row);
    }
}

void AudioSyncTrackControls::onExternalAudioChanged()
{
    boost::shared_ptr<ClipBaseAudio> const audio = m_clip ? m_clip->getBaseAudio() : nullptr;
    if (!audio)
        return;
    m_channel->updateExternalAudioChannels();
    setSlateIndex(audio->getAudioSlatePosition());
}

void AudioSyncTrackControls::notifyObservers()
{
    m_channel->notifyObservers();
}

void AudioSyncTrackControls::setChannelIndex(int index)
{
    m_channel->setChannelIndex(index);
}

void AudioSyncTrackControls::setDefaultChannelIndex(int index)
{
    m_channel->setDefaultChannelIndex(index);
}

// Slate editing makes sense for external audio only, so a camera channel or an empty source
// disables it.
void AudioSyncTrackControls::onSourceChanged(AudioWaveformSourcePtr const& source)
{
    emit sourceChanged(m_trackIndex, source);
    emit internalDisableWriteControls(!source ||
                                      source->getSourceType() != AudioWaveformSource::ExternalAudio);
}

// For external audio the position is moved by the distance between the two slates. With the video
// slate at 1000 and the audio slate at 5000, index 3000 shows as 7000. The shift is taken at the
// time of the call, so a later slate change shows after the next call.
void AudioSyncTrackControls::setScrubberIndex(int32_t index)
{
    boost::shared_ptr<ClipBaseAudio> const audio = m_clip ? m_clip->getBaseAudio() : nullptr;
    int64_t shown = index;
    if (showsExternal() && audio)
        shown += int64_t(audio->getAudioSlatePosition()) - int64_t(audio->getVideoSlatePosition());
    m_scrubber->setValue(clampToInt32(shown));
}

void AudioSyncTrackControls::setSlateIndex(int32_t index)
{
    // Blocked so that showing a position is not taken for an edit.
    QSignalBlocker const block(m_slate);
    m_slate->setValue(index);
}

// Shared by the button, the slate box and the clear action, which passes 0. An unchanged position
// runs no command and sends no timeline update.
void AudioSyncTrackControls::setSlatePoint(int32_t position)
{
    boost::shared_ptr<ClipBaseAudio> const audio = audioWithData(m_clip);
    if (!audio || position == audio->getAudioSlatePosition())
        return;
    Application* app = Application::get();
    if (!app)
        return;
    app->executeCommand(AudioMatchCommands::makeSetAudioSlatePointCommand(m_clip, position, nullptr));
    emit updateClipOnTimelineSig(m_clip);
}

void AudioSyncTrackControls::onSetSlatePointClicked()
{
    setSlatePoint(m_scrubber->value());
}

void AudioSyncTrackControls::onAudioSlateAltClicked()
{
    setSlatePoint(0);
}

void AudioSyncTrackControls::onFindSlatePointClicked()
{
    emit requestFindSlatePoint(m_trackIndex);
}

void AudioSyncTrackControls::onSlateIndexChanged()
{
    setSlatePoint(m_slate->value());
}

void AudioSyncTrackControls::onSetSlateOffsetClicked()
{
    bool ok = false;
    // Cancelling leaves `ok` false, which makes the audio null below, so nothing moves.
    double const frames =
        TovaInputDialog::getDouble(this, QString(), tr("Offset in Frames:"), 0.0, -48.0, 48.0, 3, &ok);
    boost::shared_ptr<ClipBaseAudio> const audio = ok ? audioWithData(m_clip) : nullptr;
    int64_t samples = 0;
    if (audio && slateOffsetSamples(m_clip, audio->audio_sample_rate(), frames, samples))
        audio->setAudioSlatePosition(clampToInt32(audio->getAudioSlatePosition() + samples));
}

// Returns true only if the slate position was set, which audioSyncOffsetFrames uses to stop at the
// first track that took the offset.
bool AudioSyncTrackControls::onSetSlateOffsetClicked(double frames)
{
    if (!m_setSlateOffset->isEnabled() || !m_clip)
        return false;
    boost::shared_ptr<ClipBaseAudio> const audio = audioWithData(m_clip);
    int64_t samples = 0;
    // The magnitude is converted and the sign applied afterwards, so equal steps forwards and back
    // cancel out. At 44100 samples and 24 frames per second a frame is 1837.5 samples, and either
    // direction moves 1838.
    if (!audio || !slateOffsetSamples(m_clip, audio->audio_sample_rate(), std::fabs(frames), samples))
        return false;
    audio->setAudioSlatePosition(
        clampToInt32(audio->getAudioSlatePosition() + (frames < 0 ? -samples : samples)));
    return true;
}

// ---- AudioSyncControls

AudioSyncControls::AudioSyncControls(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int index = 0; index < 2; ++index) {
        auto* track = new AudioSyncTrackControls(index, this);
        connect(track, &AudioSyncTrackControls::sourceChanged, this, &AudioSyncControls::audioSourceChanged);
        connect(track, &AudioSyncTrackControls::requestFindSlatePoint, this,
                &AudioSyncControls::requestFindSlatePoint);
        connect(track, &AudioSyncTrackControls::updateClipOnTimelineSig, this,
                &AudioSyncControls::updateClipOnTimelineSig);
        layout->addWidget(track);
        m_tracks << track;
    }
    layout->addStretch();
}

// The defaults come after both tracks have their rows. Rows 1 and 2 are the first two camera
// channels; with a single camera channel, row 2 is the first external one, if there is any.
void AudioSyncControls::setClip(Clipptr_t const& clip)
{
    for (AudioSyncTrackControls* track : m_tracks)
        track->setClip(clip);
    m_tracks[0]->setDefaultChannelIndex(1);
    m_tracks[1]->setDefaultChannelIndex(2);
}

// Sends the current sources again without changing them, for receivers that connected after the
// last selection.
void AudioSyncControls::notifyObservers()
{
    for (AudioSyncTrackControls* track : m_tracks)
        track->notifyObservers();
}

void AudioSyncControls::setScrubberIndex(int trackIndex, qint32 index)
{
    if (trackIndex >= 0 && trackIndex < m_tracks.size())
        m_tracks[trackIndex]->setScrubberIndex(index);
}

void AudioSyncControls::setSlateIndex(int trackIndex, qint32 index)
{
    if (trackIndex >= 0 && trackIndex < m_tracks.size())
        m_tracks[trackIndex]->setSlateIndex(index);
}

// Both tracks edit the same clip's slate, so the loop ends at the first success; carrying on would
// apply the offset twice when both show external audio.
bool AudioSyncControls::audioSyncOffsetFrames(double frames)
{
    for (AudioSyncTrackControls* track : m_tracks) {
        if (track->onSetSlateOffsetClicked(frames))
            return true;
    }
    return false;
}
