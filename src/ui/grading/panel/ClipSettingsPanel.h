#pragma once

#include "ui/widgets/AccordionPanel.h"
#include "ui/viewer/ModeSettings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <memory>

class AccordionResizeHandle;
class AudioAutoMatchControlWidget;
class AudioMatchHandler;
class AudioChannelControlWidget;
class AudioControlWidget;
class AudioPlayer;
class AudioSyncTool;
class BrowserViewAggregate;
class CameraFilesWidget;
class ClipFramingPresetWidget;
class ClipFramingWidget;
class ClipLookSettings;
class ColorCorrection;
class ColorCorrectionWidget;
class CurveSettingsWidget;
class CurveToolWidget;
class EffectsManagerWidget;
class EffectsPanelManager;
class ExportViewAggregate;
class FramingSynchronizer;
class HdrWidget;
class HistogramWidget;
class ImageGradingWidget;
class ImageNoiseReductionWidget;
class ImageOutputTransformWidget;
class ImageTestingWidget;
class LiftGammaGainSliders;
class LiftGammaGainWheelsWindow;
class CdlSliderWidget;
class LookManagerWidget;
class LookMemoriesWidget;
class LookMemoryBank;
class LookPresetWidget;
class LookSettingsSource;
class MarkerControlWidget;
class MarkerWidget;
class MetadataPanel;
class OutputTransformSettings;
class PanelStateTracker;
class PixelMaskingWidget;
class PluginManager;
class QEvent;
class QMenu;
class QPushButton;
class QStackedWidget;
class QUndoView;
class Stereo3dWidget;
class StillFilmstripView;
class WholePanel;
class ZarnTovaPreferences;
class ZarnTovaProjectFactory;
class timeline_win;
namespace TOVA {
class Clip;
}
namespace K7QStreamServer {
class Camera;
}

// Builds every dockable tool panel of the main window, keeps the side each stands on, hands out the three
// side containers and decides which grading panels the clip in the viewer can use.
class ClipSettingsPanel : public QObject
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;
    using ClipLookSettingsPtr = boost::shared_ptr<ClipLookSettings>;
    using PanelSide = AccordionSidePanel::PanelSide;

    struct PanelInfo
    {
        // Guarded: a docked panel goes with the dock that hosts it.
        QPointer<AccordionSidePanel> panel;
        bool excludedFromUserLayout = false;
    };
    using PanelInfoPtr = boost::shared_ptr<PanelInfo>;

    // A body the user can make taller or shorter by dragging the handle under it.
    struct ResizableWidget
    {
        QWidget* widget = nullptr;
        AccordionResizeHandle* handle = nullptr;
    };

    ClipSettingsPanel(BrowserViewAggregate* browser, ExportViewAggregate* exportView, AudioSyncTool* audioSyncTool,
                      timeline_win* timeline, boost::shared_ptr<K7QStreamServer::Camera> camera,
                      QObject* parent = nullptr);
    ~ClipSettingsPanel() override;

    void connectTo(ColorCorrection* colorCorrection, QObject* mainWindow, QObject* videoWindow, QObject* sceneWidget,
                   LookSettingsSource* lookSource, BrowserViewAggregate* browser, timeline_win* timeline,
                   ZarnTovaPreferences* preferences, AudioPlayer* audioPlayer, QObject* audioMatchHandler,
                   StillFilmstripView* stills, ZarnTovaProjectFactory* projectFactory, LookMemoryBank* memoryBank);

    QWidget* getRightPanel() const;
    QWidget* getLeftPanel() const;
    QWidget* getBottomPanel() const;
    QList<CdlSliderWidget*> getBiasSliders() const;
    MarkerWidget* getMarkerWidget() const { return markerWidget; }
    // The histogram the scopes feed.
    HistogramWidget* getHistogramWidget() const { return histogramWidget; }
    QWidget* getMarkerThumbnailWidget() const;
    QList<AccordionSidePanel*> getPanels(PanelSide side) const;
    // Makes the timeline panel the one shown on its side, unfolded, and answers that side (AnySide when the
    // workspace has no timeline panel).
    PanelSide showTimelinePanel();
    // The least height of the bottom side that shows the timeline panel whole at its body's least height:
    // the layout strip, the panel's title bar and the body with the toolbar at its foot.
    int bottomSideLeastHeight() const;
    QList<AccordionSidePanel*> getAllCombinedPanelWidgets() const;
    QList<AccordionSidePanel*> getAllUserCombinedPanels() const;

    void addPanel(AccordionSidePanel* panel, PanelSide side, bool excludedFromUserLayout);
    void addPanelL(AccordionSidePanel* panel, bool excluded = false) { addPanel(panel, AccordionSidePanel::Left, excluded); }
    void addPanelR(AccordionSidePanel* panel, bool excluded = false) { addPanel(panel, AccordionSidePanel::Right, excluded); }
    void addPanelB(AccordionSidePanel* panel, bool excluded = false) { addPanel(panel, AccordionSidePanel::Bottom, excluded); }
    ResizableWidget createResizableWidget(QWidget* widget);

    void clearCommandHistory();
    // Accepts the plug-in manager; the encoder panels need nothing of it.
    void setGLencodePluginInstalled(boost::shared_ptr<PluginManager> manager);
    void setColorCorrectionWidgetQlmMode();

    // The panel of the catalogue with this symbolic name, or null when it does not exist.
    AccordionSidePanel* panelByName(QString const& symbolicName) const;
    WholePanel* wholePanel(PanelSide side) const;
    PanelStateTracker* stateTracker() const { return tracker; }
    ModeSettings modeSetting() const { return modeSettings; }
    int currentColorVersion() const { return colorVersion; }
    bool hasTestingTools() const { return testingToolsAvailable; }
    QString testingToolsFolder() const { return testingToolFolder; }

    bool eventFilter(QObject* object, QEvent* event) override;

    // Side placement and the per-mode side store.
    void setInitialSides();
    void setInitialSides(QList<PanelInfoPtr> const& left, QList<PanelInfoPtr> const& right,
                         QList<PanelInfoPtr> const& bottom);
    void moveToSides();
    void moveToSides(QList<PanelInfoPtr> const& left, QList<PanelInfoPtr> const& right,
                     QList<PanelInfoPtr> const& bottom);
    QList<AccordionSidePanel*> getUserPanels(PanelSide side) const;
    QList<PanelInfoPtr> getAllUserCombinedPanelInfo() const;
    void saveSides();
    void saveSides(ModeSettings const& mode);
    void loadSides(bool useDefaults);
    void loadSides(ModeSettings const& mode, bool useDefaults);
    static QString getPanelName(ModeSettings const& mode);

    // The main window feeds the histogram its bins and colours directly.
    HistogramWidget* histogramWidget = nullptr;

