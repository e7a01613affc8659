// Monitor out to the SDI card, full screen, the stereo eye controls, picking, the pixel-masking check,
// drops onto the viewer, keys, control-surface actions, saving the sidecar and the diagnostic shortcuts.

#include "ui/viewer/VideoWindow.h"

#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipMimeData.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/scan/FileFetcher.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/LookMimeData.h"
#include "core/PLXActionEvent.h"
#include "frames/TimelineContext.h"
#include "frames/sdi/SDIContext.h"
#include "frames/sdi/SDIOutputDevice.h"
#include "frames/sdi/SDIOutputSystem.h"
#include "look/K7QClipLookSettings.h"
#include "surfaces/PLXActionEventHandler.h"
#include "timeline/TimeLine_Core.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Connects the viewer to what lies outside the picture: the SDI card, the full-screen layout,
// stereo clips, drops, keys and control surfaces. Monitor out is tracked by mSdiMode, which is 1
// when a board is set, and mVideoOutOn, and its switching turns the frame cache off and on again
// around the change. Full screen lifts the top bar and controls into windows of their own and
// hides them on a timer during playback. Key events from the scene go through handleKey first or
// straight to the container widget, and drops end in clip or look signals.
constexpr int OverlayHideMs = 2000;
// These two frame types go to the scene widget to pick the eye; the left one also serves clips
// that are not stereo.
constexpr SCENE::FrameType LeftEye = 3;
constexpr SCENE::FrameType RightEye = 4;

// Returns null when there is no timeline context, so callers test a single pointer. The shared
// pointer keeps the SDI context alive while they use it.
boost::shared_ptr<ZarnSDI::Context> sdiContext()
{
    boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();
    return context ? context->sdiContext : boost::shared_ptr<ZarnSDI::Context>();
}

// Decides whether a drag may hover over the viewer. The drop itself filters with containerClip
// instead.
bool droppableClip(TOVA::LazyClip& clip)
{
    return clip.isK7qClip() || clip.is3dClip() || clip.isStillClip() || clip.isStillSequenceClip() ||
           clip.isWavClip() || clip.isMp3Clip();
}

bool containerClip(TOVA::LazyClip& clip)
{
    return clip.isBinClip() || clip.isSequenceClip() || clip.isFolderClip() || clip.isProjectClip();
}

