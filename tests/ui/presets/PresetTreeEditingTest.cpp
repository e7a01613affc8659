/*
 * Edits a preset tree on disk through its model and checks names, folders, index files and zip
 * bundles, with failing saves and exports and with malformed archives among the cases. Tests take
 * a model from the fixture, add items through a persister that writes their content, then compare
 * the model with the files under m_root. Where storage matters, a second model is made and read
 * afresh; where a step must fail, the state is recorded before it and compared after it. The
 * helpers build legacy trees, write raw zip entries and list an archive with an outside program.
 */
#include "PresetUiTestSupport.h"

#include "sidecar/PresetFactoryInstaller.h"
#include "sidecar/PresetLegacyDataConverter.h"

#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using PresetUiTest::PresetModelTest;
using PresetUiTest::TestPersister;

namespace {

// Writes the legacy id itself as the preset's content, so that a test can tell from a file which
// legacy item it came from.
class Converter : public PresetLegacyDataConverter
{
public:
    bool saveData(QString const& legacyId, QString const& dataFile) override
    {
        return PresetTest::writeAll(dataFile, legacyId.toUtf8());
    }
};

// Folders are made without an id; the caller fills in the children afterwards.
PresetTreeDataPtr legacyItem(bool folder, QString const& name, QString const& id = QString())
{
    auto data = boost::make_shared<PresetTreeData>(folder);
    data->name = name;
    data->id = id;
    return data;
}

// Writes a zip whose one entry has the given name, content and unix mode, with minizip itself: our own zip
// writer would not make the hostile entries.
bool writeRawZip(QString const& path, QByteArray const& name, QByteArray const& content, unsigned mode)
{
    zipFile const zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    zip_fileinfo info{};
    // The upper 16 bits of the external attributes hold the unix mode. A symbolic link with 0777
    // is octal 120777, or 0xA1FF, which gives 0xA1FF0000.
    info.external_fa = uLong(mode) << 16;
    // The 3 in the upper byte of the made-by field says Unix, so a reader takes the attributes
    // above as a file mode; the 20 stands for zip version 2.0. Method 0 stores the content
    // uncompressed.
    bool ok = zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0,
                                      -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                      (3 << 8) | 20, 0, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, content.constData(), unsigned(content.size())) == ZIP_OK;
    // The close calls stand left of the && so that they run even after a failure; with ok first, a
    // failed write would leave the archive open.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Needs the zipinfo program on the path. If it cannot start, the list is empty and the caller's
// comparison fails.
QStringList zipInfo(QString const& path)
{
    QProcess process;
    process.start(QStringLiteral("zipinfo"), {QStringLiteral("-l"), path});
    process.waitForFinished(600000);
    return QString::fromLocal8Bit(process.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST_F(PresetModelTest, NewNamesCountOnAndLookThroughDecorations)
{
    auto const model = makeModel();
    TestPersister persister;
    QModelIndex const first = model->addNewData(&persister, QModelIndex(), QString());
    model->addNewData(&persister, QModelIndex(), QString());
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("Look 01"), QStringLiteral("Look 02")}));
    // The names are now Look 03 and Look 02. The next one is Look 04: counting goes on from the
    // highest number and does not fill the free 01.
    model->setName(first, QStringLiteral("Look 03"));
    model->addNewData(&persister, QModelIndex(), QString());
    EXPECT_EQ(names(*model).last(), QStringLiteral("Look 04"));
    // A given name is taken as it stands, even when another item bears it.
    model->addNewData(&persister, QModelIndex(), QStringLiteral("Look 04"));
    EXPECT_EQ(names(*model).count(QStringLiteral("Look 04")), 2);
    // Folders are counted by themselves, so the Look names do not affect the number.
    EXPECT_EQ(model->getNodePtr(model->addNewFolder(QModelIndex()))->getName(), QStringLiteral("Folder 01"));

    model->setNameDecorationPrefixes({QStringLiteral("Legacy:")});
    model->addToNameDecorationPrefixes(QStringLiteral("QLM2:"));
    struct Case
    {
        QString name;
        bool ignoreCase;
        QString expected;
    };
    // A known prefix goes together with the blanks around the rest; a name without one keeps its
    // blanks. Case matters unless ignoreCase is set.
    for (Case const& c : {Case{QStringLiteral("QLM2:  Film "), false, QStringLiteral("Film")},
                          Case{QStringLiteral("qlm2: Film"), true, QStringLiteral("Film")},
                          Case{QStringLiteral("qlm2: Film"), false, QStringLiteral("qlm2: Film")},
                          Case{QStringLiteral(" Film "), true, QStringLiteral(" Film ")}}) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(model->getUndecoratedName(c.name, c.ignoreCase), c.expected);
    }
    // The search for free names looks through the decoration.
    model->setName(first, QStringLiteral("QLM2: Look 05"));
    model->addNewData(&persister, QModelIndex(), QString());
    EXPECT_EQ(names(*model).last(), QStringLiteral("Look 06"));
    // With these flags the name is found although both its prefix and its case differ from the
    // stored QLM2: Look 05. With the flags turned round, the bare name does not match the
    // decorated one.
    EXPECT_TRUE(model->nameExists(QModelIndex(), QStringLiteral("Legacy: look 05"), true, false));
    EXPECT_FALSE(model->nameExists(QModelIndex(), QStringLiteral("Look 05"), false, true));
}

