#pragma once

// Least form of the file browser's filmstrip until the file browser lands: what the browser view aggregate
// wires.
#include "ui/browser/FileBrowserWidget.h"

class FileBrowserFilmstripView : public QWidget
{
    Q_OBJECT
public:
    explicit FileBrowserFilmstripView(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
    void folderSelected(QString path);
    void openClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>> const& clips);

public slots:
    void setActiveModel(FileBrowserTableModel*, FileBrowserSortTableModel*, QItemSelectionModel*,
                        FileBrowserContextMenu*)
    {
    }
};
