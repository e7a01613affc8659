// The timeline the viewer shows, where it came from, and the controls' reaction to each frame on screen.

#include "ui/viewer/VideoWindow.h"

#include "ui/widgets/TovaElidedLabel.h"

#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/LookLutProblems.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/model/VideoSlider.h"
#include "viewer/render/VideoQuadMetal.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <optional>
#include <vector>

QString getClipMetadataText(boost::shared_ptr<TOVA::Clip> const& clip);

TIMELINE::frame_t VideoWindow::sceneFrame() const
{
    unsigned long frame = 0;
    TimelinePtr timeline = mSceneWidget->getTimeline(frame);
    return TIMELINE::frame_t(timeline, frame);
}

VideoWindow::TimelinePtr VideoWindow::requestedTimeline() const
{
    boost::shared_ptr<SCENE::VideoQuadMetal> const quad = mSceneWidget->videoQuad();
    return quad ? quad->requestedParams().timeline : TimelinePtr();
}

VideoWindow::Clipptr_t VideoWindow::requestedClip()
{
    boost::shared_ptr<SCENE::VideoQuadMetal> const quad = mSceneWidget->videoQuad();
    if (!quad)
        return getCurrentClip();
    // The scene's thread takes a new source on its next turn, which a decode under way delays: until
    // then the clip on screen is the previous source's, or none at all on a first start.
    SCENE::VideoQuadConfigurationParameters const requested = quad->requestedParams();
    if (!requested.timeline || requested.timeline == sceneFrame().source)
        return getCurrentClip();
    return requested.timeline->getClipFrame(long(requested.frame)).source;
}

void VideoWindow::setTimelineAndFrame(TIMELINE::frame_t const& frame, int)
{
    pause();
    TimelinePtr const timeline = frame.source;
    if (!timeline) {
        Logger::Instance().log(11, "VideoWindow::setTimelineAndFrame - Invalid Frame!!!");
        return;
    }

    mTimelineConnections->removeAll();
    mTimelineConnections->add(
        timeline->slugsInserted.connect([this](TIMELINE::SlugList) { onTimelineEdited(true); }));
    mTimelineConnections->add(
        timeline->slugsRemoved.connect([this](TIMELINE::SlugList) { onTimelineEdited(true); }));
    mTimelineConnections->add(timeline->visibilityChanged.connect([this] { onTimelineEdited(false); }));
    mTimelineConnections->add(timeline->boundsChanged.connect([this] { onTimelineEdited(false); }));
    mTimelineConnections->add(timeline->aboutToClose.connect([this] { return onClipClose(); }));
    mTimelineConnections->add(timeline->trackAdded.connect([this](int) { onTimelineEdited(false); }));
    mTimelineConnections->add(timeline->trackRemoved.connect([this] { onTimelineEdited(false); }));
    mTimelineConnections->add(timeline->trackMoved.connect([this](int, int) { onTimelineEdited(false); }));

    setTimelineBounds(timeline);
    updateClipName(frame);
    updateClipError(frame);
    // The clip's display mode and eye go with the source: set at its first frame instead, they would
    // refresh the picture just as play may have started.
    update3DControls(timeline->getClip(long(frame.frame)));

    mSceneWidget->setTimeline(timeline, frame.frame, true);
    noteShownFrame(timeline, static_cast<unsigned long>(frame.frame));
    mTimelineLooks->setTimeline(timeline);
    mSceneWidget->enableCache();

    unsigned long shownFrame = 0;
    if (TimelinePtr const shown = mSceneWidget->getTimeline(shownFrame))
        setDecodeBoxEnabledKeepingIndex(!shown->hasStillSequenceClips());
    if (TimelinePtr const shown = mSceneWidget->getTimeline(shownFrame))
        shown->updateMarkersVisibility();
    prepareTimeMarkersForSlider();
}

