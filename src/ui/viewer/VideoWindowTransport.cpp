// Transport: the play buttons and speed ladder, steps, jumps, the slider and its scrub emulation, loop,
// in, out and slate requests, markers on the slider and keeping play across a reconfiguration.

#include "ui/viewer/VideoWindow.h"

#include "clip/Clip.h"
#include "clip/K7QMarker.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "export/jobs/BatchManager.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/model/VideoSlider.h"
#include "viewer/render/VideoQuadMetal.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <unordered_map>

namespace {

using MarkerList = QList<boost::shared_ptr<K7QMarker>>;

// Counts on the enumerators PlayMode1 to PlayMode3 standing in a row. playClip gives PlayMode1 to
// the play button and PlayMode3 to fast forward, and a mode outside both this range and the one in
// isReverse has no direction.
bool isForward(SCENE::PlayMode mode)
{
    return mode >= SCENE::PlayMode1 && mode <= SCENE::PlayMode3;
}

bool isReverse(SCENE::PlayMode mode)
{
    return mode >= SCENE::PlayMode4 && mode <= SCENE::PlayMode6;
}

void submitUiEvent(char const* action, char const* label)
{
    Logger::Instance().submitEvent(AnalyticsEventCategory::UI, action, label, 0);
}

} // namespace

// The press and release pairs of the two reset buttons go to separate slots, so a reset can last
// as long as the button is held. The clip step, slate and marker buttons are connected for the
// main player alone, the two open buttons for the other player types.
void VideoWindow::setupPlayback()
{
    connect(mPlayReverseButton, &QPushButton::clicked, this, &VideoWindow::_on_left_clicked);
    connect(mPlayButton, &QPushButton::clicked, this, &VideoWindow::_on_right_clicked);
    connect(mFastForwardButton, &QPushButton::clicked, this, &VideoWindow::fast_forward);
    connect(mFastReverseButton, &QPushButton::clicked, this, &VideoWindow::fast_reverse);
    connect(mLoopButton, &QPushButton::toggled, this, &VideoWindow::loopClipClicked);
    connect(mResetToMetaButton, &TovaPushButton::mousePressed, this, &VideoWindow::startMetaReset);
    connect(mResetToMetaButton, &TovaPushButton::mouseReleased, this, &VideoWindow::endMetaReset);
    connect(mResetToDefaultButton, &TovaPushButton::mousePressed, this, &VideoWindow::startDefaultReset);
    connect(mResetToDefaultButton, &TovaPushButton::mouseReleased, this, &VideoWindow::endDefaultReset);
    connect(mGotoEndButton, &QPushButton::clicked, this, &VideoWindow::goto_end);
    connect(mGotoHeadButton, &QPushButton::clicked, this, &VideoWindow::goto_head);
    if (mPlayerType == PlayerTypeMain) {
        connect(mPrevClipButton, &QPushButton::clicked, this, &VideoWindow::goto_prev_clip);
        connect(mNextClipButton, &QPushButton::clicked, this, &VideoWindow::goto_next_clip);
        connect(mSlateButton, &QPushButton::clicked, this, &VideoWindow::setVideoSlatePoint);
        connect(mMarkerButton, &QPushButton::clicked, this, &VideoWindow::addMarkerRequestedSlot);
    } else {
        connect(mOpenInPlxButton, &QPushButton::clicked, this, &VideoWindow::openInPLX);
        connect(mOpenMetadataButton, &QPushButton::clicked, this, &VideoWindow::openMetadataViewer);
    }
    connect(mSceneWidget, &SCENE::SceneMetalWidget::playbackStopped, this, &VideoWindow::playbackStopped);

    auto addShortcut = [this](char const* keys, void (VideoWindow::*slot)()) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        // The window context lets the keys work wherever the focus is inside the active window.
        // The first sequence is four separate keys pressed one after another, not a chord.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    addShortcut("D, U, M, P", &VideoWindow::onDumpStats);
    addShortcut("Meta+S, Meta+U, Meta+P", &VideoWindow::onToggleGraphs);
    addShortcut("Ctrl+G", &VideoWindow::onToggleGrade);
}

