/*
 * Drives the clip settings panel through the test fixture and compares what it does with
 * hand-written tables. kCatalogue is the reference for order, title, side and resizable bodies;
 * later tables give panel availability by clip and body heights by pane. A test first sets the
 * clip, mode, sides or active panels, then triggers a check, stretch or reset, and reads the
 * outcome from the panels, the probe or the stored preferences. The preferences are shared state:
 * sides are kept in one group of keys for each mode, so several tests check both the live panel
 * and its key. Stretch results depend on which panels are active and on the heights bodies had
 * before, which is why those are set first.
 */
#include "PanelTestSupport.h"

#include "clip/Clip.h"
#include "support/ModalScript.h"
#include "support/QtPrinters.h"
#include "ui/grading/panel/SettingsPanelPresetWidget.h"
#include "ui/widgets/ZarnWorkspaceMainWindow.h"

#include "ui/widgets/FoldingResizeHandle.h"
#include <QStackedWidget>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using paneltest::KindClip;
using paneltest::names;
using pellix::test::ModalScript;

namespace {

// Cuts the availability suffix from a window title, so titles can be compared whatever the clip.
// "Image : Curve -- Not Available" gives "Image : Curve"; a title without the suffix makes
// indexOf() return -1 and comes back whole.
QString baseTitle(QWidget const* panel)
{
    QString title = panel->windowTitle();
    int const suffix = title.indexOf(QLatin1String(" -- Not Available"));
    return suffix >= 0 ? title.left(suffix) : title;
}

// One expected panel. The position of a row matters as much as its fields, because the catalogue
// test compares row i with panel i and with that panel's "natural_index".
struct CatalogueRow
{
    char const* name;
    char const* title;
    AccordionSidePanel::PanelSide side;
    // True when the probe finds a resizable body for the panel; false means the lookup must give
    // null.
    bool resizable;
};

constexpr auto L = AccordionSidePanel::Left;
constexpr auto R = AccordionSidePanel::Right;
constexpr auto B = AccordionSidePanel::Bottom;

// In the order of the panel list, which is each panel's "natural_index".
CatalogueRow const kCatalogue[] = {
    {"timeline", "Timeline", B, true},
    {"filebrowser", "File Browser", L, true},
    {"binbrowser", "Project", L, true},
    {"cchistory", "Command History", R, true},
    {"look_histogram", "Image : Histogram", R, false},
    {"lookpresets", "Look Presets", R, true},
    {"lookmanager", "Look Manager", R, true},
    {"lookmemories", "Look Memories", R, false},
    {"hdr", "Image : Duospan", R, false},
    {"imagenoisereduction", "Image : Noise Reduction", R, false},
    {"colorcorrection", "Image : Look", R, false},
    {"cdl", "Image : Grading", R, false},
    {"outputtransform", "Image : Output Transform", R, false},
    {"curve", "Image : Curve", R, false},
    {"lgg", "Image : Lift : Gamma : Gain", R, false},
    {"effects", "Post : Image : Effects", R, false},
    {"framingpresets", "Framing Presets", R, true},
    {"framingcontrol", "Framing Control", R, false},
    // Added on the left, then placed by the default sides, which keep it on the right.
    {"pixelmasking", "Pixel Masking", R, true},
    {"markers", "Marker Table", R, true},
    {"marker_thumbnails", "Marker Thumbnails", B, true},
    {"audio", "Audio", R, false},
    // Resizable around the sync tool; the panel is built here without one.
    {"audio_sync_tool", "Audio Sync Tool", B, false},
    {"metadata", "Metadata", R, false},
    {"export", "Export Presets", R, true},
    {"export_status", "Export Status", B, true},
    {"stills_export", "Stills Export", R, true},
    {"stereo3d", "Stereo 3d", R, false},
};

} // namespace

// Adds nothing to its base, which supplies panel(), probe(), named() and the clip helpers that the
// tests below call.
class ClipSettingsPanelTest : public ClipSettingsPanelTestBase
{
};

