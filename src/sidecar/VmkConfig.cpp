/*
 * Keeps one creator text for the process behind a mutex, so that it can be set and read from
 * different threads.
 */
#include "sidecar/VmkConfig.h"

#include <QMutex>

namespace {

struct CreatorText
{
    QMutex mutex;
    QString text;
};

CreatorText& creatorText()
{
    // Built on first use, so it is ready even for calls made during static initialisation.
    static CreatorText creator;
    return creator;
}

} // namespace

void VmkConfig::setCreator(QString const& creator)
{
    QMutexLocker lock(&creatorText().mutex);
    creatorText().text = creator;
}

QString VmkConfig::getCreator()
{
    // The returned copy is made before the lock is released.
    QMutexLocker lock(&creatorText().mutex);
    return creatorText().text;
}