// The one place here that switches between play and still. A call that changes nothing returns at
// once, so pause() may be called repeatedly without another stillModeChanged. The flag is set
// before the signal, and listeners that ask for the mode get the new one.
void VideoWindow::setStillMode(bool still)
{
    if (mStillMode == still)
        return;
    if (!still)
        framestore_showLive();
    mStillMode = still;
    emit stillModeChanged(still);
    // Played frames were not analysed: the frame left on screen is, as after a step.
    if (still && !mShownFrames.isEmpty())
        updateHistogramAndImageTesting(mShownFrameType, mShownFrames, mShownSourceSize, Clipptr_t(), 0);
}

void VideoWindow::_on_right_clicked(bool checked)
{
    Qt::KeyboardModifiers const mods = QApplication::keyboardModifiers();
    // The checkable button has already toggled when clicked arrives: checked means play was just
    // asked for, unchecked means stop, hence the negation. Alt counts only together with Control.
    bool const control = mods & Qt::ControlModifier;
    playClip(0, !checked, mPlayButton, control, control && (mods & Qt::AltModifier));
}

void VideoWindow::_on_left_clicked(bool checked)
{
    playClip(0, !checked, mPlayReverseButton, false, false);
}

void VideoWindow::fast_forward(bool checked)
{
    playClip(0, !checked, mFastForwardButton, false, false);
}

void VideoWindow::fast_reverse(bool checked)
{
    playClip(0, !checked, mFastReverseButton, false, false);
}

// All four transport buttons end up here: the button chooses both the direction and the speed, and
// stop says it was just released. The mode is set before play() so that the scene starts in it.
void VideoWindow::playClip(long, bool stop, QPushButton* button, bool autoAdjust, bool autoAdjustFromMax)
{
    framestore_showLive();
    // Only one transport button may look pressed. setChecked does not emit clicked, so releasing
    // the previous button does not come back into this method as a stop.
    if (mLastPlayButton && mLastPlayButton != button)
        mLastPlayButton->setChecked(false);
    // Kept for restorePlayState, which presses this button again. pause() touches neither field,
    // so they tell what was last clicked, not whether the scene is playing now.
    mLastPlayButton = button;
    mLastPlayWasStop = stop;
    if (stop) {
        pause();
        return;
    }
    // The source being opened counts as shown: its first frame may still be decoding.
    TimelinePtr const source = requestedTimeline();
    if (!source)
        return;
    float const rate = source->getFrameRate();
    if (button == mPlayButton) {
        mSlider->setCacheBackwards(false);
        mSceneWidget->setPlayMode(SCENE::PlayMode1, rate);
    } else if (button == mPlayReverseButton) {
        mSlider->setCacheBackwards(true);
        mSceneWidget->setPlayMode(SCENE::PlayMode4, rate);
    } else if (button == mFastForwardButton) {
        mSlider->setCacheBackwards(false);
        mSceneWidget->setPlayMode(SCENE::PlayMode3, rate);
    } else if (button == mFastReverseButton) {
        mSlider->setCacheBackwards(true);
        mSceneWidget->setPlayMode(SCENE::PlayMode6, rate);
    }
    mSceneWidget->play(autoAdjust, autoAdjustFromMax);
    if (mFullscreen)
        hideFullscreenWidgets();
    setStillMode(false);
}

// One rung up the speed ladder: fast reverse, reverse, play, fast forward, where it stays. With
// reverse or nothing pressed the last branch starts normal play. Using click() rather than setting
// a mode runs the same path as the mouse and keeps the buttons' state in step.
void VideoWindow::playForwardIncremental()
{
    if (mFastReverseButton->isChecked())
        mPlayReverseButton->click();
    else if (mPlayButton->isChecked())
        mFastForwardButton->click();
    else if (mFastForwardButton->isChecked())
        return;
    else
        mPlayButton->click();
}