TEST_F(ClipSettingsPanelTest, BuildsTheCatalogueInOrderWithTitlesSidesAndResizableBodies)
{
    QList<AccordionSidePanel*> const panels = panel().getAllCombinedPanelWidgets();
    // Has to stop the test on a mismatch, since the loop uses i to index kCatalogue and a longer
    // panel list would read past its end.
    ASSERT_EQ(panels.size(), int(std::size(kCatalogue)));
    for (int i = 0; i < panels.size(); ++i) {
        CatalogueRow const& row = kCatalogue[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(panels[i]->symbolicName(), QLatin1String(row.name));
        // Compared without the suffix, because panels such as "curve" start out unavailable and
        // carry it in their title.
        EXPECT_EQ(baseTitle(panels[i]), QLatin1String(row.title));
        EXPECT_EQ(panels[i]->side, row.side);
        EXPECT_EQ(panels[i]->property("natural_index").toInt(), i);
        EXPECT_EQ(probe().body(QLatin1String(row.name)) != nullptr, row.resizable);
    }
    // Each side's list and scroll pane hold exactly the panels of that side, in list order.
    for (auto side : {L, R, B}) {
        // Filtering the catalogue keeps its order, so the bottom side must read timeline,
        // marker_thumbnails, audio_sync_tool, export_status, and the left one filebrowser,
        // binbrowser.
        QStringList expected;
        for (CatalogueRow const& row : kCatalogue) {
            if (row.side == side)
                expected << QLatin1String(row.name);
        }
        EXPECT_EQ(names(probe().side(side)), expected);
        EXPECT_EQ(names(panel().getPanels(side)), expected);
        QStringList inPane;
        for (QWidget* widget : panel().wholePanel(side)->scrollPane()->getWidgets())
            inPane << qobject_cast<AccordionSidePanel*>(widget)->symbolicName();
        EXPECT_EQ(inPane, expected);
    }
    EXPECT_EQ(panel().getAllUserCombinedPanels(), panels);
    EXPECT_EQ(panel().getRightPanel(), panel().wholePanel(R)->outerWidget());
    EXPECT_EQ(panel().getLeftPanel(), panel().wholePanel(L)->outerWidget());
    EXPECT_EQ(panel().getBottomPanel(), panel().wholePanel(B)->outerWidget());
    EXPECT_EQ(panel().wholePanel(R)->name(), QStringLiteral("Right"));
    EXPECT_EQ(panel().wholePanel(L)->name(), QStringLiteral("Left"));
    EXPECT_EQ(panel().wholePanel(B)->name(), QStringLiteral("Bottom"));
    EXPECT_NE(panel().getMarkerWidget(), nullptr);
    EXPECT_NE(panel().histogramWidget, nullptr);
    EXPECT_EQ(panel().getBiasSliders().size(), 3);
}

TEST_F(ClipSettingsPanelTest, TheFirstPlacementIsWrittenToTheMotionSidesOfThePreferences)
{
    // Builds the panel before the settings are read, since placing the panels is what stores the
    // keys. No mode is chosen here, and the sides are expected in the motion group.
    panel();
    TovaSettings settings;
    EXPECT_TRUE(settings.value("side_panels_motion/filebrowser/sideLeft").toBool());
    EXPECT_TRUE(settings.value("side_panels_motion/timeline/sideBottom").toBool());
    EXPECT_TRUE(settings.value("side_panels_motion/colorcorrection/sideRight").toBool());
    // A panel's side is stored as a key named after it. The key of a side it is not on must be
    // absent, not merely false.
    EXPECT_FALSE(settings.contains("side_panels_motion/colorcorrection/sideLeft"));
}

TEST_F(ClipSettingsPanelTest, AfterConstructionOnlyTheLookPanelsAreAvailable)
{
    // No clip has been handed to checkClipType() yet, so these panels must start unavailable, both
    // in their flag and in their title.
    for (char const* name : {"curve", "lgg", "imagenoisereduction", "colorcorrection", "cdl",
                             "outputtransform", "pixelmasking", "effects", "hdr"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(named(name)->isAvailable());
        EXPECT_TRUE(named(name)->windowTitle().endsWith(QLatin1String(" -- Not Available")));
    }
    EXPECT_TRUE(named("lookpresets")->isAvailable());
    EXPECT_TRUE(named("lookmanager")->isAvailable());
    EXPECT_EQ(named("itw"), nullptr) << "no testing tools beside the test program";
}

namespace {

// One clip and the panel states it must produce. The flags have no names of their own: flag i
// belongs to kAvailabilityPanels[i], so for "raw v3" flag 0 says curve is off and flag 7 says
// stereo3d is on.
struct AvailabilityCase
{
    char const* what;
    // A function instead of a finished clip, so the clip is made when its row runs. The raw rows
    // capture the fixture, because rawClip() is reached through it.
    std::function<Clipptr_t()> clip;
    // curve, lgg, colorcorrection, pixelmasking, imagenoisereduction, effects, hdr, stereo3d, cdl,
    // outputtransform
    std::array<bool, 10> available;
    char const* colourTitle;
};

// Must keep the order and the length of AvailabilityCase::available. The test loops over these
// names and uses the same index for the flags, so a name added here needs a flag in every row.
char const* const kAvailabilityPanels[] = {
    "curve",   "lgg", "colorcorrection", "pixelmasking", "imagenoisereduction",
    "effects", "hdr", "stereo3d",        "cdl",          "outputtransform"};

} // namespace

// In this table cdl is on for the version 3 rows whatever the clip kind, and outputtransform
// likewise except for the advanced clip. curve and lgg are on just for "raw v2", and hdr just for
// the row with hdrMode 2. The colour panel's title follows the version: "Image : Primary" for 3,
// otherwise "Image : Look".
TEST_F(ClipSettingsPanelTest, TheViewersClipKindAndColourVersionDecideWhichPanelsAreAvailable)
{
    AvailabilityCase const cases[] = {
        {"raw v2",
         [this] { return Clipptr_t(rawClip({.colorVersion = 2})); },
         {true, true, true, true, true, true, false, true, false, false},
         "Image : Look"},
        {"raw v3",
         [this] { return Clipptr_t(rawClip({.colorVersion = 3})); },
         {false, false, true, true, true, true, false, true, true, true},
         "Image : Primary"},
        {"raw v3 with Duospan",
         [this] { return Clipptr_t(rawClip({.colorVersion = 3, .hdrMode = 2})); },
         {false, false, true, true, true, true, true, true, true, true},
         "Image : Primary"},
        {"v3 advanced",
         [] { return Clipptr_t(boost::make_shared<KindClip>(2, 3, true, true)); },
         {false, false, true, true, true, true, false, true, true, false},
         "Image : Primary"},
        {"still sequence v3",
         [] { return Clipptr_t(boost::make_shared<KindClip>(10, 3, true)); },
         {false, false, false, false, true, true, false, true, true, true},
         "Image : Primary"},
        {"still sequence v2",
         [] { return Clipptr_t(boost::make_shared<KindClip>(10, 2, true)); },
         {false, false, false, false, true, true, false, true, false, false},
         "Image : Look"},
        {"audio v3",
         [] { return Clipptr_t(boost::make_shared<KindClip>(4, 3, true)); },
         {false, false, false, false, false, false, false, false, true, true},
         "Image : Primary"},
        {"black",
         [] { return Clipptr_t(boost::make_shared<TOVA::BlackClip>()); },
         {false, false, false, false, false, false, false, false, false, false},
         "Image : Look"},
        // No look settings: not advanced, so Output Transform follows the version alone.
        {"v3 without look",
         [] { return Clipptr_t(boost::make_shared<KindClip>(2, 3, false)); },
         {false, false, true, true, true, true, false, true, true, true},
         "Image : Primary"},
    };
    for (AvailabilityCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Called once and kept, because the version check at the end of the loop must read the
        // same clip that was given to checkClipType().
        Clipptr_t const clip = c.clip();
        ASSERT_TRUE(clip);
        // Start from the opposite state, so every entry is really set by this clip.
        named("lookpresets")->setPanelAvailable(false);
        // The look manager is expected to go off and the look presets to come on, so each is first
        // put in the other state. Otherwise the result of the previous row would satisfy the
        // checks.
        named("lookmanager")->setPanelAvailable(true);
        probe().checkClipType(clip);
        for (size_t i = 0; i < std::size(kAvailabilityPanels); ++i)
            EXPECT_EQ(named(kAvailabilityPanels[i])->isAvailable(), c.available[i]) << kAvailabilityPanels[i];
        EXPECT_TRUE(named("lookpresets")->isAvailable());
        EXPECT_FALSE(named("lookmanager")->isAvailable());
        EXPECT_EQ(baseTitle(named("colorcorrection")), QLatin1String(c.colourTitle));
        EXPECT_EQ(panel().currentColorVersion(), clip->getColorVersion());
    }

    // No clip: the grading panels go, the look panels and the title stay as they were.
    probe().checkClipType(Clipptr_t(rawClip({.colorVersion = 3})));
    // Follows a version 3 clip on purpose: the title must still be "Image : Primary" afterwards,
    // which shows that a null clip does not put it back to "Image : Look".
    probe().checkClipType(Clipptr_t());
    for (char const* name : kAvailabilityPanels)
        EXPECT_FALSE(named(name)->isAvailable()) << name;
    EXPECT_TRUE(named("lookpresets")->isAvailable());
    EXPECT_EQ(baseTitle(named("colorcorrection")), QStringLiteral("Image : Primary"));
}

TEST_F(ClipSettingsPanelTest, ATestingToolsFolderBesideTheProgramInAnyCaseAddsTheTestingPanel)
{
    QDir const programDir(QCoreApplication::applicationDirPath());
    for (QString const& folder : {QStringLiteral("VURTestingTools"), QStringLiteral("vurtestingTOOLS")}) {
        SCOPED_TRACE(folder.toStdString());
        // Clears a folder left by an interrupted run, since mkdir() fails when the folder already
        // exists and the assertion would then end the test.
        QDir(programDir.filePath(folder)).removeRecursively();
        ASSERT_TRUE(programDir.mkdir(folder));
        // Removes the folder when the loop body is left, also when an ASSERT returns early. It is
        // declared before withTools, so the panel is destroyed first and the folder after it. The
        // next spelling then starts without the previous folder, which matters where file names
        // ignore case.
        struct Remove
        {
            QString path;
            ~Remove() { QDir(path).removeRecursively(); }
        } const remove{programDir.filePath(folder)};

        // Without the browser and export objects, which a panel takes into its own bodies.
        ClipSettingsPanel withTools(nullptr, nullptr, nullptr, nullptr, m_camera);
        ASSERT_TRUE(withTools.hasTestingTools());
        EXPECT_EQ(withTools.testingToolsFolder(), programDir.filePath(folder));
        AccordionSidePanel* const testing = withTools.panelByName(QStringLiteral("itw"));
        ASSERT_NE(testing, nullptr);
        // The testing panel is appended after the catalogue, so the other panels keep their
        // positions.
        EXPECT_EQ(withTools.getAllCombinedPanelWidgets().last(), testing);
        EXPECT_EQ(testing->side, AccordionSidePanel::Right);
        EXPECT_EQ(baseTitle(testing), QStringLiteral("Image : Testing"));
        EXPECT_FALSE(testing->isAvailable());

        // The testing panel needs colour version 3. The same kind of clip with version 2 must
        // switch it off again, so availability is recomputed for each clip and does not stick.
        ClipSettingsPanelProbe(withTools).checkClipType(boost::make_shared<KindClip>(2, 3, true));
        EXPECT_TRUE(testing->isAvailable());
        ClipSettingsPanelProbe(withTools).checkClipType(boost::make_shared<KindClip>(2, 2, true));
        EXPECT_FALSE(testing->isAvailable());
    }
}

TEST_F(ClipSettingsPanelTest, ModesCameraFilesAndTheExportCountRetitleTheirPanels)
{
    AccordionSidePanel* const effects = named("effects");
    AccordionSidePanel* const project = named("binbrowser");
    // Stills colour shortens the effects title and motion brings the long one back, so the title
    // depends on the mode set last.
    panel().setModeSetting(ModeStillsColor);
    EXPECT_EQ(baseTitle(effects), QStringLiteral("Effects"));
    panel().setModeSetting(ModeMotion);
    EXPECT_EQ(baseTitle(effects), QStringLiteral("Post : Image : Effects"));
    panel().setModeSetting(ModeTranscode);
    EXPECT_EQ(baseTitle(project), QStringLiteral("Transcode Project"));

    // Already on the project page: nothing changes.
    panel().onShowCameraFilesViewRequested(false);
    EXPECT_EQ(probe().projectPage(), 0);
    // isHidden() reports the button's own state. isVisible() would also be false whenever the
    // surrounding window is not shown, and could not tell the two pages apart.
    EXPECT_TRUE(probe().refreshButton()->isHidden());

    panel().onShowCameraFilesViewRequested(true);
    EXPECT_EQ(baseTitle(project), QStringLiteral("Camera Files"));
    EXPECT_EQ(probe().projectPage(), 1);
    EXPECT_FALSE(probe().refreshButton()->isHidden());
    // A mode change leaves the camera files' title alone.
    panel().setModeSetting(ModeMotion);
    EXPECT_EQ(baseTitle(project), QStringLiteral("Camera Files"));

    panel().onShowCameraFilesViewRequested(false);
    EXPECT_EQ(baseTitle(project), QStringLiteral("Project"));
    EXPECT_EQ(probe().projectPage(), 0);
    EXPECT_TRUE(probe().refreshButton()->isHidden());

    panel().onExportCountChanged(3);
    EXPECT_EQ(baseTitle(named("export_status")), QStringLiteral("Export Status(3)"));
    panel().onExportCountChanged(0);
    EXPECT_EQ(baseTitle(named("export_status")), QStringLiteral("Export Status"));
    // A count of zero or less shows no number at all, so a negative count must not appear as
    // "(-2)".
    panel().onExportCountChanged(-2);
    EXPECT_EQ(baseTitle(named("export_status")), QStringLiteral("Export Status"));
}

TEST_F(ClipSettingsPanelTest, TheTimelineActivityIsReportedOnEveryVisibilityChange)
{
    QSignalSpy active(&panel(), &ClipSettingsPanel::timelineIsActive);
    named("timeline")->setActive(false);
    emit panel().visibilityOfPanelsChanged();
    // Stops the test if nothing was reported, because last() on an empty list is not allowed.
    ASSERT_FALSE(active.isEmpty());
    EXPECT_FALSE(active.last().at(0).toBool());
    named("timeline")->setActive(true);
    // The motion export mode's first bottom tab shows the export queue, not the timeline; its second does.
    panel().setModeSetting(ModeMotionExport);
    EXPECT_FALSE(active.last().at(0).toBool());
    panel().wholePanel(AccordionSidePanel::Bottom)->presetWidget()->getTabBar()->setCurrentIndex(1);
    EXPECT_TRUE(active.last().at(0).toBool());
}

// Sizes and stretching.

TEST_F(ClipSettingsPanelTest, DefaultSizesAndMinimumHeightsFollowTheTable)
{
    // Expected default height and least height of one body. Where the least is larger it wins:
    // stills_export has 680 and 760, so its body is at least 760 high.
    struct Size
    {
        char const* name;
        int height;
        int minimum;
    };
    // Lists the same thirteen panels that kCatalogue marks as resizable. A name without a
    // resizable body would fail the null check in the loop.
    Size const sizes[] = {{"timeline", 250, 160},       {"filebrowser", 400, 160},
                          {"binbrowser", 398, 160},     {"cchistory", 200, 160},
                          {"lookpresets", 200, 160},    {"lookmanager", 200, 160},
                          {"markers", 200, 160},        {"marker_thumbnails", 250, 160},
                          {"framingpresets", 200, 160}, {"pixelmasking", 400, 240},
                          {"export", 600, 160},         {"export_status", 250, 160},
                          {"stills_export", 680, 760}};
    panel();
    for (Size const& size : sizes) {
        SCOPED_TRACE(size.name);
        // Stretching may have made a body taller; the defaults put it back.
        panel().setDefaultPanelSizes();
        ClipSettingsPanel::ResizableWidget const* body = probe().body(QLatin1String(size.name));
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->widget->width(), 375);
        // The stills form's rows, wrapped to fit the side, may need more than the table's minimum.
        int const minimum = size.name == std::string("stills_export")
                                ? std::max(size.minimum, body->widget->minimumSizeHint().height())
                                : size.minimum;
        EXPECT_EQ(body->widget->height(), std::max(size.height, minimum));
        EXPECT_EQ(body->widget->minimumHeight(), minimum);
    }
}

TEST_F(ClipSettingsPanelTest, TheLastVisibleResizablePanelOfASideFillsItsHeight)
{
    // Bottom: only the Timeline visible, on a 500-high side.
    for (AccordionSidePanel* bottom : probe().side(B))
        bottom->setActive(bottom->symbolicName() == QLatin1String("timeline"));
    ClipSettingsPanel::ResizableWidget const* timeline = probe().body(QStringLiteral("timeline"));
    panel().stretchPanelFullHeight(B, 500);
    // The margin of 13 and one title bar of 18 leave 500 - 31 = 469 for the body. With the side
    // filled there is nothing to drag, so the handle is hidden.
    EXPECT_EQ(timeline->widget->size(), QSize(375, 469));
    EXPECT_TRUE(timeline->handle->isHidden());

    // Too low for its minimum: the body takes its minimum, so that its foot (the timeline's toolbar) stays
    // as near the pane's as it can, and the handle shows again.
    panel().stretchPanelFullHeight(B, 150);
    // 150 - 31 would leave 119, which is below the timeline's least height of 160.
    EXPECT_EQ(timeline->widget->height(), 160);
    EXPECT_FALSE(timeline->handle->isHidden());
    // On a pane too low for it, the body dragged taller by its handle keeps the height the user gives it.
    panel().wholePanel(B)->scrollPane()->resize(375, 150);
    timeline->widget->resize(375, 300);
    // Resizing the body from code does not report a drag, so the signal is emitted by hand after
    // the new height is set. The handler must then leave the 300 alone, although the pane is only
    // 150 high.
    emit timeline->handle->panelResized();
    EXPECT_EQ(timeline->widget->height(), 300);

    // While the mode changes, a side's stretch slot does nothing.
    probe().setChangingMode(true);
    panel().setDefaultPanelSizes();
    panel().wholePanel(B)->scrollPane()->resize(375, 900);
    probe().stretchBottom();
    EXPECT_EQ(timeline->widget->height(), 250);
    probe().setChangingMode(false);
    probe().stretchBottom();
    // Uses the height the pane really has, so the check does not depend on the resize to 900 being
    // kept. At 900 the body would be 869 high.
    EXPECT_EQ(timeline->widget->height(), panel().wholePanel(B)->scrollPane()->height() - 13 - 18);
}

TEST_F(ClipSettingsPanelTest, AVisibleBodyThatCannotBeResizedStopsTheStretch)
{
    // Right side: Look Presets last, then colour correction visible after it.
    for (AccordionSidePanel* right : probe().side(R))
        right->setActive(right->symbolicName() == QLatin1String("cchistory") ||
                         right->symbolicName() == QLatin1String("lookpresets"));
    ClipSettingsPanel::ResizableWidget const* presets = probe().body(QStringLiteral("lookpresets"));
    ClipSettingsPanel::ResizableWidget const* history = probe().body(QStringLiteral("cchistory"));
    panel().stretchPanelFullHeight(R, 800);
    EXPECT_EQ(history->widget->height(), 200);
    EXPECT_FALSE(history->handle->isHidden());
    // Two title bars and the command history's 200 are taken off: 800 - 13 - 36 - 200 = 551. Only
    // the last panel stretches; the one above keeps its height.
    EXPECT_EQ(presets->widget->height(), 800 - 13 - 2 * 18 - 200);
    EXPECT_TRUE(presets->handle->isHidden());

    // A resizable panel shown below it takes the stretch over.
    named("lookmanager")->setActive(true);
    // Look Presets is still 551 high from the stretch before. Without going back to 200 it would
    // take the room that the Look Manager is expected to fill, 800 - 13 - 54 - 400 = 333.
    panel().setDefaultPanelSizes();
    panel().stretchPanelFullHeight(R, 800);
    ClipSettingsPanel::ResizableWidget const* manager = probe().body(QStringLiteral("lookmanager"));
    EXPECT_EQ(presets->widget->height(), 200);
    EXPECT_FALSE(presets->handle->isHidden());
    EXPECT_EQ(manager->widget->height(), 800 - 13 - 3 * 18 - 200 - 200);
    EXPECT_TRUE(manager->handle->isHidden());
    named("lookmanager")->setActive(false);

    // The colour panel (available with a raw clip) has no resizable body.
    probe().checkClipType(Clipptr_t(rawClip({.colorVersion = 2})));
    // What counts is the place in the side's list, not the order of activation: "colorcorrection"
    // comes after "lookpresets" there. Being last and without a resizable body, it leaves no body
    // to stretch, so both bodies above keep 200 and their handles.
    named("colorcorrection")->setActive(true);
    panel().setDefaultPanelSizes();
    panel().stretchPanelFullHeight(R, 800);
    EXPECT_EQ(presets->widget->height(), 200);
    EXPECT_EQ(history->widget->height(), 200);
    EXPECT_FALSE(presets->handle->isHidden());
    EXPECT_FALSE(history->handle->isHidden());
}

// A pane grown too short for the last panel: the panels above it give up height, the nearest first and each
// down to its least, so the last one keeps its least height in the pane. A body the user drags taller keeps
// what the drag gives it.
TEST_F(ClipSettingsPanelTest, APaneTooShortForTheLastPanelTakesHeightFromThePanelsAbove)
{
    for (AccordionSidePanel* right : probe().side(R))
        right->setActive(right->symbolicName() == QLatin1String("cchistory") ||
                         right->symbolicName() == QLatin1String("lookpresets") ||
                         right->symbolicName() == QLatin1String("lookmanager"));
    ClipSettingsPanel::ResizableWidget const* history = probe().body(QStringLiteral("cchistory"));
    ClipSettingsPanel::ResizableWidget const* presets = probe().body(QStringLiteral("lookpresets"));
    ClipSettingsPanel::ResizableWidget const* manager = probe().body(QStringLiteral("lookmanager"));
    // The pane height, then the expected body heights from top to bottom. Height is taken in the
    // opposite direction, starting with the panel just above the last.
    struct Case
    {
        int pane, history, presets, manager;
    };
    // 13 of margin and three title bars of 18; each body 200 high by default, 160 at least.
    Case const cases[] = {
        {800, 200, 200, 800 - 13 - 54 - 400}, // room enough: nothing above changes
        {600, 200, 173, 160},                 // 27 short: the panel just above gives them
        {560, 173, 160, 160},                 // 67 short: that one down to its least, the next the rest
        {450, 160, 160, 160},                 // shorter than every least height: all at their least
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pane);
        // Makes the cases independent of each other. Without it the 173 left by the 600 case would
        // be the starting height for 560, and the sums below would no longer hold.
        panel().setDefaultPanelSizes();
        // For 560, margin and title bars leave 493, and the two upper bodies take 400 of it. The
        // last would get 93, which is 67 short of 160. Look Presets gives 40 and reaches 160, and
        // the history gives the other 27 and ends at 173. For 450 only 383 is left for bodies that
        // need 480, so the content is taller than the pane.
        panel().stretchPanelFullHeight(R, c.pane);
        EXPECT_EQ(history->widget->height(), c.history);
        EXPECT_EQ(presets->widget->height(), c.presets);
        EXPECT_EQ(manager->widget->height(), c.manager);
    }

    panel().setDefaultPanelSizes();
    panel().wholePanel(R)->scrollPane()->resize(375, 600);
    presets->widget->resize(375, 350);
    // The pane leaves 533 for the bodies, and 350 + 200 already exceeds that. Even so, neither the
    // dragged body nor the history above it may be cut to make room for the Look Manager.
    emit presets->handle->panelResized();
    EXPECT_EQ(presets->widget->height(), 350);
    EXPECT_EQ(history->widget->height(), 200);
}

