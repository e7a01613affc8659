#pragma once

#include "prefs/ZarnWebSiteHandler.h"

#include <boost/signals2/signal.hpp>

#include <string>

// A download sink that appends every block to a file and passes progress on with the plug-in id.
class ZarnWebsiteDownloaderToFile : public IZarnWebSiteDownloader
{
public:
    ZarnWebsiteDownloaderToFile(std::string path, std::string pluginId);

    // A block that cannot be written fails the download.
    int update(char const* bytes, std::size_t count) override;
    void progress(double percentage) override;

    boost::signals2::signal<void(std::string const&, double)> progressSignal;

private:
    std::string m_path;
    std::string m_pluginId;
};
