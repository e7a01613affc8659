#pragma once
// The panel that runs a tethered camera: its main settings as list controls, the record mode and its
// configuration page, the Preview, Record and Frame Trigger buttons, the record-state line and the lens
// values of the previewed frame; in the tether window also the output folder of streamed recordings.

#include <QFrame>
#include <QString>

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <thread>

namespace K7QStreamServer {
class StreamServer;
}
class CameraController;
class ComboBoxControl;
class IntControl;
class PreviewWidget;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class CameraControlWidget : public QFrame
{
    Q_OBJECT
public:
    enum WidgetMode
    {
        TetherWindowMode = 0,
        MainWindowMode = 1,
    };

    CameraControlWidget(WidgetMode mode, CameraController* controller, K7QStreamServer::StreamServer* server,
                        PreviewWidget* preview, QWidget* parent);
    ~CameraControlWidget() override;

    void setAutoPreviewEnabled(bool enabled);
    void setAutoRecord(bool on);
    void onEnableStreaming();
    // Called by the stream server on its own thread.
    void abortRecord();
    // Shows the panel as it is while no camera is connected: nothing to record or preview.
    void showDisconnected() { onConnectionStateChanged(false); }

    // For tests and the windows that lay the panel out.
    QPushButton* previewButton() const { return m_previewButton; }
    QPushButton* recordButton() const { return m_recordButton; }
    QPushButton* frameTriggerButton() const { return m_frameTriggerButton; }
    QPushButton* settingsButton() const { return m_settingsButton; }
    QLabel* stateLabel() const { return m_stateLabel; }
    QLabel* metadataLabel() const { return m_metadataLabel; }
    QLineEdit* outputFolderLine() const { return m_outputLine; }
    bool isRecording() const { return recording; }
    bool isPreviewing() const { return previewing; }

public slots:
    void onPerFrameMetadata(const QString& aperture, const QString& focalLength, const QString& focusDist);

signals:
    void abortRecordSignal();
    void autoPreviewChanged(bool enabled);
    // A stream-server notice for the state line, from any thread.
    void streamNotice(const QString& text);
    // The same for a recording that failed: the line turns red.
    void streamFailure(const QString& text);
    // A take the stream server ended before its stop, in the server's words, for a window that closes the
    // panel when the camera goes. From any thread.
    void takeEndedEarly(const QString& text);

protected:
    bool event(QEvent* event) override;

private slots:
    void onConnectionStateChanged(bool isConnected);
    void onRecordStateChanged(int state);
    void onPrimaryStorageChanged(int storage);
    void onPreviewPressed();
    void onRecordPressed();
    void onRecordReleased();
    void onAbortRecord();
    void onRecordEnded();
    void onCameraRecordModeChanged(int mode);
    void onCameraSyncModeChanged(int mode);
    void onFrameTriggerPressed();
    void onFrameTriggerReleased();
    void onChooseDirectoryClicked();
    void onCameraSettingsClicked();
    void onDialogFinished(int result);
    void onClipPerBurstEnabled(bool enabled);
    void onAutoStartTimer();
    void onStreamNotice(const QString& text);
    void onStreamFailure(const QString& text);
    // Automatic record waits here, while the output folder is full, for space to record again.
    void onSpaceRetry();
    // Tries the stream port again while another program holds it.
    void onListenRetry();

private:
    void setupWidgets();
    void enableWidgets(bool enable);
    void updateButtonStates();
    void setRecordingState();
    void updatePreviewButtonState();
    void updateRecordButtonState();
    void initDecodeMode();
    // False when the stream server refused the start: the camera was told nothing.
    bool recordPressedFunctionality();
    // Starts the server's recording outside a user action; a refusal goes to the log and the state line.
    void startRecordUnattended();
    void writeRecordState(int value);
    void writeKeyAction(int code);
    // False while the stream server cannot receive: a recording would reach nobody. Logs `action` refused.
    bool streamReceivable(const char* action);
    void stopWaitingForSpace();
    // Waits for space in the output folder: automatic record starts once there is room again.
    void waitForSpace();
    // False, with the reason on the state line, while the output folder lacks the room a clip needs, so
    // that the camera is not told to record for a take that cannot land; `pressed`: the user's own start,
    // also told in a box, else automatic record waits for space.
    bool roomToRecord(bool pressed);
    bool onOwnerThread() const { return std::this_thread::get_id() == ownerThread; }

    WidgetMode mode;
    CameraController* controller;
    K7QStreamServer::StreamServer* server;
    PreviewWidget* preview;

    ComboBoxControl* m_ostrel = nullptr;
    ComboBoxControl* m_resolution = nullptr;
    ComboBoxControl* m_frameRate = nullptr;
    ComboBoxControl* m_iso = nullptr;
    ComboBoxControl* m_colorTemp = nullptr;
    ComboBoxControl* m_shutter = nullptr;
    ComboBoxControl* m_aperture = nullptr;
    ComboBoxControl* m_pipeline = nullptr;
    ComboBoxControl* m_lut = nullptr;
    ComboBoxControl* m_recordModeControl = nullptr;
    QPushButton* m_settingsButton = nullptr;

    IntControl* m_recordState = nullptr;
    IntControl* m_primaryStorage = nullptr;
    IntControl* m_recordMode = nullptr;
    IntControl* m_syncMode = nullptr;
    IntControl* m_keyAction = nullptr;

    std::atomic<int> recordMode{0};
    bool triggerHeld = false; // a press of the Frame Trigger that sent the camera a key down
    int syncMode = 0;

    QLineEdit* m_outputLine = nullptr;
    QPushButton* m_selectButton = nullptr;
    QLabel* m_metadataLabel = nullptr;
    QLabel* m_stateLabel = nullptr;
    QString stateText;
    QString noticeText;
    bool noticeAlarm = false;

    QPushButton* m_previewButton = nullptr;
    QPushButton* m_recordButton = nullptr;
    QPushButton* m_frameTriggerButton = nullptr;

    std::atomic<bool> recording{false};
    bool cameraRecording = false;
    std::atomic<bool> autoPreview{false};
    bool networkStorage = true;
    std::atomic<bool> previewing{false};

    boost::signals2::scoped_connection abortConnection;
    boost::signals2::scoped_connection finishedConnection;

    QDialog* configPage = nullptr;
    std::atomic<bool> autoRecord{false};
    bool stopRequested = false;
    int recordState = 0;
    // The camera went away: nothing can be recorded or previewed until it is back, whatever reports
    // the stream server still delivers.
    bool cameraLost = false;
    QTimer* autoStartTimer = nullptr;
    QTimer* listenRetry = nullptr;
    QTimer* spaceRetry = nullptr;
    // Set on the server's thread the moment a clip ends for lack of space, before the camera's next
    // report can restart it.
    std::atomic<bool> waitingForSpace{false};
    bool autoStartWaiting = false; // the automatic start came while the stream could not be received
    bool autoStartWaitingForCamera = false; // the automatic start came while no camera was connected
    std::thread::id ownerThread;
};
