#include "prefs/ZarnWebsiteDownloaderToFile.h"

#include <cstdio>

ZarnWebsiteDownloaderToFile::ZarnWebsiteDownloaderToFile(std::string path, std::string pluginId)
    : m_path(std::move(path)), m_pluginId(std::move(pluginId))
{
}

int ZarnWebsiteDownloaderToFile::update(char const* bytes, std::size_t count)
{
    FILE* file = std::fopen(m_path.c_str(), "ab+");
    if (!file)
        return -1;
    bool const written = std::fwrite(bytes, 1, count, file) == count && std::fflush(file) == 0;
    bool const closed = std::fclose(file) == 0;
    return written && closed ? int(count) : -1;
}

void ZarnWebsiteDownloaderToFile::progress(double percentage)
{
    progressSignal(m_pluginId, percentage);
}
