/*
 * Runs the preset tree code on real folders below a temporary directory: installing the factory
 * folder, loading a tree from its index files and converting a legacy tree. The fixture is built
 * anew for each test, so each has its own directory, and the tests begin with
 * PresetFactoryInstaller::install, which creates the root and its index. Further content is
 * arranged by writing index entries, files and links directly. Results are checked on the returned
 * nodes and again on disk, so that the two are held to agree.
 */
#include "PresetTestSupport.h"

#include "sidecar/PresetFactoryInstaller.h"
#include "sidecar/PresetFileNameDecorator.h"
#include "sidecar/PresetIndexFile.h"
#include "sidecar/PresetLegacyDataConverter.h"
#include "sidecar/PresetLegacyLoadJob.h"
#include "sidecar/PresetLoadJob.h"
#include "support/TempDir.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Serves as the folder's directory name below the root and also as the prefix of its keys in the
// root's index, as in factoryId/type.
QString const factoryId = QStringLiteral("2F580570-D271-11E0-9572-0800200C9A66");

class PresetTreeDiskTest : public ::testing::Test
{
protected:
    // Gives a path only. The folder does not exist until a test installs or creates it, which the
    // missing-root test relies on.
    QString root() const
    {
        return QString::fromStdString(m_dir.path()) + QStringLiteral("/Presets/LookPresets");
    }
    QString rootFile(QString const& name) const { return root() + QLatin1Char('/') + name; }
    // A slash in the key selects a group of the ini file: "p1/name" reads the entry name in the
    // section p1.
    QVariant value(QString const& folder, QString const& key) const
    {
        return QSettings(PresetIndexFile::pathIn(folder), QSettings::IniFormat).value(key);
    }
    // The temporary QSettings writes its change when it is destroyed at the end of the statement,
    // so the code under test finds the value in the file.
    void setValue(QString const& folder, QString const& key, QVariant const& v) const
    {
        QSettings(PresetIndexFile::pathIn(folder), QSettings::IniFormat).setValue(key, v);
    }

    pellix::test::TempDir m_dir;
};

QStringList childNames(PresetTreeNodePtr const& folder)
{
    QStringList names;
    for (int i = 0; i < folder->getChildCount(); ++i)
        names.append(folder->getChildAt(i)->getName());
    return names;
}

// Makes decoration visible in the loaded names: the prefix list {"QLM2:"} and the name "twice"
// give "QLM2: twice". The other overload returns the name as it is.
class PrefixDecorator : public PresetFileNameDecorator
{
public:
    QString decorateName(PresetTreeModel*, QString const& name,
                         boost::shared_ptr<ClipLookSettings> const&) override
    {
        return name;
    }
    QString decorateName(QStringList const& prefixes, QString const& name, QString const&) override
    {
        return prefixes.value(0) + QLatin1Char(' ') + name;
    }
};

class RecordingConverter : public PresetLegacyDataConverter
{
public:
    // Writes the legacy id as the file's content, so a test can tell which legacy preset a data
    // file came from. For the id "broken" the && stops before writeAll, so the call fails and
    // leaves no file.
    bool saveData(QString const& legacyId, QString const& dataFile) override
    {
        return legacyId != QLatin1String("broken") && PresetTest::writeAll(dataFile, legacyId.toUtf8());
    }
};

// The fixed creation date lets a test check that it survives conversion and rereading. Children
// are attached by the caller.
PresetTreeDataPtr legacyItem(bool folder, QString const& name, QString const& id = QString())
{
    auto data = boost::make_shared<PresetTreeData>(folder);
    data->name = name;
    data->id = id;
    data->creationDate = QStringLiteral("03-04-2011");
    return data;
}

} // namespace

