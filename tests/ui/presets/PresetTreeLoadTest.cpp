/*
 * Checks how PresetTreeModel behaves when loads overlap, decorate names, convert an older tree or
 * run out of memory. A load works on the global thread pool and its result reaches the model
 * through the event loop, so the tests wait for modelReset, or drain the pool and then the events,
 * before they read rows. The trees are written to disk first by another model over the same root,
 * or built by hand as PresetTreeData. Small decorators and converters defined here take part in
 * the loads, and what they return, write or throw shows up in the rows, the data files or a
 * message box.
 */
#include "PresetUiTestSupport.h"

#include "sidecar/PresetFactoryInstaller.h"
#include "sidecar/PresetFileNameDecorator.h"
#include "sidecar/PresetLegacyDataConverter.h"
#include "support/ModalScript.h"

#include <QTest>

#include <functional>
#include <new>

using PresetUiTest::PresetModelTest;
using PresetUiTest::TestPersister;

namespace {

// Only the overload that takes prefixes changes the name; the one that takes settings returns it
// as it is. A prefixed row therefore shows which overload the load went through.
class PrefixingDecorator : public PresetFileNameDecorator
{
public:
    QString decorateName(PresetTreeModel*, QString const& name,
                         boost::shared_ptr<ClipLookSettings> const&) override
    {
        return name;
    }
    QString decorateName(QStringList const& prefixes, QString const& name, QString const&) override
    {
        // value(0) gives an empty string for an empty list, so without prefixes the name would
        // only gain a leading space. With {"QLM2:"} and "Film" the result is "QLM2: Film".
        return prefixes.value(0) + QLatin1Char(' ') + name;
    }
};

} // namespace

TEST_F(PresetModelTest, OnlyTheNewestOfQuickRootChangesIsShown)
{
    QString const first = QString::fromStdString(m_dir.file("first"));
    QString const second = QString::fromStdString(m_dir.file("second"));
    TestPersister persister;
    // Each root gets 40 presets named after its folder, so the names alone tell which tree a model
    // shows, and a mix of two loads would show in the count.
    for (QString const& root : {first, second}) {
        PresetTreeModel writer(QStringLiteral("Look"));
        QSignalSpy reset(&writer, &QAbstractItemModel::modelReset);
        writer.setRootFolder(root);
        ASSERT_TRUE(reset.wait(60000));
        for (int i = 0; i < 40; ++i)
            writer.addNewData(&persister, QModelIndex(), QFileInfo(root).fileName());
    }

    PresetTreeModel model(QStringLiteral("Look"));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The loop makes 40 root changes without returning to the event loop, so later calls overtake
    // loads whose results have not been delivered yet.
    for (int round = 0; round < 20; ++round) {
        model.setRootFolder(first);
        model.setRootFolder(second);
    }
    // Waiting for the pool ends the workers only. Their results still sit in this thread's event
    // queue, so the events are processed afterwards, twice to take in what the first pass posts.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // A count above 1 would mean that an overtaken load still replaced the tree.
    EXPECT_EQ(reset.size(), 1);
    ASSERT_TRUE(model.getRoot());
    EXPECT_EQ(model.getRoot()->getDirectory(), second);
    EXPECT_EQ(names(model).count(QStringLiteral("second")), 40);
}

TEST_F(PresetModelTest, DecoratedNamesAreShownWhileTheStoredNameStays)
{
    {
        // The writing model lives in its own scope, so it is gone before another model opens the
        // same root.
        auto const model = makeModel();
        TestPersister persister;
        model->addNewData(&persister, QModelIndex(), QStringLiteral("Film"));
    }
    PresetTreeModel model(QStringLiteral("Look"));
    // The prefixes go in before the decorator, because setting the decorator together with the
    // root starts the load that uses them.
    model.setNameDecorationPrefixes({QStringLiteral("QLM2:")});
    PrefixingDecorator decorator;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setRootFolderNameDecorator(&decorator, m_root);
    ASSERT_TRUE(reset.wait(60000));
    ASSERT_EQ(names(model), QStringList{QStringLiteral("QLM2: Film")});
    // Column 2 holds the id, which is also the preset's group in the index file, so id + "/name"
    // reads the name as stored.
    QString const id = model.index(0, 2).data().toString();
    EXPECT_EQ(PresetUiTest::indexValue(m_root, id + QStringLiteral("/name")).toString(),
              QStringLiteral("Film"));
    // The lookup goes by the stored name: "Film" is found although the row reads "QLM2: Film".
    EXPECT_TRUE(model.nameExists(QModelIndex(), QStringLiteral("Film"), false, false));

    // A bundle of the tree imported into it reloads the tree with its decorated names, old and new.
    QString const bundle = QString::fromStdString(m_dir.file("Grades.zip"));
    ASSERT_TRUE(model.exportBundle(bundle));
    ASSERT_TRUE(model.importBundle(bundle));
    // wait() needs a further modelReset after the import; the one from the first load does not
    // satisfy it.
    ASSERT_TRUE(reset.wait(60000));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("QLM2: Film"));
    QModelIndex const imported = model.index(1, 0);
    // The import arrives as a folder named after the bundle file without ".zip". The folder name
    // stays undecorated, while the preset inside it gets the prefix.
    EXPECT_EQ(imported.data().toString(), QStringLiteral("Grades"));
    ASSERT_EQ(model.rowCount(imported), 1);
    EXPECT_EQ(model.index(0, 0, imported).data().toString(), QStringLiteral("QLM2: Film"));
}

