/*
 * Builds the viewer as one column of top bar, error line, scene and control panel, and ties their
 * signals to the window's slots. The constructor first makes the objects the widgets depend on,
 * then runs setupUI, which creates the widgets, and setupConnections, which connects them and
 * calls further setup methods; that order has to stay. The player type decides which buttons
 * exist, so code that touches a main-only button must make the same test. Boost connections are
 * collected in lists or members and cut in the destructor, because their slots can hold a plain
 * pointer to the window.
 */
#include "ui/viewer/VideoWindow.h"

#include "core/BoostConnectionList.h"
#include "core/FileChangeWatch.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "export/jobs/SnapshotExporter.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "frames/sdi/SDIOutputSystem.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "ui/viewer/TimelineLookWatch.h"
#include "ui/widgets/ReadOnlyFieldKeys.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaElidedLabel.h"
#include "ui/widgets/TovaFakeSplitterHandle.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/VideoSlider.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegExpValidator>
#include <QSound>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

#include <system_error>
#include <thread>
#include <vector>

namespace {

// Whether `count` threads of the default stack size can run at once now.
bool threadsCanStart(int count)
{
    // The threads are joined only after the last start, so they hold their resources side by side.
    // Starting and joining them one at a time would show no more than that there is room for one.
    std::vector<std::thread> started;
    bool room = true;
    try {
        for (int i = 0; i < count; ++i)
            started.emplace_back([] {});
    } catch (std::system_error const&) {
        // std::thread reports a failed start by throwing system_error, which also ends the loop,
        // so the vector then holds only the threads that did start.
        room = false;
    }
    // Runs after success and failure alike: destroying a std::thread that is still joinable calls
    // std::terminate.
    for (std::thread& thread : started)
        thread.join();
    return room;
}

constexpr int TransportButtonWidth = 30;
constexpr int TransportButtonHeight = 26;

QString const ReadoutHelp = QStringLiteral(
    "CF = Clip Frame\nTF = Timeline Frame\nEC = Edge Timecode\nAC = Absolute Timecode\nTC = Timeline "
    "Timecode\nSEC = Active Eye Edge Timecode\nSAC = Active Eye Absolute Timecode\nEATC = External Audio "
    "Timecode");

// A label's position is its number. addItems stores the index as the item's data, and AC and CF
// are used as indexes into this list, so its order must stay in step with those constants.
QStringList const ReadoutLabels = {"CF", "TF", "EC", "AC", "TC", "SEC", "SAC", "EATC"};

// One line of the stereo menu. viewMode is the number that getViewMode turns into a display mode;
// it and stereo travel together in the action's data.
struct ViewModeEntry
{
    char const* text;
    int viewMode;
    bool stereo;
};

// The order here is only the order in the menu, as each entry carries its own number:
// "Side-by-Side (Half)" stands second but has view mode 3, which ViewModeDisplay maps to display
// mode 1.
ViewModeEntry const ViewModeMenu[] = {
    {"Default 2D", 0, false},           {"Side-by-Side (Half)", 3, true},
    {"Top-and-Bottom", 2, true},        {"DLP Quincunx", 11, true},
    {"Line Interleave Left", 12, true}, {"Line Interleave Right", 13, true},
    {"CheckerBoard", 14, true},         {"Difference", 15, true},
    {"Overlay 50%", 5, true},           {"Color Anaglyph Red/Cyan", 6, true},
    {"Optimized Anaglyph", 9, true},    {"Half-Color Anaglyph", 8, true},
    {"True Anaglyph", 7, true},
};

// Display mode by view mode 0 to 19.
SCENE::DisplayMode const ViewModeDisplay[] = {0,  15, 2, 1, 14, 14, 9,  11, 12, 10,
                                              14, 4,  5, 6, 7,  13, 14, 14, 14, 1};

QAction* createViewModeAction(QString const& text, int viewMode, bool stereo, QObject* parent)
{
    auto* action = new QAction(text, parent);
    action->setCheckable(true);
    // The view mode must stay the first element, since onSetViewMode reads it by position.
    action->setData(QVariantList{viewMode, stereo});
    return action;
}

void addItems(TovaDropDown* box, QStringList const& items)
{
    // The data counts from 0 on each call, so it equals the item's index only if the box was empty
    // before.
    for (int i = 0; i < items.size(); ++i)
        box->addItem(items[i], i);
}

void setTransportSize(QPushButton* button)
{
    button->setFixedSize(TransportButtonWidth, TransportButtonHeight);
}

// A row of buttons with a 4-pixel space after each but the last of a run; nullptr stands for a stretch.
void addButtonRow(QHBoxLayout* row, QList<QWidget*> const& items)
{
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i]) {
            row->addStretch(1);
            continue;
        }
        row->addWidget(items[i]);
        // The test looks at the end of the list, not at the next item: in {a, b, nullptr, c} both
        // a and b are followed by 4 pixels, b's lying before the stretch, and c by none.
        if (i + 1 < items.size())
            row->addSpacing(4);
    }
}

} // namespace

