// The timeline-view provider: open and current timelines stored before a save and reopened after a load.
#include "ProjectUiTestSupport.h"

#include "project/TovaSequenceSource.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "ui/project/ProjectSettingsProviderFactory.h"
#include "ui/project/ProjectSettingsProviderManager.h"
#include "ui/project/ZarnTovaProjectManager.h"

using namespace projectui;

namespace {

// The timeline window: its tabs and the current one.
class TestSequenceSource : public TovaSequenceSource
{
public:
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeLine() const override { return current; }
    QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> getSequences() const override { return tabs; }
    void openSequence(QModelIndex const& index, boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline,
                      int version) override
    {
        EXPECT_TRUE(index.isValid());
        // Every call is logged, repeats included, while tabs holds a timeline once. A test can so
        // check the order of the calls apart from the resulting tabs.
        opened << timeline->getId();
        versions << version;
        if (!tabs.contains(timeline))
            tabs << timeline;
        // The timeline opened last becomes the current one, which is why the provider has to open
        // the active timeline at the end.
        current = timeline;
    }

    boost::shared_ptr<TIMELINE::TimeLine_Core> current;
    QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> tabs;
    QStringList opened;
    QList<int> versions;
};

class ProjectSettingsProviderTest : public ProjectUiTest
{
protected:
    ProjectSettingsProviderTest() : m_panel(factory()), m_manager(m_projectSettings, &m_panel, factory())
    {
        m_manager.addProjectSettingsProvider(
            ZarnProject::ProjectSettingsProviderFactory::makeTimelineViewProvider(&m_source));
    }

    // Adds the sequence through the undo stack and returns the timeline inside it, whose id is
    // what the settings store.
    boost::shared_ptr<TIMELINE::TimeLine_Core> addSequence(ZarnTovaProjectPtr const& project,
                                                           QString const& name)
    {
        boost::shared_ptr<TOVA::SequenceClip> const sequence(new TOVA::SequenceClip(name));
        project->getUndoStack()->push(
            new InsertItemsCommand(project->getModel(), project->getModel()->getRootIndex(),
                                   {boost::shared_ptr<TOVA::LazyClip>(new TOVA::LazyClip(sequence, 3))},
                                   QStringLiteral("New Sequence")));
        return sequence->getSequence();
    }

    ZarnProject::ProjectSettingsPtr settingsOf(ZarnTovaProjectPtr const& project)
    {
        // The settings hang on the model's root entry and can be null, so a caller that has
        // removed them must check first.
        return project->getModel()->getRoot()->getProjectSettings();
    }

    // The provider held by m_manager keeps a pointer to this object, so it is declared first and
    // destroyed after the manager.
    TestSequenceSource m_source;
    TestBinPanel m_panel;
    ZarnTovaProjectManager m_manager;
};

TEST_F(ProjectSettingsProviderTest, SaveStoresTheTabsAndLoadReopensThemActiveLast)
{
    ZarnTovaProjectPtr const project = factory()->createProject();
    m_panel.openProject(project);
    auto const first = addSequence(project, QStringLiteral("Edit 1"));
    auto const second = addSequence(project, QStringLiteral("Edit 2"));
    addSequence(project, QStringLiteral("Edit 3")); // not open
    // The active timeline is put first among the tabs, so that opening the tabs in order would
    // leave the wrong one current.
    m_source.tabs << second << first;
    m_source.current = second;

    ModalScript script;
    script.chooseFile(path(QStringLiteral("Edits")));
    ASSERT_TRUE(project->saveAs());
    auto const settings = settingsOf(project);
    EXPECT_EQ(settings->timelineView.activeSequenceId, second->getId());
    EXPECT_EQ(settings->timelineView.openSequenceIds, QStringList() << second->getId() << first->getId());

    // Assigning a new value clears the tabs and logs but keeps the address that the provider
    // points to.
    m_source = TestSequenceSource();
    m_manager.load(project->getPath());
    ZarnTovaProjectPtr const loaded = m_panel.getActiveProject();
    ASSERT_TRUE(loaded);
    ASSERT_NE(loaded, project);
    // Both tabs are opened in their stored order, then the active one again to bring it to the
    // front: second, first, second.
    EXPECT_EQ(m_source.opened, QStringList() << second->getId() << first->getId() << second->getId());
    ASSERT_TRUE(m_source.current);
    EXPECT_EQ(m_source.current->getId(), second->getId());
    for (int version : m_source.versions)
        EXPECT_EQ(version, settingsOf(loaded)->timelineVersion);
}

TEST_F(ProjectSettingsProviderTest, NothingOpenWritesEmptyIdsAndMissingIdsAreSkipped)
{
    ZarnTovaProjectPtr const project = factory()->createProject();
    auto const kept = addSequence(project, QStringLiteral("Kept"));
    // A provider manager of its own lets the test call the two hooks directly, without writing or
    // loading a file.
    ZarnProject::ProjectSettingsProviderManager providers;
    providers.addProvider(ZarnProject::ProjectSettingsProviderFactory::makeTimelineViewProvider(&m_source));

    providers.onAboutToSave(project);
    EXPECT_TRUE(settingsOf(project)->timelineView.activeSequenceId.isEmpty());
    EXPECT_TRUE(settingsOf(project)->timelineView.openSequenceIds.isEmpty());
    providers.onLoaded(project);
    EXPECT_TRUE(m_source.opened.isEmpty());

    // One stored id matches no sequence and the other does; the active id matches none. One call
    // for the kept sequence is therefore all that may follow.
    settingsOf(project)->timelineView.openSequenceIds = QStringList()
                                                        << QStringLiteral("gone") << kept->getId();
    settingsOf(project)->timelineView.activeSequenceId = QStringLiteral("also-gone");
    // A value set by hand shows that openSequence receives the version stored in the project.
    settingsOf(project)->timelineVersion = 1;
    providers.onLoaded(project);
    EXPECT_EQ(m_source.opened, QStringList() << kept->getId());
    EXPECT_EQ(m_source.versions, QList<int>() << 1);
}

TEST_F(ProjectSettingsProviderTest, ARootWithoutSettingsIsLeftAloneOnLoadAndGetsThemBeforeASave)
{
    ZarnTovaProjectPtr const project = factory()->createProject();
    auto const open = addSequence(project, QStringLiteral("Open"));
    // A null pointer stands for a root that carries no settings. Loading must leave it null, while
    // the save hook has to create the settings before it can store the tabs.
    project->getModel()->getRoot()->setProjectSettings(ZarnProject::ProjectSettingsPtr());
    ZarnProject::ProjectSettingsProviderManager providers;
    providers.addProvider(ZarnProject::ProjectSettingsProviderFactory::makeTimelineViewProvider(&m_source));
    providers.onLoaded(project);
    EXPECT_FALSE(settingsOf(project));
    m_source.tabs << open;
    providers.onAboutToSave(project);
    ASSERT_TRUE(settingsOf(project));
    EXPECT_EQ(settingsOf(project)->timelineView.openSequenceIds, QStringList() << open->getId());
}

TEST_F(ProjectSettingsProviderTest, ANewProjectOpensNothing)
{
    m_panel.openProject(factory()->createProject());
    // The new project goes through the manager with the provider attached, and having no stored
    // tabs it must not open a timeline.
    m_manager.newProject();
    ASSERT_TRUE(m_panel.getActiveProject());
    EXPECT_TRUE(m_source.opened.isEmpty());
}

} // namespace
