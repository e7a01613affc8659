/*
 * Builds the tool panels of the main window and shares them out among a left, a right and a bottom
 * container. The constructor creates the widgets, registers the panels in panelInfos, makes the
 * containers and then loads the saved sides. After that two inputs drive it: a new clip goes to
 * checkClipType, which stores its colour version and advanced flag and decides which panels are
 * available, and a new mode goes to setModeSetting, which saves the old arrangement and loads
 * another. Panels are found again through panelInfos, by side or by symbolic name.
 */
#include "ui/grading/panel/ClipSettingsPanel.h"

#include "ui/audio/AudioAutoMatchControlWidget.h"
#include "ui/audio/AudioChannelControlWidget.h"
#include "ui/audio/AudioControlWidget.h"
#include "ui/audio/AudioSyncTool.h"
#include "ui/tether/CameraFilesWidget.h"
#include "clip/Clip.h"
#include "look/ClipLookSettings.h"
#include "look/OutputTransformSettings.h"
#include "ui/bins/BinBrowserToolBar.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinSidebar.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowserSidebar.h"
#include "ui/browser/FileBrowserToolBar.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/browser/MetadataPanel.h"
#include "ui/effects/EffectsManagerWidget.h"
#include "ui/effects/EffectsPanelManager.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/panel/ExportToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/export/stills/StillsExporterWidget.h"
#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/grading/colour/HdrWidget.h"
#include "ui/grading/colour/ImageNoiseReductionWidget.h"
#include "ui/grading/colour/ImageOutputTransformWidget.h"
#include "ui/grading/curves/CurveSettingsWidget.h"
#include "ui/grading/curves/CurveToolWidget.h"
#include "ui/grading/imagegrading/ImageGradingWidget.h"
#include "ui/grading/lgg/LiftGammaGainSliders.h"
#include "ui/grading/lgg/LiftGammaGainWheels.h"
#include "ui/grading/panel/SettingsPanelPresetWidget.h"
#include "ui/grading/panel/WholePanel.h"
#include "ui/grading/pixelmask/PixelMaskingWidget.h"
#include "ui/grading/testing/ImageTestingWidget.h"
#include "ui/timeline/TimelineToolbar.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/framing/ClipFramingPresetWidget.h"
#include "ui/tools/framing/ClipFramingWidget.h"
#include "ui/tools/look/LookManagerWidget.h"
#include "ui/tools/look/LookMemoriesWidget.h"
#include "ui/tools/look/LookPresetWidget.h"
#include "ui/tools/markers/MarkerControlWidget.h"
#include "ui/tools/markers/MarkerThumbnailToolbar.h"
#include "ui/tools/markers/MarkerWidget.h"
#include "ui/tools/scopes/HistogramWidget.h"
#include "ui/tools/stereo3d/Stereo3dWidget.h"
#include "ui/widgets/FixedSizeSplitter.h"
#include "ui/widgets/FoldingResizeHandle.h"
#include "ui/widgets/PanelStateTracker.h"
#include "ui/widgets/TovaFakeSplitterHandle.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaNoFocusItemDelegate.h"
#include "ui/widgets/TovaProgressDialog.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaResetButtons.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QStackedWidget>
#include <QUndoStack>
#include <QUndoView>
#include <QVBoxLayout>

namespace {

// The clip types that checkClipType treats specially. The numbers are compared with what
// getClipType returns, so they must stay equal to the clip's own; a type not listed here takes the
// default branch.
enum ClipKind
{
    KindBlack = 1,
    KindAudio = 4,
    KindStillSequence = 10,
};

QString joinedTitle(QStringList const& parts)
{
    // The parts are translated one by one and the separator is fixed: "Image" and "Curve" give
    // "Image : Curve".
    return parts.join(QStringLiteral(" : "));
}

QWidget* inRow(QLayout* layout)
{
    auto* holder = new QWidget;
    // Installing the layout makes the holder the parent of the widgets in it. The holder itself
    // has no parent until the caller puts it somewhere.
    holder->setLayout(layout);
    return holder;
}

// A column of a browser's toolbar, a splitter handle and a splitter of its sidebar and its view.
QWidget* browserColumn(QWidget* toolBar, QWidget* sidebar, QWidget* view, bool firstPaneMinimum)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 10, 0);
    layout->setSpacing(0);
    // The tool bar, the sidebar and the view may each be null when the browser is absent. The
    // column is then built with fewer parts, down to an empty splitter.
    if (toolBar)
        layout->addWidget(toolBar);
    layout->addWidget(new TovaFakeSplitterHandle(Qt::Horizontal));
    auto* splitter = new FixedSizeSplitter(Qt::Horizontal);
    // Keeps the user from dragging a pane down to nothing, from where it would be hard to find
    // again.
    splitter->setChildrenCollapsible(false);
    splitter->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    if (sidebar)
        splitter->addWidget(sidebar);
    if (view)
        splitter->addWidget(view);
    // With the flag set the first pane cannot go below 180; without it 180 is just the starting
    // width. The file browser asks for the minimum, the bins do not.
    if (firstPaneMinimum)
        splitter->setFirstMinSize(180);
    splitter->setFirstSize(180);
    layout->addWidget(splitter);
    return column;
}

// The two strings come from SIGNAL(), so the buttons emit the receiver's own signals. Whoever is
// connected to the receiver does the actual reset.
QWidget* resetRow(QObject* receiver, char const* toMeta, char const* toDefault)
{
    QHBoxLayout* row = TovaResetButtons::createTitleBarLayout(receiver, toMeta, toDefault);
    row->setContentsMargins(0, 0, 0, 0);
    return inRow(row);
}

bool isStillsMode(ModeSettings mode)
{
    return mode == ModeStillsImport || mode == ModeStillsColor || mode == ModeStillsExport;
}

} // namespace

