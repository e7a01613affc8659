/*
 * Checks the analytics path from Logger calls down to the bytes a local server receives, then the
 * form encoder, the query builder and the URL and user agent helpers on their own. The fixture
 * writes the server's address into a temporary preferences file, setUp() starts analytics with it,
 * and hits() turns the recorded bodies into field maps in the order they were stored. Logger is
 * one shared instance, so a fixture test must leave it with no tracker and no counters.
 */
#include "LocalHttpServer.h"

#include "core/AnalyticsUtils.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "core/UATracker.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <regex>

namespace {

// Splits a body at '&' and each pair at its first '=', so "ec=Export&ev=0" gives two fields.
// Values stay percent-encoded, a repeated name keeps its last value and a pair without '=' is
// dropped.
std::map<std::string, std::string> decodeForm(std::string const& body)
{
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    while (start <= body.size()) {
        // The last pair has no '&' after it: end becomes body.size() and start then passes it,
        // which ends the loop.
        std::size_t const end = std::min(body.find('&', start), body.size());
        std::string const pair = body.substr(start, end - start);
        std::size_t const eq = pair.find('=');
        if (eq != std::string::npos)
            fields[pair.substr(0, eq)] = pair.substr(eq + 1);
        start = end + 1;
    }
    return fields;
}

// Points the preferences at a temporary file holding the collection host.
class LoggerAnalyticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedPreferencesPath = TovaSettings::App_Preferences_Path;
        ASSERT_TRUE(m_dir.isValid());
        // Counts left by an earlier test would be sent as extra hits and shift the indices used
        // below.
        ASSERT_TRUE(Logger::Instance().analyticsCounters().empty());
        TovaSettings::App_Preferences_Path = m_dir.filePath("Preferences.ini");
        setHost(m_server.url());
    }
    void TearDown() override
    {
        Logger::Instance().cleanupAnalytics();
        clearCounters();
        // Restored last, because clearCounters() still writes the host to the temporary file.
        TovaSettings::App_Preferences_Path = m_savedPreferencesPath;
    }
    // The counters outlive the tracker and only a screen view empties them: one sent nowhere.
    void clearCounters()
    {
        // The host must be empty before setUp(), so that the view that clears the counters sends
        // nothing.
        setHost("");
        setUp();
        Logger::Instance().screenView("");
        Logger::Instance().shutdownAnalyticsNoSubmit();
    }
    void setHost(std::string const& host)
    {
        // A local object, so its destructor writes the value to the file before setUp() needs it.
        QSettings settings(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
        settings.setValue("analytics/analytics_host", QString::fromStdString(host));
    }
    void setUp()
    {
        Logger::Instance().setupAnalytics("UA-1-1", "client-9", "PELLIX/test", "en-GB", 1920, 1080);
    }
    std::vector<std::map<std::string, std::string>> hits()
    {
        std::vector<std::map<std::string, std::string>> out;
        for (auto const& request : m_server.requests())
            out.push_back(decodeForm(request.body));
        return out;
    }

    QTemporaryDir m_dir;
    LocalHttpServer m_server;
    QString m_savedPreferencesPath;
};

TEST_F(LoggerAnalyticsTest, HitsCarryTheirParametersAndNothingOfEarlierHits)
{
    setUp();
    Logger& logger = Logger::Instance();
    logger.startAnalyticsSession();
    logger.submitEvent(AnalyticsEventCategory::Export, "a b&c", "label", 0);
    logger.sendException("boom", false);
    logger.cleanupAnalytics();

    auto const requests = m_server.requests();
    // Session start, event, exception, and the session end sent by cleanupAnalytics().
    ASSERT_EQ(requests.size(), 4u);
    for (auto const& r : requests) {
        EXPECT_EQ(r.body.rfind("t=", 0), 0u) << r.body;
        EXPECT_NE(r.head.find("POST /collect HTTP/1.1"), std::string::npos);
        EXPECT_NE(r.head.find("User-Agent: PELLIX/test"), std::string::npos);
    }
    EXPECT_EQ(requests[0].body,
              "t=screenview&v=1&tid=UA-1-1&cid=client-9&aip=1&sc=start&sr=1920x1080&ul=en-GB"
              "&an=Pellix+Pro&av=60.0.24&aid=com.zarn.Pellix&cd5=linux-x64");
    auto const h = hits();
    EXPECT_EQ(h[1].at("t"), "event");
    EXPECT_EQ(h[1].at("ec"), "Export");
    EXPECT_EQ(h[1].at("ea"), "a+b%26c");
    EXPECT_EQ(h[1].at("ev"), "0");
    // Fields of one hit must not leak into the next: sc=start belonged to the first hit, as ec
    // below belongs to the event.
    EXPECT_EQ(h[1].count("sc"), 0u);
    EXPECT_EQ(h[1].count("uid"), 0u);
    EXPECT_EQ(h[2].at("t"), "exception");
    EXPECT_EQ(h[2].at("exf"), "0");
    EXPECT_EQ(h[2].count("ec"), 0u);
    EXPECT_EQ(h[3].at("sc"), "end");
}