void VideoWindow::setSource(TIMELINE::frame_t const& frame)
{
    setFocus(Qt::OtherFocusReason);
    framestore_showLive();
    setTimelineAndFrame(frame);
    TIMELINE::frame_t& stored = mWorkspaceFrames[workspaceOf(mCurrentMode)];
    stored.source = frame.source;
    stored.frame = frame.frame;
    stored.clipFrame = frame.clipFrame;
}

bool VideoWindow::setTimelineFromClip(Clipptr_t const& clip)
{
    if (!clip)
        return false;
    // A sidecar another program rewrote while the clip was not shown is what the clip shows.
    if (AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance())
        autoSave->readChangedSidecar(clip);
    auto const timeline = boost::make_shared<TIMELINE::TimeLine_Core>(clip, true);
    TIMELINE::frame_t const frame(timeline, 0);
    setTimelineSrcLabelFromClip(clip, TimelineSourceSequence);
    setSource(frame);
    return true;
}

bool VideoWindow::setTimelineFromFilename(QString const& path, QString* why, Clipptr_t* opened)
{
    if (path.isEmpty())
        return false;
    Clipptr_t const clip = ClipFactory::clip(path, 0);
    // The factory hands back an unloaded clip for a file it cannot open: that is no success.
    if (!clip || !clip->is_loaded()) {
        if (why && clip)
            *why = clip->error_text();
        return false;
    }
    clip->setIn(0);
    clip->setOut(clip->frame_count() > 0 ? clip->frame_count() - 1 : 0);
    if (opened)
        *opened = clip;
    return setTimelineFromClip(clip);
}

unsigned long VideoWindow::getTimelineTotal(TIMELINE::frame_t const& frame) const
{
    TimelinePtr const& timeline = frame.source;
    if (!timeline)
        return 2;
    if (timeline->isViewerTimeline() && timeline->TotalVideo() != 0)
        return timeline->TotalVideo();
    int32_t const total = int32_t(timeline->Total());
    return total == 0 ? 2UL : static_cast<unsigned long>(total);
}

void VideoWindow::setTimelineBounds(TimelinePtr const& timeline)
{
    long const total = long(getTimelineTotal(TIMELINE::frame_t(timeline, 0)));
    if (total == 2 && timeline->getAllClips().isEmpty())
        mSlider->setRange(0, 0);
    else
        mSlider->setRange(0, int(std::max(0L, total - 1)));
}

void VideoWindow::updateClipName(TIMELINE::frame_t const& frame)
{
    if (!frame.source)
        return;
    Clipptr_t const clip = frame.source->getClip(long(frame.frame));
    if (!clip)
        return;
    QString text = clip->name();
    if (mPlayerType == PlayerTypeStandalone)
        text += " " + clip->description();
    // A clip that opened damaged says so under the picture, and its tip says what is lost.
    QString const warning = clip->getWarningText();
    if (!warning.isEmpty())
        text += QStringLiteral(" (damaged)");
    mClipNameLabel->setText(text);
    mClipNameLabel->setToolTip(warning);
    mClipNameLabel->setStyleSheet(warning.isEmpty() ? QString()
                                                    : QStringLiteral("QLabel { color: rgb(230, 80, 80); }"));
}

void VideoWindow::updateClipError(TIMELINE::frame_t const& frame, bool noPicture)
{
    Clipptr_t const clip = frame.source ? frame.source->getClip(long(frame.frame)) : Clipptr_t();
    QString error = clip ? clip->frameError() : QString();
    // A clip that shows its other frames gave none for this one: the frame cannot be decoded.
    if (error.isEmpty() && noPicture && clip && clip->is_loaded()) {
        error = QStringLiteral("this frame is damaged and cannot be shown");
        // The decode noted the damage in the clip's warning: its name here and its rows elsewhere say so.
        if (!clip->getWarningText().isEmpty()) {
            updateClipName(frame);
            emit clipFoundDamaged(clip);
        }
    }
    if (error.isEmpty()) {
        mClipErrorLabel->hide();
        mClipErrorLabel->clear();
        return;
    }
    mClipErrorLabel->setText(QStringLiteral("%1: %2").arg(clip->name(), error));
    mClipErrorLabel->show();
}