// The same ladder downwards: fast forward, play, reverse, fast reverse. With play or nothing
// pressed the last branch starts reverse.
void VideoWindow::playBackwardIncremental()
{
    if (mFastReverseButton->isChecked())
        return;
    if (mPlayReverseButton->isChecked())
        mFastReverseButton->click();
    else if (mFastForwardButton->isChecked())
        mPlayButton->click();
    else
        mPlayReverseButton->click();
}

// Any of the three other directions pauses instead of turning into normal play. Otherwise the
// click itself does the toggling: it starts play when the button is up and pauses when it is down.
void VideoWindow::togglePlay()
{
    if (mFastReverseButton->isChecked() || mPlayReverseButton->isChecked() ||
        mFastForwardButton->isChecked()) {
        pause();
        return;
    }
    BatchManager::Instance().timedPause(5000);
    mPlayButton->click();
}

// setChecked emits toggled but not clicked, so this changes the look of the buttons without
// starting or stopping anything.
void VideoWindow::resetPlayButtons()
{
    for (QPushButton* button : {mPlayReverseButton, mPlayButton, mFastReverseButton, mFastForwardButton})
        if (button)
            button->setChecked(false);
}

// Steps, jumps and source changes call this first, playing or not, so it must be harmless when
// already paused. The scene is halted before setStillMode, which on a real change analyses the
// frame left on screen.
void VideoWindow::pause()
{
    Logger::Instance().log(11, "VideoWindow::Pause");
    mSceneWidget->pause();
    resetPlayButtons();
    setStillMode(true);
    if (mFullscreen) {
        // A hide still pending from play would take away the controls that the next line brings
        // back.
        mOverlayHideTimer->stop();
        showFullscreenWidgets();
    }
}

void VideoWindow::stop()
{
    pause();
}

// The scene stopped by itself, so no button was clicked: pause() releases the pressed one and
// brings back still mode.
void VideoWindow::playbackStopped(TimelinePtr, size_t)
{
    pause();
}

void VideoWindow::frameForward()
{
    pause();
    framestore_showLive();
    // From the frame the last step is on its way to, not the one still on screen: each press is one frame
    // on, however fast the presses come.
    unsigned long current = 0;
    TimelinePtr const timeline = mSceneWidget->getHeadingTimeline(current);
    SCENE::PlayMode const mode = mSceneWidget->getPlayMode();
    if (!timeline)
        return;
    auto const total = int64_t(getTimelineTotal(TIMELINE::frame_t(timeline, current)));
    // During a scrub, frame_displayed leaves the slider alone, so the slider holds the position
    // the user chose and the step counts from it. At the last frame nothing is requested.
    if (mIsScrubbing) {
        int64_t const target = int64_t(mSlider->value()) + 1;
        if (target < total)
            scrubToFrame(target);
        return;
    }
    auto const at = int64_t(current);
    int64_t target = at + 1;
    // Fast modes step two frames. In PlayMode6 that is done only while two remain: with a total of
    // 100, frame 97 goes to 99, and frame 98 also goes to 99 instead of running past the end.
    if (mode == SCENE::PlayMode3 || (mode == SCENE::PlayMode6 && at + 1 < total - 1))
        target = at + 2;
    if (target < total) {
        // A step against the direction last played drops the scene's last scrubbing frame before
        // the new request. frameBackward does the same after a forward mode.
        if (isReverse(mode))
            mSceneWidget->clearScrubbingLastFrame();
        mSceneWidget->setTimeline(timeline, (unsigned long)target, false);
    }
}

void VideoWindow::frameBackward()
{
    pause();
    framestore_showLive();
    unsigned long current = 0;
    TimelinePtr const timeline = mSceneWidget->getHeadingTimeline(current);
    SCENE::PlayMode const mode = mSceneWidget->getPlayMode();
    if (!timeline)
        return;
    if (mIsScrubbing) {
        if (mSlider->value() > 0)
            scrubToFrame(mSlider->value() - 1);
        return;
    }
    auto const at = int64_t(current);
    int64_t target = at - 1;
    // The mirror of the forward step. In PlayMode3, frame 2 goes to 0, and frame 1 also goes to 0,
    // since two back would be negative and the step would be refused.
    if (mode == SCENE::PlayMode6 || (mode == SCENE::PlayMode3 && at - 1 > 0))
        target = at - 2;
    if (target >= 0) {
        if (isForward(mode))
            mSceneWidget->clearScrubbingLastFrame();
        mSceneWidget->setTimeline(timeline, (unsigned long)target, false);
    }
}

