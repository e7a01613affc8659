#pragma once

#include "core/FileStamp.h"
#include "project/ProjectAutoSaveSettings.h"
#include "project/ProjectClipAccess.h"
#include "project/ProjectSettings.h"
#include "project/RelinkItem.h"
#include "project/ZarnTovaProjectSettings.h"

#include <QMetaType>
#include <QModelIndex>
#include <QObject>
#include <QString>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <memory>

class BinTreeModel;
class BinTreeSortModel;
class QUndoStack;
class ThumbnailRenderQueue;
class ZarnTovaGeneralSettings;

namespace ZarnProject {
class ProjectSaver;
} // namespace ZarnProject

class ZarnTovaProject;
typedef boost::shared_ptr<ZarnTovaProject> ZarnTovaProjectPtr;

// One open project: its bin tree, its undo stack, its name and file, and every file operation on it,
// each reported by a signal. GUI thread only; always owned by a shared pointer.
class ZarnTovaProject : public QObject, public boost::enable_shared_from_this<ZarnTovaProject>
{
    Q_OBJECT
public:
    typedef std::unique_ptr<ZarnProject::ProjectSaver> SaverPtr;

    ZarnTovaProject(QString const& name, ZarnTovaProjectSettingsPtr const& projectSettings,
                    boost::shared_ptr<ZarnTovaGeneralSettings> const& generalSettings,
                    ProjectAutoSaveSettingsPtr const& autoSaveSettings, ThumbnailRenderQueue* queue,
                    QObject* parent = nullptr);
    ~ZarnTovaProject() override;

    BinTreeModel* getModel() const { return m_model; }
    BinTreeSortModel* getSortModel() const { return m_sortModel; }
    QUndoStack* getUndoStack() const { return m_undoStack; }
    QString getPath() const { return m_path; }
    QString getName() const { return m_name; }
    void setName(QString const& name) { m_name = name; }
    ZarnTovaProjectSettingsPtr getProjectSettings() const { return m_projectSettings; }
    QModelIndex addTranscodeBin();

    void setActive();
    // True while a load or save runs; the progress dialogs run the event loop meanwhile.
    bool isBusy() const { return m_busy; }
    bool isModified() const;

    void load(QString const& path);
    // Each answers whether the project was written.
    bool save();
    bool saveAs();
    bool autoSave();
    bool saveTo(SaverPtr saver, QString const& path, bool markClean = true);
    // True when the project may close; false after a cancel or a save that did not write it.
    bool close();
    bool updateRequired() const { return m_updateRequired; }
    void updateProject(QString const& path);
    // A project read from the autosave vault: no path (Save asks for one) and modified.
    void markRestored();
    // Set before the load of a vault file: a damaged one is kept at once, not at a first save.
    void setRestoring(bool restoring) { m_restoring = restoring; }
    // A change made outside the undo stack (a relink): the project asks to be saved until it is.
    void markModified();

    static QString getOpenFileName(QString const& folder);
    QString getMostRecentFilename() const;
    bool OkToSaveProject(ZarnProject::ProjectSaver& saver, ZarnProject::LazyClipPtr const& root,
                         bool askUser);
    bool validateProjectSettings(void* dialog, ZarnProject::ProjectSettingsPtr const& settings, QString& path,
                                 bool hasColourVersion, bool hasQlm2Marker);
    void sleepBeforeMsg(void* widget, bool earlierBox);
    QString archiveProjectFile(QString const& tag);
    QString getArchivePath(QString const& prefix, QString const& suffix, int n) const;
    bool archiveSucceeded() const { return m_archiveSucceeded; }

    // The autosave vault below the application settings folder.
    static QString autoSaveFolder();
    // Whether the file begins with the legacy marker.
    static bool isLegacyFile(QString const& path);

signals:
    void binsRemovedFrom(BinTreeModel* model);
    void sequencesRemoved();
    void nameChanged(ZarnTovaProjectPtr project, QString const& name);
    void projectLoaded(ZarnTovaProjectPtr project);
    void projectLoadError(ZarnTovaProjectPtr project, QString const& error);
    void projectLoadWarning(ZarnTovaProjectPtr project, QString const& warning);
    void projectAboutToBeSaved(ZarnTovaProjectPtr project);
    void projectSaved(ZarnTovaProjectPtr project);
    void projectSaveError(ZarnTovaProjectPtr project, QString const& error);
    void projectOnLoadFileMap(ZarnProject::RelinkItemList const& items);
    void clipsAddedToBin();

public slots:
    void onBinsRemoved(QModelIndex const& parentIndex, int start, int end);
    void onBinAboutToBeLoaded(QString const& directory);
    void onBinLoaded(QString const& directory, ZarnProject::LazyClipPtr const& root);
    void onBinLoadError(QString const& error);
    void onBinLoadWarning(QString const& warning);
    void onCleanChanged(bool clean);

private:
    // Whether every step since the last save edits only clips the project does not hold (a clip opened from
    // the file browser keeps its grade in its own sidecar): such steps do not change the project.
    bool onlyClipsOutsideChangedSinceSaved() const;
    // The bins shown as saved while nothing the project holds changed.
    void showWhetherChanged();
    class BusyScope;
    // A Save or Save As asked while the project saves (an autosave) or loads, run once that ends.
    enum class AskedWhileBusy
    {
        None,
        Save,
        SaveAs,
    };
    void askWhileBusy(AskedWhileBusy asked);
    void runAskedWhileBusy();
    AskedWhileBusy m_askedWhileBusy = AskedWhileBusy::None;
    // A killed save that completed its archive but never renamed it: the user may open it instead.
    void offerInterruptedSave(QString const& path);
    void loadLegacy(QString const& path);
    void loadBundle(QString const& path);
    bool askYesNo(void* dialog, bool& earlierBox, QString const& title, QString const& text);
    bool purgeAutoSaves(QString const& folder);
    // What autosaves killed midway left in the vault: a whole one takes its name, the rest is removed.
    void settleKilledAutoSaves(QString const& folder);
    // Ctrl+S on a project opened from a folder, which is never written in place: offers Save As.
    bool saveFolderAs();
    // Offers the missing files of a load to the relinker, remembering whether it changed any path.
    void offerRelink(ZarnProject::RelinkItemList const& items);

    // A save over a file that another window or program changed since this project last read or wrote it
    // asks first, so that neither's work is lost without a word.
    // False when the user chose to save under another name instead (that save done or cancelled).
    bool overwriteChangedFile(bool& savedAs);

    BinTreeSortModel* m_sortModel;
    BinTreeModel* m_model;
    QUndoStack* m_undoStack;
    QString m_name;
    QString m_path;
    ZarnTovaProjectSettingsPtr m_projectSettings;
    boost::shared_ptr<ZarnTovaGeneralSettings> m_generalSettings;
    ProjectAutoSaveSettingsPtr m_autoSaveSettings;
    bool m_saveConfirmed = false;
    bool m_archiveSucceeded = false;
    bool m_updateRequired = false;
    bool m_busy = false;
    bool m_relinkedOnLoad = false;
    // The file holds parts that did not load: the first save over it keeps it as its backup.
    // The file the project was opened from, as RegularFile::finalTarget names it.
    QString m_loadedFrom;
    bool m_loadedDamaged = false;
    bool m_restoring = false;
    // The older file an interrupted save took the place of, kept until the project's next good save.
    QString m_supersededCopy;
    FileStamp m_diskStamp;
};

Q_DECLARE_METATYPE(ZarnTovaProjectPtr)
Q_DECLARE_METATYPE(ZarnProject::RelinkItemList)
