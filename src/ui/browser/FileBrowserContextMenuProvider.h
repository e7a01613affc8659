#pragma once

class QMenu;

// The browser's side of its context menu: the sort entries and the two menus the context menu embeds.
class FileBrowserContextMenuProvider
{
public:
    virtual ~FileBrowserContextMenuProvider() = default;
    // Fills the given, empty menu.
    virtual void populateSortByMenu(QMenu* menu) = 0;
    virtual QMenu* getShowMenu() = 0;
    virtual QMenu* getScanDepthMenu() = 0;
};