// Serves enter and move alike, because QDragEnterEvent derives from QDragMoveEvent. For clips, one
// droppable entry is enough: a bin dragged together with a K7Q clip is accepted, and dropEvent
// then leaves the bin out. Data that is not a clip list is accepted here and sorted out at the
// drop.
void acceptLikeMove(QDragMoveEvent* event)
{
    auto const* clips = qobject_cast<ClipMimeData const*>(event->mimeData());
    if (clips && clips->hasClips()) {
        for (boost::shared_ptr<TOVA::LazyClip> const& clip : clips->getClips()) {
            if (clip && droppableClip(*clip)) {
                event->acceptProposedAction();
                return;
            }
        }
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

} // namespace

void VideoWindow::onSdiOutputSettingsChanged()
{
    Logger::Instance().log(8, "SDI Settings Changed");
    mSceneWidget->disableCache();
    boost::shared_ptr<ZarnSDI::Context> const context = sdiContext();
    boost::shared_ptr<ZarnSDI::SDIOutputDevice> const board =
        context ? context->getSDIOutputBoard() : nullptr;
    // Output is stopped while mSdiMode and the output system still describe the old device, since
    // onVideoOutEnable acts on both. Setting the new device first would send the stop to the wrong
    // one.
    if (board != mSdiOutputSystem->getOutputDevice() && mVideoOutOn) {
        if (board)
            board->disableVideoOut();
        onVideoOutEnable(false);
    }
    if (board) {
        Logger::Instance().log(8, "Changed to ZarnSDI mode");
        mSdiMode = 1;
    } else {
        Logger::Instance().log(8, "SDI Output Disabled");
        mSdiMode = 0;
    }
    mSdiOutputSystem->setOutputDevice(board);
    mSceneWidget->enableCache();
    mSceneWidget->redrawCurrentFrame();
}

void VideoWindow::onVideoOutClicked(bool checked)
{
    boost::shared_ptr<ZarnSDI::Context> const context = sdiContext();
    if (!context || !context->isSdiOutputAvaliable()) {
        // The click has already toggled the button, so a refusal has to undo it. setChecked does
        // not emit clicked, so this handler is not entered again.
        mMonitorOutButton->setChecked(false);
        return;
    }
    if (!context->getSDIOutputBoard()) {
        TovaMessageBox box("No SDI Output Devices Configured. Please check the SDI Preferences page.",
                           "Monitor Out Failed", this);
        box.exec();
        mMonitorOutButton->setChecked(false);
        return;
    }
    onVideoOutEnable(checked);
}

void VideoWindow::onVideoOutEnable(bool on)
{
    mSceneWidget->disableCache();
    pause();
    if (on) {
        if (mSdiMode == 1) {
            mSdiOutputSystem->setEnabled(true);
            // The zoom box stays locked for as long as the SDI output runs and is released when it
            // is switched off.
            mZoomBox->setEnabled(false);
        }
        mVideoOutOn = true;
    } else {
        if (mSdiMode == 1) {
            mZoomBox->setEnabled(true);
            mSdiOutputSystem->setEnabled(false);
        }
        // Switching off can also come from a settings change or the shortcut, so the button is
        // brought into line here. Switching on leaves the button alone, as a click has already
        // checked it.
        mMonitorOutButton->setChecked(false);
        mMonitorOutButton->setDown(false);
        mVideoOutOn = false;
    }
    mSceneWidget->enableCache();
}

void VideoWindow::onVideoOutShortcutKey()
{
    // The shortcut does nothing without a board or with the button disabled.
    if (mSdiMode == 0 || !mMonitorOutButton->isEnabled())
        return;
    if (mVideoOutOn) {
        onVideoOutEnable(false);
        mMonitorOutButton->setDown(false);
        mMonitorOutButton->setChecked(false);
        return;
    }
    mSceneWidget->disableCache();
    pause();
    if (mSdiMode == 1) {
        mSdiOutputSystem->setEnabled(true);
        mZoomBox->setEnabled(false);
    }
    mVideoOutOn = true;
    mSceneWidget->enableCache();
    // No click has changed the button on this path, so it is pressed and checked by hand.
    mMonitorOutButton->setDown(true);
    mMonitorOutButton->setChecked(true);
}

void VideoWindow::setFullscreenMode(bool fullscreen)
{
    // Running the same mode twice would detach or insert the strips again, so a repeated call ends
    // here.
    if (fullscreen == mFullscreen)
        return;
    mFullscreen = fullscreen;
    if (fullscreen) {
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        int const left = screen ? screen->availableGeometry().left() : 0;
        for (QWidget* strip : {static_cast<QWidget*>(mTopBar), static_cast<QWidget*>(mControlsPanel)}) {
            // The position is read before the window flags change, because setWindowFlags turns
            // the strip into a window of its own and hides it. Only the height is kept; the left
            // edge comes from the screen.
            QPoint const at = strip->mapToGlobal(QPoint(0, 0));
            strip->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
            // The tool-window attribute only matters on macOS.
            strip->setAttribute(Qt::WA_MacAlwaysShowToolWindow);
            strip->move(left, at.y());
            // Needed because setWindowFlags hides the widget.
            strip->show();
        }
        restorePlayState();
        // The controls start their countdown only during playback; on a still picture they stay
        // visible.
        if (!mStillMode) {
            showFullscreenWidgets();
            mOverlayHideTimer->start(OverlayHideMs);
        }
    } else {
        // A timer left running would hide the controls after full screen has ended.
        if (mOverlayHideTimer->isActive())
            mOverlayHideTimer->stop();
        for (QWidget* strip : {static_cast<QWidget*>(mTopBar), static_cast<QWidget*>(mControlsPanel)}) {
            // Empty flags make the strips ordinary child widgets again, so the layout can take
            // them back, the top bar first and the controls last. Both are hidden by the change
            // and must be shown again.
            strip->setWindowFlags(Qt::WindowFlags());
            strip->setAttribute(Qt::WA_MacAlwaysShowToolWindow, false);
        }
        mMainLayout->insertWidget(0, mTopBar);
        mMainLayout->addWidget(mControlsPanel);
        mTopBar->show();
        mControlsPanel->show();
        // Also takes away the blank cursor if the controls were hidden at that moment.
        showFullscreenWidgets();
        restorePlayState();
        setFocus(Qt::OtherFocusReason);
    }
    mSceneWidget->enableCache();
}

void VideoWindow::hideFullscreenWidgets()
{
    for (QWidget* widget : mFullscreenWidgets)
        widget->hide();
    QCursor const* cursor = QApplication::overrideCursor();
    // Blank is pushed only when it is not on top already, so several hides in a row still need one
    // restore.
    if (!cursor || cursor->shape() != Qt::BlankCursor) {
        QApplication::setOverrideCursor(Qt::BlankCursor);
        Logger::Instance().log(11, "Hiding Cursor");
    }
}

void VideoWindow::showFullscreenWidgets()
{
    for (QWidget* widget : mFullscreenWidgets)
        widget->show();
    QCursor const* cursor = QApplication::overrideCursor();
    // Only a blank cursor is popped; a wait cursor set elsewhere stays in place.
    if (cursor && cursor->shape() == Qt::BlankCursor) {
        QApplication::restoreOverrideCursor();
        Logger::Instance().log(11, "Restoring Cursor");
    }
}

void VideoWindow::onMouseMoved()
{
    if (mFullscreen && !mStillMode) {
        showFullscreenWidgets();
        // Starting a running timer resets it, so the controls go 2000 ms after the last movement.
        mOverlayHideTimer->start(OverlayHideMs);
    }
}

void VideoWindow::update3DControls(Clipptr_t const& clip)
{
    if (clip == mStereoClip)
        return;
    // Connections to the previous clip go first, or its eye changes would still move the buttons
    // and the picture.
    mStereoConnections->removeAll();
    mStereoClip = clip;
    SCENE::DisplayMode displayMode = 0;
    set3dControlsEnabled(clip && clip->getClipType() == 3, &displayMode);
    // A clip that is not stereo keeps the left eye, and its display mode is 0 because the controls
    // are disabled.
    SCENE::FrameType frameType = LeftEye;
    if (auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip)) {
        if (stereo->isLeftActive()) {
            mLeftEyeButton->setChecked(true);
        } else {
            mRightEyeButton->setChecked(true);
            frameType = RightEye;
        }
        mStereoConnections->add(
            stereo->activeEyeChanged.connect([this](bool left) { onActiveEyeChanged(left); }));
    }
    mSceneWidget->setDisplayModeAndActiveFrameType(displayMode, frameType);
}

