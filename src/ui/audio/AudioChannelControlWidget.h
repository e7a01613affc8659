/*
 * Declares one list model per playback output and the panel that holds the two of them. A list
 * entry is a shared Channel with an index, a type and an availability flag; a view reads the
 * entries through the Qt model calls, while the panel's getters work in channel types and indexes.
 * Clip, track and external audio changes reach the panel through its slots, a new row arrives
 * separately for left and right, and the pair of tracks leaves through channelsChanged.
 */
#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QWidget>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>

class BoostConnectionList;
class TovaDropDown;

namespace TOVA {
class Clip;
}

// The 50 audio tracks a playback side can take, marked where the viewer's timeline has slugs on them.
class AudioChannelControlListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The usable type has the value 0 and the invalid one 1, so a type must be compared by name
    // and not tested for being non-zero.
    enum ChannelType : int32_t
    {
        TrackChannel = 0,
        InvalidChannel = 1,
    };
    struct Channel
    {
        // A default-made channel is the invalid one: index -1, InvalidChannel, not available. A
        // usable entry needs both index and type set.
        int32_t index = -1;
        ChannelType type = InvalidChannel;
        bool available = false;
    };
    using ChannelPtr = boost::shared_ptr<Channel>;
    static constexpr int ChannelCount = 50;

    explicit AudioChannelControlListModel(QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // Rows outside the list answer as the one invalid channel.
    ChannelPtr getChannel(int row) const;
    // This and getChannelType dereference the result unchecked, so getChannel has to return a
    // channel for every row, even for row -1.
    int32_t getChannelIndex(int row) const { return getChannel(row)->index; }
    ChannelType getChannelType(int row) const { return getChannel(row)->type; }
    int getRowOf(ChannelType type, int32_t index) const;
    void clearChannelAvailability();
    void setChannelAvailable(ChannelType type, int32_t index);
    void setAudioTrackAvailable(int32_t index) { setChannelAvailable(TrackChannel, index); }
    void setVideoWindowChannelCount(int const& camera, int const& external, bool const& viewerTimeline);

private:
    QList<ChannelPtr> m_channels;
    QIcon m_availableIcon;
    QIcon m_unavailableIcon;
    bool m_viewerLabelling = false;
    int32_t m_cameraChannels = 0;
    int32_t m_externalChannels = 0;
};

// The "Playback Channels" sub-panel: the two audio tracks of the viewer's timeline that the player sends to
// its left and right outputs, remembered in the settings.
class AudioChannelControlWidget : public QWidget
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;
    using ChannelType = AudioChannelControlListModel::ChannelType;

    explicit AudioChannelControlWidget(QWidget* parent = nullptr);
    ~AudioChannelControlWidget() override;

    // Left track, right track.
    boost::signals2::signal<void(int64_t, int64_t)> channelsChanged;

    void sendChannelMasksToAudioPlayer();
    void updateChannels();
    QList<int32_t> getSelectedChannels(ChannelType type) const;
    void loadSettings();
    void saveSettings();
    ChannelType getLeftChannelType() const;
    int32_t getLeftChannelIndex() const;
    ChannelType getRightChannelType() const;
    int32_t getRightChannelIndex() const;

    TovaDropDown* leftBox() const { return m_leftBox; }
    TovaDropDown* rightBox() const { return m_rightBox; }
    AudioChannelControlListModel* leftModel() const { return m_leftModel; }
    AudioChannelControlListModel* rightModel() const { return m_rightModel; }

public slots:
    void onClipChanged(Clipptr_t const& clip);
    void onClipChangedAudioTracks(QList<int> const& tracks, bool viewerTimeline);
    void onExternalAudioChanged();
    void onLeftChannelChanged(int row);
    void onRightChannelChanged(int row);

private:
    // These four pointers get no initial value here, so the constructor must set them before an
    // accessor above is called.
    TovaDropDown* m_leftBox;
    TovaDropDown* m_rightBox;
    AudioChannelControlListModel* m_leftModel;
    AudioChannelControlListModel* m_rightModel;
    Clipptr_t m_clip;
    // boost::shared_ptr fixes its deleter when the object is created, so a forward declaration of
    // BoostConnectionList is enough in this header.
    boost::shared_ptr<BoostConnectionList> m_connections;
    QList<int32_t> m_selectedTracks;
    int32_t m_cameraChannels = 0;
    int32_t m_externalChannels = 0;
};