// The clip steps go from where the picture is heading: right after a source change the one on screen is
// the source left, which a step from it would bring back.
void VideoWindow::goto_head()
{
    pause();
    unsigned long current = 0;
    TimelinePtr const timeline = mSceneWidget->getHeadingTimeline(current);
    // Frame 0 is already the head, so no request is made for it.
    if (!timeline || current == 0)
        return;
    mSceneWidget->setTimeline(timeline, timeline->getCurrBounds(current).first, false);
}

void VideoWindow::goto_end()
{
    pause();
    unsigned long current = 0;
    TimelinePtr const timeline = mSceneWidget->getHeadingTimeline(current);
    if (!timeline)
        return;
    mSceneWidget->setTimeline(timeline, timeline->getCurrBounds(current).second, false);
}

// Only announces the wish; the listeners choose the clip. goto_next_clip_timeline, in contrast,
// moves the picture itself within the timeline it is on.
void VideoWindow::goto_next_clip()
{
    pause();
    if (sceneFrame().source)
        emit nextClipClicked();
}

void VideoWindow::goto_prev_clip()
{
    pause();
    if (sceneFrame().source)
        emit prevClipClicked();
}

void VideoWindow::goto_next_clip_timeline()
{
    pause();
    unsigned long current = 0;
    TimelinePtr const timeline = mSceneWidget->getHeadingTimeline(current);
    if (!timeline)
        return;
    unsigned long const total = getTimelineTotal(TIMELINE::frame_t(timeline, current));
    // The next start is held to the last frame: with a total of 100, an answer of 100 becomes 99.
    // getTimelineTotal answers 2 for an empty timeline, not 0, so total - 1 cannot wrap round.
    unsigned long const target = std::min(timeline->getStartOfNextSlug(current), total - 1);
    mSceneWidget->setTimeline(timeline, target, true);
}

void VideoWindow::goto_prev_clip_timeline()
{
    pause();
    unsigned long current = 0;
    TimelinePtr const timeline = mSceneWidget->getHeadingTimeline(current);
    if (!timeline)
        return;
    mSceneWidget->setTimeline(timeline, timeline->getStartOfPreviousSlug(current), true);
}

void VideoWindow::slider_action(long frame)
{
    // The timeline last asked for: the displayed one lags until the precache takes the request, and a
    // scrub right after a source change must not bring the old timeline back.
    TimelinePtr timeline =
        mSceneWidget->videoQuad() ? mSceneWidget->videoQuad()->requestedParams().timeline : TimelinePtr();
    if (!timeline) {
        unsigned long current = 0;
        timeline = mSceneWidget->getTimeline(current);
    }
    // Clamped before the cast, since a negative frame would become a huge unsigned one. There is
    // no upper clamp here: the slider's range or the caller has to keep the frame inside the
    // timeline.
    mSceneWidget->setTimeline(timeline, (unsigned long)std::max(0L, frame), false);
    // Noted at once, without waiting for the frame to be displayed: if an in or out point changes
    // in the meantime, keepShownClipFrame then holds on to the frame just chosen.
    noteShownFrame(timeline, (unsigned long)std::max(0L, frame));
}

// Lets code begin a scrub where the slider stands. setSequenceFrameNumber does so, then moves the
// slider and calls onSliderReleased, which requests the new frame.
void VideoWindow::onSliderClick()
{
    onSliderClickAt(mSlider->value());
}

// Start of a scrub; onSliderMove and onSliderReleased follow. The slider's cache updates stay off
// until the release turns them on again, and play is paused here once, which is why the moves need
// not do it.
void VideoWindow::onSliderClickAt(long frame)
{
    mSlider->enableCacheUpdate(false);
    pause();
    framestore_showLive();
    slider_action(frame);
    mSceneWidget->enableCache();
    // The timer may still run from the previous release. Left running, its end could clear the
    // scrubbing flag in the middle of this drag.
    mScrubEmulationTimer->stop();
    mIsScrubbing = true;
}