// Shows the eye buttons, enables the stereo view modes and writes the display mode to use through
// the pointer, which must not be null. If no action is checked while enabled, the value passed in
// stays, so the caller sets it to 0 first.
void VideoWindow::set3dControlsEnabled(bool enabled, SCENE::DisplayMode* displayMode)
{
    if (mPlayerType != PlayerTypeMain) {
        *displayMode = 0;
        return;
    }
    mLeftEyeButton->setVisible(enabled);
    mRightEyeButton->setVisible(enabled);
    QAction* plain = nullptr;
    for (QAction* action : mViewModeGroup->actions()) {
        // Each action carries a list: the view mode first, then whether it needs a stereo clip.
        // Missing data reads as mode 0, usable for any clip.
        QVariantList const data = action->data().toList();
        int const viewMode = data.value(0).toInt();
        bool const stereoOnly = data.value(1).toBool();
        if (viewMode == 0)
            plain = action;
        if (action->isChecked())
            *displayMode = getViewMode(viewMode);
        if (stereoOnly)
            action->setEnabled(enabled);
    }
    // A stereo view mode may still be checked from the last clip, so the plain one is selected and
    // the mode read in the loop is overridden.
    if (!enabled) {
        if (plain)
            plain->setChecked(true);
        *displayMode = 0;
    }
}

