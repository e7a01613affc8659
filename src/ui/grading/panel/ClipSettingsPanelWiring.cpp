/*
 * Wires the clip settings panel's tool widgets to the colour correction, the viewer, the scene
 * widget and the clip sources. connectTo() does this in one pass: a new clip arrives from the
 * viewer through sigDisplayChangedCC, widget edits go to the ColorCorrection, and look changes
 * come back through onLookChanged(). checkEnablePixelMasking2() joins the viewer's conditions with
 * the framing ones and reports to both sides. connectAudio() handles the sound widgets, and
 * endPendingSteps() closes half-finished edits when the shown clip leaves. The order of the
 * connects matters, because slots on one signal run in the order in which they were connected.
 */
#include "ui/grading/panel/ClipSettingsPanel.h"

#include "core/Application.h"
#include "core/BoostConnectionList.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "playback/AudioPlayer.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/audio/AudioAutoMatchControlWidget.h"
#include "ui/audio/AudioChannelControlWidget.h"
#include "ui/audio/AudioControlWidget.h"
#include "ui/audio/AudioMatchHandler.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/MetadataPanel.h"
#include "ui/effects/EffectsManagerWidget.h"
#include "ui/effects/EffectsPanelManager.h"
#include "ui/grading/colour/ColorCorrectionWidget.h"
#include "ui/grading/colour/HdrWidget.h"
#include "ui/grading/colour/ImageNoiseReductionWidget.h"
#include "ui/grading/colour/ImageOutputTransformWidget.h"
#include "ui/grading/curves/CurveToolWidget.h"
#include "ui/grading/imagegrading/ImageGradingWidget.h"
#include "ui/grading/lgg/LiftGammaGainSliders.h"
#include "ui/grading/lgg/LiftGammaGainWheels.h"
#include "ui/grading/pixelmask/PixelMaskingWidget.h"
#include "ui/grading/testing/ImageTestingWidget.h"
#include "ui/project/ZarnTovaProjectFactory.h"
#include "ui/stills/StillFilmstripView.h"
#include "ui/timeline/timeline_win.h"
#include "ui/tools/framing/ClipFramingPresetWidget.h"
#include "ui/tools/framing/ClipFramingWidget.h"
#include "ui/tools/framing/FramingAppliers.h"
#include "ui/tools/framing/FramingSynchronizer.h"
#include "ui/tools/framing/StillFilmstripSource.h"
#include "ui/tools/look/LookApplier.h"
#include "ui/tools/look/LookManagerWidget.h"
#include "ui/tools/look/LookMemoriesWidget.h"
#include "ui/tools/look/LookPresetWidget.h"
#include "ui/tools/markers/MarkerControlWidget.h"
#include "ui/tools/markers/MarkerWidget.h"
#include "ui/tools/stereo3d/Stereo3dWidget.h"
#include "ui/viewer/VideoWindow.h"
#include "ui/grading/curves/CurveWidget.h"
#include "ui/lut/CdlSliders.h"
#include "ui/lut/CdlWheels.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaFrameSource.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QPointer>
#include <QUndoView>

