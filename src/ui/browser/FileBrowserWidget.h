#pragma once

// Least form of the file browser's panel until the file browser lands: what the browser view aggregate
// wires.
#include <QList>
#include <QMetaType>
#include <QString>
#include <QWidget>

#include <boost/shared_ptr.hpp>

class ExportJobDescription;
enum ModeSettings : int;
class FileBrowserContextMenu;
class FileBrowserSortTableModel;
class FileBrowserTableModel;
class QItemSelectionModel;

Q_DECLARE_OPAQUE_POINTER(FileBrowserTableModel*)
Q_DECLARE_OPAQUE_POINTER(FileBrowserSortTableModel*)
Q_DECLARE_OPAQUE_POINTER(FileBrowserContextMenu*)

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

class FileBrowserWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FileBrowserWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    QString directory() const { return m_directory; }

signals:
    void openFolderRequested(QString path);
    void openProjectRequested(QString path);
    void openImportSourceRequested(QString path);
    void openInTimelineRequested(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void openInCurrentBinRequested(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void activeModelChanged(FileBrowserTableModel* model, FileBrowserSortTableModel* sortModel,
                            QItemSelectionModel* selection, FileBrowserContextMenu* menu);
    void openClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void changeOlpf(boost::shared_ptr<ExportJobDescription> job);

public slots:
    void setDirectory(QString const& path) { m_directory = path; }
    void clearBrowserWindow() { m_directory.clear(); }
    void emitActiveModelChanged() { emit activeModelChanged(nullptr, nullptr, nullptr, nullptr); }
    void setModeFileBrowserWidget(ModeSettings const&) {}

private:
    QString m_directory;
};
