/*
 * Drives preview and recording from a tethered camera by combining the camera's reports, the
 * stream server's condition and the user's presses. Reports update fields such as recordState,
 * recordMode and networkStorage, and updateButtonStates() derives captions, enabled states and the
 * state line from them. Starts first check that the server is listening and that the output folder
 * has room; one that cannot go ahead unattended waits for the camera, the port or space and is
 * resumed later. The server's abort and end callbacks pass their texts on through queued signals,
 * so the widgets are changed on the GUI thread. Writing record state 1 or 2 has to be preceded by
 * initDecodeMode().
 */
#include "ui/tether/CameraControlWidget.h"

#include "camera/stream/Camera.h"
#include "camera/stream/StreamServer.h"
#include "core/Logger.h"
#include "core/SettingsFile.h"
#include "platform/os/UserSettingsPath.h"
#include "ui/tether/CameraControl.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/ComboBoxControl.h"
#include "ui/tether/ConfigPageBurst.h"
#include "ui/tether/ConfigPageFrameTrigger.h"
#include "ui/tether/ConfigPageTimeLapse.h"
#include "ui/tether/PreviewWidget.h"
#include "ui/tether/TetherSettings.h"
#include "ui/widgets/ReadOnlyFieldKeys.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/WrappingLabel.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// A fixed size of 25 pixels' height, at least `width` wide and wide enough for each caption the button
// shows, which gets the whole face (the style sheet's fixedCaption rule): no caption is cut.
void fixSizeForCaptions(QPushButton* button, int width, std::initializer_list<QString> captions)
{
    button->setProperty("fixedCaption", true);
    const QString shown = button->text();
    // Each caption is set in turn to measure it. With a width of 120 and hints of 96 and 140 the
    // button becomes 140 wide, and the caption it had is put back afterwards.
    for (const QString& caption : captions) {
        button->setText(caption);
        width = std::max(width, button->sizeHint().width());
    }
    button->setText(shown);
    button->setFixedSize(width, 25);
}

// All three are in milliseconds: the wait before an automatic start, then the polling periods for
// the server's port and for free space.
constexpr int kAutoStartDelayMs = 5000;
constexpr int kListenRetryMs = 2000;
constexpr int kSpaceRetryMs = 2000;

// In other modes the Preview button is disabled and its caption stays "Preview", whatever the
// previewing flag says.
bool allowsPreview(int mode)
{
    return mode == 0 || mode == 9;
}

// In these modes a press on Record sets the recording flag at once, ahead of the camera's own
// report. Mode 9, for one, allows a preview but is not in this list.
bool startsRecording(int mode)
{
    return mode == 0 || mode == 1 || mode == 2 || mode == 6 || mode == 7;
}

} // namespace

CameraControlWidget::CameraControlWidget(WidgetMode mode, CameraController* controller,
                                         K7QStreamServer::StreamServer* server, PreviewWidget* preview,
                                         QWidget* parent)
    : QFrame(parent), mode(mode), controller(controller), server(server), preview(preview),
      ownerThread(std::this_thread::get_id())
{
    connect(controller, &CameraController::connected, this, &CameraControlWidget::onConnectionStateChanged,
            Qt::QueuedConnection);
    m_recordState = controller->newIntControl("MVN_PARAM_RECORD_STATE", this);
    // The record state the camera reports is derived and cannot be set; starts, stops and triggers go to
    // the state it is derived from.
    m_recordState->setSetCommandName("MVN_PARAM_RECORD_STATE_BASE");
    m_primaryStorage = controller->newIntControl("MVN_PARAM_PRIMARY_STORAGE", this);
    m_recordMode = controller->newIntControl("MVN_PARAM_RECORD_MODE", this);
    // The camera takes key actions as an integer parameter; as text the protocol library refuses them.
    m_keyAction = controller->newIntControl("MVN_PARAM_KEYACTION", this);
    m_syncMode = controller->newIntControl("MVN_PARAM_SENSOR_SYNC_MODE", this);
    connect(m_recordMode, &IntControl::valueChanged, this, &CameraControlWidget::onCameraRecordModeChanged);
    connect(m_syncMode, &IntControl::valueChanged, this, &CameraControlWidget::onCameraSyncModeChanged);
    setupWidgets();
    connect(m_recordState, &IntControl::valueChanged, this, &CameraControlWidget::onRecordStateChanged);
    connect(m_primaryStorage, &IntControl::valueChanged, this, &CameraControlWidget::onPrimaryStorageChanged);
    // Queued, like the two connections after it, because abortRecord() and onRecordEnded() are
    // called by the stream server and must not change widgets directly.
    connect(this, &CameraControlWidget::abortRecordSignal, this, &CameraControlWidget::onAbortRecord,
            Qt::QueuedConnection);
    connect(this, &CameraControlWidget::streamNotice, this, &CameraControlWidget::onStreamNotice,
            Qt::QueuedConnection);
    connect(this, &CameraControlWidget::streamFailure, this, &CameraControlWidget::onStreamFailure,
            Qt::QueuedConnection);
    // The connections are kept so that the destructor can end them before the members used by the
    // callbacks go.
    abortConnection = server->connectOnAbortRecord([this] { abortRecord(); });
    finishedConnection = server->connectOnRecordFinished([this] { onRecordEnded(); });
    // The retry timer exists only when the server was not listening at construction. Until a retry
    // succeeds, Preview and Record cannot start anything, and the state line gives the reason.
    if (!server->isListening()) {
        listenRetry = new QTimer(this);
        listenRetry->setInterval(kListenRetryMs);
        connect(listenRetry, &QTimer::timeout, this, &CameraControlWidget::onListenRetry);
        listenRetry->start();
        updateButtonStates();
    }
}

