#pragma once

#include "clip/kinds/StillSequenceClip.h"
#include "ui/stills/ThumbnailItemMap.h"

#include <QGraphicsView>
#include <QTimer>

#include <boost/shared_ptr.hpp>

#include <utility>
#include <vector>

namespace plx::still_sequence {

class Editor;
class Layout;

// The still-sequence editor's view: scene items and thumbnail loads only for the rows in view, the
// editor's selection, menu and keys, and reordering by drag and drop. Display rows (a collapsed pack takes
// one) map onto item rows (positions in the clip's file map).
class View : public QGraphicsView
{
    Q_OBJECT
public:
    using Transaction = boost::shared_ptr<TOVA::StillSequenceClip::FileMapTransaction>;

    View(TOVA::StillSequenceClip* clip, Transaction transaction, ThumbnailItemMap& items,
         Layout* const& layout, QGraphicsScene* scene, Editor* editor);

    int thumbnailW() const { return m_thumbnailW; }
    int thumbnailH() const { return m_thumbnailH; }
    void updateThumbnailHeight(int h);

    std::pair<int, int> selectedRange() const { return {m_first, m_last}; }
    int selectedItemCount() const { return m_last - m_first; }
    void clearSelection();
    int menuCommandTargetRow() const { return m_menuTargetRow; }

    std::pair<int, int> rowsInView() const;
    std::pair<int, int> itemsInView() const;
    int mapOntoItemMapRow(int displayRow) const;
    bool isItemInView(ThumbnailItem* item) const;
    std::pair<bool, int> isInPack(int itemRow) const;
    void setBoundPos(int x, int y, ThumbnailItem* item, bool animate);
    QPointF calcDragPoint() const;
    void updateSelectedItemPos();
    void updateBackground();
    void loadThumbnailsInView();
    TOVA::MoveCmd buildMoveCmd(int first, int last) const;
    // An item leaving the sequence must leave the last load pass's list with it.
    void forgetItem(ThumbnailItem* item);
    // The refresh the editor's render timer runs while a selection is dragged.
    void refresh() { scrollContentsBy(0, 0); }

public slots:
    void onLoadThumbnailsInView();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int pitch() const { return m_thumbnailH + 6; }
    int displayRowAt(QPointF const& scenePos) const;
    ThumbnailItem* itemAt(int row) const;
    void updateSelectedRange(ThumbnailItem* item);
    void drawSelectionBoxes();
    void gatherSelectedItems();
    QPoint boundedPos(int x, int y) const;

    TOVA::StillSequenceClip* m_clip;
    Transaction m_transaction;
    ThumbnailItemMap& m_items;
    Layout* const& m_layout;
    Editor* m_editor;
    int m_first = 0;
    int m_last = 0;
    int m_mouseX = 0;
    int m_mouseY = 0;
    int m_menuTargetRow = -1;
    int m_thumbnailW = 60;
    int m_thumbnailH = 30;
    QTimer m_loadTimer;
    int m_loadDisplayRow = 0;
    int m_loadItemRow = 0;
    int m_loadEndRow = 0;
    std::vector<ThumbnailItem*> m_lastPass;
};

} // namespace plx::still_sequence
