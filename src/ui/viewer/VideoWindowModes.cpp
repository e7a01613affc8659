// Working modes, per-workspace memory, decode modes, GPU decode and the grade box.

#include "ui/viewer/VideoWindow.h"

#include "clip/Clip.h"
#include "clip/kinds/K7QClip.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "decode/Context.h"
#include "frames/TimelineContext.h"
#include "prefs/reader/PreferenceReader.h"
#include "timeline/TimeLine_Core.h"
#include "ui/widgets/TovaDropDown.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Switches the viewer between working modes and keeps decode resolution, GPU decode and the grade
// box in step with them. A mode change refills the decode box, shows or hides controls, saves the
// position and readout choices of the workspace being left, and restores those of the one being
// entered. Decode choices pass through setVideoDecodeMode, which updates the box, the settings and
// the scene widget. GPU decode is on only when the environment, the clip and the clip's settings
// all allow it, and those three flags are shared by the button, its tooltip and the switch itself.
QString const PlayerGroup = QStringLiteral("player");
QString const PlayerModeKey = QStringLiteral("player_mode");
QString const PlayerStillsModeKey = QStringLiteral("player_stills_mode");
// Stands in when the saved motion choice is unusable or a box entry carries 0. It must stay one of
// the values listed in getSavedVideoMode.
constexpr int DefaultDecodeMode = 8;

// The pointer is borrowed, not owned, and is null when there is no timeline context or it has no
// decode context. Callers have to test it and should not keep it.
K7Q::Context* decodeContext()
{
    boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();
    return context ? context->decodeContext.get() : nullptr;
}

} // namespace

AppWorkspaces VideoWindow::workspaceOf(ModeSettings mode)
{
    // A mode not yet in the map is entered as WorkspaceMotion, so the lookup below finds a value
    // for every mode.
    if (!mModeWorkspaces.contains(mode))
        mModeWorkspaces.insert(mode, WorkspaceMotion);
    return mModeWorkspaces.value(mode);
}

void VideoWindow::fillReadoutBox(TovaDropDown* box, QList<int> const& kinds, int stored, int fallbackIndex)
{
    static char const* const labels[] = {"CF", "TF", "EC", "AC", "TC", "SEC", "SAC", "EATC"};
    {
        // Signals are held back during the refill, and the index is left at -1. The selection
        // after this block is therefore a real change, and listeners hear of it once, with the box
        // complete.
        QSignalBlocker blocker(box);
        box->clear();
        // The kind doubles as the index into labels, so kinds must lie between 0 and 7 and keep
        // the order of that array.
        for (int kind : kinds)
            box->addItem(labels[kind], kind);
        box->setCurrentIndex(-1);
    }
    int const index = box->findData(stored);
    // A stored kind that this list lacks takes the fallback. TF is missing from the transcode
    // list, so a left box with TF stored falls back to entry 2, which is AC.
    box->setCurrentIndex(index >= 0 ? index : fallbackIndex);
}

