#include "ui/grading/panel/ClipSettingsPanel.h"

#include "ui/grading/panel/WholePanel.h"
#include "ui/widgets/PanelStateTracker.h"

#include <QEvent>

ClipSettingsPanel::ClipSettingsPanel(BrowserViewAggregate*, ExportViewAggregate*, AudioSyncTool* syncTool,
                                     timeline_win* timeline, boost::shared_ptr<K7QStreamServer::Camera>,
                                     QObject* parent)
    : QObject(parent), timelineWindow(timeline), audioSyncTool(syncTool)
{
    tracker = new PanelStateTracker(QStringLiteral("clipsettings"), this);
    rightWholePanel = new WholePanel(&rightPanels, tracker, AccordionSidePanel::Right, QStringLiteral("Right"));
    leftWholePanel = new WholePanel(&leftPanels, tracker, AccordionSidePanel::Left, QStringLiteral("Left"));
    bottomWholePanel = new WholePanel(&bottomPanels, tracker, AccordionSidePanel::Bottom, QStringLiteral("Bottom"));
}

ClipSettingsPanel::~ClipSettingsPanel()
{
    delete rightWholePanel;
    delete leftWholePanel;
    delete bottomWholePanel;
}

void ClipSettingsPanel::connectTo(ColorCorrection*, QObject*, QObject*, QObject*, LookSettingsSource*,
                                  BrowserViewAggregate*, timeline_win*, ZarnTovaPreferences*, AudioPlayer*, QObject*,
                                  StillFilmstripView*, ZarnTovaProjectFactory*, LookMemoryBank*)
{
}

