#pragma once
// The viewer panel: the scene window's picture between a top bar of view controls and a controls panel of
// transport buttons, slider and time readouts. It keeps a timeline position, readout kinds and a slider
// position per workspace, owns the decode settings of viewer frames and follows the frame on screen.

#include "ui/viewer/HistogramMode.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/widgets/TovaFrameSource.h"
#include "viewer/render/FrameStore.h"
#include "viewer/render/SceneMetalWidget.h"

#include "export/formats/OpenInMode.h"
#include "export/jobs/ExportJobDescription.h"
#include "frames/Frame.h"
#include "frames/Mode.h"
#include "look/OutputTransformSettings.h"

#include <QMap>
#include <QMutex>
#include <QPointF>
#include <QSet>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <unordered_map>

class BoostConnectionList;
class FileChangeWatch;
class TimelineLookWatch;
class ClipFramingSettings;
class PLXActionEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class ClipLookPreset;
class BrontalAKBSnapshotSettings;
class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRegExpValidator;
class QSound;
class QVBoxLayout;
class SDIOutputSettings;
class SDIOutputSystem;
class SnapshotExporter;
class SnapshotSettings;
class TovaDropDown;
class TovaElidedLabel;
class TovaPushButton;
class TovaSettings;
class VideoSlider;
class ZarnTovaGeneralSettings;
class ZarnTovaMemorySettings;

namespace TIMELINE {
class TimeLine_Core;
}
namespace TOVA {
class Clip;
class IImageCache;
} // namespace TOVA

namespace vwsrcflags {
// Where a displayed frame was requested from; every producer passes 0.
enum vwsrc_e : int
{
    vwsrc_none = 0,
};
} // namespace vwsrcflags

namespace SCENE {
// The frame store keys a frame list by its serial number; the timeline's lists carry it as `number`.
struct StoredFrameList
{
    TOVA::FrameList list;
    uint64_t serialNumber = 0;
};
using FrameStore = BasicFrameStore<TIMELINE::TimeLine_Core, StoredFrameList, FrameType, int>;
} // namespace SCENE

// The stereo view modes of the context menu.
enum eViewMode : int
{
    ViewModeDefault2D = 0,
};

