#pragma once
// What the camera files panel needs of a local view that files are dragged from onto it: which kind of
// view it is and the paths of its selected rows. The media browser's folder tree and file views implement
// it, so the camera widgets recognise their drags without linking the browser.
#include <QStringList>

class CameraFilesPathSource
{
public:
    enum Kind
    {
        DirectoryTree, // file-system paths of the selected folders and files
        FileView,      // clip entry paths; folders and plain files carry ".folder" or ".file"
    };

    virtual ~CameraFilesPathSource() = default;
    virtual Kind pathSourceKind() const = 0;
    // The selected rows (column 0) in selection order.
    virtual QStringList selectedSourcePaths() const = 0;
};
