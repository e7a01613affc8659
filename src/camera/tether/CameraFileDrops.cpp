/*
 * Decides by the type of the drag's source object alone whether a camera view takes a drag; the
 * dragged data is not looked at.
 */
#include "camera/tether/CameraFileDrops.h"

#include "camera/tether/CameraFilesPathSource.h"

#include <QDropEvent>

namespace CameraFileDrops {

const CameraFilesPathSource* localSource(const QObject* dragSource)
{
    return dynamic_cast<const CameraFilesPathSource*>(dragSource);
}

bool acceptLocalDrag(QDropEvent* event)
{
    if (localSource(event->source())) {
        event->acceptProposedAction();
        return true;
    }
    event->ignore();
    return false;
}

} // namespace CameraFileDrops