void VideoWindow::scrubToFrame(int64_t frame)
{
    TimelinePtr const timeline = requestedTimeline();
    if (!timeline || timeline->Total() == 0)
        frame = 0;
    framestore_showLive();
    mSlider->setValue(int(frame));
    slider_action(long(frame));
}

void VideoWindow::onTimelineEdited(bool slugsChanged)
{
    if (!slugsChanged)
        keepShownClipFrame();
    if (!mTimelineChangeTimer->isActive())
        mTimelineChangeTimer->start();
    if (slugsChanged && !mSlugsEditedTimer->isActive())
        mSlugsEditedTimer->start();
}

void VideoWindow::followEditedSlugs()
{
    if (mLastUpdatedTimeLine)
        setDecodeBoxEnabledKeepingIndex(!mLastUpdatedTimeLine->hasStillSequenceClips());
    prepareTimeMarkersForSlider();
    // The marker list follows the sequence's clips: an edit away from the shown frame (an undo that
    // brings a slug back) may not show another picture, which is when the list is otherwise told. On the
    // turn after the slider's: each walks every clip of a long sequence. A timer, not a posted call: a
    // posted call runs before the timers that fell due meanwhile, so the loop would not come round between
    // the two walks.
    QTimer::singleShot(0, this, [this] {
        TIMELINE::frame_t const current = sceneFrame();
        if (mStillMode && current.source)
            emit sigDisplayChangedCCList(current.source->getClipFrame(long(current.frame)).source,
                                         current.source->getAllClips());
    });
}

void VideoWindow::noteShownFrame(TimelinePtr const& timeline, unsigned long frame)
{
    CLIP::frame_t const shown = timeline ? timeline->getClipFrame(long(frame)) : CLIP::frame_t();
    mShownTimeline = timeline;
    mShownClip = shown.source;
    mShownClipFrame = shown.clipFrame;
}

void VideoWindow::keepShownClipFrame()
{
    // The frame last asked for: the scene takes a request on its next turn.
    TIMELINE::frame_t current = sceneFrame();
    if (boost::shared_ptr<SCENE::VideoQuadMetal> const quad = mSceneWidget->videoQuad()) {
        SCENE::VideoQuadConfigurationParameters const requested = quad->requestedParams();
        if (requested.timeline)
            current = TIMELINE::frame_t(requested.timeline, static_cast<unsigned long>(requested.frame));
    }
    TimelinePtr const timeline = current.source;
    if (!mStillMode || !timeline || !timeline->isViewerTimeline() || !mShownClip ||
        timeline != mShownTimeline)
        return;
    CLIP::frame_t const now = timeline->getClipFrame(long(current.frame));
    if (now.source == mShownClip && now.clipFrame == mShownClipFrame)
        return;
    std::vector<std::optional<long>> const offsets = timeline->clipTimelineOffsets({mShownClip});
    if (offsets.empty() || !offsets.front())
        return;
    // A picture the new in or out point leaves out gives way to the nearest one the clip keeps.
    long const kept = std::clamp(long(mShownClipFrame), mShownClip->getIn(),
                                 std::max(mShownClip->getIn(), mShownClip->getOut()));
    long at = *offsets.front() + kept;
    if (at < 0 || timeline->getClipFrame(at).source != mShownClip)
        at = long(current.frame);
    // Shown anew also where it is: the slider's markers and their visibility follow the new bounds.
    setTimelineAndFrame(TIMELINE::frame_t(timeline, static_cast<unsigned long>(at)));
}

void VideoWindow::updateFromTimelineChange()
{
    pause();
    mSceneWidget->redrawAfterEdit();
    TIMELINE::frame_t const current = sceneFrame();
    if (current.source) {
        setTimelineBounds(current.source);
    } else {
        mClipNameLabel->setText(QString());
        updateClipError(current);
    }
}

bool VideoWindow::onClipClose()
{
    // No wait for the decoders here: the clip's close refuses them its files from then on and waits only
    // for the reads already under way.
    TimelinePtr const empty = placeholderTimeline();
    setTimelineAndFrame(TIMELINE::frame_t(empty, 0));
    mSceneWidget->disableCache();
    mSceneWidget->enableCache();
    return true;
}

