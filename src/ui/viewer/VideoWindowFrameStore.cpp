// The frame store's three held pictures, snapshots of the picture and one-frame stills for the bin.

#include "ui/viewer/VideoWindow.h"

#include "clip/Clip.h"
#include "clip/kinds/StillClip.h"
#include "core/Logger.h"
#include "export/jobs/SnapshotExporter.h"
#include "timeline/TimeLine_Core.h"
#include "ui/widgets/TovaPushButton.h"

#include <QAction>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>
#include <QSignalMapper>
#include <QSound>

#include <boost/make_shared.hpp>

namespace {

// Holds up to three pictures beside the live one, and turns the current picture into export jobs
// or still clips. mShownStore tells which store is on screen, 0 meaning live, and mPressedStore
// which button was pressed last. A press starts a hold timer, and the release reads that timer to
// choose between storing and then selecting, or selecting alone. An export snapshot of the current
// picture goes back to live first. Results leave as the signals exportSnapshot and
// addClipsToBinRequested.
enum SnapshotType : int
{
    SnapshotStill = 0,
    SnapshotK7Q = 1,
};

} // namespace

void VideoWindow::setupFrameStore()
{
    // Other player types get no mappings and no hold timer setup.
    if (mPlayerType != PlayerTypeMain)
        return;
    auto* pressMapper = new QSignalMapper(this);
    auto* releaseMapper = new QSignalMapper(this);
    auto* selectMapper = new QSignalMapper(this);
    auto* storeMapper = new QSignalMapper(this);
    // Stores are numbered from 1 because 0 stands for the live picture everywhere in the frame
    // store code.
    for (int i = 1; i <= 3; ++i) {
        QPushButton* button = mStoreButtons[i];
        pressMapper->setMapping(button, i);
        releaseMapper->setMapping(button, i);
        connect(button, &QPushButton::pressed, pressMapper, qOverload<>(&QSignalMapper::map));
        connect(button, &QPushButton::released, releaseMapper, qOverload<>(&QSignalMapper::map));
        auto* select = new QAction(this);
        // Without this, a held shortcut key would trigger again and again, and each repeat would
        // switch between the store and the live picture.
        select->setAutoRepeat(false);
        selectMapper->setMapping(select, i);
        connect(select, &QAction::triggered, selectMapper, qOverload<>(&QSignalMapper::map));
        addAction(select);
        auto* store = new QAction(this);
        store->setAutoRepeat(false);
        storeMapper->setMapping(store, i);
        connect(store, &QAction::triggered, storeMapper, qOverload<>(&QSignalMapper::map));
        addAction(store);
    }
    connect(pressMapper, &QSignalMapper::mappedInt, this, &VideoWindow::onStoreButtonPress);
    connect(releaseMapper, &QSignalMapper::mappedInt, this, &VideoWindow::onStoreButtonRelease);
    connect(selectMapper, &QSignalMapper::mappedInt, this, &VideoWindow::onStoreSelectShortcut);
    connect(storeMapper, &QSignalMapper::mappedInt, this, &VideoWindow::onStoreStoreShortcut);
    mStoreHoldTimer.setSingleShot(true);
    mStoreHoldTimer.setInterval(1000);
    connect(&mStoreHoldTimer, &QTimer::timeout, this, &VideoWindow::onStoreTimeout);
}

void VideoWindow::setButtonChecked(int64_t store, bool checked)
{
    // Store 0, an index past the end and an empty slot are ignored, so callers may pass
    // mShownStore or mPressedStore without checking them first.
    if (store > 0 && store < mStoreButtons.size() && mStoreButtons[int(store)])
        mStoreButtons[int(store)]->setChecked(checked);
}

void VideoWindow::storeLiveFrame(int index)
{
    // The frame is stored only when the player stands still on the live picture. With a store on
    // screen nothing is written, so a held picture is not copied into another store.
    if (index != 0 && mStillMode && mShownStore == 0)
        mFrameStore.store_frame(index);
}

void VideoWindow::onStoreButtonPress(int index)
{
    mStoreHoldTimer.start(1000);
    mPressedStore = index;
    // The shown store's button is cleared at once. If the pressed store then proves empty,
    // onStoreSelect checks the shown one again.
    if (mShownStore != 0 && mShownStore != index)
        setButtonChecked(mShownStore, false);
    setButtonChecked(index, true);
}

void VideoWindow::onStoreTimeout()
{
    // If the release handler already holds the mutex, it decides what the button shows, so the
    // timeout gives up instead of waiting.
    if (!mStoreMutex.tryLock())
        return;
    // The button goes off while it is still held down, which shows that the hold time has passed
    // and that letting go will store.
    setButtonChecked(mPressedStore, false);
    mStoreMutex.unlock();
}

void VideoWindow::onStoreButtonRelease(int index)
{
    QMutexLocker locker(&mStoreMutex);
    // A timer still running means a press shorter than 1000 ms, which only selects. After 1200 ms
    // the timer has fired, so the live frame is stored first and then selected.
    if (mStoreHoldTimer.isActive())
        mStoreHoldTimer.stop();
    else
        storeLiveFrame(index);
    onStoreSelect(index);
}

void VideoWindow::onStoreSelect(int index)
{
    // Selecting the store already on screen goes back to live. With store 2 shown, index 2
    // displays 0 and clears both the pressed and the shown number.
    if (index == mShownStore) {
        if (index != 0)
            displayFrameStore(0);
        if (mPressedStore != 0) {
            setButtonChecked(mPressedStore, false);
            mPressedStore = 0;
        }
        if (mShownStore != 0) {
            setButtonChecked(mShownStore, false);
            mShownStore = 0;
        }
        return;
    }
    if (!mStillMode)
        return;
    // mShownStore changes only when the store holds a picture; an empty store leaves the screen as
    // it was.
    if (mFrameStore.framestore_valid(index)) {
        displayFrameStore(index);
        mShownStore = index;
        setButtonChecked(index, true);
    } else if (mShownStore != 0) {
        setButtonChecked(mShownStore, true);
    }
}

