/*
 * Shows transfer records as table rows and turns button clicks into signals, leaving the queue
 * itself to the receiver. Each row keeps its whole record in the item of column 0, and lookups,
 * cancel requests and button states all read it back from there. updateModel() rebuilds the list,
 * while updateTransferState() and updateTransferProgress() change single rows in between. Changes
 * to rows or stored records must be followed by updateViewState(), which chooses between table and
 * hint and enables the buttons.
 */
#include "ui/tether/FileTransfersWidget.h"

#include "ui/tether/FileTransferCancelDelegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using K7QStreamServer::generic_file_transfer_info;

namespace {

// The role under which the item in column 0 carries the full record; the visible cells are only
// text made from it.
constexpr int TransferRecordRole = Qt::UserRole + 1;
constexpr int TransferStatusColumn = 3;

bool isActiveTransfer(const generic_file_transfer_info& t)
{
    return t.state == K7QStreamServer::TRANSFER_PENDING || t.state == K7QStreamServer::TRANSFER_IN_PROGRESS;
}

QStandardItem* newTransferItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// The state of an ended or pending transfer; one that failed says why, and one that waits what for, the
// cell's tip in full.
void showTransferState(QStandardItem* status, const generic_file_transfer_info& t)
{
    // The tip is reset in the other branch too, because the same cell is reused as a transfer
    // moves on and would keep an outdated reason.
    QString const reason = QString::fromStdString(t.reason);
    if ((t.state == K7QStreamServer::TRANSFER_ERROR || t.state == K7QStreamServer::TRANSFER_PENDING) &&
        !reason.isEmpty()) {
        status->setText(
            QStringLiteral("%1: %2").arg(FileTransfersWidget::stringForTransferState(t.state), reason));
        status->setToolTip(reason);
    } else {
        status->setText(FileTransfersWidget::stringForTransferState(t.state));
        status->setToolTip(QString());
    }
}

} // namespace

FileTransfersWidget::FileTransfersWidget(QWidget* parent) : QWidget(parent)
{
    m_model = new QStandardItemModel(0, 5, this);
    m_cancelDelegate = new FileTransferCancelDelegate(this);
    m_clearAllButton = new QPushButton(QStringLiteral("Clear All"), this);
    m_cancelAllButton = new QPushButton(QStringLiteral("Cancel All"), this);
    m_hintLabel = new QLabel(this);
    m_table = new QTableView(this);

    m_clearAllButton->setToolTip(QStringLiteral("Clear all file transfers"));
    m_cancelAllButton->setToolTip(QStringLiteral("Cancel all file transfers"));
    for (QPushButton* button : {m_clearAllButton, m_cancelAllButton}) {
        button->setFixedHeight(22);
        button->setStyleSheet(QStringLiteral("padding: 5px;"));
    }

    m_hintLabel->setText(QStringLiteral(
        "There are no file transfers. Drag files between the file browsers to send/retrieve files."));
    m_hintLabel->setWordWrap(true);
    m_hintLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    m_table->setShowGrid(false);
    m_table->setCornerButtonEnabled(false);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_table->setLineWidth(0);
    m_table->setMidLineWidth(0);
    m_table->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_table->verticalHeader()->hide();
    // The delegate serves the whole table and passes the columns other than Action to the standard
    // painting. The view does not own it; this widget does, as its parent.
    m_table->setItemDelegate(m_cancelDelegate);
    m_table->setModel(m_model);
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("#"), QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("Status"),
         QStringLiteral("Action")});
    int const widths[] = {30, 70, 220, 100, 45};
    for (int c = 0; c < 5; ++c)
        m_table->setColumnWidth(c, widths[c]);

    // With no rows yet, this starts the widget with the hint shown, the table hidden and both
    // buttons disabled.
    updateViewState();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->setAlignment(Qt::AlignRight | Qt::AlignTop);
    buttons->addWidget(m_cancelAllButton);
    buttons->addWidget(m_clearAllButton);
    layout->addLayout(buttons);
    layout->addWidget(m_hintLabel, 0, Qt::AlignHCenter | Qt::AlignTop | Qt::AlignVCenter);
    layout->addWidget(m_table);

    connect(m_cancelDelegate, &FileTransferCancelDelegate::cancelButtonClicked, this,
            &FileTransfersWidget::onCancelButtonClicked);
    connect(m_clearAllButton, &QPushButton::clicked, this, &FileTransfersWidget::onClearAllButtonClicked);
    connect(m_cancelAllButton, &QPushButton::clicked, this, &FileTransfersWidget::onCancelAllButtonClicked);
}

QString FileTransfersWidget::stringForTransferState(K7QStreamServer::generic_file_transfer_state_t state)
{
    switch (state) {
    case K7QStreamServer::TRANSFER_PENDING:
        return QStringLiteral("Pending");
    case K7QStreamServer::TRANSFER_IN_PROGRESS:
        return QStringLiteral("In Progress");
    case K7QStreamServer::TRANSFER_ERROR:
        return QStringLiteral("Error");
    case K7QStreamServer::TRANSFER_CANCELED:
        return QStringLiteral("Canceled");
    case K7QStreamServer::TRANSFER_COMPLETE:
        return QStringLiteral("Complete");
    }
    return QStringLiteral("???");
}

