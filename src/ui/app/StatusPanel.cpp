/*
 * Mirrors the status model's lines as list items with an error or warning icon. The model
 * announces each batch by first index and count; addLines() reads those lines back, adds them with
 * repainting off and then emits one signal for the whole batch.
 */
#include "ui/app/StatusPanel.h"

#include "ui/app/StatusPanelToolbar.h"
#include "ui/app/ZarnReportShowLogsFolder.h"

StatusPanel::StatusPanel(QWidget* parent)
    : QListWidget(parent), m_model(StatusPanelModel::instance()), m_errorIcon(":/images/palette/log_error"),
      m_warningIcon(":/images/palette/log_warning")
{
    setWordWrap(true);
    // With word wrap on, a long message takes more rows instead of being cut with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    m_connections.add(m_model->linesAdded.connect([this](int first, int count) { addLines(first, count); }));
}

StatusPanel::~StatusPanel()
{
    m_connections.removeAll();
}

StatusPanelToolbar* StatusPanel::createToolbar()
{
    auto* toolbar = new StatusPanelToolbar;
    // Made a child of the toolbar, so it lives as long as the button signal that needs it.
    auto* logs = new ZarnReportShowLogsFolder(toolbar);
    connect(toolbar, &StatusPanelToolbar::clearClicked, this, &StatusPanel::clear);
    connect(toolbar, &StatusPanelToolbar::showLogFile, logs, &ZarnReportShowLogsFolder::showLogsFolder);
    return toolbar;
}

// Hides QListWidget::clear(), which is not virtual: a call through a QListWidget pointer would
// empty the view but not the model.
void StatusPanel::clear()
{
    m_model->clear();
    QListWidget::clear();
}

void StatusPanel::addLines(int first, int count)
{
    if (count <= 0)
        return;
    setUpdatesEnabled(false);
    // The batch's kind: an error among its lines outweighs warnings after it.
    StatusPanelModel::Type batch = StatusPanelModel::Warning;
    for (int line = first; line < first + count; ++line) {
        StatusPanelModel::Type const type = m_model->typeAt(line);
        if (type == StatusPanelModel::Error)
            batch = StatusPanelModel::Error;
        // simplified() turns line breaks and runs of blanks into single spaces.
        auto* item = new QListWidgetItem(m_model->textAt(line).simplified());
        item->setData(Qt::TextAlignmentRole, int(Qt::AlignVCenter));
        item->setIcon(type == StatusPanelModel::Error ? m_errorIcon : m_warningIcon);
        addItem(item);
    }
    setUpdatesEnabled(true);
    emit newStatusAdded(batch);
}
