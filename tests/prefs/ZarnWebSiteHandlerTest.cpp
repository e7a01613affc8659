#include "prefs/ZarnWebSiteHandler.h"

#include "prefs/LogCapture.h"
#include "prefs/ZarnWebsiteDownloaderToFile.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

using pellix::test::HttpTestServer;

namespace {

class CollectingSink : public IZarnWebSiteDownloader
{
public:
    int update(char const* bytes, std::size_t count) override
    {
        if (failWrites)
            return -1;
        data.append(bytes, count);
        return int(count);
    }
    void progress(double percentage) override { progressValues.push_back(percentage); }

    bool failWrites = false;
    std::string data;
    std::vector<double> progressValues;
};

class WebSiteHandlerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ZarnWebSiteHandler::initialize(); }

    WebSiteHandlerTest() : client("", server.url("/api/")) {}

    HttpTestServer server;
    ZarnWebSiteHandler client;
};

} // namespace

TEST_F(WebSiteHandlerTest, GetEscapesParameterValuesInNameOrder)
{
    server.route("/p", 200, "{}");
    std::string body;
    std::string error;
    EXPECT_EQ(client.get(server.url("/p"), {{"b", "x y"}, {"a", "1"}}, &body, error), 0);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/p?a=1&b=x%20y");
    EXPECT_EQ(body, "{}");
}

TEST_F(WebSiteHandlerTest, PostSendsTheParametersAsFormBody)
{
    server.route("/form", 200, "");
    std::string error;
    EXPECT_EQ(client.post(server.url("/form"), {{"name", "a&b"}}, nullptr, error), 0);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].body, "name=a%26b");
}

TEST_F(WebSiteHandlerTest, StatusCodesMapToResultsAndTexts)
{
    struct Case
    {
        int status;
        int result;
        char const* text; // null: the earlier text stays
    };
    Case const cases[] = {
        {401, 401, "Unauthorized access or authentication failure. Invalid username/password or token."},
        {404, 404, "Not found. The requested item does not exist."},
        {500, 500, "Internal server error."},
        {503, 503, "Service unavailable. Please retry the request."},
        {504, 504, "Gateway timeout. The request is taking a long time."},
        {403, 403, nullptr},
        {200, 0, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.status);
        server.route("/s", c.status, "body");
        std::string error = "earlier failure";
        std::string body;
        EXPECT_EQ(client.get(server.url("/s"), {}, &body, error), c.result);
        EXPECT_EQ(error, c.text ? c.text : "earlier failure");
    }
}

TEST_F(WebSiteHandlerTest, ApiErrorRepliesGiveTheirCodeOnlyWhenTheyReportFailure)
{
    server.route("/e", 402, R"({"success": "false", "error": "Bad token", "error_code": 77})");
    std::string body;
    std::string error;
    EXPECT_EQ(client.get(server.url("/e"), {}, &body, error), 77);
    EXPECT_EQ(error, "Bad token");

    server.route("/e", 402, R"({"success": "true"})");
    body.clear();
    error = "kept";
    EXPECT_EQ(client.get(server.url("/e"), {}, &body, error), 0);
    EXPECT_EQ(error, "kept");

    server.route("/e", 402, "not json");
    body.clear();
    EXPECT_EQ(client.get(server.url("/e"), {}, &body, error), 0);
}

TEST_F(WebSiteHandlerTest, SoftwareRepliesFillTheRecord)
{
    struct Case
    {
        char const* versionMember; // the JSON member text, or "" for none
        int result;
        unsigned major;
        unsigned minor;
    };
    Case const cases[] = {
        {"", 0, 0, 9},
        {R"(, "current_version": "1.12")", 0, 1, 12},
        {R"(, "current_version": "2")", 0, 5, 5},
        {R"(, "current_version": "1.")", -4, 5, 5},
        {R"(, "current_version": "1.x")", -4, 5, 5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.versionMember);
        server.route("/api/software/GUID-1",
                     200,
                     std::string(R"({"software": {"guid": "GUID-1", "name": "Enc", "description": "D",)")
                         + R"( "release_notes": "null")" + c.versionMember + "}}");
        plugin_info info;
        info.major_version = 5;
        info.minor_version = 5;
        info.release_notes = "old";
        EXPECT_EQ(client.get_plugin_info("GUID-1", info), c.result);
        EXPECT_EQ(info.major_version, c.major);
        EXPECT_EQ(info.minor_version, c.minor);
        EXPECT_EQ(info.name, "Enc");
        EXPECT_EQ(info.release_notes, "");
        std::string error;
        EXPECT_EQ(client.get_last_error(error), c.result);
    }
}