void VideoWindow::onSliderMove(int value)
{
    mSlider->enableCacheUpdate(false);
    framestore_showLive();
    slider_action(value);
}

void VideoWindow::onSliderReleased()
{
    mSlider->enableCacheUpdate(true);
    slider_action(mSlider->value());
    // The scrub is not over yet: mIsScrubbing stays set until finishEmulateScrubbing, so frames of
    // the drag that are displayed late do not pull the slider back from where it was let go.
    mScrubEmulationTimer->start();
}

// From here on frame_displayed moves the slider again, and the step buttons count from the frame
// the scene is heading to instead of from the slider.
void VideoWindow::finishEmulateScrubbing()
{
    mIsScrubbing = false;
}

void VideoWindow::onMouseWheelMove(float factor)
{
    // The wheel has already zoomed the view; the box only has to show it. Without the blocker the
    // index change would be announced as if the user had picked a zoom. A factor of 1.5 reads
    // 150%.
    QSignalBlocker blocker(mZoomBox);
    mZoomBox->setCurrentIndex(SCENE::ZoomCustom);
    mZoomBox->setItemText(SCENE::ZoomCustom, QString("%1%").arg(double(factor) * 100.0, 0, 'f', 0));
}

void VideoWindow::onMouseDoubleClick()
{
    {
        QSignalBlocker blocker(mZoomBox);
        mZoomBox->setCurrentIndex(SCENE::ZoomFitBoth);
    }
    // Called directly, with the box silenced above, so the zoom is applied exactly once, even when
    // the box already stood at this entry and would have announced no change.
    onSetViewZoom(SCENE::ZoomFitBoth);
}

void VideoWindow::loopClipClicked(bool checked)
{
    mSceneWidget->setLoop(checked);
}

void VideoWindow::onClipInClicked()
{
    submitUiEvent("Clip Inpoint", "Set");
    clipInOutClicked(false);
}

void VideoWindow::onClipOutClicked()
{
    submitUiEvent("Clip Outpoint", "Set");
    clipInOutClicked(true);
}

// Sets the in or out point at the frame on screen, converted from a timeline position to the
// clip's own frame number. Afterwards setTimelineAndFrame renews the slider range, labels and
// markers for the new bounds.
void VideoWindow::clipInOutClicked(bool out)
{
    framestore_showLive();
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return;
    TIMELINE::SlugPtr const slug = current.source->findSlug(current.frame);
    if (!slug || !slug->getClip())
        return;
    Clipptr_t const clip = slug->getClip();
    long const clipFrame = slug->timelineFrameToClipFrame(long(current.frame));
    if (out) {
        sigSetOutPoint(clip, clipFrame, false);
        setTimelineAndFrame(current);
        return;
    }
    bool const clipTimeline = mLastUpdatedTimeLine && mLastUpdatedTimeLine->isViewerTimeline();
    // Has to be read before the in point is set, because the clip itself is changed.
    long const oldIn = clip->getIn();
    sigSetInPoint(clip, clipFrame, !clipTimeline, false);
    long const newIn = clip->getIn();
    // The viewer's own timeline begins at the in point, so moving that point renumbers its frames.
    // With in at 10 and position 30 the picture is clip frame 40; set in there and 30 + 10 - 40
    // gives position 0, the same picture. Elsewhere the position is kept.
    long const shown = clipTimeline ? long(current.frame) + oldIn - newIn : long(current.frame);
    setTimelineAndFrame(TIMELINE::frame_t(current.source, (unsigned long)std::max(0L, shown)));
}

void VideoWindow::onClipInAltClicked()
{
    clearInOut(false);
}

void VideoWindow::onClipOutAltClicked()
{
    clearInOut(true);
}