TEST_F(PresetModelTest, AdditionsFindTheirFolderAndAFailedSaveChangesNothing)
{
    auto const model = makeModel(PresetFactoryInstaller::lookFactoryPath());
    TestPersister persister;
    QModelIndex const defaults = model->index(0, 0);
    QModelIndex const folder = model->addNewFolder(QModelIndex());
    QModelIndex const inFolder = model->addNewData(&persister, folder, QStringLiteral("A"));

    // A preset cannot hold children, so an addition aimed at one goes into the folder around it.
    QModelIndex const besidePreset = model->addNewData(&persister, inFolder, QStringLiteral("B"));
    EXPECT_EQ(besidePreset.parent(), folder);
    // An addition aimed at the read-only folder itself stays under it, while one aimed at a preset
    // inside it goes to the root.
    QModelIndex const intoReadOnly = model->addNewData(&persister, defaults, QStringLiteral("C"));
    EXPECT_EQ(intoReadOnly.parent(), defaults);
    QModelIndex const besideFactoryPreset =
        model->addNewData(&persister, model->index(0, 0, defaults), QStringLiteral("D"));
    EXPECT_FALSE(besideFactoryPreset.parent().isValid());
    // Column 2 of an item holds its id, which is also the name of its data file.
    EXPECT_EQ(model->getDataFile(besideFactoryPreset),
              m_root + QLatin1Char('/') + model->index(besideFactoryPreset.row(), 2).data().toString());

    // Ids, files and row count are recorded before the save is made to fail, so a leftover from
    // the attempt would show in one of them.
    QStringList const before = PresetUiTest::childIds(m_root);
    QStringList const files = QDir(m_root).entryList(QDir::Files);
    int const rows = model->rowCount();
    persister.fail = true;
    EXPECT_FALSE(model->addNewData(&persister, QModelIndex(), QStringLiteral("E")).isValid());
    EXPECT_EQ(model->rowCount(), rows);
    EXPECT_EQ(PresetUiTest::childIds(m_root), before);
    EXPECT_EQ(QDir(m_root).entryList(QDir::Files), files);
}

TEST_F(PresetModelTest, RemovingFoldersPresetsAndTemporaryItems)
{
    auto const model = makeModel();
    TestPersister persister;
    QModelIndex const folder = model->addNewFolder(QModelIndex());
    model->addNewFolder(folder);
    model->addNewData(&persister, folder, QStringLiteral("inside"));
    QString const folderDir = model->getNodePtr(folder)->getDirectory();
    QString const folderId = model->getNodePtr(folder)->getId();
    QModelIndex const preset = model->addNewData(&persister, QModelIndex(), QStringLiteral("top"));
    QString const presetFile = model->getDataFile(preset);
    // The root now holds the folder, the preset and the temporary item in rows 0 to 2. Each
    // removal takes row 0, as the next item moves up.
    model->addDummyData(QStringLiteral("Meta"), QModelIndex());

    model->removeData(model->index(0, 0));
    EXPECT_FALSE(QFileInfo::exists(folderDir));
    EXPECT_FALSE(PresetUiTest::childIds(m_root).contains(folderId));
    // Looks at the groups of the file too, since a group could stay behind after its id has left
    // the list of children.
    EXPECT_FALSE(
        QSettings(PresetIndexFile::pathIn(m_root), QSettings::IniFormat).childGroups().contains(folderId));

    model->removeData(model->index(0, 0));
    EXPECT_FALSE(QFileInfo::exists(presetFile));

    // Recorded after the preset is gone: removing the temporary item must leave the index file the
    // same to the byte and log nothing.
    QByteArray const index = PresetTest::readAll(PresetIndexFile::pathIn(m_root));
    PresetTest::LogCapture::instance().clear();
    model->removeData(model->index(0, 0));
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(PresetTest::readAll(PresetIndexFile::pathIn(m_root)), index);
    EXPECT_TRUE(PresetTest::LogCapture::instance().lines().isEmpty());
}