ClipSettingsPanel::ClipSettingsPanel(BrowserViewAggregate* browser, ExportViewAggregate* exportView,
                                     AudioSyncTool* syncTool, timeline_win* timeline,
                                     boost::shared_ptr<K7QStreamServer::Camera> camera, QObject* parent)
    : QObject(parent), timelineWindow(timeline), audioSyncTool(syncTool)
{
    // The tracker and the search for the testing tools come before createPanelWidgets: the first
    // is used for each panel as it is made, the second decides whether the testing panel is made
    // at all.
    tracker = new PanelStateTracker(QStringLiteral("clipsettings"), this);
    imageTestingPanelInit();
    createPanelWidgets(browser, exportView, timeline, camera);

    for (AccordionSidePanel* panel : {timelinePanel, fileBrowserPanel, projectPanel, commandHistoryPanel,
                                      histogramPanel, lookPresetsPanel, lookManagerPanel, lookMemoriesPanel, hdrPanel,
                                      noiseReductionPanel, colorCorrectionPanel, gradingPanel, outputTransformPanel,
                                      curvePanel, lggPanel, effectsPanel, framingPresetsPanel, framingControlPanel,
                                      pixelMaskingPanel, markersPanel, markerThumbnailsPanel, audioPanel,
                                      audioSyncToolPanel, metadataPanelPanel,
                                      exportPresetsPanel, exportStatusPanel, stillsExportPanel, stereo3dPanel,
                                      testingPanel}) {
        // The null test is for the optional panels in the list, such as the export and testing
        // ones. The timeline and pixel masking title bars are left out of the right-click menu.
        if (panel && panel != timelinePanel && panel != pixelMaskingPanel)
            connect(panel->titleBar(), &FoldingTitleBar::rightClicked, this,
                    &ClipSettingsPanel::onRightPanelRightClicked);
    }

    // The order of these calls becomes the order of panelInfos and the natural index of each
    // panel, with the timeline at 0. Moving a line changes that index for the panels after it.
    addPanelB(timelinePanel);
    addPanelL(fileBrowserPanel);
    addPanelL(projectPanel);
    addPanelR(commandHistoryPanel);
    addPanelR(histogramPanel);
    addPanelR(lookPresetsPanel);
    addPanelR(lookManagerPanel);
    addPanelR(lookMemoriesPanel);
    addPanelR(hdrPanel);
    addPanelR(noiseReductionPanel);
    addPanelR(colorCorrectionPanel);
    addPanelR(gradingPanel);
    addPanelR(outputTransformPanel);
    addPanelR(curvePanel);
    addPanelR(lggPanel);
    addPanelR(effectsPanel);
    addPanelR(framingPresetsPanel);
    addPanelR(framingControlPanel);
    addPanelL(pixelMaskingPanel);
    addPanelR(markersPanel);
    addPanelB(markerThumbnailsPanel);
    addPanelR(audioPanel);
    addPanelB(audioSyncToolPanel);
    addPanelR(metadataPanelPanel);
    // The export panels exist only if the export view supplied their widgets, so each is tested
    // before it is added.
    if (exportPresetsPanel)
        addPanelR(exportPresetsPanel);
    if (exportStatusPanel)
        addPanelB(exportStatusPanel);
    if (stillsExportPanel)
        addPanelR(stillsExportPanel);
    addPanelR(stereo3dPanel);
    if (testingPanel)
        addPanelR(testingPanel);

    effectsPresetsSubPanel->setCollapsed(false);
    // No clip is known yet, so the panels that depend on one start out unavailable. checkClipType
    // switches them on when a clip arrives.
    setLookCurvePanelAvailable(false);
    setLookImageLiftPanelsAvailable(false);
    setLookEffectsPanelAvailable(false);
    setLookDuospanPanelAvailable(false);
    setLookTestingPanelAvailable(false);

    // Each container gets the address of a member list, not a copy. The destructor deletes the
    // containers in its body, while those lists still exist.
    rightWholePanel = new WholePanel(&rightPanels, tracker, AccordionSidePanel::Right, QStringLiteral("Right"));
    leftWholePanel = new WholePanel(&leftPanels, tracker, AccordionSidePanel::Left, QStringLiteral("Left"));
    bottomWholePanel = new WholePanel(&bottomPanels, tracker, AccordionSidePanel::Bottom, QStringLiteral("Bottom"));
    // The filter turns a context-menu request on the bare container into the menu of that side;
    // see eventFilter.
    for (WholePanel* side : {rightWholePanel, leftWholePanel, bottomWholePanel})
        side->panelContainer()->installEventFilter(this);

    for (PanelInfoPtr const& info : std::as_const(panelInfos)) {
        // Each panel is tied to the preset widgets of all three sides, not just its present one,
        // so the connection still holds after the panel changes side.
        for (WholePanel* side : {rightWholePanel, leftWholePanel, bottomWholePanel})
            connect(info->panel, &FoldingPanel::collapsed, side->presetWidget(),
                    &SettingsPanelPresetWidget::saveNonTabRelatedSettings);
        // Sent to the bottom container whichever side the panel is on.
        connect(info->panel, SIGNAL(activeStateChanged(bool)), bottomWholePanel, SLOT(showOnlyThisPanel(bool)));
    }

    // When a scroll pane changes size, the panels of that side that fill its height have to be
    // stretched anew. A change of tab, connected below, calls for the same.
    connect(rightWholePanel->scrollPane(), &AccordionScrollPane::scrollPaneResized, this,
            &ClipSettingsPanel::stretchPanelFullHeightRight);
    connect(leftWholePanel->scrollPane(), &AccordionScrollPane::scrollPaneResized, this,
            &ClipSettingsPanel::stretchPanelFullHeightLeft);
    connect(bottomWholePanel->scrollPane(), &AccordionScrollPane::scrollPaneResized, this,
            &ClipSettingsPanel::stretchPanelFullHeightBottom);
    for (WholePanel* side : {rightWholePanel, leftWholePanel, bottomWholePanel}) {
        connect(this, &ClipSettingsPanel::visibilityOfPanelsChanged, side, &WholePanel::visibilityOfPanelsChanged);
        connect(this, &ClipSettingsPanel::savePanelSizes, side->presetWidget(),
                &SettingsPanelPresetWidget::saveTabPanelSizes);
        // Another tab can hide or show the timeline, so its state is reported again after each
        // change of tab.
        connect(side, &WholePanel::tabChanged, this, &ClipSettingsPanel::checkTimelineVisibility);
    }
    connect(rightWholePanel, &WholePanel::tabChanged, this, &ClipSettingsPanel::stretchPanelFullHeightRight);
    connect(leftWholePanel, &WholePanel::tabChanged, this, &ClipSettingsPanel::stretchPanelFullHeightLeft);
    connect(bottomWholePanel, &WholePanel::tabChanged, this, &ClipSettingsPanel::stretchPanelFullHeightBottom);
    connect(this, &ClipSettingsPanel::visibilityOfPanelsChanged, this, &ClipSettingsPanel::checkTimelineVisibility);

    // The sides are loaded without a save before them, as there is no earlier arrangement in this
    // session to keep.
    loadSides(modeSettings, false);
    setInitialSides();
    for (PanelInfoPtr const& info : std::as_const(panelInfos)) {
        // Showing waits until the sides have been set up. Panels are created without a parent, and
        // Qt opens a visible widget without a parent as a window of its own.
        if (info->panel->isActive())
            info->panel->setVisible(true);
    }
    tracker->refreshPanels();
}

// The side containers' outer widgets are docked into the main window, which owns them from then on.
ClipSettingsPanel::~ClipSettingsPanel()
{
    // A panel on no side has no parent yet; the undocked sides take theirs along.
    for (PanelInfoPtr const& info : std::as_const(panelInfos)) {
        // This loop runs before the containers are deleted, while the panels they hold can still
        // be asked for their parent.
        if (info->panel && !info->panel->parent())
            delete info->panel.data();
    }
    delete rightWholePanel;
    delete leftWholePanel;
    delete bottomWholePanel;
}

