#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class FileBrowser;
class QPushButton;
class QSlider;
class QLabel;
class TovaElidedLabel;
class SpinWheel;
enum ModeSettings : int;

// The file browser's toolbar: back, forward and up, the icon/list switch, the "Show" filter menu, the task
// menu, the zoom slider, a status text and a busy spinner. It keeps the zoom and the show filter in the
// settings store, the filter once per group of workspaces (motion and motion export; the three stills
// workspaces; transcode).
class FileBrowserToolBar : public QWidget
{
    Q_OBJECT
public:
    // The navigation target has the slots gotoEnclosingFolder(), goBack() and goForward().
    FileBrowserToolBar(FileBrowser* browser, QObject* navigationTarget, QList<QString>* workspaceNames,
                       QWidget* parent = nullptr);

    void internalSaveSettings(QString const& workspaceName);
    int workspaceIndex() const { return m_workspaceIndex; }
    QSlider* zoomSlider() const { return m_zoomSlider; }
    QPushButton* showButton() const { return m_showButton; }
    TovaElidedLabel* statusLabel() const { return m_status; }

public slots:
    void setModeFileBrowserToolBar(ModeSettings const& mode);
    void loadSettings();
    void saveSettings();
    void showFilterApplied(bool applied);
    void setDefaultFoldersVisible(bool visible);
    void setDefaultFilesVisible2d(bool visible);
    void setDefaultFilesVisible3d(bool visible);
    void setDefaultFilesVisibleStill(bool visible);
    void setDefaultFilesVisibleWav(bool visible);
    void setDefaultProjectsVisible(bool visible);
    void setDefaultImportSourcesVisible(bool visible);
    void setDefaultFilesVisibleStillSequences(bool visible);
    void setDefaultAllFilesVisible(bool visible);

private:
    void applyFlags();
    // The workspace names that share the current one's filter.
    QStringList sharingWorkspaces() const;
    bool hasWorkspace() const;

    bool m_folders = false;
    bool m_files = true;
    bool m_files3d = true;
    bool m_stillFiles = true;
    bool m_audioFiles = true;
    bool m_projects = false;
    bool m_importSources = false;
    bool m_stillSequences = false;
    bool m_allFiles = false;
    QSlider* m_zoomSlider;
    QPushButton* m_showButton = nullptr;
    TovaElidedLabel* m_status = nullptr;
    SpinWheel* m_spinner = nullptr;
    int m_workspaceIndex = 0;
    QList<QString>* m_workspaceNames;
    FileBrowser* m_browser;
};
