// A zip's entries as Python's zipfile reads and writes them: the saved project read back by a reader other
// than ours, and a project rewritten entry by entry as another tool rewrites an archive (each entry's
// checksum made anew). Header only.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <vector>

namespace pellix::test {

struct ZipEntry
{
    QString name;
    QByteArray bytes;
};

// Every entry in the archive's order (a name held twice comes twice); each is read whole, so an entry
// whose checksum fails fails the case.
inline std::vector<ZipEntry> zipEntries(QString const& zip)
{
    QString const script = QStringLiteral(
        "import base64, json, sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1]) as z:\n"
        "    print(json.dumps([[i.filename, base64.b64encode(z.open(i).read()).decode()] for i in "
        "z.infolist()]))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, zip});
    EXPECT_TRUE(python.waitForFinished(600000));
    EXPECT_EQ(python.exitCode(), 0) << zip.toStdString() << ": "
                                    << python.readAllStandardError().toStdString();
    std::vector<ZipEntry> entries;
    for (QJsonValue const& entry : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        entries.push_back({entry.toArray().at(0).toString(),
                           QByteArray::fromBase64(entry.toArray().at(1).toString().toLatin1())});
    return entries;
}

// The content of the first entry of the name; empty when there is none.
inline QByteArray zipEntry(std::vector<ZipEntry> const& entries, QString const& name)
{
    for (ZipEntry const& entry : entries)
        if (entry.name == name)
            return entry.bytes;
    return {};
}

// Writes the entries, stored, in their order, as the archive `zip` (replacing it).
inline void writeZipEntries(QString const& zip, std::vector<ZipEntry> const& entries)
{
    QJsonArray list;
    for (ZipEntry const& entry : entries)
        list.append(QJsonArray{entry.name, QString::fromLatin1(entry.bytes.toBase64())});
    QTemporaryFile json;
    ASSERT_TRUE(json.open());
    json.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
    json.flush();
    QString const script =
        QStringLiteral("import base64, json, sys, warnings, zipfile\n"
                       "warnings.simplefilter('ignore')\n"
                       "entries = json.load(open(sys.argv[2]))\n"
                       "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
                       "    for name, data in entries: z.writestr(name, base64.b64decode(data))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, zip, json.fileName()});
    ASSERT_TRUE(python.waitForFinished(600000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

} // namespace pellix::test
