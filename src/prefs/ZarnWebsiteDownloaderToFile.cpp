#include "prefs/ZarnWebsiteDownloaderToFile.h"

#include "core/Logger.h"

#include <cstdio>

ZarnWebsiteDownloaderToFile::ZarnWebsiteDownloaderToFile(std::string path, std::string pluginId,
                                                         std::uint64_t maxSize)
    : m_path(std::move(path)), m_pluginId(std::move(pluginId)), m_maxSize(maxSize)
{
}

int ZarnWebsiteDownloaderToFile::update(char const* bytes, std::size_t count)
{
    if (m_written + count > m_maxSize) {
        Logger::Instance().log(4, "Download into %s stopped: it is larger than %llu bytes", m_path.c_str(),
                               static_cast<unsigned long long>(m_maxSize));
        return -1;
    }
    FILE* file = std::fopen(m_path.c_str(), "ab+");
    if (!file)
        return -1;
    bool const written = std::fwrite(bytes, 1, count, file) == count && std::fflush(file) == 0;
    bool const closed = std::fclose(file) == 0;
    if (!written || !closed)
        return -1;
    m_written += count;
    return int(count);
}

void ZarnWebsiteDownloaderToFile::progress(double percentage)
{
    progressSignal(m_pluginId, percentage);
}
