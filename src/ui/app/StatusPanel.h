#pragma once

#include "core/BoostConnectionList.h"
#include "core/StatusPanelModel.h"

#include <QIcon>
#include <QListWidget>

class StatusPanelToolbar;

// Lists the log's errors and warnings with their icons; a burst of lines is added, and laid out, at once.
class StatusPanel : public QListWidget
{
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);
    ~StatusPanel() override;

    // A toolbar for the caller to place: "Show Log File..." and "Clear".
    StatusPanelToolbar* createToolbar();

signals:
    // Once per batch of lines: Error when one of them is an error, else Warning.
    void newStatusAdded(StatusPanelModel::Type type);

public slots:
    void clear();

private:
    void addLines(int first, int count);

    StatusPanelModel* m_model;
    QIcon m_errorIcon;
    QIcon m_warningIcon;
    BoostConnectionList m_connections;
};
