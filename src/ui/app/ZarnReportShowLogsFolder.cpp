#include "ui/app/ZarnReportShowLogsFolder.h"

#include "core/Logger.h"
#include "core/ShowInFolder.h"

#include <QAction>

ZarnReportShowLogsFolder::ZarnReportShowLogsFolder(QObject* parent) : QObject(parent) {}

QAction* ZarnReportShowLogsFolder::createShowLogsFolderAction(QWidget* parent)
{
    auto* action = new QAction("Show Log File...", parent);
    connect(action, &QAction::triggered, this, &ZarnReportShowLogsFolder::showLogsFolder);
    return action;
}

void ZarnReportShowLogsFolder::showLogsFolder()
{
    std::string const file = Logger::Instance().getFilename();
    if (file.empty()) {
        Logger::Instance().log(3, "File Log Sink not set up!");
        return;
    }
    ShowInFolder::showInFolder(QString::fromStdString(file));
}