void CameraControlWidget::onListenRetry()
{
    // On failure the timer simply keeps running, and the next attempt follows one interval later.
    if (!server->listen())
        return;
    listenRetry->stop();
    updateButtonStates();
    // An automatic start that found the port closed goes ahead now, without a second five-second
    // delay. The flag is cleared first, because onAutoStartTimer() may set it again.
    if (autoStartWaiting) {
        autoStartWaiting = false;
        onAutoStartTimer();
    }
}

// Gate for starts that need the server. A refusal is logged under the action's name, and
// updateButtonStates() puts the reason on the state line, so callers just return.
bool CameraControlWidget::streamReceivable(const char* action)
{
    if (server->isListening())
        return true;
    Logger::Instance().log(3, "ERROR: %s refused: %s", action, server->listenError().c_str());
    updateButtonStates();
    return false;
}

CameraControlWidget::~CameraControlWidget()
{
    // No notification of the stream server may reach a panel that is going.
    abortConnection.disconnect();
    finishedConnection.disconnect();
}

void CameraControlWidget::setupWidgets()
{
    SettingsFile settings(zarn::os::userSettingsPath());
    settings.beginGroup(kTetherSettingsGroup);
    const auto list = [this](const char* name, const QString& label, ComboBoxControl::ControlType type) {
        return new ComboBoxControl(name, label, controller, type, nullptr, Qt::WindowFlags());
    };
    m_ostrel = list("MVN_PARAM_OSTREL", "OSTREL", ComboBoxControl::Int);
    m_resolution = list("MVN_PARAM_RECORD_FORMAT", tr("Resolution"), ComboBoxControl::Int);
    m_frameRate = list("MVN_PARAM_SENSOR_FRAME_RATE", tr("Frame Rate"), ComboBoxControl::Int);
    m_iso = list("MVN_PARAM_ISO", "ISO", ComboBoxControl::Int);
    m_colorTemp = list("MVN_PARAM_COLOR_TEMPERATURE", tr("Color Temp"), ComboBoxControl::Int);
    m_shutter = list("MVN_PARAM_EXPOSURE_INTEGRATION_TIME", tr("Shutter Time"), ComboBoxControl::Int);
    m_aperture = list("MVN_PARAM_APERTURE", "Aperture", ComboBoxControl::Int);
    m_pipeline = list("MVN_PARAM_COLOR_SCIENCE", tr("Image Pipeline"), ComboBoxControl::Int);
    // The pipeline is reported under one parameter name and written under another, so only the set
    // name is replaced.
    m_pipeline->setSetCommandName("MVN_PARAM_IMAGE_PIPELINE_MODE");
    m_lut = list("MVN_PARAM_LUT_FEED_1", tr("3D LUT"), ComboBoxControl::String);

    m_metadataLabel = new QLabel;
    // A refusal's reason is long; it wraps rather than being cut.
    m_stateLabel = new WrappingLabel;
    m_stateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_stateLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_previewButton = new QPushButton(tr("Preview"));
    m_recordButton = new QPushButton(tr("Record"));
    m_frameTriggerButton = new QPushButton(tr("Frame Trigger"));
    fixSizeForCaptions(m_previewButton, 120, {tr("Preview"), tr("Stop Preview")});
    fixSizeForCaptions(m_recordButton, 120,
                       {tr("Record / Preview"), tr("Record w/o Preview"), tr("Stop Recording")});
    fixSizeForCaptions(m_frameTriggerButton, 80, {tr("Frame Trigger")});
    // Nothing can be pressed until the camera's reports of mode and storage let
    // updateButtonStates() enable the buttons.
    for (QPushButton* b : {m_previewButton, m_recordButton, m_frameTriggerButton})
        b->setEnabled(false);

    server->setClipPerBurstEnabled(settings.value("clipPerBurst", false).toBool());

    m_recordModeControl = list("MVN_PARAM_RECORD_MODE", tr("Record Mode"), ComboBoxControl::Int);
    m_settingsButton = new QPushButton;
    m_settingsButton->setIcon(QIcon(":/images/file_browser/emblem_system"));

    // With stretchFirst the free space goes before the widgets, which moves them to the right
    // edge.
    const auto row = [](std::initializer_list<QWidget*> widgets, bool stretchFirst) {
        auto* h = new QHBoxLayout;
        if (stretchFirst)
            h->addStretch();
        for (QWidget* w : widgets)
            h->addWidget(w);
        return h;
    };
    // Two layouts share the same controls. Only the other branch creates the output folder line
    // and its button, which is why onChooseDirectoryClicked() checks m_outputLine for null.
    if (mode == MainWindowMode) {
        auto* outer = new QHBoxLayout;
        auto* grid = new QGridLayout;
        for (int c = 0; c < 3; ++c)
            grid->setColumnStretch(c, 1);
        const ComboBoxControl* column0[] = {m_ostrel, m_resolution, m_frameRate, m_pipeline, m_lut};
        for (int r = 0; r < 5; ++r)
            grid->addWidget(const_cast<ComboBoxControl*>(column0[r]), r, 0);
        const ComboBoxControl* column1[] = {m_iso, m_colorTemp, m_shutter, m_aperture};
        for (int r = 0; r < 4; ++r)
            grid->addWidget(const_cast<ComboBoxControl*>(column1[r]), r, 1);
        grid->addLayout(row({m_recordModeControl, m_settingsButton}, false), 0, 2);
        QWidget* const column2[] = {m_previewButton, m_recordButton, m_frameTriggerButton, m_stateLabel};
        // Row 0 of this column already holds the record mode and the settings button, so the four
        // widgets go to rows 1 to 4.
        for (int r = 0; r < 4; ++r)
            grid->addLayout(row({column2[r]}, true), r + 1, 2);
        m_metadataLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        grid->addWidget(m_metadataLabel, 5, 0, 1, 2);
        outer->addStretch();
        outer->addLayout(grid);
        outer->addStretch();
        setLayout(outer);
    } else {
        auto* top = new QVBoxLayout;
        auto* upper = new QHBoxLayout;
        upper->setSpacing(15);
        auto* left = new QVBoxLayout;
        // The columns' 15 pixels part the rows too where the height allows; on a laptop's screen the rows
        // close up to the usual spacing, so that the window fits it with the preview at its least height.
        constexpr int closest = 6;
        // The layout's own spacing is zero, so a gap is the fixed 6 pixels plus a spacer that can
        // shrink from 15 - 6 = 9 to nothing. Gaps thus range from 6 to 15 pixels.
        left->setSpacing(0);
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_ostrel, m_resolution, m_frameRate, m_shutter, m_iso,
                                             m_colorTemp, m_aperture, m_pipeline, m_lut, m_metadataLabel}) {
            // The first control gets no gap above it.
            if (w != m_ostrel) {
                left->addSpacing(closest);
                left->addSpacerItem(new QSpacerItem(0, upper->spacing() - closest, QSizePolicy::Minimum,
                                                    QSizePolicy::Maximum));
            }
            left->addWidget(w);
        }
        left->addStretch(1);
        auto* right = new QVBoxLayout;
        right->addLayout(row({m_recordModeControl, m_settingsButton}, false));
        const QString folder = settings.value("output_dir", QDir::homePath()).toString();
        m_outputLine = new QLineEdit(QDir::toNativeSeparators(folder));
        m_outputLine->setReadOnly(true);
        ReadOnlyFieldKeys::install(m_outputLine);
        // The folder goes to the server and, if there is one already, to the camera; the
        // controller may have no camera at this point.
        server->setOutputPath(m_outputLine->text().toStdString());
        if (controller->camera)
            controller->camera->setOutputDirectory(m_outputLine->text().toStdString());
        m_selectButton = TovaWidgetFactory::newPushButton(tr("Select..."));
        m_selectButton->setMinimumSize(80, 25);
        connect(m_selectButton, &QPushButton::clicked, this, &CameraControlWidget::onChooseDirectoryClicked);
        right->addLayout(row({m_outputLine, m_selectButton}, false));
        right->addStretch(1);
        upper->addLayout(left, 1);
        upper->addLayout(right, 5);
        top->addLayout(upper);
        top->addLayout(row({m_previewButton, m_recordButton, m_frameTriggerButton}, true));
        // Its own line under the buttons, across the window's width: beside them a wrapped reason took the
        // narrow room they left, in many short lines that raised the window past the screen.
        m_stateLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        top->addWidget(m_stateLabel);
        setLayout(top);
    }
    connect(m_previewButton, &QPushButton::clicked, this, &CameraControlWidget::onPreviewPressed);
    // Record and Frame Trigger use pressed and released rather than clicked, because the two
    // halves of the press send separate commands to the camera.
    connect(m_recordButton, &QPushButton::pressed, this, &CameraControlWidget::onRecordPressed);
    connect(m_recordButton, &QPushButton::released, this, &CameraControlWidget::onRecordReleased);
    connect(m_frameTriggerButton, &QPushButton::pressed, this, &CameraControlWidget::onFrameTriggerPressed);
    connect(m_frameTriggerButton, &QPushButton::released, this, &CameraControlWidget::onFrameTriggerReleased);
    connect(m_settingsButton, &QPushButton::clicked, this, &CameraControlWidget::onCameraSettingsClicked);
    settings.endGroup();
}