// Has to run once per panel: the connects do not ask for Qt::UniqueConnection and the helpers are
// created with new on each call, so a second call would run slots twice per signal and add a
// second set of appliers. The colour correction must be valid, as it is dereferenced without a
// test. The preferences, main window, browser, timeline, stills, project factory and audio player
// are tested before they are dereferenced.
void ClipSettingsPanel::connectTo(ColorCorrection* colorCorrection, QObject* mainWindow, QObject* videoWindow,
                                  QObject* sceneWidget, LookSettingsSource* lookSource, BrowserViewAggregate* browser,
                                  timeline_win* timeline, ZarnTovaPreferences* preferences, AudioPlayer* audioPlayer,
                                  QObject* audioMatchHandler, StillFilmstripView* stills,
                                  ZarnTovaProjectFactory* projectFactory, LookMemoryBank* memoryBank)
{
    lookPresetWidget->setSource(lookSource);
    // SIGNAL() and SLOT() are matched as text at run time, so after a slot is renamed or a
    // parameter type changes the code still builds and only logs a warning when this line runs.
    // Applying and previewing a preset go to different slots, loadLook() and loadLookInternal().
    connect(lookPresetWidget, SIGNAL(applyLookToViewer(const ClipLookPresetPtr&)), colorCorrection,
            SLOT(loadLook(const ClipLookPresetPtr&)));
    connect(lookPresetWidget, SIGNAL(previewLookInViewer(const ClipLookPresetPtr&)), colorCorrection,
            SLOT(loadLookInternal(const ClipLookPresetPtr&)));
    connect(lookPresetWidget, SIGNAL(requestPushLook()), colorCorrection, SLOT(pushLook()));
    connect(lookPresetWidget, SIGNAL(requestPopLook()), colorCorrection, SLOT(popLook()));

    connect(this, SIGNAL(resetLookToMeta()), colorCorrection, SLOT(resetAllToMeta()));
    connect(this, SIGNAL(resetLookToDefault()), colorCorrection, SLOT(resetAllToDefault()));

    colorCorrection->connectTo(this, noiseReductionWidget, this, this, curveToolWidget, stereo3dWidget, this);
    // With sender and receiver in one thread this is a direct call, so endPendingSteps() has
    // finished before the emit inside ColorCorrection returns, and whatever follows there finds
    // the edits closed.
    connect(colorCorrection, &ColorCorrection::shownClipLeaving, this, &ClipSettingsPanel::endPendingSteps);

    hdrWidget->connectTo(colorCorrection, videoWindow);
    colorCorrectionWidget->connectTo(colorCorrection);
    pixelMaskingWidget->connectTo(videoWindow, sceneWidget);

    // One request fans out to three widgets. Only requests made after this point reach them, since
    // no current setting is pushed here.
    if (preferences) {
        connect(preferences, SIGNAL(showAdvancedControlsRequested(bool)),
                colorCorrectionWidget, SLOT(toggleShowAdvancedControls(bool)));
        connect(preferences, SIGNAL(showAdvancedControlsRequested(bool)),
                outputTransformWidget, SLOT(showAdvancedControls(bool)));
        connect(preferences, SIGNAL(showAdvancedControlsRequested(bool)),
                noiseReductionWidget, SLOT(toggleShowAdvancedControls(bool)));
    }

    // This signal is connected to one widget after another from here down to the end of the
    // method, and that sequence is also the order in which the widgets take a new clip.
    connect(videoWindow, SIGNAL(sigDisplayChangedCC(const Clipptr_t&)), noiseReductionWidget,
            SLOT(onClipChanged(const Clipptr_t&)));

    // The two lift, gamma and gain widgets learn about each other in both directions: the sliders
    // take the wheels here, and the wheels then take the slider widget's bias sliders through a
    // second connectTo() overload.
    lggSliders->connectTo(colorCorrection, lggWheels);
    lggWheels->connectTo(colorCorrection);
    lggWheels->connectTo(lggSliders->getBiasSliders());

    imageGradingWidget->connectTo(colorCorrection, mainWindow, videoWindow);
    if (outputTransformWidget)
        outputTransformWidget->connectTo(colorCorrection);
    noiseReductionWidget->connectTo(colorCorrection);

    // The look manager follows the shown clip and answers with the clip whose look it changed, so
    // that the correction reads that clip again.
    connect(videoWindow, SIGNAL(sigDisplayChangedCC(const Clipptr_t&)), lookManagerWidget,
            SLOT(setClip(const Clipptr_t&)));
    connect(lookManagerWidget, SIGNAL(updateLookSettings(const Clipptr_t&)), colorCorrection,
            SLOT(updateColorCorrection(const Clipptr_t&)));

    // The viewer arrives as a plain QObject, so its frame source interface is found with a
    // run-time cast. The result is null if the object does not implement it, and both marker
    // widgets below are given the pointer as it is.
    auto* const frameSource = dynamic_cast<TovaFrameNumberSource*>(videoWindow);
    markerWidget->connectTo(frameSource, projectFactory ? projectFactory->getThumbnailRenderQueue() : nullptr);
    // The viewer names these types through its own aliases, so they are joined by member pointer.
    auto* const viewer = qobject_cast<VideoWindow*>(videoWindow);
    // Null when the object is not a VideoWindow. The member-pointer connects are then left out,
    // while the string-based ones still look up their signals by name on the object that was
    // passed in.
    if (viewer) {
        connect(viewer, &VideoWindow::sigDisplayChangedCCList, markerWidget, &MarkerWidget::setClipList);
        connect(markerWidget, &MarkerWidget::addStillsRequested, viewer, &VideoWindow::addStills);
        connect(markerWidget, &MarkerWidget::exportSnapshotRequested, viewer,
                qOverload<Clipptr_t const&, long>(&VideoWindow::saveSnapshot));
    }
    connect(videoWindow, SIGNAL(sigDisplayChangedCCViewer(const Clipptr_t&)), markerWidget,
            SLOT(setClipViewer(const Clipptr_t&)));
    connect(videoWindow, SIGNAL(sigSliderFrameNumChanged(const int&)), markerWidget,
            SLOT(updateTlFrameNum(const int&)));
    connect(videoWindow, SIGNAL(addMarkerRequested(int)), markerWidget, SLOT(addMarkerInPlayer(int)));

    markerControlWidget->connectTo(frameSource);
    connect(videoWindow, SIGNAL(sigDisplayChangedCC(const Clipptr_t&)), markerControlWidget,
            SLOT(onClipChanged(const Clipptr_t&)));

    // Both effect managers report into the same slots of the correction, so an effect change is
    // handled alike whichever of the two it came from.
    connect(effectsManagerWidget, SIGNAL(effectsChanged()), colorCorrection, SLOT(onEffectsChanged()));
    connect(effectsManagerWidget, SIGNAL(batchUpdateRequested()), colorCorrection, SLOT(performBatchUpdate()));
    connect(effectsPanelManager, SIGNAL(effectsChanged()), colorCorrection, SLOT(onEffectsChanged()));
    // Signal joined to signal: the correction emits its own started and finished signals for an
    // effect edit, so its listeners see the same bracket around effect edits as around colour
    // edits.
    connect(effectsPanelManager, SIGNAL(editingStarted()), colorCorrection, SIGNAL(colorCorrectionStarted()));
    connect(effectsPanelManager, SIGNAL(editingFinished()), colorCorrection, SIGNAL(colorCorrectionFinished()));
    connect(effectsPanelManager, SIGNAL(scheduleDecodeRequested()), colorCorrection, SLOT(changed()));
    connect(effectsPanelManager, SIGNAL(batchUpdateRequested()), colorCorrection, SLOT(performBatchUpdate()));
    // Relayed as the manager's own signals, so widgets behind the manager can listen to it without
    // knowing the viewer.
    connect(videoWindow, SIGNAL(decodeModeChanged(int)), effectsPanelManager, SIGNAL(decodeModeChanged(int)));
    connect(videoWindow, SIGNAL(updateLevels(bool, boost::shared_ptr<void>)), effectsPanelManager,
            SIGNAL(updateLevels(bool, boost::shared_ptr<void>)));

    if (mainWindow) {
        connect(mainWindow, SIGNAL(plxActionEventOccurred(PLXActionEvent*)), curveToolWidget,
                SLOT(plxActionEventOccurred(PLXActionEvent*)));
        connect(mainWindow, SIGNAL(plxActionEventOccurred(PLXActionEvent*)), lggWheels,
                SLOT(plxActionEventOccurred(PLXActionEvent*)));
    }

    // White balance picking is a round trip: the widget asks the scene widget to start, the viewer
    // reports the values under the pointer, and these come back to the widget that asked.
    connect(colorCorrectionWidget, SIGNAL(pickingStarted()), sceneWidget, SLOT(startWhiteBalancePicking()));
    connect(videoWindow, SIGNAL(whiteBalanceHoveredOver(float, float)), colorCorrectionWidget,
            SLOT(setWhiteBalance(float, float)));
    connect(videoWindow, SIGNAL(sigDisplayChangedCC(const Clipptr_t&)), colorCorrectionWidget,
            SLOT(onClipChanged(const Clipptr_t&)));
    connect(videoWindow, SIGNAL(sigDisplayChangedCC(const Clipptr_t&)), stereo3dWidget,
            SLOT(setClip(const Clipptr_t&)));
    // Colour matching uses the same kind of round trip with more steps: the stereo widget starts
    // or cancels picking in the scene widget, hears from it when the left eye is picked, and
    // learns from the viewer when matching is finished. The picked values bypass the widget and go
    // from the viewer straight to the correction.
    connect(stereo3dWidget, SIGNAL(colorMatchPickingStarted()), sceneWidget, SLOT(startColorMatchPicking()));
    connect(videoWindow, SIGNAL(colorMatchHoveredOver()), stereo3dWidget, SLOT(onColorMatchFinished()));
    connect(sceneWidget, SIGNAL(colorMatchLeftEyePicked()), stereo3dWidget, SLOT(onColorMatchLeftEyePicked()));
    connect(stereo3dWidget, SIGNAL(cancelColorMatchPicking()), sceneWidget, SLOT(cancelColorMatchPicking()));
    connect(stereo3dWidget, SIGNAL(clearColorMatch()), colorCorrection, SLOT(clearColorMatch()));
    if (viewer)
        connect(viewer, qOverload<size_t, QPointF, QPointF>(&VideoWindow::handleColorMatch), colorCorrection,
                &ColorCorrection::handleColorMatch);
    connect(this, SIGNAL(resetStereo3dToMeta()), stereo3dWidget, SLOT(resetStereo3dToMeta()));
    connect(this, SIGNAL(resetStereo3dToDefault()), stereo3dWidget, SLOT(resetStereo3dToDefault()));

    // Connected before the first look is pushed below, so a change emitted from then on is not
    // missed.
    connect(colorCorrection, SIGNAL(currentLookChanged(const ClipLookSettingsPtr&)), this,
            SLOT(onLookChanged(const ClipLookSettingsPtr&)));
    // currentLookChanged only reports later changes, so the look that is current now is handed
    // over by hand. This is the one call with the flag set to true; onLookChanged() passes false.
    lookChanged(colorCorrection->getLookSettings(), true);

    // The history view shows the application's undo group, so it follows whichever stack is active
    // there. Without an application object the view keeps the group it has.
    if (Application* application = Application::get())
        commandHistoryView->setGroup(application->getUndoGroup());

    // The synchronizer is a child of the panel and is deleted with it. It has to exist before the
    // three framing appliers below, which each receive it.
    framingSynchronizer = new FramingSynchronizer(this);
    framingSynchronizer->connectTo(sceneWidget, videoWindow, framingWidget, framingPresetWidget, stereo3dWidget,
                                   colorCorrection, imageTestingWidget);
    connect(this, SIGNAL(resetFramingToMeta()), framingSynchronizer, SLOT(resetFramingToMeta()));
    connect(this, SIGNAL(resetFramingToDefault()), framingSynchronizer, SLOT(resetFramingToDefault()));
    // A cross cast from the view to its source interface; it gives null when there is no stills
    // view. The stills framing and look appliers both use the result.
    auto* const stillsSource = dynamic_cast<StillFilmstripSource*>(stills);
    (new BinFramingApplier(this))->connectTo(framingPresetWidget, browser, framingSynchronizer);
    (new TimelineFramingApplier(this))->connectTo(framingPresetWidget, timeline, framingSynchronizer);
    (new StillsFramingApplier(this))->connectTo(framingPresetWidget, stillsSource, framingSynchronizer);

    {
        // One look applier per place where clips can be selected: bins, timeline and stills. Each
        // serves the preset widget through connectTo() and also takes presets dropped on its own
        // view, and each is a child of the panel, so the panel frees it.
        auto* const applier = new BinLookApplier(this);
        applier->connectTo(lookPresetWidget, browser, colorCorrection);
        // The lambda holds a bare pointer to the applier, so the connection must not outlive it
        // and is therefore kept in the applier's own connection list. Both the browser and its bin
        // widget are tested, as either may be absent.
        if (browser && browser->getBinBrowserWidget())
            applier->connections()->add(browser->getBinBrowserWidget()->lookPresetDropped.connect(
                [applier](boost::shared_ptr<ClipLookPreset> const& preset) {
                    return applier->applyLookToSelected(preset);
                }));
    }
    {
        auto* const applier = new TimelineLookApplier(this);
        applier->connectTo(lookPresetWidget, timeline, colorCorrection);
        if (timeline)
            applier->connections()->add(timeline->lookDroppedOnTimeline.connect(
                [applier](boost::shared_ptr<ClipLookPreset> const& preset) {
                    return applier->applyLookToSelected(preset);
                }));
    }
    {
        auto* const applier = new StillsLookApplier(this);
        applier->connectTo(lookPresetWidget, stillsSource, colorCorrection);
        // Tests the view and not the source, because the drop signal belongs to the view.
        if (stills)
            applier->connections()->add(stills->lookDropped.connect(
                [applier](ClipLookPresetPtr preset) { return applier->applyLookToSelected(preset); }));
    }

    // Names differ by two letters here: the viewer's signal ending in 1 carries six conditions to
    // the slot checkEnablePixelMasking2(), which emits the signal checkedEnablePixelMasking2 with
    // ten.
    connect(videoWindow, SIGNAL(checkedEnablePixelMasking1(bool, bool, bool, bool, bool, bool)), this,
            SLOT(checkEnablePixelMasking2(bool, bool, bool, bool, bool, bool)));
    // The ten conditions go back out as the viewer's own signal of the same name, so listeners of
    // the viewer get the completed set.
    connect(this, SIGNAL(checkedEnablePixelMasking2(bool, bool, bool, bool, bool, bool, bool, bool, bool, bool)),
            videoWindow, SIGNAL(checkedEnablePixelMasking2(bool, bool, bool, bool, bool, bool, bool, bool, bool, bool)));
    connect(this, SIGNAL(setVideoWindowResolutionEnabled(bool)), videoWindow, SLOT(setResolutionBoxEnabled(bool)));
    connect(videoWindow, SIGNAL(sigDisplayChangedCC(const Clipptr_t&)), pixelMaskingWidget,
            SLOT(setClipViewer(const Clipptr_t&)));

    connect(videoWindow, SIGNAL(sigDisplayChangedCC(const Clipptr_t&)), metadataPanel, SLOT(setClip(const Clipptr_t&)));

    // The cast gives null for an object that is not an AudioMatchHandler, and connectAudio() then
    // leaves out the matching requests.
    connectAudio(videoWindow, audioPlayer, qobject_cast<AudioMatchHandler*>(audioMatchHandler));

    lookMemoriesWidget->setMemoryBank(memoryBank);
    lookMemoriesWidget->setThumbnailRenderQueue(projectFactory ? projectFactory->getThumbnailRenderQueue() : nullptr);
    if (viewer)
        connect(viewer, &VideoWindow::sigDisplayChangedAudioSyncTool, lookMemoriesWidget, &LookMemoriesWidget::setClip);

    // Last, so the availability rules run after every widget above has taken the clip.
    connect(videoWindow, SIGNAL(sigDisplayChangedCC(const Clipptr_t&)), this, SLOT(checkClipType(Clipptr_t)));
}

