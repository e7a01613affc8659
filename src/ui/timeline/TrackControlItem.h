#pragma once

#include <QGraphicsItem>
#include <QObject>

#include <boost/shared_ptr.hpp>

class BoostConnectionList;
class CheckableImageButtonItem;
class QGraphicsSimpleTextItem;
class QMenu;

namespace TIMELINE {
class Track;
} // namespace TIMELINE

// The header of one track: its label, a visibility and a lock picture, the guide text of a drag over the
// track, and a menu that adds, removes and moves tracks.
class TrackControlItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    explicit TrackControlItem(QGraphicsItem* parent = nullptr);
    ~TrackControlItem() override;

    void setTrack(boost::shared_ptr<TIMELINE::Track> const& track);
    boost::shared_ptr<TIMELINE::Track> getTrack() const { return m_track; }
    void setHeight(double height);
    void setLabel(QString const& text);
    QString label() const;
    QString guideText() const;
    CheckableImageButtonItem* visibilityButton() const { return m_visibility; }
    CheckableImageButtonItem* lockButton() const { return m_lock; }
    // The context menu's entries, wired to this header's requests; the caller runs and owns it.
    QMenu* makeContextMenu();

    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

    void onTrackVisibilityChanged();
    void onTrackGuideTextChanged(QString const& text);

signals:
    void addVideoTrackRequested();
    void addAudioTrackRequested();
    void removeTrackRequested(boost::shared_ptr<TIMELINE::Track> track);
    void moveTrackUpRequested(boost::shared_ptr<TIMELINE::Track> track);
    void moveTrackDownRequested(boost::shared_ptr<TIMELINE::Track> track);

public slots:
    void setTrackVisible(bool visible);
    void emitlockTrackToggled(bool checked);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private slots:
    void removeTrack();
    void moveTrackUp();
    void moveTrackDown();

private:
    boost::shared_ptr<TIMELINE::Track> m_track;
    QRectF m_rect{0, 0, 150.0, 0};
    boost::shared_ptr<BoostConnectionList> m_connections;
    CheckableImageButtonItem* m_visibility;
    QGraphicsSimpleTextItem* m_label;
    QGraphicsSimpleTextItem* m_guide;
    QGraphicsSimpleTextItem* m_separator;
    CheckableImageButtonItem* m_lock;
};
