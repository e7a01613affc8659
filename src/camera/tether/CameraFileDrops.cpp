#include "camera/tether/CameraFileDrops.h"

#include "camera/tether/CameraFilesPathSource.h"

#include <QDropEvent>

namespace CameraFileDrops {

const CameraFilesPathSource* localSource(const QDropEvent* event)
{
    return dynamic_cast<const CameraFilesPathSource*>(event->source());
}

bool acceptLocalDrag(QDropEvent* event)
{
    if (localSource(event)) {
        event->acceptProposedAction();
        return true;
    }
    event->ignore();
    return false;
}

} // namespace CameraFileDrops