signals:
    void resetColorCorrectionToolToMeta();
    void resetColorCorrectionToolToDefault();
    void resetLiftGammaGainToMeta();
    void resetLiftGammaGainToDefault();
    void resetCdlToMeta();
    void resetCdlToDefault();
    void resetCurveToMeta();
    void resetCurveToDefault();
    void resetFramingToMeta();
    void resetFramingToDefault();
    void resetLookToMeta();
    void resetLookToDefault();
    void resetStereo3dToMeta();
    void resetStereo3dToDefault();
    void resetDemosaicToMeta();
    void resetDemosaicToDefault();
    void resetImageNoiseReductionToMeta();
    void resetImageNoiseReductionToDefault();
    void effectsChanged();
    void visibilityOfPanelsChanged();
    void timelineIsActive(bool show);
    void savePanelSizes();
    void checkedEnablePixelMasking2(bool pmEnable, bool k7qclipLoaded, bool isColor, bool hasPin,
                                    bool validResolution, bool thrummIsOff, bool validCrop, bool validFit,
                                    bool validFlip, bool validRotation);
    void setVideoWindowResolutionEnabled(bool enable);

public slots:
    void checkClipType(Clipptr_t clip);
    void setModeSetting(ModeSettings const& newMode);
    void onShowCameraFilesViewRequested(bool show);
    void resetPanelsCurrentMode();
    void resetPanelsAllModes();
    void onExportCountChanged(int count);
    void checkTimelineVisibility();
    void setDefaultPanelSizes();
    void stretchPanelFullHeight(AccordionSidePanel::PanelSide panelSide, int newHeight);
    // Every step a control of these panels still holds back (a wheel's, a nudged field's) is made now.
    void endPendingSteps();

