/*
 * Runs a real settings panel with its three sides docked in a plain window and checks where its
 * inner panels sit, which are shown and what is stored. Tests act through the side menus, the
 * preset tabs, mode switches and slots called by name, then compare three views of the result:
 * each panel's side field, the widgets in the side's scroll pane and the keys in the preferences
 * file. These can differ on purpose, since loading another mode's sides changes the fields without
 * moving a widget. The panel object has to go before the window that owns its sides.
 */
#include "PanelLayoutTestSupport.h"
#include "support/QtPrinters.h"

#include "camera/stream/Camera.h"

#include "ui/grading/panel/ClipSettingsPanel.h"
#include "ui/grading/panel/SettingsPanelPresetWidget.h"
#include "ui/grading/panel/WholePanel.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QTabBar>
#include <QWidgetAction>

#include <memory>
#include <set>

using namespace panellayouttest;

namespace {

// One entry of a side menu as the user sees it: a heading's rich text, a panel's title, or a separator.
struct Entry
{
    QString text;
    // The action's data, which is the panel's symbolic name on panel entries. It is empty on
    // headings, separators and the closing Expand All and Collapse All.
    QString name;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
};

// Copies the menu into plain values, so a test can go on reading the entries after the menu has
// closed.
std::vector<Entry> entriesOf(QMenu* menu)
{
    std::vector<Entry> entries;
    for (QAction* action : menu->actions()) {
        Entry entry;
        // Headings are tested for first, as their text is in the label they carry and not in the
        // action. Every widget action in these menus must therefore hold a QLabel.
        if (auto* heading = qobject_cast<QWidgetAction*>(action)) {
            entry.text = qobject_cast<QLabel*>(heading->defaultWidget())->text();
        } else {
            entry.text = action->isSeparator() ? "-" : action->text();
        }
        entry.name = action->data().toString();
        entry.checkable = action->isCheckable();
        entry.checked = action->isChecked();
        entry.enabled = action->isEnabled();
        entries.push_back(entry);
    }
    return entries;
}

class ClipSettingsPanelSidesTest : public PanelLayoutTest
{
protected:
    void SetUp() override
    {
        PanelLayoutTest::SetUp();
        // A camera that is never connected; its files page stays empty.
        auto camera = boost::make_shared<K7QStreamServer::Camera>("Pellix test", "1.0", "127.0.0.1", 1);
        panel = std::make_unique<ClipSettingsPanel>(nullptr, nullptr, nullptr, nullptr, camera);
        // Docked as the main window docks them: the window owns the sides and outlives the panel object.
        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        // Adding a side to the window's layout makes the window its parent, so the window deletes
        // the three sides.
        row->addWidget(panel->getLeftPanel());
        row->addWidget(panel->getRightPanel());
        row->addWidget(panel->getBottomPanel());
    }
    void TearDown() override
    {
        // The panel goes while its sides still exist; resetting the window first would delete them
        // under a living panel. Both resets do nothing on an empty pointer, so a test may drop
        // either one early.
        panel.reset();
        window.reset();
        PanelLayoutTest::TearDown();
    }