void CameraControlWidget::enableWidgets(bool enable)
{
    for (ComboBoxControl* c :
         {m_ostrel, m_resolution, m_frameRate, m_iso, m_colorTemp, m_shutter, m_aperture, m_pipeline, m_lut})
        c->setEnabled(enable, false, false, "N/A");
    // The pipeline and the LUT are also in the loop above. These later calls decide their state,
    // with the enable flag passed as the second argument instead of the first.
    m_pipeline->setEnabled(false, enable, false, "Legacy");
    m_lut->setEnabled(false, enable, false, "N/A");
}

void CameraControlWidget::setAutoPreviewEnabled(bool enabled)
{
    // During a recording the Record button reads "Stop Recording" whatever this setting is, so the
    // refresh can wait until the recording ends.
    autoPreview = enabled;
    if (!recording)
        updateButtonStates();
}

void CameraControlWidget::setAutoRecord(bool on)
{
    autoRecord = on;
}

void CameraControlWidget::onEnableStreaming()
{
    // Only asks the camera for network storage. The networkStorage flag follows when the camera
    // reports the new value to onPrimaryStorageChanged().
    m_primaryStorage->setIntValue(1);
}

void CameraControlWidget::writeRecordState(int value)
{
    m_recordState->setIntValue(value);
}

