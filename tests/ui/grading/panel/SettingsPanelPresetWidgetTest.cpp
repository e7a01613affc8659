/*
 * Drives a SettingsPanelPresetWidget through the life of its tabs and checks three places that
 * must agree: the tab bar, the active state of the panels, and the INI files in the test's own
 * home folder. Each mode and side has a folder with an index.ini that orders and names the tabs,
 * and one .lyt layout file per tab id. Choosing a tab applies its layout to the panels of that
 * side, which the widget reaches through the shared tracker. Constructing the widget already
 * seeds, loads and applies, so panels and any prepared files must be in place first. A second
 * widget over the same folder plays the part of the next program start.
 */
#include "PanelLayoutTestSupport.h"

#include "support/XvfbDisplay.h"
#include "ui/grading/panel/SettingsPanelPresetWidget.h"
#include "ui/widgets/PanelStateTracker.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>

#include <map>
#include <memory>
#include <vector>

using namespace panellayouttest;
using pellix::test::ModalScript;

namespace {

// An id serves both as a section name in index.ini and as the base name of a .lyt file. It is
// unique within one folder only: the Motion left "Media" tab is stored under ImageId as well.
QString const ImageId = "A5997C83-B96B-4033-8B40-073762BCE22F";
QString const FramingId = "A9965153-5598-42CB-ADBA-2AC045490C25";
QString const MetadataId = "F1A6AFF2-8C40-4B50-97C5-E140236DFBF9";
QString const EtcId = "4FEACCCE-8C4C-4B71-A5D8-532C95891680";

// A few panels of each side, registered with the tracker as the clip settings panel does.
class PresetWidgetTest : public PanelLayoutTest
{
protected:
    void SetUp() override
    {
        // The base SetUp() redirects the home folder, and the layout folders are found from there,
        // so it comes before anything else. The panels follow here, before a test constructs a
        // widget that acts on them.
        PanelLayoutTest::SetUp();
        add("colorcorrection", AccordionSidePanel::Right);
        add("lookpresets", AccordionSidePanel::Right);
        add("metadata", AccordionSidePanel::Right);
        add("framingpresets", AccordionSidePanel::Right);
        add("cchistory", AccordionSidePanel::Right);
        add("audio", AccordionSidePanel::Right);
        // The one panel on the other side is the control: applying right-side tabs must not change
        // it.
        add("filebrowser", AccordionSidePanel::Left);
    }

    void add(QString const& name, AccordionSidePanel::PanelSide side)
    {
        auto panel = std::make_unique<AccordionSidePanel>();
        panel->setSymbolicName(name);
        panel->side = side;
        // The tracker gets a plain pointer while the map below takes ownership. Moving the
        // unique_ptr does not move the panel, so the pointer stays valid. Each name is added once,
        // since a repeat would replace, and so destroy, the earlier panel.
        tracker.trackPanel(name, panel.get(), nullptr, false, true);
        panels[name] = std::move(panel);
    }
    // at() throws for an unknown name, so a misspelt panel fails the test instead of quietly
    // adding an empty entry.
    bool active(QString const& name) { return panels.at(name)->isActive(); }

    // Each call builds a new widget over whatever the folder now holds, so calling it a second
    // time in a test checks what was really stored.
    std::unique_ptr<SettingsPanelPresetWidget> makeRight()
    {
        return std::make_unique<SettingsPanelPresetWidget>(&tracker, "Right", AccordionSidePanel::Right);
    }
    static QStringList captions(SettingsPanelPresetWidget const& widget)
    {
        QStringList names;
        for (int i = 0; i < widget.getTabBar()->count(); ++i)
            names << widget.getTabBar()->tabText(i);
        return names;
    }
    static QStringList groups(QString const& indexPath)
    {
        // An empty value in the file reads back as a list holding one empty string. Dropping such
        // entries lets isEmpty() mean that no tabs are listed.
        QStringList list = QSettings(indexPath, QSettings::IniFormat).value("groups").toStringList();
        list.removeAll(QString());
        return list;
    }
    static void rightClickTab(SettingsPanelPresetWidget& widget, QPoint const& at)
    {
        // sendEvent() delivers at once, so a menu that runs its own loop keeps this call from
        // returning. Whatever is to answer the menu has to be armed with answerMenu() beforehand.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.getTabBar()->mapToGlobal(at));
        QApplication::sendEvent(widget.getTabBar(), &event);
    }

