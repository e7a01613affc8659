#include "ui/browser/model/BrowserClipThumbnailHandler.h"

namespace {

QString& projectPath()
{
    static QString path;
    return path;
}

} // namespace

void BrowserClipThumbnailHandler::setProjectPath(QString const& path)
{
    projectPath() = path;
}

QString BrowserClipThumbnailHandler::getProjectPath()
{
    return projectPath();
}