class VideoWindow : public QWidget,
                    public TOVA::IFrameListTarget,
                    public TovaFrameNumberSource,
                    public TovaFrameSource,
                    public SCENE::SceneWindowHost
{
    Q_OBJECT

public:
    using TimelinePtr = boost::shared_ptr<TIMELINE::TimeLine_Core>;
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

    enum ClipPositionType : int
    {
        CF = 0,
        TF = 1,
        EC = 2,
        AC = 3,
        TC = 4,
        SEC = 5,
        SAC = 6,
        EATC = 7,
    };

    VideoWindow(boost::shared_ptr<SnapshotSettings> snapshotSettings,
                boost::shared_ptr<ZarnTovaMemorySettings> memorySettings,
                boost::shared_ptr<BrontalAKBSnapshotSettings> akbSnapshotSettings,
                boost::shared_ptr<ZarnTovaGeneralSettings> generalSettings,
                QMap<ModeSettings, AppWorkspaces> const& modeWorkspaces,
                boost::shared_ptr<SDIOutputSettings> sdiOutputSettings, PlayerType playerType,
                bool forceSimpleMode, QWidget* parent = nullptr);
    ~VideoWindow() override;

    SCENE::SceneMetalWidget* view() const { return mSceneWidget; }
    // The widget that holds the picture; the main window moves it to a second display and back.
    QWidget* displayWidget() const { return mSceneContainer; }
    // One slug without a clip: what the viewer shows before anything is opened.
    static TimelinePtr placeholderTimeline();
    void addGlobalConnection(boost::signals2::connection const& connection);
    SCENE::DisplayMode getViewMode(int viewMode) const;

    // Frame sources.
    TIMELINE::frame_t getFrame() override;
    int64_t getClipFrameNumber() override;
    int64_t getSequenceFrameNumber() override;
    int64_t getClipTimelineOffset(Clipptr_t const& clip) override;
    QList<int64_t> getClipTimelineOffsets(QList<Clipptr_t> const& clips) override;
    void setClipFrameNumber(Clipptr_t const& clip, int64_t frame) override;
    void setSequenceFrameNumber(int64_t frame) override;
    void setFrame(TIMELINE::frame_t const& frame) override;

    // Timeline source and frame display.
    void setTimelineAndFrame(TIMELINE::frame_t const& frame, int flags = 0);
    void setSource(TIMELINE::frame_t const& frame);
    bool setTimelineFromClip(Clipptr_t const& clip);
    // False when the file gives no clip; `why`, when given, then holds the clip's own error text.
    // `opened`, when given, takes the clip shown.
    bool setTimelineFromFilename(QString const& path, QString* why = nullptr, Clipptr_t* opened = nullptr);
    void scrubToFrame(int64_t frame);
    Clipptr_t getCurrentClip();
    int getTimelineSource() const { return mTimelineSource; }
    unsigned long getTimelineTotal(TIMELINE::frame_t const& frame) const;

    // Workspace and decode modes.
    int getSavedVideoMode();
    int getSavedStillsVideoMode();
    void setVideoDecodeMode(ModeSettings mode, TOVA::Mode decodeMode, bool forceSoftware = false);
    bool getNewGpuDecodeButtonEnableableState();
    bool updateGpuDecode(bool want);
    void setGpuDecodeButtonToolTip(bool on);
    void updateGpuDecodeButton(bool want);
    void updateGpuDecodeButtonFromClip(Clipptr_t const& clip);
    void updateGradeSelectionOnColorVersionChange(bool colorVersion3);
    ModeSettings currentMode() const { return mCurrentMode; }
    bool gpuDecodeOn() const { return mGpuDecodeOn; }

    // Readouts.
    QString calculateMetaDisplay(TIMELINE::frame_t const& frame, ClipPositionType type);
    // A readout the user is typing into keeps its text, unless it is `rekinded`, whose kind was just chosen.
    void updateTimeDisplay(TIMELINE::frame_t const& frame, QLineEdit const* rekinded = nullptr);
    void updateFromMetaEdit(ClipPositionType type, QString const& text);
    void updatePerFrameMetadata(SCENE::FrameType activeFrameType, TOVA::FrameList const& frames);
    void updateHistogramAndImageTesting(SCENE::FrameType activeFrameType, TOVA::FrameList const& frames,
                                        QSize const& sourceSize, Clipptr_t clip, int unused);
    void setTimeLineSrcColorTransferLabel();
    bool inMetaReset() const { return mInMetaReset; }
    bool inDefaultReset() const { return mInDefaultReset; }
    bool instantFrameRate() const { return mInstantFrameRate; }
    OutputTransformSettings::OtsColorVersionOverride standAloneClipsColorVersion() const
    {
        return mStandAloneColorVersion;
    }
    OutputTransformSettings::OtsColorVersionOverride projectClipsColorVersion() const
    {
        return mProjectColorVersion;
    }

    // Transport state used across the panel.
    bool isStillMode() const { return mStillMode; }
    void savePlayState();
    void restorePlayState();

    // Scene window host.
    void keyPressHandler(QKeyEvent* event) override;
    bool hostEvent(QEvent* event) override;

public slots:
    void pause() override;
    void stop();
    void togglePlay();

    // Timeline source and frame display.
    void setTimelineSource(int source);
    void setTimelineSrcToSequence();
    void showTimelineSrcLabel(bool shown);
    void setTimelineSrcLabelFromClip(Clipptr_t const& clip, int source);
    void onUpdateClipOnTimeline(Clipptr_t clip, bool videoWindowTimelineOnly);
    void onUpdateClipOnTimeline(Clipptr_t clip);
    void refresh(Clipptr_t clip);
    void exportPaused();
    void exportAboutToBeResumed();
    void disableCache();
    void redrawCurrentFrame();
    void frame_displayed(TimelinePtr timeline, size_t frame, int activeFrameType, TOVA::FrameList frameList,
                         int requestSource);
    bool onClipClose();

    // Workspace and decode modes.
    void setModeVideoWindow(int mode);
    void clearModeTimelines();
    void K7Qsetup(int mode);
    void setDecodeMode(int index);
    void forceUpdateVideoDecodeMode();
    void setResolutionBoxEnabled(bool enabled);
    void onGpuDecodeClicked();
    void onSetGradeSelection(int index);
    void setQlm2Advanced(bool advanced);

    // Readouts and view settings.
    void onSetLeftMetaDisplay(int index);
    void onSetRightMetaDisplay(int index);
    void onLeftMetaReturnPressed();
    void onRightMetaReturnPressed();
    void setFrameRateDisplay(bool instant);
    void onMonitorTransformSettingsChanged(OutputTransformSettings const* settings);
    // The colour versions the preferences give clips opened alone and clips of a project.
    void onStandAloneClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride value);
    void onProjectClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride value);
    void onSetViewZoom(int index);
    void onSetChannelSelection(int index);
    void onSetAspectRatio(int index);
    void startMetaReset();
    void endMetaReset();
    void startDefaultReset();
    void endDefaultReset();
    void enableMetaResetButton();
    void disableMetaResetButton();
    void enableDefaultResetButton();
    void disableDefaultResetButton();
    void onColorCorrectionStarted();
    void onColorCorrectionFinished();
    void onColorCorrectionChanged();
    void onColorCorrectionBatchStarted();
    void onColorCorrectionBatchFinished();

    // Stereo view modes.
    void onSetViewMode(QAction* action);

    // Transport, frame store, video out and picking: the receivers the controls are wired to.
    void onClipInClicked();
    void onClipInAltClicked();
    void onClipOutClicked();
    void onClipOutAltClicked();
    void setVideoSlatePoint();
    void onVideoSlateAltClicked();
    void goto_head();
    void goto_end();
    void goto_prev_clip();
    void goto_next_clip();
    void fast_reverse(bool checked);
    void fast_forward(bool checked);
    void _on_left_clicked(bool checked);
    void _on_right_clicked(bool checked);
    void loopClipClicked(bool checked);
    void addMarkerRequestedSlot();
    void onSliderClick();
    void onSliderMove(int value);
    void onSliderReleased();
    void finishEmulateScrubbing();
    void onMouseWheelMove(float factor);
    void onMouseDoubleClick();
    void _on_camera_clicked();
    void _on_k7q_snapshot_clicked();
    void onStillSnapshotClicked();
    void onStillModeChanged(bool still);
    void onStoreButtonPress(int index);
    void onStoreButtonRelease(int index);
    void onStoreTimeout();
    void onStoreSelect(int index);
    void onStoreFrame(int index);
    void onStoreSelectShortcut(int index);
    void onStoreStoreShortcut(int index);
    void displayFrameStore(int index);
    void framestore_showLive();
    void saveSnapshot(int snapshotType);
    void saveSnapshot(Clipptr_t const& clip, long frame);
    void saveSnapshot(QList<Clipptr_t> const& clips, OpenInMode mode);
    void addStills(QMap<Clipptr_t, QList<long>> const& stills);
    void onVideoOutClicked(bool checked);
    void toggleLeftEye(bool checked);
    void toggleRightEye(bool checked);
    void handleWhiteBalance(QPointF const& position);
    void handleColorMatch(QPointF const& left, QPointF const& right);
    void checkEnablePixelMasking1(bool enabled);
    void onMouseMoved();
    void onFramingGuidesChanged(int x, int y, int w, int h, bool moved);
    void hideFullscreenWidgets();
    void contextSaveVmk();
    void onVideoOutShortcutKey();
    void onVideoOutEnable(bool on);
    void setFullscreenMode(bool fullscreen);
    void toggleActiveEyes();
    void onActiveEyeChanged(bool left);
    void onFramingChanged(boost::shared_ptr<ClipFramingSettings> settings);
    void startWhiteBalancePicking();
    void cancelPickWBMode();
    void plxActionEventOccurred(PLXActionEvent* event);
    void onDumpStats();
    void onToggleGraphs();
    void onToggleGrade();
    void onSdiOutputSettingsChanged();
    void playbackStopped(TimelinePtr timeline, size_t frame);
    void playClip(long unused, bool stop, QPushButton* button, bool autoAdjust, bool autoAdjustFromMax);
    void playForwardIncremental();
    void playBackwardIncremental();
    void resetPlayButtons();
    void frameForward();
    void frameBackward();
    void slider_action(long frame);
    void onSliderClickAt(long frame);
    void goto_next_clip_timeline();
    void goto_prev_clip_timeline();
    void onMarkersChanged();
    void showFullscreenWidgets();

