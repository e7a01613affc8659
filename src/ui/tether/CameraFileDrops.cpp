#include "ui/tether/CameraFileDrops.h"

#include "ui/tether/CameraFilesPathSource.h"

#include <QDropEvent>

namespace CameraFileDrops {

const CameraFilesPathSource* localSource(const QObject* dragSource)
{
    return dynamic_cast<const CameraFilesPathSource*>(dragSource);
}

const CameraFilesPathSource* takeDrop(QDropEvent* event)
{
    const CameraFilesPathSource* source = localSource(event->source());
    if (source)
        event->acceptProposedAction();
    else
        event->ignore();
    return source;
}

} // namespace CameraFileDrops
