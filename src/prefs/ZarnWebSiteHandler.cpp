#include "prefs/ZarnWebSiteHandler.h"

#include <curl/curl.h>

#include <atomic>

namespace {
std::atomic<bool> initialized{false};
}

bool ZarnWebSiteHandler::initialize()
{
    bool const ok = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
    initialized = ok;
    return ok;
}

void ZarnWebSiteHandler::deinitialize()
{
    if (initialized.exchange(false))
        curl_global_cleanup();
}

bool ZarnWebSiteHandler::isInitialized()
{
    return initialized;
}
