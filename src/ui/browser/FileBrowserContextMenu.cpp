/*
 * Builds the browser's context menu from a fixed set of actions that are created once and reused
 * for every menu. The constructor ties most actions straight to request signals, so this class
 * carries out no file operation itself. populateMenu chooses the entries by the kind of clip under
 * the cursor, addTail adds the part shared by all kinds, and exec wraps both in a popup. Because
 * the actions are shared, their enabled state carries over from one menu to the next and is set
 * again on each fill.
 */
#include "ui/browser/FileBrowserContextMenu.h"

#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "decode/sdk/Clip.h"
#include "ui/browser/FileBrowserContextMenuProvider.h"
#include "ui/widgets/TovaMenu.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>

FileBrowserContextMenu::FileBrowserContextMenu(FileBrowserContextMenuProvider* provider, QWidget* parent)
    : QObject(parent), m_provider(provider)
{
    // The actions are children of this object, not of a menu, so clearing or destroying a menu
    // detaches them without deleting them.
    auto make = [this](char const* text, QKeySequence const& shortcut = QKeySequence()) {
        auto* const action = new QAction(QString::fromLatin1(text), this);
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            // Limits the key to the focused widget that holds the action. Return is given to both
            // Open in Viewer and Open Project, which populateMenu never puts in the same menu.
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        return action;
    };
    m_metadata = make("Metadata...");
    m_showInFolder = make("Show in Folder");
    m_showVmkInFolder = make("Show VMK in Folder");
    m_openInViewer = make("Open in Viewer", QKeySequence(Qt::Key_Return));
    m_addToTimeline = make("Add to Timeline");
    m_addToCurrentBin = make("Add to Current Bin");
    m_delete = make("Delete", QKeySequence(Qt::Key_Delete));
    m_refresh = make("Refresh");
    m_selectAll = make("Select All", QKeySequence::SelectAll);
    m_selectNone = make("Select None");
    m_openProject = make("Open Project", QKeySequence(Qt::Key_Return));
    m_expandStills = make("Expand Stills");
    m_collapseStills = make("Collapse Stills");
    m_changeOlpf = make("Generate K7Q with OLPF Override...");

    connect(m_metadata, &QAction::triggered, this, &FileBrowserContextMenu::metadataWindowRequested);
    connect(m_showInFolder, &QAction::triggered, this, &FileBrowserContextMenu::showInFolderRequested);
    connect(m_showVmkInFolder, &QAction::triggered, this, &FileBrowserContextMenu::showVmkInFolderRequested);
    connect(m_openInViewer, &QAction::triggered, this, &FileBrowserContextMenu::openInPlayerRequested);
    connect(m_addToTimeline, &QAction::triggered, this, &FileBrowserContextMenu::openInTimelineRequested);
    connect(m_addToCurrentBin, &QAction::triggered, this, &FileBrowserContextMenu::openInCurrentBinRequested);
    connect(m_delete, &QAction::triggered, this, &FileBrowserContextMenu::deleteRequested);
    connect(m_refresh, &QAction::triggered, this, &FileBrowserContextMenu::refreshRequested);
    connect(m_selectAll, &QAction::triggered, this, &FileBrowserContextMenu::selectAllRequested);
    connect(m_selectNone, &QAction::triggered, this, &FileBrowserContextMenu::selectNoneRequested);
    connect(m_openProject, &QAction::triggered, this, &FileBrowserContextMenu::openProjectRequested);
    // Expand and collapse go to slots of this object, whereas the other actions are forwarded
    // directly to signals.
    connect(m_expandStills, &QAction::triggered, this, &FileBrowserContextMenu::expandCameraStillSlot);
    connect(m_collapseStills, &QAction::triggered, this, &FileBrowserContextMenu::collapseCameraStillSlot);
    connect(m_changeOlpf, &QAction::triggered, this, &FileBrowserContextMenu::changeOlpfRequested);
}

