#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <memory>

class BatchMonitor;
class ColorCorrection;
class ExportJobCatcher;
class ImageProcessingSettings;
class MetadataWindow;
class QAction;
class QMenuBar;
class QMessageBox;
class QMimeData;
class QShortcut;
class RecentFilesHandler;
class StandalonePlayerPreferences;
class VideoWindow;
class WidgetExportPathDialogs;

namespace TOVA {
class Clip;
}

// The player's only main window: one viewer panel with grading, the menus, full-screen viewing, the recent
// clips and the hand-over of the clip to PellixPro.
class VideoPlayerAppWindow : public QMainWindow
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;

    explicit VideoPlayerAppWindow(QWidget* parent = nullptr);
    ~VideoPlayerAppWindow() override;

    VideoWindow* viewer() const { return m_viewer; }
    StandalonePlayerPreferences* preferences() const { return m_preferences; }
    RecentFilesHandler* recentClips() const { return m_recentClips; }
    QAction* fullscreenAction() const { return m_fullscreenAction; }
    QAction* preferencesAction() const { return m_preferencesAction; }
    QAction* metadataAction() const { return m_metadataAction; }
    MetadataWindow* metadataWindow() const { return m_metadataWindow; }
    ExportJobCatcher* jobCatcher() const { return m_jobCatcher; }
    BatchMonitor* batchMonitor() const { return m_batchMonitor; }

public slots:
    void loadFile(QString const& path);
    void openClip();
    void showPreferences();
    void onFullscreenToggled(bool on);
    void onShowMetadataToggled();
    void onOpenInPLXAction();
    void onClipsDropped(QList<Clipptr_t> clips, QMimeData const* mimeData);
    void endFullscreen();
    void onAboutToQuit();

private:
    void buildMenus();
    // Puts the metadata window beside the player the first time it opens, never over the player's menus.
    void placeMetadataWindow();
    // Says why the clip of the path is not shown; the picture of the clip before stays.
    // A warning box of the player that is not modal and goes when closed; the text is the caller's.
    QMessageBox* newWordBox(QString const& name);
    void reportUnopenedClip(QString const& path, QString const& error);
    // Says that the clip shown is not shown with its look: as it was shot, its sidecar there but unreadable,
    // or without a LUT its look applies that cannot be read. A clip without such a fault (or none) takes an
    // earlier word back.
    void reportLookFault(Clipptr_t const& clip, QString const& path);

    StandalonePlayerPreferences* m_preferences = nullptr;
    VideoWindow* m_viewer = nullptr;
    ColorCorrection* m_colorCorrection = nullptr;
    ExportJobCatcher* m_jobCatcher = nullptr;
    MetadataWindow* m_metadataWindow = nullptr;
    BatchMonitor* m_batchMonitor = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QString m_lastFile;
    QAction* m_fullscreenAction = nullptr;
    QAction* m_preferencesAction = nullptr;
    QAction* m_metadataAction = nullptr;
    QShortcut* m_exitShortcut = nullptr;
    QShortcut* m_playShortcut = nullptr;
    QList<QWidget*> m_hiddenWindows;
    // The window's own place and size before full screen, brought back after it.
    QByteArray m_normalGeometry;
    RecentFilesHandler* m_recentClips = nullptr;
    QShortcut* m_forwardShortcut = nullptr;
    QShortcut* m_backwardShortcut = nullptr;
    bool m_closed = false;
    QPointer<QMessageBox> m_openFailure;
    QPointer<QMessageBox> m_lookFault;
    // The dialogs through which a snapshot asks where to go ("Prompt For Filename", a missing folder).
    std::unique_ptr<WidgetExportPathDialogs> m_exportPathDialogs;
};

// Initialises the shared processing context from the player's image-processing settings.
void initPlayerProcessingContext(ImageProcessingSettings const& settings);

// Hands the file to PellixPro: the running one, else (when none listens) the one next to us, else the one
// on PATH; `refused`, when given, tells whether a running one did not take it in time.
bool openFileInPLX(char const* utf8Path, bool* refused = nullptr);
