#pragma once

#include <QObject>

class QAction;
class QWidget;

// Reveals the current log file in the desktop's file manager.
class ZarnReportShowLogsFolder : public QObject
{
    Q_OBJECT
public:
    explicit ZarnReportShowLogsFolder(QObject* parent = nullptr);

    QAction* createShowLogsFolderAction(QWidget* parent);

public slots:
    void showLogsFolder();
};