TEST_F(LoggerAnalyticsTest, ScreenViewSendsCountersInNameOrderAndEmptiesThem)
{
    setUp();
    Logger& logger = Logger::Instance();
    logger.incrementCCCounter("Saturation");
    logger.incrementCCCounter("Exposure");
    logger.incrementCCCounter("Saturation");
    logger.screenView("Grade");
    EXPECT_TRUE(logger.analyticsCounters().empty());
    logger.incrementCCCounter("Tint");
    logger.endAnalyticsSession();
    // Ending the session sends Tint but keeps its count, so clean-up sends it again: 3 hits, then
    // 2, then 2.
    EXPECT_EQ(logger.analyticsCounters().at("Tint"), 1);
    logger.cleanupAnalytics();

    auto const h = hits();
    // Screen view: Exposure, Saturation, the view; session end (twice: once by hand, once at clean-up).
    ASSERT_EQ(h.size(), 7u);
    EXPECT_EQ(h[0].at("el"), "Exposure");
    EXPECT_EQ(h[1].at("el"), "Saturation");
    EXPECT_EQ(h[1].at("ev"), "2");
    EXPECT_EQ(h[1].at("ea"), "Color+Correction");
    EXPECT_EQ(h[2].at("cd"), "Grade");
    EXPECT_EQ(h[3].at("el"), "Tint");
    EXPECT_EQ(h[4].at("sc"), "end");
}

TEST_F(LoggerAnalyticsTest, WithoutConsentOrHostNothingIsSent)
{
    setUp();
    Logger& logger = Logger::Instance();
    // Ends analytics without sending a session end; counting goes on, only sending stops.
    logger.shutdownAnalyticsNoSubmit();
    logger.startAnalyticsSession();
    logger.submitEvent(AnalyticsEventCategory::UI, "x", "y", 1);
    logger.incrementCCCounter("Counted");
    EXPECT_EQ(logger.analyticsCounters().at("Counted"), 1);
    logger.cleanupAnalytics();

    setHost("");
    setUp();
    logger.startAnalyticsSession();
    logger.cleanupAnalytics();
    EXPECT_TRUE(m_server.requests().empty());
    logger.screenView("clears counters");
}

TEST(UATrackerTest, FormEncodingFollowsTheProtocolRules)
{
    struct Case
    {
        std::string in, out;
    };
    // A space becomes '+', and escaped bytes turn into lowercase %xx, one for each byte of a UTF-8
    // character. The byte 0x01 puts out '*' and ends the text.
    Case const cases[] = {
        {"a b&c", "a+b%26c"},          {"Az09-.~", "Az09-.~"}, {"_/!\x7f", "%5f%2f%21%7f"},
        {"t\tn\nr\r", "t%09n%0ar%0d"}, {"\xc3\xa9", "%c3%a9"}, {"ok\x01gone", "ok*"},
    };
    for (Case const& c : cases) {
        std::string out;
        urlencode_put(out, c.in, 4096);
        EXPECT_EQ(out, c.out) << c.in;
    }
    std::string cut;
    // After "abc" the three characters of %26 would make 6, over the limit of 5, so the escape is
    // left out whole and not cut.
    urlencode_put(cut, "abc&", 5);
    EXPECT_EQ(cut, "abc");
}

TEST(UATrackerTest, QueryNeverExceedsTheBuffer)
{
    std::unique_ptr<UATracker_t, void (*)(UATracker_t*)> tracker(createTracker("tid", "cid", ""),
                                                                 removeTracker);
    // Long enough to fill the query, so cm200, which comes later in it, finds no room.
    setParameter(tracker.get(), UA_CUSTOM_DIMENSION, 7, std::string(5000, 'x'));
    setParameter(tracker.get(), UA_CUSTOM_METRIC, 200, "last");
    EXPECT_EQ(slotIndex(UA_CUSTOM_METRIC, 200), 458);
    EXPECT_EQ(slotIndex(UA_CUSTOM_DIMENSION, 0), -1);
    tracker->perHit[0] = {0, 0, "t", "event"};
    std::string const query = assembleQueryString(*tracker);
    EXPECT_EQ(query.size(), std::size_t(UA_MAX_QUERY_LEN - 1));
    EXPECT_EQ(query.rfind("t=event&v=1&tid=tid&cid=cid&cd7=xxx", 0), 0u);
    EXPECT_EQ(query.find("cm200"), std::string::npos);
}

TEST(AnalyticsUtilsTest, ClientIdAndUserAgentShapes)
{
    // The third group must start with 4 and the fourth with 8, 9, a or b, as in a random version 4
    // UUID.
    std::regex const uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(AnalyticsUtils::newClientId(), uuid));
    EXPECT_NE(AnalyticsUtils::newClientId(), AnalyticsUtils::newClientId());
    std::regex const agent(R"(PELLIX/60\.0\.24 \(X11; Linux x86_64 \d+_\d+(_\d+)?\) libcurl/\S+)");
    EXPECT_TRUE(std::regex_match(AnalyticsUtils::getUserAgent("PELLIX"), agent))
        << AnalyticsUtils::getUserAgent("PELLIX");
    EXPECT_EQ(AnalyticsUtils::collectionUrl(""), "");
    // A bare host gets https and /collect, while a full URL stays as given.
    EXPECT_EQ(AnalyticsUtils::collectionUrl("stats.example"), "https://stats.example/collect");
    EXPECT_EQ(AnalyticsUtils::collectionUrl("http://127.0.0.1:9/collect"), "http://127.0.0.1:9/collect");
}

} // namespace
