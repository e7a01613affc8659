// What the project UI suites share: the application, a private settings and autosave folder per test, a
// script that answers the real modal dialogs from a timer, and a bin panel stand-in.
#pragma once

#include "support/ModalScript.h"
#include "ui/widgets/model/ModelWidgetsTestSupport.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/TovaSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/project/ZarnTovaProjectFactory.h"
#include "ui/project/ZarnTovaProjectProvider.h"
#include "ui/bins/model/BinTreeModel.h"
#include "support/QtPrinters.h"
#include "ui/browser/model/ClipSelectionInterface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include <ostream>


namespace projectui {

using pellix::test::dialogText;
using pellix::test::findButton;
using pellix::test::ModalScript;

// Edits of the bin tree as the bin panel makes them: one undoable step.
class InsertItemsCommand : public QUndoCommand
{
public:
    // Takes the list by value and moves it in. The text becomes the name of the undo step.
    InsertItemsCommand(BinTreeModel* model, QModelIndex const& bin,
                       QList<boost::shared_ptr<TOVA::LazyClip>> items, QString const& text)
        : QUndoCommand(text), m_model(model), m_bin(bin), m_items(std::move(items))
    {
    }
    // QUndoStack::push() calls redo() itself, so pushing the command is what inserts the rows;
    // callers must not insert them as well.
    void redo() override
    {
        m_model->internalAppendRows(m_bin, m_model->getBinItem(m_bin), m_items);
    }
    void undo() override
    {
        // Removes as many rows as redo() added, from the end of the bin. With 2 rows before and 3
        // items added, the passes take rows 4, 3 and 2. This relies on the items being the last
        // rows again, which holds while every edit of the bin goes through the same undo stack.
        auto const bin = m_model->getBinItem(m_bin);
        for (int i = m_items.size() - 1; i >= 0; --i) {
            int const row = m_model->rowCount(m_bin) - 1;
            if (row >= 0)
                m_model->internalRemoveRow(m_bin, row, bin, bin->getContentAt(row));
        }
    }

private:
    // Not owned: the model has to outlive each command that points to it.
    BinTreeModel* m_model;
    QPersistentModelIndex m_bin;
    // These shared references keep the clips alive while the step is undone, so that redo() can
    // insert the same objects again.
    QList<boost::shared_ptr<TOVA::LazyClip>> m_items;
};

// The bin panel, as far as the manager and the open commands use it.
class TestBinPanel : public ZarnTovaProjectProvider, public ClipSelectionInterface
{
public:
    explicit TestBinPanel(ZarnTovaProjectFactory* factory) : m_factory(factory) {}

    ZarnTovaProjectPtr getActiveProject() const override { return m_active; }
    void openProject(ZarnTovaProjectPtr const& project) override
    {
        // Stored before setActive(), so code that runs during that call and asks the panel already
        // gets the new project. A null project is accepted and leaves none active.
        m_active = project;
        if (project)
            project->setActive();
    }
    bool closeActiveProject() override
    {
        // False means either that nothing was open or that close() refused, for example after
        // Cancel; in the second case the project stays active.
        if (!m_active || !m_active->close())
            return false;
        m_active.reset();
        return true;
    }
    ZarnTovaProjectPtr closeActiveProjectAndKeepOneOpen() override
    {
        return closeProjectAndKeepOneOpen(m_active);
    }
    ZarnTovaProjectPtr closeProjectAndKeepOneOpen(ZarnTovaProjectPtr const& project) override
    {
        // A refused close returns null and leaves the active project alone.
        if (!project || !project->close())
            return ZarnTovaProjectPtr();
        // Created only after the close went through, so a cancelled close uses up no project
        // number. When called through closeActiveProjectAndKeepOneOpen(), the parameter refers to
        // m_active itself, so after openProject() it names the fresh project, not the closed one.
        ZarnTovaProjectPtr const fresh = m_factory->createProject();
        openProject(fresh);
        return fresh;
    }

    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinLazyClips() const override { return {}; }
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinSelectedLazyClips() const override { return {}; }
    void addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>> const& clips) override
    {
        // Recorded before the check for a project, so a test can see the request even when none is
        // open. The list grows over calls, while binName and binFiles hold the last call only.
        addedClips += clips;
        if (!m_active)
            return;
        QList<boost::shared_ptr<TOVA::LazyClip>> items;
        for (auto const& clip : clips)
            items << boost::shared_ptr<TOVA::LazyClip>(
                new TOVA::LazyClip(clip, m_active->getModel()->getColorVersion()));
        // The stack takes ownership of the command and runs it at once.
        m_active->getUndoStack()->push(new InsertItemsCommand(
            m_active->getModel(), m_active->getModel()->getRootIndex(), items, QStringLiteral("Add Clips")));
    }
    void openNewBinWithFiles(QString const& name, QStringList const& files, QString const& undoText) override
    {
        binName = name;
        binFiles = files;
        if (files.isEmpty() || !m_active)
            return;
        boost::shared_ptr<TOVA::BinClip> const bin(new TOVA::BinClip(name));
        boost::shared_ptr<TOVA::LazyClip> const binNode(
            new TOVA::LazyClip(bin, m_active->getModel()->getColorVersion()));
        // The bin is filled before it enters the model, so the model sees one inserted row and a
        // single undo takes away the bin with its files.
        for (QString const& file : files) {
            boost::shared_ptr<TOVA::LazyClip> const entry(
                new TOVA::LazyClip(file, m_active->getModel()->getColorVersion()));
            entry->setParent(binNode);
            bin->appendClip(entry);
        }
        m_active->getUndoStack()->push(new InsertItemsCommand(
            m_active->getModel(), m_active->getModel()->getRootIndex(), {binNode}, undoText));
    }

