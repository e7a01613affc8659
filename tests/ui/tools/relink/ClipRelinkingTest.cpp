#include "ui/tools/ToolsTestSupport.h"
#include "ui/tools/OnModal.h"

#include "core/TovaSettings.h"
#include "interchange/EditEntry.h"
#include "project/RelinkItemFactory.h"
#include "ui/tools/relink/ClipRelinkingModel.h"
#include "ui/tools/relink/ClipRelinkingTool.h"
#include "ui/tools/relink/RelinkerSearchDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableView>
#include <QTest>


namespace {

// Points the settings store at a file of the test's own while it lives.
class PreferencesFile
{
public:
    explicit PreferencesFile(QString path) : m_saved(TovaSettings::App_Preferences_Path), path(std::move(path))
    {
        TovaSettings::App_Preferences_Path = this->path;
    }
    ~PreferencesFile() { TovaSettings::App_Preferences_Path = m_saved; }

private:
    QString m_saved;

public:
    QString const path;
};

class ClipRelinkingTest : public ToolsTest
{
protected:
    // A file with the given path below the tree's root, folders made on the way.
    QString touch(QString const& relative)
    {
        QString const path = root() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }
    QString root() const { return QString::fromStdString(m_dir.path()) + QStringLiteral("/tree"); }

    static QString nested(int levels, QString const& leaf)
    {
        QStringList parts;
        for (int i = 1; i <= levels; ++i)
            parts << QStringLiteral("l%1").arg(i);
        parts << leaf;
        return parts.join(QLatin1Char('/'));
    }

    struct Reference
    {
        boost::shared_ptr<ExternalFileResource> resource;
        boost::shared_ptr<ZarnProject::RelinkItem> item;
    };
    static Reference reference(QString const& recorded)
    {
        Reference r;
        r.resource = boost::make_shared<ExternalFileResource>();
        r.resource->setPath(recorded);
        r.item = ZarnProject::RelinkItemFactory::makeLegacyRelinkItem(r.resource);
        return r;
    }
};

TEST_F(ClipRelinkingTest, SearchesNineLevelsBelowAFolderButNotTen)
{
    QString const nine = touch(nested(9, QStringLiteral("NINE_001.K7Q")));
    touch(nested(10, QStringLiteral("TEN_001.K7Q")));
    touch(nested(2, QStringLiteral("NINE_001.txt")));
    Reference const a = reference(QStringLiteral("/old/NINE_001.K7Q"));
    Reference const b = reference(QStringLiteral("/old/TEN_001.K7Q"));
    ClipRelinkingModel model;
    ASSERT_TRUE(model.setProjectFileMap({a.item, b.item}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.relinkFrom(QStringList{root()});

    EXPECT_EQ(model.index(0, 1).data().toString(), nine);
    EXPECT_EQ(model.index(1, 1).data().toString(), ClipRelinkingModel::NoFileSelected);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model.index(0, 1));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), model.index(1, 1));
    // The search alone commits nothing.
    EXPECT_EQ(a.resource->getPath(), QStringLiteral("/old/NINE_001.K7Q"));
}

TEST_F(ClipRelinkingTest, AFileChosenInAClipFolderSearchesTheWholeMagazine)
{
    QString const chosen = touch(QStringLiteral("A001.VQK/A001_C001.VDF/A001_C001_001.K7Q"));
    // Deeper than a plain folder would be searched: inside a magazine every level counts.
    QString const deep = touch(QStringLiteral("A001.VQK/") + nested(12, QStringLiteral("A001_C002_001.K7Q")));
    QString const outside = touch(QStringLiteral("elsewhere/A001_C003_001.K7Q"));
    Reference const a = reference(QStringLiteral("/card/A001_C001_001.K7Q"));
    Reference const b = reference(QStringLiteral("/card/A001_C002_001.K7Q"));
    Reference const c = reference(QStringLiteral("/card/A001_C003_001.K7Q"));
    ClipRelinkingModel model;
    ASSERT_TRUE(model.setProjectFileMap({a.item, b.item, c.item}));
    EXPECT_TRUE(model.setData(model.index(0, 1), chosen, Qt::EditRole));

    EXPECT_EQ(model.index(0, 1).data().toString(), chosen);
    EXPECT_EQ(model.index(1, 1).data().toString(), deep);
    EXPECT_EQ(model.index(2, 1).data().toString(), ClipRelinkingModel::NoFileSelected);
    (void)outside;
}