void VideoWindow::toggleLeftEye(bool checked)
{
    Logger::Instance().log(11, "toggleLeftEye(%d)", int(checked));
    // The call for the eye being switched off is ignored; the other eye's handler does the work.
    if (!checked)
        return;
    unsigned long clipFrame = 0;
    if (auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(mSceneWidget->getClip(clipFrame))) {
        sigSetLeftEyeActive(stereo, true);
        mSceneWidget->redrawCurrentFrame();
    }
}

void VideoWindow::toggleRightEye(bool checked)
{
    Logger::Instance().log(11, "toggleRightEye(%d)", int(checked));
    if (!checked)
        return;
    unsigned long clipFrame = 0;
    if (auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(mSceneWidget->getClip(clipFrame))) {
        sigSetLeftEyeActive(stereo, false);
        mSceneWidget->redrawCurrentFrame();
    }
}

// Follows a change reported by the clip itself, so the picture and the buttons also agree when the
// eye was switched elsewhere.
void VideoWindow::onActiveEyeChanged(bool left)
{
    mSceneWidget->setActiveFrameType(left ? LeftEye : RightEye);
    QPushButton* button = left ? mLeftEyeButton : mRightEyeButton;
    if (!button->isChecked())
        button->setChecked(true);
}

void VideoWindow::toggleActiveEyes()
{
    framestore_showLive();
    // The handlers are called directly and do not check a button. The buttons follow once the clip
    // reports the new eye to onActiveEyeChanged.
    if (mLeftEyeButton->isChecked())
        toggleRightEye(true);
    else
        toggleLeftEye(true);
}

void VideoWindow::onFramingChanged(boost::shared_ptr<ClipFramingSettings> settings)
{
    mSceneWidget->onFramingChanged(settings);
}

void VideoWindow::onFramingGuidesChanged(int x, int y, int w, int h, bool moved)
{
    emit framingChanged(x, y, w, h, moved);
}

void VideoWindow::startWhiteBalancePicking()
{
    Logger::Instance().submitEvent(AnalyticsEventCategory::UI, "White Balance Pick", "", 0);
    mSceneWidget->startWhiteBalancePicking();
}

void VideoWindow::cancelPickWBMode()
{
    mSceneWidget->cancelWhiteBalancePicking();
}

void VideoWindow::handleWhiteBalance(QPointF const& position)
{
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return;
    // The sample needs the clip's own frame number, not the timeline's. If no clip lies at this
    // position, nothing is emitted.
    CLIP::frame_t const clipFrame = current.source->getClipFrame(long(current.frame));
    if (!clipFrame.source)
        return;
    TOVA::Clip::WhiteBalance balance;
    clipFrame.source->getWhiteBalance(balance, (unsigned long)clipFrame.clipFrame, float(position.x()),
                                      float(position.y()));
    emit whiteBalanceHoveredOver(balance.temperature, balance.tint);
}

void VideoWindow::handleColorMatch(QPointF const& left, QPointF const& right)
{
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return;
    // This is the signal of the same name, which takes the timeline frame as its first argument,
    // so the function does not call itself.
    emit handleColorMatch(size_t(current.frame), left, right);
    emit colorMatchHoveredOver();
}

void VideoWindow::checkEnablePixelMasking1(bool enabled)
{
    int const decode = mDecodeBox->currentData().toInt();
    if (auto const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(getCurrentClip())) {
        boost::shared_ptr<K7QClipLookSettings> const look = raw->getK7QLookSettings();
        boost::shared_ptr<ClipMetadataStore> const metadata = raw->getMetadata();
        // Missing metadata or an empty item counts as no pin. In the same way, missing look
        // settings count as a clip that is not black and white.
        bool const hasPin =
            metadata && !metadata->getItem(ClipMetadata::CameraPin).value.toString().isEmpty();
        // The decode condition holds only at Full, whose box value is 1; at 1/2, which carries 3,
        // it is false.
        emit checkedEnablePixelMasking1(enabled, true, !(look && look->isBWClip()), hasPin, decode == 1,
                                        true);
        return;
    }
    // For any other clip only the second value is false, so the receiver can tell that the kind of
    // clip is the obstacle.
    emit checkedEnablePixelMasking1(enabled, false, true, true, true, true);
}

void VideoWindow::dragEnterEvent(QDragEnterEvent* event)
{
    acceptLikeMove(event);
}

