#include "ui/tether/CameraFilesToolbar.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QLabel>

CameraFilesToolbar::CameraFilesToolbar(QWidget* parent) : QWidget(parent)
{
    m_iconViewButton = TovaWidgetFactory::newIconViewToolButton();
    m_listViewButton = TovaWidgetFactory::newListViewToolButton();
    m_transfersButton = TovaWidgetFactory::newPushButton(nullptr);
    m_backButton = TovaWidgetFactory::newPushButton(nullptr);
    m_forwardButton = TovaWidgetFactory::newPushButton(nullptr);
    m_upButton = TovaWidgetFactory::newPushButton(nullptr);
    m_itemCountLabel = new QLabel;

    m_transfersButton->setObjectName(QStringLiteral("fileTransfersViewToolButton"));
    m_transfersButton->setFixedHeight(22);
    m_transfersButton->setToolTip(QStringLiteral("View file transfers"));
    m_transfersButton->setText(QStringLiteral("Transfers"));
    m_transfersButton->setCheckable(true);
    m_backButton->setObjectName(QStringLiteral("goBackButton"));
    m_backButton->setToolTip(QStringLiteral("Go back"));
    m_forwardButton->setObjectName(QStringLiteral("goForwardButton"));
    m_forwardButton->setToolTip(QStringLiteral("Go forward"));
    m_upButton->setObjectName(QStringLiteral("gotoEnclosingFolderButton"));
    m_upButton->setToolTip(QStringLiteral("Go up to the enclosing folder"));
    for (TovaPushButton* button : {m_backButton, m_forwardButton, m_upButton})
        button->setFixedSize(22, 22);

    connect(m_iconViewButton, &QAbstractButton::clicked, this, &CameraFilesToolbar::onIconViewToolButtonClicked);
    connect(m_listViewButton, &QAbstractButton::clicked, this, &CameraFilesToolbar::onListViewToolButtonClicked);
    connect(m_transfersButton, &QAbstractButton::clicked, this, &CameraFilesToolbar::onTransfersViewButtonClicked);
    connect(m_backButton, &QAbstractButton::clicked, this, &CameraFilesToolbar::navigateBackClicked);
    connect(m_forwardButton, &QAbstractButton::clicked, this, &CameraFilesToolbar::navigateForwardClicked);
    connect(m_upButton, &QAbstractButton::clicked, this, &CameraFilesToolbar::navigateUpClicked);

    createLayout();
    onModelStatusUpdated(0, 0);
    setViewMode(CAMERA_FILES_TOOLBAR_VIEW_MODE_ICONS);
    updateButtonStatuses(false, false, false);
}

void CameraFilesToolbar::createLayout()
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_backButton);
    layout->addSpacing(2);
    layout->addWidget(m_forwardButton);
    layout->addSpacing(2);
    layout->addWidget(m_upButton);
    layout->addSpacing(4);
    layout->addWidget(m_iconViewButton);
    layout->addWidget(m_listViewButton);
    layout->addSpacing(4);
    layout->addWidget(m_transfersButton);
    layout->addSpacing(6);
    layout->addWidget(m_itemCountLabel);
}

void CameraFilesToolbar::checkOnly(camera_files_toolbar_view_mode_t mode)
{
    m_iconViewButton->setChecked(mode == CAMERA_FILES_TOOLBAR_VIEW_MODE_ICONS);
    m_listViewButton->setChecked(mode == CAMERA_FILES_TOOLBAR_VIEW_MODE_LIST);
    m_transfersButton->setChecked(mode == CAMERA_FILES_TOOLBAR_VIEW_MODE_TRANSFERS);
}

void CameraFilesToolbar::choose(camera_files_toolbar_view_mode_t mode)
{
    if (m_viewMode == mode) {
        checkOnly(mode);
        return;
    }
    setViewMode(mode);
}

void CameraFilesToolbar::onIconViewToolButtonClicked()
{
    choose(CAMERA_FILES_TOOLBAR_VIEW_MODE_ICONS);
}

void CameraFilesToolbar::onListViewToolButtonClicked()
{
    choose(CAMERA_FILES_TOOLBAR_VIEW_MODE_LIST);
}

void CameraFilesToolbar::onTransfersViewButtonClicked()
{
    choose(CAMERA_FILES_TOOLBAR_VIEW_MODE_TRANSFERS);
}

bool CameraFilesToolbar::setViewMode(camera_files_toolbar_view_mode_t mode)
{
    if (mode == m_viewMode || mode < CAMERA_FILES_TOOLBAR_VIEW_MODE_ICONS || mode > CAMERA_FILES_TOOLBAR_VIEW_MODE_TRANSFERS)
        return false;
    m_viewMode = mode;
    checkOnly(mode);
    emit viewModeToggled(mode);
    return true;
}

void CameraFilesToolbar::updateButtonStatuses(bool back, bool forward, bool up)
{
    m_backButton->setEnabled(back);
    m_forwardButton->setEnabled(forward);
    m_upButton->setEnabled(up);
}

void CameraFilesToolbar::setItemCountLabelText(const QString& text)
{
    m_itemCountLabel->setText(text);
}

void CameraFilesToolbar::onModelStatusUpdated(int selectionCount, int totalCount)
{
    if (selectionCount <= 0)
        m_itemCountLabel->setText(
            QStringLiteral("%1 item%2").arg(totalCount).arg(totalCount == 1 ? QString() : QStringLiteral("s")));
    else
        m_itemCountLabel->setText(QStringLiteral("%1 of %2 selected").arg(selectionCount).arg(totalCount));
}