void ClipSettingsPanel::imageTestingPanelInit()
{
    // Without the Subdirectories flag the iterator stays in the program's own folder. Hidden and
    // system entries are listed as well, so hiding the tools folder does not switch the tools off.
    QDirIterator entries(QCoreApplication::applicationDirPath(),
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        // Case is ignored, so the name is found however it is spelled on disk. The path keeps the
        // spelling found, which matters on a case-sensitive file system.
        if (entries.fileName().compare(QLatin1String("VURTestingTools"), Qt::CaseInsensitive) == 0) {
            testingToolFolder = entries.filePath();
            break;
        }
    }
    // Looked up once, at construction. A folder added later is noticed at the next start.
    testingToolsAvailable = !testingToolFolder.isEmpty();
}

// The title is translated and may change while the program runs. The symbolic name is the fixed
// key for the tracker and panelByName, so it must be unique and must not be translated. The panel
// has no parent until a side takes it.
AccordionSidePanel* ClipSettingsPanel::newPanel(QString const& title, QString const& symbolicName)
{
    auto* panel = new AccordionSidePanel;
    panel->setWindowTitle(title);
    panel->setSymbolicName(symbolicName);
    return panel;
}

ClipSettingsPanel::ResizableWidget ClipSettingsPanel::createResizableWidget(QWidget* widget)
{
    ResizableWidget record;
    // The call returns the wrapped widget and writes the resize handle into the record. The handle
    // can come back null, hence the test before connecting.
    record.widget = AccordionResizeHandle::createResizableWidgetFrom(widget, &record.handle);
    if (record.handle)
        connect(record.handle, &FoldingResizeHandle::panelResized, this, &ClipSettingsPanel::onPanelResized);
    return record;
}

