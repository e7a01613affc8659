/*
 * Checks how a PresetTreeModel loads a root folder in the background and which names it then
 * shows. Each case first stores presets through a separate model, then points a new one at the
 * folder and waits for its modelReset, the sign that the loaded tree is in place.
 */
#include "PresetUiTestSupport.h"

#include "sidecar/PresetFileNameDecorator.h"

using PresetUiTest::PresetModelTest;
using PresetUiTest::TestPersister;

namespace {

class PrefixingDecorator : public PresetFileNameDecorator
{
public:
    QString decorateName(PresetTreeModel*, QString const& name,
                         boost::shared_ptr<ClipLookSettings> const&) override
    {
        return name;
    }
    // With "QLM2:" as first prefix, "Film" becomes "QLM2: Film". value(0) gives an empty string
    // for an empty list, where at(0) would fail.
    QString decorateName(QStringList const& prefixes, QString const& name, QString const&) override
    {
        return prefixes.value(0) + QLatin1Char(' ') + name;
    }
};

} // namespace

TEST_F(PresetModelTest, OnlyTheNewestOfQuickRootChangesIsShown)
{
    QString const first = QString::fromStdString(m_dir.file("first"));
    QString const second = QString::fromStdString(m_dir.file("second"));
    TestPersister persister;
    for (QString const& root : {first, second}) {
        PresetTreeModel writer(QStringLiteral("Look"));
        QSignalSpy reset(&writer, &QAbstractItemModel::modelReset);
        writer.setRootFolder(root);
        // Presets are added only once the writer has finished loading its root.
        ASSERT_TRUE(reset.wait(10000));
        for (int i = 0; i < 40; ++i)
            writer.addNewData(&persister, QModelIndex(), QFileInfo(root).fileName());
    }

    PresetTreeModel model(QStringLiteral("Look"));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Forty root changes follow without a return to the event loop, so results of earlier loads
    // must be discarded: one reset in all, for the last folder.
    for (int round = 0; round < 20; ++round) {
        model.setRootFolder(first);
        model.setRootFolder(second);
    }
    // Waiting ends the workers but delivers nothing to this thread; the event passes below do
    // that.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(reset.size(), 1);
    ASSERT_TRUE(model.getRoot());
    EXPECT_EQ(model.getRoot()->getDirectory(), second);
    EXPECT_EQ(names(model).count(QStringLiteral("second")), 40);
}

TEST_F(PresetModelTest, DecoratedNamesAreShownWhileTheStoredNameStays)
{
    {
        auto const model = makeModel();
        TestPersister persister;
        model->addNewData(&persister, QModelIndex(), QStringLiteral("Film"));
    }
    PresetTreeModel model(QStringLiteral("Look"));
    model.setNameDecorationPrefixes({QStringLiteral("QLM2:")});
    PrefixingDecorator decorator;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setRootFolderNameDecorator(&decorator, m_root);
    ASSERT_TRUE(reset.wait(10000));
    ASSERT_EQ(names(model), QStringList{QStringLiteral("QLM2: Film")});
    QString const id = model.index(0, 2).data().toString();
    // The index on disk must still hold the plain name, without the prefix.
    EXPECT_EQ(PresetUiTest::indexValue(m_root, id + QStringLiteral("/name")).toString(),
              QStringLiteral("Film"));
    EXPECT_TRUE(model.nameExists(QModelIndex(), QStringLiteral("Film"), false, false));
}