signals:
    void setVideoScrubberBuffer(size_t frames);
    void stillModeChanged(bool still);
    void sigDisplayChangedCC(Clipptr_t clip);
    // The shown clip's creative LUT read again after its file changed, or no longer readable.
    void sigCreativeLutRead(QString const& file);
    void sigCreativeLutUnreadable(QString const& file);
    void sigDisplayChangedColorVersions(int colorVersion);
    void sigDisplayChangedCCList(Clipptr_t clip, QList<Clipptr_t> clips);
    void sigDisplayChangedCCViewer(Clipptr_t clip);
    void sigSliderFrameNumChanged(int frame);
    void sigDisplayChangedFramingTool(Clipptr_t clip);
    void sigDisplayChangedAudioTracks(QList<int> tracks, bool isVideoWindowTimeline);
    void stillHistogram(bool still, bool flag, TOVA::Frame::FrameType activeFrameType, TOVA::FrameList frames,
                        QSize size);
    void stillImageTesting(bool still, bool flag, int activeFrameType, TOVA::FrameList frames, QSize size);
    void setHistogramViewMode(bool single, HistogramMode mode);
    // A frame of a clip without picture (an audio clip) is on screen: the scopes have nothing to show.
    void noPictureShown();
    void updateLevels(bool still, boost::shared_ptr<void> buffer);
    void requestPushLook();
    void requestPopLook();
    void requestResetColorCorrectionToMeta();
    void requestResetColorCorrectionToDefault();
    void decodeModeChanged(int mode);
    void clipRefreshed(QList<Clipptr_t> clips);
    // A frame on screen turned out damaged: what the clip's other views show of it changed now.
    void clipFoundDamaged(Clipptr_t clip);
    void enableAudioTabSig(bool enable);
    void openInPLX();
    void openMetadataViewer();
    // Alt+1 … Alt+6: copy the current look into look memory 0 … 5.
    void copyLookRequested(int memory);
    void setTimeMarkers(void* markers);
    void timelineSourceChanged(int source);
    void frameDisplayedFinished();
    void turnOffPixelMaskEditing();
    void checkedEnablePixelMasking2(bool pmEnabled, bool k7qclipLoaded, bool isColor, bool hasPin,
                                    bool validResolution, bool thrummIsOff, bool validCrop, bool validFit,
                                    bool validFlip, bool validRotation);
    void setPixelMaskingCheckboxEnabled(bool enable);
    void setViewportMagFilter(int filter);
    void refreshDisplay();
    void showSnapshotSettingsRequested();
    void exportSnapshot(ExportJobDescriptionPtr job);
    void addClipsToBinRequested(QList<Clipptr_t> clips);
    void sigExitFullScreenMode();
    void clipsDropped(QList<Clipptr_t> clips, QMimeData const* mimeData);
    void loadLookRequested(boost::shared_ptr<ClipLookPreset> look);
    void whiteBalanceHoveredOver(float temperature, float tint);
    void colorMatchHoveredOver();
    void handleColorMatch(size_t frame, QPointF left, QPointF right);
    void framingChanged(int x, int y, int w, int h, bool moved);
    void checkedEnablePixelMasking1(bool pmEnabled, bool k7qclipLoaded, bool isColor, bool hasPin,
                                    bool validResolution, bool thrummIsOff);
    void thrummGpuDecodeSettingsChanged();
    void gpuDecodeSettingsChanged();
    void nextClipClicked();
    void prevClipClicked();
    void addMarkerRequested(int rating);
    void sigDisplayChangedAudioSyncTool(Clipptr_t clip, int64_t clipFrame);
    void sigDisplayChangedAudioSyncToolList(TimelinePtr timeline, Clipptr_t clip, QList<Clipptr_t> clips,
                                            int64_t clipFrame, int64_t timelineFrame);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void updateFromTimelineChange();