// Takes back one trim point. On the viewer's own timeline the clip opens to its full length; in a
// sequence it opens only as far as the slug group has room.
void VideoWindow::clearInOut(bool out)
{
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return;
    Clipptr_t const clip = current.source->getClip(long(current.frame));
    if (!clip)
        return;
    // An end that is not trimmed has nothing to clear, and no event is logged for it.
    if (out ? clip->getOut() == clip->getLastFrame() : clip->getIn() == clip->getFirstFrame())
        return;
    submitUiEvent(out ? "Clip Outpoint" : "Clip Inpoint", "Unset");

    bool const clipTimeline = mLastUpdatedTimeLine && mLastUpdatedTimeLine->isViewerTimeline();
    if (clipTimeline) {
        if (out) {
            sigSetOutPoint(clip, clip->getLastFrame(), true);
            setTimelineAndFrame(current);
        } else {
            long const oldIn = clip->getIn();
            sigSetInPoint(clip, clip->getFirstFrame(), false, true);
            // The old in point is added because the timeline now starts earlier. For a clip whose
            // first frame is 0, with in at 20 and position 5, the picture is clip frame 25 and
            // moves to position 25.
            setTimelineAndFrame(
                TIMELINE::frame_t(current.source, (unsigned long)(oldIn + long(current.frame))));
        }
        return;
    }
    TIMELINE::SlugPtr const slug = current.source->findSlug(current.frame);
    if (!slug || !slug->getClip() || !slug->getSlugGroup() || slug->getClip() != clip)
        return;
    SlugGroup* group = slug->getSlugGroup();
    if (out) {
        // The room to the right or the clip's last frame, whichever comes first. With out at 80
        // and last frame 99, room for 10 gives 90, while room for 30 stops at 99.
        long const newOut =
            std::min(clip->getOut() + group->groupMaxTrimRightLimitDelta(TIMELINE::SlugPtr(), true),
                     clip->getLastFrame());
        sigSetOutPoint(clip, newOut, true);
    } else {
        // The room to the left is subtracted and held at the clip's first frame: with in at 20 and
        // first frame 0, room for 15 gives 5, and room for 50 gives 0.
        long const newIn =
            std::max(clip->getIn() - group->groupMinTrimLeftLimitDelta(TIMELINE::SlugPtr(), true),
                     clip->getFirstFrame());
        sigSetInPoint(clip, newIn, true, true);
    }
    setTimelineAndFrame(current);
}

// Without a clip only the flat look is reset; whether the buttons are enabled stays as the last
// clip left it. The buttons are touched for the main player alone, the two metadata fields for
// each player type.
void VideoWindow::updateInOutButtons(Clipptr_t const& clip)
{
    bool const main = mPlayerType == PlayerTypeMain;
    if (!clip) {
        if (main) {
            mSetInButton->setFlat(false);
            mSetOutButton->setFlat(false);
        }
        return;
    }
    int const kind = clip->getClipType();
    if (kind == 13) {
        if (main) {
            mSetInButton->setEnabled(false);
            mSetInButton->setFlat(false);
            mSetOutButton->setEnabled(false);
            mSetOutButton->setFlat(false);
            mStillSnapshotButton->setEnabled(false);
            mMarkerButton->setEnabled(true);
            mSlateButton->setEnabled(false);
            mK7QSnapshotButton->setEnabled(true);
            mSnapshotButton->setEnabled(true);
        }
        mLeftMetaEdit->setReadOnly(true);
        mRightMetaEdit->setReadOnly(true);
        return;
    }
    if (main) {
        // Flat marks a trimmed end: in at 10 on a clip starting at 0 is flat, an untouched end is
        // raised. clearInOut tests the same condition before it acts.
        mSetInButton->setFlat(clip->getIn() != clip->getFirstFrame());
        mSetOutButton->setFlat(clip->getOut() != clip->getLastFrame());
        mSetInButton->setEnabled(true);
        mSetOutButton->setEnabled(true);
        mMarkerButton->setEnabled(true);
        bool const notAudio = kind != 4;
        mStillSnapshotButton->setEnabled(notAudio);
        mSlateButton->setEnabled(notAudio);
        mK7QSnapshotButton->setEnabled(notAudio);
        mSnapshotButton->setEnabled(notAudio);
    }
    mLeftMetaEdit->setReadOnly(false);
    mRightMetaEdit->setReadOnly(false);
}