void VideoWindow::onUpdateClipOnTimeline(Clipptr_t clip, bool videoWindowTimelineOnly)
{
    if (!mLastUpdatedTimeLine)
        return;
    if (videoWindowTimelineOnly && !mLastUpdatedTimeLine->isViewerTimeline())
        return;
    mLastUpdatedTimeLine->updateClipOnTimelineTrack(clip);
    mSceneWidget->redrawCurrentFrame();
}

void VideoWindow::onUpdateClipOnTimeline(Clipptr_t clip)
{
    onUpdateClipOnTimeline(clip, false);
}

void VideoWindow::refresh(Clipptr_t clip)
{
    framestore_showLive();
    emit clipRefreshed(QList<Clipptr_t>{clip});
    mSceneWidget->clearVideoQuadCache();
}

void VideoWindow::exportPaused()
{
    mSceneWidget->enableCache();
}

void VideoWindow::exportAboutToBeResumed()
{
    mPlayButton->setChecked(false);
    pause();
    mSceneWidget->disableCache();
}

void VideoWindow::disableCache()
{
    mSceneWidget->disableCache();
}

void VideoWindow::redrawCurrentFrame()
{
    mSceneWidget->redrawCurrentFrame();
}

void VideoWindow::frame_displayed(TimelinePtr timeline, size_t frame, int activeFrameType,
                                  TOVA::FrameList frameList, int requestSource)
{
    emit frameDisplayedFinished();
    watchShownLookFiles();
    if (!timeline)
        return;
    if (!mIsScrubbing)
        mSlider->setValue(int(frame));
    mLastUpdatedFrame = int64_t(frame);
    mLastUpdatedTimeLine = timeline;
    // Paused, a frame asked for before the last request is no longer the picture the user chose.
    bool superseded = false;
    if (boost::shared_ptr<SCENE::VideoQuadMetal> const quad = mSceneWidget->videoQuad()) {
        SCENE::VideoQuadConfigurationParameters const requested = quad->requestedParams();
        superseded = requested.timeline && (requested.timeline != timeline || requested.frame != frame);
    }
    if (!mStillMode || !superseded)
        noteShownFrame(timeline, frame);
    // A frame whose clip refused it, or that could not be decoded, is reported too, with no images: its
    // error is known by now.
    updateClipError(TIMELINE::frame_t(timeline, frame), frameList.isEmpty());
    emit enableAudioTabSig(timeline->isViewerTimeline());
    displayFrameChanged(TIMELINE::frame_t(timeline, frame), requestSource);
    if (frameList.isEmpty())
        return;

    Clipptr_t const clip = timeline->getClip(long(frame));
    QSize sourceSize(-1, -1);
    if (clip) {
        sourceSize = clip->source_size();
        setDecodeBoxEnabledKeepingIndex(clip->getClipType() != 10);
        if (clip->getClipType() == 4) {
            emit noPictureShown();
            return;
        }
    }
    updateHistogramAndImageTesting(activeFrameType, frameList, sourceSize, clip, 0);
    updatePerFrameMetadata(activeFrameType, frameList);
}

void VideoWindow::colorVersionStep(Clipptr_t const& clip)
{
    int const version = clip->getColorVersion();
    emit sigDisplayChangedColorVersions(version);
    updateGradeSelectionOnColorVersionChange(version >= 3);
}

