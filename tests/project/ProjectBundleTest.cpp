/*
 * Covers the interchangeable containers that a project's named files are written to and read from:
 * a binary block in memory, XML text, a plain folder and a zip archive, together with the helper
 * that makes backup copies. The first two are filled, printed and loaded into a second bundle. The
 * zip bundle takes the most care, since it replaces the user's project file: files are added,
 * PostSave puts the result in place, and a bundle destroyed before that must leave the old file as
 * it was. A reader that finds nothing usable must leave the caller's bytes alone.
 */
#include "ProjectTestTree.h"

#include "core/CapturedLog.h"
#include "project/FileBackupUtilities.h"
#include "project/ProjectBundleFactory.h"
#include "project/ProjectDirectoryBundle.h"
#include "project/ProjectMemoryBundle.h"
#include "project/ProjectXmlBundle.h"
#include "project/ProjectZipBundle.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace ZarnProject;
using projecttest::readFile;
using projecttest::writeFile;

namespace {

TEST(ProjectMemoryBundle, SerialisesAndRefusesForeignOrShortBytes)
{
    ProjectMemoryBundle empty;
    // An empty bundle is a header of 12 bytes: the magic number, version 1 and a count of 0, each
    // four bytes with the highest first.
    EXPECT_EQ(empty.toString(), QByteArray::fromHex("a0b0c0d0"
                                                    "00000001"
                                                    "00000000"));

    ProjectMemoryBundle bundle;
    bundle.AddFile("index", "root/index.xml");
    // Empty content, zero bytes and a path outside ASCII must all survive the round trip.
    bundle.AddFile(QByteArray(), "root/a.VMK");
    bundle.AddFile(QByteArray("\0\1\2", 3), QString::fromUtf8("root/\xC3\xA9.VMK"));
    // Adding a path a second time replaces its content, so the bundle still holds three files.
    bundle.AddFile("replaced", "root/index.xml");
    QByteArray const bytes = bundle.toString();

    ProjectMemoryBundle read;
    ASSERT_TRUE(read.loadFromString(bytes));
    EXPECT_EQ(read.files(), bundle.files());
    QByteArray data("untouched");
    EXPECT_FALSE(read.GetFile(data, "root/missing"));
    EXPECT_EQ(data, "untouched");
    ASSERT_TRUE(read.GetFile(data, "root/index.xml"));
    EXPECT_EQ(data, "replaced");

    // QDataStream writes the highest byte first by default, which matches the layout checked
    // above, so a case can vary one header field at a time.
    auto const withHeader = [](quint32 magic, qint32 version, quint32 count) {
        QByteArray b;
        QDataStream out(&b, QIODevice::WriteOnly);
        out << magic << version << count;
        return b;
    };
    QByteArray const cases[] = {
        withHeader(0x12345678, 1, 0),          // another magic
        withHeader(0xA0B0C0D0, 2, 0),          // a newer version
        withHeader(0xA0B0C0D0, 1, 2000000000), // a count far above the entries there
        bytes.left(bytes.size() - 1),          // cut short
        bytes.left(6),
        QByteArray(),
    };
    for (QByteArray const& bad : cases) {
        EXPECT_FALSE(read.loadFromString(bad)) << bad.toHex().constData();
        // A refused load keeps what the bundle held before, so bad input does not cost the caller
        // its earlier content.
        EXPECT_EQ(read.files(), bundle.files());
    }
}

TEST(ProjectXmlBundle, PrintsOneFileElementPerFile)
{
    ProjectXmlBundle bundle;
    EXPECT_TRUE(bundle.AddFile("<a x=\"1\"/>\n", "left"));
    // Unlike the memory bundle, this one keeps both files of the same path, and GetFile answers
    // with the first.
    EXPECT_TRUE(bundle.AddFile("second", "left"));
    EXPECT_TRUE(bundle.AddFile("", QString::fromUtf8("r\xC3\xA9")));
    // Neither text fits into a CDATA section: XML has no zero character, and "]]>" would end the
    // section early.
    EXPECT_FALSE(bundle.AddFile(QByteArray("a\0b", 3), "nul"));
    EXPECT_FALSE(bundle.AddFile("x]]>y", "cdata"));
    QByteArray const text = bundle.toString();
    EXPECT_TRUE(text.startsWith(
        "<file path=\"left\">\n    <![CDATA[<a x=\"1\"/>\n]]>\n</file>\n<file path=\"left\">\n"))
        << text.constData();

    ProjectXmlBundle read;
    ASSERT_TRUE(read.loadFromString(text));
    QByteArray data;
    ASSERT_TRUE(read.GetFile(data, "left"));
    EXPECT_EQ(data, "<a x=\"1\"/>\n");
    EXPECT_FALSE(read.GetFile(data, "nul"));
    EXPECT_FALSE(read.GetFile(data, "LEFT"));
    // Printing again gives the same text, which shows that the duplicate and the empty file were
    // read as well.
    EXPECT_EQ(read.toString(), text);
    EXPECT_FALSE(read.loadFromString("<file path='x'><![CDATA[unclosed"));
}

TEST(ProjectBundles, DirectoryBundleAndBackups)
{
    QTemporaryDir dir;
    ProjectBundlePtr const bundle = ProjectBundleFactory::makeDirectoryBundle();
    QString const folder = dir.filePath("p/a/b");
    EXPECT_FALSE(bundle->DirectoryExists(folder));
    // None of the three levels exists yet, so the call has to create the parents too.
    EXPECT_TRUE(bundle->MakeDirectory(folder));
    EXPECT_TRUE(bundle->AddFile("abc", folder + "/f"));
    QByteArray data("keep");
    EXPECT_FALSE(bundle->GetFile(data, folder + "/missing"));
    EXPECT_EQ(data, "keep");
    ASSERT_TRUE(bundle->GetFile(data, folder + "/f"));
    EXPECT_EQ(data, "abc");
    EXPECT_TRUE(bundle->CopyFile(folder + "/f", folder + "/g"));
    // Copying does not overwrite: the second attempt fails because the target is there.
    EXPECT_FALSE(bundle->CopyFile(folder + "/f", folder + "/g"));

    // A file that does not exist yields a null path, and removeBackup below must accept such a
    // path without a check by the caller.
    EXPECT_TRUE(FileBackupUtilities::createBackup(dir.filePath("none")).isNull());
    writeFile(dir.filePath("x.plx"), "v1");
    EXPECT_EQ(FileBackupUtilities::createBackup(dir.filePath("x.plx")), dir.filePath("x.plx.bak"));
    // Names are tried in turn, .bak and then .bak1, so an earlier backup is not overwritten.
    EXPECT_EQ(FileBackupUtilities::createBackup(dir.filePath("x.plx")), dir.filePath("x.plx.bak1"));
    EXPECT_EQ(readFile(dir.filePath("x.plx.bak1")), "v1");
    FileBackupUtilities::removeBackup(dir.filePath("x.plx.bak"));
    FileBackupUtilities::removeBackup(QString());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.plx.bak")));
}

TEST(ProjectBundles, ZipBundleReplacesTheFileOnlyWhenComplete)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("p.plx");
    {
        CapturedLog const log;
        ProjectZipBundle writer(path, false);
        EXPECT_TRUE(writer.PreSave());
        EXPECT_TRUE(writer.GetFirstFileName().isNull());
        EXPECT_TRUE(writer.AddFile("first", "p.plx/index.xml"));
        // Until PostSave the content sits in a temporary file; nothing appears under the final
        // name.
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_TRUE(writer.PostSave());
        EXPECT_FALSE(log.contains("Created backup"));
        EXPECT_TRUE(writer.backupPath().isEmpty());
    }
    QByteArray const first = readFile(path);
    // Occupies the first backup name, so the backup retained further down has to move on to .bak1.
    writeFile(path + ".bak", "taken");
    {
        ProjectZipBundle writer(path, false);
        EXPECT_TRUE(writer.AddFile("second", "p.plx/index.xml"));
        // Not completed: the old file stays, the temporary one goes with the bundle, and the file, never
        // written, needed no copy.
    }
    EXPECT_EQ(readFile(path), first);
    // Hidden files are listed too, so a temporary file left behind under a dotted name would also
    // be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"p.plx", "p.plx.bak"}));
    {
        // A save that keeps the file it replaces gives it the next free backup name.
        ProjectZipBundle writer(path, false);
        // Must be asked for before PostSave, which is where the old file is replaced.
        writer.RetainBackup();
        EXPECT_TRUE(writer.AddFile("third", "p.plx/index.xml"));
        EXPECT_TRUE(writer.PostSave());
        EXPECT_EQ(writer.backupPath(), path + ".bak1");
    }
    EXPECT_EQ(readFile(path + ".bak1"), first);
    {
        // Backups of their own stay through later saves.
        ProjectZipBundle writer(path, false);
        EXPECT_TRUE(writer.AddFile("third", "p.plx/index.xml"));
        EXPECT_TRUE(writer.PostSave());
        EXPECT_TRUE(writer.backupPath().isEmpty());
    }
    EXPECT_EQ(readFile(path + ".bak"), "taken");
    EXPECT_EQ(readFile(path + ".bak1"), first);
    ProjectZipBundle reader(path, true);
    EXPECT_EQ(reader.GetFirstFileName(), "p.plx/index.xml");
    QByteArray data;
    ASSERT_TRUE(reader.GetFile(data, "p.plx/index.xml"));
    EXPECT_EQ(data, "third");
    // A bundle opened for reading refuses the calls that belong to a save.
    EXPECT_FALSE(reader.AddFile("x", "y"));
    EXPECT_FALSE(reader.PreSave());

