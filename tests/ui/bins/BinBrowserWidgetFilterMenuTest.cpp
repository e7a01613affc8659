// The bin's "Show" and "Filter" menus: their masks, the asterisk flag, and what they keep in the layout
// file, per workspace group, read back with a second menu as the next start does.
#include "ui/bins/BinBrowserWidgetFilterMenu.h"

#include "BinsTestSupport.h"
#include "core/ZarnApplication.h"
#include "ui/viewer/ModeSettings.h"

#include <QCheckBox>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QWidgetAction>

namespace {

// Fixture for both menus without a toolbar or browser. The tests read each menu through its two
// signals and its boxes, and check persistence in the layout file.
class BinBrowserWidgetFilterMenuTest : public BinsTest
{
protected:
    void SetUp() override
    {
        BinsTest::SetUp();
        // Filters stored by an earlier test would replace the defaults that the masks below rely
        // on.
        QFile::remove(layoutFile());
    }
    static QString layoutFile() { return ZarnApplication::appPreferencesDir() + "/Layout/BinPanel.ini"; }

    // Finds an entry by its visible text in either menu. A text that matches no box is recorded as
    // a test failure and gives null.
    template <typename Menu> static QCheckBox* box(Menu& menu, QString const& text)
    {
        // Entries whose widget is not a check box make the cast null and are passed over.
        for (QWidgetAction* entry : menu.entries())
            if (auto* check = qobject_cast<QCheckBox*>(entry->defaultWidget());
                check && check->text() == text)
                return check;
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }
    // The mask and the applied flag of the menu's last report.
    struct Report
    {
        // -1 means that no report has come yet, which keeps it apart from 0, the mask of a menu
        // with every box clear.
        int mask = -1;
        bool applied = false;
        int reports = 0;
    };
    // The report is captured by reference and the connection has no context object, so it lasts as
    // long as the menu. Call it before loadSettings to catch what the load reports, or after it to
    // catch only later changes.
    template <typename Menu> static void listen(Menu& menu, Report& report)
    {
        QObject::connect(&menu, &Menu::filterFlagsChanged, [&report](int mask) {
            report.mask = mask;
            ++report.reports;
        });
        QObject::connect(&menu, &Menu::showFilterAppliedSig,
                         [&report](bool applied) { report.applied = applied; });
    }