TEST_F(ClipRelinkingTest, MatchingIsContainmentIgnoringCaseAndTheFirstFindWins)
{
    QString const found = touch(QStringLiteral("x/a001_c001_0101ab_001.k7q"));
    touch(QStringLiteral("y/A001_C001_0101AB_002.K7Q"));
    ClipRelinkingModel model;
    Reference const a = reference(QStringLiteral("A001_C001_0101AB"));
    Reference const b = reference(QStringLiteral("/vol/0101AB"));
    Reference const folder = reference(QStringLiteral("/vol/recorded/"));
    ASSERT_TRUE(model.setProjectFileMap({a.item, b.item, folder.item}));
    model.relinkFile(found);
    EXPECT_EQ(model.index(0, 1).data().toString(), found);
    EXPECT_EQ(model.index(1, 1).data().toString(), found);
    // A recorded folder has no file name to match, so nothing found may claim it.
    EXPECT_EQ(model.index(2, 1).data().toString(), ClipRelinkingModel::NoFileSelected);
    model.relinkFile(root() + QStringLiteral("/y/A001_C001_0101AB_002.K7Q"));
    EXPECT_EQ(model.index(0, 1).data().toString(), found);
}

TEST_F(ClipRelinkingTest, TheExactFileNameWinsOverANameThatContainsIt)
{
    QString const longer = touch(QStringLiteral("a/A001_C001.K7Q"));
    QString const exact = touch(QStringLiteral("b/c001.k7q"));
    QString const later = touch(QStringLiteral("c/C001.K7Q"));
    // Whichever the search meets first, the row ends on the recorded name itself, and the first exact find
    // is kept.
    for (QStringList const& order : {QStringList{longer, exact, later}, QStringList{exact, longer, later}}) {
        ClipRelinkingModel model;
        Reference const clip = reference(QStringLiteral("/vol/card/C001.K7Q"));
        ASSERT_TRUE(model.setProjectFileMap({clip.item}));
        for (QString const& path : order)
            model.relinkFile(path);
        EXPECT_EQ(model.index(0, 1).data().toString(), exact) << order.join(',').toStdString();
    }
    // Through the folder search as the dialog runs it.
    ClipRelinkingModel model;
    Reference const clip = reference(QStringLiteral("/vol/card/C001.K7Q"));
    ASSERT_TRUE(model.setProjectFileMap({clip.item}));
    model.relinkFrom(QStringList{root() + QStringLiteral("/a"), root() + QStringLiteral("/c")});
    EXPECT_EQ(model.index(0, 1).data().toString(), later);
}

TEST_F(ClipRelinkingTest, AChosenFileThatIsBlankOrMissingChangesNothing)
{
    Reference const a = reference(QStringLiteral("/old/A.K7Q"));
    ClipRelinkingModel model;
    ASSERT_TRUE(model.setProjectFileMap({a.item}));
    for (QString const& value : {QString(), root() + QStringLiteral("/missing.K7Q")}) {
        EXPECT_TRUE(model.setData(model.index(0, 1), value, Qt::EditRole));
        EXPECT_EQ(model.index(0, 1).data().toString(), ClipRelinkingModel::NoFileSelected) << value.toStdString();
        EXPECT_FALSE(model.rows().first()->relinked);
    }
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("x"), Qt::DisplayRole));
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.index(0, 1).data(Qt::EditRole).isValid());
}

TEST_F(ClipRelinkingTest, ImportRowsResolveLinksAndProjectRowsKeepThem)
{
    QString const target = touch(QStringLiteral("real/B001_C001_001.K7Q"));
    QString const link = root() + QStringLiteral("/link.K7Q");
    ASSERT_TRUE(QFile::link(target, link));

    Reference const project = reference(QStringLiteral("/old/B001_C001_001.K7Q"));
    ClipRelinkingModel projectModel;
    ASSERT_TRUE(projectModel.setProjectFileMap({project.item}));
    projectModel.setData(projectModel.index(0, 1), link, Qt::EditRole);
    EXPECT_EQ(projectModel.index(0, 1).data().toString(), link);

    auto entry = boost::make_shared<import::EditEntry>();
    entry->file = boost::make_shared<import::ImporterFileResource>();
    entry->name = QStringLiteral("B001_C001");
    import::EditEntryList entries{entry};
    ClipRelinkingModel importModel;
    ASSERT_TRUE(importModel.setImportEditEntries(&entries));
    importModel.setData(importModel.index(0, 1), link, Qt::EditRole);
    EXPECT_EQ(importModel.index(0, 1).data().toString(), QFileInfo(target).canonicalFilePath());
}

