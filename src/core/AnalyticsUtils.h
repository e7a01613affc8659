#pragma once

#include <string>

namespace AnalyticsUtils {

// "<product>/60.0.24 (X11; Linux x86_64 <major>_<minor>[_<patch>]) libcurl/<version>".
std::string getUserAgent(std::string const& product);
// A new random version-4 UUID in lower-case 8-4-4-4-12 form.
std::string newClientId();
// The collection URL built from a host setting: "" for no host (nothing is sent), the value itself when
// it names a scheme, else "https://<host>/collect".
std::string collectionUrl(std::string const& host);
// The host from the preferences (group "analytics", key "analytics_host"); no default.
std::string collectionHost();

} // namespace AnalyticsUtils
