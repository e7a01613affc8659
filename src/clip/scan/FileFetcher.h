#pragma once

#include <QStringList>

#include <boost/function.hpp>

// The synchronous front of the folder scanner, for callers that need the whole list at once (folders
// dropped on bins, the timeline or the viewer).
class FileFetcher
{
public:
    // The loadable files below `path`, `depth` levels down, found on the scanner thread while the calling
    // thread keeps processing its events (so a progress dialog paints and answers Cancel). Empty when
    // `cancel` answered true. A path of a file answers that file when it is loadable.
    static QStringList fetch(QString const& path, int depth, boost::function<bool()> cancel = {});
};