void ClipSettingsPanel::createPanelWidgets(BrowserViewAggregate* browser, ExportViewAggregate* exportView,
                                           timeline_win* timeline, boost::shared_ptr<K7QStreamServer::Camera> camera)
{
    auto subPanel = [this](QString const& title, QString const& name, QWidget* body, bool darker) {
        auto* sub = new AccordionPanel;
        sub->setWindowTitle(title);
        sub->setSymbolicName(name);
        if (darker)
            sub->setTitleBarCollapsedButtonDarker();
        if (body)
            sub->addWidget(body);
        // A sub-panel is tracked only if it has both a title and a name. The one around the curve
        // tool has neither, so no state is kept for it.
        if (!title.isEmpty() && !name.isEmpty())
            tracker->trackPanel(name, sub, nullptr, false, false);
        return sub;
    };
    // Panels without a resize handle pass an empty record, which gives the tracker a null body.
    auto track = [this](AccordionSidePanel* panel, ResizableWidget const& body) {
        tracker->trackPanel(panel->symbolicName(), panel, body.widget, false, true);
    };

    // Timeline.
    {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        // Without a timeline window the panel is still made, with an empty body, so code that
        // looks it up by name finds it.
        if (timeline) {
            column->addWidget(timeline);
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            // The stretch pushes the tool bar to the right edge below the timeline.
            row->addStretch();
            row->addWidget(timeline->createToolbar());
            column->addLayout(row);
        }
        timelineResizable = createResizableWidget(body);
        timelinePanel = newPanel(tr("Timeline"), QStringLiteral("timeline"));
        timelinePanel->setLeftMargin(25);
        timelinePanel->addWidget(timelineResizable.widget);
        track(timelinePanel, timelineResizable);
    }

    // File Browser.
    {
        QWidget* toolBar = nullptr;
        QWidget* sidebar = nullptr;
        QWidget* view = nullptr;
        if (browser && browser->getFileBrowserWidget()) {
            toolBar = browser->getFileBrowserWidget()->getToolBar();
            sidebar = browser->getFileBrowserSidebar();
            view = browser->getFileBrowserWidget();
        }
        fileBrowserResizable = createResizableWidget(browserColumn(toolBar, sidebar, view, true));
        fileBrowserPanel = newPanel(tr("File Browser"), QStringLiteral("filebrowser"));
        fileBrowserPanel->setWidgetAlignment(Qt::AlignLeft);
        fileBrowserPanel->setWidgetMargin(0);
        fileBrowserPanel->addWidget(fileBrowserResizable.widget);
        track(fileBrowserPanel, fileBrowserResizable);
    }

    // Project: the bins on page 0, the camera's files on page 1.
    {
        QWidget* toolBar = nullptr;
        QWidget* sidebar = nullptr;
        QWidget* view = nullptr;
        if (browser && browser->getBinBrowserWidget()) {
            toolBar = browser->getBinBrowserWidget()->getToolBar();
            sidebar = browser->getBinSidebar();
            view = browser->getBinBrowserWidget();
        }
        // The page numbers are relied on elsewhere: setModeSetting looks for the bins on page 0,
        // and onShowCameraFilesViewRequested switches between 0 and 1. A page inserted in front
        // would break both.
        projectStack = new QStackedWidget;
        projectStack->addWidget(browserColumn(toolBar, sidebar, view, false));
        cameraFilesWidget = new CameraFilesWidget(camera, nullptr);
        projectStack->addWidget(cameraFilesWidget);
        projectStack->setCurrentIndex(0);

        refreshDirectoryButton = TovaWidgetFactory::newPushButton();
        refreshDirectoryButton->setObjectName(QStringLiteral("RefreshDirectoryButton"));
        refreshDirectoryButton->setFocusPolicy(Qt::NoFocus);
        refreshDirectoryButton->setToolTip(tr("Refresh Directory"));
        refreshDirectoryButton->setIcon(QIcon(QStringLiteral(":/images/palette/refresh_icon")));
        refreshDirectoryButton->setMinimumWidth(32);
        // Refreshing concerns the camera's files, so the button stays hidden until
        // onShowCameraFilesViewRequested shows that page.
        refreshDirectoryButton->hide();
        connect(refreshDirectoryButton, &QPushButton::clicked, cameraFilesWidget,
                &CameraFilesWidget::onRefreshCurrentDirectory);
        if (browser) {
            // The camera files widget is connected to both the sidebar and the file browser, so a
            // file request from either one reaches it.
            if (browser->getFileBrowserSidebar())
                browser->getFileBrowserSidebar()->addFileRequestConnection(cameraFilesWidget);
            if (browser->getFileBrowserWidget())
                browser->getFileBrowserWidget()->addFileRequestConnection(cameraFilesWidget);
        }

        // The whole stack is wrapped, not a single page, so the bins and the camera files share
        // one height.
        projectResizable = createResizableWidget(projectStack);
        projectPanel = newPanel(tr("Project"), QStringLiteral("binbrowser"));
        projectPanel->setWidgetAlignment(Qt::AlignLeft);
        projectPanel->setWidgetMargin(0);
        projectPanel->addTitleBarWidget(refreshDirectoryButton);
        projectPanel->addWidget(projectResizable.widget);
        track(projectPanel, projectResizable);
    }

    // Noise reduction.
    noiseReductionWidget = new ImageNoiseReductionWidget(colorVersion);
    noiseReductionPanel = newPanel(joinedTitle({tr("Image"), tr("Noise Reduction")}),
                                   QStringLiteral("imagenoisereduction"));
    noiseReductionPanel->setWidgetAlignment(Qt::AlignLeft);
    noiseReductionPanel->setWidgetMargin(25);
    // These buttons emit signals of the noise reduction widget itself. Several other panels pass
    // this object instead, and their resets are then signals of ClipSettingsPanel.
    noiseReductionPanel->addTitleBarWidget(resetRow(noiseReductionWidget, SIGNAL(resetImageNoiseReductionToMeta()),
                                                    SIGNAL(resetImageNoiseReductionToDefault())));
    noiseReductionPanel->addWidget(noiseReductionWidget);
    track(noiseReductionPanel, {});

    // Colour correction; its title follows the colour version.
    colorCorrectionWidget = new ColorCorrectionWidget;
    // Made without a title because the title depends on colorVersion;
    // setColorCorrectionWidgetQlmMode fills it in below, once the panel exists.
    colorCorrectionPanel = newPanel(QString(), QStringLiteral("colorcorrection"));
    colorCorrectionPanel->setWidgetAlignment(Qt::AlignLeft);
    colorCorrectionPanel->setWidgetMargin(25);
    colorCorrectionPanel->addTitleBarWidget(
        resetRow(this, SIGNAL(resetColorCorrectionToolToMeta()), SIGNAL(resetColorCorrectionToolToDefault())));
    colorCorrectionPanel->addWidget(colorCorrectionWidget);
    setColorCorrectionWidgetQlmMode();
    track(colorCorrectionPanel, {});

    // Pixel masking.
    pixelMaskingWidget = new PixelMaskingWidget;
    pixelMaskingResizable = createResizableWidget(pixelMaskingWidget);
    pixelMaskingPanel = newPanel(tr("Pixel Masking"), QStringLiteral("pixelmasking"));
    pixelMaskingPanel->setWidgetAlignment(Qt::AlignLeft);
    pixelMaskingPanel->setWidgetMargin(25);
    pixelMaskingPanel->addWidget(pixelMaskingResizable.widget);
    track(pixelMaskingPanel, pixelMaskingResizable);

    // Look presets.
    lookPresetWidget = new LookPresetWidget;
    lookPresetsResizable = createResizableWidget(lookPresetWidget);
    lookPresetsPanel = newPanel(tr("Look Presets"), QStringLiteral("lookpresets"));
    lookPresetsPanel->setWidgetAlignment(Qt::AlignLeft);
    lookPresetsPanel->addWidget(lookPresetsResizable.widget);
    track(lookPresetsPanel, lookPresetsResizable);

    // Curve: the curve tool in an untitled sub-panel, then its settings.
    {
        curveToolWidget = new CurveToolWidget;
        curveSettingsWidget = new CurveSettingsWidget;
        AccordionPanel* toolSub = subPanel(QString(), QString(), nullptr, false);
        toolSub->setTitleBarEnabled(false);
        toolSub->setLeftMargin(0);
        toolSub->setWidgetMargin(0);
        toolSub->setWidgetAlignment(Qt::AlignLeft);
        toolSub->addWidget(curveToolWidget);
        curveSettingsSubPanel = subPanel(tr("Curve Settings"), QStringLiteral("curvesettings"), nullptr, true);
        curveSettingsSubPanel->setLeftMargin(0);
        curveSettingsSubPanel->setWidgetMargin(10);
        curveSettingsSubPanel->setWidgetAlignment(Qt::AlignLeft);
        curveSettingsSubPanel->addWidget(curveSettingsWidget);
        // The settings act on the curve tool and on the curve widget inside it, so the tool has to
        // be created first.
        curveSettingsWidget->connectTo(curveToolWidget, curveToolWidget->getCurveWidget());

        curvePanel = newPanel(joinedTitle({tr("Image"), tr("Curve")}), QStringLiteral("curve"));
        curvePanel->setLeftMargin(25);
        curvePanel->addTitleBarWidget(resetRow(this, SIGNAL(resetCurveToMeta()), SIGNAL(resetCurveToDefault())));
        curvePanel->addWidget(toolSub);
        curvePanel->addWidget(curveSettingsSubPanel);
        track(curvePanel, {});
    }

    // Lift, gamma, gain.
    lggWheels = new LiftGammaGainWheelsWindow;
    // The wheels and the sliders are only created here. They are tied together by their own
    // connectTo methods, which need the grading controller.
    lggSliders = new LiftGammaGainSliders;
    lggWheelsSubPanel = subPanel(tr("Wheels"), QStringLiteral("lggwheels"), nullptr, true);
    lggWheelsSubPanel->setWidgetMargin(15);
    lggWheelsSubPanel->setWidgetAlignment(Qt::AlignLeft);
    lggWheelsSubPanel->addWidget(lggWheels);
    lggPanel = newPanel(joinedTitle({tr("Image"), tr("Lift"), tr("Gamma"), tr("Gain")}), QStringLiteral("lgg"));
    lggPanel->setLeftMargin(25);
    lggPanel->setWidgetMargin(25);
    lggPanel->setWidgetAlignment(Qt::AlignLeft);
    // These buttons reset lift, gamma and gain together, while each section of the sliders has
    // reset buttons of its own.
    lggPanel->addTitleBarWidget(
        resetRow(this, SIGNAL(resetLiftGammaGainToMeta()), SIGNAL(resetLiftGammaGainToDefault())));
    lggPanel->addWidget(lggWheelsSubPanel);
    lggPanel->addWidget(lggSliders);
    track(lggPanel, {});

    // Image testing, only with the tools folder beside the program.
    if (testingToolsAvailable) {
        imageTestingWidget = new ImageTestingWidget;
        // In the other case testingPanel stays null, so the constructor, checkClipType and
        // setLookTestingPanelAvailable test it before use.
        imageTestingWidget->setToolFolder(testingToolFolder);
        testingPanel = newPanel(joinedTitle({tr("Image"), tr("Testing")}), QStringLiteral("itw"));
        testingPanel->setWidgetAlignment(Qt::AlignLeft);
        testingPanel->setWidgetMargin(0);
        testingPanel->addWidget(imageTestingWidget);
        track(testingPanel, {});
    }

    // Grading.
    imageGradingWidget = new ImageGradingWidget;
    gradingPanel = newPanel(joinedTitle({tr("Image"), tr("Grading")}), QStringLiteral("cdl"));
    gradingPanel->setWidgetAlignment(Qt::AlignLeft);
    gradingPanel->setWidgetMargin(0);
    gradingPanel->addTitleBarWidget(resetRow(imageGradingWidget, SIGNAL(resetToMeta()), SIGNAL(resetToDefault())));
    gradingPanel->addWidget(imageGradingWidget);
    track(gradingPanel, {});

    // Output transform; the flag is always clear while the panel is built.
    if (!qlm2Advanced) {
        outputTransformSettings = std::make_unique<OutputTransformSettings>();
        // The widget gets a plain pointer to settings owned by this object, so the settings must
        // not be replaced while the widget still uses them.
        outputTransformWidget = new ImageOutputTransformWidget(outputTransformSettings.get());
        outputTransformPanel = newPanel(joinedTitle({tr("Image"), tr("Output Transform")}),
                                        QStringLiteral("outputtransform"));
        outputTransformPanel->setWidgetAlignment(Qt::AlignLeft);
        outputTransformPanel->setWidgetMargin(25);
        outputTransformPanel->addTitleBarWidget(
            resetRow(outputTransformWidget, SIGNAL(resetToMeta()), SIGNAL(resetToDefault())));
        outputTransformPanel->addWidget(outputTransformWidget);
        track(outputTransformPanel, {});
    }

    // Effects: the presets list, then the effect editors in a parent accordion of their own.
    {
        effectsManagerWidget = new EffectsManagerWidget;
        effectsPresetsSubPanel = new AccordionPanel;
        effectsPresetsSubPanel->setSymbolicName(QStringLiteral("effectspresets"));
        effectsPresetsSubPanel->setTitleBarEnabled(false);
        effectsPresetsSubPanel->setLeftMargin(0);
        effectsPresetsSubPanel->addWidget(effectsManagerWidget);
        // Registered by hand: this sub-panel has no title, and the subPanel helper would leave it
        // untracked.
        tracker->trackPanel(QStringLiteral("effectspresets"), effectsPresetsSubPanel, nullptr, false, false);

        effectsParentSubPanel = new AccordionPanel;
        effectsParentSubPanel->setSymbolicName(QStringLiteral("effectsparent"));
        effectsParentSubPanel->setTitleBarEnabled(false);
        effectsParentSubPanel->setLeftMargin(25);
        effectsParentSubPanel->resize(1, 0);
        effectsPanelManager = new EffectsPanelManager(effectsParentSubPanel, this);
        // The manager was given the parent accordion just above and puts the effect editors there,
        // so the accordion must exist first.
        effectsPanelManager->createEffectWidgets();

        effectsPanel = newPanel(joinedTitle({tr("Post"), tr("Image"), tr("Effects")}), QStringLiteral("effects"));
        effectsPanel->setLeftMargin(0);
        effectsPanel->addWidget(effectsPresetsSubPanel);
        effectsPanel->addWidget(effectsParentSubPanel);
        track(effectsPanel, {});
    }

    // Look manager and look memories.
    lookManagerWidget = new LookManagerWidget;
    // The fixed-width wrapper goes inside the resizable one, so the handle changes the height of
    // the wrapper and its content together.
    lookManagerResizable = createResizableWidget(AccordionPanel::getFixedWidthWidget(lookManagerWidget, 0));
    lookManagerPanel = newPanel(tr("Look Manager"), QStringLiteral("lookmanager"));
    lookManagerPanel->setWidgetAlignment(Qt::AlignLeft);
    lookManagerPanel->addTitleBarWidget(resetRow(this, SIGNAL(resetLookToMeta()), SIGNAL(resetLookToDefault())));
    lookManagerPanel->addWidget(lookManagerResizable.widget);
    track(lookManagerPanel, lookManagerResizable);

    lookMemoriesWidget = new LookMemoriesWidget;
    lookMemoriesPanel = newPanel(tr("Look Memories"), QStringLiteral("lookmemories"));
    lookMemoriesPanel->addWidget(lookMemoriesWidget);
    track(lookMemoriesPanel, {});

    // Framing: the presets read the framing control's settings.
    framingWidget = new ClipFramingWidget;
    framingPresetWidget = new ClipFramingPresetWidget(framingWidget);
    framingPresetsResizable = createResizableWidget(AccordionPanel::getFixedWidthWidget(framingPresetWidget, 0));
    framingPresetsPanel = newPanel(tr("Framing Presets"), QStringLiteral("framingpresets"));
    framingPresetsPanel->addWidget(framingPresetsResizable.widget);
    track(framingPresetsPanel, framingPresetsResizable);

    framingControlPanel = newPanel(tr("Framing Control"), QStringLiteral("framingcontrol"));
    framingControlPanel->addTitleBarWidget(
        resetRow(this, SIGNAL(resetFramingToMeta()), SIGNAL(resetFramingToDefault())));
    framingControlPanel->addWidget(AccordionPanel::getFixedWidthWidget(framingWidget, 0));
    track(framingControlPanel, {});

    // Histogram.
    histogramWidget = new HistogramWidget;
    histogramPanel = newPanel(joinedTitle({tr("Image"), tr("Histogram")}), QStringLiteral("look_histogram"));
    histogramPanel->addWidget(histogramWidget);
    track(histogramPanel, {});

    // Markers: the table with its control below, then the thumbnails.
    markerWidget = new MarkerWidget;
    markerControlWidget = new MarkerControlWidget;
    markersResizable = createResizableWidget(AccordionPanel::getFixedWidthWidget(markerWidget, 500));
    markerControlSubPanel = subPanel(tr("Marker Control"), QStringLiteral("marker_control"), markerControlWidget, true);
    markersPanel = newPanel(tr("Marker Table"), QStringLiteral("markers"));
    markersPanel->setLeftMargin(25);
    markersPanel->setWidgetAlignment(Qt::AlignLeft);
    markersPanel->addWidget(markersResizable.widget);
    markersPanel->addWidget(markerControlSubPanel);
    track(markersPanel, markersResizable);

    {
        // The thumbnail view is made by the marker widget but shown in a panel of its own at the
        // bottom. The marker widget must therefore be created first, and the view moves to this
        // body when the layout takes it.
        QWidget* thumbnails = markerWidget->getThumbnailView();
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(thumbnails);
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(new MarkerThumbnailToolbar(thumbnails, markerWidget));
        column->addLayout(row);
        markerThumbnailsResizable = createResizableWidget(body);
        markerThumbnailsPanel = newPanel(tr("Marker Thumbnails"), QStringLiteral("marker_thumbnails"));
        markerThumbnailsPanel->setLeftMargin(25);
        markerThumbnailsPanel->setWidgetAlignment(Qt::AlignLeft);
        markerThumbnailsPanel->addWidget(markerThumbnailsResizable.widget);
        track(markerThumbnailsPanel, markerThumbnailsResizable);
    }

    // Command history, without a focus frame on its rows.
    commandHistoryView = new QUndoView;
    // The view is the parent of its delegate, which Qt therefore deletes with it; setItemDelegate
    // alone does not take ownership.
    commandHistoryView->setItemDelegate(new TovaNoFocusItemDelegate(commandHistoryView));
    {
        QWidget* wrapper = AccordionPanel::getFixedWidthWidget(commandHistoryView, 0);
        wrapper->setContentsMargins(0, 0, 35, 0);
        commandHistoryResizable = createResizableWidget(wrapper);
    }
    commandHistoryPanel = newPanel(tr("Command History"), QStringLiteral("cchistory"));
    commandHistoryPanel->setWidgetAlignment(Qt::AlignLeft);
    commandHistoryPanel->setWidgetMargin(25);
    commandHistoryPanel->addWidget(commandHistoryResizable.widget);
    track(commandHistoryPanel, commandHistoryResizable);

    // Stereo.
    stereo3dWidget = new Stereo3dWidget;
    stereo3dPanel = newPanel(tr("Stereo 3d"), QStringLiteral("stereo3d"));
    stereo3dPanel->addTitleBarWidget(
        resetRow(this, SIGNAL(resetStereo3dToMeta()), SIGNAL(resetStereo3dToDefault())));
    stereo3dPanel->addWidget(AccordionPanel::getFixedWidthWidget(stereo3dWidget, 0));
    track(stereo3dPanel, {});

    // Duospan.
    hdrWidget = new HdrWidget;
    hdrPanel = newPanel(joinedTitle({tr("Image"), tr("Duospan")}), QStringLiteral("hdr"));
    hdrPanel->setWidgetAlignment(Qt::AlignLeft);
    hdrPanel->addWidget(hdrWidget);
    track(hdrPanel, {});

    // Audio: the clip's audio, the playback channels and matching; the sync tool in a panel of its own.
    {
        audioControlWidget = new AudioControlWidget;
        audioChannelControlWidget = new AudioChannelControlWidget;
        audioAutoMatchControlWidget = new AudioAutoMatchControlWidget;
        // Leaves 10 pixels free at the right of the widget. Two of the three audio sub-panels use
        // it.
        auto wrapped = [](QWidget* widget) {
            QWidget* wrapper = AccordionPanel::getFixedWidthWidget(widget, 0);
            wrapper->setContentsMargins(0, 0, 10, 0);
            return wrapper;
        };
        audioPanel = newPanel(tr("Audio"), QStringLiteral("audio"));
        audioPanel->setLeftMargin(25);
        audioPanel->addWidget(subPanel(tr("Control"), QStringLiteral("audio_control"), audioControlWidget, true));
        audioPanel->addWidget(subPanel(tr("Playback Channels"), QStringLiteral("audio_channels"),
                                       wrapped(audioChannelControlWidget), true));
        audioPanel->addWidget(subPanel(tr("Auto Match"), QStringLiteral("audio_auto_match"),
                                       wrapped(audioAutoMatchControlWidget), true));
        track(audioPanel, {});

        // Without a sync tool the panel is still created but stays empty, so the constructor can
        // add it to the bottom without a test.
        if (audioSyncTool)
            audioSyncToolResizable = createResizableWidget(audioSyncTool);
        audioSyncToolPanel = newPanel(tr("Audio Sync Tool"), QStringLiteral("audio_sync_tool"));
        audioSyncToolPanel->setLeftMargin(25);
        if (audioSyncToolResizable.widget)
            audioSyncToolPanel->addWidget(audioSyncToolResizable.widget);
        track(audioSyncToolPanel, audioSyncToolResizable);
    }

    // Metadata, with its gear button in the title bar.
    metadataPanel = new MetadataPanel;
    metadataPanelPanel = newPanel(tr("Metadata"), QStringLiteral("metadata"));
    if (metadataPanel->getGearButton())
        metadataPanelPanel->addTitleBarWidget(metadataPanel->getGearButton());
    metadataPanelPanel->addWidget(metadataPanel);
    track(metadataPanelPanel, {});

    // The export panels, each only when the export side has its widget.
    if (exportView && exportView->getExportToolWidget()) {
        // Kept as a general widget pointer; setModeSetting casts it back to the export tool before
        // passing the mode on.
        exportToolWidget = exportView->getExportToolWidget();
        exportPresetsResizable = createResizableWidget(exportToolWidget);
        exportPresetsPanel = newPanel(tr("Export Presets"), QStringLiteral("export"));
        exportPresetsPanel->addWidget(exportPresetsResizable.widget);
        track(exportPresetsPanel, exportPresetsResizable);
    }
    if (exportView && exportView->getBatchMonitorWidget()) {
        BatchListToolWidget* batch = exportView->getBatchMonitorWidget();
        batchListWidget = batch;
        exportStatusResizable = createResizableWidget(batch);
        // The wrapper may have no layout, in which case there are no margins to set.
        if (exportStatusResizable.widget->layout())
            exportStatusResizable.widget->layout()->setContentsMargins(5, 0, 0, 0);
        exportStatusPanel = newPanel(tr("Export Status"), QStringLiteral("export_status"));
        exportStatusPanel->addWidget(exportStatusResizable.widget);
        // Keeps the number of jobs in the panel's title up to date; see onExportCountChanged.
        connect(batch, &BatchListToolWidget::jobCountChanged, this, &ClipSettingsPanel::onExportCountChanged);
        track(exportStatusPanel, exportStatusResizable);
    }
    if (exportView && exportView->getStillsExporterWidget()) {
        stillsExporterWidget = exportView->getStillsExporterWidget();
        QWidget* wrapper = AccordionPanel::getFixedWidthWidget(stillsExporterWidget, 600);
        if (wrapper->layout())
            wrapper->layout()->setContentsMargins(0, 0, 0, 0);
        stillsExportResizable = createResizableWidget(wrapper);
        stillsExportPanel = newPanel(tr("Stills Export"), QStringLiteral("stills_export"));
        stillsExportPanel->addWidget(stillsExportResizable.widget);
        track(stillsExportPanel, stillsExportResizable);
    }

    // Comes last, when the resizable widgets of the panels above exist and can be given a size.
    setDefaultPanelSizes();
}

