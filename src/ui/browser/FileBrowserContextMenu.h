#pragma once

#include <QObject>

#include <boost/shared_ptr.hpp>

class FileBrowserContextMenuProvider;
class QAction;
class QMenu;

namespace TOVA {
class LazyClip;
} // namespace TOVA

// The menu the browser's views show for the item under the pointer. It owns the actions, lays them out by
// the kind of item, enables them by the selection and reports each choice as a signal; the browser acts.
class FileBrowserContextMenu : public QObject
{
    Q_OBJECT
public:
    using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

    FileBrowserContextMenu(FileBrowserContextMenuProvider* provider, QWidget* parent);

    // Runs a menu of its own, modally at the pointer.
    void exec(bool hasSelection, LazyClipPtr const& clip);
    void populateMenu(QMenu* menu, bool hasSelection, LazyClipPtr const& clip);
    void triggerDelete();
    LazyClipPtr getRightClickedClip() const { return m_rightClickedClip; }

signals:
    void metadataWindowRequested();
    void showInFolderRequested();
    void openInPlayerRequested();
    void openInTimelineRequested();
    void openInCurrentBinRequested();
    void deleteRequested();
    void refreshRequested();
    void selectAllRequested();
    void selectNoneRequested();
    void showVmkInFolderRequested();
    void openProjectRequested();
    void expandCameraStillRequested(boost::shared_ptr<TOVA::LazyClip> const& clip);
    void collapseCameraStillRequested(boost::shared_ptr<TOVA::LazyClip> const& clip);
    void changeOlpfRequested();

private slots:
    void expandCameraStillSlot() { emit expandCameraStillRequested(m_rightClickedClip); }
    void collapseCameraStillSlot() { emit collapseCameraStillRequested(m_rightClickedClip); }

private:
    void addTail(QMenu* menu);
    static bool hasOlpfTargets(LazyClipPtr const& clip);

    FileBrowserContextMenuProvider* m_provider;
    LazyClipPtr m_rightClickedClip;
    QAction* m_metadata;
    QAction* m_showInFolder;
    QAction* m_showVmkInFolder;
    QAction* m_openInViewer;
    QAction* m_addToTimeline;
    QAction* m_addToCurrentBin;
    QAction* m_delete;
    QAction* m_refresh;
    QAction* m_selectAll;
    QAction* m_selectNone;
    QAction* m_openProject;
    QAction* m_expandStills;
    QAction* m_collapseStills;
    QAction* m_changeOlpf;
};