// Resets.

TEST_F(ClipSettingsPanelTest, DecliningAResetChangesNothing)
{
    panel();
    named("filebrowser")->side = AccordionSidePanel::Right;
    // Stores the changed side, so that a reset which wrongly went ahead would show both in the
    // panel and in the preferences.
    panel().saveSides(ModeMotion);
    ClipSettingsPanel::ResizableWidget const* timeline = probe().body(QStringLiteral("timeline"));
    // Differs from the default of 250, so a reset of the sizes could not go unnoticed.
    timeline->widget->resize(375, 333);
    {
        // The answer is set up before the reset is called, because a modal box holds the call
        // until it is answered. The block ends this script before the next one begins.
        ModalScript script;
        script.answer(QStringLiteral("Reset current panel layout"), QStringLiteral("No"));
        panel().resetPanelsCurrentMode();
    }
    {
        ModalScript script;
        script.answer(QStringLiteral("Reset all panel layout"), QStringLiteral("No"));
        panel().resetPanelsAllModes();
    }
    EXPECT_EQ(timeline->widget->height(), 333);
    EXPECT_EQ(named("filebrowser")->side, AccordionSidePanel::Right);
    EXPECT_TRUE(TovaSettings().value("side_panels_motion/filebrowser/sideRight").toBool());
}

