#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// Reveals the current log file in the desktop's file manager, or says why it cannot.
class ZarnReportShowLogsFolder : public QObject
{
    Q_OBJECT
public:
    explicit ZarnReportShowLogsFolder(QObject* parent = nullptr);

    QAction* createShowLogsFolderAction(QWidget* parent);

public slots:
    void showLogsFolder();

private:
    void explain(QString const& why);

    QPointer<QWidget> m_window; // the boxes' parent
};
