#pragma once

#include "clip/kinds/StillSequenceClip.h"
#include "ui/stills/DeleteQ.h"
#include "ui/stills/ThumbnailItemMap.h"

#include <QMap>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/thread/mutex.hpp>

#include <memory>

class QAction;
class QFont;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsTextItem;
class QMenu;
class TovaMenu;

namespace plx::still_sequence {

class Layout;
class ThumbnailLoader;
class View;

// The "Frame Reordering" area: every file of a still-sequence clip as a thumbnail row. Each edit is one
// file-map command given to the clip inside the dialog's transaction; the items change only when the
// clip's update comes back.
class Editor : public QWidget
{
    Q_OBJECT
public:
    using Transaction = boost::shared_ptr<TOVA::StillSequenceClip::FileMapTransaction>;

    Editor(boost::shared_ptr<TOVA::Clip> clip, Transaction transaction, QWidget* parent = nullptr);
    ~Editor() override;

    // What the view calls.
    void layout();
    void updateSceneRect();
    void setSelectedRow(int displayRow, bool ensureVisible);
    int selectedRow() const { return m_selectedRow; }
    int calcRowsInHeight() const;
    bool loadThumbnail(int itemRow);
    void drawRowBackgrounds(int first, int last);
    void drawRowLabels(int first, int last);
    QMenu* menu() const;
    void showMenu();
    boost::mutex& mutex() { return m_mutex; }
    void startRenderTimer();
    void stopRenderTimer();

    View* view() const { return m_view; }
    QGraphicsScene* scene() const { return m_scene; }
    ThumbnailItemMap const& items() const { return m_items; }
    ThumbnailItem::Queue& deleteQ() { return *m_deleteQ; }
    QStringList const& clipboardList() const { return m_clipboard; }
    int miniViewRow() const { return m_miniViewRow; }
    QString getRowText(int row) const;
    // The label texts by display row and the rows with a background, as the scene shows them.
    QMap<int, QString> rowLabels() const;
    QList<int> rowBackgrounds() const;
    QGraphicsRectItem* rowRect() const { return m_rowRect; }
    TOVA::StillSequenceClip* clip() const;
    static QString createDialogFilter();
    // One entry a path, at position 0: the clip gives the positions.
    static std::vector<TOVA::StillSequenceFile> filesFromPaths(QStringList const& paths);

signals:
    void selectedRowThumbnailChanged(QPixmap const& pixmap);

public slots:
    void onThumbnailHeightChanged(int h);
    void updateThumbnails();
    void onTimedRender();
    void onMiniViewThumbnailLoad();
    void onDeleteAction();
    void onReplaceAction();
    void onInsertAction();
    void onCutAction();
    void onCopyAction();
    void onPasteAction();
    void onReverseAction();
    void onShowInFolderAction();
    void onCopyFullPathToClipboardAction();
    void onDestroyPack();
    void onCondense();
    void onExpand();
    void reset();
    void onDrawRowLabels();

private:
    // The files for Replace and Insert Before, from the multi-file open dialog.
    QStringList chooseImages();
    struct UpdateVisitor;
    friend struct UpdateVisitor;

    void initTovaMenu();
    void populate();
    void onClipUpdated(TOVA::StillSequenceChange const& change);
    void onChanged(TOVA::StillSequenceChanged const& update);
    void onDeleted(TOVA::StillSequenceDeleted const& update);
    void onInserted(TOVA::StillSequenceInserted const& update);
    void onMoved(TOVA::StillSequenceMoved const& update);
    void onReversed(TOVA::StillSequenceReversed const& update);
    bool deleteQAction(ThumbnailItem* item);
    void updateSelectedRow();
    void updateRowRect(int h);
    void populateClipboard();
    void deleteLocked();
    void applyLocked(TOVA::StillSequenceCmd const& cmd);
    void insertOrReplace(bool replace);
    bool containsCondensedSequence(int first, int last) const;
    ThumbnailItem* createBlackThumbnail(int row);
    ThumbnailItem* itemAt(int row) const;
    TOVA::StillSequenceFile fileAt(int pos) const;
    QString fileNameAt(int pos) const;
    QString fullPathAt(int pos) const;
    void rekey(std::vector<std::pair<ThumbnailItem*, int>> const& moves);
    QGraphicsTextItem* allocateRowLabel();
    QGraphicsRectItem* allocateRowBackground();
    void placeRowLabel(QGraphicsTextItem* label, int row, int h) const;

    boost::shared_ptr<TOVA::Clip> m_clip;
    TOVA::StillSequenceClip* m_stills = nullptr;
    Transaction m_transaction;
    QGraphicsScene* m_scene = nullptr;
    QFont* m_font = nullptr;
    ThumbnailItemMap m_items;
    Layout* m_layout = nullptr;
    boost::mutex m_mutex;
    std::unique_ptr<ThumbnailLoader> m_loader;
    QMap<int, QGraphicsTextItem*> m_rowLabels;
    QMap<int, QGraphicsRectItem*> m_rowBackgrounds;
    QGraphicsRectItem* m_rowRect = nullptr;
    int m_selectedRow = -1;
    int m_miniViewRow = 0;
    QStringList m_clipboard;
    int m_labelFirst = 0;
    int m_labelLast = 0;
    QTimer m_renderTimer;
    QTimer m_rowLabelTimer;
    std::unique_ptr<ThumbnailItem::Queue> m_deleteQ;
    TovaMenu* m_menu = nullptr;
    QAction* m_cut = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_replace = nullptr;
    QAction* m_insert = nullptr;
    QAction* m_reverse = nullptr;
    QAction* m_showInFolder = nullptr;
    QAction* m_copyPath = nullptr;
    QAction* m_condense = nullptr;
    QAction* m_expand = nullptr;
    QAction* m_destroyPack = nullptr;
    View* m_view = nullptr;
    boost::signals2::scoped_connection m_clipConnection;
};

} // namespace plx::still_sequence