void VideoWindow::setModeVideoWindow(int modeValue)
{
    if (mPlayerType == PlayerTypeStandalone)
        return;
    auto const mode = ModeSettings(modeValue);
    // The decode box is refilled for the new mode first, while mCurrentMode still names the old
    // one; the mode is therefore passed along.
    K7Qsetup(mode);
    emit mSceneWidget->turnOffPixelMaskEditing();

    // Has to be read before mCurrentMode is overwritten below, or the old position would be saved
    // under the workspace being entered.
    AppWorkspaces const leaving = workspaceOf(mCurrentMode);
    // A value outside this range leaves the controls alone, but the workspace switch at the end
    // still runs.
    if (mode >= ModeMotion && mode <= ModeTranscode) {
        bool const m0 = mode == ModeMotion, m1 = mode == ModeMotionExport, m3 = mode == ModeStillsColor,
                   m5 = mode == ModeTranscode, m2 = mode == ModeStillsImport;
        bool const motion = m0 || m1;
        mFpsLabel->setVisible(motion);
        mResetToMetaButton->setVisible(m0 || m3 || m5);
        mResetToDefaultButton->setVisible(m0 || m3 || m5);
        // The store buttons are touched only in the main player, the one for which setupFrameStore
        // wires them.
        if (mPlayerType == PlayerTypeMain)
            for (int i = 1; i <= 3; ++i)
                mStoreButtons[i]->setVisible(m0 || m3);
        mDecodeBox->setVisible(true);
        mZoomBox->setVisible(!m2);
        mGradeBox->setVisible(m0 || m3 || m5);
        mChannelBox->setVisible(m0 || m3 || m5);
        if (mPlayerType == PlayerTypeMain)
            mContextMenuButton->setVisible(motion);
        bool const inOut = motion || m2 || m5;
        for (QPushButton* button :
             {static_cast<QPushButton*>(mSetInButton), static_cast<QPushButton*>(mSetOutButton)})
            if (button)
                button->setVisible(inOut);
        for (QPushButton* button : {mGotoHeadButton, mFastReverseButton, mPlayReverseButton,
                                    mFastForwardButton, mGotoEndButton, mLoopButton})
            button->setVisible(motion || m5);
        if (mSlateButton)
            mSlateButton->setVisible(motion);
        mLeftMetaEdit->setVisible(motion || m5);
        mLeftMetaBox->setVisible(motion || m5);
        mRightMetaEdit->setVisible(true);
        mRightMetaBox->setVisible(true);
        mClipNameLabel->setText(QString());
        if (motion)
            mFpsLabel->setText("0.00 fps");

        // Both choices are saved before the boxes are refilled, since refilling replaces the
        // current data. When both modes share a workspace, the lines below read back what was just
        // saved.
        mWorkspaceRightDisplay[leaving] = ClipPositionType(mRightMetaBox->currentData().toInt());
        mWorkspaceLeftDisplay[leaving] = ClipPositionType(mLeftMetaBox->currentData().toInt());

        AppWorkspaces const entering = workspaceOf(mode);
        int const storedRight = mWorkspaceRightDisplay.value(entering, CF);
        int const storedLeft = mWorkspaceLeftDisplay.value(entering, AC);
        if (motion) {
            QList<int> const all = {CF, TF, EC, AC, TC, SEC, SAC, EATC};
            fillReadoutBox(mRightMetaBox, all, storedRight, 0);
            // The fallback is the position of AC in the list: 3 in the full list, and 2 in the
            // transcode list, which lacks TF.
            fillReadoutBox(mLeftMetaBox, all, storedLeft, 3);
        } else if (m5) {
            QList<int> const transcode = {CF, EC, AC, SEC, SAC, EATC};
            fillReadoutBox(mRightMetaBox, transcode, storedRight, 0);
            fillReadoutBox(mLeftMetaBox, transcode, storedLeft, 2);
        } else {
            // The stills modes offer a single right readout, so the stored choice is not used. The
            // left box is hidden and keeps its old entries.
            fillReadoutBox(mRightMetaBox, {CF}, CF, 0);
        }
    }

    // The position is saved before setSource replaces the timeline it belongs to.
    mWorkspaceSequenceFrames[leaving] = getSequenceFrameNumber();
    mCurrentMode = mode;
    AppWorkspaces const entering = workspaceOf(mode);
    // The source comes first, because the frame number only has meaning on the timeline it was
    // saved with. A workspace without a saved position starts at frame 0.
    setSource(mWorkspaceFrames.value(entering));
    scrubToFrame(mWorkspaceSequenceFrames.value(entering));
}

void VideoWindow::clearModeTimelines()
{
    // One placeholder timeline is shared by the three workspaces. What is on screen stays until
    // the next setSource.
    TimelinePtr const empty = placeholderTimeline();
    for (AppWorkspaces workspace : {WorkspaceMotion, WorkspaceStills, WorkspaceTranscode}) {
        mWorkspaceFrames[workspace] = TIMELINE::frame_t(empty, 0);
        mWorkspaceSequenceFrames[workspace] = 0;
    }
}