TEST_F(ClipSettingsPanelTest, ResettingAllModesWritesEveryModesDefaultSidesAndEndsOnTheCurrentOne)
{
    // Run from a mode other than motion, so that ending on the current mode can be told apart from
    // ending on the first one.
    panel().setModeSetting(ModeStillsImport);
    // A user's move in the current mode and a stored one in another mode.
    named("filebrowser")->side = AccordionSidePanel::Bottom;
    panel().moveToSides();
    {
        TovaSettings settings;
        // The default for this panel in this mode is the left side, so the reset has to remove
        // this key as well as write its own. Leaving both would give the panel two stored sides.
        settings.setValue("side_panels_stillsExport/export_status/sideRight", true);
    }
    probe().body(QStringLiteral("timeline"))->widget->resize(375, 333);
    {
        ModalScript script;
        script.answer(QStringLiteral("Reset all panel layout"), QStringLiteral("Yes"));
        panel().resetPanelsAllModes();
    }
    EXPECT_EQ(panel().modeSetting(), ModeStillsImport);
    EXPECT_EQ(named("filebrowser")->side, AccordionSidePanel::Left);
    // Default sides differ by mode: the project panel belongs at the bottom here, while its motion
    // key, checked at the end, says left.
    EXPECT_EQ(named("binbrowser")->side, AccordionSidePanel::Bottom);
    EXPECT_EQ(probe().body(QStringLiteral("timeline"))->widget->height(), 250);

    TovaSettings settings;
    for (char const* mode :
         {"motion", "motionExport", "stillsImport", "stillsColor", "stillsExport", "transcode"}) {
        SCOPED_TRACE(mode);
        // Builds the key prefix of one mode, for example "side_panels_motion/", to which the panel
        // and side are appended.
        QString const group = QStringLiteral("side_panels_%1/").arg(QLatin1String(mode));
        EXPECT_TRUE(settings.value(group + "filebrowser/sideLeft").toBool());
        EXPECT_TRUE(settings.value(group + "timeline/sideBottom").toBool());
    }
    EXPECT_TRUE(settings.value("side_panels_stillsExport/export_status/sideLeft").toBool());
    EXPECT_FALSE(settings.contains("side_panels_stillsExport/export_status/sideRight"));
    EXPECT_TRUE(settings.value("side_panels_transcode/export_status/sideRight").toBool());
    EXPECT_TRUE(settings.value("side_panels_motion/binbrowser/sideLeft").toBool());
}