void VideoWindow::dragMoveEvent(QDragMoveEvent* event)
{
    acceptLikeMove(event);
}

void VideoWindow::dropEvent(QDropEvent* event)
{
    framestore_showLive();
    QMimeData const* data = event->mimeData();
    QList<boost::shared_ptr<TOVA::LazyClip>> lazy;
    // A clip list wins over URLs in the same data. An empty clip list falls through to the look
    // and URL branches.
    if (auto const* clips = qobject_cast<ClipMimeData const*>(data); clips && clips->hasClips()) {
        for (boost::shared_ptr<TOVA::LazyClip> const& clip : clips->getClips())
            if (clip && !containerClip(*clip))
                lazy.append(clip);
    } else if (!data->hasUrls()) {
        if (auto const* look = qobject_cast<LookMimeData const*>(data)) {
            if (boost::shared_ptr<ClipLookPreset> const preset = look->getLook()) {
                emit loadLookRequested(preset);
                event->acceptProposedAction();
            }
        }
        return;
    } else {
        for (QUrl const& url : data->urls()) {
            QString const path = url.toLocalFile();
            // A folder is replaced by the files FileFetcher finds in it; a plain file is taken as
            // it is.
            if (QFileInfo(path).isDir()) {
                for (QString const& file : FileFetcher::fetch(path, 1))
                    lazy.append(boost::make_shared<TOVA::LazyClip>(file, 0));
            } else {
                lazy.append(boost::make_shared<TOVA::LazyClip>(path, 0));
            }
        }
    }
    if (lazy.isEmpty())
        return;
    QList<Clipptr_t> const loaded = LazyClipGuiLoader::loadClips(lazy);
    if (loaded.isEmpty())
        return;
    // The mime data belongs to the drag and lasts only while the drop is handled, so receivers
    // must read it during the signal and not keep the pointer.
    emit clipsDropped(loaded, data);
    event->acceptProposedAction();
}

bool VideoWindow::handleKey(QKeyEvent* event)
{
    int const key = event->key();
    // A rating is the bare digit, of either keyboard: with Alt or Ctrl a digit copies or pastes a look, which
    // the main window's keys do.
    bool const bare = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Key_0 to Key_5 have consecutive codes, so the difference is the rating: Key_3 gives 3.
    if (bare && key >= Qt::Key_0 && key <= Qt::Key_5) {
        emit addMarkerRequested(key - Qt::Key_0);
        return true;
    }
    // Outside full screen, Escape is not consumed and travels on to the other handlers.
    if (key == Qt::Key_Escape && mFullscreen) {
        emit sigExitFullScreenMode();
        return true;
    }
    return false;
}

