#pragma once
// A user's gestures on the slugs of the window's timeline view: finding a slug's item, a click on it and an
// entry of the menu a right click on it shows.
#include "timeline/Slug.h"
#include "ui/timeline/SlugItem.h"
#include "ui/timeline/TimelineView.h"
#include "ui/timeline/TrackItem.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace mainwindowtest {

inline SlugItem* slugItemOf(TimelineView const& view, TIMELINE::SlugPtr const& slug)
{
    for (TrackItem* track : view.getTrackItems())
        for (SlugItem* item : track->slugItems())
            if (item->getSlug() == slug)
                return item;
    return nullptr;
}

// The middle of the item, scrolled into sight, in the view's coordinates.
inline QPoint slugCentre(TimelineView& view, SlugItem* item)
{
    view.ensureVisible(item->sceneBoundingRect(), 0, 0);
    return view.mapFromScene(item->sceneBoundingRect().center());
}

inline void clickSlug(TimelineView& view, TIMELINE::SlugPtr const& slug, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, slugCentre(view, slugItemOf(view, slug)));
}

// An entry of the menu a right click on `slug` shows, which must be enabled.
inline void chooseFromSlugMenu(TimelineView& view, TIMELINE::SlugPtr const& slug, QString const& text)
{
    std::unique_ptr<QMenu> const menu =
        view.makeContextMenu(slugItemOf(view, slug)->sceneBoundingRect().center());
    for (QAction* action : menu->actions())
        if (action->text() == text) {
            ASSERT_TRUE(action->isEnabled()) << text.toStdString();
            action->trigger();
            return;
        }
    FAIL() << "the menu has no " << text.toStdString();
}

} // namespace mainwindowtest