VideoWindow::VideoWindow(boost::shared_ptr<SnapshotSettings> snapshotSettings,
                         boost::shared_ptr<ZarnTovaMemorySettings> memorySettings,
                         boost::shared_ptr<BrontalAKBSnapshotSettings>,
                         boost::shared_ptr<ZarnTovaGeneralSettings> generalSettings,
                         QMap<ModeSettings, AppWorkspaces> const& modeWorkspaces,
                         boost::shared_ptr<SDIOutputSettings> sdiOutputSettings, PlayerType playerType,
                         bool forceSimpleMode, QWidget* parent)
    : QWidget(parent), mFrameStore(3), mPlayerType(playerType), mForceSimpleMode(forceSimpleMode)
{
    mStoreHoldTimer.setSingleShot(true);
    mStoreHoldTimer.setInterval(1000);
    // Separate lists let one group of connections be cut without touching the others; the
    // destructor empties all three.
    mTimelineConnections = boost::make_shared<BoostConnectionList>();
    mGlobalConnections = boost::make_shared<BoostConnectionList>();
    mStereoConnections = boost::make_shared<BoostConnectionList>();
    mSnapshotExporter = boost::make_shared<SnapshotExporter>(snapshotSettings, generalSettings);
    // The memory settings and the SDI output system made below are handed to the scene widget in
    // setupUI, so both must be set before that call.
    mMemorySettings = memorySettings;
    mSdiOutputSettings = sdiOutputSettings;
    mSdiOutputSystem = boost::make_shared<SDIOutputSystem>();
    mSettings = new TovaSettings(this);
    mModeWorkspaces = modeWorkspaces;

    // Registering the type by name lets Qt copy such an argument into a queued call; it has to be
    // done before the first such call.
    qRegisterMetaType<vwsrcflags::vwsrc_e>("vwsrcflags::vwsrc_e");

    setupUI();

    // The window is its own event filter, and setupControlsPanel puts the same filter on the two
    // readouts, so one eventFilter method receives the events of all three.
    installEventFilter(this);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);

    // Qt's sound loader starts a thread of its own, which starts the network and bus threads of its file
    // access, and when one of them cannot start it waits for ever, at the latest when the window closes:
    // short of room for these threads, the viewer goes without its shutter sound and says so.
    if (threadsCanStart(4))
        mShutterSound = new QSound(ZarnApplication::appResourcesPath() + "/sounds/camera_shutter.wav", this);
    else
        Logger::Instance().log(Logger::LevelWarning,
                               "The shutter sound is off: no thread could be started to load it");

    // Needs the widgets that setupUI made. It also fills the drop-downs and runs the playback,
    // frame store and GPU decode setup, so the code below can count on these.
    setupConnections();
    K7Qsetup(6);

    connect(mSceneWidget, &SCENE::SceneMetalWidget::handleWhiteBalance, this,
            &VideoWindow::handleWhiteBalance);
    connect(mSceneWidget, &SCENE::SceneMetalWidget::handleColorMatch, this,
            qOverload<QPointF const&, QPointF const&>(&VideoWindow::handleColorMatch));
    connect(mSceneWidget, &SCENE::SceneMetalWidget::toggleLeftEye, this, &VideoWindow::toggleLeftEye);
    connect(mSceneWidget, &SCENE::SceneMetalWidget::toggleRightEye, this, &VideoWindow::toggleRightEye);

    mTopBar->lower();

    // Starting a running QTimer begins its wait again, so starts less than 300 ms apart end in one
    // updateFromTimelineChange, 300 ms after the last of them.
    mTimelineChangeTimer = new QTimer(this);
    mTimelineChangeTimer->setSingleShot(true);
    mTimelineChangeTimer->setInterval(300);
    connect(mTimelineChangeTimer, &QTimer::timeout, this, &VideoWindow::updateFromTimelineChange);
    mSlugsEditedTimer = new QTimer(this);
    mSlugsEditedTimer->setSingleShot(true);
    // With an interval of 0 the timer fires once control is back in the event loop, so several
    // starts within one chain of calls give a single followEditedSlugs, run after the edit has
    // returned.
    mSlugsEditedTimer->setInterval(0);
    connect(mSlugsEditedTimer, &QTimer::timeout, this, &VideoWindow::followEditedSlugs);

    // Keeps the frame store's live slot on the frame the scene shows.
    connect(mSceneWidget, &SCENE::SceneMetalWidget::frameUpdated, this,
            [this](TimelinePtr timeline, size_t frame, int type, TOVA::FrameList list, int source) {
                SCENE::StoredFrameList stored{list, list.number};
                mFrameStore.current_frame(timeline, frame, type, stored, source);
            });
    // Qt calls slots in the order they were connected, so the frame store already has the new live
    // frame when frame_displayed runs. Connected the other way round, frame_displayed would find
    // the previous one there.
    connect(mSceneWidget, &SCENE::SceneMetalWidget::frameUpdated, this, &VideoWindow::frame_displayed);
    mLookFiles = new FileChangeWatch(this);
    connect(mLookFiles, &FileChangeWatch::changed, this, &VideoWindow::onLookFilesChanged);
    mTimelineLooks = new TimelineLookWatch(this);
    connect(mTimelineLooks, &TimelineLookWatch::looksChanged, this, &VideoWindow::onTimelineLooksChanged);

    // This timer gets no interval here. QTimer's default is 0, which would fire almost at once, so
    // the code that starts it has to say how long to wait.
    mOverlayHideTimer = new QTimer(this);
    mOverlayHideTimer->setSingleShot(true);
    connect(mOverlayHideTimer, &QTimer::timeout, this, &VideoWindow::hideFullscreenWidgets);

    mScrubEmulationTimer = new QTimer(this);
    mScrubEmulationTimer->setSingleShot(true);
    // Each start pushes the end of the emulated scrub to 750 ms later, so a series of steps closer
    // together than that counts as one scrub.
    mScrubEmulationTimer->setInterval(750);
    connect(mScrubEmulationTimer, &QTimer::timeout, this, &VideoWindow::finishEmulateScrubbing);

    // Applies when the setup above left the box disabled. An index that differs from the current
    // one also runs setDecodeMode, because setupViewDropDowns has already made that connection.
    if (!mDecodeBox->isEnabled()) {
        mDecodeBox->setCurrentIndex(mDecodeIndex);
        mDecodeBox->setEnabled(true);
    }

    // The settings may be null; the connection then stays empty, and disconnecting it in the
    // destructor does nothing. The slot holds a plain this while the settings are shared and may
    // outlive the window, which is why the connection is kept.
    if (mSdiOutputSettings)
        mSdiSettingsConnection =
            mSdiOutputSettings->settingsChanged.connect([this] { onSdiOutputSettingsChanged(); });

    // Written after the caller's map was copied in, so these six entries replace whatever the
    // caller gave for the same modes. Several modes share a workspace: the three stills modes all
    // lead to WorkspaceStills.
    mModeWorkspaces[ModeMotion] = WorkspaceMotion;
    mModeWorkspaces[ModeMotionExport] = WorkspaceMotion;
    mModeWorkspaces[ModeStillsImport] = WorkspaceStills;
    mModeWorkspaces[ModeStillsColor] = WorkspaceStills;
    mModeWorkspaces[ModeStillsExport] = WorkspaceStills;
    mModeWorkspaces[ModeTranscode] = WorkspaceTranscode;

    // One placeholder serves all three workspaces, so each starts with a real timeline at frame 0
    // instead of a null one.
    TimelinePtr const placeholder = placeholderTimeline();
    for (AppWorkspaces workspace : {WorkspaceMotion, WorkspaceStills, WorkspaceTranscode}) {
        mWorkspaceFrames[workspace] = TIMELINE::frame_t(placeholder, 0);
        mWorkspaceSequenceFrames[workspace] = 0;
        // The same two readouts that setupViewDropDowns selects at the start, so the stored choice
        // and the drop-downs agree.
        mWorkspaceLeftDisplay[workspace] = AC;
        mWorkspaceRightDisplay[workspace] = CF;
    }
}