TEST_F(ClipSettingsPanelTest, ResettingTheCurrentModePutsItsPanelsBackAndLeavesOtherModesAlone)
{
    panel();
    named("lookpresets")->side = AccordionSidePanel::Left;
    panel().moveToSides();
    {
        TovaSettings settings;
        // A side stored for another mode. It must survive, as this reset may touch just the group
        // of the current mode.
        settings.setValue("side_panels_transcode/lookpresets/sideBottom", true);
    }
    {
        ModalScript script;
        script.answer(QStringLiteral("Reset current panel layout"), QStringLiteral("Yes"));
        panel().resetPanelsCurrentMode();
    }
    EXPECT_EQ(named("lookpresets")->side, AccordionSidePanel::Right);
    // The side field alone could be right while the panel still sat in another container, so the
    // list of the right side is checked too.
    EXPECT_TRUE(names(probe().side(R)).contains(QStringLiteral("lookpresets")));
    TovaSettings settings;
    EXPECT_TRUE(settings.value("side_panels_motion/lookpresets/sideRight").toBool());
    EXPECT_TRUE(settings.value("side_panels_transcode/lookpresets/sideBottom").toBool());
}

// The side containers.

TEST_F(ClipSettingsPanelTest, ActivatingABottomPanelHidesTheOtherBottomPanelsOnly)
{
    for (AccordionSidePanel* bottom : probe().side(B))
        bottom->setActive(true);
    named("lookpresets")->setActive(true);
    named("cchistory")->setActive(true);

    // Attached after the set-up, so it counts just the two calls below. Switching the panel off
    // reports nothing, and switching it on reports once, however many other panels that hides.
    QSignalSpy changed(panel().wholePanel(B), &WholePanel::visibilityOfPanelsChanged);
    named("marker_thumbnails")->setActive(false);
    named("marker_thumbnails")->setActive(true);
    for (AccordionSidePanel* bottom : probe().side(B))
        EXPECT_EQ(bottom->isActive(), bottom->symbolicName() == QLatin1String("marker_thumbnails"))
            << bottom->symbolicName().toStdString();
    EXPECT_EQ(changed.count(), 1) << "deactivating changes nothing else";

    // A right panel's activation leaves the other right panels as they are.
    named("cchistory")->setActive(false);
    named("cchistory")->setActive(true);
    EXPECT_TRUE(named("lookpresets")->isActive());
    EXPECT_TRUE(named("marker_thumbnails")->isActive());
}

