/*
 * Feeds RSS text to RSSReader and checks which signal ends the fetch, which items it keeps and
 * what gets logged. The text comes from feed() or a literal and reaches the reader through
 * FakeConnection, which holds it in memory, or through RSSNetworkConnection, which gets it over
 * HTTP from the fixture's server. Results arrive through the event loop, so a test sets its
 * QSignalSpy objects before calling fetch(), waits, and then looks at the reader. The 60000 ms
 * waits are upper bounds that end with the signal. The VersionParser checks are plain calls and
 * need no loop.
 */
#include "prefs/RSSNetworkConnection.h"
#include "prefs/RSSReader.h"
#include "prefs/VersionParser.h"

#include "core/WidgetApplication.h"
#include "prefs/LogCapture.h"
#include "support/HttpTestServer.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using pellix::test::HttpTestServer;

namespace {

// Input for feed(), which pastes the strings into the XML without escaping them; the entity test
// relies on that to place &e; in a title. With redirect set, url names the next feed to read and
// not a download.
struct Item
{
    std::string title;
    std::string version;
    std::string url;
    bool redirect = false;
};

// The feed is written as the download server writes it; the feed prefix is used without being declared.
std::string feed(std::vector<Item> const& items, std::string const& tail = "</channel></rss>")
{
    std::string text = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Channel</title>";
    for (Item const& item : items) {
        text += "<item><title>" + item.title + "</title>";
        if (item.redirect)
            text += "<redirect/>";
        // The notes address ends in the version, so a test that passes 61.0 knows which address to
        // expect back.
        text += "<releaseNotesLink>https://example.invalid/notes/" + item.version + "</releaseNotesLink>";
        text += "<pubDate>Mon, 01 Jun 2026 10:00:00 +0000</pubDate>";
        text += "<enclosure url=\"" + item.url + "\" zarnupdate:version=\"" + item.version + "\"/></item>";
    }
    // The tail stands in for the closing tags. An empty one leaves channel and rss open, as in a
    // cut-off download, and a wrong one makes the text malformed after its last item.
    return text + tail;
}

class FakeConnection : public ConnectionInterface
{
public:
    explicit FakeConnection(std::string text) : m_text(QString::fromStdString(text)) {}
    QString getFeed() const override { return m_text; }
    // The zero timer puts the signal off until the event loop runs. Emitted straight from fetch(),
    // it would come before the test reaches QSignalSpy::wait(), which waits for a new emission and
    // would time out.
    void fetch() override { QTimer::singleShot(0, this, &ConnectionInterface::downloadComplete); }

private:
    QString m_text;
};

class FeedTest : public ::testing::Test
{
protected:
    // The timers, the signal waits and the network requests need an application object, so it has
    // to exist before a test body runs.
    FeedTest() { testapplication::shared<QApplication>("test_prefs"); }

    // A new server for each test, so routes and hit counts do not carry over from one test to the
    // next.
    HttpTestServer server;
};

} // namespace

TEST(VersionParserTest, SplitsAndComparesVersions)
{
    struct Case
    {
        char const* text;
        int major;
        int minor;
    };
    // A part that is missing or not a number counts as 0, so x.5 gives 0 and 5. The minor version
    // is the second part and not the last: 60.0.24 gives 0, not 24.
    Case const cases[] = {{"60", 60, 0}, {"x.5", 0, 5}, {"60.0.24", 60, 0}, {"60.24", 60, 24}, {"", 0, 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VersionParser::parseMajorVersion(c.text), c.major);
        EXPECT_EQ(VersionParser::parseMinorVersion(c.text), c.minor);
    }
    // The first pair is the version in use and the second the candidate. The major part decides
    // before the minor, so 59.99 is not newer than 60.24 although 99 exceeds 24, and an equal
    // version is not newer.
    EXPECT_FALSE(VersionParser::isNewerVersion(60, 24, 60, 24));
    EXPECT_TRUE(VersionParser::isNewerVersion(60, 24, 61, 0));
    EXPECT_TRUE(VersionParser::isNewerVersion(60, 24, 60, 25));
    EXPECT_FALSE(VersionParser::isNewerVersion(60, 24, 59, 99));
    // Both parts must match: ignoring 61.0 does not ignore 61.1.
    EXPECT_TRUE(VersionParser::isIgnoredVersion(61, 0, 61, 0));
    EXPECT_FALSE(VersionParser::isIgnoredVersion(61, 1, 61, 0));
}

