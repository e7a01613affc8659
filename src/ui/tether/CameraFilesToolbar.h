#pragma once
// The bar above the camera files panel: back, forward and up, the icon/list choice for the file view, the
// transfers list button and the item count. It keeps the view mode and knows nothing of the camera.
#include <QMetaType>
#include <QWidget>

class QLabel;
class TovaPushButton;

enum camera_files_toolbar_view_mode_t
{
    CAMERA_FILES_TOOLBAR_VIEW_MODE_ICONS = 0,
    CAMERA_FILES_TOOLBAR_VIEW_MODE_LIST = 1,
    CAMERA_FILES_TOOLBAR_VIEW_MODE_TRANSFERS = 2,
    CAMERA_FILES_TOOLBAR_VIEW_MODE_NONE = 3
};

Q_DECLARE_METATYPE(camera_files_toolbar_view_mode_t)

class CameraFilesToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit CameraFilesToolbar(QWidget* parent);

    // True when the mode changed.
    bool setViewMode(camera_files_toolbar_view_mode_t mode);
    camera_files_toolbar_view_mode_t viewMode() const { return m_viewMode; }
    void updateButtonStatuses(bool back, bool forward, bool up);
    void setItemCountLabelText(const QString& text);

signals:
    void viewModeToggled(camera_files_toolbar_view_mode_t viewMode);
    void navigateBackClicked();
    void navigateForwardClicked();
    void navigateUpClicked();

public slots:
    void onIconViewToolButtonClicked();
    void onListViewToolButtonClicked();
    void onTransfersViewButtonClicked();
    void onModelStatusUpdated(int selectionCount, int totalCount);

private:
    void createLayout();
    // Checks only the mode's button; a click on the checked button keeps it checked.
    void checkOnly(camera_files_toolbar_view_mode_t mode);
    void choose(camera_files_toolbar_view_mode_t mode);

    TovaPushButton* m_iconViewButton = nullptr;
    TovaPushButton* m_listViewButton = nullptr;
    TovaPushButton* m_transfersButton = nullptr;
    TovaPushButton* m_backButton = nullptr;
    TovaPushButton* m_forwardButton = nullptr;
    TovaPushButton* m_upButton = nullptr;
    QLabel* m_itemCountLabel = nullptr;
    camera_files_toolbar_view_mode_t m_viewMode = CAMERA_FILES_TOOLBAR_VIEW_MODE_NONE;
};
