/*
 * Forwards Qt messages to the logger and counts immediate repeats under a mutex, as Qt may call
 * the handler from several threads. The messages A, A, A, B are logged as A, "(2 times) A", B.
 */
#include "QtMessageHandler.h"

#include "core/Application.h"
#include "core/Logger.h"

#include <boost/thread/mutex.hpp>

namespace {

boost::mutex qtMsgLogMutex;
QString lastMsg;
int repeatCount = 0;

} // namespace

void qDebugOutputHandler(QtMsgType, QMessageLogContext const&, QString const& message)
{
    Logger& logger = Logger::Instance();
    if (!logger.LogThisEntry(8) || message.isEmpty())
        return;
    Application const* const app = Application::get();
    QString summary;
    {
        boost::mutex::scoped_lock lock(qtMsgLogMutex);
        if (app && app->collapseRepeatedMessages && !lastMsg.isEmpty() && message == lastMsg) {
            ++repeatCount;
            return;
        }
        // Only the text is built under the lock; logging follows after its release, so a Qt
        // message raised while logging cannot deadlock here.
        if (repeatCount != 0)
            summary = QString("(%1 time%2) %3").arg(repeatCount).arg(repeatCount > 1 ? "s" : "").arg(lastMsg);
        lastMsg = message;
        repeatCount = 0;
    }
    if (!summary.isEmpty())
        logger.log(8, "QTMsgHandler: %s", summary.toLocal8Bit().constData());
    logger.log(8, "QTMsgHandler: %s", message.toLocal8Bit().constData());
}