TEST_F(PresetTreeDiskTest, FactoryFolderIsInstalledOnceAndLoadsAsReadOnlyDefaults)
{
    PresetTest::LogCapture& log = PresetTest::LogCapture::instance();
    PresetFactoryInstaller::install(root(), PresetFactoryInstaller::lookFactoryPath());
    EXPECT_EQ(value(root(), QStringLiteral("child_ids")).toStringList(), QStringList{factoryId});
    EXPECT_EQ(value(root(), factoryId + QStringLiteral("/type")).toString(), QStringLiteral("folder"));
    QDir const installed(rootFile(factoryId));
    // One file more than the five presets that the loaded folder lists below.
    EXPECT_EQ(installed.entryList(QDir::Files).size(), 6);

    PresetTreeNodePtr const tree = PresetLoadJob::loadFolder(root(), nullptr, QStringList());
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->getChildCount(), 1);
    PresetTreeNodePtr const defaults = tree->getChildAt(0);
    EXPECT_EQ(defaults->getName(), QStringLiteral("Defaults"));
    EXPECT_TRUE(defaults->isReadOnly());
    EXPECT_TRUE(defaults->isExpanded());
    EXPECT_EQ(childNames(defaults),
              (QStringList{QStringLiteral("Film10"), QStringLiteral("3D LUT Disable"),
                           QStringLiteral("3D LUT Enable"), QStringLiteral("Cdl Disable"),
                           QStringLiteral("Cdl Enable")}));
    for (int i = 0; i < defaults->getChildCount(); ++i)
        EXPECT_TRUE(defaults->getChildAt(i)->isReadOnly());

    // A second start: nothing is copied over a file the user's folder holds now.
    QString const film = installed.filePath(QStringLiteral("94323D74-FECC-47D1-91AC-34620D961BAD"));
    ASSERT_TRUE(PresetTest::writeAll(film, "changed"));
    log.clear();
    PresetFactoryInstaller::install(root(), PresetFactoryInstaller::lookFactoryPath());
    EXPECT_EQ(PresetTest::readAll(film), QByteArray("changed"));
    EXPECT_TRUE(log.contains(QStringLiteral("User's version is 1, current version is 1")));
    // Comparing the whole list also shows that the second install did not register the folder
    // twice.
    EXPECT_EQ(value(root(), QStringLiteral("child_ids")).toStringList(), QStringList{factoryId});

    // Deleted by the user: registered again and copied back.
    QDir(rootFile(factoryId)).removeRecursively();
    // Removing the directory leaves its id in the root's index, so the list is emptied too.
    // Install then has to restore both the entry and the files.
    setValue(root(), QStringLiteral("child_ids"), QStringList());
    PresetFactoryInstaller::install(root(), PresetFactoryInstaller::lookFactoryPath());
    EXPECT_EQ(value(root(), QStringLiteral("child_ids")).toStringList(), QStringList{factoryId});
    EXPECT_TRUE(QFile::exists(film));
}

TEST_F(PresetTreeDiskTest, WithoutFactoryAMissingRootIsCreatedWithADummyIndex)
{
    PresetFactoryInstaller::install(root(), QString());
    EXPECT_EQ(value(root(), QStringLiteral("dummy")).toInt(), 0);
    EXPECT_TRUE(QFile::exists(rootFile(QStringLiteral("index.ini"))));
    PresetTreeNodePtr const tree = PresetLoadJob::loadFolder(root(), nullptr, QStringList());
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->getChildCount(), 0);
}