    // The name becomes part of the keys in the layout files, as in
    // window/clipsettings/metadata/visible, which several tests read and write directly.
    PanelStateTracker tracker{"clipsettings"};
    std::map<QString, std::unique_ptr<AccordionSidePanel>> panels;
};

TEST_F(PresetWidgetTest, FirstStartSeedsTheMotionRightTabsAndAppliesTheFirst)
{
    // No folder exists yet in the fresh home, so this one call seeds the files, fills the tab bar
    // and applies the first tab.
    auto widget = makeRight();
    EXPECT_EQ(captions(*widget), QStringList({"Image", "Framing", "Metadata", "Etc"}));
    EXPECT_EQ(widget->getTabBar()->currentIndex(), 0);
    EXPECT_EQ(widget->currentTabId(), ImageId);
    // "Image" shows the grading panels and hides the rest of this side; the left side is left alone.
    EXPECT_TRUE(active("colorcorrection"));
    EXPECT_TRUE(active("lookpresets"));
    EXPECT_FALSE(active("metadata"));
    EXPECT_FALSE(active("framingpresets"));
    EXPECT_TRUE(active("filebrowser"));

    QString const index = layoutFolder("MotionPanelLayoutRight") + "/index.ini";
    QStringList const ids{ImageId, FramingId, MetadataId, EtcId};
    // Read back by an outside INI reader, as the file stands on disk.
    EXPECT_EQ(python("import configparser,sys\nc=configparser.ConfigParser()\nc.read(sys.argv[1])\n"
                     "g=c['General']\nprint(g['factory_presets_version'])\nprint(g['groups'])\n"
                     "print(g['factory_presets'])\nprint(c['" +
                         ImageId + "']['name'])",
                     index),
              "5\n" + ids.join(", ") + "\n" + ids.join(", ") + "\nImage");
    EXPECT_FALSE(log->contains("Unable to open"));

    // Choosing "Metadata" applies it: only the metadata panel of this side is shown.
    widget->getTabBar()->setCurrentIndex(2);
    // Changing the index on the tab bar is enough: the layout is applied and the choice stored as
    // checked_id before the call returns, with no separate save.
    EXPECT_EQ(widget->currentTabId(), MetadataId);
    EXPECT_TRUE(active("metadata"));
    EXPECT_FALSE(active("colorcorrection"));
    EXPECT_EQ(QSettings(index, QSettings::IniFormat).value("checked_id").toString(), MetadataId);
}

// Every mode and side has its factory tabs compiled in.
TEST_F(PresetWidgetTest, EveryModeAndSideSeedsItsFactoryTabs)
{
    // Keyed by mode number and side: six modes, 0 to 5, times three sides make 18 entries. A mode
    // added to the loop without its entries here makes at() throw.
    std::map<std::pair<int, QString>, QStringList> const expected{
        {{0, "Left"}, {"Media"}},
        {{0, "Right"}, {"Image", "Framing", "Metadata", "Etc"}},
        {{0, "Bottom"}, {"Timeline", "Markers", "Audio"}},
        {{1, "Left"}, {"Media"}},
        {{1, "Right"}, {"Presets"}},
        {{1, "Bottom"}, {"Export", "Timeline"}},
        {{2, "Left"}, {"Media"}},
        {{2, "Right"}, {"Metadata"}},
        {{2, "Bottom"}, {"Project"}},
        {{3, "Left"}, {"Default"}},
        {{3, "Right"}, {"Image", "Framing", "Metadata", "Etc"}},
        {{3, "Bottom"}, {"Project"}},
        {{4, "Left"}, {"Queue"}},
        {{4, "Right"}, {"Export"}},
        {{4, "Bottom"}, {"Project"}},
        {{5, "Left"}, {"Media"}},
        {{5, "Right"}, {"Presets"}},
        {{5, "Bottom"}, {"Project"}},
    };
    std::map<QString, AccordionSidePanel::PanelSide> const sides{{"Left", AccordionSidePanel::Left},
                                                                 {"Right", AccordionSidePanel::Right},
                                                                 {"Bottom", AccordionSidePanel::Bottom}};
    for (auto const& [side, number] : sides) {
        SettingsPanelPresetWidget widget(&tracker, side, number);
        for (int mode = ModeMotion; mode <= ModeTranscode; ++mode) {
            widget.setModeSetting(ModeSettings(mode));
            EXPECT_EQ(captions(widget), expected.at({mode, side})) << mode << " " << side.toStdString();
        }
    }
    EXPECT_FALSE(log->contains("Unable to open"));
}

// The Motion left "Media" tab fits the file browser to the screen on a first start only.
TEST_F(PresetWidgetTest, FirstStartFitsTheFileBrowserToTheScreen)
{
    // Reads as 0 when the variable is unset, and 0 means that the expected size is worked out from
    // the current screen instead.
    int const expected = qEnvironmentVariableIntValue("PELLIX_EXPECTED_FILEBROWSER_SIZE");
    int const screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    auto left = std::make_unique<SettingsPanelPresetWidget>(&tracker, "Left", AccordionSidePanel::Left);
    QString const media = layoutFolder("MotionPanelLayoutLeft") + "/" + ImageId + ".lyt";
    QSettings stored(media, QSettings::IniFormat);
    int const size = stored.value("window/clipsettings/filebrowser/size").toInt();
    // Half the screen height, capped at 1139, less 140. A height of 1080 gives 540 - 140 = 400,
    // 1440 gives 720 - 140 = 580, and 2400 gives 1200, capped to 1139, less 140 = 999.
    EXPECT_EQ(size, expected ? expected : std::min(screenHeight / 2, 1139) - 140);

    // A later seeding into the existing folder keeps the resource's 400.
    left->resetPanelsCurrentMode();
    // This object was opened before the reset, so it has to pick up what has been written to the
    // file since.
    stored.sync();
    EXPECT_EQ(stored.value("window/clipsettings/filebrowser/size").toInt(), 400);
}

// Each screen height on a private display of that size.
TEST_F(PresetWidgetTest, FileBrowserSizeFollowsTheScreenHeight)
{
    if (!qEnvironmentVariableIsEmpty("PELLIX_EXPECTED_FILEBROWSER_SIZE"))
        GTEST_SKIP() << "already on a private display";
    // The first two heights stay under the cap, with halves of 540 and 720, and the third goes
    // over it with 1200. The sizes are written out as plain numbers so that the child does not
    // check the formula against itself.
    for (auto const& [height, expected] :
         std::vector<std::pair<int, int>>{{1080, 400}, {1440, 580}, {2400, 999}}) {
        pellix::test::XvfbDisplay display("1920x" + std::to_string(height) + "x24");
        // Skipping returns from the whole test, so without Xvfb none of the remaining heights is
        // tried.
        if (!display.running())
            GTEST_SKIP() << "Xvfb cannot be started here";
        // A QApplication is tied to its display from construction, so another screen size takes
        // another process. The child is this same test program, limited to the one test that reads
        // the expected size from its environment.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(display.display()));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("PELLIX_EXPECTED_FILEBROWSER_SIZE", QString::number(expected));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=PresetWidgetTest.FirstStartFitsTheFileBrowserToTheScreen"});
        ASSERT_TRUE(child.waitForFinished(600000));
        QByteArray const output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << height << "\n" << output.toStdString();
        // The exit code alone is not enough, since a filter that matches no test, or a test that
        // skips itself, also ends with 0. The summary line proves that one test really ran and
        // passed.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

// What a load withdraws of a stored index, by its version.
TEST_F(PresetWidgetTest, SeedingWithdrawsOnlyWhatTheStoredVersionAllows)
{
    struct Case
    {
        int version;
        // Whether the old factory list names the user's tab, which is what decides its fate for a
        // stored version of 3.
        bool listUserTabAsFactory;
        QStringList captions;
    };
    std::vector<Case> const cases{
        // Version 0: the whole group list counts as factory tabs, the user's own included.
        {0, false, {"Image", "Framing", "Metadata", "Etc"}},
        // 1 to 4: only ids named in the old factory list can go.
        {3, false, {"Mine", "Image", "Framing", "Metadata", "Etc"}},
        {3, true, {"Image", "Framing", "Metadata", "Etc"}},
        // 5: nothing is seeded at load; the removed factory tab stays away.
        {5, false, {"Mine"}},
    };
    for (Case const& c : cases) {
        QString const folder = layoutFolder("MotionPanelLayoutRight");
        // Every case starts from an empty folder, so nothing seeded for the case before it can
        // count as stored tabs.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        {
            // The inner scope matters: QSettings writes its pending changes when it is destroyed,
            // so the index is on disk before the widget loads it.
            QSettings index(folder + "/index.ini", QSettings::IniFormat);
            index.setValue("groups", QStringList{"user-tab"});
            index.setValue("user-tab/name", "Mine");
            // Version 0 is represented by leaving the key out, which is how an index without any
            // version reads.
            if (c.version > 0)
                index.setValue("factory_presets_version", c.version);
            index.setValue("factory_presets",
                           c.listUserTabAsFactory ? QStringList{"user-tab"} : QStringList{});
            // The tab needs a layout file as well as its index entry, because an id without a file
            // gets no tab. "Mine" would then be absent for the wrong reason.
            QSettings(folder + "/user-tab.lyt", QSettings::IniFormat).setValue("version", 5);
        }
        auto widget = makeRight();
        EXPECT_EQ(captions(*widget), c.captions) << c.version;
        // Withdrawing a tab takes its layout file along, so the file exists exactly in the cases
        // where the caption is still shown.
        EXPECT_EQ(QFileInfo::exists(folder + "/user-tab.lyt"), c.captions.contains("Mine")) << c.version;
        // Whatever version was stored, the load leaves 5 behind, so the seeding is not repeated at
        // the next start.
        EXPECT_EQ(
            QSettings(folder + "/index.ini", QSettings::IniFormat).value("factory_presets_version").toInt(),
            5);
    }
}

TEST_F(PresetWidgetTest, AddRenameAndDeleteFollowTheUsersAnswers)
{
    auto widget = makeRight();
    QString const folder = layoutFolder("MotionPanelLayoutRight");
    {
        // An empty name adds nothing; a cancelled dialog neither.
        ModalScript script;
        // typeText() tells an empty string from a null one: "" is typed and accepted, while
        // QString() cancels the dialog. The two steps answer the two prompts below in this order.
        script.then(typeText("Add Tab", "")).then(typeText("Add Tab", QString()));
        widget->promptAndAddPreset();
        widget->promptAndAddPreset();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(widget->getTabBar()->count(), 4);

    QString suggested;
    {
        ModalScript script;
        script.then(typeText("Add Tab", "Grade", &suggested));
        widget->promptAndAddPreset();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(suggested, "New Tab");
    EXPECT_EQ(captions(*widget), QStringList({"Image", "Framing", "Metadata", "Etc", "Grade"}));
    EXPECT_EQ(widget->getTabBar()->currentIndex(), 4);
    // The added tab is selected straight away, so the current id is the new tab's.
    QString const id = widget->currentTabId();
    // The length of a UUID without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(groups(folder + "/index.ini").last(), id);
    // The new tab has no panel entries: applying it hides this side's panels until the user shows some.
    EXPECT_EQ(QSettings(folder + "/" + id + ".lyt", QSettings::IniFormat).value("version").toInt(), 5);
    EXPECT_FALSE(active("colorcorrection"));
    EXPECT_FALSE(active("metadata"));
    EXPECT_TRUE(active("filebrowser"));
    // Showing a panel and saving puts it into the new tab's layout. Going to "Image" and back then
    // shows that the panel returns from the stored layout and was not merely left visible.
    panels.at("metadata")->setActive(true);
    widget->saveCurrentTabSettings();
    widget->getTabBar()->setCurrentIndex(0);
    EXPECT_FALSE(active("metadata"));
    widget->getTabBar()->setCurrentIndex(4);
    EXPECT_TRUE(active("metadata"));
    EXPECT_FALSE(active("colorcorrection"));

    // Renaming from the tab's own context menu.
    QString shownName;
    {
        ModalScript script;
        script.then(typeText("Rename Tab", "Look", &shownName));
        // Armed before the right click, which does not return while the menu is open. The menu is
        // answered by this timer, and the rename dialog that it leads to by the script above.
        answerMenu(
            [](QMenu* menu) {
                QStringList texts;
                for (QAction* action : menu->actions())
                    texts << (action->isSeparator() ? "-" : action->text());
                EXPECT_EQ(texts, QStringList({"Rename...", "-", "Add...", "-", "Delete..."}));
            },
            "Rename...");
        rightClickTab(*widget, widget->getTabBar()->tabRect(1).center());
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(shownName, "Framing");
    EXPECT_EQ(captions(*widget)[1], "Look");
    // The caption is held in the tab bar, in the list of actions and in the index, and a rename
    // has to reach all three. The id stays FramingId, so the layout file keeps its name.
    EXPECT_EQ(widget->getPresetActions()[1]->text(), "Look");
    EXPECT_EQ(QSettings(folder + "/index.ini", QSettings::IniFormat).value(FramingId + "/name").toString(),
              "Look");

    // Outside any tab the menu's rename and delete do nothing (no dialog comes up).
    QTabBar* bar = widget->getTabBar();
    // Makes the bar end 100 pixels past the last tab. The point 10 pixels in from the right edge
    // then lies about 90 pixels beyond that tab, where tabAt() finds nothing.
    bar->resize(bar->tabRect(bar->count() - 1).right() + 100, bar->height());
    QPoint const outsideTabs(bar->width() - 10, bar->height() / 2);
    ASSERT_EQ(bar->tabAt(outsideTabs), -1);
    {
        ModalScript script;
        answerMenu(nullptr, "Rename...");
        rightClickTab(*widget, outsideTabs);
        answerMenu(nullptr, "Delete...");
        rightClickTab(*widget, outsideTabs);
        // Gives a dialog that opens late the time to appear and be recorded as unexpected before
        // the check.
        QTest::qWait(50);
        EXPECT_TRUE(script.unexpected().empty());
    }
    EXPECT_EQ(widget->getTabBar()->count(), 5);

    // "No" keeps the tab; "Yes" deletes it with its file and its place in the index.
    {
        ModalScript script;
        script.answer("Delete Tab", "No").answer("Delete Tab", "Yes");
        // Index 4 is "Grade", the last of five. The refused deletion leaves the order alone, so
        // the same index is right for the second try.
        widget->promptAndDelete(4);
        EXPECT_EQ(widget->getTabBar()->count(), 5);
        widget->promptAndDelete(4);
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[0].text, "Are you sure you want to delete the tab Grade?");
    }
    EXPECT_EQ(captions(*widget), QStringList({"Image", "Look", "Metadata", "Etc"}));
    EXPECT_FALSE(QFileInfo::exists(folder + "/" + id + ".lyt"));
    EXPECT_FALSE(groups(folder + "/index.ini").contains(id));
}

TEST_F(PresetWidgetTest, DeletingTheLastTabLeavesTheSideEmptyForGood)
{
    auto widget = makeRight();
    QSignalSpy none(widget.get(), &SettingsPanelPresetWidget::noPanelsExist);
    // Later tabs move down after each deletion, so index 0 stays valid. Three deletions take the
    // count from 4 to 1 without the signal, and the fourth, which empties the bar, emits it once.
    while (widget->getTabBar()->count() > 1)
        widget->deleteTab(0);
    EXPECT_EQ(none.count(), 0);
    widget->deleteTab(0);
    EXPECT_EQ(none.count(), 1);
    EXPECT_EQ(widget->getTabBar()->count(), 0);
    EXPECT_TRUE(widget->currentTabId().isEmpty());
    QString const index = layoutFolder("MotionPanelLayoutRight") + "/index.ini";
    EXPECT_TRUE(groups(index).isEmpty());
    // The version is already 5: the next load seeds nothing.
    auto again = makeRight();
    EXPECT_EQ(again->getTabBar()->count(), 0);
    // Deleting from a bar that is already empty has to be harmless.
    again->deleteTab(0);
    EXPECT_EQ(none.count(), 1);
}

TEST_F(PresetWidgetTest, DraggingATabMovesItsIdInTheIndex)
{
    auto widget = makeRight();
    QString const index = layoutFolder("MotionPanelLayoutRight") + "/index.ini";
    // Leaves Image, Framing and Metadata, so moving position 0 to position 2 gives Framing,
    // Metadata, Image.
    widget->deleteTab(3);
    // The first of three to the end, as a drag ends.
    widget->getTabBar()->moveTab(0, 2);
    EXPECT_EQ(groups(index), QStringList({FramingId, MetadataId, ImageId}));
    // The presets and their actions are separate lists that have to follow the drag along with the
    // index, since callers look up all of them by tab position.
    EXPECT_EQ(widget->getPresets()[2].id, ImageId);
    EXPECT_EQ(widget->getPresetActions()[2]->data().toString(), ImageId);

    // An id without a layout file has no tab: the dragged tab still lands beside the tab it was dropped by.
    QSettings(index, QSettings::IniFormat)
        .setValue("groups", QStringList{"gone", FramingId, MetadataId, ImageId});
    widget->loadSettings();
    // Tab positions and index positions differ here: "gone" takes index place 0 without having a
    // tab, so tab 0, Framing, is entry 1. Moving Image from tab 2 to tab 0 must put it just before
    // Framing, at entry 1, and leave "gone" where it is.
    widget->getTabBar()->moveTab(2, 0);
    EXPECT_EQ(groups(index), QStringList({"gone", ImageId, FramingId, MetadataId}));
    auto reloaded = makeRight();
    EXPECT_EQ(captions(*reloaded), QStringList({"Image", "Framing", "Metadata"}));
}

TEST_F(PresetWidgetTest, ImportAndExportCopyLayoutFiles)
{
    auto widget = makeRight();
    QString const outside = QString::fromStdString(home.file("layouts"));
    QDir().mkpath(outside);
    QString const source = outside + "/Colour Work.lyt";
    {
        // Closed at the end of this scope, which writes the file before the import copies it.
        QSettings file(source, QSettings::IniFormat);
        file.setValue("window/clipsettings/metadata/visible", true);
    }
    QString start;
    {
        ModalScript script;
        // Three answers for three imports: the file, the same file again while noting the folder
        // the dialog opened in, and a cancelled dialog. The second dialog opens in the folder used
        // by the first.
        script.chooseFile(source).chooseFile(source, nullptr, &start).chooseFile(QString());
        widget->importTab();
        widget->importTab();
        widget->importTab();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(start, outside);
    // Four factory tabs plus two imports. The cancelled one adds nothing.
    ASSERT_EQ(widget->getPresets().size(), 6);
    // The name comes from the file name without its extension. Importing one file twice gives two
    // tabs of the same name, kept apart by their ids, so neither copy overwrites the other.
    EXPECT_EQ(widget->getPresets()[4].name, "Colour Work");
    EXPECT_EQ(widget->getPresets()[5].name, "Colour Work");
    EXPECT_NE(widget->getPresets()[4].id, widget->getPresets()[5].id);
    // Not selected on import; applied when chosen.
    EXPECT_EQ(widget->getTabBar()->currentIndex(), 0);
    // The imported layout mentions just the metadata panel. The colour panel, which has no entry
    // in it, is hidden when the tab is applied.
    widget->getTabBar()->setCurrentIndex(5);
    EXPECT_TRUE(active("metadata"));
    EXPECT_FALSE(active("colorcorrection"));

    // Export of the current tab, suggested by its caption in the last folder used.
    widget->getTabBar()->setCurrentIndex(2);
    QString const target = outside + "/exported.lyt";
    QString caption;
    {
        ModalScript script;
        script.chooseFile(target, &caption, &start);
        widget->exportTab();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(caption, "Save Tab Layout");
    EXPECT_EQ(start, outside);
    QFile exported(target), original(layoutFolder("MotionPanelLayoutRight") + "/" + MetadataId + ".lyt");
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The export has to be a byte-for-byte copy of the stored layout, not a fresh save of the
    // panels' state.
    EXPECT_EQ(exported.readAll(), original.readAll());

    // A copy that fails says why and changes nothing.
    QFile::remove(original.fileName());
    {
        ModalScript script;
        script.chooseFile(outside + "/again.lyt").answer("Error Saving Tab Layout", "OK");
        widget->exportTab();
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.startsWith("Could not save tab layout: "))
            << script.seen()[0].text.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(outside + "/again.lyt"));
}

TEST_F(PresetWidgetTest, EachModeKeepsItsTabAndTheResetsBringTheFactoryTabsBack)
{
    auto widget = makeRight();
    // The two modes are given different positions, 2 and 1, so that a position carried over from
    // the other mode would show up.
    widget->getTabBar()->setCurrentIndex(2);
    widget->setModeSetting(ModeStillsColor);
    EXPECT_EQ(widget->getTabBar()->currentIndex(), 0);
    widget->getTabBar()->setCurrentIndex(1);
    widget->setModeSetting(ModeMotion);
    EXPECT_EQ(widget->getTabBar()->currentIndex(), 2);
    EXPECT_EQ(widget->currentTabId(), MetadataId);
    EXPECT_TRUE(active("metadata"));
    widget->setModeSetting(ModeStillsColor);
    EXPECT_EQ(widget->getTabBar()->currentIndex(), 1);

    // A user tab in each of two modes; resetting the current mode drops only its own.
    widget->addPreset("Stills Mine");
    widget->setModeSetting(ModeMotion);
    widget->addPreset("Motion Mine");
    // Reads everything back from disk, so a count of 5 shows that the added tab was stored along
    // with the four factory ones.
    widget->loadSettings();
    EXPECT_EQ(widget->getTabBar()->count(), 5);
    // Removes the factory tab "Framing", so the reset has to do two things: bring it back and drop
    // "Motion Mine".
    widget->deleteTab(1);
    widget->resetPanelsCurrentMode();
    EXPECT_EQ(captions(*widget), QStringList({"Image", "Framing", "Metadata", "Etc"}));
    widget->setModeSetting(ModeStillsColor);
    EXPECT_EQ(captions(*widget).last(), "Stills Mine");
    // Called from the stills mode, where it drops "Stills Mine". The switch to Motion afterwards
    // checks that the other mode has its factory tabs too.
    widget->resetPanelsAllModes();
    EXPECT_EQ(captions(*widget), QStringList({"Image", "Framing", "Metadata", "Etc"}));
    widget->setModeSetting(ModeMotion);
    EXPECT_EQ(captions(*widget), QStringList({"Image", "Framing", "Metadata", "Etc"}));
}

TEST_F(PresetWidgetTest, CollapsesAreSavedIntoTheCheckedTabAfterTheBurst)
{
    auto widget = makeRight();
    QString const file = layoutFolder("MotionPanelLayoutRight") + "/" + ImageId + ".lyt";
    // Set without animation, so the collapsed state is final at once and does not depend on a
    // running event loop.
    panels.at("colorcorrection")->setCollapsedWithoutAnimation(true);
    panels.at("lookpresets")->setCollapsedWithoutAnimation(false);
    widget->saveNonTabRelatedSettings();
    // Two calls in a row make up the burst. Neither may write to the file straight away.
    widget->saveNonTabRelatedSettings();
    // Nothing yet: the save waits for the burst to end.
    EXPECT_FALSE(QSettings(file, QSettings::IniFormat)
                     .value("window/clipsettings/colorcorrection/collapsed")
                     .toBool());
    // Keeps processing events while it polls, which lets the delayed save run. It goes on as soon
    // as the value appears, and the 60 seconds are just the limit for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(QSettings(file, QSettings::IniFormat)
                                 .value("window/clipsettings/colorcorrection/collapsed")
                                 .toBool(),
                             60000);
    EXPECT_FALSE(
        QSettings(file, QSettings::IniFormat).value("window/clipsettings/lookpresets/collapsed").toBool());
    // Back on this tab the collapsed states come back from it.
    widget->getTabBar()->setCurrentIndex(1);
    // Expanded while another tab is current, so the collapsed state found after switching back can
    // only have come from the layout stored for "Image".
    panels.at("colorcorrection")->setCollapsedWithoutAnimation(false);
    widget->getTabBar()->setCurrentIndex(0);
    EXPECT_TRUE(panels.at("colorcorrection")->isCollapsed());
}

} // namespace