QWidget* ClipSettingsPanel::getRightPanel() const { return rightWholePanel->outerWidget(); }
QWidget* ClipSettingsPanel::getLeftPanel() const { return leftWholePanel->outerWidget(); }
QWidget* ClipSettingsPanel::getBottomPanel() const { return bottomWholePanel->outerWidget(); }
QList<QWidget*> ClipSettingsPanel::getBiasSliders() const { return {}; }
QWidget* ClipSettingsPanel::getMarkerThumbnailWidget() const { return nullptr; }
QList<AccordionSidePanel*> ClipSettingsPanel::getPanels(PanelSide) const { return {}; }
QList<AccordionSidePanel*> ClipSettingsPanel::getAllCombinedPanelWidgets() const { return {}; }
QList<AccordionSidePanel*> ClipSettingsPanel::getAllUserCombinedPanels() const { return {}; }
void ClipSettingsPanel::addPanel(AccordionSidePanel*, PanelSide, bool) {}
ClipSettingsPanel::ResizableWidget ClipSettingsPanel::createResizableWidget(QWidget*) { return {}; }
void ClipSettingsPanel::clearCommandHistory() {}
void ClipSettingsPanel::setGLencodePluginInstalled(boost::shared_ptr<PluginManager>) {}
void ClipSettingsPanel::setColorCorrectionWidgetQlmMode() {}
AccordionSidePanel* ClipSettingsPanel::panelByName(QString const&) const { return nullptr; }
WholePanel* ClipSettingsPanel::wholePanel(PanelSide) const { return nullptr; }
bool ClipSettingsPanel::eventFilter(QObject* object, QEvent* event) { return QObject::eventFilter(object, event); }
void ClipSettingsPanel::setInitialSides() {}
void ClipSettingsPanel::setInitialSides(QList<PanelInfoPtr> const&, QList<PanelInfoPtr> const&,
                                        QList<PanelInfoPtr> const&)
{
}
void ClipSettingsPanel::moveToSides() {}
void ClipSettingsPanel::moveToSides(QList<PanelInfoPtr> const&, QList<PanelInfoPtr> const&, QList<PanelInfoPtr> const&)
{
}
QList<AccordionSidePanel*> ClipSettingsPanel::getUserPanels(PanelSide) const { return {}; }
QList<ClipSettingsPanel::PanelInfoPtr> ClipSettingsPanel::getAllUserCombinedPanelInfo() const { return {}; }
void ClipSettingsPanel::saveSides() {}
void ClipSettingsPanel::saveSides(ModeSettings const&) {}
void ClipSettingsPanel::loadSides(bool) {}
void ClipSettingsPanel::loadSides(ModeSettings const&, bool) {}
QString ClipSettingsPanel::getPanelName(ModeSettings const&) { return {}; }
void ClipSettingsPanel::checkClipType(Clipptr_t) {}
void ClipSettingsPanel::setModeSetting(ModeSettings const&) {}
void ClipSettingsPanel::onShowCameraFilesViewRequested(bool) {}
void ClipSettingsPanel::resetPanelsCurrentMode() {}
void ClipSettingsPanel::resetPanelsAllModes() {}
void ClipSettingsPanel::onExportCountChanged(int) {}
void ClipSettingsPanel::checkTimelineVisibility() {}
void ClipSettingsPanel::setDefaultPanelSizes() {}
void ClipSettingsPanel::stretchPanelFullHeight(AccordionSidePanel::PanelSide, int) {}
void ClipSettingsPanel::onLookChanged(ClipLookSettingsPtr) {}
void ClipSettingsPanel::clearCCHistory() {}
void ClipSettingsPanel::onRightPanelRightClicked() {}
void ClipSettingsPanel::onLeftPanelRightClicked() {}
void ClipSettingsPanel::onBottomPanelRightClicked() {}
void ClipSettingsPanel::moveAllRight() {}
void ClipSettingsPanel::moveAllLeft() {}
void ClipSettingsPanel::moveAllBottom() {}
void ClipSettingsPanel::addPanelToRightSide() {}
void ClipSettingsPanel::addPanelToLeftSide() {}
void ClipSettingsPanel::addPanelToBottomSide() {}
void ClipSettingsPanel::setLookManagerPanelAvailable(bool const&) {}
void ClipSettingsPanel::setLookPresetsPanelAvailable(bool const&) {}
void ClipSettingsPanel::setLookCurvePanelAvailable(bool const&) {}
void ClipSettingsPanel::setLookTestingPanelAvailable(bool const&) {}
void ClipSettingsPanel::setLookCdlPanelAvailable(bool const&) {}
void ClipSettingsPanel::setLookOutputTransformPanelAvailable(bool const&) {}
void ClipSettingsPanel::setImageNoiseReductionPanelAvailable(bool const&) {}
void ClipSettingsPanel::setLookStereo3dPanelAvailable(bool const&) {}
void ClipSettingsPanel::setLookImageLiftPanelsAvailable(bool const&) {}
void ClipSettingsPanel::setLookEffectsPanelAvailable(bool const&) {}
void ClipSettingsPanel::setLookDuospanPanelAvailable(bool const&) {}
void ClipSettingsPanel::setGLencodePanelsAvailable(bool const&) {}
void ClipSettingsPanel::onPanelResized() {}
void ClipSettingsPanel::stretchPanelFullHeightLeft() {}
void ClipSettingsPanel::stretchPanelFullHeightRight() {}
void ClipSettingsPanel::stretchPanelFullHeightBottom() {}
void ClipSettingsPanel::checkEnablePixelMasking2(bool, bool, bool, bool, bool, bool) {}
void ClipSettingsPanel::imageTestingPanelInit() {}
void ClipSettingsPanel::createPanelWidgets(BrowserViewAggregate*, ExportViewAggregate*, timeline_win*,
                                           boost::shared_ptr<K7QStreamServer::Camera>)
{
}
void ClipSettingsPanel::lookChanged(ClipLookSettingsPtr, bool) {}
AccordionSidePanel* ClipSettingsPanel::newPanel(QString const&, QString const&) { return nullptr; }
void ClipSettingsPanel::runSideMenu(PanelSide) {}
ClipSettingsPanel::ResizableWidget const* ClipSettingsPanel::resizableBodyOf(QString const&) const { return nullptr; }