    // A damaged entry is there but gives nothing: the caller's bytes stay as they were.
    QByteArray damaged = readFile(path);
    // The search works because the entry's text stands uncompressed in the archive. Changing it to
    // "thXrd" leaves the structure whole, but the content no longer fits its stored checksum.
    int const at = damaged.indexOf("third");
    ASSERT_GT(at, 0);
    damaged[at + 2] = 'X';
    writeFile(path, damaged);
    ProjectZipBundle damagedReader(path, true);
    data = "keep";
    EXPECT_FALSE(damagedReader.GetFile(data, "p.plx/index.xml"));
    EXPECT_EQ(data, "keep");
    // HasFile goes by the listed names, not by the content, so a caller can tell a damaged entry
    // from a missing one.
    EXPECT_TRUE(damagedReader.HasFile("p.plx/index.xml"));
    EXPECT_FALSE(damagedReader.HasFile("p.plx/other.xml"));
}

// However the file is named (relative to the working folder, through "..", with "//", through a linked
// folder, as a link to it), the backup a save keeps stays beside the file through a later save, and no
// other copy is left.
TEST(ProjectBundles, AKeptBackupStaysHoweverTheFileIsNamed)
{
    // Pairs a label for failure messages with a function that may first create folders or links
    // and then says where to stand and what name to use.
    struct Naming
    {
        char const* name;
        // The working folder and the name given, from the folder that holds p.plx.
        std::function<QPair<QString, QString>(QString const&)> given;
    };
    std::vector<Naming> const namings = {
        {"relative", [](QString const& folder) { return qMakePair(folder, QStringLiteral("p.plx")); }},
        {"parent",
         [](QString const& folder) {
             QDir().mkpath(folder + "/below");
             return qMakePair(folder + "/below", QStringLiteral("../p.plx"));
         }},
        {"dot-dot-in-full",
         [](QString const& folder) {
             QDir().mkpath(folder + "/below");
             return qMakePair(QDir::rootPath(), folder + "/below/../p.plx");
         }},
        {"double-slash",
         [](QString const& folder) { return qMakePair(QDir::rootPath(), folder + "//p.plx"); }},
        {"linked-folder",
         [](QString const& folder) {
             QFile::link(folder, folder + "-link");
             return qMakePair(QDir::rootPath(), folder + "-link/p.plx");
         }},
        {"link-then-dot-dot",
         [](QString const& folder) {
             QDir().mkpath(folder + "/inner");
             QDir().mkpath(folder + "/elsewhere");
             // Here hop leads to project/inner, so the system resolves hop/.. to the project
             // folder. Shortening the name as mere text would give elsewhere/p.plx, a different
             // file.
             QFile::link(folder + "/inner", folder + "/elsewhere/hop");
             return qMakePair(folder + "/elsewhere", QStringLiteral("hop/../p.plx"));
         }},
        {"link-to-the-file",
         [](QString const& folder) {
             QDir().mkpath(folder + "/links");
             // The link's target is relative to the folder of the link, so it leads from links up
             // to the real p.plx. The save has to reach that file, which is opened at the end
             // under its own name.
             QFile::link("../p.plx", folder + "/links/p.plx");
             return qMakePair(folder + "/links", QStringLiteral("p.plx"));
         }},
    };
    // The working folder belongs to the whole process. It is put back before the checks, so later
    // tests are unaffected and the temporary folder is no longer in use when it is removed.
    QString const cwd = QDir::currentPath();
    for (Naming const& naming : namings) {
        SCOPED_TRACE(naming.name);
        QTemporaryDir dir;
        // The project sits one level down so that the "-link" folder beside it is also removed
        // with the temporary folder.
        QString const folder = dir.filePath("project");
        QDir().mkpath(folder);
        QString const file = folder + "/p.plx";
        {
            ProjectZipBundle writer(file, false);
            EXPECT_TRUE(writer.AddFile("damaged", "p.plx/index.xml"));
            EXPECT_TRUE(writer.PostSave());
        }
        // Despite its name this is an intact archive; "damaged" is just the text of its entry.
        // These bytes must turn up in the backup.
        QByteArray const damaged = readFile(file);
        QPair<QString, QString> const given = naming.given(folder);
        ASSERT_TRUE(QDir::setCurrent(given.first));
        for (char const* content : {"first", "second"}) {
            ProjectZipBundle writer(given.second, false);
            // The first save keeps the file it replaces and the second does not ask for that. The
            // second is the critical one, since its own cleaning up must not remove the backup of
            // the first.
            if (std::strcmp(content, "first") == 0)
                writer.RetainBackup();
            EXPECT_TRUE(writer.AddFile(content, "p.plx/index.xml"));
            EXPECT_TRUE(writer.PostSave());
        }
        ASSERT_TRUE(QDir::setCurrent(cwd));
        EXPECT_EQ(readFile(file + ".bak"), damaged) << "the kept backup is gone";
        // Exactly two files may remain: a .bak1 would mean a needless second copy, and other names
        // a leftover temporary file.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"p.plx", "p.plx.bak"}));
        ProjectZipBundle reader(file, true);
        QByteArray data;
        ASSERT_TRUE(reader.GetFile(data, "p.plx/index.xml"));
        EXPECT_EQ(data, "second");
    }
}

} // namespace
