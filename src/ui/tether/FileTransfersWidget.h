#pragma once
// The list of a camera session's file transfers: one row per record of the session's queue, a cancel
// button per row, "Cancel All" and "Clear All" above, a hint while there is nothing to show. It holds no
// transfer logic; it mirrors the records the camera files panel hands it.
#include "ui/tether/CameraFileMetaTypes.h"

#include <QWidget>

class FileTransferCancelDelegate;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

class FileTransfersWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FileTransfersWidget(QWidget* parent);

    void updateModel(const QList<K7QStreamServer::generic_file_transfer_info>& transfers);
    void updateTransferState(const K7QStreamServer::generic_file_transfer_info& transfer);
    void updateTransferProgress(const QString& uuid, int percent);
    void sendModelStatusUpdate();

    static QString stringForTransferState(K7QStreamServer::generic_file_transfer_state_t state);
    int rowForTransfer(const K7QStreamServer::generic_file_transfer_info& transfer) const;
    bool getInfoForRow(int row, K7QStreamServer::generic_file_transfer_info& out) const;
    void cancelTransferAtRow(int row);

signals:
    void modelStatusUpdated(int selected, int total);
    void transferCancellationRequested(const K7QStreamServer::generic_file_transfer_info_t& transfer);
    void clearTransferQueueRequested();

public slots:
    void onCancelButtonClicked(int row);
    void onCancelAllButtonClicked();
    void onClearAllButtonClicked();

private:
    void updateViewState();

    QStandardItemModel* m_model = nullptr;
    FileTransferCancelDelegate* m_cancelDelegate = nullptr;
    QPushButton* m_clearAllButton = nullptr;
    QPushButton* m_cancelAllButton = nullptr;
    QLabel* m_hintLabel = nullptr;
    QTableView* m_table = nullptr;
};