TEST_F(PresetModelTest, EditsAndALegacyImportReadBackFromDiskInAFreshModel)
{
    auto model = makeModel();
    TestPersister persister;
    QModelIndex const folder = model->addNewFolder(QModelIndex());
    model->addNewData(&persister, folder, QStringLiteral("one"));
    // Temporary items are not stored, so the fresh model below must show the folder with the
    // preset alone.
    model->addDummyData(QStringLiteral("Meta"), folder);

    // The root of the legacy tree has no name; its children go into a folder that bears the name
    // given to the import.
    PresetTreeDataPtr const legacy = legacyItem(true, QString());
    PresetTreeDataPtr const night = legacyItem(true, QStringLiteral("Night"));
    night->children = {legacyItem(false, QStringLiteral("Blue"), QStringLiteral("L1"))};
    legacy->children = {legacyItem(false, QStringLiteral("Red"), QStringLiteral("L0")), night};
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    model->importLegacyBundle(QStringLiteral("Old looks"), legacy, boost::make_shared<Converter>());
    // One signal for each new item: the folder Old looks, Red, Night and Blue.
    EXPECT_EQ(inserted.size(), 4);
    QModelIndex const imported = model->index(1, 0);
    EXPECT_EQ(names(*model, imported), (QStringList{QStringLiteral("Red"), QStringLiteral("Night")}));
    EXPECT_EQ(PresetTest::readAll(model->getDataFile(model->index(0, 0, imported))), QByteArray("L0"));

    // Indexes taken from the old model end with it, so everything below is looked up anew.
    model = makeModel();
    EXPECT_EQ(names(*model), (QStringList{QStringLiteral("Folder 01"), QStringLiteral("Old looks")}));
    EXPECT_EQ(names(*model, model->index(0, 0)), QStringList{QStringLiteral("one")});
    QModelIndex const reread = model->index(1, 0);
    EXPECT_EQ(names(*model, model->index(1, 0, reread)), QStringList{QStringLiteral("Blue")});
    TestPersister reader;
    EXPECT_TRUE(model->loadData(&reader, model->index(0, 0, model->index(0, 0))));
    EXPECT_EQ(reader.content, QByteArray("data"));
}

TEST_F(PresetModelTest, BundleHoldsExactlyTheStoredEntriesAndImportsUnderItsFileName)
{
    auto model = makeModel();
    TestPersister persister;
    QModelIndex const folder = model->addNewFolder(QModelIndex());
    QModelIndex const preset = model->addNewData(&persister, folder, QStringLiteral("one"));
    model->addDummyData(QStringLiteral("Meta"), folder);
    QString const folderId = model->getNodePtr(folder)->getId();
    QString const presetId = model->getNodePtr(preset)->getId();

    QString const bundle = QString::fromStdString(m_dir.file("Looks.zip"));
    EXPECT_TRUE(model->exportBundle(bundle));
    QStringList entries;
    for (QString const& line : zipInfo(bundle)) {
        QStringList const fields = line.simplified().split(QLatin1Char(' '));
        // Entry lines of regular files begin with a dash, which leaves out headings and totals.
        // They have ten fields, with the method at position 6 and the name last; this works
        // because the names contain no blanks.
        if (fields.size() >= 10 && line.startsWith(QLatin1Char('-'))) {
            EXPECT_EQ(fields.at(6), QStringLiteral("stor")) << line.toStdString();
            entries.append(fields.last());
        }
    }
    entries.sort();
    // The temporary item Meta must not appear: the bundle holds two index files and one preset.
    QStringList expected{QStringLiteral("index.ini"), folderId + QStringLiteral("/index.ini"),
                         folderId + QLatin1Char('/') + presetId};
    expected.sort();
    EXPECT_EQ(entries, expected);

    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    ASSERT_TRUE(model->importBundle(bundle));
    // The import finishes after importBundle() has returned. wait() counts signals that arrive
    // while it waits, so the reset has to come through the event loop.
    ASSERT_TRUE(reset.wait(60000));
    ASSERT_EQ(model->rowCount(), 2);
    // The bundle becomes a new folder behind the existing one, named Looks after Looks.zip. Its
    // contents keep their ids, so the same preset id now exists twice, in different directories.
    QModelIndex const imported = model->index(1, 0);
    EXPECT_EQ(imported.data().toString(), QStringLiteral("Looks"));
    ASSERT_EQ(names(*model, imported), QStringList{QStringLiteral("Folder 01")});
    QModelIndex const copy = model->index(0, 0, model->index(0, 0, imported));
    EXPECT_EQ(copy.data().toString(), QStringLiteral("one"));
    EXPECT_EQ(model->index(copy.row(), 2, copy.parent()).data().toString(), presetId);
}