VideoWindow::~VideoWindow()
{
    // The readouts lose the keyboard as the window goes, when there is no frame left to show in them.
    mLeftMetaEdit->removeEventFilter(this);
    mRightMetaEdit->removeEventFilter(this);
    mSettings->sync();
    // Qt cuts its own connections when an object dies, but boost signals know nothing of QObject
    // lifetimes: these have to be cut before the members their slots use are destroyed.
    mSdiSettingsConnection.disconnect();
    mTimelineConnections->removeAll();
    mGlobalConnections->removeAll();
    mStereoConnections->removeAll();
    // Marker connections are kept one to an entry instead of in a list, so they are cut one by
    // one.
    for (auto& followed : mMarkerFollowed)
        followed.second.connection.disconnect();
    // The scene window is a top-level window of its own until the container takes it; the container
    // deletes it with the other children.
    if (!mSceneContainer)
        delete mSceneWidget;
}

// Gives a timeline with a single slug whose clip is null, so code that walks the slugs finds one
// but must allow for its having no clip. Each call builds a new object, and two live placeholders
// therefore differ when compared as pointers.
VideoWindow::TimelinePtr VideoWindow::placeholderTimeline()
{
    TIMELINE::SlugList slugs;
    slugs.append(boost::make_shared<TIMELINE::Slug>(Clipptr_t(), 0, 0, 1));
    return boost::make_shared<TIMELINE::TimeLine_Core>(slugs, true);
}

// Hands a connection made by a caller over to the window, which cuts it with the other global ones
// when it is destroyed.
void VideoWindow::addGlobalConnection(boost::signals2::connection const& connection)
{
    mGlobalConnections->add(connection);
}

SCENE::DisplayMode VideoWindow::getViewMode(int viewMode) const
{
    // Keeps the index inside the table's 20 entries. View mode 14 gives display mode 7, while 0,
    // negative numbers and 20 upwards all give 0, which is also the table's first entry.
    if (viewMode < 1 || viewMode > 19)
        return 0;
    return ViewModeDisplay[viewMode];
}

void VideoWindow::onSetViewMode(QAction* action)
{
    if (!action)
        return;
    // A click on a checkable action has already checked it; this line is for callers that pass an
    // action directly. The exclusive group unchecks the previous one.
    action->setChecked(true);
    QVariantList const data = action->data().toList();
    // On an action without data the list is empty, value(0) is an invalid QVariant and toInt()
    // gives 0, so the scene falls back to display mode 0.
    int const viewMode = data.value(0).toInt();
    mSceneWidget->setDisplayMode(getViewMode(viewMode));
}