void VideoWindow::onStoreFrame(int index)
{
    storeLiveFrame(index);
}

void VideoWindow::onStoreSelectShortcut(int index)
{
    // Press and release follow each other directly, so the timer is still running and the release
    // takes the select path without storing.
    onStoreButtonPress(index);
    onStoreButtonRelease(index);
}

void VideoWindow::onStoreStoreShortcut(int index)
{
    onStoreButtonPress(index);
    // Stores directly, since onStoreButtonRelease would find the timer just started and skip the
    // storing.
    storeLiveFrame(index);
    onStoreSelect(index);
}

void VideoWindow::displayFrameStore(int index)
{
    SCENE::FrameStore::TimelinePtr timeline;
    SCENE::StoredFrameList stored = mFrameStore.framestore_getFrameList(index, timeline);
    // A stored frame list is displayed as it is. Store 0, or a store without a list, goes through
    // the timeline and frame number instead.
    if (index != 0 && !stored.list.isEmpty()) {
        mSceneWidget->display(stored.list, timeline);
        return;
    }
    unsigned long const frame = mFrameStore.framestore_getFrame(index, timeline);
    if (timeline)
        mSceneWidget->setTimeline(timeline, frame, true);
}

void VideoWindow::framestore_showLive()
{
    // The picture is switched while mShownStore still names the store; the numbers are cleared
    // last because setButtonChecked needs them. Unlike onStoreSelect, this also works while the
    // player is moving.
    if (mShownStore != 0)
        displayFrameStore(0);
    if (mPressedStore != 0) {
        setButtonChecked(mPressedStore, false);
        mPressedStore = 0;
    }
    if (mShownStore != 0) {
        setButtonChecked(mShownStore, false);
        mShownStore = 0;
    }
}

void VideoWindow::onStillModeChanged(bool still)
{
    if (still)
        resetPlayButtons();
    mSnapshotButton->setEnabled(still);
    mK7QSnapshotButton->setEnabled(still);
    if (mPlayerType == PlayerTypeMain) {
        // In stills import the in and out buttons keep the state they have, whatever the still
        // mode.
        if (mCurrentMode != ModeStillsImport) {
            mSetInButton->setEnabled(still);
            mSetOutButton->setEnabled(still);
        }
        mSlateButton->setEnabled(still);
    }
    mLeftMetaEdit->setReadOnly(!still);
    mRightMetaEdit->setReadOnly(!still);
}

void VideoWindow::_on_camera_clicked()
{
    if (mShutterSound)
        mShutterSound->play();
    saveSnapshot(int(SnapshotStill));
}

void VideoWindow::_on_k7q_snapshot_clicked()
{
    Logger::Instance().submitEvent(AnalyticsEventCategory::UI, "K7Q Snapshot", "Clicked", 0);
    if (mShutterSound)
        mShutterSound->play();
    saveSnapshot(int(SnapshotK7Q));
}

void VideoWindow::saveSnapshot(int snapshotType)
{
    // Leaves any held picture before sceneFrame() is read, so the job is built with the live
    // picture back on screen.
    framestore_showLive();
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return;
    ExportJobDescriptionPtr const job = snapshotType == SnapshotK7Q
                                            ? mSnapshotExporter->generateK7QSnapshotExportJob(current)
                                            : mSnapshotExporter->generateExportJob(current);
    if (job)
        emit exportSnapshot(job);
}

void VideoWindow::saveSnapshot(Clipptr_t const& clip, long frame)
{
    if (ExportJobDescriptionPtr const job = mSnapshotExporter->generateExportJob(clip, frame))
        emit exportSnapshot(job);
}

void VideoWindow::saveSnapshot(QList<Clipptr_t> const& clips, OpenInMode mode)
{
    for (Clipptr_t const& clip : clips) {
        ExportJobDescriptionPtr const job = mSnapshotExporter->generateExportJob(clip, mode);
        // The first clip without a job ends the batch. If the third of five fails, the first two
        // have already been sent and the last two are not tried.
        if (!job)
            return;
        emit exportSnapshot(job);
    }
}

void VideoWindow::onStillSnapshotClicked()
{
    Logger::Instance().submitEvent(AnalyticsEventCategory::UI, "Still Snapshot", "Clicked", 0);
    TIMELINE::frame_t const current = sceneFrame();
    if (!current.source)
        return;
    // The timeline position is translated into the source clip's own frame number, which is what
    // the still has to refer to.
    CLIP::frame_t const clipFrame = current.source->getClipFrame(long(current.frame));
    if (!clipFrame.source || clipFrame.source->getClipType() != 2)
        return;
    long const frame = long(clipFrame.clipFrame);
    // The same frame is given twice, as both ends of the range, so the still is one frame long.
    Clipptr_t const still =
        boost::make_shared<TOVA::StillClip>(clipFrame.source, frame, frame, QString(), QByteArray());
    emit addClipsToBinRequested(QList<Clipptr_t>{still});
}

void VideoWindow::addStills(QMap<Clipptr_t, QList<long>> const& stills)
{
    // Stills are gathered first and sent in one signal. Two frames of one clip and one of another
    // give a list of three; an empty map still sends an empty list.
    QList<Clipptr_t> clips;
    for (auto it = stills.cbegin(); it != stills.cend(); ++it)
        for (long frame : it.value())
            clips.append(
                boost::make_shared<TOVA::StillClip>(it.key(), frame, frame, QString(), QByteArray()));
    emit addClipsToBinRequested(clips);
}