TEST_F(ClipRelinkingTest, OkCommitsThroughTheRelinkItemsAndCancelCommitsNothing)
{
    QString const moved = touch(QStringLiteral("new/C001_C001_001.K7Q"));
    for (bool const ok : {true, false}) {
        Reference const a = reference(QStringLiteral("/old/C001_C001_001.K7Q"));
        ClipRelinkingTool tool;
        OnModal<ClipRelinkingTool> driver([&](ClipRelinkingTool* dialog) {
            dialog->model()->relinkFrom(QStringList{root() + QStringLiteral("/new")});
            ok ? dialog->accept() : dialog->reject();
        });
        tool.onProjectLoadFileMap({a.item});
        EXPECT_EQ(driver.runs, 1);
        EXPECT_EQ(a.resource->getPath(), ok ? moved : QStringLiteral("/old/C001_C001_001.K7Q"));
    }
}

TEST_F(ClipRelinkingTest, OkRelinksABinClipWhoseFolderMoved)
{
    std::string const original = m_dir.path() + "/card";
    QString const recorded = QString::fromStdString(pellix::test::makeK7QClip(original, pellix::test::tinySpec(), 1));
    QDir().mkpath(root());
    QString const moved = root() + QStringLiteral("/card");
    ASSERT_TRUE(QDir().rename(QString::fromStdString(original), moved));
    auto const lazy = boost::make_shared<TOVA::LazyClip>(recorded, 0);
    ZarnProject::RelinkItemList const items = ZarnProject::RelinkItemFactory::makeLazyClipRelinkItems(lazy, false);
    ASSERT_EQ(items.size(), 1);

    ClipRelinkingTool tool;
    OnModal<ClipRelinkingTool> driver([&](ClipRelinkingTool* dialog) {
        dialog->model()->relinkFrom(QStringList{root()});
        dialog->accept();
    });
    tool.onProjectLoadFileMap(items);
    ASSERT_EQ(driver.runs, 1);
    QString const expected = moved + recorded.mid(int(original.size()));
    EXPECT_EQ(lazy->getPath().toStdString(), expected.toStdString());
}

TEST_F(ClipRelinkingTest, ALoadWithoutRowsShowsNothingAndKeepsTheKind)
{
    ClipRelinkingTool tool;
    Reference const a = reference(QStringLiteral("/old/A.K7Q"));
    {
        OnModal<ClipRelinkingTool> driver([](ClipRelinkingTool* dialog) { dialog->reject(); });
        tool.onProjectLoadFileMap({a.item});
        EXPECT_EQ(driver.runs, 1);
    }
    OnModal<ClipRelinkingTool> driver([](ClipRelinkingTool* dialog) { dialog->reject(); });
    tool.onProjectLoadFileMap({});
    import::EditEntryList entries;
    tool.onImportLoadEditEntries(&entries);
    QTest::qWait(50);
    EXPECT_EQ(driver.runs, 0);
    EXPECT_EQ(tool.model()->sourceKind(), ClipRelinkingModel::SourceProject);
}