    QList<boost::shared_ptr<TOVA::Clip>> addedClips;
    QString binName;
    QStringList binFiles;

private:
    ZarnTovaProjectFactory* m_factory;
    ZarnTovaProjectPtr m_active;
};

// A private preferences file and application data folder (where the autosave vault lives) per test.
class ProjectUiTest : public ::testing::Test
{
protected:
    // This work is in the constructor, not in SetUp(), because derived fixtures already call
    // factory() in their member initialisers, and that needs the settings.
    ProjectUiTest()
    {
        modelWidgetsApp();
        // The variable and the preferences path are process-wide, so each test points them at its
        // own folder, before the settings objects are made.
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
        TovaSettings::App_Preferences_Path = m_dir.filePath(QStringLiteral("Preferences.ini"));
        m_projectSettings.reset(new ZarnTovaProjectSettings);
        m_generalSettings.reset(new ZarnTovaGeneralSettings);
        m_autoSaveSettings.reset(new ProjectAutoSaveSettings);
    }
    void SetUp() override
    {
        // Fatal assertions return from the enclosing function and cannot be used in a constructor,
        // so these checks wait until here.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(k7qSdkReady());
    }

    QString path(QString const& name) const { return m_dir.filePath(name); }
    std::string root() const { return m_dir.path().toStdString(); }

    ZarnTovaProjectFactory* factory()
    {
        // Built on first use and then shared, so project numbers run on within a test and start
        // again at 01 in the next. The fixture keeps ownership.
        if (!m_factory)
            m_factory.reset(
                new ZarnTovaProjectFactory(m_projectSettings, m_generalSettings, m_autoSaveSettings));
        return m_factory.get();
    }

    // Adds lazy clips over generated clips to the project's root bin, as one undo step.
    void addClips(ZarnTovaProjectPtr const& project, int count)
    {
        // A count of 0 still pushes a step, with no items in it.
        QList<boost::shared_ptr<TOVA::LazyClip>> items;
        for (int i = 0; i < count; ++i)
            items << lazyClip(makeNumberedClip(root() + "/media", m_nextClip++));
        project->getUndoStack()->push(new InsertItemsCommand(
            project->getModel(), project->getModel()->getRootIndex(), items, QStringLiteral("Add Clips")));
    }

    // Declared first and so destroyed last: the folder outlives the factory and settings below.
    QTemporaryDir m_dir;
    ZarnTovaProjectSettingsPtr m_projectSettings;
    boost::shared_ptr<ZarnTovaGeneralSettings> m_generalSettings;
    ProjectAutoSaveSettingsPtr m_autoSaveSettings;
    std::unique_ptr<ZarnTovaProjectFactory> m_factory;
    // Shared by all projects of a test, so clip numbers do not repeat: adding 2 clips and then 1
    // uses 1, 2 and 3. A forked child advances only its own copy.
    unsigned m_nextClip = 1;
};

// The entry names of a zip file, as zipinfo lists them; empty when zipinfo cannot read it.
inline QStringList zipEntries(QString const& path)
{
    QProcess zipinfo;
    zipinfo.start(QStringLiteral("zipinfo"), QStringList() << QStringLiteral("-1") << path);
    // waitForFinished() is also false when the program could not start. The exit code means
    // something only after a normal exit, hence the check before it.
    if (!zipinfo.waitForFinished(600000) || zipinfo.exitStatus() != QProcess::NormalExit ||
        zipinfo.exitCode() != 0)
        return QStringList();
    return QString::fromUtf8(zipinfo.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// One entry of a zip file, as unzip extracts it.
inline QString zipEntryText(QString const& path, QString const& entry)
{
    QProcess unzip;
    // With -p the entry's bytes go to standard output without any headings.
    unzip.start(QStringLiteral("unzip"), QStringList() << QStringLiteral("-p") << path << entry);
    if (!unzip.waitForFinished(600000) || unzip.exitCode() != 0)
        return QString();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The names of the entries directly below the root bin.
inline QStringList rootEntryNames(ZarnTovaProjectPtr const& project)
{
    QStringList names;
    auto const root = project->getModel()->getRoot();
    if (!root)
        return names;
    for (auto const& entry : root->getContents()) {
        // Transcode bins are left out, so sizes compared in tests count the other entries only.
        // Names keep the bin's order, and duplicates stay.
        if (!entry->isTranscodeBinClip())
            names << entry->getName();
    }
    return names;
}

} // namespace projectui
