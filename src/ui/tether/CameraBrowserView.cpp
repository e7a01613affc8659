/*
 * Fills a four-column table from discovery reports and turns clicks on its rows into signals that
 * carry a camera's address. A report is copied into m_cameras under m_listMutex on the reporting
 * thread, and a queued signal then has the GUI thread rebuild the table from that copy. Clicks
 * look the address up in the same copy by row number, so rows and entries must keep one order. A
 * press on Refresh disables the button, and the next rebuild enables it again.
 */
#include "ui/tether/CameraBrowserView.h"

#include "core/Logger.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Needed at setup and again after each clear(), which drops the header texts with the cells. The
// order must match the fields that onCamerasUpdated() writes: id, type, pin, address.
QStringList headers()
{
    return {"Name", "Type", "Pin", "IP Address"};
}

} // namespace

CameraBrowserView::CameraBrowserView(QWidget* parent, Qt::WindowFlags flags,
                                     K7QStreamServer::CameraBrowser::InterfaceLister interfaces)
    : QFrame(parent, flags),
      m_browser(std::make_unique<K7QStreamServer::CameraBrowser>(std::move(interfaces)))
{
    // Connected before start(), so the first discovery's report finds a receiver.
    m_browser->cameraListUpdated.connect(
        [this](const std::vector<K7QStreamServer::CamInfo>& list) { onCameraListUpdated(list); });
    // Queued, because the signal is emitted on the discovery thread and widgets may be touched
    // only on the GUI thread.
    connect(this, &CameraBrowserView::camerasUpdatedSignal, this, &CameraBrowserView::onCamerasUpdated,
            Qt::QueuedConnection);
    setupUi();
    // Comes last, since the rebuild that follows a report uses the table and the button made in
    // setupUi().
    m_browser->start();
}

CameraBrowserView::~CameraBrowserView()
{
    // The browser disconnects this view and joins its thread before the list goes.
    m_browser.reset();
}

void CameraBrowserView::setupUi()
{
    auto* outer = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Cameras"));
    m_refresh = TovaWidgetFactory::newPushButton("Refresh");
    m_refresh->setMinimumSize(80, 25);
    connect(m_refresh, &QPushButton::clicked, this, &CameraBrowserView::onRefreshButtonClicked);
    top->addWidget(m_refresh);
    outer->addLayout(top);

    m_table = new QTableWidget;
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setColumnCount(4);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setHorizontalHeaderLabels(headers());
    m_table->verticalHeader()->hide();
    m_table->setStyleSheet("QTableWidget QTableWidgetItem { border-color: black; }");
    m_table->resizeColumnsToContents();
    m_table->setMinimumWidth(m_table->horizontalHeader()->length());
    connect(m_table, &QTableWidget::itemClicked, this, &CameraBrowserView::onTableItemClicked);
    connect(m_table, &QTableWidget::itemDoubleClicked, this, &CameraBrowserView::onTableItemDoubleClicked);
    outer->addWidget(m_table);
    setLayout(outer);
}

void CameraBrowserView::onCameraListUpdated(const std::vector<K7QStreamServer::CamInfo>& list)
{
    {
        std::lock_guard<std::mutex> guard(m_listMutex);
        m_cameras = list;
    }
    // Emitted after the guard's block has ended, so the list mutex is not held during signal
    // delivery.
    emit camerasUpdatedSignal();
}

void CameraBrowserView::onCamerasUpdated()
{
    m_table->clear();
    std::lock_guard<std::mutex> guard(m_listMutex);
    // An empty list leaves zero rows, and so just the header.
    m_table->setRowCount(int(m_cameras.size()));
    m_table->setHorizontalHeaderLabels(headers());
    for (size_t r = 0; r < m_cameras.size(); ++r) {
        const K7QStreamServer::CamInfo& c = m_cameras[r];
        int column = 0;
        for (const std::string* text : {&c.id, &c.type, &c.pin, &c.ipAddress}) {
            auto* item = new QTableWidgetItem(QString::fromUtf8(text->c_str()));
            // Without the editable flag, the cells can be selected but not changed.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            m_table->setItem(int(r), column++, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_table->setMinimumWidth(m_table->horizontalHeader()->length() + 3);
    m_refresh->setEnabled(true);
}

void CameraBrowserView::onRefreshButtonClicked()
{
    m_refresh->setEnabled(false);
    m_browser->start();
}

QString CameraBrowserView::addressOf(QTableWidgetItem* item)
{
    // A null string stands for "no address"; both click slots test for it before they emit.
    if (!item || item->tableWidget() != m_table)
        return QString();
    std::lock_guard<std::mutex> guard(m_listMutex);
    size_t const row = size_t(item->row());
    // A new list may be stored while the table still shows the old rows. Row 4 clicked against a
    // new list of three entries is out of range and gives a null string.
    if (item->row() < 0 || row >= m_cameras.size())
        return QString();
    return QString::fromUtf8(m_cameras[row].ipAddress.c_str());
}

void CameraBrowserView::onTableItemClicked(QTableWidgetItem* item)
{
    QString const address = addressOf(item);
    if (!address.isNull())
        emit onCameraClicked(address);
}

void CameraBrowserView::onTableItemDoubleClicked(QTableWidgetItem* item)
{
    QString const address = addressOf(item);
    if (address.isNull())
        return;
    Logger::Instance().log(11, "Double Clicked Item IP:  %s", address.toUtf8().constData());
    emit onCameraDoubleClicked(address);
}

void CameraBrowserView::onConnectionStateChanged(bool isConnected)
{
    // While a camera is connected the whole view is disabled, so neither a row nor Refresh can be
    // clicked.
    setEnabled(!isConnected);
}