TEST_F(ClipSettingsPanelTest, SideWideOperationsWalkTheSidesCurrentList)
{
    WholePanel* const left = panel().wholePanel(L);
    QSignalSpy changed(left, &WholePanel::visibilityOfPanelsChanged);
    left->hideAll();
    // Inside these loops the variable hides the fixture's panel(), so the fixture's function
    // cannot be called there by its plain name.
    for (AccordionSidePanel* panel : probe().side(L))
        EXPECT_FALSE(panel->isActive());
    left->showAll();
    for (AccordionSidePanel* panel : probe().side(L))
        EXPECT_TRUE(panel->isActive());
    left->collapseAll();
    for (AccordionSidePanel* panel : probe().side(L))
        EXPECT_TRUE(panel->isCollapsed());
    left->expandAll();
    for (AccordionSidePanel* panel : probe().side(L))
        EXPECT_FALSE(panel->isCollapsed());
    // One report each from hideAll() and showAll(); collapsing and expanding add none. It is
    // checked before the preset strip's signal, which hides the panels again.
    EXPECT_EQ(changed.count(), 2);

    // The preset strip reporting no tabs hides the side's panels.
    emit left->presetWidget()->noPanelsExist();
    for (AccordionSidePanel* panel : probe().side(L))
        EXPECT_FALSE(panel->isActive());

    // An empty side still reports the change.
    QList<AccordionSidePanel*> none;
    // Takes the address of the list, so the list is declared first and outlives the container.
    // hideAll() reports once even with nothing to hide, and expandAll() stays silent.
    WholePanel empty(&none, panel().stateTracker(), AccordionSidePanel::Left, QStringLiteral("Left"));
    QSignalSpy emptyChanged(&empty, &WholePanel::visibilityOfPanelsChanged);
    empty.hideAll();
    empty.expandAll();
    EXPECT_EQ(emptyChanged.count(), 1);
    // 375 where the screen has room; the offscreen screen is narrower than both sides and the viewer.
    EXPECT_EQ(empty.scrollPane()->minimumWidth(), ZarnWorkspace::MainWindow::paneWidth(375));
}

