#pragma once

#include "core/BoostConnectionList.h"
#include "core/StatusPanelModel.h"

#include <QIcon>
#include <QListWidget>

class StatusPanelToolbar;

// Lists the log's errors and warnings with their icons.
class StatusPanel : public QListWidget
{
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);
    ~StatusPanel() override;

    // A toolbar for the caller to place: "Show Log File..." and "Clear".
    StatusPanelToolbar* createToolbar();

signals:
    void addLogGuiSig(QString text);
    void newStatusAdded(StatusPanelModel::Type type);

public slots:
    void clear();

private slots:
    void addLogToGui(QString text);

private:
    StatusPanelModel* m_model;
    QIcon m_errorIcon;
    QIcon m_warningIcon;
    BoostConnectionList m_connections;
};