void CameraControlWidget::writeKeyAction(int code)
{
    // The packet carries the code's decimal text either way.
    m_keyAction->setIntValue(code);
}

void CameraControlWidget::onConnectionStateChanged(bool isConnected)
{
    // A new connection starts from a known idle state and then asks for the real mode and record
    // state, which arrive later through the value slots. Resetting after the requests could wipe
    // out a fresh answer's effect if the slots ran directly.
    if (isConnected) {
        cameraLost = false;
        triggerHeld = false; // a press made on an earlier connection is not this one's
        enableWidgets(true);
        recording = false;
        recordState = 0;
        m_recordMode->requestValue();
        m_recordState->requestValue();
        previewing = false;
        stateText.clear();
        noticeText.clear();
        noticeAlarm = false;
        m_stateLabel->clear();
        updateButtonStates();
        std::string reason;
        // A camera that cannot stream is disconnected again, and the return keeps an automatic
        // start from being armed for it.
        if (controller->camera && !controller->camera->cameraSupportsStreaming(reason)) {
            QMessageBox::critical(this, tr("Tether Error"), QString::fromStdString(reason), QMessageBox::Ok);
            controller->disconnect();
            return;
        }
        // The waiting automatic start goes ahead as after a start-up, once the camera has settled.
        if (autoStartWaitingForCamera && !autoStartTimer) {
            // The flag is cleared as the timer is armed. A non-null autoStartTimer means that a
            // start is already pending, so a second one is not created.
            autoStartWaitingForCamera = false;
            autoStartTimer = new QTimer(this);
            autoStartTimer->setSingleShot(true);
            autoStartTimer->setInterval(kAutoStartDelayMs);
            connect(autoStartTimer, &QTimer::timeout, this, &CameraControlWidget::onAutoStartTimer);
            autoStartTimer->start();
        }
        return;
    }
    // The record mode too: a camera that is gone has none, and its last report must not read "Error!".
    for (ComboBoxControl* c : {m_ostrel, m_resolution, m_frameRate, m_iso, m_colorTemp, m_shutter, m_aperture,
                               m_pipeline, m_lut, m_recordModeControl})
        c->clearCameraValues();
    enableWidgets(false);
    for (QPushButton* b : {m_recordButton, m_previewButton, m_frameTriggerButton})
        b->setEnabled(false);
    previewing = false;
    recording = false;
    // A camera that is gone records nothing; its last report must not stay on the line.
    cameraLost = true;
    recordState = 0;
    cameraRecording = false;
    stateText.clear();
    noticeText.clear();
    noticeAlarm = false;
    // Without a camera the line is normally empty. If the server is not listening, though, the
    // reason still has to be shown, so the line is rebuilt instead.
    if (server->isListening())
        m_stateLabel->clear();
    else
        setRecordingState();
}

void CameraControlWidget::onCameraRecordModeChanged(int value)
{
    recordMode = value;
    updateButtonStates();
    // The server is told the mode as well as the buttons, since the panel and the server both act
    // on it.
    server->setRecordMode(value);
}

void CameraControlWidget::onCameraSyncModeChanged(int value)
{
    syncMode = value;
    Logger::Instance().log(11, "AP: CCW: Camera sync mode changed to %d.", value);
}

void CameraControlWidget::onPrimaryStorageChanged(int storage)
{
    // Only the value 1 counts as network storage. For a report of 0, streaming is switched off at
    // the camera object, Preview is disabled and the state line turns red with "(not streaming)".
    networkStorage = storage == 1;
    if (controller->camera)
        controller->camera->setStreamingEnabled(networkStorage);
    updateButtonStates();
}

void CameraControlWidget::updateButtonStates()
{
    // Callers may run on another thread; their call then returns without touching a widget. A path
    // that must refresh the panel from there has to go through one of the queued signals.
    if (!onOwnerThread())
        return;
    const int m = recordMode;
    // Mode 2 enables both buttons, mode 7 only the trigger and mode 1 only the settings.
    m_frameTriggerButton->setEnabled(m == 2 || m == 6 || m == 7);
    m_settingsButton->setEnabled(m == 1 || m == 2 || m == 6);
    updatePreviewButtonState();
    setRecordingState();
    updateRecordButtonState();
    // Must come last. The mode and the storage flag keep their last values after a disconnect, so
    // the steps above could otherwise enable buttons for a camera that is gone.
    if (cameraLost)
        for (QPushButton* b : {m_recordButton, m_previewButton, m_frameTriggerButton})
            b->setEnabled(false);
}

void CameraControlWidget::updatePreviewButtonState()
{
    const bool allowed = allowsPreview(recordMode);
    // "Stop Preview" needs all three conditions: a change to a mode without preview, or away from
    // network storage, brings the old caption back although the previewing flag stays set.
    const bool stop = previewing && allowed && networkStorage;
    m_previewButton->setText(stop ? tr("Stop Preview") : tr("Preview"));
    // Like Record: a preview the server cannot receive would have the camera record for nobody.
    m_previewButton->setEnabled(allowed && networkStorage && (previewing || server->isListening()));
    // The preview widget is optional. The logo is switched off while a preview can be stopped and
    // on otherwise.
    if (preview)
        preview->enableZarnLogo(!stop);
}