// Taken by value although the connect spells a const reference; Qt normalises both spellings to
// the same signature, so the string lookup still finds this slot.
void ClipSettingsPanel::onLookChanged(ClipLookSettingsPtr look)
{
    lookChanged(look, false);
}

// Shared by the first push in connectTo(), with the flag true, and by each later change, with the
// flag false. The flag reaches the two effect managers only; the HDR widget is refreshed the same
// way in both cases.
void ClipSettingsPanel::lookChanged(ClipLookSettingsPtr look, bool flag)
{
    effectsManagerWidget->setLook(look, flag);
    effectsPanelManager->bindEffectWidgets(look, flag);
    hdrWidget->updateWidgets(look);
}

// Decides whether the framing controls stay usable. The viewer supplies six conditions, the
// framing widget the other four, and pixel masking needs all ten.
void ClipSettingsPanel::checkEnablePixelMasking2(bool pmEnable, bool k7qclipLoaded, bool isColor, bool hasPin,
                                                 bool validResolution, bool thrummIsOff)
{
    // Read from the framing widget on each call, so the answer reflects the framing at the moment
    // the viewer asks. Nothing is cached between calls.
    bool const validCrop = framingWidget->isNoCropSetting();
    bool const validFit = framingWidget->isFitWidthSetting();
    bool const validFlip = framingWidget->isNoFlip();
    bool const validRotation = framingWidget->isNoRotation();
    // Sends the single conditions and not just the verdict, so a receiver can tell which of them
    // fails.
    emit checkedEnablePixelMasking2(pmEnable, k7qclipLoaded, isColor, hasPin, validResolution, thrummIsOff,
                                    validCrop, validFit, validFlip, validRotation);
    // With all ten true the inner expression is true and enable is false, so the resolution box
    // and the crop, fit, flip and rotation controls are locked and cannot break the framing
    // conditions. If only hasPin is false, the expression is false, enable is true and all of them
    // are unlocked.
    bool const enable = !(pmEnable && k7qclipLoaded && isColor && hasPin && validResolution && thrummIsOff &&
                          validCrop && validFit && validFlip && validRotation);
    emit setVideoWindowResolutionEnabled(enable);
    framingWidget->setCropEnabled(enable);
    framingWidget->setFitEnabled(enable);
    framingWidget->setFlipEnabled(enable);
    framingWidget->setRotationEnabled(enable);
}