void VideoWindow::K7Qsetup(int modeValue)
{
    auto const mode = ModeSettings(modeValue);
    int saved;
    {
        // Clearing and refilling would otherwise announce passing selections as if the user had
        // made them.
        QSignalBlocker blocker(mDecodeBox);
        mDecodeBox->clear();
        mDecodeBox->addItem("Full", 1);
        // The number beside each text is the decode mode value, not the divisor: 1/2 carries 3.
        // Settings and lookups use this number, not the entry's position.
        mDecodeBox->addItem("1/2", 3);
        mDecodeBox->addItem("1/4", 4);
        if (mode == ModeStillsColor) {
            saved = getSavedStillsVideoMode();
        } else {
            mDecodeBox->addItem("1/8", 8);
            mDecodeBox->addItem("1/16", 16);
            saved = getSavedVideoMode();
        }
    }
    // The box now holds the entries of this mode, so the saved value can be found. Passing false
    // also writes the value back to the settings.
    setVideoDecodeMode(mode, TOVA::Mode(saved), false);
}

int VideoWindow::getSavedVideoMode()
{
    // A damaged value takes the default, not the first entry of the box.
    mSettings->beginGroup(PlayerGroup);
    int const mode =
        PreferenceReader(*mSettings).readChoice(PlayerModeKey, DefaultDecodeMode, {1, 3, 4, 8, 16});
    mSettings->endGroup();
    return mode;
}

int VideoWindow::getSavedStillsVideoMode()
{
    mSettings->beginGroup(PlayerGroup);
    // Only the three resolutions that the stills box offers are accepted, and anything else
    // becomes 1, which is Full. Accepting 8 or 16 would give setVideoDecodeMode a value it cannot
    // find in the box.
    int const mode = PreferenceReader(*mSettings).readChoice(PlayerStillsModeKey, 1, {1, 3, 4});
    mSettings->endGroup();
    return mode;
}

void VideoWindow::setVideoDecodeMode(ModeSettings mode, TOVA::Mode decodeMode, bool forceSoftware)
{
    int const index = mDecodeBox->findData(int(decodeMode));
    // An unknown mode is logged and dropped before the box, the settings or the scene widget
    // change.
    if (index < 0) {
        Logger::Instance().log(8, "Couldn't find decode mode?!?");
        return;
    }
    QString const text = mDecodeBox->itemText(index);
    Logger::Instance().submitEvent(AnalyticsEventCategory::UI, "Decode Mode", text.toStdString(), 0);
    Logger::Instance().log(8, "Setting decode mode to: %s", text.toUtf8().constData());
    {
        // Keeps this selection from coming back as a user choice.
        QSignalBlocker blocker(mDecodeBox);
        mDecodeBox->setCurrentIndex(index);
    }
    int effective = int(decodeMode) == 0 ? DefaultDecodeMode : int(decodeMode);

    // Checks again whether GPU decode is still possible. Passing the present state can turn it off
    // but not on.
    mGpuDecodeOn = updateGpuDecode(mGpuDecodeOn);
    refreshGpuDecodeButton();

    // With forceSoftware the mode is applied to the scene widget but not saved, so the stored
    // choice survives.
    if (!forceSoftware) {
        mSettings->beginGroup(PlayerGroup);
        if (mode == ModeStillsColor) {
            // The stills box has no 1/8 entry, so 8 is turned into 4 before it is saved and
            // applied.
            if (effective == 8)
                effective = 4;
            mSettings->setValue(PlayerStillsModeKey, effective);
        } else {
            mSettings->setValue(PlayerModeKey, effective);
        }
        mSettings->endGroup();
        mSettings->sync();
    }
    mSceneWidget->setClipMode(TOVA::Mode(effective));
}