void CameraControlWidget::setRecordingState()
{
    static const char* const texts[] = {"Recording", "Finalizing", "Pre-Recording", "Encoding"};
    // States 1 to 4 index the table from zero, so state 3 gives texts[2], "Pre-Recording". Idle
    // and values outside the range give an empty text.
    stateText = recordState >= 1 && recordState <= 4 ? tr(texts[recordState - 1]) : QString();
    QString shown = stateText;
    if (!networkStorage)
        shown += tr(" (not streaming)");
    // Parts are joined by two spaces, but only when something precedes them. State 1 without
    // network storage and with three dropped frames reads "Recording (not streaming)  3 dropped
    // frames".
    if (!noticeText.isEmpty())
        shown += (shown.isEmpty() ? QString() : QString("  ")) + noticeText;
    const bool receivable = server->isListening();
    QString reason;
    if (!receivable) {
        reason = tr("Recording is off. %1").arg(QString::fromStdString(server->listenError()));
        shown += (shown.isEmpty() ? QString() : QString("  ")) + reason;
    }
    m_stateLabel->setText(shown);
    // Grey needs all three to hold: network storage, a listening server and no alarm. A plain
    // notice such as a count of dropped frames therefore leaves the line grey.
    m_stateLabel->setStyleSheet(networkStorage && receivable && !noticeAlarm ? "QLabel {color : gray; }"
                                                                             : "QLabel {color : red; }");
    // The whole reason stays readable where a small window leaves no room for it.
    QStringList tips;
    if (!networkStorage)
        tips << tr("Enable the camera's network storage mode");
    if (noticeAlarm)
        tips << noticeText;
    if (!reason.isEmpty())
        tips << reason;
    // One line per problem. With none, the joined text is empty and clears the tip left by an
    // earlier state.
    m_stateLabel->setToolTip(tips.join(QLatin1Char('\n')));
}

void CameraControlWidget::updateRecordButtonState()
{
    // For a state above 4 the button keeps the caption and enabled state it already has.
    if (recordState > 4)
        return;
    if (recording)
        m_recordButton->setText(tr("Stop Recording"));
    else if (networkStorage && (autoPreview || previewing))
        m_recordButton->setText(tr("Record / Preview"));
    else
        m_recordButton->setText(tr("Record w/o Preview"));
    // A recording the server cannot receive would go nowhere; stopping one stays possible.
    m_recordButton->setEnabled(recordMode != 3 && recordMode != 5 && (recording || server->isListening()));
}

// Prepares the server for the stream that the next record state write brings. The decode choice
// and the LUT name are passed before newStream() is called. A pipeline of 0, or one not reported
// yet, permits TMX decoding.
void CameraControlWidget::initDecodeMode()
{
    const int pipeline = m_pipeline->getCurrentValue();
    server->streamSupportsTmxDecoding(pipeline == 0 || pipeline == ComboBoxControl::kNoValue);
    server->setCamerasCreative3DLUTName(m_lut->getCurrentDisplayValue().toStdString());
    server->newStream();
}

void CameraControlWidget::onPreviewPressed()
{
    // Only a preview started outside a recording needs a listening server. Switching one off, or
    // switching it during a recording, passes without the check.
    if (!previewing && !recording && !streamReceivable("Preview"))
        return;
    previewing = !previewing;
    server->setPreviewEnabled(previewing);
    // During a recording the camera is left alone, and only the server's preview switch changes.
    if (!recording) {
        if (!previewing) {
            initDecodeMode();
            writeRecordState(0);
        } else if (recordState == 0) {
            initDecodeMode();
            writeRecordState(1);
            if (syncMode != 0)
                Logger::Instance().log(
                    2,
                    "Camera Sync Mode %d is enabled, frames may not be previewed until externally triggered.",
                    syncMode);
        }
    }
    updateButtonStates();
}

void CameraControlWidget::onRecordPressed()
{
    // With automatic preview on, a press that starts a recording also opens the preview. It is
    // switched on before the start, and the flag is remembered so that a refused start undoes just
    // this preview and not one the user had opened.
    const bool previewWithIt = !recording && !previewing && autoPreview;
    if (previewWithIt) {
        previewing = true;
        server->setPreviewEnabled(true);
    }
    if (!recordPressedFunctionality() && previewWithIt) {
        // The camera streams nothing for the preview this press would have started.
        previewing = false;
        server->setPreviewEnabled(false);
        updateButtonStates();
    }
}