QWidget* ClipSettingsPanel::getRightPanel() const
{
    return rightWholePanel->outerWidget();
}

QWidget* ClipSettingsPanel::getLeftPanel() const
{
    return leftWholePanel->outerWidget();
}

QWidget* ClipSettingsPanel::getBottomPanel() const
{
    return bottomWholePanel->outerWidget();
}

QList<CdlSliderWidget*> ClipSettingsPanel::getBiasSliders() const
{
    // The global sliders in lift, gamma, gain order, as LiftGammaGainWheelsWindow::connectTo needs
    // them to link each one to its wheel.
    return lggSliders->getBiasSliders();
}

QWidget* ClipSettingsPanel::getMarkerThumbnailWidget() const
{
    return markerWidget->getThumbnailView();
}

// The side is stored on the panel itself, so a panel that was moved turns up under its new side at
// once. The result follows the order of registration, not the order on screen.
QList<AccordionSidePanel*> ClipSettingsPanel::getPanels(PanelSide side) const
{
    QList<AccordionSidePanel*> panels;
    for (PanelInfoPtr const& info : panelInfos) {
        if (info->panel->side == side)
            panels << info->panel;
    }
    return panels;
}

QList<AccordionSidePanel*> ClipSettingsPanel::getAllCombinedPanelWidgets() const
{
    QList<AccordionSidePanel*> panels;
    for (PanelInfoPtr const& info : panelInfos)
        panels << info->panel;
    return panels;
}