void VideoWindow::setDecodeMode(int index)
{
    unsigned decodeMode = mDecodeBox->itemData(index).toUInt();
    // An index without data, such as -1, reads as 0 and becomes 8.
    if (decodeMode == 0)
        decodeMode = DefaultDecodeMode;
    pause();
    setVideoDecodeMode(mCurrentMode, TOVA::Mode(decodeMode), false);
    emit decodeModeChanged(int(decodeMode));
}

void VideoWindow::forceUpdateVideoDecodeMode()
{
    // Announces the current resolution again without changing or saving anything.
    emit decodeModeChanged(mDecodeBox->currentData().toInt());
}

void VideoWindow::setResolutionBoxEnabled(bool enabled)
{
    // The early return protects the remembered index: a second call to disable would otherwise
    // record whatever the disabled box shows by then. Disabled at entry 2, the box returns to
    // entry 2 when it is enabled.
    if (mDecodeBox->isEnabled() == enabled)
        return;
    if (enabled)
        mDecodeBox->setCurrentIndex(mDecodeIndex);
    else
        mDecodeIndex = mDecodeBox->currentIndex();
    mDecodeBox->setEnabled(enabled);
}

void VideoWindow::setDecodeBoxEnabledKeepingIndex(bool enabled)
{
    setResolutionBoxEnabled(enabled);
}

bool VideoWindow::getNewGpuDecodeButtonEnableableState()
{
    K7Q::Context* context = decodeContext();
    // Besides returning a result, this refreshes mGpuDecodeEnvironmentCapable, which the tooltip
    // reads.
    mGpuDecodeEnvironmentCapable = context && context->isCurrentDecodingEnvironmentGpuDecodeCapable();
    return mClipGpuDecodeCapable && mClipSettingsGpuDecodeCapable && mGpuDecodeEnvironmentCapable &&
           context && (context->isOpenCLEnabled() || context->isMetalEnabled());
}

bool VideoWindow::updateGpuDecode(bool want)
{
    bool const gpu = want && getNewGpuDecodeButtonEnableableState();
    // Compares with the state in force, so callers must assign the result to mGpuDecodeOn
    // afterwards. Setting the member first would make every change look like no change.
    if (gpu == mGpuDecodeOn)
        return gpu;

    // Taken before playback is paused and stopped, because afterwards the scene no longer reports
    // what it was doing.
    mSavedSceneState = int(mSceneWidget->getSceneState());
    pause();
    mSceneWidget->stop();
    mPlayStateSaved = true;
    pause();
    // Override cursors form a stack, so this needs exactly one matching restore. An early return
    // added in between would leave the wait cursor up.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // There is no GPU-to-display interop here, so frames stay cached in system memory.
    K7Q::Context* context = decodeContext();
    bool const enabled = context && context->isGpuDecodeEnabled();
    bool const interopPossible = context && context->isGpuOpenGLInteropCapable();
    Logger::Instance().log(8,
                           "GPU Decode mode is %s.  Not changing frame cache because %s  Frames are already "
                           "being cached in System Memory.",
                           enabled ? "enabled" : "disabled",
                           interopPossible ? "GPU OpenGL Interop is not enabled."
                                           : "the video card doesn't support GPU OpenGL Interop.");

    QApplication::restoreOverrideCursor();
    restorePlayState();
    mSceneWidget->redrawCurrentFrame();
    return gpu;
}

void VideoWindow::setGpuDecodeButtonToolTip(bool on)
{
    QString tip;
    // The first obstacle found is the one shown, from the widest to the narrowest: environment,
    // clip, then the clip's settings. The on and off texts appear only when none of them blocks.
    if (!mGpuDecodeEnvironmentCapable) {
        K7Q::Context* context = decodeContext();
        std::string const reason = context ? context->getGpuDecodeCapableReason() : std::string();
        tip = reason.empty() ? tr("GPU Decode is unavailable in the current decode configuration")
                             : tr(reason.c_str());
    } else if (!mClipGpuDecodeCapable) {
        tip = tr("GPU Decode is unavailable for the current clip");
    } else if (!mClipSettingsGpuDecodeCapable) {
        tip = tr("GPU Decode is unavailable for the clip's current decode settings");
    } else if (on) {
        tip = tr("GPU Decode enabled");
    } else {
        tip = tr("GPU Decode");
    }
    mGpuDecodeButton->setToolTip(tip);
}

