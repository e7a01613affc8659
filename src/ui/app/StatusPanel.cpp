#include "ui/app/StatusPanel.h"

#include "ui/app/StatusPanelToolbar.h"
#include "ui/app/ZarnReportShowLogsFolder.h"

StatusPanel::StatusPanel(QWidget* parent)
    : QListWidget(parent), m_model(StatusPanelModel::instance()), m_errorIcon(":/images/palette/log_error"),
      m_warningIcon(":/images/palette/log_warning")
{
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    connect(this, &StatusPanel::addLogGuiSig, this, &StatusPanel::addLogToGui);
    m_connections.add(m_model->logAdded.connect([this](QString const& text) { emit addLogGuiSig(text); }));
}

StatusPanel::~StatusPanel()
{
    m_connections.removeAll();
}

StatusPanelToolbar* StatusPanel::createToolbar()
{
    auto* toolbar = new StatusPanelToolbar;
    auto* logs = new ZarnReportShowLogsFolder(toolbar);
    connect(toolbar, &StatusPanelToolbar::clearClicked, this, &StatusPanel::clear);
    connect(toolbar, &StatusPanelToolbar::showLogFile, logs, &ZarnReportShowLogsFolder::showLogsFolder);
    return toolbar;
}

void StatusPanel::clear()
{
    m_model->clear();
    QListWidget::clear();
}

void StatusPanel::addLogToGui(QString text)
{
    int const count = m_model->lineCount();
    StatusPanelModel::Type const type = count > 0 ? m_model->typeAt(count - 1) : StatusPanelModel::Error;
    auto* item = new QListWidgetItem(text.simplified());
    item->setData(Qt::TextAlignmentRole, int(Qt::AlignVCenter));
    item->setIcon(type == StatusPanelModel::Error ? m_errorIcon : m_warningIcon);
    addItem(item);
    emit newStatusAdded(type);
}
