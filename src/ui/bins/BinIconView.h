/*
 * Ties a bin's tree model, its sort proxy and its context menu into one thumbnail view. Deleting,
 * renaming and rating leave it as signals, so whoever connects to them carries out the change. The
 * scrub state, the zoom and the import picture's flag are held here and can be read from outside.
 */
#pragma once

#include "ui/bins/BinThumbnailScrub.h"
#include "ui/bins/BinView.h"
#include "ui/browser/model/BrowserThumbnailView.h"

class BinContextMenu;
class BinTreeModel;
// The fixed underlying type lets the enum be used here without its enumerators.
enum ModeSettings : int;
class QAbstractProxyModel;

// The icon view of a bin tab: the bin's thumbnails through its sort proxy, with the bin keys, the bin
// context menu, Alt-drag scrubbing and the import picture behind an empty bin.
class BinIconView : public BrowserThumbnailView, public BinView
{
    Q_OBJECT
public:
    BinIconView(BinTreeModel* model, QAbstractProxyModel* proxy, BinContextMenu* menu,
                QWidget* parent = nullptr);

    void zoom(int zoom);
    int getZoom() const { return m_zoom; }
    void selectAllClips() override { selectAll(); }
    void onEnterKeyPressedEvent();
    int getNumSelectedClips() const;
    bool importBackgroundShown() const { return m_importBackground; }
    BinThumbnailScrub const& scrub() const { return m_scrub; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void deleteRequested();
    void renameRequested(QModelIndex const& sourceIndex);
    void ratingRequested(int rating);

public slots:
    void showImportBackground(bool const& show);
    void showImportBackground() { showImportBackground(true); }
    void hideImportBackground() { showImportBackground(false); }
    void setModeBinIconView(ModeSettings const& mode);
    // Painting stays off until onBigChangePerformed() runs, so each call needs its counterpart or
    // the view stays frozen.
    void onAboutToPerformBigChange() { setUpdatesEnabled(false); }
    void onBigChangePerformed() { setUpdatesEnabled(true); }
    void onClicked(QModelIndex const&) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BinTreeModel* m_model;
    QAbstractProxyModel* m_proxy;
    int m_zoom = 0;
    BinContextMenu* m_menu;
    bool m_menuOpen = false;
    BinThumbnailScrub m_scrub;
    int m_mode = 0;
    // Starts true, so importBackgroundShown() reports the picture until a call changes it.
    bool m_importBackground = true;
};
