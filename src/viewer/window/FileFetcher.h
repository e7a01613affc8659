#pragma once
// Lists the files below a folder, for drops of folders onto the viewer.

#include <QStringList>

#include <boost/function.hpp>

class FileFetcher
{
public:
    // Every file below `folder`, sorted per folder; `mode` 1 walks subfolders. `cancel` answering true
    // stops the walk with what was found so far.
    static QStringList fetch(QString const& folder, int mode, boost::function<bool()> cancel = {});
};
