/*
 * Serves a menu action that points the user to the log file. Both failures, no log file and an
 * error from ShowInFolder, end in explain(), whose box takes as parent the window given when the
 * action was created.
 */
#include "ui/app/ZarnReportShowLogsFolder.h"

#include "core/Logger.h"
#include "core/ShowInFolder.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QAction>

ZarnReportShowLogsFolder::ZarnReportShowLogsFolder(QObject* parent) : QObject(parent) {}

QAction* ZarnReportShowLogsFolder::createShowLogsFolderAction(QWidget* parent)
{
    m_window = parent;
    auto* action = new QAction("Show Log File...", parent);
    connect(action, &QAction::triggered, this, &ZarnReportShowLogsFolder::showLogsFolder);
    return action;
}

void ZarnReportShowLogsFolder::showLogsFolder()
{
    std::string const file = Logger::Instance().getFilename();
    if (file.empty()) {
        Logger::Instance().log(3, "File Log Sink not set up!");
        explain(tr("This session writes its log to no file, so there is none to show."));
        return;
    }
    // The callback may come after this object is destroyed; the guarded pointer is null by then
    // and the message is dropped.
    QPointer<ZarnReportShowLogsFolder> const self(this);
    ShowInFolder::showInFolder(QString::fromStdString(file), [self](QString const& why) {
        if (self)
            self->explain(tr("The log file cannot be shown. %1").arg(why));
    });
}

void ZarnReportShowLogsFolder::explain(QString const& why)
{
    // Not modal: the answer may come from the event loop, after the user has moved on.
    auto* const box = new TovaMessageBox(why, tr("Show Log File"), m_window);
    // Nothing else deletes the box, so without this each closed one would live on as long as its
    // parent window.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