// An export that cannot be written whole (here: past a file-size limit, or a preset file gone) reports
// it and leaves the bundle that was there, with no temporary file beside it.
TEST_F(PresetModelTest, AFailedExportKeepsTheOldBundle)
{
    auto model = makeModel();
    TestPersister persister;
    QModelIndex const folder = model->addNewFolder(QModelIndex());
    model->addNewData(&persister, folder, QStringLiteral("small"));
    QString const bundle = QString::fromStdString(m_dir.file("Looks.zip"));
    ASSERT_TRUE(model->exportBundle(bundle));
    QByteArray const old = PresetTest::readAll(bundle);
    QString const folderPath = QFileInfo(bundle).absolutePath();
    // A function, not a list, so that the directory is read again after each failed export. Names
    // with a leading dot are listed because of the Hidden flag.
    auto const temporaries = [&] {
        return QDir(folderPath)
            .entryList(QStringList{QStringLiteral(".Looks.zip*")}, QDir::Files | QDir::Hidden);
    };

    // Entries are stored uncompressed, so this preset alone needs 200000 bytes in the bundle, far
    // beyond the small old one plus 4096.
    persister.content = QByteArray(200000, 'x');
    QModelIndex const large = model->addNewData(&persister, folder, QStringLiteral("large"));
    // The size limit holds for a whole process and, once the hard limit is lowered, an ordinary
    // process cannot raise it again, so the export runs in a child.
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process. When it is ignored, the write fails with an
        // error instead, and exportBundle() can report it.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{rlim_t(old.size() + 4096), rlim_t(old.size() + 4096)};
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit() skips destructors and exit handlers, which in the child would act on directories
        // the parent still uses. Status 3 means that the export reported failure.
        _exit(model->exportBundle(bundle) ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Tells a child that returned a result from one that was killed. Its log lines stay in its own
    // memory, so the parent checks the status and the files.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(PresetTest::readAll(bundle), old);
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(QLatin1Char(',')).toStdString();

    // The second way to fail: the tree still lists the preset, but its file is gone. This runs in
    // the test's own process, so the log can be checked as well.
    ASSERT_TRUE(QFile::remove(model->getDataFile(large)));
    PresetTest::LogCapture::instance().clear();
    EXPECT_FALSE(model->exportBundle(bundle));
    EXPECT_TRUE(
        PresetTest::LogCapture::instance().contains(QStringLiteral("Error exporting the preset bundle")));
    EXPECT_EQ(PresetTest::readAll(bundle), old);
    EXPECT_TRUE(temporaries().isEmpty());
}

TEST_F(PresetModelTest, HostileBundlesAreRefusedWithNothingWritten)
{
    auto const model = makeModel();
    // 1 << 16 is 65536, the number in the expected message; the oversize entry has 1 << 17, or
    // 131072, bytes.
    model->setMaxBundleSize(1 << 16);
    struct Case
    {
        char const* label;
        QByteArray name;
        QByteArray content;
        unsigned mode;
        char const* reason;
    };
    QByteArray const big(1 << 17, 'x');
    for (Case const& c :
         {Case{"parent", "../x", "escape", S_IFREG | 0644, "no plain relative name"},
          Case{"nested parent", "a/../../x", "escape", S_IFREG | 0644, "no plain relative name"},
          Case{"absolute", "/x", "escape", S_IFREG | 0644, "no plain relative name"},
          Case{"symlink", "link", "/etc", S_IFLNK | 0777, "is a symbolic link"},
          Case{"oversize", "big", big, S_IFREG | 0644, "more than 65536 bytes"}}) {
        SCOPED_TRACE(c.label);
        QString const bundle = QString::fromStdString(m_dir.file(std::string(c.label) + ".zip"));
        ASSERT_TRUE(writeRawZip(bundle, c.name, c.content, c.mode));
        // Recorded anew for each case, so that a change is pinned to the bundle that caused it.
        QStringList const before = QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QByteArray const index = PresetTest::readAll(PresetIndexFile::pathIn(m_root));
        PresetTest::LogCapture::instance().clear();
        EXPECT_FALSE(model->importBundle(bundle));
        // Checking the reason shows that the bundle was refused for the property under test and
        // not for some other fault in the archive.
        EXPECT_TRUE(PresetTest::LogCapture::instance().contains(QString::fromLatin1(c.reason)));
        EXPECT_EQ(QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(PresetTest::readAll(PresetIndexFile::pathIn(m_root)), index);
        EXPECT_EQ(model->rowCount(), 0);
        // The listing above is not recursive and shows nothing outside m_root, so this path is
        // checked by itself.
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(m_dir.path()) + QStringLiteral("/Presets/x")));
    }
    // The same writer's plain entry is taken.
    QString const plain = QString::fromStdString(m_dir.file("plain.zip"));
    // Without this check, the refusals above could be due to writeRawZip() making archives that
    // the import cannot read at all.
    ASSERT_TRUE(writeRawZip(plain, "x", "content", S_IFREG | 0644));
    EXPECT_TRUE(model->importBundle(plain));
}