private:
    friend class VideoWindowTestAccess;

    void setupUI();
    void setupTopBar();
    void setupControlsPanel();
    void setupViewDropDowns();
    void setupContextMenu();
    void setupConnections();
    void setupThrumm();
    void setupGpuDecode();
    void setupPlayback();
    void setStillMode(bool still);
    void clipInOutClicked(bool out);
    void clearInOut(bool out);
    void updateInOutButtons(Clipptr_t const& clip);
    void setSlateFrame(bool clear);
    void prepareTimeMarkersForSlider();
    void updateAudioSync();
    void update3DControls(Clipptr_t const& clip);
    void set3dControlsEnabled(bool enabled, SCENE::DisplayMode* displayMode);
    bool handleKey(QKeyEvent* event);
    bool passSceneKey(QKeyEvent* event);
    void setupFrameStore();
    void refreshGpuDecodeButton();
    void setMetaDisplay(ClipPositionType type, QLineEdit* edit);
    // The readout's mask, length, validator and whether it takes typing, for its kind.
    void setReadoutKind(ClipPositionType type, QLineEdit* edit);
    void setTimelineBounds(TimelinePtr const& timeline);
    void updateClipName(TIMELINE::frame_t const& frame);
    // Shows above the picture why the clip at the frame shows no frames, or hides the line; `noPicture`
    // when the frame shown came without images.
    void updateClipError(TIMELINE::frame_t const& frame, bool noPicture = false);
    void displayFrameChanged(TIMELINE::frame_t const& frame, int requestSource);
    void colorVersionStep(Clipptr_t const& clip);
    void setDecodeBoxEnabledKeepingIndex(bool enabled);
    void fillReadoutBox(TovaDropDown* box, QList<int> const& kinds, int stored, int fallbackIndex);
    void storeLiveFrame(int index);
    void setButtonChecked(int64_t store, bool checked);
    void onTimelineEdited(bool slugsChanged);
    // What follows an edit of the sequence's slugs: the decode box, the slider's markers and the marker list.
    void followEditedSlugs();
    // On a clip timeline, the picture shown before its clip's in point moved (an undo of it as well).
    void keepShownClipFrame();
    void noteShownFrame(TimelinePtr const& timeline, unsigned long frame);
    // The LUT files the shown clip's look applies are watched; one another program changed is read again
    // for the frame shown, which is made anew.
    void watchShownLookFiles();
    void onLookFilesChanged();
    void sayCreativeLut(TOVA::Clip const& clip);
    // Another clip of the shown timeline than the one on screen took another look: the frames kept of it
    // are made anew (the one on screen follows the grading panel).
    void onTimelineLooksChanged(QSet<TOVA::Clip const*> const& clips);
    AppWorkspaces workspaceOf(ModeSettings mode);
    TIMELINE::frame_t sceneFrame() const;
    // The timeline the viewer asked the scene for last: shown, or about to be.
    TimelinePtr requestedTimeline() const;
    // The clip under the playhead of the source the scene was last handed, taken or not yet.
    Clipptr_t requestedClip();

    // Request signals of the commands the main window runs.
