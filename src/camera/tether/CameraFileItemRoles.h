#pragma once
// The data every camera file item carries, in the panel's model, the folder tree and both file views.
#include <Qt>

enum CameraFileItemRole
{
    CameraFileFlagsRole = Qt::UserRole + 1, // bit 0 directory, bit 1 readable, bit 2 writable
    CameraFilePathRole = Qt::UserRole + 2,  // the full camera path
    CameraFileNameRole = Qt::UserRole + 3,  // the name taken from the path
};