// Gives 0 for the project page and 1 for the camera files, as the title test expects; a stack
// without pages gives -1. The call needs the full QStackedWidget type, hence its include above.
int ClipSettingsPanelProbe::projectPage() const
{
    return p.projectStack->currentIndex();
}

TEST_F(ClipSettingsPanelTest, AContextMenuOnASidesContainerIsTakenByThePanel)
{
    for (auto side : {L, R, B}) {
        QWidget* const container = panel().wholePanel(side)->panelContainer();
        // The container would announce a context menu it got itself.
        container->setContextMenuPolicy(Qt::CustomContextMenu);
        // With the custom policy set, the container emits this signal if the event gets as far as
        // the container itself. An empty spy therefore shows that the panel's filter consumed it.
        QSignalSpy reached(container, &QWidget::customContextMenuRequested);
        // The panel shows the side's menu instead; it is closed as soon as it is up.
        bool menuShown = false;
        QTimer closer;
        closer.setInterval(10);
        // Looks again every 10 ms until a menu is open, then closes it. A menu run modally keeps
        // sendEvent() from returning, and the timer fires inside the menu's own event loop. That
        // is why it must be started before the event is sent; without the close the test would
        // hang.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menuShown = true;
                menu->close();
            }
        });
        closer.start();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), container->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(container, &event);
        closer.stop();
        EXPECT_TRUE(reached.isEmpty()) << int(side);
        EXPECT_TRUE(menuShown) << int(side);
    }
    // Any other event passes on.
    QEvent hover(QEvent::HoverEnter);
    // Called directly, because the return value is what counts: false tells Qt to deliver the
    // event to the container as usual.
    EXPECT_FALSE(panel().eventFilter(panel().wholePanel(L)->panelContainer(), &hover));
}