QList<AccordionSidePanel*> ClipSettingsPanel::getAllUserCombinedPanels() const
{
    QList<AccordionSidePanel*> panels;
    for (PanelInfoPtr const& info : panelInfos) {
        // Leaves out the panels that were registered with the flag that keeps them from the user's
        // layout.
        if (!info->excludedFromUserLayout)
            panels << info->panel;
    }
    return panels;
}

void ClipSettingsPanel::addPanel(AccordionSidePanel* panel, PanelSide side, bool excludedFromUserLayout)
{
    auto info = boost::shared_ptr<PanelInfo>(new PanelInfo{panel, excludedFromUserLayout});
    panel->side = side;
    // Read before the append, so the first panel gets 0 and the index equals the panel's place in
    // panelInfos.
    panel->setProperty("natural_index", panelInfos.size());
    panelInfos.append(info);
}

// Names are compared exactly, case included. An unknown name gives null, which the caller has to
// test for.
AccordionSidePanel* ClipSettingsPanel::panelByName(QString const& symbolicName) const
{
    for (PanelInfoPtr const& info : panelInfos) {
        if (info->panel->symbolicName() == symbolicName)
            return info->panel;
    }
    return nullptr;
}

WholePanel* ClipSettingsPanel::wholePanel(PanelSide side) const
{
    switch (side) {
    case AccordionSidePanel::Left:
        return leftWholePanel;
    case AccordionSidePanel::Right:
        return rightWholePanel;
    case AccordionSidePanel::Bottom:
        return bottomWholePanel;
    // AnySide stands for no particular container, so it gives null.
    default:
        return nullptr;
    }
}

