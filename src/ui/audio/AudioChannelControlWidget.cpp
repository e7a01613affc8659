/*
 * Lets the user pick one audio track for the left side and one for the right, and reports the pair
 * through channelsChanged(). Each side has a combo box with its own model, which lists a fixed
 * number of tracks and marks the available ones with an icon. A user's choice runs
 * updateChannels(), which reads both boxes and sends the pair, and then saveSettings(). For a new
 * clip, onClipChanged() records the channel counts that onClipChangedAudioTracks() passes to the
 * models for their labels, so it has to run first.
 */
#include "ui/audio/AudioChannelControlWidget.h"

#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

namespace {

// This word is written to the settings, so changing it would make choices already stored read as
// invalid.
QString const trackType = QStringLiteral("track");

// One shared placeholder for rows out of range, so getChannel() has no null to return. Writing to
// it would show in every place that received it.
AudioChannelControlListModel::ChannelPtr const& invalidChannel()
{
    static AudioChannelControlListModel::ChannelPtr const channel =
        boost::make_shared<AudioChannelControlListModel::Channel>();
    return channel;
}

QString sideGroup(bool left)
{
    return left ? QStringLiteral("audio/channels/left") : QStringLiteral("audio/channels/right");
}

} // namespace

AudioChannelControlListModel::AudioChannelControlListModel(QObject* parent)
    : QAbstractListModel(parent), m_availableIcon(QStringLiteral(":/images/palette/radio_button_on")),
      m_unavailableIcon(QStringLiteral(":/images/palette/radio_button_off"))
{
    // Row and track index are equal as built here.
    for (int32_t index = 0; index < ChannelCount; ++index)
        m_channels << boost::make_shared<Channel>(Channel{index, TrackChannel, false});
}

int AudioChannelControlListModel::rowCount(QModelIndex const& parent) const
{
    // The rows of a flat list have no children, so a valid parent must report 0.
    return parent.isValid() ? 0 : m_channels.size();
}

QVariant AudioChannelControlListModel::data(QModelIndex const& index, int role) const
{
    // An invalid index has row -1 and gets the placeholder, so no separate check is needed.
    ChannelPtr const channel = getChannel(index.row());
    if (role == Qt::DisplayRole) {
        if (channel->type != TrackChannel)
            return QVariant();
        int32_t const track = channel->index;
        if (m_viewerLabelling) {
            // External tracks are numbered after the camera's. With 2 camera and 2 external
            // channels, indexes 0 and 1 read "Track 1 (Camera)" and "Track 2 (Camera)", 2 and 3
            // read "Track 3 (External)" and "Track 4 (External)", and from 4 on the label is
            // plain.
            if (m_externalChannels > 0 && track >= m_cameraChannels &&
                track < m_cameraChannels + m_externalChannels)
                return tr("Track %1 (External)").arg(track + 1);
            if (m_cameraChannels > 0 && track < m_cameraChannels)
                return tr("Track %1 (Camera)").arg(track + 1);
        }
        return tr("Track %1").arg(track + 1);
    }
    if (role == Qt::DecorationRole)
        return channel->available ? m_availableIcon : m_unavailableIcon;
    return QVariant();
}