// Called from connectTo(). The player and the handler are both optional: without the player,
// channel and mute changes get no receiver here, and without the handler the attach and match
// requests get none.
void ClipSettingsPanel::connectAudio(QObject* videoWindow, AudioPlayer* audioPlayer, AudioMatchHandler* handler)
{
    connect(videoWindow, SIGNAL(sigDisplayChangedCC(const Clipptr_t&)), audioChannelControlWidget,
            SLOT(onClipChanged(const Clipptr_t&)));
    connect(videoWindow, SIGNAL(sigDisplayChangedAudioTracks(const QList<int>&, bool)), audioChannelControlWidget,
            SLOT(onClipChangedAudioTracks(const QList<int>&, bool)));
    // The player belongs to the viewer's scene widget; a guard keeps a late signal off a deleted one.
    if (audioPlayer) {
        // Each lambda keeps its own copy of the guard, which turns null when the player is
        // destroyed. These connects do not go through QObject::connect, so Qt does not cut them
        // when the player goes.
        QPointer<AudioPlayer> const player(audioPlayer);
        audioChannelControlWidget->channelsChanged.connect([player](int64_t left, int64_t right) {
            if (player)
                player->audioChannelsChanged(left, right);
        });
        audioControlWidget->muteToggled.connect([player](bool muted) {
            if (player)
                player->setMuted(muted);
        });
    }
    connect(videoWindow, SIGNAL(sigDisplayChangedCC(const Clipptr_t&)), audioControlWidget,
            SLOT(onClipChanged(const Clipptr_t&)));
    // Changes to a clip's external audio go to the viewer and not to the player, as the clip
    // itself has changed.
    connect(audioControlWidget, SIGNAL(externalAudioChanged(Clipptr_t, bool)), videoWindow,
            SLOT(onUpdateClipOnTimeline(Clipptr_t, bool)));
    if (handler) {
        connect(audioControlWidget, &AudioControlWidget::attachAudioRequested, handler,
                &AudioMatchHandler::attachAudioOnSelectedClip);
        connect(audioControlWidget, &AudioControlWidget::updateAttachedAudioTCRateOverride, handler,
                &AudioMatchHandler::updateAttachedAudioTCRateOverrideOnSelectedClip);
        // The explicit overload is needed because the handler has more than one method of this
        // name, and a bare member pointer would be ambiguous. The same holds for the
        // selected-clips variant below.
        connect(audioAutoMatchControlWidget, &AudioAutoMatchControlWidget::autoMatchCurrentBinRequested, handler,
                qOverload<QString const&>(&AudioMatchHandler::autoMatchCurrentBin));
        connect(audioAutoMatchControlWidget, &AudioAutoMatchControlWidget::autoMatchSelectedInCurrentBinRequested,
                handler, qOverload<QString const&>(&AudioMatchHandler::autoMatchSelectedInCurrentBin));
        connect(audioAutoMatchControlWidget, &AudioAutoMatchControlWidget::autoMatchClipInPlayerRequested, handler,
                &AudioMatchHandler::autoMatchClipInPlayer);
        connect(audioAutoMatchControlWidget, &AudioAutoMatchControlWidget::preferredAutoMatchFolderChanged, handler,
                &AudioMatchHandler::onPreferredAutoMatchFolderChanged);
        connect(audioAutoMatchControlWidget, &AudioAutoMatchControlWidget::preferredAutoMatchScanDepthChanged, handler,
                &AudioMatchHandler::onPreferredAutoMatchScanDepthChanged);
        // The only connection in this block that runs the other way: the handler tells the widget
        // that a preferred folder is gone.
        connect(handler, &AudioMatchHandler::preferredAudioMatchDirectoryRemoved, audioAutoMatchControlWidget,
                &AudioAutoMatchControlWidget::onPreferredAudioMatchDirectoryRemoved);
    }
    // Comes after the channelsChanged connect above, so that channel masks sent through that
    // signal already have the player as receiver.
    audioChannelControlWidget->sendChannelMasksToAudioPlayer();
}