// Toggles between starting and stopping. False means that a start was refused, in which case the
// camera has not been written to; a stop returns true.
bool CameraControlWidget::recordPressedFunctionality()
{
    const int m = recordMode;
    if (recording) {
        recording = false;
        server->stopRecord();
        // Without network storage the camera records by itself, so it is written to directly here.
        if (!networkStorage)
            writeRecordState(0);
        // Tells onRecordStateChanged() that the coming idle report was asked for; otherwise
        // automatic record would start mode 2 again straight away.
        if (autoRecord && m == 2)
            stopRequested = true;
    } else {
        // A new attempt drops the previous notice first, so a failure shown afterwards belongs to
        // this press.
        noticeText.clear();
        noticeAlarm = false;
        if (!streamReceivable("Record"))
            return false;
        // A folder still full says so again, and automatic record goes on waiting; else the user's own
        // start goes ahead.
        if (!roomToRecord(true))
            return false;
        stopWaitingForSpace();
        // The server takes the start before the camera hears of it: a start it refuses leaves the camera
        // as it was, not recording for nobody.
        if (networkStorage) {
            try {
                server->startRecord();
            } catch (const std::exception& e) {
                QMessageBox::critical(this, tr("Tether Error"),
                                      tr("Please select an output directory in the file browser: %1")
                                          .arg(QString::fromUtf8(e.what())),
                                      QMessageBox::Ok);
                // The start has failed, so the server is put back to not recording before the
                // function returns.
                server->stopRecord();
                recording = false;
                return false;
            }
        }
        if (startsRecording(m)) {
            // Set here so that the button reads "Stop Recording" at once, without waiting for the
            // camera's report.
            recording = true;
            if (syncMode != 0)
                Logger::Instance().log(
                    2,
                    "Camera Sync Mode %d is enabled, frames may not be recorded until externally triggered.",
                    syncMode);
        }
        // cameraRecording follows the last report, states 1 and 4. If it is set, the camera is
        // already running and state 1 is not written again.
        if (cameraRecording) {
            Logger::Instance().log(11, "recordPressedFunctionality - Attempting to start recording, except "
                                       "streaming is already true");
        } else if (m == 0) {
            initDecodeMode();
            writeRecordState(1);
        }
    }
    // Refreshes the buttons before the trigger below is written, so they already show the new
    // recording flag.
    updateButtonStates();
    // In modes other than 0, a press that starts and a press that stops both end in writing state
    // 2. In mode 2 a first press thus starts the server, sets the recording flag and writes 2; the
    // next stops the server and writes 2 again.
    if (m != 0) {
        Logger::Instance().log(11, "Triggering record");
        initDecodeMode();
        writeRecordState(2);
    }
    return true;
}

void CameraControlWidget::onRecordReleased()
{
    writeKeyAction(166);
}

void CameraControlWidget::onFrameTriggerPressed()
{
    const int m = recordMode;
    // Modes 2 and 6 send one key action per press and nothing on release. Mode 7 holds the
    // trigger, so triggerHeld records that a release is owed.
    if (m == 2 || m == 6) {
        writeKeyAction(137);
    } else if (m == 7) {
        writeKeyAction(177);
        triggerHeld = true;
    }
}

// The flag is read and cleared in one step, so one held press leads to one release command. In
// modes 2 and 6 it was never set, and nothing is sent.
void CameraControlWidget::onFrameTriggerReleased()
{
    // The release goes with the press the camera was sent: a mode reported while the button is down would
    // otherwise leave the camera's trigger held, or send a release it never had a press for.
    if (std::exchange(triggerHeld, false))
        writeKeyAction(166);
}

// Starts the server from timers and camera reports. The exception is caught here because Qt does
// not support exceptions leaving a slot, and the failure is passed on as a queued signal.
void CameraControlWidget::startRecordUnattended()
{
    try {
        server->startRecord();
    } catch (const std::exception& e) {
        // Nobody pressed a button, so no box: the log and the state line say why nothing records.
        Logger::Instance().log(3, "ERROR: the camera started recording but the stream cannot be recorded: %s",
                               e.what());
        emit streamFailure(tr("Not recorded: %1").arg(QString::fromUtf8(e.what())));
    }
}

void CameraControlWidget::onRecordStateChanged(int state)
{
    // The previous state is kept because a repeated report is handled differently from a change.
    const int previous = recordState;
    recordState = state;
    const int m = recordMode;
    switch (state) {
    case 1:
        if (previous == 0 || m != 0)
            recording = true;
        [[fallthrough]];
    case 4:
        // cameraRecording still holds the previous report here, so the server is not started again
        // when the camera repeats a recording state.
        if (m == 7 && !recording && !cameraRecording && networkStorage)
            startRecordUnattended();
        break;
    case 2:
    case 3:
        break;
    default:
        // Said again, it is a report the camera sent before it heard of a start: the take or preview the
        // start opened goes on, and the silence of a camera that stops sending still ends it.
        if (state == previous)
            break;
        // In modes 1 and 7 the end of the camera's run also ends the server's recording, before
        // the server hears that the stream is over.
        if (m == 1 || m == 7)
            server->stopRecord();
        server->streamingEnded();
        // Automatic record goes on with the next take in mode 2 unless the user asked to stop or
        // space is lacking. roomToRecord() stands last because it has effects of its own: if there
        // is no room it shows a failure and starts the wait.
        if (m == 2 && autoRecord && !stopRequested && !waitingForSpace && roomToRecord(false)) {
            initDecodeMode();
            writeRecordState(2);
        } else {
            recording = false;
            previewing = false;
        }
        // One stop request covers one end report; after that, automatic record may continue again.
        stopRequested = false;
        break;
    }
    // Updated after the switch, whose mode 7 check needs the value from before this report.
    cameraRecording = state == 1 || state == 4;
    updateButtonStates();
}

// Called by the stream server when it aborts a recording. It touches no widget: it sets the
// waiting flag at once and leaves the rest to signals.
void CameraControlWidget::abortRecord()
{
    const QString reason = QString::fromStdString(server->lastAbortReason());
    // Before the camera's next report or the server's end of the clip could start another recording.
    if (server->lastAbortForLackOfSpace())
        waitingForSpace = true;
    const QString text = reason.isEmpty() ? tr("The stream stopped") : reason;
    // Emitted before abortRecordSignal. Both are queued to this object and arrive in that order,
    // so noticeText already holds the reason when onAbortRecord() logs it.
    emit streamFailure(text);
    emit takeEndedEarly(text);
    emit abortRecordSignal();
}