// The scene widget is made first and wrapped only after its settings are in place. The layout
// comes last because it needs all four parts.
void VideoWindow::setupUI()
{
    mSceneWidget = new SCENE::SceneMetalWidget(mMemorySettings, mPlayerType, this);
    mSceneWidget->setForceSimpleMode(mForceSimpleMode);
    mSceneWidget->setSdiOutputSystem(mSdiOutputSystem);
    mSceneWidget->setImageCache(mImageCache);

    setupTopBar();

    // The scene is a QWindow, which a layout cannot hold, so Qt wraps it in a widget. From here on
    // the container owns it, and the destructor uses mSceneContainer to tell whether it still has
    // to delete the scene itself.
    mSceneContainer = QWidget::createWindowContainer(mSceneWidget, this);
    mSceneContainer->setStyleSheet("QWidget { background-color: black; }");
    mSceneContainer->setMinimumSize(120, 120);
    mSceneContainer->setMouseTracking(true);
    mSceneContainer->setAcceptDrops(true);

    setupControlsPanel();

    // The scene is a window of its own, which no widget can lie over: the error has its line above it.
    mClipErrorLabel = new QLabel(this);
    mClipErrorLabel->setObjectName("label_clipError");
    mClipErrorLabel->setStyleSheet("QLabel { color: red; background-color: black; padding: 4px 10px; }");
    mClipErrorLabel->setWordWrap(true);
    mClipErrorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    mClipErrorLabel->hide();

    mMainLayout = new QVBoxLayout(this);
    mMainLayout->setContentsMargins(0, 0, 0, 0);
    mMainLayout->setSpacing(0);
    mMainLayout->addWidget(mTopBar);
    mMainLayout->addWidget(mClipErrorLabel);
    // Only the scene has a stretch factor, so spare height goes to it. The error label above takes
    // no room while it is hidden.
    mMainLayout->addWidget(mSceneContainer, 1);
    mMainLayout->addWidget(mControlsPanel);
}

