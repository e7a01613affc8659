#pragma once

#include <QObject>

#include <boost/shared_ptr.hpp>

namespace TOVA {
class Clip;
} // namespace TOVA

// What panels below the main window need of it: the clip its viewer shows. The main window implements
// it; a panel finds it by walking up its object tree.
class ViewerClipSource
{
public:
    virtual ~ViewerClipSource() = default;
    // Null while there is no viewer or it shows nothing.
    virtual boost::shared_ptr<TOVA::Clip> getViewerCurrentClip() const = 0;
    // Shows the viewer's current frame again, as after a change of the clip's frame rate.
    virtual void reshowViewerFrame() {}
    // Stops the viewer's precache, as before an edit of a clip's frames.
    virtual void disableVideoCaching() {}
    // Drops what the viewer cached of the clip and shows it again.
    virtual void handleClearCacheRequested(boost::shared_ptr<TOVA::Clip> clip) { (void)clip; }

    // The first object from start upwards that is a source, or null.
    static ViewerClipSource* find(QObject const* start)
    {
        for (QObject const* object = start; object; object = object->parent()) {
            if (auto const* source = dynamic_cast<ViewerClipSource const*>(object))
                return const_cast<ViewerClipSource*>(source);
        }
        return nullptr;
    }
};
