#pragma once

#include "prefs/ZarnWebSiteHandler.h"

#include <boost/signals2/signal.hpp>

#include <string>

#include <cstdint>

// A download sink that appends every block to a file and passes progress on with the plug-in id. A download
// larger than the limit stops, so that a bad server cannot fill the disk.
class ZarnWebsiteDownloaderToFile : public IZarnWebSiteDownloader
{
public:
    static constexpr std::uint64_t DefaultMaxSize = std::uint64_t(2) << 30;

    ZarnWebsiteDownloaderToFile(std::string path, std::string pluginId, std::uint64_t maxSize = DefaultMaxSize);

    // A block that cannot be written, or that takes the file past the limit, fails the download.
    int update(char const* bytes, std::size_t count) override;
    void progress(double percentage) override;

    boost::signals2::signal<void(std::string const&, double)> progressSignal;

private:
    std::string m_path;
    std::string m_pluginId;
    std::uint64_t m_maxSize;
    std::uint64_t m_written = 0;
};