void FileBrowserContextMenu::exec(bool hasSelection, LazyClipPtr const& clip)
{
    // The menu lives on the stack and exec blocks until it closes, so it is gone on return while
    // the actions remain for the next one.
    TovaMenu menu;
    populateMenu(&menu, hasSelection, clip);
    menu.exec(QCursor::pos());
}

void FileBrowserContextMenu::addTail(QMenu* menu)
{
    menu->addAction(m_selectAll);
    menu->addAction(m_selectNone);
    menu->addSeparator();
    auto* const sortBy = new TovaMenu(QStringLiteral("Sort By"), menu);
    // Without a provider the Sort By entry still appears, but empty, and the scan depth entry is
    // left out.
    if (m_provider)
        m_provider->populateSortByMenu(sortBy);
    menu->addMenu(sortBy);
    if (QMenu* const depth = m_provider ? m_provider->getScanDepthMenu() : nullptr)
        menu->addMenu(depth);
}

// False for a null clip, for one that has no K7Q form and for one without an open handle. Holding
// raw as a shared pointer keeps the K7Q clip alive while its handle is queried.
bool FileBrowserContextMenu::hasOlpfTargets(LazyClipPtr const& clip)
{
    boost::shared_ptr<TOVA::K7QClip> const raw = clip ? clip->toK7qClip() : nullptr;
    K7QSDK::Clip const* const handle = raw ? raw->getClip() : nullptr;
    return handle && handle->QCGOO1() > 0;
}

void FileBrowserContextMenu::populateMenu(QMenu* menu, bool hasSelection, LazyClipPtr const& clip)
{
    // Holds a reference to the clip beyond the life of the menu, until the next fill replaces it.
    // A null clip clears the earlier one.
    m_rightClickedClip = clip;
    menu->clear();
    // The project test comes first, so it wins if a clip also reports itself as a folder. A null
    // clip matches neither test and gets the general menu in the last branch.
    if (clip && clip->isProjectClip()) {
        menu->addAction(m_openProject);
        menu->addAction(m_showInFolder);
        menu->addSeparator();
        menu->addAction(m_delete);
        menu->addSeparator();
        addTail(menu);
    } else if (clip && clip->isFolderClip()) {
        addTail(menu);
    } else {
        menu->addAction(m_openInViewer);
        menu->addAction(m_addToTimeline);
        menu->addAction(m_addToCurrentBin);
        // The two folder entries need a real clip, so they are missing for a null clip and for
        // both still kinds tested here.
        if (clip && !clip->isStillClip_Virtual() && !clip->isStillClip_Vmk()) {
            menu->addAction(m_showInFolder);
            menu->addAction(m_showVmkInFolder);
        }
        menu->addSeparator();
        menu->addAction(m_refresh);
        menu->addSeparator();
        menu->addAction(m_delete);
        menu->addSeparator();
        addTail(menu);
        menu->addSeparator();
        // Set on every fill, since the shared action would otherwise keep the state of the clip
        // clicked before.
        m_changeOlpf->setEnabled(hasOlpfTargets(clip));
        menu->addAction(m_changeOlpf);
        menu->addSeparator();
        menu->addAction(m_metadata);
    }
    // Runs after all branches and also covers actions that this menu does not show. With
    // hasSelection false, a project's menu greys out Show in Folder and Delete but leaves Open
    // Project alone. The OLPF action is not listed because its state depends on the clip, and
    // listing it would overwrite the value set above.
    for (QAction* action :
         {m_openInViewer, m_addToCurrentBin, m_addToTimeline, m_showInFolder, m_delete, m_metadata, m_refresh})
        action->setEnabled(hasSelection);
}

// Emits without looking at the selection, so the receiver has to handle an empty one itself.
void FileBrowserContextMenu::triggerDelete()
{
    // Not through the action: a menu shown without a selection leaves it disabled, and the key would be lost.
    emit deleteRequested();
}