void VideoWindow::setVideoSlatePoint()
{
    setSlateFrame(false);
}

void VideoWindow::onVideoSlateAltClicked()
{
    setSlateFrame(true);
}

void VideoWindow::setSlateFrame(bool clear)
{
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return;
    CLIP::frame_t const clipFrame = current.source->getClipFrame(long(current.frame));
    if (!clipFrame.source)
        return;
    // The slate is kept by clip frame, not timeline position, and clearing is sent as frame 0. The
    // timeline's copy is then updated on any kind of timeline, which also redraws the picture.
    sigSetVideoSlatePoint(clipFrame.source, clear ? 0 : clipFrame.clipFrame);
    onUpdateClipOnTimeline(clipFrame.source, false);
}

// Rebuilds the slider's markers from nothing. Every path emits the list, even an empty one, since
// otherwise the slider would keep the markers of the timeline before.
void VideoWindow::prepareTimeMarkersForSlider()
{
    auto* markers = new MarkerList;
    mTimeMarkers = markers;
    // The markers of the source just set: the scene's thread takes it on its next turn, and until then the
    // scene still answers the previous source, whose markers would stay on the slider.
    TIMELINE::frame_t frame = sceneFrame();
    if (boost::shared_ptr<SCENE::VideoQuadMetal> const quad = mSceneWidget->videoQuad()) {
        SCENE::VideoQuadConfigurationParameters const requested = quad->requestedParams();
        if (requested.timeline && requested.timeline != frame.source)
            frame = TIMELINE::frame_t(requested.timeline, static_cast<unsigned long>(requested.frame));
    }
    TimelinePtr const timeline = frame.source;
    if (!timeline) {
        Logger::Instance().log(11, "Tried to get markers but timeLineptr is zero\n");
        emit setTimeMarkers(markers);
        return;
    }
    // One walk of the slugs for every clip and its place: a walk per marker, or a list of every clip made
    // and let go after each edit, holds the window on a long timeline.
    std::vector<TIMELINE::TimeLine_Core::ClipPlace> const places = timeline->clipPlaces();
    TIMELINE::SlugPtr slug;
    if (!frame.source) {
        Logger::Instance().log(11, "Can't get tl TIMELINE::frame_t");
    } else {
        slug = frame.source->findSlug(frame.frame);
        if (!slug)
            Logger::Instance().log(11, "Can't get tl TIMELINE::SlugPtr");
    }
    if (frame.source && !places.empty() && slug) {
        // Clips followed before keep their connection: thousands made anew hold the window after each
        // edit of a long sequence.
        std::unordered_map<TOVA::Clip const*, MarkerFollow> followed;
        followed.reserve(places.size());
        for (TIMELINE::TimeLine_Core::ClipPlace const& place : places) {
            Clipptr_t const& clip = place.clip;
            int const kind = clip->getClipType();
            if (kind != 2 && kind != 3 && kind != 4 && kind != 13)
                continue;
            // A clip used in several places is followed once, so a marker change rebuilds the list
            // once, but its markers are still added below for each place.
            if (followed.count(clip.get()) == 0) {
                auto const kept = mMarkerFollowed.find(clip.get());
                // The map is keyed by address, and a new clip can be given the address of one
                // already destroyed. Comparing ownership both ways tells them apart: only if
                // neither orders before the other do they share an owner, and only then does the
                // old connection belong to this clip.
                bool const same = kept != mMarkerFollowed.end() && !kept->second.clip.owner_before(clip) &&
                                  !clip.owner_before(kept->second.clip);
                // extract moves the entry with its live connection and takes it out of the old
                // map, so what remains there at the end is exactly what must be disconnected.
                if (same)
                    followed.insert(mMarkerFollowed.extract(kept));
                else
                    followed.emplace(clip.get(), MarkerFollow{clip, clip->markersChanged.connect(
                                                                        [this] { onMarkersChanged(); })});
            }
            QList<boost::shared_ptr<K7QMarker>> const held = clip->getMarkers();
            for (boost::shared_ptr<K7QMarker> const& marker : held) {
                if (!marker) {
                    Logger::Instance().log(11, "Zero marker - it shouldn't happen\n");
                    continue;
                }
                long const at = place.offset + long((unsigned long)marker->getFrameNumber());
                long const markerFrame = marker->getFrameNumber();
                // Both ends of the trimmed range count as inside. With offset 80, in 20 and out
                // 60, a marker at clip frame 25 shows at 105, while one at 10 is left off the
                // slider and logged.
                if (at >= 0 && clip->getIn() <= markerFrame && markerFrame <= clip->getOut()) {
                    // The slider gets a marker of its own, numbered by timeline position; the
                    // clip's marker keeps its clip frame.
                    boost::shared_ptr<K7QMarker> const shown = MarkerFactory::makeMarker(
                        at, marker->getRating(), marker->getName(), marker->getComment(), QString());
                    shown->setThumbnailVisible(marker->isThumbnailVisible());
                    markers->append(shown);
                } else {
                    Logger::Instance().log(
                        11, "Clip name: %s (in: %ld out: %ld) Can't set marker %s. frameNum: %ld \n",
                        clip->name().toUtf8().constData(), clip->getIn(), clip->getOut(),
                        marker->getName().toUtf8().constData(), at);
                }
            }
        }
        // Left over are clips no longer on the timeline, or replaced at the same address. Without
        // this their marker changes would still rebuild the slider's list.
        for (auto& left : mMarkerFollowed)
            left.second.connection.disconnect();
        mMarkerFollowed = std::move(followed);
    } else {
        Logger::Instance().log(11, "Tried to get markers but clip_ptr is zero\n");
    }
    emit setTimeMarkers(markers);
}

