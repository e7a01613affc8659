#pragma once

// The web-service client's process-wide set-up of the HTTP library.
class ZarnWebSiteHandler
{
public:
    // Once at start-up, before any transfer; true when libcurl accepted it.
    static bool initialize();
    // Once at shut-down, after the analytics clean-up.
    static void deinitialize();
    static bool isInitialized();
};