// Throws away all rows and builds them anew in list order, so row numbers obtained earlier no
// longer hold. A running transfer shows "In Progress" until its next progress report puts the
// percentage back.
void FileTransfersWidget::updateModel(const QList<generic_file_transfer_info>& transfers)
{
    m_model->removeRows(0, m_model->rowCount());
    int row = 0;
    for (const generic_file_transfer_info& t : transfers) {
        QString const cameraPath = QString::fromStdString(t.cameraPath);
        QString const localPath = QString::fromStdString(t.localPath);
        auto* number = newTransferItem(QStringLiteral("%1").arg(row + 1));
        number->setData(QVariant::fromValue(t), TransferRecordRole);
        number->setTextAlignment(Qt::Alignment(0x84));
        QString type = QStringLiteral("???");
        QString tip;
        if (t.type == KFTP_TYPE_STORE) {
            type = QStringLiteral("Send");
            tip = QStringLiteral("%1 <- %2").arg(cameraPath, localPath);
        } else if (t.type == KFTP_TYPE_RETRIEVE) {
            type = QStringLiteral("Retrieve");
            tip = QStringLiteral("%1 -> %2").arg(cameraPath, localPath);
        }
        auto* name = newTransferItem(QString::fromStdString(t.fileName));
        if (!tip.isEmpty())
            name->setToolTip(tip);
        auto* status = newTransferItem(QString());
        showTransferState(status, t);
        status->setTextAlignment(Qt::Alignment(0x84));
        // The model takes ownership of the items. Their order must match the header labels and
        // TransferStatusColumn, and the record must sit in the first.
        m_model->insertRow(row, {number, newTransferItem(type), name, status, newTransferItem(QString())});
        ++row;
    }
    updateViewState();
}

// Cancel All and Clear All exclude each other: with rows Complete, Error and Pending, the third is
// active, so only Cancel All is enabled. Once it ends, only Clear All is.
void FileTransfersWidget::updateViewState()
{
    int const rows = m_model->rowCount();
    if (rows == 0) {
        m_cancelAllButton->setEnabled(false);
        m_clearAllButton->setEnabled(false);
        m_table->hide();
        m_hintLabel->show();
        return;
    }
    bool active = false;
    generic_file_transfer_info t;
    // The search stops at the first active row. getInfoForRow() must stand first in the condition,
    // since it fills the record that is then tested.
    for (int r = 0; r < rows && !active; ++r)
        active = getInfoForRow(r, t) && isActiveTransfer(t);
    m_cancelAllButton->setEnabled(active);
    m_clearAllButton->setEnabled(!active);
    m_table->show();
    m_hintLabel->hide();
}

// Returns false for a row outside the table and leaves the output untouched. A row whose item
// holds no record still counts as found and yields a default one.
bool FileTransfersWidget::getInfoForRow(int row, generic_file_transfer_info& out) const
{
    if (row < 0 || row >= m_model->rowCount())
        return false;
    QVariant const stored = m_model->item(row, 0)->data(TransferRecordRole);
    out = stored.canConvert<generic_file_transfer_info>() ? stored.value<generic_file_transfer_info>()
                                                          : generic_file_transfer_info();
    return true;
}

// A stored record with a uuid is matched by that alone. One without is matched by paths, name,
// type and order, and only while pending. When updateTransferState() then stores a record that has
// a uuid, later reports find the row by it. The first match wins; -1 means none.
int FileTransfersWidget::rowForTransfer(const generic_file_transfer_info& transfer) const
{
    generic_file_transfer_info stored;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (!getInfoForRow(r, stored))
            continue;
        if (!stored.uuid.empty()) {
            if (stored.uuid == transfer.uuid)
                return r;
        } else if (stored.cameraPath == transfer.cameraPath && stored.localPath == transfer.localPath &&
                   stored.fileName == transfer.fileName && stored.type == transfer.type &&
                   stored.order == transfer.order && stored.state == K7QStreamServer::TRANSFER_PENDING) {
            return r;
        }
    }
    return -1;
}

void FileTransfersWidget::updateTransferState(const generic_file_transfer_info& transfer)
{
    int const row = rowForTransfer(transfer);
    if (row < 0)
        return;
    // The stored record is replaced first, because updateViewState() reads it back to set the
    // buttons.
    m_model->item(row, 0)->setData(QVariant::fromValue(transfer), TransferRecordRole);
    // For a running transfer the cell belongs to updateTransferProgress(): writing the state here
    // would replace a "40 %" by "In Progress".
    if (transfer.state != K7QStreamServer::TRANSFER_IN_PROGRESS)
        showTransferState(m_model->item(row, TransferStatusColumn), transfer);
    updateViewState();
}

// Changes only the cell's text. The stored record stays as it was, so the buttons need no update.
void FileTransfersWidget::updateTransferProgress(const QString& uuid, int percent)
{
    QByteArray const wanted = uuid.toUtf8();
    generic_file_transfer_info stored;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (getInfoForRow(r, stored) && QByteArray::fromStdString(stored.uuid) == wanted)
            m_model->item(r, TransferStatusColumn)->setText(QStringLiteral("%1 %").arg(percent));
}

void FileTransfersWidget::sendModelStatusUpdate()
{
    // The selected count is fixed at 0 because the table allows no selection.
    emit modelStatusUpdated(0, m_model->rowCount());
}

// Only asks for the cancellation. The row keeps its state until an update arrives, and a row
// outside the table is ignored.
void FileTransfersWidget::cancelTransferAtRow(int row)
{
    generic_file_transfer_info stored;
    if (getInfoForRow(row, stored))
        emit transferCancellationRequested(stored);
}

void FileTransfersWidget::onCancelButtonClicked(int row)
{
    cancelTransferAtRow(row);
}

void FileTransfersWidget::onCancelAllButtonClicked()
{
    // Going from the last row up keeps the remaining row numbers valid if a receiver removes the
    // handled row during the signal. Rows that have already ended are requested as well.
    for (int r = m_model->rowCount() - 1; r >= 0; --r)
        cancelTransferAtRow(r);
}

void FileTransfersWidget::onClearAllButtonClicked()
{
    emit clearTransferQueueRequested();
}