// Runs when the correction announces that the shown clip is leaving, so that an unfinished wheel
// turn, field change or curve drag is closed before another clip is shown.
void ClipSettingsPanel::endPendingSteps()
{
    // Wherever a panel stands, its controls are its own children. Wheel steps first, then the fields, then
    // the surface bursts, whose end closes the edit.
    QList<CdlRgbWidget*> sections;
    // The widgets are collected first and ended afterwards, so that the order of the kinds holds
    // across all panels and not merely within each one.
    QList<TovaDoubleSpinBox*> reals;
    QList<TovaSpinBox*> ints;
    QList<CdlWheels*> cdlWheels;
    // Inside this method the name means this list and hides the panel's member widget of the same
    // name.
    QList<LiftGammaGainWheels*> lggWheels;
    QList<CurveWidget*> curves;
    for (PanelInfoPtr const& info : panelInfos) {
        AccordionSidePanel* const panel = info->panel;
        // An entry may have no panel, and it then has no controls to end.
        if (!panel)
            continue;
        // The search is recursive, so controls nested in inner containers are found too. Being an
        // else-if chain, it puts a child into at most one list, under the first type that matches.
        for (QObject* const child : panel->findChildren<QObject*>()) {
            if (auto* const section = qobject_cast<CdlRgbWidget*>(child))
                sections << section;
            else if (auto* const field = qobject_cast<TovaDoubleSpinBox*>(child))
                reals << field;
            else if (auto* const box = qobject_cast<TovaSpinBox*>(child))
                ints << box;
            else if (auto* const cdl = qobject_cast<CdlWheels*>(child))
                cdlWheels << cdl;
            else if (auto* const lgg = qobject_cast<LiftGammaGainWheels*>(child))
                lggWheels << lgg;
            else if (auto* const curve = qobject_cast<CurveWidget*>(child))
                curves << curve;
        }
    }
    for (CdlRgbWidget* const section : sections)
        section->endPendingStep();
    for (TovaDoubleSpinBox* const field : reals)
        field->endPendingDelta();
    for (TovaSpinBox* const box : ints)
        box->endPendingDelta();
    // Curves come after the number fields and before the wheels.
    for (CurveWidget* const curve : curves)
        curve->endPendingChange();
    // Ending a burst closes the edit, so these two loops must stay last; a step ended after them
    // would fall outside the edit it belongs to.
    for (CdlWheels* const wheels : cdlWheels)
        wheels->endBurst();
    for (LiftGammaGainWheels* const wheels : lggWheels)
        wheels->endBurst();
}