private slots:
    void onLookChanged(ClipLookSettingsPtr look);
    void clearCCHistory();
    void onRightPanelRightClicked();
    void onLeftPanelRightClicked();
    void onBottomPanelRightClicked();
    void moveAllRight();
    void moveAllLeft();
    void moveAllBottom();
    void addPanelToRightSide();
    void addPanelToLeftSide();
    void addPanelToBottomSide();
    void setLookManagerPanelAvailable(bool const& available);
    void setLookPresetsPanelAvailable(bool const& available);
    void setLookCurvePanelAvailable(bool const& available);
    void setLookTestingPanelAvailable(bool const& available);
    void setLookCdlPanelAvailable(bool const& available);
    void setLookOutputTransformPanelAvailable(bool const& available);
    void setImageNoiseReductionPanelAvailable(bool const& available);
    void setLookStereo3dPanelAvailable(bool const& available);
    void setLookImageLiftPanelsAvailable(bool const& available);
    void setLookEffectsPanelAvailable(bool const& available);
    void setLookDuospanPanelAvailable(bool const& available);
    void setGLencodePanelsAvailable(bool const& available);
    void onPanelResized();
    void stretchPanelFullHeightLeft();
    void stretchPanelFullHeightRight();
    void stretchPanelFullHeightBottom();
    void checkEnablePixelMasking2(bool pmEnable, bool k7qclipLoaded, bool isColor, bool hasPin,
                                  bool validResolution, bool thrummIsOff);

