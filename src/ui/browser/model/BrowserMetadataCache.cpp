/*
 * Keeps small text facts per path and key in an SQLite table that outlives the process. Instance
 * creates a shared cache and opens it; the public methods pass on to Private, which holds the
 * connection, two prepared statements and a long-running transaction. A write runs its statement
 * at once, so a later read sees it, but the commit is put off to the event loop's next turn and
 * shared by the writes made until then. While the database is not open, reads give an invalid
 * variant and writes return false, so callers can work on without a cache.
 */
#include "ui/browser/model/BrowserMetadataCache.h"

#include "core/Logger.h"
#include "core/SqliteDatabase.h"
#include "core/SqliteStatement.h"
#include "core/SqliteTransaction.h"
#include "core/ZarnApplication.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <boost/make_shared.hpp>

#include <sqlite3.h>

namespace {

QString cacheFolder()
{
    return QStringLiteral("%1/Cache").arg(ZarnApplication::appSettingsPath());
}

QByteArray local8(QString const& text)
{
    return text.toLocal8Bit();
}

// Whether the file is a readable database: a file of some other kind opens but fails its first query.
bool isDatabase(SqliteDatabase& database)
{
    return database.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) == SQLITE_OK;
}

} // namespace

class BrowserMetadataCache::Private
{
public:
    ~Private() { closeDb(); }

    bool openDb();
    bool closeDb();
    bool getData(QString const& path, QString const& key, int minVersion, QVariant& value);
    // The write waits for the commit on the loop's next turn.
    bool setData(QString const& path, QString const& key, QVariant const& value, int version);
    // Facts of a whole screen arrive in one turn: one commit for them all, not one each.
    void commitOnNextTurn();
    void commit();

private:
    bool openConnection(QString const& file);

    // Declared in destruction order: the transaction commits before the statements and the connection go.
    SqliteDatabase m_database;
    SqliteStatement m_read;
    SqliteStatement m_write;
    boost::shared_ptr<SqliteTransaction> m_transaction;
    // Set last in openDb and cleared first in closeDb; getData, setData and commit test it before
    // touching a statement or the transaction.
    bool m_open = false;
    bool m_commitPending = false;
    bool m_commitsAtQuit = false;
};

bool BrowserMetadataCache::Private::openConnection(QString const& file)
{
    if (m_database.open(file) != SQLITE_OK) {
        // SQLite can allocate a handle even when opening fails, so it is closed here too.
        m_database.close();
        return false;
    }
    return true;
}

bool BrowserMetadataCache::Private::openDb()
{
    if (m_open)
        return true;
    QString const folder = cacheFolder();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    QString const file = databasePath();
    if (!openConnection(file)) {
        Logger::Instance().log(4, "Unable to open metadata cache database %s", local8(file).constData());
        return false;
    }
    if (!isDatabase(m_database)) {
        // A damaged file would fail every later call: keep it aside for inspection and start anew, once.
        m_database.close();
        // Filling both places in one arg call keeps a percent sequence in the path from being
        // taken for the second placeholder.
        QString const aside =
            QStringLiteral("%1.broken-%2")
                .arg(file, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
        Logger::Instance().log(4, "Metadata cache %s is not a database; moved to %s",
                               local8(file).constData(), local8(aside).constData());
        // The order matters: unless the rename succeeds, opening would find the same damaged file
        // again.
        if (!QFile::rename(file, aside) || !openConnection(file) || !isDatabase(m_database)) {
            m_database.close();
            Logger::Instance().log(4, "Unable to open metadata cache database %s", local8(file).constData());
            return false;
        }
    }
    if (m_database.exec(QStringLiteral("PRAGMA synchronous=OFF")) != SQLITE_OK)
        Logger::Instance().log(4, "Unable to set metadata cache db pragma sync off");
    // Each clip's facts commit on the window's thread as its picture comes: making and deleting the
    // journal file per commit held it about a millisecond each, emptying the kept file a quarter of that.
    if (m_database.exec(QStringLiteral("PRAGMA journal_mode=TRUNCATE")) != SQLITE_OK)
        Logger::Instance().log(4, "Unable to set metadata cache db journal mode");
    if (m_database.exec(QStringLiteral("PRAGMA count_changes=OFF")) != SQLITE_OK)
        Logger::Instance().log(4, "Unable to set metadata cache db pragma count_changes off");
    // The primary key over path and key is what makes INSERT OR REPLACE below overwrite a fact
    // instead of adding a second row. The statements can be prepared only once the table exists.
    if (m_database.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS Metadata (path TEXT NOT NULL, key TEXT NOT "
                           "NULL, value TEXT NOT NULL, version INT, PRIMARY KEY (path,key))")) != SQLITE_OK) {
        Logger::Instance().log(4, "Couldn't create metadata cache table");
        m_database.close();
        return false;
    }
    int code = m_database.prepare(
        QStringLiteral("SELECT version,value FROM Metadata WHERE path=? AND key=? LIMIT 1"), m_read);
    if (code != SQLITE_OK) {
        Logger::Instance().log(4, "Error: %d", code);
        Logger::Instance().log(4, "Couldn't prepare select from Metadata table");
        m_database.close();
        return false;
    }
    code = m_database.prepare(
        QStringLiteral("INSERT OR REPLACE INTO Metadata (path,key,value,version) VALUES(?,?,?,?)"), m_write);
    if (code != SQLITE_OK) {
        Logger::Instance().log(4, "Error: %d", code);
        Logger::Instance().log(4, "Couldn't prepare insert into Metadata table");
        // A connection cannot fully close while a prepared statement is alive.
        m_read.finalize();
        m_database.close();
        return false;
    }
    // An earlier transaction must end before the next begins, since SQLite does not nest them; the
    // assignment alone would create the new one first.
    m_transaction.reset();
    // Without a transaction every write commits by itself.
    m_transaction = m_database.createTransaction();
    m_open = true;
    return true;
}

