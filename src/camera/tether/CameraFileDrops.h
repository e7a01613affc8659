#pragma once
// The drop rule the camera folder tree and both camera file views share: drags from a local path source
// are taken wherever they land, anything else (the camera widgets themselves too) is refused.
class CameraFilesPathSource;
class QDropEvent;

namespace CameraFileDrops {

// The local source of a drag or drop, or null when it comes from anywhere else.
const CameraFilesPathSource* localSource(const QDropEvent* event);
// Accepts or ignores a drag enter or move; true when accepted.
bool acceptLocalDrag(QDropEvent* event);

} // namespace CameraFileDrops