TEST_F(FeedTest, TheLatestVersionIsTheHighestAndTheLaterAmongEquals)
{
    struct Case
    {
        std::vector<Item> items;
        char const* version;
        char const* title;
    };
    // The first two cases put the highest version last and then first, so position alone cannot
    // explain the result. In the last case both items are 60.25, and the later title wins.
    Case const cases[] = {
        {{{"a", "59.2", "u1"}, {"b", "60.0", "u2"}}, "60.0", "b"},
        {{{"a", "60.0", "u1"}, {"b", "59.2", "u2"}}, "60.0", "a"},
        {{{"a", "60.24", "u1"}, {"b", "61.3", "u2"}}, "61.3", "b"},
        {{{"first", "60.25", "u1"}, {"second", "60.25", "u2"}}, "60.25", "second"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.version);
        RSSReader reader(new FakeConnection(feed(c.items)));
        QSignalSpy ready(&reader, &RSSReader::rssReady);
        reader.fetch();
        ASSERT_TRUE(ready.wait(60000));
        AppVersion const latest = reader.getLatestVersion();
        EXPECT_EQ(latest.version, c.version);
        EXPECT_EQ(latest.title, c.title);
        // feed() writes no category, so this value does not come from the feed text.
        EXPECT_EQ(latest.category, "BETA");
        EXPECT_EQ(reader.rssFeed().size(), int(c.items.size()));
    }
}

// A server that answers 200 with something that is not a feed (its web page, an empty body, a channel
// without items) fails the fetch: it never reads as "nothing newer".
TEST_F(FeedTest, AReplyWithoutAFeedFailsTheFetch)
{
    // The third body is well-formed RSS, so parsing without an error is not enough to count as a
    // feed: there must be an item as well.
    char const* const bodies[] = {"<!DOCTYPE html><html><head><title>Downloads</title></head><body><p>Soon"
                                  "</p></body></html>",
                                  "", "<rss version=\"2.0\"><channel><title>Pellix</title></channel></rss>"};
    for (char const* body : bodies) {
        SCOPED_TRACE(body);
        server.route("/feed.xml", 200, body);
        RSSReader reader(new RSSNetworkConnection(QUrl(QString::fromStdString(server.url("/feed.xml")))));
        QSignalSpy ready(&reader, &RSSReader::rssReady);
        QSignalSpy failed(&reader, &RSSReader::errorReadingFeed);
        LogCapture log;
        reader.fetch();
        // Waiting on the failure signal and then finding no rssReady shows that the reply was not
        // announced as a feed first.
        ASSERT_TRUE(failed.wait(60000));
        EXPECT_EQ(ready.count(), 0);
        EXPECT_TRUE(reader.replyHeldNoFeed());
        EXPECT_EQ(log.count("holds no update feed", 2), 1);
    }
    // The next good answer is a feed again.
    server.route("/feed.xml", 200, feed({{"a", "61.0", "u"}}));
    RSSReader reader(new RSSNetworkConnection(QUrl(QString::fromStdString(server.url("/feed.xml")))));
    QSignalSpy ready(&reader, &RSSReader::rssReady);
    reader.fetch();
    ASSERT_TRUE(ready.wait(60000));
    EXPECT_FALSE(reader.replyHeldNoFeed());
}