void VideoWindow::displayFrameChanged(TIMELINE::frame_t const& frame, int)
{
    // A frame of a timeline the viewer has since left, announced late: the panels follow the timeline it
    // shows now, whose own frame comes after.
    TimelinePtr const requested = requestedTimeline();
    if (frame.source && requested && frame.source != requested)
        return;
    updateTimeDisplay(frame);
    TimelinePtr const& timeline = frame.source;
    if (!timeline)
        return;
    emit sigSliderFrameNumChanged(int(frame.frame));
    QList<int> const tracks = mLastUpdatedTimeLine
                                  ? mLastUpdatedTimeLine->findAudioTracksContainingSlugs(frame.frame)
                                  : QList<int>();
    CLIP::frame_t const clipFrame = timeline->getClipFrame(long(frame.frame));
    Clipptr_t const clip = clipFrame.source;

    if (mStillMode) {
        updateInOutButtons(clip);
        update3DControls(clip);
        updateAudioSync();
        emit sigDisplayChangedCC(clip);
        if (clip)
            colorVersionStep(clip);
        emit sigDisplayChangedCCList(clip, timeline->getAllClips());
        emit sigDisplayChangedFramingTool(clip);
    } else {
        emit sigDisplayChangedCC(clip);
        if (clip)
            colorVersionStep(clip);
        emit sigDisplayChangedCCViewer(clip);
        emit sigDisplayChangedFramingTool(clip);
        update3DControls(clip);
    }
    if (clip && clip->getClipType() == 2)
        updateGpuDecodeButtonFromClip(clip);
    // The label names the clip of the slug shown, once for each clip the playhead comes to.
    if (mSourceLabelClip.lock() != clip)
        setTimelineSrcLabelFromClip(clip, mTimelineSource);
    emit sigDisplayChangedAudioTracks(tracks,
                                      mLastUpdatedTimeLine && mLastUpdatedTimeLine->isViewerTimeline());
    sigFrameDisplayed(frame);
}

TIMELINE::frame_t VideoWindow::getFrame()
{
    return sceneFrame();
}

void VideoWindow::setFrame(TIMELINE::frame_t const& frame)
{
    setTimelineAndFrame(frame);
}

void VideoWindow::watchShownLookFiles()
{
    Clipptr_t const clip = getCurrentClip();
    QStringList const files = clip ? TOVA::lookLutFiles(*clip) : QStringList();
    QStringList const watched = mLookFiles->files();
    bool const newlyWatched = !files.isEmpty() && QSet<QString>(files.begin(), files.end()) !=
                                                      QSet<QString>(watched.begin(), watched.end());
    mLookFiles->setFiles(files);
    // A file that changed while no clip that applies it was shown is read again once one is.
    if (newlyWatched && clip->rereadChangedCreativeLut()) {
        sayCreativeLut(*clip);
        mSceneWidget->refreshDisplay();
    }
}

void VideoWindow::sayCreativeLut(TOVA::Clip const& clip)
{
    TOVA::CreativeLutState const lut = TOVA::creativeLutState(clip);
    if (lut.file.isEmpty())
        return;
    if (lut.read)
        emit sigCreativeLutRead(lut.file);
    else
        emit sigCreativeLutUnreadable(lut.file);
}

void VideoWindow::onTimelineLooksChanged(QSet<TOVA::Clip const*> const& clips)
{
    Clipptr_t const shown = getCurrentClip();
    // The clip shown may have changed by a road that reloads no frame (an undo made while another clip
    // was shown): what the viewer holds of a look gone is made anew.
    if (shown && clips.contains(shown.get()))
        mSceneWidget->redrawIfLookChanged();
    for (TOVA::Clip const* clip : clips) {
        if (clip != shown.get()) {
            // As after an edit: the frames of clips whose look stands are kept.
            mSceneWidget->redrawAfterEdit();
            return;
        }
    }
}

void VideoWindow::onLookFilesChanged()
{
    // The table is new, or gone, the look as it was: nothing is saved for it.
    if (Clipptr_t const clip = getCurrentClip()) {
        if (clip->rereadChangedCreativeLut())
            sayCreativeLut(*clip);
        // A LUT that stopped or began reading is watched, or no longer, as the look now applies it.
        mLookFiles->setFiles(TOVA::lookLutFiles(*clip));
    }
    mSceneWidget->refreshDisplay();
}

VideoWindow::Clipptr_t VideoWindow::getCurrentClip()
{
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return Clipptr_t();
    return current.source->getClipFrame(long(current.frame)).source;
}