bool VideoWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A readout the user leaves without Return shows the frame on screen again, not what was typed.
    if (event->type() == QEvent::FocusOut && (watched == mLeftMetaEdit || watched == mRightMetaEdit)) {
        updateTimeDisplay(sceneFrame());
        // Returning false lets the edit field handle the loss of focus itself as well.
        return false;
    }
    if (watched == this && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void VideoWindow::keyPressHandler(QKeyEvent* event)
{
    if (handleKey(event))
        event->accept();
    else
        passSceneKey(event);
}

// The picture's window is no widget, so its keys would stop there: handed to its container they go up the
// panel and the windows around it as a focused widget's keys go, through every key filter on the way.
bool VideoWindow::passSceneKey(QKeyEvent* event)
{
    if (!mSceneContainer) {
        event->ignore();
        return false;
    }
    // For ShortcutOverride, accepting means that a widget claims the key and the shortcut must not
    // fire. It therefore starts unaccepted, while other key events start accepted, as Qt sends
    // them.
    event->setAccepted(event->type() != QEvent::ShortcutOverride);
    bool const handled = QCoreApplication::sendEvent(mSceneContainer, event);
    // Delivery alone is not enough: a widget may receive the event and ignore it, and the key then
    // counts as not handled.
    return handled && event->isAccepted();
}

bool VideoWindow::hostEvent(QEvent* event)
{
    switch (event->type()) {
    // Only the override and release are forwarded here; a key press falls to the default branch,
    // and keyPressHandler is the entry that runs handleKey.
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease:
        return passSceneKey(static_cast<QKeyEvent*>(event));
    case QEvent::DragEnter:
        dragEnterEvent(static_cast<QDragEnterEvent*>(event));
        return true;
    case QEvent::DragMove:
        dragMoveEvent(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::Drop:
        dropEvent(static_cast<QDropEvent*>(event));
        return true;
    default:
        return false;
    }
}

void VideoWindow::plxActionEventOccurred(PLXActionEvent* event)
{
    int const type = int(event->type());
    using H = PLXActionEventHandler;
    // Jogging is handled before the pressed test because it carries an amount rather than a press.
    if (type == H::PLXActionEvent_Player_Jog) {
        unsigned long current = 0;
        TimelinePtr const timeline = mSceneWidget->getTimeline(current);
        // Fractions are cut towards zero, and a result below 0 becomes frame 0, since a negative
        // number cannot be converted to an unsigned frame. From frame 10, 2.7 leads to 12 and
        // -12.5 to 0.
        double const target = std::trunc(double(current) + event->analogValue);
        mSceneWidget->setTimeline(timeline, target < 0 ? 0UL : (unsigned long)target, false);
        return;
    }
    // The release of a button is dropped, so an action runs once per press.
    if (!event->pressed)
        return;
    if (type == H::PLXActionEvent_Player_In) {
        onClipInClicked();
    } else if (type == H::PLXActionEvent_Player_In_Reset) {
        onClipInAltClicked();
    } else if (type == H::PLXActionEvent_Player_Out) {
        onClipOutClicked();
    } else if (type == H::PLXActionEvent_Player_Out_Reset) {
        onClipOutAltClicked();
    } else if (type == H::PLXActionEvent_Player_Play) {
        Qt::KeyboardModifiers const mods = QApplication::keyboardModifiers();
        bool const control = mods & Qt::ControlModifier;
        // Alt counts only together with Ctrl; on its own it gives normal playback.
        playClip(0, false, mPlayButton, control, control && (mods & Qt::AltModifier));
    } else if (type == H::PLXActionEvent_Player_PlayRev) {
        playClip(0, false, mPlayReverseButton, false, false);
    } else if (type == H::PLXActionEvent_Player_SkipForward) {
        goto_next_clip();
    } else if (type == H::PLXActionEvent_Player_SkipBackwards) {
        goto_prev_clip();
    } else if (type == H::PLXActionEvent_Player_Stop) {
        pause();
    } else if (type == H::PLXActionEvent_Player_Snapshot) {
        // 0 is the plain still, the same value as SnapshotStill, so this takes the camera button's
        // path without the sound and without the K7Q export.
        saveSnapshot(0);
    } else if (type == H::PLXActionEvent_Player_Loop) {
        bool const loop = !mLoopButton->isChecked();
        // Changing the button from code does not emit clicked, so the scene widget is told
        // separately.
        mSceneWidget->setLoop(loop);
        mLoopButton->setChecked(loop);
    } else if (type == H::PLXActionEvent_Player_Mark) {
        // The value -1 lies outside the ratings 0 to 5 sent by handleKey, which keeps a plain mark
        // apart from a rating.
        emit addMarkerRequested(-1);
    }
}

void VideoWindow::contextSaveVmk()
{
    Clipptr_t const clip = getCurrentClip();
    // A successful save is silent; only a failure opens a message with the clip's own error text.
    if (clip && !clip->saveToVmk())
        TovaWidgetFactory::showMessageBox(QString("Unable to save VMK: %1").arg(clip->getVmkErrorMessage()),
                                          "Error Saving VMK", this);
}

void VideoWindow::onDumpStats()
{
    Logger::Instance().stats().dumpToLog(8);
}

void VideoWindow::onToggleGraphs()
{
    mSceneWidget->toggleGraphs();
}

void VideoWindow::onToggleGrade()
{
    if (!mQlm2Active)
        return;
    // Selection 1 goes to 0, and any other goes to 1. The result is used as a box index, so these
    // two entries must sit at positions 0 and 1.
    int const selection = mGradeSelection == 1 ? 0 : 1;
    mGradeBox->setCurrentIndex(selection);
    onSetGradeSelection(selection);
}
