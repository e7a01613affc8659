#include "prefs/ZarnWebSiteHandler.h"

#include "prefs/ServerAddress.h"
#include "prefs/keys/ZarnPreferenceKeys.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <sstream>

namespace {

std::atomic<bool> initialized{false};

std::string defaultEndpoint()
{
    QString const server = configuredServerAddress(ZarnPreferences::webServiceHost_key);
    return server.isEmpty() ? std::string() : (server + QLatin1String("/api/")).toStdString();
}

std::string statusText(long status)
{
    switch (status) {
    case 200: return "Request succeeded.";
    case 401: return "Unauthorized access or authentication failure. Invalid username/password or token.";
    case 402: return "Request failed. Check API.";
    case 404: return "Not found. The requested item does not exist.";
    case 500: return "Internal server error.";
    case 503: return "Service unavailable. Please retry the request.";
    case 504: return "Gateway timeout. The request is taking a long time.";
    default: return {};
    }
}

// Only the scheme the address names, and only http or https: an https address never falls back to http,
// and no other protocol (file, ftp, ...) is ever spoken.
char const* allowedProtocols(std::string const& address)
{
    return address.rfind("http://", 0) == 0 ? "http" : "https";
}

std::string escape(CURL* curl, std::string const& value)
{
    char* escaped = curl_easy_escape(curl, value.c_str(), int(value.size()));
    std::string result = escaped ? escaped : "";
    curl_free(escaped);
    return result;
}

std::string joinParameters(CURL* curl, ZarnWebSiteHandler::Parameters const& parameters)
{
    std::string joined;
    for (auto const& [name, value] : parameters) {
        if (!joined.empty())
            joined += '&';
        joined += name + '=' + escape(curl, value);
    }
    return joined;
}

} // namespace

struct ZarnWebSiteHandler::Transfer
{
    CURL* curl = nullptr;
    std::string address;
    std::string* body = nullptr;
    IZarnWebSiteDownloader* sink = nullptr;
    bool post = false;
    bool sinkFailed = false;
    std::string sinkErrorBody;

    ~Transfer()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

namespace {

size_t write_data(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

size_t download_func(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<ZarnWebSiteHandler::Transfer*>(user);
    size_t const bytes = size * count;
    long status = 0;
    curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
    // An error page is no part of the file.
    if (status != 200) {
        transfer->sinkErrorBody.append(data, bytes);
        return bytes;
    }
    if (transfer->sink->update(data, bytes) != int(bytes)) {
        transfer->sinkFailed = true;
        return 0;
    }
    return bytes;
}

int progress_func(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<ZarnWebSiteHandler::Transfer*>(user);
    if (total > 0)
        transfer->sink->progress(double(received) * 100.0 / double(total));
    return 0;
}

} // namespace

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

std::string ZarnWebSiteHandler::systemCertificateBundle()
{
    return "/etc/ssl/certs/ca-certificates.crt";
}

ZarnWebSiteHandler::ZarnWebSiteHandler(std::string certificateBundle, std::string baseAddress)
    : m_certificateBundle(std::move(certificateBundle)),
      m_baseAddress(baseAddress.empty() ? defaultEndpoint() : std::move(baseAddress))
{
}

ZarnWebSiteHandler::~ZarnWebSiteHandler() = default;

void ZarnWebSiteHandler::setTimeouts(long connectSeconds, long stallSeconds)
{
    m_connectTimeout = connectSeconds;
    m_stallTimeout = stallSeconds;
}

int ZarnWebSiteHandler::perform(Transfer& transfer, std::string& error)
{
    CURL* curl = transfer.curl;
    char const* protocols = allowedProtocols(transfer.address);
    curl_easy_setopt(curl, CURLOPT_URL, transfer.address.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    if (!m_certificateBundle.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_certificateBundle.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_connectTimeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_stallTimeout);
    if (transfer.sink) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, download_func);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress_func);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    } else if (transfer.body) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_data);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer.body);
    } else {
        // No body wanted: it is read and dropped rather than printed.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_data);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer.sinkErrorBody);
    }

    CURLcode const code = curl_easy_perform(curl);
    long status = 0;
    if (code == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK || status <= 0) {
        std::fprintf(stderr, "curl_easy_perform() failed: %s\n",
                     code != CURLE_OK ? curl_easy_strerror(code) : "no HTTP status");
        if (transfer.post && code == CURLE_COULDNT_RESOLVE_HOST)
            return -10;
        return -3;
    }
    if (status == 200) {
        error.clear();
        return 0;
    }
    if (status == 402) {
        if (transfer.sink) {
            error = statusText(402);
            return 402;
        }
        return check_api_error(transfer.body, error);
    }
    std::string const text = statusText(status);
    if (!text.empty())
        error = text;
    return int(status);
}