int64_t VideoWindow::getSequenceFrameNumber()
{
    return mSlider->value();
}

int64_t VideoWindow::getClipFrameNumber()
{
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return 0;
    return current.source->getClipFrame(long(getSequenceFrameNumber())).clipFrame;
}

int64_t VideoWindow::getClipTimelineOffset(Clipptr_t const& clip)
{
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return 0;
    TIMELINE::SlugPtr const slug = current.source->findSlug(clip);
    if (!slug)
        return 0;
    return int64_t(slug->Start()) - int64_t(slug->ClipStart());
}

QList<int64_t> VideoWindow::getClipTimelineOffsets(QList<Clipptr_t> const& clips)
{
    TIMELINE::frame_t const current = sceneFrame();
    QList<int64_t> offsets;
    if (!current.source) {
        for (int i = 0; i < clips.size(); ++i)
            offsets << 0;
        return offsets;
    }
    offsets.reserve(clips.size());
    for (long const offset : current.source->visibleClipOffsets(clips))
        offsets << int64_t(offset);
    return offsets;
}

void VideoWindow::setClipFrameNumber(Clipptr_t const& clip, int64_t frame)
{
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return;
    TIMELINE::SlugPtr const slug = current.source->findSlug(clip);
    if (!slug)
        return;
    auto clipFrame = uint64_t(frame);
    if (clipFrame < slug->ClipStart())
        clipFrame = slug->ClipStart();
    if (clipFrame > slug->ClipEnd())
        clipFrame = slug->ClipEnd();
    setSequenceFrameNumber(slug->clipFrameToTimelineFrame(long(clipFrame)));
}

void VideoWindow::setSequenceFrameNumber(int64_t frame)
{
    onSliderClick();
    mSlider->setValue(int(frame));
    onSliderReleased();
    mIsScrubbing = true;
    mScrubEmulationTimer->start();
}

void VideoWindow::setTimelineSource(int source)
{
    if (source != mTimelineSource || source != TimelineSourceSequence)
        emit timelineSourceChanged(source);
    mTimelineSource = source;

    if (source == TimelineSourceBin || source == TimelineSourceBrowser)
        emit setPixelMaskingCheckboxEnabled(true);
    else if (source == TimelineSourceSequence)
        emit setPixelMaskingCheckboxEnabled(false);

    if (mQlm2Active && mGradeSelection == 0 && mPlayerType == PlayerTypeMain) {
        // The live monitor transform, not a fresh load of every preference.
        mColorTransferLabel->setFullText(
            QString("(%1 / %2)")
                .arg(mPrefsMonitorTransform.getColorSpaceName(), mPrefsMonitorTransform.getGammaName()));
    }

    Clipptr_t const clip = requestedClip();
    if (clip && clip->getClipType() == 2)
        updateGpuDecodeButtonFromClip(clip);
    setTimelineSrcLabelFromClip(clip, source);
}

void VideoWindow::setTimelineSrcToSequence()
{
    setTimelineSource(TimelineSourceSequence);
}

void VideoWindow::showTimelineSrcLabel(bool shown)
{
    if (mPlayerType == PlayerTypeMain)
        mSourceLabel->setVisible(shown);
}

void VideoWindow::setTimelineSrcLabelFromClip(Clipptr_t const& clip, int source)
{
    if (mPlayerType != PlayerTypeMain)
        return;
    mSourceLabelClip = clip;
    if (!clip) {
        mSourceLabel->setFullText(QString());
        return;
    }
    if (clip->getClipType() != 2) {
        mSourceLabel->setFullText("Source: Clip");
        return;
    }
    QString tip = getClipMetadataText(clip);
    QString kind;
    if (clip->getStandAloneClip()) {
        kind = "File Browser";
        tip += QString("\n%1%2").arg(tr("File: "), clip->path());
    } else {
        kind = source == TimelineSourceSequence ? "Timeline" : "Project";
    }
    mSourceLabel->setFullText(QString("Source: %1: %2").arg(kind, clip->name()));
    mSourceLabel->setToolTip(tip);
}