void CameraControlWidget::onAbortRecord()
{
    if (recording) {
        recording = false;
        updateButtonStates();
    }
    // waitingForSpace was set in abortRecord() before this slot was queued. waitForSpace() now
    // adds the polling timer, which has to be started on the GUI thread.
    if (waitingForSpace) {
        // Each recording would end the same way: the camera stops, and automatic record waits for space.
        Logger::Instance().log(3, "ERROR: %s", noticeText.toUtf8().constData());
        writeRecordState(0);
        waitForSpace();
        return;
    }
    // After an abort for another reason automatic record tries again at once, provided that the
    // server still listens and the folder has room.
    if (autoRecord && streamReceivable("Automatic record") && roomToRecord(false)) {
        initDecodeMode();
        writeRecordState(1);
        if (networkStorage)
            startRecordUnattended();
    }
}

// Called by the server when a clip is finished. A dropped-frame count goes out as a queued notice,
// so 3 lost frames appear on the state line as "3 dropped frames".
void CameraControlWidget::onRecordEnded()
{
    const unsigned long long dropped = server->lastClipDroppedFrames();
    if (dropped > 0) {
        Logger::Instance().log(3, "ERROR: the recorded clip lacks %llu dropped frames.", dropped);
        emit streamNotice(tr("%1 dropped frames").arg(dropped));
    }
    // Automatic record writes state 2 for the next clip. While space is lacking it does not, since
    // that clip would fail in the same way.
    if (autoRecord && server->isListening() && !waitingForSpace && roomToRecord(false)) {
        initDecodeMode();
        writeRecordState(2);
    } else {
        recording = false;
        updateButtonStates();
    }
}

void CameraControlWidget::onSpaceRetry()
{
    std::string why;
    // Still no room: the timer keeps running and asks again after its interval.
    if (!server->hasRoomToRecord(why))
        return;
    // The wait ends before the restart, so the timer cannot fire into a recording that has already
    // begun.
    stopWaitingForSpace();
    Logger::Instance().log(8, "There is space to record in \"%s\" again", server->outputPath().c_str());
    // Without automatic record, or with a recording already running, only the wait ends and
    // nothing is started.
    if (autoRecord && !recording && streamReceivable("Automatic record")) {
        noticeText.clear();
        noticeAlarm = false;
        initDecodeMode();
        writeRecordState(1);
        if (networkStorage)
            startRecordUnattended();
        recording = true;
    }
    updateButtonStates();
}

void CameraControlWidget::waitForSpace()
{
    waitingForSpace = true;
    // The timer is created on the first wait and reused later. Calling start() while it runs just
    // begins a new interval.
    if (!spaceRetry) {
        spaceRetry = new QTimer(this);
        spaceRetry->setInterval(kSpaceRetryMs);
        connect(spaceRetry, &QTimer::timeout, this, &CameraControlWidget::onSpaceRetry);
    }
    spaceRetry->start();
}

// Checks the output folder before the camera is told to record. A refusal after a press opens a
// message box, while an unattended one starts the wait for space, so calling this with false can
// leave the panel waiting.
bool CameraControlWidget::roomToRecord(bool pressed)
{
    std::string why;
    // Without network storage nothing is written on this computer, so its free space does not
    // matter.
    if (!networkStorage || server->hasRoomToRecord(why))
        return true;
    const QString text = tr("Nothing was recorded: %1").arg(QString::fromStdString(why));
    Logger::Instance().log(3, "ERROR: %s; the camera is not told to record", text.toUtf8().constData());
    emit streamFailure(text);
    if (pressed)
        QMessageBox::critical(this, tr("Tether Error"), text, QMessageBox::Ok);
    else
        waitForSpace();
    return false;
}

void CameraControlWidget::stopWaitingForSpace()
{
    waitingForSpace = false;
    // abortRecord() can set the flag before a timer has ever been created, hence the null check.
    if (spaceRetry)
        spaceRetry->stop();
}

void CameraControlWidget::onStreamFailure(const QString& text)
{
    noticeText = text;
    // The alarm turns the line red and adds the text to its tool tip. It holds until a new start
    // clears it, the connection changes or a later notice is allowed to replace it.
    noticeAlarm = true;
    updateButtonStates();
}

// After an abort for lack of space, a notice of dropped frames from the same clip is discarded
// here, so the reason for the stop is not overwritten.
void CameraControlWidget::onStreamNotice(const QString& text)
{
    // What stopped the recording stays on the line until it can record again.
    if (noticeAlarm && waitingForSpace)
        return;
    noticeAlarm = false;
    noticeText = text;
    updateButtonStates();
}

bool CameraControlWidget::event(QEvent* e)
{
    // Qt sends the polish event before the widget is first shown, so automatic record has to be
    // set by then to be armed here. The check for an existing timer prevents a second start if the
    // event comes again.
    if (e->type() == QEvent::Polish && autoRecord && !autoStartTimer) {
        autoStartTimer = new QTimer(this);
        autoStartTimer->setSingleShot(true);
        autoStartTimer->setInterval(kAutoStartDelayMs);
        connect(autoStartTimer, &QTimer::timeout, this, &CameraControlWidget::onAutoStartTimer);
        autoStartTimer->start();
    }
    return QFrame::event(e);
}