TEST_F(WebSiteHandlerTest, SoftwareReplyWithoutARequiredMemberFails)
{
    server.route("/api/software/G", 200, R"({"software": {"guid": "G", "description": "D"}})");
    plugin_info info;
    EXPECT_EQ(client.get_plugin_info("G", info), -4);
    std::string error;
    client.get_last_error(error);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(info.guid, "G");
}

TEST_F(WebSiteHandlerTest, MissingIdOrSinkSendsNothing)
{
    plugin_info info;
    EXPECT_EQ(client.get_plugin_info("", info), -1);
    EXPECT_EQ(client.get_file(server.url("/f"), nullptr), -2);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebSiteHandlerTest, FileDownloadReachesTheSinkWithFiniteProgress)
{
    HttpTestServer::Reply reply;
    reply.pieces = {std::string(70000, 'a'), std::string(30000, 'b')};
    reply.pieceDelayMs = 20;
    server.route("/f", reply);
    CollectingSink sink;
    EXPECT_EQ(client.get_file(server.url("/f"), &sink), 0);
    EXPECT_EQ(sink.data.size(), 100000u);
    ASSERT_FALSE(sink.progressValues.empty());
    for (double value : sink.progressValues) {
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 100.0);
    }
    EXPECT_DOUBLE_EQ(sink.progressValues.back(), 100.0);
}

// A plug-in package that grows past the sink's limit stops the transfer instead of filling the disk.
TEST_F(WebSiteHandlerTest, AFileDownloadPastTheLimitStops)
{
    HttpTestServer::Reply reply;
    reply.pieces = {std::string(60000, 'a'), std::string(60000, 'b')};
    reply.pieceDelayMs = 20;
    server.route("/big", reply);
    server.route("/small", 200, std::string(100000, 'c'));
    pellix::test::TempDir dir;
    for (auto const& [path, ok] : {std::pair{"/big", false}, std::pair{"/small", true}}) {
        SCOPED_TRACE(path);
        std::string const file = dir.file(std::string(path + 1) + ".zip");
        LogCapture log;
        ZarnWebsiteDownloaderToFile sink(file, "id", 100000);
        EXPECT_EQ(client.get_file(server.url(path), &sink) == 0, ok);
        EXPECT_LE(std::filesystem::file_size(file), 100000u);
        EXPECT_EQ(log.count("stopped: it is larger than 100000 bytes", 4), ok ? 0 : 1);
    }
}

TEST_F(WebSiteHandlerTest, FailedDownloadsWriteNothingToTheSink)
{
    server.route("/missing", 404, "error page");
    server.route("/pay", 402, R"({"success": "false", "error": "x", "error_code": 9})");
    HttpTestServer::Reply raw;
    raw.raw = true;
    raw.body = "no status line at all";
    server.route("/raw", raw);
    server.route("/ok", 200, "data");

    struct Case
    {
        std::string address;
        bool failWrites;
        int result;
    };
    Case const cases[] = {
        {server.url("/missing"), false, 404},
        {server.url("/pay"), false, 402},
        {server.url("/raw"), false, -3},
        {server.url("/ok"), true, -3},
        {"file:///etc/hostname", false, -3},
        {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/ok", false, -3},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.address);
        CollectingSink sink;
        sink.failWrites = c.failWrites;
        EXPECT_EQ(client.get_file(c.address, &sink), c.result);
        EXPECT_TRUE(sink.data.empty());
    }
    std::string error;
    client.get_file(server.url("/pay"), nullptr);
    CollectingSink sink;
    client.get_file(server.url("/pay"), &sink);
    EXPECT_EQ(client.get_last_error(error), 402);
    EXPECT_EQ(error, "Request failed. Check API.");
}

TEST_F(WebSiteHandlerTest, HttpsAddressesNeverSpeakPlainHttp)
{
    // A server that speaks only plain HTTP fails the TLS handshake rather than being read.
    server.route("/ok", 200, "data");
    CollectingSink sink;
    std::string const address = "https://127.0.0.1:" + std::to_string(server.port()) + "/ok";
    EXPECT_EQ(client.get_file(address, &sink), -3);
    EXPECT_TRUE(sink.data.empty());
}

TEST_F(WebSiteHandlerTest, AStalledServerTimesOut)
{
    HttpTestServer::Reply reply;
    reply.stall = true;
    server.route("/stall", reply);
    client.setTimeouts(2, 1);
    CollectingSink sink;
    auto const start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.get_file(server.url("/stall"), &sink), -3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
}