TEST_F(FeedTest, ItemsCarryTheirAddressesAndDates)
{
    RSSReader reader(new FakeConnection(feed({{"Pellix 61", "61.0", "https://dl.invalid/p.zip"}})));
    QSignalSpy ready(&reader, &RSSReader::rssReady);
    reader.fetch();
    ASSERT_TRUE(ready.wait(60000));
    AppVersion const item = reader.rssFeed().at(0);
    EXPECT_EQ(item.title, "Pellix 61");
    EXPECT_EQ(item.downloadUrl, QUrl("https://dl.invalid/p.zip"));
    EXPECT_EQ(item.releaseNotesUrl, QUrl("https://example.invalid/notes/61.0"));
    // The date is kept as the text the feed holds, not converted to another form.
    EXPECT_EQ(item.releaseDate, "Mon, 01 Jun 2026 10:00:00 +0000");
    EXPECT_FALSE(item.redirect);
}

TEST_F(FeedTest, ATruncatedFeedKeepsItsCompleteItemsWithoutAnErrorLine)
{
    std::string const text = feed({{"a", "60.1", "u"}, {"b", "60.2", "u"}}, "");
    LogCapture log;
    // The last 20 characters are sion="60.2"/></item>, so the text stops inside the attribute name
    // of the second enclosure. The second item never closes and is dropped, while the first is
    // complete and stays.
    RSSReader reader(new FakeConnection(text.substr(0, text.size() - 20)));
    QSignalSpy ready(&reader, &RSSReader::rssReady);
    reader.fetch();
    ASSERT_TRUE(ready.wait(60000));
    EXPECT_EQ(reader.rssFeed().size(), 1);
    // Text that merely ends too early is no reason for an error line, unlike the wrong closing tag
    // in the next test.
    EXPECT_EQ(log.count("XML ERROR"), 0);
}

TEST_F(FeedTest, AMalformedFeedIsLoggedAndKeepsTheItemsBeforeTheFault)
{
    LogCapture log;
    // channel is closed properly, then oops is closed where rss is open. The fault therefore comes
    // after a complete item, which is kept, and rssReady is still emitted.
    RSSReader reader(new FakeConnection(feed({{"a", "60.1", "u"}}, "</channel></oops>")));
    QSignalSpy ready(&reader, &RSSReader::rssReady);
    reader.fetch();
    ASSERT_TRUE(ready.wait(60000));
    EXPECT_EQ(reader.rssFeed().size(), 1);
    EXPECT_EQ(log.count("XML ERROR on line", 4), 1);
}

// A feed that declares one large entity and uses it in every title (600 kB that would grow to gigabytes of
// text) ends at its declaration with the reason logged, holding no item.
TEST_F(FeedTest, AFeedThatDeclaresEntitiesIsRefusedBeforeAnyIsRead)
{
    LogCapture log;
    std::string text = feed({{"&e;", "60.1", "u"}});
    // The declaration has to stand between the XML declaration and the root element, so it goes in
    // just behind the first ?>.
    text.insert(text.find("?>") + 2, "<!DOCTYPE rss [<!ENTITY e \"" + std::string(4000, 'x') + "\">]>");
    std::string uses;
    // 200000 uses of three characters add 600000 characters to the text; replaced by 4000
    // characters each, they would become 800 million.
    for (int i = 0; i < 200000; ++i)
        uses += "&e;";
    // Searching with &e; included finds the item's title and not the channel's. The 7 skips the
    // title tag, and the 3 characters replaced are the single &e; written by feed().
    text.replace(text.find("<title>&e;") + 7, 3, uses);
    RSSReader reader(new FakeConnection(text));
    QSignalSpy ready(&reader, &RSSReader::rssReady);
    QSignalSpy failed(&reader, &RSSReader::errorReadingFeed);
    reader.fetch();
    // Either signal may end the fetch here. What counts is that it ends, holds no item and logs
    // the reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() + failed.count() > 0; }, 60000));
    EXPECT_TRUE(reader.rssFeed().isEmpty());
    EXPECT_EQ(log.count("entity declarations are not read", 4), 1);
}

