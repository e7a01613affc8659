/*
 * Declares the object that stands for one row of the still sequence, and two graphics items: the
 * clickable sign of a pack and a rectangle that a property animation can drive. A ThumbnailItem
 * starts out with a row and a caption; its size, pack state and thumbnail are set later through
 * the setters. The loader works on the same objects: it uses the in-queue and delete-scheduled
 * flags to decide what to queue and what to delete, and its worker thread reads just m_row, under
 * the shared mutex.
 */
#pragma once

#include "ui/stills/DeleteQ.h"

#include <QFont>
#include <QGraphicsRectItem>
#include <QObject>
#include <QPen>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QGraphicsItemAnimation;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsTextItem;
class QPropertyAnimation;
class QTimeLine;

namespace plx::still_sequence {

class Layout;

// The sign that expands or collapses a pack.
class PlusMinusItem : public QObject, public QGraphicsRectItem
{
    Q_OBJECT
public:
    PlusMinusItem(QRectF const& rect, QGraphicsItem* parentItem, QObject* parent);

    void setExpanded(int expanded) { m_expanded = expanded; }
    int expanded() const { return m_expanded; }

    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;

private:
    int m_expanded = 0;
    QPen m_pen;
    QFont m_font;
};

// A rounded rectangle whose rectangle a QPropertyAnimation can move.
class AnimRect : public QObject, public QGraphicsRectItem
{
    Q_OBJECT
    Q_PROPERTY(QRectF geometry READ rect WRITE setRect)
public:
    AnimRect(QRectF const& rect, QGraphicsItem* parentItem = nullptr, QObject* parent = nullptr);

    void paint(QPainter* painter, QStyleOptionGraphicsItem const* option, QWidget* widget) override;
};

// One row of the still-sequence scene: owns the row's scene items, remembers the loaded thumbnail and
// moves its pixmap with a short animation. Scene items exist only after initBlack.
class ThumbnailItem
{
public:
    using Queue = DeleteQ<ThumbnailItem*>;

    ThumbnailItem(int row, QGraphicsScene* scene, Queue& deleteQ, Layout* const& layout, QFont* captionFont,
                  QString caption);
    ~ThumbnailItem();
    // The item holds raw pointers to its scene items, so a copy would leave two objects with the
    // same ones.
    ThumbnailItem(ThumbnailItem const&) = delete;
    ThumbnailItem& operator=(ThumbnailItem const&) = delete;

    // The caption's y offset for a thumbnail height: small thumbnails move it up.
    static int captionOffset(int h);

    void initBlack(int w, int h);
    void initTextItem();
    // Kept for when the scene items are made, if they are not yet.
    void setText(QString const& text);
    QString const& caption() const { return m_caption; }
    void setSize(int w, int h);
    void setLoadedThumbnail(QPixmap const& pixmap, int w, int h);
    void clearThumbnail(int w, int h);
    void setPos(int x, int y, bool animate);

    // A pack's size counts its own first row: a pack at row 10 with block size 5 covers rows 10 to
    // 14. Zero means the item is no block.
    void setBlockSize(int n);
    int blockSize() const { return m_blockSize; }
    bool isBlock() const { return m_blockSize > 0; }
    void setIsPack(bool pack);
    bool isPack() const { return m_pack; }
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

    AnimRect* createPackRectItem(QPen const& pen, QBrush const& brush);
    void resizePackRectItem(int ms);
    void deletePackRectItem();
    QRectF buildPackRect() const;
    void updatePackTextItem();
    void updatePlusMinusItem();

    QGraphicsRectItem* createBorderItem(QPen const& pen, QBrush const& brush);
    void deleteBorderItem();
    QGraphicsRectItem* borderItem() const { return m_borderItem; }

    void setVisible(bool visible);
    bool isVisible() const;
    void setZValue(int z);
    int zValue() const { return m_z; }

    void setIsSelected(bool selected) { m_selected = selected; }
    bool isSelected() const { return m_selected; }
    void setLoaded(bool loaded) { m_loaded = loaded; }
    bool loaded() const { return m_loaded; }
    // The loader sets this when it queues the row and clears it when the task is pushed out or
    // replaced. It stays true while the worker decodes, which keeps a plain request from queueing
    // the row twice; whoever takes the result has to clear it before the row can be queued again.
    void setInQ(bool inQ) { m_inQ = inQ; }
    bool isInQ() const { return m_inQ; }
    // One-way: nothing clears the flag. The loader deletes a marked item when it drops the item's
    // task, so nobody else may delete it while the loader still holds it.
    void scheduleDelete() { m_deleteScheduled = true; }
    bool deleteScheduled() const { return m_deleteScheduled; }
    bool positioned() const { return m_positioned; }

    QGraphicsPixmapItem* qgItem() const { return m_pixmapItem; }
    QGraphicsTextItem* textItem() const { return m_textItem; }
    QGraphicsTextItem* packTextItem() const { return m_packTextItem; }
    AnimRect* packRectItem() const { return m_packRectItem; }
    QPixmap const& fullsizeThumbnail() const { return m_fullsize; }
    QGraphicsRectItem* plusMinusItem() const { return m_plusMinusItem; }
    QTimeLine* timeLine() const { return m_timeLine; }

    void deleteQGItem();

    // The key of the editor's item map.
    int m_row;

private:
    void ensurePixmapItem();
    static QPixmap const& blackPixmap();

    bool m_selected = false;
    QGraphicsPixmapItem* m_pixmapItem = nullptr;
    QGraphicsTextItem* m_textItem = nullptr;
    QGraphicsTextItem* m_packTextItem = nullptr;
    QGraphicsRectItem* m_borderItem = nullptr;
    AnimRect* m_packRectItem = nullptr;
    PlusMinusItem* m_plusMinusItem = nullptr;
    QGraphicsItemAnimation* m_animation = nullptr;
    QPropertyAnimation* m_packRectAnimation = nullptr;
    QTimeLine* m_timeLine = nullptr;
    bool m_loaded = false;
    QGraphicsScene* m_scene;
    Queue& m_deleteQ;
    // A reference to the owner's pointer, not a copy: a Layout assigned to that pointer later is
    // seen here, and the pointer itself has to outlive the item.
    Layout* const& m_layout;
    QFont* m_captionFont;
    QString m_caption;
    bool m_positioned = false;
    bool m_deleteScheduled = false;
    bool m_inQ = false;
    QPixmap m_fullsize;
    bool m_pack = false;
    int m_blockSize = 0;
    bool m_expanded = false;
    int m_z = 0;
};

} // namespace plx::still_sequence
