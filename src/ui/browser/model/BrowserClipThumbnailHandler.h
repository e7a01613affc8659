#pragma once

#include <QString>

// The browser's thumbnail cache, as far as the project layer tells it where the project lives.
class BrowserClipThumbnailHandler
{
public:
    // The project under whose path project thumbnails are cached. GUI thread.
    static void setProjectPath(QString const& path);
    static QString getProjectPath();
};
