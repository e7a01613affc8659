#pragma once
// The drop rule the camera folder tree and both camera file views share: drags from a local path source
// are taken wherever they land, anything else (the camera widgets themselves too) is refused.
class CameraFilesPathSource;
class QDropEvent;
class QObject;

namespace CameraFileDrops {

// The local path source that a drag started from, or null when it started anywhere else.
const CameraFilesPathSource* localSource(const QObject* dragSource);
// Accepts a drag enter, move or drop from a local path source and returns the source; ignores any other
// and returns null.
const CameraFilesPathSource* takeDrop(QDropEvent* event);

} // namespace CameraFileDrops