// Tries the automatic start, either from its timer or directly from onListenRetry(), where the
// timer may already be gone; hence the null checks. The camera, the port and the space are checked
// in turn, and each has its own way back: the next connection, the listen retry or the space
// retry.
void CameraControlWidget::onAutoStartTimer()
{
    // No camera to record: nothing is started, and the start waits for one that connects (a camera that
    // refuses the connection never does).
    if (!recording && cameraLost) {
        if (!autoStartWaitingForCamera)
            Logger::Instance().log(8, "Automatic record waits for a connected camera.");
        // onConnectionStateChanged() reads this flag and arms a new timer, which it does only when
        // autoStartTimer is null. The old timer therefore has to be cleared here.
        autoStartWaitingForCamera = true;
        if (autoStartTimer) {
            // Deleted later rather than at once, because this function may be running inside the
            // timer's own timeout signal.
            autoStartTimer->deleteLater();
            autoStartTimer = nullptr;
        }
        return;
    }
    if (!recording && !streamReceivable("Automatic record")) {
        // It starts once the port is free.
        autoStartWaiting = true;
        if (autoStartTimer) {
            autoStartTimer->deleteLater();
            autoStartTimer = nullptr;
        }
        return;
    }
    // roomToRecord(false) has already started the wait for space, and onSpaceRetry() makes the
    // start once there is room.
    if (!recording && !roomToRecord(false)) {
        updateButtonStates();
        if (autoStartTimer) {
            autoStartTimer->deleteLater();
            autoStartTimer = nullptr;
        }
        return;
    }
    if (!recording) {
        initDecodeMode();
        writeRecordState(1);
        // The preview opens with the automatic recording if the setting asks for it; one that is
        // already open is left as it is.
        if (!previewing && autoPreview) {
            previewing = true;
            server->setPreviewEnabled(true);
        }
        // The camera records to this computer only when the server takes the stream.
        if (networkStorage)
            startRecordUnattended();
    }
    recording = true;
    updateButtonStates();
    if (autoStartTimer) {
        autoStartTimer->deleteLater();
        autoStartTimer = nullptr;
    }
}

// Opens the page that belongs to the record mode. Modes 1, 2 and 6 have one, the same modes for
// which updateButtonStates() enables the button; for others nothing is opened.
void CameraControlWidget::onCameraSettingsClicked()
{
    const int m = recordMode;
    if (m == 1) {
        configPage = new ConfigPageTimeLapse(controller, this, Qt::WindowFlags());
    } else if (m == 2) {
        auto* page = new ConfigPageFrameTrigger(controller, this, Qt::WindowFlags());
        connect(page, &ConfigPageFrameTrigger::clipPerBurstEnabled, this,
                &CameraControlWidget::onClipPerBurstEnabled);
        configPage = page;
    } else if (m == 6) {
        configPage = new ConfigPageBurst(controller, this, Qt::WindowFlags());
    } else {
        return;
    }
    // Connected before the dialog opens, because exec() returns only after it has closed and the
    // finished signal has been sent.
    connect(configPage, &QDialog::finished, this, &CameraControlWidget::onDialogFinished);
    // The burst page stays open beside the panel, while the other two block until they are closed.
    // After exec() the page has been handled by onDialogFinished(), so configPage must not be used
    // here any more.
    if (m == 6)
        configPage->show();
    else
        configPage->exec();
}

void CameraControlWidget::onDialogFinished(int)
{
    if (configPage) {
        // Deleted later, because this slot runs inside the dialog's own finished signal. Clearing
        // the pointer keeps a second call from touching the page.
        configPage->deleteLater();
        configPage = nullptr;
    }
}

void CameraControlWidget::onClipPerBurstEnabled(bool enabled)
{
    server->setClipPerBurstEnabled(enabled);
}

void CameraControlWidget::onChooseDirectoryClicked()
{
    SettingsFile settings(zarn::os::userSettingsPath());
    settings.beginGroup(kTetherSettingsGroup);
    const QString start = settings.value("output_dir", QDir::homePath()).toString();
    const QString folder =
        TovaWidgetFactory::getExistingDirectory(this, QString(), start, QFileDialog::ShowDirsOnly);
    // A cancelled dialog gives an empty path. The comparison uses native separators because the
    // line shows them: on Windows, C:/clips chosen again matches the displayed C:\clips, and
    // nothing is written.
    if (folder.isEmpty() || !m_outputLine || QDir::toNativeSeparators(folder) == m_outputLine->text())
        return;
    settings.setValue("output_dir", folder);
    // Written out at once, so the choice does not depend on a later save.
    settings.sync();
    m_outputLine->setText(QDir::toNativeSeparators(folder));
    // The server and the camera, if there is one, get the new folder together, as they did at
    // setup, so the two do not point to different places.
    server->setOutputPath(folder.toStdString());
    if (controller->camera)
        controller->camera->setOutputDirectory(folder.toStdString());
}

void CameraControlWidget::onPerFrameMetadata(const QString& aperture, const QString& focalLength,
                                             const QString& focusDist)
{
    QStringList parts;
    // Empty values are left out along with their separator: "f/2.8", an empty focal length and "3
    // m" give "f/2.8  /  3 m". If all three are empty, the label is cleared.
    for (const QString& t : {aperture, focalLength, focusDist})
        if (!t.isEmpty())
            parts << t;
    m_metadataLabel->setText(parts.join("  /  "));
}
