/*
 * Shared ground for the preset UI tests: one application object, a persister that keeps its bytes
 * in memory, readers for the index files, and a fixture that loads models over a temporary root.
 * The fixture makes sure the application exists before a model is built, starts a load by setting
 * the root and waits for the reset that delivers the tree.
 */
#pragma once

#include "sidecar/PresetTestSupport.h"

#include "sidecar/PresetFileDataPersister.h"
#include "sidecar/PresetIndexFile.h"
#include "sidecar/PresetTreeNode.h"
#include "ui/presets/PresetTreeModel.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace PresetUiTest {

// Creates the application at the first call and returns the same one afterwards; it is not
// deleted. If a plain QCoreApplication already exists, the cast gives null.
inline QApplication* app()
{
    if (!QCoreApplication::instance()) {
        // QApplication keeps referring to argc and argv for as long as it lives, so they are
        // static and not locals that end with this call.
        static int argc = 1;
        static char name[] = "test_sidecar_ui";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Writes the bytes it holds as a preset's data file.
class TestPersister : public PresetFileDataPersister
{
public:
    bool saveData(QString const& dataFile) override
    {
        // A forced failure returns before the path is recorded, so saved lists just the files that
        // a write was attempted for.
        if (fail)
            return false;
        saved.append(dataFile);
        return PresetTest::writeAll(dataFile, content);
    }
    bool loadData(QString const& dataFile) override
    {
        QFile file(dataFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        content = file.readAll();
        return true;
    }
    QString getExportFormat() const override { return QStringLiteral("MOV"); }
    QString getExportResolution() const override { return QStringLiteral("1920x1080"); }
    QString getExportFramerate() const override { return QStringLiteral("24"); }
    QString getExportOutputFolder() const override { return QStringLiteral("/out"); }

    QByteArray content = "data";
    bool fail = false;
    QStringList saved;
};

// Gives an invalid QVariant when the key is missing. A preset's values are reached with its id as
// the group, such as "<id>/name".
inline QVariant indexValue(QString const& folder, QString const& key)
{
    return QSettings(PresetIndexFile::pathIn(folder), QSettings::IniFormat).value(key);
}

inline QStringList childIds(QString const& folder)
{
    return indexValue(folder, QStringLiteral("child_ids")).toStringList();
}

// A model over a temporary root, with its first load arrived.
class PresetModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app();
        // This only composes the path; the folder is not created here, so a test starts with a
        // root that has no index.
        m_root = QString::fromStdString(m_dir.path()) + QStringLiteral("/Presets/Looks");
    }
    // Lets loads that are still running finish before the members, the temporary folder among
    // them, are destroyed.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(); }

    template <typename Model = PresetTreeModel>
    std::unique_ptr<Model> makeModel(QString const& factory = QString(),
                                     QString const& kind = QStringLiteral("Look"))
    {
        // The factory path is set before the root, because setting the root starts the load. With
        // the default empty path no factory folder appears among the rows.
        auto model = std::make_unique<Model>(kind);
        model->setFactoryPresetPath(factory);
        load(*model);
        return model;
    }
    void load(PresetTreeModel& model)
    {
        // The spy is connected before the load starts. A failed wait leaves only this helper, as
        // ASSERT returns from the function it stands in, so the calling test goes on.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setRootFolder(m_root);
        ASSERT_TRUE(reset.wait(60000));
    }
    QStringList names(PresetTreeModel const& model, QModelIndex const& parent = QModelIndex()) const
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(parent); ++row)
            result.append(model.index(row, 0, parent).data().toString());
        return result;
    }

    pellix::test::TempDir m_dir;
    QString m_root;
};

} // namespace PresetUiTest