TEST_F(PresetModelTest, AnOlderSingleFileTreeIsConvertedWhenTheRootHasNoIndexYet)
{
    class Converter : public PresetLegacyDataConverter
    {
    public:
        // Writes the id it is given as the content of the data file, so reading "L1" back below
        // proves that the preset's own id reached the converter.
        bool saveData(QString const& legacyId, QString const& dataFile) override
        {
            return PresetTest::writeAll(dataFile, legacyId.toUtf8());
        }
    };
    QString const legacyFile = QString::fromStdString(m_dir.file("Looks.xml"));
    ASSERT_TRUE(PresetTest::writeAll(legacyFile, "<old/>"));
    EXPECT_TRUE(PresetTreeModel::needsInitFromLegacy(m_root, legacyFile));

    // The constructor flag is true for a folder and false for a preset. The tree built here is
    // root, then "Night", then "Blue" with the id "L1".
    auto const root = boost::make_shared<PresetTreeData>(true);
    auto const folder = boost::make_shared<PresetTreeData>(true);
    folder->name = QStringLiteral("Night");
    auto const preset = boost::make_shared<PresetTreeData>(false);
    preset->name = QStringLiteral("Blue");
    preset->id = QStringLiteral("L1");
    folder->children = {preset};
    root->children = {folder};

    PresetTreeModel model(QStringLiteral("Look"));
    model.setFactoryPresetPath(PresetFactoryInstaller::lookFactoryPath());
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.initFromLegacyBundle(m_root, root, boost::make_shared<Converter>());
    ASSERT_TRUE(reset.wait(60000));
    EXPECT_EQ(names(model), (QStringList{QStringLiteral("Defaults"), QStringLiteral("Night")}));
    // The factory folder takes row 0, so "Night" is row 1 and "Blue" is its first child.
    QModelIndex const blue = model.index(0, 0, model.index(1, 0));
    EXPECT_EQ(blue.data().toString(), QStringLiteral("Blue"));
    EXPECT_EQ(PresetTest::readAll(model.getDataFile(blue)), QByteArray("L1"));
    // The same question was answered with true before the conversion; now the root has its index,
    // so a second conversion is not asked for.
    EXPECT_FALSE(PresetTreeModel::needsInitFromLegacy(m_root, legacyFile));
}

// A load of the tree that finds no memory on the pool (naming a preset, converting the older single file)
// ends there instead of ending the program: the tree shown stays, and the window says so.
TEST_F(PresetModelTest, ALoadThatFindsNoMemoryKeepsTheTreeShownAndIsSaid)
{
    class NoMemoryDecorator : public PresetFileNameDecorator
    {
    public:
        QString decorateName(PresetTreeModel*, QString const& name,
                             boost::shared_ptr<ClipLookSettings> const&) override
        {
            return name;
        }
        // This is the overload a load calls to name a preset, so the exception arises in the
        // middle of the load.
        QString decorateName(QStringList const&, QString const&, QString const&) override
        {
            throw std::bad_alloc();
        }
    };
    class NoMemoryConverter : public PresetLegacyDataConverter
    {
    public:
        bool saveData(QString const&, QString const&) override { throw std::bad_alloc(); }
    };
    {
        auto const model = makeModel();
        TestPersister persister;
        model->addNewData(&persister, QModelIndex(), QStringLiteral("Film"));
    }
    NoMemoryDecorator decorator;
    auto const legacy = boost::make_shared<PresetTreeData>(true);
    auto const preset = boost::make_shared<PresetTreeData>(false);
    preset->name = QStringLiteral("Blue");
    preset->id = QStringLiteral("L1");
    legacy->children = {preset};
    struct Road
    {
        char const* what;
        std::function<void(PresetTreeModel&)> load;
    };
    // The lambdas capture the decorator and the legacy tree by reference, so both have to outlive
    // the loop that runs them.
    Road const roads[] = {
        {"a named preset",
         [&](PresetTreeModel& model) { model.setRootFolderNameDecorator(&decorator, m_root); }},
        {"an older single file",
         [&](PresetTreeModel& model) {
             model.initFromLegacyBundle(m_root, legacy, boost::make_shared<NoMemoryConverter>());
         }},
    };
    for (Road const& road : roads) {
        SCOPED_TRACE(road.what);
        PresetTreeModel model(QStringLiteral("Look"));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // A normal load comes first, so there is a tree to keep and the reset count stands at 1
        // before the failing load.
        model.setRootFolder(m_root);
        ASSERT_TRUE(reset.wait(60000));
        ASSERT_EQ(names(model), QStringList{QStringLiteral("Film")});
        pellix::test::ModalScript script;
        // The answer is set up before the load starts, because the message box opens while
        // qWaitFor runs the event loop and would otherwise stay open.
        script.answer(QStringLiteral("Not Enough Memory"), QStringLiteral("OK"));
        road.load(model);
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.done(); }, 60000));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen().front().text,
                  QStringLiteral("Not enough memory to load the presets.\nNothing was changed."));
        // Draining the pool and the events gives a late reset the chance to arrive, so a count of
        // still 1 means the failed load never touched the tree.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_EQ(reset.size(), 1);
        EXPECT_EQ(names(model), QStringList{QStringLiteral("Film")});
    }
}