// Creates the bar's widgets first and arranges them afterwards. The source and colour transfer
// labels are made for the main player only, while the store buttons and the menu button are made
// for every type and hidden outside the main one.
void VideoWindow::setupTopBar()
{
    bool const main = mPlayerType == PlayerTypeMain;
    mTopBar = new QFrame(this);
    mTopBar->setFixedHeight(26);

    if (main) {
        // Both give way in a narrow viewer, the source from its middle so that the clip's name keeps its end;
        // a cut one shows its whole text as its tool tip.
        mSourceLabel = new TovaElidedLabel("Source:", mTopBar);
        mSourceLabel->setObjectName("label_source");
        mSourceLabel->setElideMode(Qt::ElideMiddle);
        mColorTransferLabel = new TovaElidedLabel(QString(), mTopBar);
        mColorTransferLabel->setObjectName("label_colorTransfer");
    }

    auto makeEyeButton = [this](char const* text) {
        QPushButton* button = TovaWidgetFactory::newPushButton(text, mTopBar);
        TovaWidgetFactory::setFixedSizeFittingText(button, QSize(18, 18));
        button->setCheckable(true);
        // NoFocus, here and on the bar's other controls, lets a click work without taking the
        // keyboard from whatever has it.
        button->setFocusPolicy(Qt::NoFocus);
        // A hidden widget takes no room in a layout, so the eye buttons cost the crowded row
        // nothing until they are shown.
        button->hide();
        return button;
    };
    mLeftEyeButton = makeEyeButton("L");
    mRightEyeButton = makeEyeButton("R");

    auto makeResetButton = [this](char const* name, char const* tip) {
        auto* button = new TovaPushButton(mTopBar);
        button->setObjectName(name);
        button->setToolTip(tr(tip));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    mResetToMetaButton = makeResetButton("resetToMetaButton", "Clip Look Metadata");
    mResetToDefaultButton = makeResetButton("resetToDefaultButton", "Clip Look Default");

    // Slot 0 is a null filler so that a store's number is its index: mStoreButtons[1] is
    // btn_store1. A loop over this list must start at 1 or check for null.
    mStoreButtons.append(nullptr);
    for (int i = 1; i <= 3; ++i) {
        QPushButton* button = TovaWidgetFactory::newPushButton(mTopBar);
        button->setObjectName(QString("btn_store%1").arg(i));
        button->setToolTip(
            tr("Frame Store %1\nClick to show this Store\nClick-Hold to save Live Frame to this Store")
                .arg(i));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        mStoreButtons.append(button);
    }
    mStoreButton1 = mStoreButtons[1];
    mStoreButton2 = mStoreButtons[2];
    mStoreButton3 = mStoreButtons[3];

    auto makeBox = [this](bool fixedHeight) {
        auto* box = new TovaDropDown(mTopBar);
        // A crowded row shortens the source label, never a drop-down's item.
        box->setSizePolicy(QSizePolicy::Minimum, box->sizePolicy().verticalPolicy());
        if (fixedHeight) {
            box->setFixedHeight(20);
            // Some styles, the macOS one among them, give the layout a rectangle other than the
            // widget's own. With this attribute the layout goes by the real widget, so the 20
            // pixels set above are what it places.
            box->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        }
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    };
    mDecodeBox = makeBox(true);
    mZoomBox = makeBox(true);
    mGradeBox = makeBox(false);
    mGradeBox->setEnabled(false);
    mChannelBox = makeBox(true);
    // Belongs to the window instead of the bar and joins no layout here, so it is hidden. It is
    // still filled and connected like the other boxes in setupViewDropDowns.
    mAspectBox = new TovaDropDown(this);
    mAspectBox->setFixedHeight(20);
    mAspectBox->setFocusPolicy(Qt::NoFocus);
    mAspectBox->hide();

    auto* top = new QVBoxLayout(mTopBar);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto* row = new QHBoxLayout;
    // The labels beside each other at the row's own spacing: on a laptop's screen the docks leave the viewer
    // little more than the controls' width, and every pixel the labels take less goes to the source.
    row->setContentsMargins(4, 0, 10, 0);
    row->setSpacing(3);
    if (main) {
        row->addWidget(mSourceLabel);
        row->addWidget(mColorTransferLabel);
    }
    // Takes the free width between the labels and the controls, which keeps the controls at the
    // right edge.
    row->addStretch(1);
    auto* eyes = new QHBoxLayout;
    eyes->setSpacing(3);
    eyes->addWidget(mLeftEyeButton);
    eyes->addWidget(mRightEyeButton);
    eyes->addSpacing(8);
    eyes->addWidget(mResetToMetaButton);
    eyes->addWidget(mResetToDefaultButton);
    eyes->addSpacing(8);
    if (main) {
        for (int i = 1; i <= 3; ++i)
            eyes->addWidget(mStoreButtons[i]);
    } else {
        // The buttons are in no layout in this case; left visible they would lie on top of each
        // other in the bar's corner. The menu button is hidden below for the same reason.
        for (int i = 1; i <= 3; ++i)
            mStoreButtons[i]->hide();
    }
    row->addLayout(eyes);
    row->addSpacing(7);
    row->addWidget(mDecodeBox);
    row->addWidget(mZoomBox);
    row->addWidget(mGradeBox);
    row->addWidget(mChannelBox);

    setupContextMenu();
    if (main)
        row->addWidget(mContextMenuButton);
    else
        mContextMenuButton->hide();
    top->addLayout(row);
    top->addWidget(new TovaFakeSplitterHandle(Qt::Horizontal, mTopBar));
}

void VideoWindow::setupContextMenu()
{
    TovaMenu* menu = TovaWidgetFactory::newMenu(nullptr);
    // The menu was made without a parent. Passing its own flags back keeps it a popup: setParent
    // with one argument clears the window type and would turn the menu into a plain child widget
    // inside the viewer.
    menu->setParent(this, menu->windowFlags());
    QMenu* stereo = menu->addMenu("Stereo 3D Mode");
    mViewModeGroup = new QActionGroup(this);
    mViewModeGroup->setExclusive(true);
    for (ViewModeEntry const& entry : ViewModeMenu) {
        QAction* action = createViewModeAction(entry.text, entry.viewMode, entry.stereo, this);
        mViewModeGroup->addAction(action);
        stereo->addAction(action);
        // setChecked does not emit triggered, so marking the default entry does not call
        // onSetViewMode and leaves the scene's display mode as it is.
        if (entry.viewMode == ViewModeDefault2D)
            action->setChecked(true);
    }
    // Connected to the submenu, not the whole menu, so "Save VMK" does not arrive at
    // onSetViewMode.
    connect(stereo, &QMenu::triggered, this, &VideoWindow::onSetViewMode);
    menu->addSeparator();
    menu->addAction("Save VMK", this, &VideoWindow::contextSaveVmk);
    mContextMenuButton = TovaWidgetFactory::newContextMenuButton(menu, mTopBar);
}

// The in, out, slate, marker, still snapshot and previous or next clip buttons are made only for
// the main player, the two "open" buttons only for the others. Both the row built below and
// setupConnections repeat that test before using them.
void VideoWindow::setupControlsPanel()
{
    bool const main = mPlayerType == PlayerTypeMain;
    mControlsPanel = new QFrame(this);
    mControlsPanel->setObjectName("controls_panel");
    // With Maximum the size hint is also the greatest height, so the panel does not grow with the
    // window; the minimum below keeps it from being squeezed under 106 pixels.
    mControlsPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    mControlsPanel->setMinimumHeight(106);
    QWidget* panel = mControlsPanel;

    auto tovaButton = [panel](char const* name, char const* tip) {
        auto* button = new TovaPushButton(panel);
        button->setObjectName(name);
        button->setToolTip(tr(tip));
        setTransportSize(button);
        return button;
    };
    auto factoryButton = [panel](char const* name, char const* tip, bool checkable) {
        QPushButton* button = TovaWidgetFactory::newPushButton(panel);
        button->setObjectName(name);
        // A null tip leaves the tool tip unset, as the GPU decode button asks for.
        if (tip)
            button->setToolTip(tr(tip));
        button->setCheckable(checkable);
        setTransportSize(button);
        return button;
    };
    // For the in and out points the menu entry calls the same slot that setupConnections ties to
    // altClicked, so both ways of clearing a point take one path.
    auto attachMenu = [this](TovaPushButton* button, char const* entry, void (VideoWindow::*slot)()) {
        TovaMenu* menu = TovaWidgetFactory::newMenu(button);
        menu->addAction(tr(entry), this, slot);
        button->setContextMenu(menu);
    };

    if (main) {
        mSetInButton = tovaButton("setInPointButton", "Set In Point");
        attachMenu(mSetInButton, "Clear In Point", &VideoWindow::onClipInAltClicked);
    }
    mSnapshotButton = tovaButton("pushButton_camera", "Snapshot");
    if (main) {
        TovaMenu* menu = TovaWidgetFactory::newMenu(mSnapshotButton);
        menu->addAction(tr("Snapshot Settings..."), this, &VideoWindow::showSnapshotSettingsRequested);
        mSnapshotButton->setContextMenu(menu);
    }
    mK7QSnapshotButton = factoryButton("pushButton_k7q_snapshot", "K7Q Snapshot", false);
    if (main) {
        mStillSnapshotButton = factoryButton("pushButton_still_snapshot", "Still Snapshot", false);
        mMarkerButton = factoryButton("button_marker", "Set Marker", false);
        mPrevClipButton = factoryButton("pushButton_prevClip", "Previous Clip", false);
    }
    mGotoHeadButton = factoryButton("pushButton_gotoHead", "Move to Clip In Point", false);
    mFastReverseButton = factoryButton("pushButton_fastReverse", "Fast Reverse", true);
    mPlayReverseButton = factoryButton("pushButton_playRev", "Reverse Play", true);
    mPlayButton = factoryButton("pushButton_playFwd", "Play", true);
    mFastForwardButton = factoryButton("pushButton_fastForward", "Fast Forward", true);
    mGotoEndButton = factoryButton("pushButton_gotoEnd", "Move to Clip Out Point", false);
    if (main)
        mNextClipButton = factoryButton("pushButton_nextClip", "Next Clip", false);
    mMonitorOutButton = factoryButton("pushButton_monitorout", "Monitor Out", true);
    mGpuDecodeButton = factoryButton("pushButton_gpuDecode", nullptr, false);
    mGpuDecodeButton->setFocusPolicy(Qt::NoFocus);
    // The GPU decode button's first state, before the row is laid out.
    mGpuDecodeOn = false;
    updateGpuDecodeButton(false);
    mLoopButton = factoryButton("pushButton_loop", "Loop Playback", true);
    if (main) {
        mSlateButton = tovaButton("pushButton_slate", "Set Video Slate Point");
        attachMenu(mSlateButton, "Clear Video Slate", &VideoWindow::onVideoSlateAltClicked);
        mSetOutButton = tovaButton("setOutPointButton", "Set Out Point");
        attachMenu(mSetOutButton, "Clear Out Point", &VideoWindow::onClipOutAltClicked);
    } else {
        mOpenInPlxButton = factoryButton("pushButton_openInPLX", "Open Current Clip in PELLIX PRO", false);
        mOpenInPlxButton->setFocusPolicy(Qt::NoFocus);
        mOpenInPlxButton->hide();
        mOpenMetadataButton = factoryButton("pushButton_openMetadata", "Open Clip Metadata Viewer", false);
        mOpenMetadataButton->setFocusPolicy(Qt::NoFocus);
        mOpenMetadataButton->hide();
        // This button and the two above are left out of the shorter row built below, so they must
        // not be visible: without a layout they would sit in the panel's corner.
        mMonitorOutButton->hide();
    }

    mSlider = new VideoSlider(panel);
    mSlider->setMinimumSize(300, 30);
    // 16777215 is Qt's QWIDGETSIZE_MAX, meaning no upper limit. The slider then grows in width
    // only, since its vertical policy is Fixed.
    mSlider->setMaximumSize(16777215, 16777215);
    mSlider->setOrientation(Qt::Horizontal);
    mSlider->setTickPosition(QSlider::NoTicks);
    mSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto makeEdit = [panel](char const* name) {
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(name);
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setMinimumSize(80, 5);
        edit->setMaximumSize(100, 20);
        // Leaves room for both forms that setupConnections has validators for: the 11 characters
        // of a timecode such as 01:02:03:04 and a frame number of up to 10 digits.
        edit->setMaxLength(16);
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setReadOnly(false);
        return edit;
    };
    auto makeReadoutBox = [panel]() {
        auto* box = new TovaDropDown(panel);
        box->setFixedHeight(20);
        box->setFocusPolicy(Qt::NoFocus);
        box->setToolTip(ReadoutHelp);
        return box;
    };
    mLeftMetaEdit = makeEdit("meta_edit_left");
    mLeftMetaBox = makeReadoutBox();
    mLeftMetaBox->setView(new QListView(mLeftMetaBox));
    mLeftMetaBox->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    mFpsLabel = new QLabel("0.00 fps", panel);
    mClipNameLabel = new QLabel(QString(), panel);
    mFrameInfoLabel = new QLabel(QString(), panel);
    mRightMetaEdit = makeEdit("meta_edit_right");
    mRightMetaBox = makeReadoutBox();
    // Return, or the keypad's Enter, moves the viewer to the position typed.
    connect(mLeftMetaEdit, &QLineEdit::returnPressed, this, &VideoWindow::onLeftMetaReturnPressed);
    connect(mRightMetaEdit, &QLineEdit::returnPressed, this, &VideoWindow::onRightMetaReturnPressed);
    // Lets the window handle the readouts' events before they do; the destructor takes both
    // filters off again.
    mLeftMetaEdit->installEventFilter(this);
    mRightMetaEdit->installEventFilter(this);
    // Read-only while a clip plays: typing then stays in the readout.
    ReadOnlyFieldKeys::install(mLeftMetaEdit);
    ReadOnlyFieldKeys::install(mRightMetaEdit);

    auto* layout = new QVBoxLayout(mControlsPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TovaFakeSplitterHandle(Qt::Horizontal, mControlsPanel));
    layout->addSpacing(10);

    auto* transport = new QHBoxLayout;
    transport->setContentsMargins(10, 0, 10, 0);
    // The layout adds no spacing of its own because addButtonRow puts the 4-pixel gaps in; a value
    // here would add to them.
    transport->setSpacing(0);
    // Each nullptr is a stretch, so the row falls into a left, a middle and a right group, and the
    // two stretches share the free width equally. The middle group is centred only if the outer
    // two are equally wide.
    if (main)
        addButtonRow(transport, {mSetInButton,         mSnapshotButton,  mK7QSnapshotButton,
                                 mStillSnapshotButton, mMarkerButton,    nullptr,
                                 mPrevClipButton,      mGotoHeadButton,  mFastReverseButton,
                                 mPlayReverseButton,   mPlayButton,      mFastForwardButton,
                                 mGotoEndButton,       mNextClipButton,  nullptr,
                                 mMonitorOutButton,    mGpuDecodeButton, mLoopButton,
                                 mSlateButton,         mSetOutButton});
    else
        addButtonRow(transport, {mSnapshotButton, mK7QSnapshotButton, nullptr, mGotoHeadButton,
                                 mFastReverseButton, mPlayReverseButton, mPlayButton, mFastForwardButton,
                                 mGotoEndButton, nullptr, mGpuDecodeButton, mLoopButton});
    layout->addLayout(transport);
    layout->addSpacing(10);

    auto* sliderRow = new QHBoxLayout;
    sliderRow->setContentsMargins(10, 0, 10, 0);
    sliderRow->setSpacing(0);
    sliderRow->addWidget(mSlider);
    layout->addLayout(sliderRow);

    auto* readouts = new QHBoxLayout;
    readouts->setContentsMargins(10, 0, 10, 0);
    readouts->setSpacing(3);
    readouts->addWidget(mLeftMetaEdit);
    readouts->addWidget(mLeftMetaBox);
    readouts->addWidget(mFpsLabel);
    readouts->addWidget(mClipNameLabel);
    readouts->addStretch(1);
    readouts->addWidget(mFrameInfoLabel);
    readouts->addStretch(1);
    readouts->addWidget(mRightMetaEdit);
    readouts->addWidget(mRightMetaBox);
    layout->addLayout(readouts);
    layout->addSpacing(10);
}

// Fills the boxes, sets the readouts, connects the slots and only then chooses the starting view.
// The first item added to an empty combo box becomes current and emits currentIndexChanged, so
// connecting before filling would run the slots on half-filled boxes.
void VideoWindow::setupViewDropDowns()
{
    // The item's index is the zoom mode, as the use of SCENE::ZoomFitBoth as an index below shows,
    // so the order must match those constants. "100%" stands at index 3 and again at 12, so the
    // text alone does not tell the mode.
    addItems(mZoomBox, {"25%", "50%", "70%", "100%", "125%", "150%", "200%", "400%", "800%", "Fit W", "Fit H",
                        "Fit Both", "100%"});
    // Makes room for all 13 entries, so the list opens without scrolling.
    mZoomBox->setMaxVisibleItems(mZoomBox->count());
    addItems(mGradeBox, {"Full Graded QLM2 Mode", "Primary Development Only"});
    addItems(mChannelBox, {"RGB", "R", "G", "B"});
    addItems(mAspectBox, {"Normal", "Anamorphic 2.0", "Anamorphic 1.3"});
    addItems(mLeftMetaBox, ReadoutLabels);
    addItems(mRightMetaBox, ReadoutLabels);
    // Chosen before the slots are connected, so onSetLeftMetaDisplay and its counterpart do not
    // run; that is why the two display types are read from the boxes by hand.
    mLeftMetaBox->setCurrentIndex(AC);
    mRightMetaBox->setCurrentIndex(CF);
    mLeftDisplayType = mLeftMetaBox->currentData().toInt();
    mRightDisplayType = mRightMetaBox->currentData().toInt();

    // In Qt 5 currentIndexChanged exists with an int and with a string argument; qOverload picks
    // the int, without which the connect would not compile.
    connect(mZoomBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &VideoWindow::onSetViewZoom);
    connect(mGradeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VideoWindow::onSetGradeSelection);
    connect(mChannelBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VideoWindow::onSetChannelSelection);
    connect(mAspectBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VideoWindow::onSetAspectRatio);
    connect(mLeftMetaBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VideoWindow::onSetLeftMetaDisplay);
    connect(mRightMetaBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VideoWindow::onSetRightMetaDisplay);
    connect(mDecodeBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &VideoWindow::setDecodeMode);

    // The slots are connected by now, so moving from the first item to the fit mode runs
    // onSetViewZoom and the scene gets its starting zoom.
    mZoomBox->setCurrentIndex(SCENE::ZoomFitBoth);
    // Index 0 has been current since the box was filled, and setting the same index emits nothing,
    // so the aspect slot does not run here.
    mAspectBox->setCurrentIndex(0);
    mGradeBox->setCurrentIndex(0);
    mChannelBox->setCurrentIndex(0);
}

// Follows setupUI, whose widgets it connects. The tests for the main player match those in the
// setup methods, because the buttons named under them were made only in that case.
void VideoWindow::setupConnections()
{
    bool const main = mPlayerType == PlayerTypeMain;
    mFullscreenWidgets = {mTopBar, mControlsPanel};

    if (main) {
        connect(mStillSnapshotButton, &QPushButton::clicked, this, &VideoWindow::onStillSnapshotClicked);
        connect(mSetInButton, &TovaPushButton::mouseClicked, this, &VideoWindow::onClipInClicked);
        connect(mSetInButton, &TovaPushButton::altClicked, this, &VideoWindow::onClipInAltClicked);
        connect(mSetOutButton, &TovaPushButton::mouseClicked, this, &VideoWindow::onClipOutClicked);
        connect(mSetOutButton, &TovaPushButton::altClicked, this, &VideoWindow::onClipOutAltClicked);
    }
    connect(mSnapshotButton, &QPushButton::clicked, this, &VideoWindow::_on_camera_clicked);
    connect(mK7QSnapshotButton, &QPushButton::clicked, this, &VideoWindow::_on_k7q_snapshot_clicked);

    connect(mSlider, &QSlider::sliderPressed, this, &VideoWindow::onSliderClick);
    connect(mSlider, &QSlider::sliderMoved, this, &VideoWindow::onSliderMove);
    connect(mSlider, &QSlider::sliderReleased, this, &VideoWindow::onSliderReleased);
    // Keys on the slider (Home, End, Page Up, Page Down) move the play-head as a drag does: the picture
    // and the readouts follow, not the handle alone.
    connect(mSlider, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // A drag arrives as SliderMove and is already handled by onSliderMove, so it is left out
        // here. sliderPosition() is read because actionTriggered is emitted after the position has
        // moved but before value() follows.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            scrubToFrame(mSlider->sliderPosition());
    });

    if (main) {
        auto* eyes = new QButtonGroup(this);
        // An exclusive group keeps exactly one eye chosen: checking one button releases the other,
        // and a click on the checked one leaves it checked.
        eyes->setExclusive(true);
        eyes->addButton(mLeftEyeButton);
        eyes->addButton(mRightEyeButton);
        // setChecked does not emit clicked, so the left eye is marked as the starting choice
        // without running toggleLeftEye.
        mLeftEyeButton->setChecked(true);
        connect(mLeftEyeButton, &QPushButton::clicked, this, &VideoWindow::toggleLeftEye);
        connect(mRightEyeButton, &QPushButton::clicked, this, &VideoWindow::toggleRightEye);
    }

    connect(mSceneWidget, &SCENE::SceneMetalWidget::bufferingFrames, mSlider,
            &VideoSlider::updateFramesBuffered);
    // Traffic for pixel masking goes both ways: the scene's signal comes to a slot of the window,
    // and the window's own signals in the connections below drive slots of the scene.
    connect(mSceneWidget, &SCENE::SceneMetalWidget::checkEnablePixelMasking, this,
            &VideoWindow::checkEnablePixelMasking1);
    connect(this, &VideoWindow::setPixelMaskingCheckboxEnabled, mSceneWidget,
            &SCENE::SceneMetalWidget::setPixelMaskingCheckboxEnabled);
    connect(this, &VideoWindow::checkedEnablePixelMasking2, mSceneWidget,
            &SCENE::SceneMetalWidget::checkedEnablePixelMasking2);
    connect(this, &VideoWindow::turnOffPixelMaskEditing, mSceneWidget,
            &SCENE::SceneMetalWidget::turnOffPixelMaskEditing);
    connect(this, &VideoWindow::setTimeMarkers, mSlider, &VideoSlider::setTimeMarkersHandler);
    connect(this, &VideoWindow::setViewportMagFilter, mSceneWidget,
            &SCENE::SceneMetalWidget::setViewportMagFilter);
    connect(this, &VideoWindow::refreshDisplay, mSceneWidget, &SCENE::SceneMetalWidget::refreshDisplay);
    // The window listens to its own signal, so emitting stillModeChanged is enough to update it
    // along with any outside listener.
    connect(this, &VideoWindow::stillModeChanged, this, &VideoWindow::onStillModeChanged);
    connect(mSceneWidget, &SCENE::SceneMetalWidget::onMouseWheelMove, this, &VideoWindow::onMouseWheelMove);
    connect(mSceneWidget, &SCENE::SceneMetalWidget::onMouseDoubleClick, this,
            &VideoWindow::onMouseDoubleClick);
    connect(mSceneWidget, &SCENE::SceneMetalWidget::onMouseMoved, this, &VideoWindow::onMouseMoved);
    connect(mSceneWidget, &SCENE::SceneMetalWidget::framingChanged, this,
            &VideoWindow::onFramingGuidesChanged);

    setupViewDropDowns();
    setupPlayback();
    setupFrameStore();

    setupThrumm();
    setupGpuDecode();

    mTimecodeValidator = new QRegExpValidator(
        QRegExp("^[\\d\\s]{2}[:.][\\d\\s]{2}[:.][\\d\\s]{2}[:.][\\d\\s]{2}$", Qt::CaseSensitive), this);
    // One to ten digits with no sign or blank; the validator matches the whole text, so 120 passes
    // and 120a does not.
    mFrameNumberValidator = new QRegExpValidator(QRegExp("\\d{1,10}"), this);
    mLeftMetaEdit->setText(QString());
    mRightMetaEdit->setText(QString());
    mFpsLabel->setText("0.00 fps");
    mClipNameLabel->setText(QString());
    mFrameInfoLabel->setText(QString());
}

void VideoWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The zoom index has not changed, so the combo box would emit nothing; calling the slot by
    // hand applies the same choice to the new size, which matters to the fit modes.
    onSetViewZoom(mZoomBox->currentIndex());
}

void VideoWindow::moveEvent(QMoveEvent* event)
{
    // repaint() draws at once, whereas update() would wait for the event loop, so the panel is
    // redrawn at each step of a move.
    mControlsPanel->repaint();
    QWidget::moveEvent(event);
}

void VideoWindow::closeEvent(QCloseEvent* event)
{
    // Playback is paused before the scene closes, so it is not left running towards a closed
    // window. The scene is a window of its own and gets its own close().
    pause();
    mSceneWidget->close();
    QWidget::closeEvent(event);
}

void VideoWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}