TEST_F(FeedTest, AFeedInThreePiecesIsParsedOnceWhenComplete)
{
    std::string const text = feed({{"a", "60.1", "u"}, {"b", "61.2", "u"}});
    HttpTestServer::Reply reply;
    // The second argument of substr is a length: the pieces cover 0 to 99, 100 to 249 and the rest
    // from 250, with no gap or overlap.
    reply.pieces = {text.substr(0, 100), text.substr(100, 150), text.substr(250)};
    reply.pieceDelayMs = 50;
    server.route("/feed.xml", reply);
    RSSReader reader(new RSSNetworkConnection(QUrl(QString::fromStdString(server.url("/feed.xml")))));
    QSignalSpy ready(&reader, &RSSReader::rssReady);
    reader.fetch();
    ASSERT_TRUE(ready.wait(60000));
    // Keeps the event loop running a little longer, so that a second rssReady, from parsing piece
    // by piece, would still be counted.
    QTest::qWait(100);
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(reader.rssFeed().size(), 2);
    EXPECT_EQ(reader.getLatestVersion().version, "61.2");
}

TEST_F(FeedTest, ARedirectItemIsFollowedToTheNextFeed)
{
    server.route("/first.xml", 200, feed({{"moved", "0.0", server.url("/second.xml"), true}}));
    server.route("/second.xml", 200, feed({{"real", "62.0", "https://dl.invalid/62.zip"}}));
    RSSReader reader(new RSSNetworkConnection(QUrl(QString::fromStdString(server.url("/first.xml")))));
    QSignalSpy ready(&reader, &RSSReader::rssReady);
    reader.fetch();
    ASSERT_TRUE(ready.wait(60000));
    EXPECT_EQ(reader.getLatestVersion().title, "real");
    EXPECT_FALSE(reader.needsRedirect());
    // The first feed only leads to the second, so it must not be announced: the owner hears of one
    // feed, the final one.
    EXPECT_EQ(ready.count(), 1);
}