    QList<QString> m_names{"motion_workspace",       "motion_export_workspace", "stills_import_workspace",
                           "stills_color_workspace", "stills_export_workspace", "transcode_workspace"};
};

TEST_F(BinBrowserWidgetFilterMenuTest, AFirstStartShowsClipsStillsAndAudioAndTranscodeBinsInTheirWorkspace)
{
    BinBrowserWidgetFilterMenu types(&m_names);
    Report shown;
    listen(types, shown);
    types.loadSettings();
    // The sum is 387, the same mask the toolbar passes to the sort model.
    EXPECT_EQ(shown.mask, 1 + 2 + 256 + 128);
    EXPECT_FALSE(shown.applied);

    types.setModeBinBrowserWidgetFilterMenu(ModeTranscode);
    // The workspace adds 1024 by itself, giving 1411; it has no box behind it in this test.
    EXPECT_EQ(shown.mask, 387 + 1024);
    // A click reports the boxes alone, without the transcode bins.
    box(types, "Bins")->click();
    // 387 + 8 = 395.
    EXPECT_EQ(shown.mask, 387 + 8);
    EXPECT_FALSE(shown.applied) << "bins never count as hiding";

    BinBrowserWidgetFilterMetaMenu meta;
    Report filtered;
    listen(meta, filtered);
    meta.loadSettings();
    // Twelve bits, all set: every rating and every label passes.
    EXPECT_EQ(filtered.mask, 4095);
    EXPECT_FALSE(filtered.applied);

    // Without workspace names nothing is read or emitted, so every box stays clear; a click still reports.
    BinBrowserWidgetFilterMenu nameless(nullptr);
    Report lone;
    listen(nameless, lone);
    nameless.loadSettings();
    EXPECT_EQ(lone.reports, 0);
    box(nameless, "2D Clips")->click();
    EXPECT_EQ(lone.mask, 1);
    // Only the 2D box is ticked, so the other kinds that are on by default count as hidden and the
    // flag is set.
    EXPECT_TRUE(lone.applied);
}

TEST_F(BinBrowserWidgetFilterMenuTest, HiddenStillClipsStayMarkedAfterTheNextLoad)
{
    {
        BinBrowserWidgetFilterMenu types(&m_names);
        types.loadSettings();
        Report clicked;
        listen(types, clicked);
        box(types, "Still Clips")->click();
        // 387 - 256 = 131.
        EXPECT_EQ(clicked.mask, 1 + 2 + 128);
        EXPECT_TRUE(clicked.applied);
        // Both boxes are off by default, so these clicks tick them. Showing more kinds must not
        // clear the mark while the stills stay hidden.
        for (char const* quiet : {"Sequences", "TIFF/DPX"}) {
            box(types, quiet)->click();
            EXPECT_TRUE(clicked.applied) << quiet;
        }
    }
    // The first menu is destroyed by now, so this one can know the state only from the stored
    // settings.
    BinBrowserWidgetFilterMenu next(&m_names);
    Report loaded;
    listen(next, loaded);
    next.loadSettings();
    // 131 from the click on the stills plus 16 and 512 for the two boxes ticked afterwards, 659 in
    // all.
    EXPECT_EQ(loaded.mask, 1 + 2 + 128 + 16 + 512);
    EXPECT_FALSE(box(next, "Still Clips")->isChecked());
    EXPECT_TRUE(loaded.applied) << "the load must mark the hidden stills as a click does";
}

TEST_F(BinBrowserWidgetFilterMenuTest, TheStillsWorkspacesShareOneTypeFilterAndTheMotionOnesKeepTheirs)
{
    // As the toolbar builds it: loaded in the motion workspace, then moved to the stills colour one.
    BinBrowserWidgetFilterMenu types(&m_names);
    types.loadSettings();
    // Changing the group first stores the state of the one being left, then loads the stills
    // group. The order matters: the click below must land in the stills group alone.
    types.setModeBinBrowserWidgetFilterMenu(ModeStillsColor);
    box(types, "3D Clips")->click();

    // QSettings objects on the same file in one process share their values, so this one sees what
    // the menu has just written, with the menu still alive.
    QSettings written(layoutFile(), QSettings::IniFormat);
    for (char const* stills :
         {"stills_import_workspace", "stills_color_workspace", "stills_export_workspace"})
        EXPECT_EQ(written.value(QStringLiteral("%1/visibility/binbrowser/clips3d").arg(stills)).toString(),
                  "false")
            << stills;
    // Leaving motion for the stills workspace wrote motion's own state, untouched by the later click.
    for (char const* motion : {"motion_workspace", "motion_export_workspace"})
        EXPECT_EQ(written.value(QStringLiteral("%1/visibility/binbrowser/clips3d").arg(motion)).toString(),
                  "true")
            << motion;
    // The transcode workspace was neither entered nor left, so nothing has been stored for it.
    EXPECT_FALSE(written.contains("transcode_workspace/visibility/binbrowser/clips3d"));

    // Attached only now, so the report holds what the two workspace changes below send and nothing
    // from the load or the click.
    Report shown;
    listen(types, shown);
    types.setModeBinBrowserWidgetFilterMenu(ModeMotion);
    EXPECT_EQ(shown.mask, 387);
    types.setModeBinBrowserWidgetFilterMenu(ModeStillsExport);
    // The 3D box was cleared in the colour workspace, yet the export workspace shows 385 too,
    // because the stills workspaces share one state.
    EXPECT_EQ(shown.mask, 387 - 2);
    EXPECT_TRUE(shown.applied);
}

TEST_F(BinBrowserWidgetFilterMenuTest, AnUncheckedLabelIsKeptForEveryWorkspace)
{
    {
        // This menu takes no workspace names: its state is stored once, under filterMeta, and
        // holds in every workspace.
        BinBrowserWidgetFilterMetaMenu meta;
        meta.loadSettings();
        Report clicked;
        listen(meta, clicked);
        box(meta, "Red")->click();
        // 4095 - 256 = 3839. This 256 is the bit for "Red" in the rating and label mask and has
        // nothing to do with the 256 for stills in the type mask.
        EXPECT_EQ(clicked.mask, 4095 - 256);
        EXPECT_TRUE(clicked.applied);
    }
    BinBrowserWidgetFilterMetaMenu next;
    Report loaded;
    listen(next, loaded);
    next.loadSettings();
    EXPECT_EQ(loaded.mask, 4095 - 256);
    EXPECT_TRUE(loaded.applied);
    QSettings written(layoutFile(), QSettings::IniFormat);
    EXPECT_EQ(written.value("filterMeta/Red").toString(), "false");
    EXPECT_EQ(next.actions().size(), 13) << "six ratings, a separator, six labels";
}

} // namespace
