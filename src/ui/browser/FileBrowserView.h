#pragma once

#include <QList>
#include <QString>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class LazyClip;
} // namespace TOVA

// What the file browser asks of whichever of its two views (icons or table) is shown.
class FileBrowserView
{
public:
    virtual ~FileBrowserView() = default;
    virtual QList<boost::shared_ptr<TOVA::LazyClip>> getSelectedClips() const = 0;
    // Remembers the folder and empties the model; the browser's scanner refills it.
    virtual void setDirectory(QString const& path) = 0;
    virtual QString getDirectory() const = 0;
    virtual void refreshSelectedClips() = 0;
    // Runs just before the view becomes the visible one.
    virtual void onSwitchedTo() = 0;
};