void ClipSettingsPanel::clearCommandHistory()
{
    clearCCHistory();
}

void ClipSettingsPanel::clearCCHistory()
{
    // A QUndoView has no stack until one is set, so there may be nothing to clear.
    if (QUndoStack* stack = commandHistoryView->stack())
        stack->clear();
}

void ClipSettingsPanel::setGLencodePluginInstalled(boost::shared_ptr<PluginManager>) {}

// Availability.

void ClipSettingsPanel::setLookCurvePanelAvailable(bool const& available)
{
    // The curve belongs to colour versions below 3. The setter tests the version itself, so a
    // caller passing true for a version 3 clip still leaves the panel unavailable.
    curvePanel->setPanelAvailable(available && colorVersion < 3);
    tracker->refreshPanels();
}

void ClipSettingsPanel::setLookImageLiftPanelsAvailable(bool const& available)
{
    // Sets a whole group at once, with a version rule for some of its members. Noise reduction,
    // grading and the output transform also have setters of their own, and the last call wins, so
    // a caller that needs a different state for one of them must call its setter afterwards.
    noiseReductionPanel->setPanelAvailable(available && colorVersion > 2);
    colorCorrectionPanel->setPanelAvailable(available);
    lggPanel->setPanelAvailable(available && colorVersion < 3);
    gradingPanel->setPanelAvailable(available);
    if (outputTransformPanel)
        outputTransformPanel->setPanelAvailable(available && colorVersion > 2 && !qlm2Advanced);
    // Pixel masking and colour correction follow the argument alone, whatever the colour version.
    pixelMaskingPanel->setPanelAvailable(available);
    tracker->refreshPanels();
}

void ClipSettingsPanel::setLookEffectsPanelAvailable(bool const& available)
{
    effectsPanel->setPanelAvailable(available);
    tracker->refreshPanels();
}

void ClipSettingsPanel::setLookDuospanPanelAvailable(bool const& available)
{
    hdrPanel->setPanelAvailable(available);
    tracker->refreshPanels();
}

void ClipSettingsPanel::setLookTestingPanelAvailable(bool const& available)
{
    if (testingPanel)
        testingPanel->setPanelAvailable(available && colorVersion > 2);
    // Outside the test, so the tracker is refreshed even when there is no testing panel.
    tracker->refreshPanels();
}

void ClipSettingsPanel::setLookCdlPanelAvailable(bool const& available)
{
    // Stricter than the group setter, which makes grading available for any colour version. Called
    // after it, this takes the panel away again for versions below 3.
    gradingPanel->setPanelAvailable(available && colorVersion > 2);
    tracker->refreshPanels();
}

void ClipSettingsPanel::setLookOutputTransformPanelAvailable(bool const& available)
{
    // The same condition as in setLookImageLiftPanelsAvailable; the two have to be changed
    // together.
    if (outputTransformPanel)
        outputTransformPanel->setPanelAvailable(available && colorVersion > 2 && !qlm2Advanced);
    tracker->refreshPanels();
}

void ClipSettingsPanel::setImageNoiseReductionPanelAvailable(bool const& available)
{
    // No version test here, unlike in the group setter: called after it, this makes noise
    // reduction available for older colour versions too.
    noiseReductionPanel->setPanelAvailable(available);
    tracker->refreshPanels();
}

void ClipSettingsPanel::setLookStereo3dPanelAvailable(bool const& available)
{
    stereo3dPanel->setPanelAvailable(available);
    tracker->refreshPanels();
}

void ClipSettingsPanel::setLookPresetsPanelAvailable(bool const& available)
{
    lookPresetsPanel->setPanelAvailable(available);
    tracker->refreshPanels();
}

void ClipSettingsPanel::setLookManagerPanelAvailable(bool const& available)
{
    lookManagerPanel->setPanelAvailable(available);
    tracker->refreshPanels();
}

void ClipSettingsPanel::setGLencodePanelsAvailable(bool const&) {}

void ClipSettingsPanel::checkClipType(Clipptr_t clip)
{
    // Without a clip there is no colour version to weigh, so the panels are switched off directly
    // and not through the setters. colorVersion and qlm2Advanced keep the values of the last clip.
    if (!clip) {
        curvePanel->setPanelAvailable(false);
        noiseReductionPanel->setPanelAvailable(false);
        colorCorrectionPanel->setPanelAvailable(false);
        lggPanel->setPanelAvailable(false);
        pixelMaskingPanel->setPanelAvailable(false);
        effectsPanel->setPanelAvailable(false);
        hdrPanel->setPanelAvailable(false);
        gradingPanel->setPanelAvailable(false);
        if (outputTransformPanel)
            outputTransformPanel->setPanelAvailable(false);
        stereo3dPanel->setPanelAvailable(false);
        if (testingPanel)
            testingPanel->setPanelAvailable(false);
        return;
    }

    // Stored before any setter runs, because the setters read colorVersion and qlm2Advanced. Set
    // later, they would judge this clip by the previous one's values.
    colorVersion = clip->getColorVersion();
    // A clip without look settings has no advanced pipeline to speak of.
    ClipLookSettingsPtr const look = clip->getLookSettings();
    qlm2Advanced = look && look->Qlm2Advanced().get();

    // In each branch the group setter runs before the noise reduction setter, which overrides it.
    // For an ordinary clip of colour version 2 the group call leaves noise reduction off and the
    // later call turns it on.
    switch (clip->getClipType()) {
    case KindStillSequence:
        setLookCurvePanelAvailable(false);
        setLookImageLiftPanelsAvailable(false);
        setLookEffectsPanelAvailable(true);
        setLookDuospanPanelAvailable(false);
        setImageNoiseReductionPanelAvailable(true);
        setLookStereo3dPanelAvailable(true);
        setLookTestingPanelAvailable(colorVersion > 2);
        break;
    // Sound and black have no picture to correct, so the image tools named in this branch are
    // turned off.
    case KindAudio:
    case KindBlack:
        setLookCurvePanelAvailable(false);
        setLookImageLiftPanelsAvailable(false);
        setLookEffectsPanelAvailable(false);
        setLookDuospanPanelAvailable(false);
        setImageNoiseReductionPanelAvailable(false);
        setLookStereo3dPanelAvailable(false);
        setLookTestingPanelAvailable(false);
        break;
    default:
        setLookCurvePanelAvailable(colorVersion < 3);
        setLookImageLiftPanelsAvailable(true);
        setLookEffectsPanelAvailable(true);
        // Duospan is offered only for a clip whose HDR mode is not 0.
        setLookDuospanPanelAvailable(clip->getHdrMode() != 0);
        setImageNoiseReductionPanelAvailable(true);
        setLookStereo3dPanelAvailable(true);
        setLookTestingPanelAvailable(colorVersion > 2);
        break;
    }

    setLookPresetsPanelAvailable(true);
    setLookManagerPanelAvailable(false);
    // Has to come after the switch, as the group setter there also sets grading: a version 2 clip
    // gets it switched on in the default branch and off again here.
    setLookCdlPanelAvailable(colorVersion > 2);
    setLookOutputTransformPanelAvailable(colorVersion > 2 && !qlm2Advanced);
    // The panel's title depends on the colour version, which may differ from the last clip's.
    setColorCorrectionWidgetQlmMode();
    tracker->refreshPanels();
}