void VideoWindow::refreshGpuDecodeButton()
{
    // Queried before the tooltip is set, since the tooltip depends on the environment flag
    // refreshed here.
    bool const available = getNewGpuDecodeButtonEnableableState();
    setGpuDecodeButtonToolTip(mGpuDecodeOn);
    mGpuDecodeButton->setEnabled(available);
    mGpuDecodeButton->setFlat(available && mGpuDecodeOn);
}

void VideoWindow::updateGpuDecodeButton(bool want)
{
    getNewGpuDecodeButtonEnableableState();
    mGpuDecodeOn = updateGpuDecode(want);
    refreshGpuDecodeButton();
}

void VideoWindow::onGpuDecodeClicked()
{
    bool const want = !mGpuDecodeOn;
    // The wish is stored in the decode context even if GPU decode cannot start now.
    // updateGpuDecodeButtonFromClip reads it back, so a later clip that allows it can switch it
    // on.
    if (K7Q::Context* context = decodeContext())
        context->setGpuDecodeEnable(want);
    updateGpuDecodeButton(want);
    Logger::Instance().flush();
}

void VideoWindow::updateGpuDecodeButtonFromClip(Clipptr_t const& clip)
{
    // Other kinds of clip return without touching the capability flags, which keep the values of
    // the last K7Q clip.
    if (!clip || clip->getClipType() != 2)
        return;
    auto const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(clip);
    if (!raw)
        return;
    K7Q::Context* context = decodeContext();
    // Both flags are set before updateGpuDecodeButton, which decides from them.
    mClipGpuDecodeCapable = context && context->isGpuDecodeCapable(raw->getClip());
    mClipSettingsGpuDecodeCapable = raw->areClipsSettingsGpuDecodeCapable();
    bool const want =
        mClipGpuDecodeCapable && mClipSettingsGpuDecodeCapable && context && context->isGpuDecodeEnabled();
    updateGpuDecodeButton(want);
}

void VideoWindow::setupThrumm()
{
    mMonitorOutButton->setEnabled(true);
    // Call this once only; a second connection would run onVideoOutClicked twice for each click.
    connect(mMonitorOutButton, &QPushButton::clicked, this, &VideoWindow::onVideoOutClicked);
}

void VideoWindow::setupGpuDecode()
{
    connect(mGpuDecodeButton, &QPushButton::clicked, this, [this] { onGpuDecodeClicked(); });
}

void VideoWindow::onSetGradeSelection(int index)
{
    mGradeBox->setEnabled(mQlm2Active);
    mGradeSelection = int(mGradeBox->itemData(index).toUInt());
    // The live monitor transform, not a fresh load of every preference.
    OutputTransformSettings settings;
    // The handler gets a pointer to a local copy, which is valid only during the call.
    settings.copy(&mPrefsMonitorTransform);
    onMonitorTransformSettingsChanged(&settings);
}

void VideoWindow::updateGradeSelectionOnColorVersionChange(bool colorVersion3)
{
    if (colorVersion3 && !mQlm2Active) {
        // The flag is set before the selection is applied again, because onSetGradeSelection
        // enables the box from it. Calls that bring no change do nothing.
        mQlm2Active = true;
        // mGradeSelection holds an entry's data but is passed as an index, so each entry of the
        // grade box has to carry its own position as data.
        onSetGradeSelection(mGradeSelection);
    } else if (!colorVersion3 && mQlm2Active) {
        mQlm2Active = false;
        onSetGradeSelection(mGradeSelection);
    }
}

void VideoWindow::setQlm2Advanced(bool advanced)
{
    mQlm2Advanced = advanced;
    setTimeLineSrcColorTransferLabel();
}