public:
    boost::signals2::signal<void(Clipptr_t, int64_t, bool, bool)> sigSetInPoint;
    boost::signals2::signal<void(Clipptr_t, int64_t, bool)> sigSetOutPoint;
    boost::signals2::signal<void(Clipptr_t, int64_t)> sigSetVideoSlatePoint;
    boost::signals2::signal<void(Clipptr_t, bool)> sigSetLeftEyeActive;
    boost::signals2::signal<void(TIMELINE::frame_t)> sigFrameDisplayed;

private:
    int64_t mLastUpdatedFrame = 0;
    TimelinePtr mLastUpdatedTimeLine;
    // The picture last asked for or shown, as its timeline, clip and clip frame: a clip timeline whose in
    // point moves keeps showing that picture.
    TimelinePtr mShownTimeline;
    Clipptr_t mShownClip;
    int64_t mShownClipFrame = 0;
    // The frame last shown, as the scopes and levels were offered it.
    SCENE::FrameType mShownFrameType = 0;
    TOVA::FrameList mShownFrames;
    QSize mShownSourceSize{-1, -1};
    SCENE::FrameStore mFrameStore;
    QActionGroup* mViewModeGroup = nullptr;
    int m3dControlState = 0;
    int64_t mShownStore = 0;
    int64_t mPressedStore = 0;
    QTimer mStoreHoldTimer;
    QMutex mStoreMutex;
    QVector<QPushButton*> mStoreButtons;

    QFrame* mTopBar = nullptr;
    QPushButton* mLeftEyeButton = nullptr;
    QPushButton* mRightEyeButton = nullptr;
    TovaPushButton* mResetToMetaButton = nullptr;
    TovaPushButton* mResetToDefaultButton = nullptr;
    QPushButton* mStoreButton1 = nullptr;
    QPushButton* mStoreButton2 = nullptr;
    QPushButton* mStoreButton3 = nullptr;
    TovaDropDown* mAspectBox = nullptr;
    TovaDropDown* mDecodeBox = nullptr;
    TovaDropDown* mZoomBox = nullptr;
    TovaDropDown* mChannelBox = nullptr;
    TovaDropDown* mGradeBox = nullptr;
    SCENE::SceneMetalWidget* mSceneWidget = nullptr;
    QWidget* mSceneContainer = nullptr;
    QFrame* mControlsPanel = nullptr;
    TovaPushButton* mSetInButton = nullptr;
    QPushButton* mLoopButton = nullptr;
    TovaPushButton* mSnapshotButton = nullptr;
    QPushButton* mK7QSnapshotButton = nullptr;
    QPushButton* mStillSnapshotButton = nullptr;
    QPushButton* mOpenInPlxButton = nullptr;
    TovaPushButton* mSlateButton = nullptr;
    QPushButton* mGotoHeadButton = nullptr;
    QPushButton* mPrevClipButton = nullptr;
    QPushButton* mFastReverseButton = nullptr;
    QPushButton* mPlayReverseButton = nullptr;
    QPushButton* mPlayButton = nullptr;
    QPushButton* mFastForwardButton = nullptr;
    QPushButton* mNextClipButton = nullptr;
    QPushButton* mGotoEndButton = nullptr;
    QPushButton* mMonitorOutButton = nullptr;
    QPushButton* mGpuDecodeButton = nullptr;
    QPushButton* mOpenMetadataButton = nullptr;
    QPushButton* mMarkerButton = nullptr;
    TovaPushButton* mSetOutButton = nullptr;
    VideoSlider* mSlider = nullptr;
    QLineEdit* mLeftMetaEdit = nullptr;
    TovaDropDown* mLeftMetaBox = nullptr;
    QLabel* mFpsLabel = nullptr;
    QLabel* mClipNameLabel = nullptr;
    QLabel* mClipErrorLabel = nullptr;
    QLineEdit* mRightMetaEdit = nullptr;
    TovaDropDown* mRightMetaBox = nullptr;
    QLabel* mFrameInfoLabel = nullptr;
    QPushButton* mContextMenuButton = nullptr;
    QVBoxLayout* mMainLayout = nullptr;
    TovaElidedLabel* mSourceLabel = nullptr;
    // The clip the source label names.
    boost::weak_ptr<TOVA::Clip> mSourceLabelClip;
    TovaElidedLabel* mColorTransferLabel = nullptr;

    PlayerType mPlayerType;
    boost::shared_ptr<TOVA::IImageCache> mImageCache;
    int mRightDisplayType = CF;
    int mLeftDisplayType = AC;
    QString mLastTimeCodeText;
    float mLastClipFrameRate = 0;
    int64_t mLastClipFrame = 0;
    bool mIsScrubbing = false;
    bool mStillMode = true;
    bool mLastPlayWasStop = false;
    bool mGpuDecodeOn = false;
    bool mVideoOutOn = false;
    int mSdiMode = 0;
    bool mInstantFrameRate = false;
    QPushButton* mLastPlayButton = nullptr;
    QSound* mShutterSound = nullptr;
    boost::shared_ptr<BoostConnectionList> mTimelineConnections;
    boost::shared_ptr<BoostConnectionList> mGlobalConnections;
    boost::shared_ptr<BoostConnectionList> mStereoConnections;
    QTimer* mTimelineChangeTimer = nullptr;
    // One edit tells of each track it changed, an undo twice: their follow-up runs once, on the next turn.
    QTimer* mSlugsEditedTimer = nullptr;
    FileChangeWatch* mLookFiles = nullptr;
    TimelineLookWatch* mTimelineLooks = nullptr;
    QRegExpValidator* mTimecodeValidator = nullptr;
    // The frame readouts: a number of any length up to ten digits, as typed.
    QRegExpValidator* mFrameNumberValidator = nullptr;
    boost::shared_ptr<SnapshotExporter> mSnapshotExporter;
    bool mFullscreen = false;
    QList<QWidget*> mFullscreenWidgets;
    QTimer* mOverlayHideTimer = nullptr;
    Clipptr_t mStereoClip;
    boost::shared_ptr<ZarnTovaMemorySettings> mMemorySettings;
    bool mInMetaReset = false;
    bool mInDefaultReset = false;
    bool mGpuDecodeEnvironmentCapable = true;
    bool mClipGpuDecodeCapable = true;
    bool mClipSettingsGpuDecodeCapable = true;
    bool mPlayStateSaved = false;
    int mSavedSceneState = 0;
    int mDecodeIndex = 8;
    boost::shared_ptr<SDIOutputSettings> mSdiOutputSettings;
    boost::shared_ptr<SDIOutputSystem> mSdiOutputSystem;
    bool mForceSimpleMode;
    bool mQlm2Active = false;
    bool mQlm2Advanced = false;
    int mGradeSelection = 0;
    // The transform last handed in (from the preferences) and the one given to the scene.
    OutputTransformSettings mPrefsMonitorTransform;
    OutputTransformSettings mMonitorTransform;
    OutputTransformSettings::OtsColorVersionOverride mStandAloneColorVersion =
        OutputTransformSettings::Qlm2ColorVersionOverride;
    OutputTransformSettings::OtsColorVersionOverride mProjectColorVersion =
        OutputTransformSettings::Qlm2ColorVersionOverride;
    // The clips on the slider whose marker changes are followed, by address; the weak pointer tells a clip
    // from a later one at the same address.
    struct MarkerFollow
    {
        boost::weak_ptr<TOVA::Clip> clip;
        boost::signals2::connection connection;
    };
    std::unordered_map<TOVA::Clip const*, MarkerFollow> mMarkerFollowed;
    void* mTimeMarkers = nullptr;
    QTimer* mScrubEmulationTimer = nullptr;
    TovaSettings* mSettings = nullptr;
    ModeSettings mCurrentMode = ModeMotion;
    QMap<AppWorkspaces, TIMELINE::frame_t> mWorkspaceFrames;
    QMap<AppWorkspaces, int64_t> mWorkspaceSequenceFrames;
    QMap<AppWorkspaces, ClipPositionType> mWorkspaceLeftDisplay;
    QMap<AppWorkspaces, ClipPositionType> mWorkspaceRightDisplay;
    QMap<ModeSettings, AppWorkspaces> mModeWorkspaces;
    int mTimelineSource = TimelineSourceBin;
    boost::signals2::connection mSdiSettingsConnection;
};