void ClipSettingsPanel::setColorCorrectionWidgetQlmMode()
{
    // Version 2 gives "Image : Look", version 3 gives "Image : Primary".
    colorCorrectionPanel->setWindowTitle(
        joinedTitle({tr("Image"), colorVersion < 3 ? tr("Look") : tr("Primary")}));
}

// Modes and titles.

void ClipSettingsPanel::setModeSetting(ModeSettings const& newMode)
{
    // Marks the time in which panels are being rearranged. It is cleared before the stretch calls
    // at the end, so those run with the flag down.
    changingMode = true;
    // The present sides are saved under the old mode, so this must happen before modeSettings is
    // overwritten. The other way round, the old arrangement would be stored as the new mode's.
    saveSides(modeSettings);
    modeSettings = newMode;
    loadSides(newMode, false);

    for (WholePanel* side : {rightWholePanel, leftWholePanel, bottomWholePanel})
        side->presetWidget()->setModeSetting(newMode);
    colorCorrectionWidget->setModeSetting(newMode);
    metadataPanel->setModeSetting(newMode);
    lookPresetWidget->setModeSetting(newMode);
    // The cast gives null for a missing widget as well as for one of another type, so no separate
    // test is needed when there is no export view.
    if (auto* tool = qobject_cast<ExportToolWidget*>(exportToolWidget))
        tool->setModeSetting(newMode);
    if (auto* batch = qobject_cast<BatchListToolWidget*>(batchListWidget))
        batch->setModeSetting(newMode);

    if (QWidget* page = projectStack->widget(0)) {
        // The bins' splitter is searched for inside page 0, since browserColumn does not hand it
        // out. Its first pane is the sidebar, which is hidden in transcode mode; the count test
        // covers a column built without a browser.
        if (auto* splitter = page->findChild<FixedSizeSplitter*>()) {
            if (splitter->count() > 0 && splitter->widget(0))
                splitter->widget(0)->setVisible(newMode != ModeTranscode);
        }
    }

    // The stills modes use the short title, the others the full "Post : Image : Effects".
    effectsPanel->setWindowTitle(isStillsMode(newMode) ? tr("Effects")
                                                       : joinedTitle({tr("Post"), tr("Image"), tr("Effects")}));
    // Left alone while the camera files are shown, or their title would be overwritten.
    // onShowCameraFilesViewRequested works out the right title from the mode when the bins return.
    if (projectStack->currentIndex() == 0)
        projectPanel->setWindowTitle(newMode == ModeTranscode ? tr("Transcode Project") : tr("Project"));

    checkTimelineVisibility();
    changingMode = false;
    // The new mode may have put other panels on each side, so the heights are worked out again for
    // all three.
    stretchPanelFullHeightLeft();
    stretchPanelFullHeightRight();
    stretchPanelFullHeightBottom();
}

void ClipSettingsPanel::onShowCameraFilesViewRequested(bool show)
{
    // Nothing to do if the wanted page is already in front.
    if (show == (projectStack->currentIndex() == 1))
        return;
    // The bins' title depends on the mode, so it is worked out afresh and not remembered from
    // before the camera files were shown.
    QString const title = show ? tr("Camera Files")
                               : (modeSettings == ModeTranscode ? tr("Transcode Project") : tr("Project"));
    refreshDirectoryButton->setVisible(show);
    projectStack->setCurrentIndex(show ? 1 : 0);
    projectPanel->setWindowTitle(title);
}

void ClipSettingsPanel::onExportCountChanged(int count)
{
    // There is no such panel when the export view has no batch monitor.
    if (!exportStatusPanel)
        return;
    // Three jobs give "Export Status(3)"; a count of zero or less drops the number.
    exportStatusPanel->setWindowTitle(count <= 0 ? QStringLiteral("Export Status")
                                                 : QStringLiteral("Export Status(%1)").arg(count));
}

// Brings the timeline into view wherever the user has put it and returns the side it is on, or
// AnySide if it is on none of the three.
ClipSettingsPanel::PanelSide ClipSettingsPanel::showTimelinePanel()
{
    for (PanelSide const side : {AccordionSidePanel::Left, AccordionSidePanel::Right, AccordionSidePanel::Bottom}) {
        for (AccordionSidePanel* panel : getPanels(side)) {
            if (!panel || panel->symbolicName() != QLatin1String("timeline"))
                continue;
            // A panel can be switched off and folded at the same time, so both states are put
            // right. Each is changed only if needed, which avoids needless signals.
            if (!panel->isActive())
                panel->setActive(true);
            if (panel->isCollapsed())
                panel->setCollapsed(false);
            return side;
        }
    }
    return AccordionSidePanel::AnySide;
}

void ClipSettingsPanel::checkTimelineVisibility()
{
    for (PanelInfoPtr const& info : std::as_const(panelInfos)) {
        if (info->panel->symbolicName() == QLatin1String("timeline")) {
            // Reports the present state, not a change, so listeners may get the same value several
            // times in a row. If no panel has the name, nothing is emitted.
            emit timelineIsActive(info->panel->isActive());
            return;
        }
    }
}

bool ClipSettingsPanel::eventFilter(QObject* object, QEvent* event)
{
    // Only requests on the three containers themselves are taken, and returning true stops them
    // there. Everything else goes on to the base class.
    if (event->type() == QEvent::ContextMenu) {
        // The container pointers are tested first because an event may be filtered while one of
        // them is not set.
        if (rightWholePanel && object == rightWholePanel->panelContainer()) {
            onRightPanelRightClicked();
            return true;
        }
        if (leftWholePanel && object == leftWholePanel->panelContainer()) {
            onLeftPanelRightClicked();
            return true;
        }
        if (bottomWholePanel && object == bottomWholePanel->panelContainer()) {
            onBottomPanelRightClicked();
            return true;
        }
    }
    return QObject::eventFilter(object, event);
}
