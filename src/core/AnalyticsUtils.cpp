/*
 * Composes the strings for analytics requests: a user agent from the system and libcurl versions,
 * a random client id, and a collection address. collectionHost reads the host setting and
 * collectionUrl turns a host into an address; neither calls the other.
 */
#include "core/AnalyticsUtils.h"

#include "core/FileSystemQuery.h"
#include "core/TovaSettings.h"

#include <QStringList>
#include <QUuid>
#include <curl/curl.h>

namespace AnalyticsUtils {

std::string getUserAgent(std::string const& product)
{
    // A part that is missing or not a number counts as 0, and a patch of 0 is left out: "22.04"
    // gives "22_4" and "5.15.3" gives "5_15_3".
    QStringList parts = FileSystemQuery::getOperatingSystemVersion().split('.');
    int const major = parts.value(0).toInt();
    int const minor = parts.value(1).toInt();
    int const patch = parts.value(2).toInt();
    std::string version = std::to_string(major) + "_" + std::to_string(minor);
    if (patch > 0) {
        // Appended in two steps: GCC 12 warns wrongly about "literal" + std::string temporaries.
        version += '_';
        version += std::to_string(patch);
    }
    curl_version_info_data const* curl = curl_version_info(CURLVERSION_NOW);
    return product + "/60.0.24 (X11; Linux x86_64 " + version + ") libcurl/" +
           (curl && curl->version ? curl->version : "unknown");
}

std::string newClientId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

std::string collectionUrl(std::string const& host)
{
    if (host.empty())
        return {};
    if (host.find("://") != std::string::npos)
        return host;
    return "https://" + host + "/collect";
}

std::string collectionHost()
{
    TovaSettings settings;
    settings.beginGroup("analytics");
    // Trimmed, so a setting of blanks only counts as no host.
    std::string const host = settings.value("analytics_host").toString().trimmed().toStdString();
    settings.endGroup();
    return host;
}

} // namespace AnalyticsUtils