TEST_F(ClipRelinkingTest, ImportEntriesAreMarkedFoundOnlyWhenAccepted)
{
    QString const left = touch(QStringLiteral("A002.VQK/A002_C004.VDF/A002_C004_0202XY_001.K7Q"));
    QString const right = touch(QStringLiteral("A002.VQK/A002_C005.VDF/A002_C005_0202XY_001.K7Q"));
    auto entry = boost::make_shared<import::EditEntry>();
    entry->file = boost::make_shared<import::ImporterFileResource>();
    entry->rightFile = boost::make_shared<import::ImporterFileResource>();
    entry->name = QStringLiteral("A002_C004_0202XY");
    entry->rightName = QStringLiteral("A002_C005_0202XY");
    auto found = boost::make_shared<import::EditEntry>();
    found->file = boost::make_shared<import::ImporterFileResource>();
    found->file->linked = true;
    found->name = QStringLiteral("A002_C009");
    import::EditEntryList entries{entry, found};

    ClipRelinkingTool tool;
    OnModal<ClipRelinkingTool> driver([&](ClipRelinkingTool* dialog) {
        EXPECT_EQ(dialog->model()->rowCount(), 2);
        dialog->model()->setData(dialog->model()->index(0, 1), left, Qt::EditRole);
        dialog->accept();
    });
    tool.onImportLoadEditEntries(&entries);
    ASSERT_EQ(driver.runs, 1);
    EXPECT_TRUE(entry->file->linked);
    EXPECT_TRUE(entry->rightFile->linked);
    EXPECT_EQ(entry->file->getPath(), QFileInfo(left).canonicalFilePath());
    EXPECT_EQ(entry->rightFile->getPath(), right);
    EXPECT_EQ(found->file->getPath(), QString());
}

TEST_F(ClipRelinkingTest, DoubleClickOnEitherColumnChoosesTheNewPath)
{
    QString const chosen = touch(QStringLiteral("pick/D001_001.K7Q"));
    Reference const a = reference(QStringLiteral("/old/D001_001.K7Q"));
    ClipRelinkingTool tool;
    tool.model()->setProjectFileMap({a.item});
    OnModal<QFileDialog> picker([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select File"));
        dialog->selectFile(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    tool.onTableDoubleClick(tool.model()->index(0, 0));
    ASSERT_EQ(picker.runs, 1);
    EXPECT_EQ(tool.model()->index(0, 1).data().toString(), chosen);
    EXPECT_EQ(tool.lastChosenFile(), chosen);
}

TEST_F(ClipRelinkingTest, SearchFoldersRoundTripThroughTheImportSettings)
{
    PreferencesFile const prefs(QString::fromStdString(m_dir.path()) + QStringLiteral("/prefs.ini"));
    QString const& ini = prefs.path;
    QString const one = root() + QStringLiteral("/one");
    QString const two = root() + QStringLiteral("/two");
    {
        QSettings seed(ini, QSettings::IniFormat);
        seed.setValue(QStringLiteral("import/import_sources"), QStringList{one});
    }
    {
        RelinkerSearchDialog dialog;
        EXPECT_EQ(dialog.getSearchDirectories(), QStringList{one});
        dialog.listModel()->setStringList({one, two, two});
        dialog.reject();
    }
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("import/import_sources")).toStringList(),
              QStringList{one});
    {
        RelinkerSearchDialog dialog;
        dialog.listModel()->setStringList({two, one, two});
        dialog.accept();
    }
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("import/import_sources")).toStringList(),
              (QStringList{two, one, two}));
    RelinkerSearchDialog reread;
    EXPECT_EQ(reread.getSearchDirectories(), (QStringList{two, one, two}));
}

TEST_F(ClipRelinkingTest, TheSearchButtonSearchesTheSavedFoldersOnlyWhenAccepted)
{
    PreferencesFile const prefs(QString::fromStdString(m_dir.path()) + QStringLiteral("/search.ini"));
    QString const& ini = prefs.path;
    QString const found = touch(QStringLiteral("mag/E001_001.K7Q"));
    QSettings(ini, QSettings::IniFormat)
        .setValue(QStringLiteral("import/import_sources"), QStringList{root() + QStringLiteral("/mag")});
    Reference const a = reference(QStringLiteral("/old/E001_001.K7Q"));
    ClipRelinkingTool tool;
    tool.model()->setProjectFileMap({a.item});
    for (bool const accept : {false, true}) {
        OnModal<RelinkerSearchDialog> driver([accept](RelinkerSearchDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Search for Clips"));
            accept ? dialog->accept() : dialog->reject();
        });
        tool.onSearchClicked();
        ASSERT_EQ(driver.runs, 1);
        EXPECT_EQ(tool.model()->index(0, 1).data().toString(), accept ? found : ClipRelinkingModel::NoFileSelected);
    }
}

} // namespace