void VideoWindow::onMarkersChanged()
{
    // Until a first frame has been displayed there is no timeline here, and the change is only
    // logged.
    if (mLastUpdatedTimeLine) {
        prepareTimeMarkersForSlider();
        Logger::Instance().log(10, "onMarkersChanged ");
    } else {
        Logger::Instance().log(10, "onMarkersChanged - and mLastUpdatedTimeLine == 0 \n");
    }
}

void VideoWindow::addMarkerRequestedSlot()
{
    submitUiEvent("Add Marker", "");
    emit addMarkerRequested(-1);
}

// Listeners get the position both as clip frame and as timeline frame. displayFrameChanged calls
// this in still mode only, so the list of all clips is not gathered here for each played frame.
void VideoWindow::updateAudioSync()
{
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return;
    CLIP::frame_t const clipFrame = current.source->getClipFrame(long(current.frame));
    emit sigDisplayChangedAudioSyncTool(clipFrame.source, clipFrame.clipFrame);
    emit sigDisplayChangedAudioSyncToolList(current.source, clipFrame.source, current.source->getAllClips(),
                                            clipFrame.clipFrame, int64_t(current.frame));
}

void VideoWindow::savePlayState()
{
    // Read before pause(), which would otherwise replace the playing state that restorePlayState
    // looks for.
    mSavedSceneState = int(mSceneWidget->getSceneState());
    pause();
    mSceneWidget->stop();
    mPlayStateSaved = true;
}

void VideoWindow::restorePlayState()
{
    mSceneWidget->resumeFromFullscreenChange();
    // The button alone is not proof of play: a step or jump pauses without changing
    // mLastPlayWasStop. The saved scene state settles whether play was really under way.
    if (mLastPlayButton && !mLastPlayWasStop && mSavedSceneState == SCENE::Playing) {
        // savePlayState released the button through pause(). setChecked does not emit clicked, so
        // playClip does not run and play has to be started on the next line. A rate adjustment
        // asked for with Control is not carried over.
        mLastPlayButton->setChecked(true);
        mSceneWidget->play(false, false);
        setStillMode(false);
    }
    mPlayStateSaved = false;
}
