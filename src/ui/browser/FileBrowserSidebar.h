#pragma once

// Least form of the file browser's sidebar until the file browser lands: what the browser view aggregate
// wires.
#include <QString>
#include <QStringList>
#include <QWidget>

class FileBrowserSidebar : public QWidget
{
    Q_OBJECT
public:
    FileBrowserSidebar(QObject* cameraController, QObject* streamServer, QWidget* parent = nullptr)
        : QWidget(parent), m_cameraController(cameraController), m_streamServer(streamServer)
    {
    }
    QString rootPath() const { return m_rootPath; }

signals:
    void folderSelected(QString const& path);
    void openFilesInBinRequested(QString const& binName, QStringList const& paths);
    void clearBrowserWindowRequested();
    void generateQTWrappersRequested(QStringList const& paths);

public slots:
    void setRootPath(QString const& path) { m_rootPath = path; }

private:
    QObject* m_cameraController;
    QObject* m_streamServer;
    QString m_rootPath;
};