bool BrowserMetadataCache::Private::closeDb()
{
    if (!m_open)
        return true;
    // With the flag down, a commit still queued on the event loop finds nothing to do.
    m_open = false;
    m_transaction.reset();
    m_read.finalize();
    m_write.finalize();
    if (m_database.close() != SQLITE_OK) {
        Logger::Instance().log(4, "Unable to close metadata cache database.");
        return false;
    }
    return true;
}

bool BrowserMetadataCache::Private::getData(QString const& path, QString const& key, int minVersion,
                                            QVariant& value)
{
    if (!m_open)
        return false;
    // A statement that has been stepped must be reset before new values can be bound.
    m_read.reset();
    int code = m_read.bindString(1, path);
    if (code != SQLITE_OK) {
        Logger::Instance().log(4, "Error: %d", code);
        Logger::Instance().log(4, "Couldn't bind path");
        return false;
    }
    code = m_read.bindString(2, key);
    if (code != SQLITE_OK) {
        Logger::Instance().log(4, "Error: %d", code);
        Logger::Instance().log(4, "Couldn't bind key");
        return false;
    }
    if (m_read.step() != SQLITE_ROW)
        return false;
    // A row older than minVersion leaves value untouched, yet counts as found: a row of version 1
    // asked for with 2 returns true, and getMetadata hands out an invalid variant.
    if (m_read.columnInt(0) >= minVersion)
        value = QVariant(m_read.columnString(1));
    return true;
}

void BrowserMetadataCache::Private::commit()
{
    // Cleared first, so that a timer already queued sees that its commit has been done, for
    // instance at quit.
    m_commitPending = false;
    if (m_open && m_transaction)
        m_transaction->commitAndContinue();
}

void BrowserMetadataCache::Private::commitOnNextTurn()
{
    QCoreApplication* const app = QCoreApplication::instance();
    if (!app) {
        commit();
        return;
    }
    // A write made just before the loop ends may never see another turn; this commit at quit
    // catches it.
    if (!m_commitsAtQuit) {
        m_commitsAtQuit = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { commit(); });
    }
    // Forty clips stored through cacheFacts in one turn make up to 360 writes, 9 each, and queue
    // one timer.
    if (m_commitPending)
        return;
    m_commitPending = true;
    // The cache lives to the process's end, so the turn always finds it.
    QTimer::singleShot(0, app, [this] {
        if (m_commitPending)
            commit();
    });
}

bool BrowserMetadataCache::Private::setData(QString const& path, QString const& key, QVariant const& value,
                                            int version)
{
    if (!m_open)
        return false;
    m_write.reset();
    struct Bind
    {
        int code;
        char const* what;
    };
    Bind const binds[] = {{m_write.bindString(1, path), "Couldn't bind path"},
                          {m_write.bindString(2, key), "Couldn't bind key"},
                          {m_write.bindString(3, value.toString()), "Couldn't bind value"},
                          {m_write.bindInt(4, version), "Couldn't bind version"}};
    for (Bind const& bind : binds) {
        if (bind.code != SQLITE_OK) {
            Logger::Instance().log(4, "Error: %d", bind.code);
            Logger::Instance().log(4, "%s", bind.what);
            return false;
        }
    }
    if (m_write.step() != SQLITE_DONE) {
        Logger::Instance().log(11, "Couldn't insert into Metadata table");
        return false;
    }
    commitOnNextTurn();
    return true;
}

BrowserMetadataCache::BrowserMetadataCache() : d(boost::make_shared<Private>()) {}

BrowserMetadataCache& BrowserMetadataCache::Instance()
{
    // Never deleted, so the timer and quit lambdas that hold Private's address stay valid, and the
    // commit at quit is needed because no destructor runs. A failed open is ignored here: the
    // cache then answers as if empty.
    static BrowserMetadataCache* const instance = [] {
        auto* cache = new BrowserMetadataCache;
        cache->open();
        return cache;
    }();
    return *instance;
}

bool BrowserMetadataCache::open()
{
    return d->openDb();
}

bool BrowserMetadataCache::close()
{
    return d->closeDb();
}

QVariant BrowserMetadataCache::getMetadata(QString const& path, QString const& key, int minVersion)
{
    QVariant value;
    // The result is dropped, since a missing row, an old one and an error all give the same
    // invalid variant.
    d->getData(path, key, minVersion, value);
    return value;
}

bool BrowserMetadataCache::setMetadata(QString const& path, QString const& key, QVariant const& value,
                                       int version)
{
    return d->setData(path, key, value, version);
}

bool BrowserMetadataCache::setMetadata(QString const& path, QList<QPair<QString, QVariant>> const& values,
                                       int version)
{
    bool stored = true;
    // setData stands left of the && so that the remaining facts are written even after one fails.
    for (auto const& [key, value] : values)
        stored = d->setData(path, key, value, version) && stored;
    return stored;
}

QString BrowserMetadataCache::databasePath()
{
    return QStringLiteral("%1/MetadataCache.db").arg(cacheFolder());
}
