/*
 * Draws the header beside a track and keeps its buttons and the track in step. Clicks go to the
 * track through the slots, and the track's signals come back to set the visibility button and the
 * guide text. setTrack makes this link; until it has been given a track, the buttons change
 * nothing. The menu's choices leave as signals, and carrying them out is up to whoever listens.
 */
#include "ui/timeline/TrackControlItem.h"

#include "core/BoostConnectionList.h"
#include "timeline/Track.h"
#include "ui/widgets/CheckableImageButtonItem.h"
#include "ui/widgets/PixmapCache.h"
#include "ui/widgets/TovaMenu.h"

#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSimpleTextItem>
#include <QPainter>

#include <memory>

namespace {

QPixmap picture(char const* path)
{
    QString const name = QString::fromLatin1(path);
    return PixmapCache::get(name, name);
}

// The parent item owns the text, so the pointers kept by TrackControlItem are never deleted by
// hand.
QGraphicsSimpleTextItem* text(QString const& content, QPointF const& at, QGraphicsItem* parent)
{
    QGraphicsSimpleTextItem* const item = new QGraphicsSimpleTextItem(content, parent);
    item->setBrush(QColor(102, 102, 102));
    item->setPos(at);
    return item;
}

} // namespace

TrackControlItem::TrackControlItem(QGraphicsItem* parent)
    : QObject(nullptr), QGraphicsItem(parent), m_connections(new BoostConnectionList),
      m_visibility(new CheckableImageButtonItem(picture(":/images/timeline/icons/visible_hover"),
                                                picture(":/images/timeline/icons/visible_regular"), this)),
      m_label(text(QString(), QPointF(60, 10), this)), m_guide(text(QString(), QPointF(80, 10), this)),
      m_separator(text(QStringLiteral("|"), QPointF(26, 10), this)),
      m_lock(new CheckableImageButtonItem(picture(":/images/timeline/icons/unlock_regular"),
                                          picture(":/images/timeline/icons/lock_regular"), this))
{
    m_visibility->setPos(5, 10);
    m_visibility->setToolTip(QStringLiteral("Show/hide the track"));
    m_visibility->setChecked(true);
    m_lock->setPos(31, 10);
    m_lock->setToolTip(QStringLiteral("Lock/unlock the track"));
    connect(m_visibility, &CheckableImageButtonItem::clicked, this, &TrackControlItem::setTrackVisible);
}

TrackControlItem::~TrackControlItem()
{
    // The connected lambdas hold this, and the track is shared and can outlive the header. Left
    // connected, its next signal would call into a destroyed object.
    m_connections->removeAll();
}

void TrackControlItem::setTrack(boost::shared_ptr<TIMELINE::Track> const& track)
{
    // A null track is ignored: the former track and its connections stay.
    if (!track)
        return;
    m_track = track;
    m_visibility->setChecked(track->isVisible());
    // Dropped before connecting anew, so that the header stops following its former track and
    // setting the same track twice does not double the calls.
    m_connections->removeAll();
    m_connections->add(track->visibilityChanged.connect([this] { onTrackVisibilityChanged(); }));
    m_connections->add(
        track->dragStatusText.connect([this](QString text) { onTrackGuideTextChanged(text); }));
    // setTrack can run many times, while the button stays the same. The unique connection keeps
    // one click from reaching the slot several times; it works because the slot is a member
    // function and not a lambda.
    connect(m_lock, &CheckableImageButtonItem::toggled, this, &TrackControlItem::emitlockTrackToggled,
            Qt::UniqueConnection);
    // m_track and the connection are already in place, so a toggled signal raised by this call
    // would reach the new track.
    m_lock->setChecked(track->isLocked());
}

void TrackControlItem::setHeight(double height)
{
    // boundingRect() returns m_rect, so the scene must be told before the rectangle changes, or
    // its index keeps the old bounds. The width stays at 150.
    prepareGeometryChange();
    m_rect.setHeight(height);
    update();
}

void TrackControlItem::setLabel(QString const& content)
{
    m_label->setText(content);
}

QString TrackControlItem::label() const
{
    return m_label->text();
}

QString TrackControlItem::guideText() const
{
    return m_guide->text();
}

void TrackControlItem::onTrackVisibilityChanged()
{
    // The signal carries no value, so the state is read back from the track.
    if (m_track)
        m_visibility->setChecked(m_track->isVisible());
}

void TrackControlItem::onTrackGuideTextChanged(QString const& content)
{
    m_guide->setText(content);
    update();
}

void TrackControlItem::setTrackVisible(bool visible)
{
    if (m_track)
        m_track->setVisible(visible);
}

void TrackControlItem::emitlockTrackToggled(bool checked)
{
    // This raises the track's signal and does not set the lock itself.
    // TrackItem::onLockTrackToggled listens to it and calls setLocked.
    if (m_track)
        m_track->lockTrackToggled(checked);
}

void TrackControlItem::removeTrack()
{
    // Before the first setTrack the pointer sent is null, here and in the two move requests, so
    // receivers have to allow for it.
    emit removeTrackRequested(m_track);
}

void TrackControlItem::moveTrackUp()
{
    emit moveTrackUpRequested(m_track);
}

void TrackControlItem::moveTrackDown()
{
    emit moveTrackDownRequested(m_track);
}

QMenu* TrackControlItem::makeContextMenu()
{
    TovaMenu* const menu = new TovaMenu;
    // The two add entries pass straight on to signals, as they need no track. The others go
    // through slots that put m_track into the request.
    connect(menu->addAction(QStringLiteral("Add video track")), &QAction::triggered, this,
            &TrackControlItem::addVideoTrackRequested);
    connect(menu->addAction(QStringLiteral("Add audio track")), &QAction::triggered, this,
            &TrackControlItem::addAudioTrackRequested);
    connect(menu->addAction(QStringLiteral("Remove track")), &QAction::triggered, this,
            &TrackControlItem::removeTrack);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Move track up")), &QAction::triggered, this,
            &TrackControlItem::moveTrackUp);
    connect(menu->addAction(QStringLiteral("Move track down")), &QAction::triggered, this,
            &TrackControlItem::moveTrackDown);
    return menu;
}

void TrackControlItem::contextMenuEvent(QGraphicsSceneContextMenuEvent*)
{
    // exec() returns only once the menu has closed, so the menu can be freed at the end of this
    // scope.
    std::unique_ptr<QMenu> const menu(makeContextMenu());
    menu->exec(QCursor::pos());
}

void TrackControlItem::paint(QPainter* painter, QStyleOptionGraphicsItem const*, QWidget*)
{
    painter->save();
    painter->setPen(QPen(QBrush(QColor(80, 80, 80, 120)), 1, Qt::SolidLine));
    // The lines use whole pixels: a height of 40.5 puts the lower one at 40.
    int const w = int(m_rect.width());
    int const h = int(m_rect.height());
    painter->drawLine(0, 0, w, 0);
    painter->drawLine(0, h, w, h);
    painter->setBrush(QColor(30, 30, 30, 120));
    painter->drawRect(m_rect);
    painter->restore();
}