TEST_F(PresetTreeDiskTest, LoaderTakesExactTypesPlainIdsAndStopsAtLinkLoops)
{
    PresetFactoryInstaller::install(root(), QString());
    // Position -1 appends: the loaded children appear in the order of these calls.
    auto addChild = [this](QString const& id, QString const& type, QString const& name) {
        PresetIndexFile::insertChild(root(), -1, id,
                                     {{QStringLiteral("type"), type}, {QStringLiteral("name"), name}});
    };
    addChild(QStringLiteral("p1"), QStringLiteral("preset"), QStringLiteral("no data file"));
    addChild(QStringLiteral("f1"), QStringLiteral("Folder"), QStringLiteral("capital"));
    addChild(QStringLiteral(".."), QStringLiteral("folder"), QStringLiteral("up"));
    // The C++ literal stands for the id a\b, with a single backslash.
    addChild(QStringLiteral("a\\b"), QStringLiteral("preset"), QStringLiteral("separator"));
    addChild(QStringLiteral("loop"), QStringLiteral("folder"), QString());
    // Properties are stored under the id, so this second entry for p1 replaces the name "no data
    // file". The id is listed twice but has one name, and both children show "twice".
    addChild(QStringLiteral("p1"), QStringLiteral("preset"), QStringLiteral("twice"));
    // With a real directory in place, f1 can be left out only because of its type "Folder", not
    // because its folder is missing.
    ASSERT_TRUE(QDir(root()).mkpath(QStringLiteral("f1")));
    // A folder that lists a link back to the root.
    ASSERT_TRUE(QDir(root()).mkpath(QStringLiteral("loop")));
    PresetIndexFile::insertChild(rootFile(QStringLiteral("loop")), -1, QStringLiteral("back"),
                                 {{QStringLiteral("type"), QStringLiteral("folder")}});
    // Followed without a check, this would descend through loop, back, loop, back and so on
    // without end.
    ASSERT_TRUE(QFile::link(root(), rootFile(QStringLiteral("loop/back"))));

    PresetTest::LogCapture::instance().clear();
    PrefixDecorator decorator;
    PresetTreeNodePtr const tree = PresetLoadJob::loadFolder(root(), &decorator, {QStringLiteral("QLM2:")});
    ASSERT_TRUE(tree);
    // The one id listed twice gives two children; the capital type, "..", the separator are left out.
    EXPECT_EQ(childNames(tree),
              (QStringList{QStringLiteral("QLM2: twice"), QString(), QStringLiteral("QLM2: twice")}));
    // The path is made of the folder and the id. No such file was written, and the preset is
    // listed all the same.
    EXPECT_EQ(tree->getChildAt(0)->getDataFile(), rootFile(QStringLiteral("p1")));
    // The folder loop itself stays in the tree; its child back leads to the root, which is already
    // being loaded, and is dropped.
    EXPECT_EQ(tree->getChildAt(1)->getChildCount(), 0);
    EXPECT_TRUE(PresetTest::LogCapture::instance().contains(QStringLiteral("not a plain name")));
    // The stored name stays as it was.
    EXPECT_EQ(value(root(), QStringLiteral("p1/name")).toString(), QStringLiteral("twice"));
}

TEST_F(PresetTreeDiskTest, LegacyTreeIsConvertedBesideTheExistingRootContent)
{
    PresetFactoryInstaller::install(root(), PresetFactoryInstaller::lookFactoryPath());
    // Stands for the root itself, so it needs no name. Its children are placed below the existing
    // root, which makes Night the second child after Defaults.
    PresetTreeDataPtr const legacy = legacyItem(true, QString());
    PresetTreeDataPtr const folder = legacyItem(true, QStringLiteral("Night"));
    folder->expanded = true;
    folder->children = {legacyItem(false, QStringLiteral("Blue"), QStringLiteral("L1")),
                        legacyItem(false, QStringLiteral("Broken"), QStringLiteral("broken"))};
    legacy->children = {folder};

    PresetTest::LogCapture::instance().clear();
    RecordingConverter converter;
    PresetTreeNodePtr const tree = PresetLegacyLoadJob::loadFolder(root(), legacy, &converter);
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->getChildCount(), 2);
    EXPECT_EQ(tree->getChildAt(0)->getName(), QStringLiteral("Defaults"));
    PresetTreeNodePtr const night = tree->getChildAt(1);
    EXPECT_EQ(night->getName(), QStringLiteral("Night"));
    // The legacy folder had no id, so conversion gave it a new one of GUID length.
    EXPECT_EQ(night->getId().size(), 36);
    EXPECT_TRUE(PresetTest::LogCapture::instance().contains(QStringLiteral("Error saving preset Broken")));

    // The ids keep the order of the legacy children: the first belongs to Blue, the second to
    // Broken.
    QStringList const ids = value(night->getDirectory(), QStringLiteral("child_ids")).toStringList();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(PresetTest::readAll(night->getDirectory() + QLatin1Char('/') + ids.at(0)), QByteArray("L1"));
    // The failed preset keeps its index entry but has no data file, so one bad item does not stop
    // the conversion of the rest.
    EXPECT_FALSE(QFile::exists(night->getDirectory() + QLatin1Char('/') + ids.at(1)));

    // Read back from disk it is the same tree, the broken preset still listed.
    PresetTreeNodePtr const reread = PresetLoadJob::loadFolder(root(), nullptr, QStringList());
    ASSERT_EQ(reread->getChildCount(), 2);
    EXPECT_EQ(childNames(reread->getChildAt(1)),
              (QStringList{QStringLiteral("Blue"), QStringLiteral("Broken")}));
    EXPECT_TRUE(reread->getChildAt(1)->isExpanded());
    EXPECT_EQ(reread->getChildAt(1)->getCreationDate(), QStringLiteral("03-04-2011"));
}
