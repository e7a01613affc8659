/*
 * Keeps the latest refusal text and the set of reasons already logged, both under one mutex.
 */
#include "clip/FrameRefusal.h"

#include "core/Logger.h"

namespace TOVA {

bool FrameRefusal::refuse(QString const& clipName, QString const& reason)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_text = reason;
        if (!m_logged.insert(reason).second)
            return false;
    }
    // Runs after the lock is released, so a caller of text() does not wait for logging.
    Logger::Instance().log(3, "%s: %s", clipName.toUtf8().constData(), reason.toUtf8().constData());
    return true;
}

void FrameRefusal::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_text.clear();
}

QString FrameRefusal::text() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_text;
}

} // namespace TOVA