    // An unknown name is reported but still returned as null, and callers use the result at once,
    // so pass only names the panel knows.
    AccordionSidePanel* named(QString const& name) const
    {
        AccordionSidePanel* found = panel->panelByName(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QStringList namesOn(AccordionSidePanel::PanelSide side) const
    {
        QStringList names;
        for (AccordionSidePanel* each : panel->getUserPanels(side))
            names << each->symbolicName();
        return names;
    }
    // Right-clicks the side's empty panel area; the menu is looked at and an entry chosen (none: closed).
    std::vector<Entry> openSideMenu(AccordionSidePanel::PanelSide side, QString const& choose = QString())
    {
        std::vector<Entry> seen;
        // The answer is set up before the event is sent. As the handler writes to a local by
        // reference, the menu must have opened and closed by the time this method returns.
        answerMenu([&seen](QMenu* menu) { seen = entriesOf(menu); }, choose);
        QWidget* container = panel->wholePanel(side)->panelContainer();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), container->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(container, &event);
        return seen;
    }
    // What the preferences file holds for a panel in a mode's group, read by Python's INI reader.
    QString storedSides(QString const& mode, QString const& name) const
    {
        // QSettings writes the key metadata/sideLeft as metadata\sideLeft inside its group, hence
        // the split at a backslash, escaped once for C++ and once for Python. Setting optionxform
        // to str keeps the capitals, which configparser would otherwise lower. The result is a
        // printed list such as ['sideRight=true'], sorted so that the order of the keys does not
        // matter.
        return python("import configparser,sys\nc=configparser.ConfigParser()\nc.optionxform=str\n"
                      "c.read(sys.argv[1])\ns=c['side_panels_" +
                          mode +
                          "']\nprint(sorted(k.split('\\\\')[1]+'='+v for k,v in s.items() if "
                          "k.split('\\\\')[0]=='" +
                          name + "'))",
                      preferencesPath());
    }

    std::unique_ptr<ClipSettingsPanel> panel;
    std::unique_ptr<QWidget> window;
};

// The first tab of each side is applied at construction, over the real panels' names.
TEST_F(ClipSettingsPanelSidesTest, FirstStartShowsTheFactoryTabsOfEverySide)
{
    auto tabsOf = [this](AccordionSidePanel::PanelSide side) {
        QStringList names;
        QTabBar* bar = panel->wholePanel(side)->presetWidget()->getTabBar();
        for (int i = 0; i < bar->count(); ++i)
            names << bar->tabText(i);
        return names;
    };
    EXPECT_EQ(tabsOf(AccordionSidePanel::Right), QStringList({"Image", "Framing", "Metadata", "Etc"}));
    EXPECT_EQ(tabsOf(AccordionSidePanel::Left), QStringList({"Media"}));
    EXPECT_EQ(tabsOf(AccordionSidePanel::Bottom), QStringList({"Timeline", "Markers", "Audio"}));
    for (char const* shown :
         {"filebrowser", "binbrowser", "colorcorrection", "lookpresets", "cdl", "timeline"})
        EXPECT_TRUE(named(shown)->isActive()) << shown;
    for (char const* hidden : {"metadata", "framingpresets", "markers", "marker_thumbnails", "cchistory"})
        EXPECT_FALSE(named(hidden)->isActive()) << hidden;

    // Choosing the right side's "Framing" tab shows its two panels only.
    panel->wholePanel(AccordionSidePanel::Right)->presetWidget()->getTabBar()->setCurrentIndex(1);
    EXPECT_TRUE(named("framingpresets")->isActive());
    EXPECT_TRUE(named("framingcontrol")->isActive());
    EXPECT_FALSE(named("colorcorrection")->isActive());
    // A panel on the left stays shown: a tab rules only the panels of its own side.
    EXPECT_TRUE(named("filebrowser")->isActive());
}

TEST_F(ClipSettingsPanelSidesTest, TheRightMenuListsEverySideUnderItsHeading)
{
    std::vector<Entry> const entries = openSideMenu(AccordionSidePanel::Right);
    ASSERT_FALSE(entries.empty());
    QStringList texts;
    for (Entry const& entry : entries)
        texts << entry.text;

    // The menu's own side has a bold heading with stars, the others are only underlined. A heading
    // that is not found gives -1, which the order checks below reject before the indexes are used
    // as loop bounds.
    int const left = texts.indexOf("<u>Left Panels</u>");
    int const right = texts.indexOf("<b><u>* Right Panels *</u></b>");
    int const bottom = texts.indexOf("<u>Bottom Panels</u>");
    EXPECT_EQ(left, 0);
    ASSERT_GT(right, left);
    ASSERT_GT(bottom, right);
    EXPECT_EQ(texts.mid(texts.size() - 3), QStringList({"-", "Expand All", "Collapse All"}));
    // Each heading is followed by its side's panels in panel-list order; only the own side's are check
    // entries.
    auto namesBetween = [&](int from, int to) {
        QStringList names;
        // Both ends are exclusive: from is a heading's own index and to is the next heading or the
        // closing separator. The heading's index also tells whose section is read, so from ==
        // right means the menu's own side.
        for (int i = from + 1; i < to; ++i) {
            names << entries[i].name;
            EXPECT_EQ(entries[i].checkable, from == right) << entries[i].text.toStdString();
        }
        return names;
    };
    EXPECT_EQ(namesBetween(left, right), namesOn(AccordionSidePanel::Left));
    EXPECT_EQ(namesBetween(right, bottom), namesOn(AccordionSidePanel::Right));
    EXPECT_EQ(namesBetween(bottom, texts.size() - 3), namesOn(AccordionSidePanel::Bottom));
    // The comparison above only ties the menu to the panel's own list; the literal names also fix
    // what that list holds.
    EXPECT_EQ(namesBetween(left, right), QStringList({"filebrowser", "binbrowser"}));
    EXPECT_EQ(entries[left + 1].text, named("filebrowser")->windowTitle());
    for (int i = right + 1; i < bottom; ++i)
        EXPECT_EQ(entries[i].checked, named(entries[i].name)->isActive()) << entries[i].name.toStdString();

    // With every panel on the right the other two headings say so.
    QMetaObject::invokeMethod(panel.get(), "moveAllRight");
    // Opened from the emptied bottom side, so its heading must carry both the own-side marks and
    // the word None.
    std::vector<Entry> const gathered = openSideMenu(AccordionSidePanel::Bottom);
    ASSERT_FALSE(gathered.empty());
    EXPECT_EQ(gathered.front().text, "<u>Left Panels - None</u>");
    bool sawBottomNone = false;
    for (Entry const& entry : gathered)
        sawBottomNone = sawBottomNone || entry.text == "<b><u>* Bottom Panels - None *</u></b>";
    EXPECT_TRUE(sawBottomNone);
}

TEST_F(ClipSettingsPanelSidesTest, ChoosingAPanelOfAnotherSideMovesItAndStoresTheSide)
{
    AccordionSidePanel* browser = named("filebrowser");
    // Hidden beforehand, so that the check for an active panel proves that choosing it also shows
    // it.
    browser->setActive(false);
    openSideMenu(AccordionSidePanel::Right, browser->windowTitle());

    EXPECT_EQ(browser->side, AccordionSidePanel::Right);
    EXPECT_TRUE(browser->isActive());
    EXPECT_FALSE(namesOn(AccordionSidePanel::Left).contains("filebrowser"));
    // Among the right panels at its panel-list position: first, as it comes before every right panel.
    EXPECT_EQ(namesOn(AccordionSidePanel::Right).first(), "filebrowser");
    // The side field and the panel list could be right with the widget still in its old place, so
    // the scroll panes themselves are looked at too.
    QList<QWidget*> const column = panel->wholePanel(AccordionSidePanel::Right)->scrollPane()->getWidgets();
    ASSERT_FALSE(column.isEmpty());
    EXPECT_EQ(column.first(), browser);
    EXPECT_FALSE(panel->wholePanel(AccordionSidePanel::Left)->scrollPane()->getWidgets().contains(browser));
    EXPECT_EQ(storedSides("motion", "filebrowser"), "['sideRight=true']");

    // Its title bar now opens the right side's menu.
    std::vector<Entry> seen;
    answerMenu([&seen](QMenu* menu) { seen = entriesOf(menu); }, QString());
    // The signal is emitted directly in place of a real click. The panel began on the left, so the
    // menu it opens has to follow its present side.
    emit browser->titleBar()->rightClicked();
    bool ownIsRight = false;
    for (Entry const& entry : seen)
        ownIsRight = ownIsRight || entry.text == "<b><u>* Right Panels *</u></b>";
    EXPECT_TRUE(ownIsRight);

    // Unchecking it in its own side's menu hides it and leaves its side alone.
    openSideMenu(AccordionSidePanel::Right, browser->windowTitle());
    // The same entry now has another effect: chosen from another side's menu it moved the panel,
    // chosen from its own side's menu it switches the panel off.
    EXPECT_FALSE(browser->isActive());
    EXPECT_EQ(browser->side, AccordionSidePanel::Right);
    EXPECT_EQ(storedSides("motion", "filebrowser"), "['sideRight=true']");
}

TEST_F(ClipSettingsPanelSidesTest, TranscodeModeDisablesThePanelsWithoutUseThere)
{
    panel->setModeSetting(ModeTranscode);
    std::set<QString> const disabled{"timeline",
                                     "look_histogram",
                                     "lookmanager",
                                     "lookmemories",
                                     "hdr",
                                     "imagenoisereduction",
                                     "colorcorrection",
                                     "curve",
                                     "lgg",
                                     "cdl",
                                     "outputtransform",
                                     "effects",
                                     "framingpresets",
                                     "framingcontrol",
                                     "audio_sync_tool",
                                     "stills_export",
                                     "stereo3d"};
    // The two sets need not cover the whole menu; a name in neither is not checked.
    std::set<QString> const enabled{"filebrowser",  "binbrowser", "cchistory",         "lookpresets",
                                    "pixelmasking", "markers",    "marker_thumbnails", "metadata"};
    std::set<QString> seenNames;
    for (auto side : {AccordionSidePanel::Left, AccordionSidePanel::Right, AccordionSidePanel::Bottom}) {
        for (Entry const& entry : openSideMenu(side)) {
            // Entries without a name belong to no panel and have to stay usable in this mode.
            if (entry.name.isEmpty()) {
                EXPECT_TRUE(entry.enabled) << entry.text.toStdString();
                continue;
            }
            seenNames.insert(entry.name);
            if (disabled.count(entry.name)) {
                EXPECT_FALSE(entry.enabled) << entry.name.toStdString();
            }
            if (enabled.count(entry.name)) {
                EXPECT_TRUE(entry.enabled) << entry.name.toStdString();
            }
        }
    }
    // Without this an expected panel missing from all three menus would pass unnoticed, as the
    // loop above checks only the entries it meets.
    for (QString const& name : enabled)
        EXPECT_TRUE(seenNames.count(name)) << name.toStdString();
    // A null argument must be accepted; the check is simply that the call returns.
    ClipSettingsPanel::disableTranscodePanelOptions(nullptr);
}

TEST_F(ClipSettingsPanelSidesTest, EachModeKeepsItsSidesAndTabs)
{
    AccordionSidePanel* browser = named("filebrowser");
    openSideMenu(AccordionSidePanel::Right, browser->windowTitle());
    ASSERT_EQ(browser->side, AccordionSidePanel::Right);
    QTabBar* rightTabs = panel->wholePanel(AccordionSidePanel::Right)->presetWidget()->getTabBar();
    // Index 2 is the "Metadata" tab, away from the first one, so coming back to it later cannot be
    // mistaken for the start state.
    rightTabs->setCurrentIndex(2);

    panel->setModeSetting(ModeStillsColor);
    // The move was made in motion mode only, so here the file browser is back on the left.
    EXPECT_EQ(browser->side, AccordionSidePanel::Left);
    EXPECT_EQ(named("binbrowser")->side, AccordionSidePanel::Bottom);
    EXPECT_EQ(panel->wholePanel(AccordionSidePanel::Right)->presetWidget()->modeSetting(), ModeStillsColor);

    panel->setModeSetting(ModeMotion);
    EXPECT_EQ(browser->side, AccordionSidePanel::Right);
    EXPECT_EQ(named("binbrowser")->side, AccordionSidePanel::Left);
    // The tab bar was fetched before both switches, so it has to be the same object throughout,
    // with its tab chosen again.
    EXPECT_EQ(rightTabs->currentIndex(), 2);
    // No test step moved this panel by hand: switching modes is enough to have its side stored
    // under the mode's own group.
    EXPECT_EQ(storedSides("stillsColor", "binbrowser"), "['sideBottom=true']");
    EXPECT_EQ(storedSides("motion", "filebrowser"), "['sideRight=true']");
}

TEST_F(ClipSettingsPanelSidesTest, StoredAndDefaultSidesAreReadByMode)
{
    // A key holding false falls through to the next one.
    {
        // The inner block ends the QSettings object, whose destructor writes out pending values,
        // before the panel loads them.
        QSettings settings(preferencesPath(), QSettings::IniFormat);
        settings.setValue("side_panels_motion/metadata/sideLeft", false);
        settings.setValue("side_panels_motion/metadata/sideRight", true);
        // With its only key false, this panel is left to its default side, the right.
        settings.setValue("side_panels_motion/cchistory/sideLeft", false);
        settings.setValue("side_panels_motion/timeline/sideLeft", true);
        settings.setValue("side_panels_stillsImport/timeline/sideRight", true);
    }
    panel->loadSides(ModeMotion, false);
    EXPECT_EQ(named("metadata")->side, AccordionSidePanel::Right);
    EXPECT_EQ(named("cchistory")->side, AccordionSidePanel::Right);
    EXPECT_EQ(named("timeline")->side, AccordionSidePanel::Left);
    // Loading the sides of the mode the panel is in also docks the widgets; the check of the left
    // pane further down relies on this.
    EXPECT_TRUE(namesOn(AccordionSidePanel::Left).contains("timeline"));

    // Another mode's sides change only the side fields; nothing moves until the next placement.
    panel->loadSides(ModeStillsImport, false);
    // The right side comes from the key stored for stills import, while the left pane still holds
    // the widget from the motion load.
    EXPECT_EQ(named("timeline")->side, AccordionSidePanel::Right);
    EXPECT_EQ(named("binbrowser")->side, AccordionSidePanel::Bottom);
    EXPECT_TRUE(
        panel->wholePanel(AccordionSidePanel::Left)->scrollPane()->getWidgets().contains(named("timeline")));
    panel->loadSides(ModeMotion, true);
    // Motion has a stored key that puts the timeline on the left, yet it lands at the bottom: with
    // true as second argument the defaults win over stored sides.
    EXPECT_EQ(named("timeline")->side, AccordionSidePanel::Bottom);
    EXPECT_EQ(named("binbrowser")->side, AccordionSidePanel::Left);

    struct Case
    {
        QString name;
        ModeSettings mode;
        AccordionSidePanel::PanelSide side;
    };
    // The default depends on name and mode together: export_status goes left, right or bottom in
    // the three modes tried here.
    for (Case const& c : std::vector<Case>{{"binbrowser", ModeStillsImport, AccordionSidePanel::Bottom},
                                           {"binbrowser", ModeMotionExport, AccordionSidePanel::Left},
                                           {"export_status", ModeStillsExport, AccordionSidePanel::Left},
                                           {"export_status", ModeTranscode, AccordionSidePanel::Right},
                                           {"export_status", ModeMotion, AccordionSidePanel::Bottom},
                                           {"audio_sync_tool", ModeMotion, AccordionSidePanel::Bottom},
                                           {"stereo3d", ModeStillsColor, AccordionSidePanel::Right}})
        EXPECT_EQ(ClipSettingsPanel::defaultSide(c.name, c.mode), c.side) << c.name.toStdString() << c.mode;
}

TEST_F(ClipSettingsPanelSidesTest, GatheringOneSideLeavesTheOthersEmpty)
{
    // One panel is hidden first, so the loop below shows that gathering also activates panels.
    named("metadata")->setActive(false);
    // The slot is looked up by its name at run time, so renaming it still compiles and only shows
    // when the checks below fail.
    QMetaObject::invokeMethod(panel.get(), "moveAllLeft");
    EXPECT_TRUE(namesOn(AccordionSidePanel::Right).isEmpty());
    EXPECT_TRUE(namesOn(AccordionSidePanel::Bottom).isEmpty());
    for (AccordionSidePanel* each : panel->getAllCombinedPanelWidgets()) {
        EXPECT_EQ(each->side, AccordionSidePanel::Left) << each->symbolicName().toStdString();
        EXPECT_TRUE(each->isCollapsed()) << each->symbolicName().toStdString();
        EXPECT_TRUE(each->isActive()) << each->symbolicName().toStdString();
    }
    // Equal counts show that collapsed panels keep their place in the pane.
    EXPECT_EQ(panel->wholePanel(AccordionSidePanel::Left)->scrollPane()->getWidgets().size(),
              panel->getAllCombinedPanelWidgets().size());
    EXPECT_TRUE(panel->wholePanel(AccordionSidePanel::Right)->scrollPane()->getWidgets().isEmpty());
}

TEST_F(ClipSettingsPanelSidesTest, APanelWhoseSidesWereNeverDockedGoesCleanly)
{
    // Built and dropped without a window, as when the main window fails before docking; moved once first.
    auto camera = boost::make_shared<K7QStreamServer::Camera>("Pellix test", "1.0", "127.0.0.1", 1);
    // Its sides never get a window as parent, so no window will delete them.
    auto undocked = std::make_unique<ClipSettingsPanel>(nullptr, nullptr, nullptr, nullptr, camera);
    QMetaObject::invokeMethod(undocked.get(), "moveAllLeft");
    undocked.reset();
    // Deletions put off with deleteLater wait for an event loop, which the test does not run.
    // Sending them here, for all objects, makes a panel deleted twice or used too late show up
    // inside this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The docked one goes with its window still alive, then the window.
    panel.reset();
    window.reset();
    // A second round for whatever the window's end has put off; TearDown then finds both pointers
    // empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
