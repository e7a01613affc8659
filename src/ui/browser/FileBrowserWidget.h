#pragma once

#include "look/OutputTransformSettings.h"

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>

class CameraController;
class ExportJobDescription;
class FileBrowser;
class FileBrowserContextMenu;
class FileBrowserSortTableModel;
class FileBrowserTableModel;
class FileBrowserToolBar;
class PluginManager;
class QItemSelectionModel;
class ThumbnailRenderQueue;
enum ModeSettings : int;

Q_DECLARE_OPAQUE_POINTER(FileBrowserTableModel*)
Q_DECLARE_OPAQUE_POINTER(FileBrowserSortTableModel*)
Q_DECLARE_OPAQUE_POINTER(FileBrowserContextMenu*)

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// The file browser panel of the main window: it makes the browser, keeps its view type and table columns
// in the settings store, forwards its requests as its own signals and offers the navigation slots. The
// toolbar, made on first request, is placed by the host.
class FileBrowserWidget : public QWidget
{
    Q_OBJECT
public:
    FileBrowserWidget(ThumbnailRenderQueue* queue, std::shared_ptr<PluginManager> pluginManager,
                      QList<QString>* workspaceNames, CameraController* cameraController,
                      QWidget* parent = nullptr);
    ~FileBrowserWidget() override;

    QWidget* createBrowser(std::shared_ptr<PluginManager> pluginManager);
    void emitActiveModelChanged();
    FileBrowser* currentBrowser() const;
    FileBrowserToolBar* getToolBar();
    QString directory() const;
    QString viewType() const { return m_viewType; }
    QStringList tableColumns() const { return m_tableColumns; }
    // Every browser's rows take the clip a bin or the viewer holds for their file (see the model's).
    using OneClipLookup = std::function<boost::shared_ptr<TOVA::Clip>(QString const& path)>;
    void setOneClipLookup(OneClipLookup const& lookup);
    void shareClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void unshareClip(boost::shared_ptr<TOVA::Clip> const& clip);

signals:
    void openClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void openInTimelineRequested(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void openInCurrentBinRequested(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void activeModelChanged(FileBrowserTableModel* model, FileBrowserSortTableModel* sortModel,
                            QItemSelectionModel* selection, FileBrowserContextMenu* menu);
    void openFolderRequested(QString path);
    void openProjectRequested(QString path);
    void openImportSourceRequested(QString path);
    void changeOlpf(boost::shared_ptr<ExportJobDescription> job);
    void standAloneClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride value);

public slots:
    void setDirectory(QString const& path);
    void selectNextClipInActiveBrowser();
    void selectPrevClipInActiveBrowser();
    void gotoEnclosingFolder();
    void goBack();
    void goForward();
    void setModeFileBrowserWidget(ModeSettings const& mode);
    void setFetchStillSequences(bool fetch);
    // The camera files panel; its drop slots are called by name.
    void addFileRequestConnection(QObject* cameraFiles);
    void onStandAloneClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride value);
    void loadSettings();
    void saveSettings();
    void onCameraConnectionChanged(bool connected);
    void setDefaultViewType(QString const& name);
    void setDefaultTableColumnsVisible(QStringList const& names);
    void clearBrowserWindow();
    // Every browser's rows of the clip at `path` show what is now known of it.
    void clipStateChanged(QString const& path);

private:
    QList<FileBrowser*> m_browsers;
    QString m_viewType;
    QStringList m_tableColumns;
    ThumbnailRenderQueue* m_queue;
    QPointer<FileBrowserToolBar> m_toolBar;
    QList<QString>* m_workspaceNames;
    QPointer<QObject> m_cameraFiles;
    OneClipLookup m_oneClipLookup;
    CameraController* m_cameraController;
};