private:
    void imageTestingPanelInit();
    void createPanelWidgets(BrowserViewAggregate* browser, ExportViewAggregate* exportView, timeline_win* timeline,
                            boost::shared_ptr<K7QStreamServer::Camera> camera);
    void lookChanged(ClipLookSettingsPtr look, bool flag);
    AccordionSidePanel* newPanel(QString const& title, QString const& symbolicName);
    // The audio panel's requests to the match handler and its values to the viewer and the player.
    void connectAudio(QObject* videoWindow, AudioPlayer* audioPlayer, AudioMatchHandler* handler);
    void runSideMenu(PanelSide side);
    ResizableWidget const* resizableBodyOf(QString const& symbolicName) const;
    // Shrinks the bodies above a side's last panel, each down to its least height, until the last one's
    // least height fits what the pane has left.
    void makeRoomForLastPanel(QList<AccordionSidePanel*> const& panels, int available, int count,
                              int lastMinimum);

    PanelStateTracker* tracker = nullptr;
    ModeSettings modeSettings = ModeMotion;
    bool changingMode = false;
    // True while a body's resize handle is being dragged: the stretch then keeps the size the user gives.
    bool resizingByHandle = false;
    int colorVersion = 2;
    bool qlm2Advanced = false;
    bool testingToolsAvailable = false;
    QString testingToolFolder;

    QList<PanelInfoPtr> panelInfos;
    QList<AccordionSidePanel*> leftPanels;
    QList<AccordionSidePanel*> rightPanels;
    QList<AccordionSidePanel*> bottomPanels;
    WholePanel* rightWholePanel = nullptr;
    WholePanel* leftWholePanel = nullptr;
    WholePanel* bottomWholePanel = nullptr;

    // The panels, in catalogue order; optional ones stay null when absent.
    AccordionSidePanel* timelinePanel = nullptr;
    AccordionSidePanel* fileBrowserPanel = nullptr;
    AccordionSidePanel* projectPanel = nullptr;
    AccordionSidePanel* noiseReductionPanel = nullptr;
    AccordionSidePanel* colorCorrectionPanel = nullptr;
    AccordionSidePanel* pixelMaskingPanel = nullptr;
    AccordionSidePanel* lookPresetsPanel = nullptr;
    AccordionSidePanel* curvePanel = nullptr;
    AccordionSidePanel* lggPanel = nullptr;
    AccordionSidePanel* testingPanel = nullptr;
    AccordionSidePanel* gradingPanel = nullptr;
    AccordionSidePanel* outputTransformPanel = nullptr;
    AccordionSidePanel* effectsPanel = nullptr;
    AccordionSidePanel* lookManagerPanel = nullptr;
    AccordionSidePanel* lookMemoriesPanel = nullptr;
    AccordionSidePanel* framingPresetsPanel = nullptr;
    AccordionSidePanel* framingControlPanel = nullptr;
    AccordionSidePanel* histogramPanel = nullptr;
    AccordionSidePanel* markersPanel = nullptr;
    AccordionSidePanel* markerThumbnailsPanel = nullptr;
    AccordionSidePanel* commandHistoryPanel = nullptr;
    AccordionSidePanel* stereo3dPanel = nullptr;
    AccordionSidePanel* hdrPanel = nullptr;
    AccordionSidePanel* audioPanel = nullptr;
    AccordionSidePanel* audioSyncToolPanel = nullptr;
    AccordionSidePanel* metadataPanelPanel = nullptr;
    AccordionSidePanel* exportPresetsPanel = nullptr;
    AccordionSidePanel* exportStatusPanel = nullptr;
    AccordionSidePanel* stillsExportPanel = nullptr;
    AccordionPanel* curveSettingsSubPanel = nullptr;
    AccordionPanel* lggWheelsSubPanel = nullptr;
    AccordionPanel* effectsPresetsSubPanel = nullptr;
    AccordionPanel* effectsParentSubPanel = nullptr;
    AccordionPanel* markerControlSubPanel = nullptr;

    // The widgets the panels show.
    timeline_win* timelineWindow = nullptr;
    AudioSyncTool* audioSyncTool = nullptr;
    AudioControlWidget* audioControlWidget = nullptr;
    AudioChannelControlWidget* audioChannelControlWidget = nullptr;
    AudioAutoMatchControlWidget* audioAutoMatchControlWidget = nullptr;
    QStackedWidget* projectStack = nullptr;
    QPushButton* refreshDirectoryButton = nullptr;
    CameraFilesWidget* cameraFilesWidget = nullptr;
    ImageNoiseReductionWidget* noiseReductionWidget = nullptr;
    ColorCorrectionWidget* colorCorrectionWidget = nullptr;
    PixelMaskingWidget* pixelMaskingWidget = nullptr;
    LookPresetWidget* lookPresetWidget = nullptr;
    CurveToolWidget* curveToolWidget = nullptr;
    CurveSettingsWidget* curveSettingsWidget = nullptr;
    LiftGammaGainWheelsWindow* lggWheels = nullptr;
    LiftGammaGainSliders* lggSliders = nullptr;
    ImageTestingWidget* imageTestingWidget = nullptr;
    ImageGradingWidget* imageGradingWidget = nullptr;
    ImageOutputTransformWidget* outputTransformWidget = nullptr;
    // The widget only holds it: the panel keeps it for as long as the widget lives.
    std::unique_ptr<OutputTransformSettings> outputTransformSettings;
    EffectsManagerWidget* effectsManagerWidget = nullptr;
    EffectsPanelManager* effectsPanelManager = nullptr;
    LookManagerWidget* lookManagerWidget = nullptr;
    LookMemoriesWidget* lookMemoriesWidget = nullptr;
    ClipFramingPresetWidget* framingPresetWidget = nullptr;
    ClipFramingWidget* framingWidget = nullptr;
    MarkerWidget* markerWidget = nullptr;
    MarkerControlWidget* markerControlWidget = nullptr;
    QUndoView* commandHistoryView = nullptr;
    Stereo3dWidget* stereo3dWidget = nullptr;
    HdrWidget* hdrWidget = nullptr;
    MetadataPanel* metadataPanel = nullptr;
    QWidget* exportToolWidget = nullptr;
    QWidget* batchListWidget = nullptr;
    QWidget* stillsExporterWidget = nullptr;
    FramingSynchronizer* framingSynchronizer = nullptr;

    ResizableWidget timelineResizable;
    ResizableWidget fileBrowserResizable;
    ResizableWidget projectResizable;
    ResizableWidget commandHistoryResizable;
    ResizableWidget lookPresetsResizable;
    ResizableWidget lookManagerResizable;
    ResizableWidget markersResizable;
    ResizableWidget markerThumbnailsResizable;
    ResizableWidget framingPresetsResizable;
    ResizableWidget audioSyncToolResizable;
    ResizableWidget pixelMaskingResizable;
    ResizableWidget exportPresetsResizable;
    ResizableWidget exportStatusResizable;
    ResizableWidget stillsExportResizable;

    // Side menus, moves between sides and the per-mode side store (ClipSettingsPanelSides.cpp).
public:
    // Disables the entries of panels that have no use in transcode mode; a null menu does nothing.
    static void disableTranscodePanelOptions(QMenu const* menu);
    // The side a panel takes in a mode when the store holds none for it.
    static PanelSide defaultSide(QString const& symbolicName, ModeSettings const& mode);

private:
    void addPanelToSide(PanelSide side);
    void moveAllTo(PanelSide side);
    void connectRightClick(AccordionSidePanel* panel, PanelSide side);

    friend class ClipSettingsPanelProbe;
};