int ZarnWebSiteHandler::get(std::string const& address, Parameters const& parameters, std::string* body,
                            std::string& error)
{
    return request(address, parameters, body, error, false);
}

int ZarnWebSiteHandler::post(std::string const& address, Parameters const& parameters, std::string* body,
                             std::string& error)
{
    return request(address, parameters, body, error, true);
}

int ZarnWebSiteHandler::request(std::string const& address, Parameters const& parameters, std::string* body,
                                std::string& error, bool post)
{
    Transfer transfer;
    transfer.curl = curl_easy_init();
    if (!transfer.curl)
        return -1;
    transfer.body = body;
    transfer.post = post;
    transfer.address = address;
    std::string const joined = joinParameters(transfer.curl, parameters);
    if (!post && !parameters.empty())
        transfer.address += '?' + joined;
    if (post)
        curl_easy_setopt(transfer.curl, CURLOPT_POSTFIELDS, joined.c_str());
    return perform(transfer, error);
}

int ZarnWebSiteHandler::check_api_error(std::string const* body, std::string& error)
{
    if (!body)
        return 0;
    try {
        boost::property_tree::ptree tree;
        std::istringstream in(*body);
        boost::property_tree::read_json(in, tree);
        if (tree.get<std::string>("success", "") == "false") {
            error = tree.get<std::string>("error", "");
            return tree.get<int>("error_code");
        }
    } catch (std::exception const& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 0;
}

int ZarnWebSiteHandler::get_plugin_info(std::string const& softwareId, plugin_info& info)
{
    if (softwareId.empty())
        return -1;
    std::string body;
    std::string address = m_baseAddress + "software/";
    if (CURL* curl = curl_easy_init()) {
        address += escape(curl, softwareId);
        curl_easy_cleanup(curl);
    } else {
        m_lastResult = -1;
        return m_lastResult;
    }
    m_lastResult = get(address, {}, &body, m_lastError);
    if (m_lastResult != 0)
        return m_lastResult;
    try {
        boost::property_tree::ptree tree;
        std::istringstream in(body);
        boost::property_tree::read_json(in, tree);
        info.guid = tree.get<std::string>("software.guid");
        info.name = tree.get<std::string>("software.name");
        info.description = tree.get<std::string>("software.description");
        info.release_notes = tree.get<std::string>("software.release_notes", "");
        if (info.release_notes == "null")
            info.release_notes.clear();
        info.download_url = tree.get<std::string>("software.download_url", "");
        std::string const version = tree.get<std::string>("software.current_version", "0.9");
        std::size_t const dot = version.find('.');
        if (dot != std::string::npos) {
            auto toNumber = [](std::string const& text) {
                std::size_t used = 0;
                long const value = std::stol(text, &used, 10);
                if (used != text.size() || value < 0 || value > long(0xffffffffu))
                    throw std::invalid_argument("version part is not a number: " + text);
                return static_cast<unsigned int>(value);
            };
            unsigned int const major = toNumber(version.substr(0, dot));
            unsigned int const minor = toNumber(version.substr(dot + 1));
            info.major_version = major;
            info.minor_version = minor;
        }
    } catch (std::exception const& e) {
        m_lastError = e.what();
        m_lastResult = -4;
    }
    return m_lastResult;
}

int ZarnWebSiteHandler::get_file(std::string const& address, IZarnWebSiteDownloader* sink)
{
    Transfer transfer;
    transfer.curl = curl_easy_init();
    if (!transfer.curl) {
        m_lastResult = -1;
        return m_lastResult;
    }
    if (!sink) {
        m_lastResult = -2;
        return m_lastResult;
    }
    transfer.sink = sink;
    transfer.address = address;
    m_lastResult = perform(transfer, m_lastError);
    return m_lastResult;
}

int ZarnWebSiteHandler::get_last_error(std::string& error) const
{
    error = m_lastError;
    return m_lastResult;
}