TEST_F(FeedTest, RedirectsStopAfterFiveHopsAndNeverLeaveHttp)
{
    // Two kinds of redirect are covered, each with its own limit: HTTP redirects, which the
    // connection follows, and redirect items inside a feed, which the reader follows.
    server.redirect("/loop", "/loop");
    server.redirect("/tofile", "file:///etc/hostname");
    server.route("/itemloop.xml", 200, feed({{"again", "0.0", server.url("/itemloop.xml"), true}}));
    server.route("/itemfile.xml", 200, feed({{"file", "0.0", "file:///etc/hostname", true}}));
    // The failure of the feed a redirect item leads to reaches the reader's owner too.
    server.route("/itemgone.xml", 200, feed({{"gone", "0.0", server.url("/gone.xml"), true}}));
    struct Case
    {
        char const* path;
        int hits;
    };
    // The 1 is the first request, which is not a redirect itself; a limit of 5 gives 6 hits on a
    // path that leads back to itself. The two file targets end after the one request that named
    // them.
    Case const cases[] = {{"/loop", 1 + RSSNetworkConnection::maxRedirects},
                          {"/tofile", 1},
                          {"/itemloop.xml", 1 + RSSReader::maxRedirectItems},
                          {"/itemfile.xml", 1},
                          {"/itemgone.xml", 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        RSSReader reader(new RSSNetworkConnection(QUrl(QString::fromStdString(server.url(c.path)))));
        QSignalSpy ready(&reader, &RSSReader::rssReady);
        QSignalSpy failed(&reader, &RSSReader::errorReadingFeed);
        reader.fetch();
        ASSERT_TRUE(failed.wait(60000));
        EXPECT_EQ(ready.count(), 0);
        EXPECT_EQ(server.hits(c.path), c.hits);
    }
}

TEST_F(FeedTest, ANotFoundReplyWithABodyAnnouncesNoFeed)
{
    // The body is a good feed with a high version, so if the status were overlooked, 99.0 would be
    // offered as an update.
    server.route("/feed.xml", 404, feed({{"a", "99.0", "u"}}));
    auto* connection = new RSSNetworkConnection(QUrl(QString::fromStdString(server.url("/feed.xml"))));
    QSignalSpy complete(connection, &ConnectionInterface::downloadComplete);
    QSignalSpy failed(connection, &ConnectionInterface::errorReadingFeed);
    RSSReader reader(connection);
    reader.fetch();
    ASSERT_TRUE(failed.wait(60000));
    EXPECT_EQ(complete.count(), 0);
}

TEST_F(FeedTest, TwoErrorsOnOneConnectionLogOnceAndSignalTwice)
{
    // The inner block destroys the server before its address is used, which leaves a local address
    // with no server behind it and needs no outside host.
    std::string address;
    {
        HttpTestServer closed;
        address = closed.url("/feed.xml");
    }
    LogCapture log;
    RSSNetworkConnection connection(QUrl(QString::fromStdString(address)));
    QSignalSpy failed(&connection, &ConnectionInterface::errorReadingFeed);
    connection.fetch();
    ASSERT_TRUE(failed.wait(60000));
    connection.fetch();
    // wait() needs a new emission, so the second fetch has to signal again by itself; the message,
    // in contrast, is logged for the first error only.
    ASSERT_TRUE(failed.wait(60000));
    EXPECT_EQ(failed.count(), 2);
    EXPECT_EQ(log.count("Unable to contact update server. No internet connection available?", 2), 1);
}

// A reply that never ends, one announced larger than any feed, and a server that sends its head and then
// nothing: each ends the fetch with errorReadingFeed(), holds no feed, and says why in a user's words.
TEST_F(FeedTest, AnEndlessALargeOrAStalledReplyEndsTheFetchSayingWhy)
{
    HttpTestServer::Reply endless;
    endless.endless = true;
    endless.body = feed({{"a", "61.0", "u"}}).substr(0, 200);
    HttpTestServer::Reply stalled;
    stalled.stall = true;
    server.route("/endless.xml", endless);
    // The feed is complete before its padding of 102400 spaces, so its size is the only reason to
    // refuse it.
    server.route("/large.xml", 200, feed({{"a", "61.0", "u"}}) + std::string(100 << 10, ' '));
    server.route("/stalled.xml", stalled);
    struct Case
    {
        char const* path;
        char const* why;
    };
    // The figures in these messages follow from the limits set in the loop: 65536 bytes is shown
    // as 0.1 MB and 2000 ms as 2 seconds. Changing a limit means changing the text here.
    Case const cases[] = {
        {"/endless.xml",
         "The update server's answer is larger than 0.1 MB, more than any update feed, so it was "
         "not read. Please tell whoever set up the update server."},
        {"/large.xml", "The update server's answer is larger than 0.1 MB"},
        {"/stalled.xml",
         "The update server stopped sending its answer: nothing came for 2 seconds, so the check "
         "was ended."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        auto* connection = new RSSNetworkConnection(QUrl(QString::fromStdString(server.url(c.path))));
        // Both limits are set before fetch(), and kept small so that the refusals come quickly.
        connection->setMaxFeedSize(64 << 10);
        connection->setStallMilliseconds(2000);
        QSignalSpy complete(connection, &ConnectionInterface::downloadComplete);
        QSignalSpy failed(connection, &ConnectionInterface::errorReadingFeed);
        RSSReader reader(connection);
        reader.fetch();
        ASSERT_TRUE(failed.wait(60000));
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(complete.count(), 0);
        EXPECT_TRUE(connection->getFeed().isEmpty());
        // Compared by its beginning, because the entry for /large.xml gives only the first part of
        // the message.
        EXPECT_TRUE(reader.fetchFailure().startsWith(QString::fromLatin1(c.why)))
            << reader.fetchFailure().toStdString();
        EXPECT_EQ(log.count("Update feed from " + server.url(c.path) + " not read: " + c.why, 2), 1);
        // The server did answer, so the message about a missing connection would mislead the user
        // here.
        EXPECT_EQ(log.count("Unable to contact update server", 2), 0);
    }
}
