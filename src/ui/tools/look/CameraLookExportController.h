#pragma once

#include <QObject>
#include <QString>

#include <boost/shared_ptr.hpp>

class ClipLookSettings;
class ColorCorrection;
class QAction;

// Hands the graded look to a camera: as the next numbered camera look file of a chosen folder, or as a
// look preset sidecar at a chosen path.
class CameraLookExportController : public QObject
{
    Q_OBJECT
public:
    explicit CameraLookExportController(QObject* parent = nullptr);

    void connectTo(ColorCorrection* controller, QAction* cameraFileAction, QAction* sidecarAction);

    // Throws InvalidLookError for the first check the look fails.
    static void checkLookForCamera(boost::shared_ptr<ClipLookSettings> const& look);
    // The next "CAMERA_nnnn.ZLK" after the highest number already in the folder.
    static QString nextCameraLookPath(QString const& folder);
    // The path with ".VMK" appended unless it ends so already, in any case.
    static QString vmkPath(QString const& path);

public slots:
    void saveToHalcyne();
    void saveToVmk();

private:
    ColorCorrection* m_controller = nullptr;
};