Qt::ItemFlags AudioChannelControlListModel::flags(QModelIndex const& index) const
{
    // Availability plays no part here, so a track marked unavailable can still be chosen; only its
    // icon differs.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

AudioChannelControlListModel::ChannelPtr AudioChannelControlListModel::getChannel(int row) const
{
    return row >= 0 && row < m_channels.size() ? m_channels[row] : invalidChannel();
}

int AudioChannelControlListModel::getRowOf(ChannelType type, int32_t index) const
{
    for (int row = 0; row < m_channels.size(); ++row) {
        if (m_channels[row]->type == type && m_channels[row]->index == index)
            return row;
    }
    // A combo box takes -1 as no selection, and setChannelAvailable() takes it as nothing to do.
    return -1;
}

// setChannelAvailable() only turns flags on, so the previous clip's marks have to be cleared
// before new ones are set.
void AudioChannelControlListModel::clearChannelAvailability()
{
    for (ChannelPtr const& channel : m_channels)
        channel->available = false;
    emit dataChanged(index(0), index(m_channels.size() - 1));
}

void AudioChannelControlListModel::setChannelAvailable(ChannelType type, int32_t channelIndex)
{
    int const row = getRowOf(type, channelIndex);
    // A track beyond the last row of the list is ignored.
    if (row < 0)
        return;
    m_channels[row]->available = true;
    emit dataChanged(index(row), index(row));
}

void AudioChannelControlListModel::setVideoWindowChannelCount(int const& camera, int const& external,
                                                              bool const& viewerTimeline)
{
    // No change signal is sent from here. onClipChangedAudioTracks() calls
    // clearChannelAvailability() next, and its signal for all rows makes the views fetch the new
    // labels.
    m_cameraChannels = camera;
    m_externalChannels = external;
    m_viewerLabelling = viewerTimeline;
}

AudioChannelControlWidget::AudioChannelControlWidget(QWidget* parent)
    : QWidget(parent), m_leftBox(TovaWidgetFactory::newComboBox()),
      m_rightBox(TovaWidgetFactory::newComboBox()), m_leftModel(new AudioChannelControlListModel(this)),
      m_rightModel(new AudioChannelControlListModel(this)),
      m_connections(boost::make_shared<BoostConnectionList>()), m_selectedTracks{0, 1}
{
    m_leftBox->setModel(m_leftModel);
    m_rightBox->setModel(m_rightModel);
    QString const style = QStringLiteral("QComboBox { border-left: 4px; }");
    m_leftBox->setStyleSheet(style);
    m_rightBox->setStyleSheet(style);
    auto* grid = new QGridLayout;
    grid->addWidget(TovaWidgetFactory::newLabel(tr("L Channel")), 0, 0);
    grid->addWidget(TovaWidgetFactory::newLabel(tr("R Channel")), 0, 1);
    grid->addWidget(m_leftBox, 1, 0);
    grid->addWidget(m_rightBox, 1, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    // activated comes only from the user, so the boxes moved by loadSettings() do not save back
    // what was just read.
    connect(m_leftBox, qOverload<int>(&QComboBox::activated), this,
            &AudioChannelControlWidget::onLeftChannelChanged);
    connect(m_rightBox, qOverload<int>(&QComboBox::activated), this,
            &AudioChannelControlWidget::onRightChannelChanged);
    // Loading sets the rows that updateChannels() then reads from the boxes.
    loadSettings();
    updateChannels();
}

AudioChannelControlWidget::~AudioChannelControlWidget() = default;

AudioChannelControlWidget::ChannelType AudioChannelControlWidget::getLeftChannelType() const
{
    return m_leftModel->getChannelType(m_leftBox->currentIndex());
}

int32_t AudioChannelControlWidget::getLeftChannelIndex() const
{
    return m_leftModel->getChannelIndex(m_leftBox->currentIndex());
}

AudioChannelControlWidget::ChannelType AudioChannelControlWidget::getRightChannelType() const
{
    return m_rightModel->getChannelType(m_rightBox->currentIndex());
}

int32_t AudioChannelControlWidget::getRightChannelIndex() const
{
    return m_rightModel->getChannelIndex(m_rightBox->currentIndex());
}

// The left side comes first, and a side of another type is left out, so the list holds none, one
// or two entries. With no track on the left and track 5 on the right the result is just 5, and its
// position no longer tells the side.
QList<int32_t> AudioChannelControlWidget::getSelectedChannels(ChannelType type) const
{
    QList<int32_t> tracks;
    if (getLeftChannelType() == type)
        tracks << getLeftChannelIndex();
    if (getRightChannelType() == type)
        tracks << getRightChannelIndex();
    return tracks;
}

void AudioChannelControlWidget::loadSettings()
{
    boost::shared_ptr<TovaSettings> const settings = TovaWidgetFactory::newSettings(nullptr);
    for (bool left : {true, false}) {
        settings->beginGroup(sideGroup(left));
        // Any other stored type reads as invalid; getRowOf() then finds no row and the box is left
        // without a selection.
        ChannelType const type = settings->value(QStringLiteral("type"), trackType).toString() == trackType
                                     ? AudioChannelControlListModel::TrackChannel
                                     : AudioChannelControlListModel::InvalidChannel;
        // With nothing stored, the left side gets track 0 and the right side track 1.
        int32_t const index = settings->value(QStringLiteral("index"), left ? 0 : 1).toInt();
        // Without this the second pass would open the right group inside the left one.
        settings->endGroup();
        AudioChannelControlListModel* model = left ? m_leftModel : m_rightModel;
        (left ? m_leftBox : m_rightBox)->setCurrentIndex(model->getRowOf(type, index));
    }
}

void AudioChannelControlWidget::saveSettings()
{
    boost::shared_ptr<TovaSettings> const settings = TovaWidgetFactory::newSettings(nullptr);
    for (bool left : {true, false}) {
        ChannelType const type = left ? getLeftChannelType() : getRightChannelType();
        settings->beginGroup(sideGroup(left));
        settings->setValue(QStringLiteral("type"),
                           type == AudioChannelControlListModel::TrackChannel ? trackType : QString());
        settings->setValue(QStringLiteral("index"), left ? getLeftChannelIndex() : getRightChannelIndex());
        settings->endGroup();
    }
}

void AudioChannelControlWidget::updateChannels()
{
    Logger::Instance().log(Logger::LevelVerbose, "Audio panel - update channels");
    // Must be refreshed before the send below, which uses this list and not the boxes.
    m_selectedTracks = getSelectedChannels(AudioChannelControlListModel::TrackChannel);
    for (int32_t track : m_selectedTracks)
        Logger::Instance().log(Logger::LevelVerbose, "Track audio channel %d", int(track));
    sendChannelMasksToAudioPlayer();
}

void AudioChannelControlWidget::sendChannelMasksToAudioPlayer()
{
    // Both sides need a track, otherwise nothing is sent. Picking the same track twice still gives
    // two entries and is sent.
    if (m_selectedTracks.size() >= 2)
        channelsChanged(m_selectedTracks[0], m_selectedTracks[1]);
}

// The row is not needed, because updateChannels() reads both boxes and they already show the new
// choice.
void AudioChannelControlWidget::onLeftChannelChanged(int)
{
    Logger::Instance().log(Logger::LevelVerbose, "L channel changed");
    updateChannels();
    saveSettings();
}

void AudioChannelControlWidget::onRightChannelChanged(int)
{
    Logger::Instance().log(Logger::LevelVerbose, "R channel changed");
    updateChannels();
    saveSettings();
}

void AudioChannelControlWidget::onClipChanged(Clipptr_t const& clip)
{
    boost::shared_ptr<ClipBaseAudio> const audio = clip ? clip->getBaseAudio() : nullptr;
    // Without a clip or its base audio, the earlier clip, counts and connection all stay in place.
    if (!audio)
        return;
    // Compared before m_clip is overwritten, since afterwards the two would be equal.
    bool const changed = clip != m_clip;
    m_clip = clip;
    m_externalChannels = audio->audioDataExists() ? int32_t(audio->audio_channel_count()) : 0;
    m_cameraChannels = int32_t(clip->audio_channel_count());
    // A repeated call with the same clip refreshes the counts but must not add a second
    // connection; for another clip the old connection goes first.
    if (changed) {
        m_connections->removeAll();
        m_connections->add(audio->audioChanged.connect([this] { onExternalAudioChanged(); }));
    }
}

void AudioChannelControlWidget::onClipChangedAudioTracks(QList<int> const& tracks, bool viewerTimeline)
{
    // Both sides get the same counts and tracks, so the two lists show the same labels and icons.
    for (AudioChannelControlListModel* model : {m_leftModel, m_rightModel}) {
        model->setVideoWindowChannelCount(m_cameraChannels, m_externalChannels, viewerTimeline);
        model->clearChannelAvailability();
        for (int track : tracks)
            model->setAudioTrackAvailable(track);
    }
}

void AudioChannelControlWidget::onExternalAudioChanged() {}
