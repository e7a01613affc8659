/*
 * Downloads an update feed through a connection object and turns its XML into a list of versions.
 * fetch() only starts the download; the rest runs in onRssDownloaded(), which parses the reply and
 * then reports an error, reports success, or replaces the connection and fetches again if the
 * first item is a redirect. The items of the last parse stay readable until the next reply is
 * parsed, so callers should wait for rssReady() before asking for the latest version.
 */
#include "prefs/RSSReader.h"

#include "core/Logger.h"
#include "core/XmlNesting.h"
#include "prefs/RSSNetworkConnection.h"
#include "prefs/VersionParser.h"

#include <QXmlStreamReader>

char const* const RSSReader::feedNamespacePrefix = "zarnupdate";
char const* const RSSReader::feedNamespaceUri = "urn:pellix:update-feed";

// connection is a plain pointer to an object the reader owns: the destructor frees it, or
// deleteLater() does when a redirect replaces it.
struct RSSReader::PrivateImpl
{
    ConnectionInterface* connection = nullptr;
    QXmlStreamReader xml;
    QString currentElement;
    QList<AppVersion> items;
    // Redirect items followed since fetch(). A hop does not reset it, so feeds that point at each
    // other come to an end.
    int redirectItems = 0;
    bool heldNoFeed = false;
};

RSSReader::RSSReader(ConnectionInterface* connection, QObject* parent)
    : QObject(parent), d(std::make_unique<PrivateImpl>())
{
    useConnection(connection);
}

RSSReader::~RSSReader()
{
    delete d->connection;
}

// With null the reader has no connection: fetch() then does nothing and no signal follows.
void RSSReader::useConnection(ConnectionInterface* connection)
{
    d->connection = connection;
    if (!connection)
        return;
    connect(connection, &ConnectionInterface::downloadComplete, this, &RSSReader::onRssDownloaded);
    connect(connection, &ConnectionInterface::errorReadingFeed, this, &RSSReader::errorReadingFeed);
}

// Already set when errorReadingFeed() is emitted, so a connected slot can ask. It stays false when
// the connection itself failed.
bool RSSReader::replyHeldNoFeed() const
{
    return d->heldNoFeed;
}

QString RSSReader::fetchFailure() const
{
    return d->connection ? d->connection->failureText() : QString();
}

void RSSReader::fetch()
{
    d->redirectItems = 0;
    d->heldNoFeed = false;
    // After a redirect this asks the redirected address again, since the replacing connection is
    // kept.
    if (d->connection)
        d->connection->fetch();
}

QList<AppVersion> RSSReader::rssFeed() const
{
    return d->items;
}

bool RSSReader::needsRedirect() const
{
    return !d->items.isEmpty() && d->items.first().redirect;
}

// Major decides before minor: 3.0 beats 2.9 although 0 is less than 9. Of two equal versions the
// later item wins, because of the >=. Without items the result carries version "0.0".
AppVersion RSSReader::getLatestVersion() const
{
    AppVersion latest;
    latest.version = QStringLiteral("0.0");
    for (AppVersion const& item : d->items) {
        int const major = VersionParser::parseMajorVersion(item.version);
        int const minor = VersionParser::parseMinorVersion(item.version);
        int const latestMajor = VersionParser::parseMajorVersion(latest.version);
        int const latestMinor = VersionParser::parseMinorVersion(latest.version);
        if (major > latestMajor || (major == latestMajor && minor >= latestMinor))
            latest = item;
    }
    return latest;
}

void RSSReader::onRssDownloaded()
{
    // A late signal from a replaced connection is dropped; a direct call, which has no sender,
    // goes on.
    auto* source = qobject_cast<ConnectionInterface*>(sender());
    if (source && source != d->connection)
        return;
    d->xml.clear();
    // Declared up front, so that a feed using these prefixes without declaring them still parses.
    d->xml.addExtraNamespaceDeclaration(
        QXmlStreamNamespaceDeclaration(QLatin1String(feedNamespacePrefix), QLatin1String(feedNamespaceUri)));
    d->xml.addExtraNamespaceDeclaration(
        QXmlStreamNamespaceDeclaration(QStringLiteral("ds"), QStringLiteral("http://purl.org/dc/elements/1.1/")));
    d->xml.addData(d->connection->getFeed());
    parseXml();
    // A reply without a single item (a web page, an error page served as 200, an empty body) is no feed:
    // the check failed, it did not find that nothing newer exists.
    d->heldNoFeed = d->items.isEmpty();
    if (d->heldNoFeed) {
        Logger::Instance().log(2, "The update server's reply holds no update feed");
        emit errorReadingFeed();
        return;
    }
    if (!needsRedirect()) {
        emit rssReady();
        return;
    }
    QUrl const next = d->items.first().downloadUrl;
    auto* current = qobject_cast<RSSNetworkConnection*>(d->connection);
    // A connection of another class has no known address. next is then compared with itself, which
    // leaves only its scheme to judge.
    QUrl const from = current ? current->feedUrl() : QUrl();
    if (d->redirectItems >= maxRedirectItems || !isAcceptableFeedRedirect(from.isValid() ? from : next, next)) {
        Logger::Instance().log(2, "Update feed redirect item to %s refused",
                               next.toString().toLocal8Bit().constData());
        emit errorReadingFeed();
        return;
    }
    ++d->redirectItems;
    // This runs inside a signal of the old connection, so it is cut off now and deleted later;
    // deleting it here would destroy an object that is still emitting.
    d->connection->disconnect(this);
    d->connection->deleteLater();
    useConnection(new RSSNetworkConnection(next));
    // Calls the connection and not the reader's own fetch(), which would set redirectItems back to
    // 0.
    d->connection->fetch();
}

void RSSReader::parseXml()
{
    d->items.clear();
    AppVersion item;
    // The attribute is matched by its name as written, prefix included.
    QString const versionName = QLatin1String(feedNamespacePrefix) + QLatin1String(":version");
    while (!d->xml.atEnd()) {
        QXmlStreamReader::TokenType const token = XmlNesting::readNext(d->xml);
        if (token == QXmlStreamReader::StartElement) {
            d->currentElement = d->xml.name().toString();
            if (d->currentElement == QLatin1String("enclosure")) {
                QXmlStreamAttributes const attributes = d->xml.attributes();
                item.downloadUrl = QUrl(attributes.value(QLatin1String("url")).toString());
                item.version = attributes.value(versionName).toString();
            } else if (d->currentElement == QLatin1String("redirect")) {
                item.redirect = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (d->xml.name() == QLatin1String("item")) {
                d->items.append(item);
                item = AppVersion();
            }
        } else if (token == QXmlStreamReader::Characters && !d->xml.isWhitespace()) {
            // Whitespace is filtered out above because currentElement is not cleared at an end
            // tag: the line break after a title would otherwise replace the title.
            QString const text = d->xml.text().toString();
            if (d->currentElement == QLatin1String("title"))
                item.title = text;
            else if (d->currentElement == QLatin1String("releaseNotesLink"))
                item.releaseNotesUrl = QUrl(text);
            else if (d->currentElement == QLatin1String("pubDate"))
                item.releaseDate = text;
        }
    }
    // An error also ends the loop, and items completed before it are kept. A premature end is not
    // logged, so an empty body shows up only as a reply without items.
    if (d->xml.hasError() && d->xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        Logger::Instance().log(4, "XML ERROR on line %d, column %d: %s\nTag: %s", int(d->xml.lineNumber()),
                               int(d->xml.columnNumber()), d->xml.errorString().toLocal8Bit().constData(),
                               d->xml.name().toLocal8Bit().constData());
    }
}
