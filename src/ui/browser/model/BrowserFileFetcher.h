#pragma once

#include <QStringList>

// The loadable files under a path dropped on a bin or the timeline, scanned to the stored depth behind a
// "Finding Clips" dialog that appears after 100 ms and can cancel the scan.
class BrowserFileFetcher
{
public:
    // GUI thread. Empty when the user cancelled.
    static QStringList fetch(QString const& path);
};
