#pragma once

#include "ui/bins/BinThumbnailScrub.h"
#include "ui/browser/model/BrowserThumbnailView.h"

#include <QList>

#include <boost/shared_ptr.hpp>

class BinContextMenu;
class BinTreeModel;
class BinTreeSortModel;
class QItemSelectionModel;
class TovaSlider;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class Clip;
} // namespace TOVA

// The sideways strip of the shown bin's thumbnails. It follows whatever bin the bin panel shows, shares
// that bin's selection, and turns keys into the bin context menu's requests, so the owning bin browser acts.
class BinFilmstripView : public BrowserThumbnailView
{
    Q_OBJECT
public:
    explicit BinFilmstripView(QWidget* parent = nullptr);

    void setFilterFlags(int const& flags);
    int getFilterFlags() const;
    int getNumSelectedClips() const;
    // Emits the menu's signal of this signature (as SIGNAL() writes it), as if its entry had been chosen.
    void emitContextMenuSignal(char const* signal);
    void emitContextMenuSignalInt(char const* signal, int value);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void openClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void openSequenceRequested(QModelIndex const& index,
                               boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);
    void openBinRequested(QModelIndex const& index);
    void privateSignal();
    void privateSignalInt(int value);

public slots:
    void setActiveModel(BinTreeModel* model, BinTreeSortModel* sortModel, QModelIndex const& root,
                        QItemSelectionModel* selection, BinContextMenu* menu);
    void setModelRoot(QModelIndex const& binIndex);
    void zoom(int zoom);
    void onDoubleClicked(QModelIndex const& index);
    void onAboutToPerformBigChange() { setUpdatesEnabled(false); }
    void onBigChangePerformed() { setUpdatesEnabled(true); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BinTreeModel* m_model = nullptr;
    BinTreeSortModel* m_sortModel = nullptr;
    BinContextMenu* m_menu = nullptr;
    bool m_menuOpen = false;
    BinThumbnailScrub m_scrub;
};

// The zoom slider beside the filmstrip: 30 to 100, starting the view at 100.
class BinFilmstripToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit BinFilmstripToolbar(QWidget* view, QWidget* parent = nullptr);
    TovaSlider* slider() const { return m_slider; }

signals:
    void zoomRequested(int zoom);

public slots:
    void onSliderMoved(int value) { emit zoomRequested(value); }
    void setSliderValue(int value);

private:
    TovaSlider* m_slider;
};
