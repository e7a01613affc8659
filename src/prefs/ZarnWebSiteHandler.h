#pragma once

#include <map>
#include <string>

// A download sink of the web-service client.
class IZarnWebSiteDownloader
{
public:
    virtual ~IZarnWebSiteDownloader() = default;
    // Takes the next block of the body; a result other than count stops the download as failed.
    virtual int update(char const* bytes, std::size_t count) = 0;
    // The download's progress, 0 to 100; only reported once the total size is known.
    virtual void progress(double percentage) = 0;
};

// A software entry of the web service.
struct plugin_info
{
    unsigned int major_version = 0;
    unsigned int minor_version = 0;
    std::string guid;
    std::string name;
    std::string description;
    std::string release_notes;
    // The package of the current version; empty when the service names none.
    std::string download_url;
};

// The client of the maker's web-service API: JSON replies and file downloads through libcurl. One request
// at a time per object.
class ZarnWebSiteHandler
{
public:
    // Once at start-up, before any transfer; true when libcurl accepted it.
    static bool initialize();
    // Once at shut-down, after the analytics clean-up.
    static void deinitialize();
    static bool isInitialized();

    // The system's bundle of trusted certificate authorities, which every client is given here. An empty
    // bundle path leaves libcurl's own default.
    static std::string systemCertificateBundle();

    // An empty base address takes the "/api/" endpoint on the host of the "web_service_host" setting.
    ZarnWebSiteHandler(std::string certificateBundle, std::string baseAddress);
    ~ZarnWebSiteHandler();
    ZarnWebSiteHandler(ZarnWebSiteHandler const&) = delete;
    ZarnWebSiteHandler& operator=(ZarnWebSiteHandler const&) = delete;

    int get_plugin_info(std::string const& softwareId, plugin_info& info);
    int get_file(std::string const& address, IZarnWebSiteDownloader* sink);
    int get_last_error(std::string& error) const;

    // A connection that does not open within connectSeconds, or a transfer that moves no byte for
    // stallSeconds, fails with -3.
    void setTimeouts(long connectSeconds, long stallSeconds);
    std::string const& baseAddress() const { return m_baseAddress; }

    // The request functions, open to the catalogue and to tests.
    using Parameters = std::map<std::string, std::string>;
    int get(std::string const& address, Parameters const& parameters, std::string* body, std::string& error);
    int post(std::string const& address, Parameters const& parameters, std::string* body, std::string& error);
    static int check_api_error(std::string const* body, std::string& error);

    // One request's handle and sinks, seen by the libcurl callbacks.
    struct Transfer;

private:
    int request(std::string const& address, Parameters const& parameters, std::string* body, std::string& error,
                bool post);
    int perform(Transfer& transfer, std::string& error);

    std::string m_certificateBundle;
    std::string m_baseAddress;
    std::string m_lastError;
    int m_lastResult = 0;
    long m_connectTimeout = 15;
    long m_stallTimeout = 30;
};
