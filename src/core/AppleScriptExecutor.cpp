#include "core/AppleScriptExecutor.h"

#include "core/AtomicSaveFile.h"
#include "core/FileOutLogSink.h"
#include "core/Logger.h"
#include "core/PooledWork.h"
#include "core/ZarnApplication.h"

#include <QDateTime>
#include <QDir>

#include <atomic>
#include <thread>

namespace AppleScript {

void AppleScriptExecutor::execute(QString const& script)
{
    std::thread([text = script] {
        // The script file is saved atomically: one that finds no memory is left unwritten, and the log says
        // so.
        if (!PooledWork::ranWhole([&text] { AppleScriptExecutor().run(text); }))
            PooledWork::ranWhole([] {
                Logger::Instance().log(3, "Not enough memory to write a script for an outside application");
            });
    }).detach();
}

QString AppleScriptExecutor::run(QString const& script)
{
    static std::atomic<unsigned> counter{0};
    QString const folder = ZarnApplication::appScriptsDir();
    QString const name = QString("%1%2-%3.applescript")
                             .arg(ScriptFilePrefix)
                             .arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz"))
                             .arg(counter++, 6, 10, QChar('0'));
    QString const path = QDir(folder).filePath(name);
    if (!QDir().mkpath(folder) || !AtomicSaveFile::save(path, script.toUtf8())) {
        Logger::Instance().log(3, "Could not write script for outside application to %s",
                               path.toLocal8Bit().constData());
        return {};
    }
    Logger::Instance().log(8, "Script for outside application written to %s (not run on this platform):\n%s",
                           path.toLocal8Bit().constData(), script.toLocal8Bit().constData());
    // The folder keeps the newest few, as the logs folder does, instead of every script ever run.
    FileOutLogSink::removeAllButNewest(folder.toStdString(), ScriptFilePrefix, KeptScripts);
    return path;
}

} // namespace AppleScript
